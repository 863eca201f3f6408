#pragma once

#include <QIcon>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "model/contentfollower.h"
#include "model/spritebank.h"

class QDrag;

namespace SpriteEditor {

// Every sprite of one bank in a grid of square cells that wraps to the
// width, with an add cell after the last. A left click selects a sprite or
// asks for a new one; a right click offers delete, clear and the clipboard;
// dragging a sprite onto another cell moves it, with Shift copies it. Only
// "Paste Image" writes into the bank here; the rest is asked of the owner.
class SpriteList : public QWidget
{
    Q_OBJECT

public:
    explicit SpriteList(QWidget* parent);
    ~SpriteList() override;

    QPointer<SpriteBank> sprites() const { return _sprites; }
    // Takes the bank (null draws black) and its size; the owner connects the
    // bank's countChanged to updateSize.
    void setSprites(QPointer<SpriteBank> sprites);
    int selectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(int index);
    int hoverIndex() const { return _hoverIndex; }
    int dropIndex() const { return _dropIndex; }
    int zoom() const { return _zoom; }
    int count() const;
    QMenu& menu() { return _menu; }

    int indexAt(QPoint pos) const;
    bool isValidIndex(int index) const;

    QSize sizeHint() const override;
    int heightForWidth(int w) const override;
    bool hasHeightForWidth() const override;

    // Runs a sprite drag and returns when its drop has ended; replaceable so
    // that a drag can be driven without a platform drag loop.
    std::function<Qt::DropAction(QDrag*, Qt::DropActions)> execDrag;

signals:
    void indexChanged(int index);
    void copySprite(int source, int dest);
    void moveSprite(int source, int dest);
    void addSprite();
    void deleteRequested(int index);
    void clearRequested(int index);

public slots:
    // Resizes to the current width and the height that width needs.
    void updateSize();

private slots:
    void copyImage();
    void pasteImage();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void makeMenu();
    void startDrag(int source);
    QRect cellRect(int index) const;

    QPointer<SpriteBank> _sprites;
    int _zoom = 3;
    int _selectedIndex = 0;
    int _dropIndex = -1;
    int _hoverIndex = -1;
    QPoint _pressPosition;
    Qt::MouseButtons _pressButtons;
    QIcon _addIcon;
    QMenu _menu;
    // The bank shown, whose every change of its sprites is drawn.
    ContentFollower _shown;
};

} // namespace SpriteEditor
