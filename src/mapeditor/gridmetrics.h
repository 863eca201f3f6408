#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace MapEditor {

// The map grid's geometry as a plain value: how big a cell is on screen,
// which cell is at the top-left and where in the widget the map is drawn.
// Cells are addressed (column, row) from 0; a cell is 8 x 8 map pixels.
struct GridMetrics
{
    static constexpr int MapPixelsPerCell = 8;
    static constexpr int MinZoom = 1;
    static constexpr int MaxZoom = 8;

    int baseCellSize = 8; // widget pixels a cell at zoom 1
    int zoom = 4;
    int cellSize = 32; // zoom x baseCellSize, except after a fit
    int snap = 1; // step in cells of the cell tools
    bool viewPortEnabled = false;
    QSize viewPortSize { -1, -1 }; // cells
    QPoint scrollPosition { 0, 0 }; // cell shown at the top-left of mapRect
    QRect mapRect; // widget rectangle of the map cells

    // Map pixels to widget pixels, halves rounded away from zero.
    QPoint mapPixelToWidget(const QPoint& position) const;
    // The cell under a widget point, by division truncating toward zero.
    QPoint cellAt(const QPoint& widget) const;
    // Widget position of a cell's top-left pixel.
    QPoint cellToWidget(const QPoint& cell) const;
    // The widget rectangle covering a rectangle of cells.
    QRect cellsToWidget(const QRect& cells) const;
    // The cell a cell tool aims at under a widget point, snapped to the grid
    // of `snap` cells on screen and on the map.
    QPoint snappedCellAt(const QPoint& widget) const;
    // The first and last visible cell (corners inclusive).
    QRect visibleCells() const;
};

// Where the map of mapSize cells is drawn in a widget of widgetSize pixels,
// and the largest scroll column and row that still fill that area.
struct GridLayout
{
    QRect mapRect;
    QPoint scrollDelta;
};
GridLayout layoutGrid(const GridMetrics& metrics, const QSize& mapSize, const QSize& widgetSize);

// The cell size that shows the whole map (or the view port) in the widget;
// at least 1, also for a map without rows or columns.
int fitCellSize(const GridMetrics& metrics, const QSize& mapSize, const QSize& widgetSize);

// One zoom step, kept within 1..8.
int zoomedIn(int zoom);
int zoomedOut(int zoom);

// The scroll position after a one-cell step; only the signs of the step
// count, a horizontal step goes first and a vertical one is tried only when
// no horizontal step was made. Equal to the old position when refused.
QPoint scrolledBy(const GridMetrics& metrics, const QSize& mapSize, const QPoint& step);

} // namespace MapEditor
