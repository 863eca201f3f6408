// Map grid: choosing the current tool and handing it the mouse; the grid's
// own middle-button pick, Shift switch to Select, wheel, leave and resize.
#include "mapeditor/mapgrid.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtDebug>

#include "mapeditor/maptool.h"
#include "mapeditor/scopedmapedit.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

// A refused mode is undone by a second call: if Draw refuses after Select, _mode ends as Select
// and _previousMode as Draw, so modeChanged(Select) still goes out.
void MapGrid::setMode(Quorvane::Ui::ToolButton mode)
{
    _previousMode = _mode;
    _mode = mode;
    _gesture.hoveredSprite = -1;
    if (mode != Quorvane::Ui::PlaceSprite && _selectedSprite != -1) {
        _selectedSprite = -1;
        emit selectedSpriteChanged(-1);
    }
    const auto found = _tools.constFind(mode);
    if (found != _tools.constEnd()) {
        _tool = found->get();
        // Coming from Paste, the new mode stays even when its tool refuses; going back would enter
        // Paste again.
        if (!_tool->activate() && _previousMode != Quorvane::Ui::Paste) {
            setMode(_previousMode);
            return;
        }
    } else {
        qInfo() << "MapWidget::setMode(" << mode << ")"
                << "Unhandled switch case";
    }
    if (_mode != _previousMode)
        emit modeChanged(_mode);
    repaint();
}

void MapGrid::updateCursor()
{
    if (!_tool || !_map)
        return;
    setCursor(_tool->isLayerHidden() ? QCursor(Qt::ForbiddenCursor) : _tool->cursor());
}

void MapGrid::mousePressEvent(QMouseEvent* event)
{
    _gesture.pressPosition = event->position().toPoint();
    _previousMode = _mode;
    // Kept for the release, whose own buttons() no longer holds the button let go.
    _gesture.buttons = event->buttons();
    if (_gesture.buttons & Qt::MiddleButton)
        return;
    if (_tool && _tool->contextPress(event))
        return;
    // Tested after contextPress, so a tool can claim a Shift press there; mousePress does not see
    // one.
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
        setMode(Quorvane::Ui::Select);
        // setMode stays silent when Select was the mode already; this reports it in that case too.
        emit modeChanged(Quorvane::Ui::Select);
        return;
    }
    if (_tool && _tool->mousePress(event))
        return;
    mouseMoveEvent(event);
}

void MapGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (_metrics.mapRect.contains(event->position().toPoint())) {
        if (_tool)
            _tool->mouseMove(event);
        return;
    }
    forgetHoverCell();
    repaint();
}

void MapGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (_gesture.buttons & Qt::MiddleButton) {
        pickAt(event->position().toPoint());
    } else if (_tool) {
        _tool->mouseRelease(event);
    }
    if (_editDepth > 0) {
        // However deep the edits are nested, one endEdit stands for them: a depth of 3 is cut to 1
        // first.
        _editDepth = 1;
        endEdit(ScopedMapEdit::undoText("Edit"));
    }
    _rubberBand->hide();
    _gesture.buttons = Qt::NoButton;
}

// Off the layer, or without a map, the pick still goes out, with default tile data and number 0.
// The press set _previousMode to the current mode, so the closing setMode activates that tool
// again without a modeChanged, unless the mode has changed since.
void MapGrid::pickAt(const QPoint& widget)
{
    const QPoint cell = _metrics.cellAt(widget);
    TileMap::TileData data;
    int number = 0;
    const TileMap* layer = _map ? _map->tileMap() : nullptr;
    if (layer && layer->rect().contains(cell)) {
        data = layer->tiles().at(cell.y()).at(cell.x());
        number = layer->numberAt(cell.x(), cell.y());
    }
    emit tilePicked(data, number);
    setMode(_previousMode);
}

void MapGrid::wheelEvent(QWheelEvent* event)
{
    // Only the sign counts: 120 and 240 both go one step. Control is tested first, so Control with
    // Shift zooms.
    const int delta = event->angleDelta().y();
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    if (modifiers & Qt::ControlModifier) {
        if (delta > 0)
            zoomIn();
        else
            zoomOut();
    } else if (modifiers & Qt::ShiftModifier) {
        scrollBy(delta > 0 ? QPoint(-1, 0) : QPoint(1, 0));
    } else {
        scrollBy(delta > 0 ? QPoint(0, -1) : QPoint(0, 1));
    }
    event->accept();
}

void MapGrid::leaveEvent(QEvent*)
{
    forgetHoverCell();
    repaint();
}

void MapGrid::resizeEvent(QResizeEvent*)
{
    updateMapRect();
}

} // namespace MapEditor
