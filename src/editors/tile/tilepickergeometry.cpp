/*
 * Converts between widget pixels and tile indexes by integer division alone; a width too narrow
 * for one cell gives 0 columns, which indexAt and cellRect treat as 1.
 */
#include "editors/tile/tilepickergeometry.h"

#include <algorithm>

namespace TilePickerGeometry {

int cellSize(int zoom)
{
    return 8 * zoom;
}

int columns(const Grid& grid)
{
    return grid.width / cellSize(grid.zoom);
}

int heightForWidth(const Grid& grid)
{
    const int cell = cellSize(grid.zoom);
    const int across = columns(grid);
    if (across == 0)
        return cell;
    return cell * (grid.tileCount / across + 1);
}

int indexAt(const Grid& grid, QPoint position)
{
    // Tested before dividing, because integer division rounds towards zero and x = -5 would land
    // in column 0.
    if (position.x() < 0 || position.y() < 0)
        return -1;
    const int cell = cellSize(grid.zoom);
    const int across = std::max(1, columns(grid));
    const int column = position.x() / cell;
    if (column >= across)
        return -1;
    // At zoom 6 and width 200 a cell is 48 and 4 fit across, so (100, 60) is column 2, row 1,
    // index 6.
    const int index = (position.y() / cell) * across + column;
    return index < grid.tileCount ? index : -1;
}

QRect cellRect(int index, int columns, int cell)
{
    const int across = std::max(1, columns);
    return QRect((index % across) * cell, (index / across) * cell, cell - 1, cell - 1);
}

} // namespace TilePickerGeometry
