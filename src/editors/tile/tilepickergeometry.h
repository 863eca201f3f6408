#pragma once

#include <QPoint>
#include <QRect>

// Where the tile picker puts its tiles: square cells of 8 x zoom pixels in
// rows as wide as the widget, tile i at row i / columns, column i % columns.
namespace TilePickerGeometry {

struct Grid
{
    int width = 0; // widget width in pixels
    int zoom = 1;
    int tileCount = 0;
};

int cellSize(int zoom);
// Whole cells across the width; 0 when not even one fits.
int columns(const Grid& grid);
// The height that shows every tile: one cell when no column fits, else one
// more row than the full rows need.
int heightForWidth(const Grid& grid);
// The tile under a widget position, -1 where there is none.
int indexAt(const Grid& grid, QPoint position);
// The tile's picture; one pixel short of the cell to the right and below, so
// neighbouring tiles stand apart. Columns of at least 1.
QRect cellRect(int index, int columns, int cell);

} // namespace TilePickerGeometry
