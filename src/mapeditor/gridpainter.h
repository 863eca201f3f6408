#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;
class TileAnimation;

namespace MapEditor {

class MapGrid;
struct GridMetrics;

// The paint context the map grid hands its current tool for one paint: the
// painter open on the grid, the grid and its geometry, with the drawing
// helpers the tools share.
class GridPainter
{
public:
    GridPainter(QPainter& painter, MapGrid* grid, const GridMetrics& metrics);

    QPainter& painter;
    MapGrid* grid;
    const GridMetrics& metrics;

    // Frames a rectangle of cells.
    void drawCellFrame(const QRect& cells);
    // A block's first frame with its top-left corner at a cell, scaled to
    // the cell size; nothing for a block that cannot be drawn.
    void drawBlockPreview(const QPoint& cell, TileAnimation* block);
};

// The frame style of hover frames, selections and the paste block: a solid
// and a dotted outline with a round handle at each corner.
void drawSelectionFrame(QPainter& painter, const QRect& rect, Qt::GlobalColor outline, Qt::GlobalColor dots);

// A block's first frame at 8 pixels a cell on a transparent image; a null
// image for a block that cannot be drawn.
QImage blockFirstFrame(const TileAnimation* block);

} // namespace MapEditor
