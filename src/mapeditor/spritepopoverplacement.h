#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include "model/quorvane.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

struct GridMetrics;
class MapGrid;
class SpritePropertiesPopover;

// Where the placed-sprite popover opens and when it stays open, for the map
// view that owns it.

// The widget points beside a placed sprite's map-pixel rectangle (corners
// inclusive) at which the popover's arrow points: its left edge and just
// past its right edge, both at the middle row.
struct SpriteAnchors
{
    QPoint left;
    QPoint right;
};
SpriteAnchors spriteAnchors(const GridMetrics& metrics, const QRect& spriteRect);

// Which anchor and arrow side the popover takes on a screen area of
// `available` (global, possibly invalid) for a popover `hintWidth` wide:
// right of the sprite when it fits, else left of it. Only a placement on a
// valid area is clamped into it.
struct PopoverPlacement
{
    QPoint anchor;
    Quorvane::Ui::DialogPosition position;
    bool clamp;
};
PopoverPlacement choosePopoverPlacement(const QRect& available, const SpriteAnchors& globalAnchors,
                                        int hintWidth);

// The top-left of a popover of `size` moved into the area; an area smaller
// than the popover keeps its top-left edge.
QPoint clampedPopoverPosition(const QRect& available, const QPoint& topLeft, const QSize& size);

// The keep-open test: whether a global point lies in the grid and on one of
// its placed sprites.
bool onPlacedSprite(const MapGrid& grid, const QPoint& global);

// Loads the popover with a placed sprite of the grid's map and opens it
// beside the sprite, without taking the keyboard from the map, or moves it
// there when it is open already; nothing for an index outside the map's
// placed sprites.
void showSpriteProperties(SpritePropertiesPopover& popover, const MapGrid& grid, int index);

// Follows a change of the grid's selected sprite while the popover is open:
// hidden when no placed sprite is selected, else moved to the selected one.
void followSpriteSelection(SpritePropertiesPopover& popover, const MapGrid& grid, int index);

} // namespace MapEditor
