/*
 * Places the sprite popover beside a placed sprite and keeps it there as the selection changes.
 * The sprite's map-pixel rectangle becomes two widget anchors, these become global points, and the
 * screen under them decides which anchor and arrow side are used. The geometry helpers keep no
 * state and work on plain rectangles; showSpriteProperties joins them to the grid and the popover,
 * and followSpriteSelection reuses it for a popover that is already open.
 */
#include "mapeditor/spritepopoverplacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "mapeditor/gridmetrics.h"
#include "mapeditor/mapgrid.h"
#include "mapeditor/spritegeometry.h"
#include "mapeditor/spritepropertiespopover.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

namespace {

bool hasSprite(const MapGrid& grid, int index)
{
    const Map* map = grid.map();
    return map && index >= 0 && index < map->sprites().size();
}

} // namespace

SpriteAnchors spriteAnchors(const GridMetrics& metrics, const QRect& spriteRect)
{
    // QRect's bottom is inclusive, hence the + 1: a sprite on rows 16 to 31 gives 16 + 16 / 2 =
    // 24.
    const int y = spriteRect.top() + (spriteRect.bottom() + 1 - spriteRect.top()) / 2;
    return SpriteAnchors { metrics.mapPixelToWidget(QPoint(spriteRect.left(), y)),
                           metrics.mapPixelToWidget(QPoint(spriteRect.right() + 1, y)) };
}

PopoverPlacement choosePopoverPlacement(const QRect& available, const SpriteAnchors& globalAnchors,
                                        int hintWidth)
{
    if (!available.isValid())
        return PopoverPlacement { globalAnchors.right, Quorvane::Ui::LeftOf, false };
    // On an area ending at x 1919, a popover 300 wide still goes right of an anchor at 1619, but
    // not of one at 1620.
    if (available.right() < globalAnchors.right.x() + hintWidth)
        return PopoverPlacement { globalAnchors.left, Quorvane::Ui::TopCentre, true };
    return PopoverPlacement { globalAnchors.right, Quorvane::Ui::LeftOf, true };
}

QPoint clampedPopoverPosition(const QRect& available, const QPoint& topLeft, const QSize& size)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    const int y = std::clamp(topLeft.y(), available.top(),
                             std::max(available.top(), available.bottom() - size.height()));
    const int x = std::clamp(topLeft.x(), available.left(),
                             std::max(available.left(), available.right() - size.width()));
    return QPoint(x, y);
}

bool onPlacedSprite(const MapGrid& grid, const QPoint& global)
{
    const QPoint widget = grid.mapFromGlobal(global);
    // A global point can lie outside the grid, where converting it to a map pixel would mean
    // nothing.
    if (!grid.rect().contains(widget))
        return false;
    return grid.spriteAt(mapPixelAt(grid.metrics(), widget)) >= 0;
}

void showSpriteProperties(SpritePropertiesPopover& popover, const MapGrid& grid, int index)
{
    if (!hasSprite(grid, index))
        return;
    const Map::PlacedSprite& sprite = grid.map()->sprites().at(index);
    const SpriteAnchors local = spriteAnchors(grid.metrics(), grid.placedSpriteRect(sprite));
    const SpriteAnchors global { grid.mapToGlobal(local.left), grid.mapToGlobal(local.right) };
    popover.properties()->setSprite(sprite);

    const bool wasHidden = popover.isHidden();
    QScreen* screen = QGuiApplication::screenAt(global.right);
    // The right anchor can fall off the screen when the sprite touches its edge, so the left one
    // is tried next.
    if (!screen)
        screen = QGuiApplication::screenAt(global.left);
    if (!screen) {
        popover.placeAt(global.right, Quorvane::Ui::LeftOf);
    } else {
        const QRect available = screen->availableGeometry();
        const PopoverPlacement placement
            = choosePopoverPlacement(available, global, popover.sizeHint().width());
        popover.placeAt(placement.anchor, placement.position);
        // Clamping starts from the position placeAt has just set, so it has to come second.
        if (placement.clamp)
            popover.move(clampedPopoverPosition(available, popover.pos(), popover.size()));
    }
    // Not activated: the keyboard stays with the map, whose Delete and
    // Escape act only while it holds the focus; a click into the panel gives
    // the panel the keyboard when a field is to be typed into.
    if (wasHidden) {
        popover.show();
        popover.raise();
    }
}

void followSpriteSelection(SpritePropertiesPopover& popover, const MapGrid& grid, int index)
{
    if (!popover.isVisible())
        return;
    // The index can stop being valid while the popover is open, for example when nothing is
    // selected.
    if (!hasSprite(grid, index)) {
        popover.hide();
        return;
    }
    showSpriteProperties(popover, grid, index);
}

} // namespace MapEditor
