#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <Qt>

#include "model/map.h"
#include "model/tileanimation.h"

namespace MapEditor {

// What the pointer and the user's current choices hold while the map tools
// work. The grid owns one; the tools read and write it through MapTool.
struct MapGesture
{
    // Map cell under the pointer; (-1, -1) when there is none.
    QPoint hoverCell { -1, -1 };
    // Widget position of the last press, and the buttons it held.
    QPoint pressPosition { -1, -1 };
    Qt::MouseButtons buttons;
    // Selected cells, corners inclusive.
    QRect selection;
    // Cells the floating paste block covers.
    QRect pasteArea;
    // Cells of the placed block under the pointer; empty when none.
    QRect hoveredBlock;
    // The placed sprite under the pointer; -1 for none.
    int hoveredSprite = -1;

    // The brush: the current tile, -1 while a block or a sprite is chosen
    // for placing, and the transformation it is painted with.
    int tileIndex = 0;
    bool rotate = false;
    bool flip = false;
    bool mirror = false;

    // The block chosen for placing.
    QPointer<TileAnimation> tileAnimation;
    // The sprite or sprite animation chosen for placing: a template whose
    // position each placement sets.
    Map::PlacedSprite sprite;
    bool hasSprite = false;
};

} // namespace MapEditor
