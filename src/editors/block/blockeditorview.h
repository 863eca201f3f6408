#pragma once

#include <QPointer>
#include <QSplitter>

#include "editors/animation/animationlistwidget.h"
#include "editors/block/animationeditorwidget.h"
#include "model/mapobjects.h"
#include "model/tileanimation.h"

namespace BlockEditor {

class ViewBuilder;

// The document view of one block list: its blocks listed on the left, the
// editor of the selected block on the right, and the add, delete and clone
// commands. It owns no undo stack; the edit recorder records the changes.
class View : public QSplitter
{
    Q_OBJECT

public:
    View(MapObjects* blocks, QWidget* parent = nullptr);
    ~View() override;

    MapObjects* blocks() const { return _blocks; }
    AnimationEditor::AnimationListWidget& list() { return _list; }
    AnimationEditorWidget* editor() const { return _editor; }

signals:
    void tileDoubleClicked(int index);
    void animationRemoved(TileAnimation* animation);
    void animationAdded(TileAnimation* animation);

private slots:
    void addNewAnimation();
    void deleteAnimation();
    void cloneAnimation(Animation* animation);

private:
    friend class ViewBuilder;
    // Lists the block as the current one and edits it.
    void showAdded(TileAnimation* block);

    QPointer<MapObjects> _blocks;
    AnimationEditor::AnimationListWidget _list;
    QPointer<AnimationEditorWidget> _editor;
};

} // namespace BlockEditor
