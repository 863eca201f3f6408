#include "mapeditor/tools/selecttool.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "mapeditor/gridpainter.h"
#include "mapeditor/mapgrid.h"

namespace MapEditor {

namespace {

QPoint floorCell(const QPoint& offset, int cellSize)
{
    return QPoint(int(std::floor(double(offset.x()) / cellSize)),
                  int(std::floor(double(offset.y()) / cellSize)));
}

} // namespace

QRect selectedCells(const QRect& band, const QRect& mapRect, int cellSize, const QPoint& scrollPosition)
{
    return QRect(floorCell(band.topLeft() - mapRect.topLeft(), cellSize) + scrollPosition,
                 floorCell(band.bottomRight() - mapRect.topLeft(), cellSize) + scrollPosition);
}

bool SelectTool::activate()
{
    MapGrid* g = grid();
    g->_selection = QRect();
    g->_pasteArea = QRect();
    g->setCursor(Qt::CrossCursor);
    return true;
}

bool SelectTool::contextPress(QMouseEvent* event)
{
    MapGrid* g = grid();
    if (!(event->buttons() & Qt::RightButton) || g->_selection.right() + 1 - g->_selection.left() <= 0)
        return false;
    g->_buttons = Qt::NoButton;
    g->_contextMenu->exec(event->globalPosition().toPoint());
    return true;
}

void SelectTool::mouseMove(QMouseEvent* event)
{
    MapGrid* g = grid();
    if (!(g->_buttons & Qt::LeftButton))
        return;
    const QPoint press = g->_pressPosition;
    const QPoint position = event->position().toPoint();
    const QRect band(QPoint(std::min(press.x(), position.x()), std::min(press.y(), position.y())),
                     QPoint(std::max(press.x(), position.x()), std::max(press.y(), position.y())));
    g->_rubberBand->setGeometry(band);
    if (g->_rubberBand->isHidden())
        g->_rubberBand->show();
    g->_selection
        = selectedCells(band, g->_metrics.mapRect, g->_metrics.cellSize, g->_metrics.scrollPosition);
    g->repaint();
}

void SelectTool::paint(GridPainter& painter)
{
    MapGrid* g = grid();
    g->_rubberBand->hide();
    if (g->_selection.isValid())
        painter.drawCellFrame(g->_selection);
}

} // namespace MapEditor
