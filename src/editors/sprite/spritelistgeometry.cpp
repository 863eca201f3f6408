/*
 * Lays out and hit-tests the sprite grid: the constructor fixes cell size, columns and margin, and
 * the methods work from those.
 */
#include "editors/sprite/spritelistgeometry.h"

#include <algorithm>

SpriteListGeometry::SpriteListGeometry(int width, int zoom)
    : cell(16 * zoom)
    , columns(std::max(1, width / cell))
    , margin((width - columns * cell) / 2)
{ }

QPoint SpriteListGeometry::cellOrigin(int index) const
{
    return QPoint(margin + (index % columns) * cell, (index / columns) * cell);
}

int SpriteListGeometry::indexAt(QPoint pos, int count) const
{
    // Integer division rounds toward zero, so a position just left of the margin would otherwise
    // count as column 0.
    if (pos.x() < margin || pos.y() < 0)
        return -1;
    const int column = (pos.x() - margin) / cell;
    if (column >= columns)
        return -1;
    // Width 200 at zoom 3 gives 4 columns of 48 and margin 4; position (60, 50) is column 1, row
    // 1, index 5.
    const int index = (pos.y() / cell) * columns + column;
    return index > count ? -1 : index;
}

int SpriteListGeometry::height(int count) const
{
    return (count / columns + 1) * cell;
}
