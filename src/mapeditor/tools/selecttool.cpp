/*
 * Turns a left drag into a rectangle of whole cells, kept in the shared gesture state as the
 * selection. Each move rebuilds the pixel band from the press position, so dragging in any
 * direction works, and converts it with selectedCells(). Painting hides the band and frames the
 * cells instead.
 */
#include "mapeditor/tools/selecttool.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "mapeditor/gridpainter.h"
#include "mapeditor/mapgrid.h"

namespace MapEditor {

namespace {

// Plain integer division rounds towards zero, which would put an offset of -1 into cell 0; floor
// puts it into cell -1.
QPoint floorCell(const QPoint& offset, int cellSize)
{
    return QPoint(int(std::floor(double(offset.x()) / cellSize)),
                  int(std::floor(double(offset.y()) / cellSize)));
}

} // namespace

// Both corners are inclusive: with 16-pixel cells, a band from x offset 20 to 40 covers columns 1
// to 2, two cells, before scrolling is added.
QRect selectedCells(const QRect& band, const QRect& mapRect, int cellSize, const QPoint& scrollPosition)
{
    return QRect(floorCell(band.topLeft() - mapRect.topLeft(), cellSize) + scrollPosition,
                 floorCell(band.bottomRight() - mapRect.topLeft(), cellSize) + scrollPosition);
}

bool SelectTool::activate()
{
    gesture().selection = QRect();
    gesture().pasteArea = QRect();
    grid()->setCursor(Qt::CrossCursor);
    return true;
}

bool SelectTool::contextPress(QMouseEvent* event)
{
    MapGesture& state = gesture();
    // An empty QRect has its right edge one less than its left, so the sum is 0 and no menu opens.
    if (!(event->buttons() & Qt::RightButton) || state.selection.right() + 1 - state.selection.left() <= 0)
        return false;
    // Cleared first, because exec() does not return until the menu closes.
    state.buttons = Qt::NoButton;
    grid()->contextMenu()->exec(event->globalPosition().toPoint());
    return true;
}

void SelectTool::mouseMove(QMouseEvent* event)
{
    MapGesture& state = gesture();
    if (!(state.buttons & Qt::LeftButton))
        return;
    const QPoint press = state.pressPosition;
    const QPoint position = event->position().toPoint();
    const QRect band(QPoint(std::min(press.x(), position.x()), std::min(press.y(), position.y())),
                     QPoint(std::max(press.x(), position.x()), std::max(press.y(), position.y())));
    QRubberBand& shown = rubberBand();
    shown.setGeometry(band);
    if (shown.isHidden())
        shown.show();
    const GridMetrics& geometry = metrics();
    state.selection = selectedCells(band, geometry.mapRect, geometry.cellSize, geometry.scrollPosition);
    grid()->repaint();
}

void SelectTool::paint(GridPainter& painter)
{
    rubberBand().hide();
    const QRect& selection = gesture().selection;
    if (selection.isValid())
        painter.drawCellFrame(selection);
}

} // namespace MapEditor
