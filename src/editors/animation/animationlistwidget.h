#pragma once

#include <QHash>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QUuid>
#include <QWidget>

#include "model/animation.h"
#include "model/contentfollower.h"

namespace AnimationEditor {

// Lists animations (sprite animations or blocks) with a thumbnail and a name,
// keeps each item up to date with its animation and with the tiles or
// sprites its cells show, and tells the owner what is selected and what the
// user asks for. Owners create, clone and delete the animations themselves
// and call addAnimation and removeAnimation back.
class AnimationListWidget : public QWidget
{
    Q_OBJECT

public:
    enum Option { ShowButtons = 1, ContextMenu = 2, ShowDetails = 4, Compact = 8 };

    explicit AnimationListWidget(int options = 0, QWidget* parent = nullptr);
    ~AnimationListWidget() override;

    void addAnimation(Animation* animation, bool makeCurrent);
    void removeAnimation(const QUuid& id);
    void clear();
    Animation* currentAnimation() const;
    void updateItem(Animation* animation);
    void updateItems();
    QListWidgetItem* itemFor(const QUuid& id) const;

    int options() const { return _options; }
    QListWidget* list() { return &_list; }
    QPushButton* addButton() const { return _addButton; }
    QPushButton* deleteButton() const { return _deleteButton; }
    QMenu* contextMenu() { return &_contextMenu; }

signals:
    void addRequested();
    void removeRequested();
    void cloneRequested(Animation* animation);
    void selectedItemChanged(Animation* animation);

private:
    void createButtons(QLayout* layout);
    void createContextMenu();
    QString itemText(const Animation& animation) const;
    void currentItemChanged();

    int _options;
    QListWidget _list;
    QPointer<QPushButton> _addButton;
    QPointer<QPushButton> _deleteButton;
    QMenu _contextMenu;
    QHash<QUuid, QPointer<Animation>> _animations;
    // The tile sets and sprite banks the listed animations' cells show.
    ContentFollower _cells;
};

} // namespace AnimationEditor
