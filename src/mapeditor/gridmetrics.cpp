/*
 * Converts between widget pixels, map pixels and cells, and works out where the map is drawn, how
 * large a cell can be and how far the view scrolls. The functions only read the metrics and return
 * a value, so the caller stores the result: layoutGrid() yields the mapRect the conversions
 * measure from, scrolledBy() the next scrollPosition. Where cellSize is a divisor it must not be
 * 0.
 */
#include "mapeditor/gridmetrics.h"

#include <QStyle>

#include <algorithm>
#include <cmath>

namespace MapEditor {

namespace {

int roundAway(double value)
{
    return int(std::round(value));
}

// Snaps each coordinate down to a multiple of step (as integer division
// does, toward zero).
QPoint snapped(const QPoint& cell, int step)
{
    if (step <= 1)
        return cell;
    return QPoint(cell.x() / step * step, cell.y() / step * step);
}

} // namespace

QPoint GridMetrics::mapPixelToWidget(const QPoint& position) const
{
    // Widget pixels per map pixel: a cell size of 32 gives 4.0, a fitted size of 5 gives 0.625,
    // which is why this is not integer arithmetic.
    const double scale = cellSize * 0.125;
    return QPoint(roundAway((position.x() - scrollPosition.x() * MapPixelsPerCell) * scale) + mapRect.left(),
                  roundAway((position.y() - scrollPosition.y() * MapPixelsPerCell) * scale) + mapRect.top());
}

QPoint GridMetrics::cellAt(const QPoint& widget) const
{
    // Truncation puts a point up to cellSize - 1 pixels left of or above mapRect into the first
    // shown column or row.
    return QPoint((widget.x() - mapRect.left()) / cellSize, (widget.y() - mapRect.top()) / cellSize)
        + scrollPosition;
}

QPoint GridMetrics::cellToWidget(const QPoint& cell) const
{
    return mapRect.topLeft() + (cell - scrollPosition) * cellSize;
}

QRect GridMetrics::cellsToWidget(const QRect& cells) const
{
    return QRect(cellToWidget(cells.topLeft()), QSize(cells.width() * cellSize, cells.height() * cellSize));
}

QPoint GridMetrics::snappedCellAt(const QPoint& widget) const
{
    const QPoint view((widget.x() - mapRect.left()) / cellSize, (widget.y() - mapRect.top()) / cellSize);
    // Snaps on screen, then again on the map: with snap 2, scroll column 3 and view column 5, 5
    // becomes 4, 4 + 3 is 7, and the result is column 6.
    return snapped(snapped(view, snap) + scrollPosition, snap);
}

QRect GridMetrics::visibleCells() const
{
    return QRect(scrollPosition,
                 scrollPosition
                     + QPoint((mapRect.width() - 1) / cellSize, (mapRect.height() - 1) / cellSize));
}

GridLayout layoutGrid(const GridMetrics& metrics, const QSize& mapSize, const QSize& widgetSize)
{
    const int cell = metrics.cellSize;
    int columns = widgetSize.width() / cell;
    int rows = widgetSize.height() / cell;
    if (metrics.viewPortEnabled) {
        columns = std::min(columns, metrics.viewPortSize.width());
        rows = std::min(rows, metrics.viewPortSize.height());
    }
    // Whole cells only, so dividing mapRect by the cell size below gives the shown count back: a
    // 330 pixel wide widget with 32 pixel cells shows at most 10 columns in 320 pixels.
    const QSize shown(std::min(mapSize.width(), columns) * cell, std::min(mapSize.height(), rows) * cell);
    GridLayout layout;
    layout.mapRect
        = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, shown, QRect(QPoint(0, 0), widgetSize));
    layout.scrollDelta = QPoint(mapSize.width() - layout.mapRect.width() / cell,
                                mapSize.height() - layout.mapRect.height() / cell);
    return layout;
}

int fitCellSize(const GridMetrics& metrics, const QSize& mapSize, const QSize& widgetSize)
{
    const QSize cells = metrics.viewPortEnabled ? metrics.viewPortSize : mapSize;
    const int wide = widgetSize.width() / std::max(1, cells.width());
    const int high = widgetSize.height() / std::max(1, cells.height());
    // The smaller quotient lets both directions fit: 40 x 30 cells in 640 x 400 pixels give 16 and
    // 13, so 13.
    return std::max(1, std::min(wide, high));
}

int zoomedIn(int zoom)
{
    return zoom < GridMetrics::MaxZoom ? zoom + 1 : zoom;
}

int zoomedOut(int zoom)
{
    return zoom >= 2 && zoom <= GridMetrics::MaxZoom + 1 ? zoom - 1 : zoom;
}

QPoint scrolledBy(const GridMetrics& metrics, const QSize& mapSize, const QPoint& step)
{
    QPoint position = metrics.scrollPosition;
    const int cell = metrics.cellSize;
    if (step.x() >= 1 && position.x() < mapSize.width() - metrics.mapRect.width() / cell)
        return position + QPoint(1, 0);
    if (step.x() < 0 && position.x() > 0)
        return position - QPoint(1, 0);
    if (step.y() >= 1 && position.y() < mapSize.height() - metrics.mapRect.height() / cell)
        return position + QPoint(0, 1);
    if (step.y() < 0 && position.y() > 0)
        return position - QPoint(0, 1);
    return position;
}

} // namespace MapEditor
