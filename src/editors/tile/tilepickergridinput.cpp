// Tile picker grid: mouse, wheel, drag and drop.
#include "editors/tile/tilepickergrid.h"

#include "editors/canvas/payloads.h"
#include "model/tile.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWheelEvent>

// Only records the press. The release decides between select and menu from these buttons, while a
// move measures its drag distance from this position.
void TilePickerGrid::mousePressEvent(QMouseEvent* event)
{
    _pressButtons = event->buttons();
    _pressPosition = event->position().toPoint();
}

void TilePickerGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // The tile under the release counts, not the one under the press; releasing outside the tiles
    // does nothing.
    const int index = indexAt(event->position().toPoint());
    if (index == -1)
        return;
    // The buttons of the press decide, not those still held at the release.
    if (_pressButtons.testFlag(Qt::LeftButton)) {
        // A click on the selected tile chooses it again: the map in front
        // may have been given something else to place since.
        if (index != _selectedIndex)
            setSelectedIndex(index);
        else
            emit selectedIndexClicked(index);
    }
    if (_pressButtons.testFlag(Qt::RightButton)) {
        // Stored before the menu opens, because popup returns at once and the actions read the
        // index later, when one is chosen.
        _menuIndex = index;
        _menu.popup(event->globalPosition().toPoint());
    }
}

void TilePickerGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position().toPoint());
    // This signal carries a 1-based number, unlike the selection signals: a double click on index
    // 0 announces 1.
    if (index != -1)
        emit itemDoubleClicked(index + 1);
}

void TilePickerGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (!_tileSet)
        return;
    const QPoint position = event->position().toPoint();
    updateHover(indexAt(position));
    if (event->buttons().testFlag(Qt::LeftButton)
        && (position - _pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        // The dragged tile is the one pressed on. By the time the distance is reached the pointer
        // may already be over its neighbour.
        const int source = indexAt(_pressPosition);
        if (source != -1)
            startDrag(source);
    }
}

void TilePickerGrid::updateHover(int index)
{
    // Moves inside one tile end here, so the tooltip and the repaint are renewed only when the
    // pointer crosses into another tile. An index other than -1 comes from indexAt, which gives
    // one only when there is a tile set, so the tooltip can read from it.
    if (index == _hoverIndex)
        return;
    _hoverIndex = index;
    if (index == -1)
        setToolTip(QString());
    else
        setToolTip(tr("Index: %1\nPalette Offset: %2").arg(index).arg(_tileSet->tilePaletteOffset(index)));
    update();
}

void TilePickerGrid::startDrag(int source)
{
    _hoverIndex = -1;
    update();
    const int cell = TilePickerGeometry::cellSize(_zoom);
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData(source));
    const QImage picture = *_tileSet->tile(source)->image();
    // The drag picture is scaled to the size of a grid cell; the fast transformation takes the
    // nearest pixel and keeps hard edges.
    drag->setPixmap(
        QPixmap::fromImage(picture.scaled(cell, cell, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    // Returns only once the drag has ended, so a drop on this same grid is handled by dropEvent
    // before this call comes back.
    drag->exec(Qt::MoveAction);
}

void TilePickerGrid::wheelEvent(QWheelEvent* event)
{
    // Without Ctrl the base class leaves the event to the parent, which lets the surrounding
    // scroll area scroll.
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        QWidget::wheelEvent(event);
        return;
    }
    setZoom(event->angleDelta().y() > 0 ? _zoom + 1 : _zoom - 1);
    event->accept();
}

void TilePickerGrid::leaveEvent(QEvent* event)
{
    if (_hoverIndex != -1) {
        _hoverIndex = -1;
        update();
    }
    QWidget::leaveEvent(event);
}

void TilePickerGrid::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(Payloads::TileDragMimeType))
        event->accept();
}

void TilePickerGrid::dragMoveEvent(QDragMoveEvent* event)
{
    const int index = indexAt(event->position().toPoint());
    if (index != _dropIndex) {
        _dropIndex = index;
        update();
    }
}

void TilePickerGrid::dropEvent(QDropEvent* event)
{
    if (event->mimeData()->hasFormat(Payloads::TileDragMimeType)) {
        event->acceptProposedAction();
        // The tile under the last press on this grid; the payload names the
        // same tile for drags that start here.
        dropTile(indexAt(_pressPosition), _dropIndex, event->modifiers());
        update();
        // Cleared after dropTile has used it as the target. The update above only schedules the
        // repaint, which therefore already sees -1 and draws no drop frame.
        _dropIndex = -1;
    }
    QWidget::dropEvent(event);
}

void TilePickerGrid::dropTile(int source, int target, Qt::KeyboardModifiers modifiers)
{
    if (!_tileSet || source == -1 || target == -1)
        return;
    // Both tests compare the whole modifier set, so Shift copies and no key moves, while Shift
    // with Ctrl does neither.
    if (modifiers == Qt::ShiftModifier)
        _tileSet->copyTile(source, target);
    else if (modifiers == Qt::NoModifier)
        _tileSet->moveTile(source, target);
}
