/*
 * Converts between grid points and entry indices and orders the two ends of a drag, without any
 * state.
 */
#include "widgets/colour/paletteselection.h"

#include <algorithm>
#include <cmath>

QPoint PaletteSelection::pressPoint(QPointF position)
{
    // Truncates, so a press at 15.6 stays in the first cell, where dragPoint would round it to 16
    // and the second.
    return QPoint(int(position.x()), int(position.y()));
}

QPoint PaletteSelection::dragPoint(QPointF position)
{
    const QPoint rounded = position.toPoint();
    // Limited to the last pixel, as GridSize itself would already count as one cell too far.
    return QPoint(std::clamp(rounded.x(), 0, GridSize - 1), std::clamp(rounded.y(), 0, GridSize - 1));
}

QPoint PaletteSelection::cellPoint(int index)
{
    // With 16 columns of 16 pixels, entry 18 is column 2 of row 1, at (32, 16).
    return QPoint((index % Columns) * CellSize, (index / Columns) * CellSize);
}

int PaletteSelection::indexAt(QPoint point)
{
    return (point.y() / CellSize) * Columns + point.x() / CellSize;
}

int PaletteSelection::first(QPoint press, QPoint current)
{
    // A drag backwards puts the current point at the lower entry.
    return std::min(indexAt(press), indexAt(current));
}

int PaletteSelection::last(QPoint press, QPoint current)
{
    return std::max(indexAt(press), indexAt(current));
}
