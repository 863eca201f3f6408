#pragma once

#include <QPoint>

// Where the cells of the sprite list stand for one widget width: square cells
// in rows that wrap to the width, the grid centred, the add cell after the
// last sprite. Integer arithmetic throughout, as the list paints it.
struct SpriteListGeometry
{
    int cell = 48;
    int columns = 1;
    int margin = 0;

    SpriteListGeometry(int width, int zoom);

    QPoint cellOrigin(int index) const;
    // The sprite under a position, count for the add cell, -1 elsewhere.
    int indexAt(QPoint pos, int count) const;
    // Room for every sprite and the add cell: a full last row gets one more.
    int height(int count) const;
};
