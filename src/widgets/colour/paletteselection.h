#pragma once

#include <QPoint>
#include <QPointF>

// The selection of a palette grid of 16 x 16 cells of 16 pixels: the run of
// consecutive entries, in reading order, between the cell where a drag
// started and the cell it has reached.
class PaletteSelection
{
public:
    static constexpr int CellSize = 16;
    static constexpr int Columns = 16;
    static constexpr int GridSize = CellSize * Columns;

    // A press point keeps the whole pixel the position falls in.
    static QPoint pressPoint(QPointF position);
    // A drag point is the nearest whole pixel, kept on the grid.
    static QPoint dragPoint(QPointF position);
    // The top left corner of an entry's cell.
    static QPoint cellPoint(int index);
    static int indexAt(QPoint point);

    static int first(QPoint press, QPoint current);
    static int last(QPoint press, QPoint current);
};
