/*
 * Places sprites, drags them and reports clicks on them, working in map pixels rather than cells.
 * A left press grabs the sprite under the pointer, or else places the chosen one, or else clears
 * the selection. A grab opens an edit that the release closes, and _dragIndex is -1 while nothing
 * is dragged. The hovered sprite's index sits in the shared gesture state, where the overlay reads
 * it to decide whether a preview is due.
 */
#include "mapeditor/tools/placespritetool.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "editors/canvas/drawimageinrect.h"
#include "mapeditor/gridpainter.h"
#include "mapeditor/mapgrid.h"
#include "mapeditor/spritegeometry.h"

namespace MapEditor {

namespace {

QPoint position(const Map::PlacedSprite& sprite)
{
    return QPoint(sprite.x, sprite.y);
}

} // namespace

bool PlaceSpriteTool::activate()
{
    updateCursor();
    return true;
}

QCursor PlaceSpriteTool::cursor() const
{
    return QCursor(Qt::CrossCursor);
}

bool PlaceSpriteTool::isLayerHidden() const
{
    const Map* map = grid()->map();
    return map && !map->spriteLayerVisible;
}

bool PlaceSpriteTool::mousePress(QMouseEvent* event)
{
    MapGrid* g = grid();
    const Map* map = g->map();
    if (!map || !map->spriteLayerVisible || !(event->buttons() & Qt::LeftButton))
        return true;
    const QPoint widget = event->position().toPoint();
    const QPoint pixel = mapPixelAt(metrics(), widget);
    const int index = g->spriteAt(pixel);
    // A sprite already there wins over placing, so pressing on one never drops another on top of
    // it.
    if (index >= 0) {
        grab(index, widget, pixel);
    } else if (gesture().hasSprite) {
        place(pixel);
    } else {
        g->setSelectedSprite(-1);
    }
    return true;
}

void PlaceSpriteTool::place(const QPoint& pixel)
{
    MapGrid* g = grid();
    const QPoint at = snappedMapPixel(pixel, metrics().snap);
    Map* map = g->map();
    const TileMap* layer = map->tileMap();
    // Only the top-left must lie on the map; the sprite may stick out of the
    // right and bottom edges.
    if (!layer || !insideMapPixels(at, layer->size()))
        return;
    // The picker chose a number; the map names the sprite by key.
    Map::PlacedSprite sprite = map->namedByKey(gesture().sprite);
    sprite.x = at.x();
    sprite.y = at.y();
    {
        const ScopedMapEdit placing = edit("Place Sprite");
        map->sprites().append(sprite);
        // The sprite just added becomes the hovered one, which keeps the overlay from drawing the
        // preview over it.
        setHovered(int(map->sprites().size()) - 1);
    }
    g->setSelectedSprite(int(map->sprites().size()) - 1);
    g->update();
}

void PlaceSpriteTool::grab(int index, const QPoint& widget, const QPoint& pixel)
{
    MapGrid* g = grid();
    _dragIndex = index;
    _moved = false;
    _pressPosition = widget;
    // Remembers where inside the sprite it was gripped, so it does not jump to the pointer. A
    // sprite at 40,24 pressed at 45,30 gives 5,6; with the pointer at 61,30 it goes to 56,24
    // before snapping.
    _grabOffset = pixel - position(map()->sprites().at(index));
    setHovered(index);
    g->setSelectedSprite(index);
    // Closed by the release, so a whole drag is one step.
    beginEdit();
}

void PlaceSpriteTool::mouseMove(QMouseEvent* event)
{
    MapGrid* g = grid();
    const Map* map = g->map();
    if (!map)
        return;
    const QPoint widget = event->position().toPoint();
    const QPoint pixel = mapPixelAt(metrics(), widget);
    _hoverPosition = snappedMapPixel(pixel, metrics().snap);
    gesture().hoverCell = metrics().cellAt(widget);
    g->update();
    // A drag lasts only while its button is held: when another tool took the
    // release, the sprite must not follow the bare pointer afterwards.
    if (_dragIndex >= 0 && !(gesture().buttons & Qt::LeftButton))
        _dragIndex = -1;
    // The index is checked against the list again, which may have become shorter since the grab.
    if (_dragIndex >= 0 && _dragIndex < map->sprites().size())
        drag(widget, pixel);
    else
        setHovered(g->spriteAt(pixel));
}

void PlaceSpriteTool::drag(const QPoint& widget, const QPoint& pixel)
{
    MapGrid* g = grid();
    // Small shakes of the hand stay a click. The distance is in widget pixels, so it does not
    // depend on the zoom, and once the sprite has moved the threshold no longer applies, so it can
    // be brought back close to its start.
    if (!_moved && (widget - _pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    const QPoint to = snappedMapPixel(pixel - _grabOffset, metrics().snap);
    Map::PlacedSprite& sprite = map()->sprites()[_dragIndex];
    // With snapping, many pointer positions lead to the same spot; these change nothing and do not
    // count as a move.
    if (to == position(sprite))
        return;
    sprite.x = to.x();
    sprite.y = to.y();
    _moved = true;
    g->update();
}

void PlaceSpriteTool::mouseRelease(QMouseEvent*)
{
    if (_dragIndex < 0)
        return;
    // Kept for the signal below, since the drag is marked as over before the edit is closed.
    const int index = _dragIndex;
    _dragIndex = -1;
    MapGrid* g = grid();
    // Pushes a step only when the sprite really moved.
    endEdit("Move Sprite");
    if (!_moved)
        emit g->spriteClicked(index);
}

void PlaceSpriteTool::setHovered(int index)
{
    int& hovered = gesture().hoveredSprite;
    if (hovered == index)
        return;
    hovered = index;
    grid()->update();
}

void PlaceSpriteTool::paintOverlay(GridPainter& painter)
{
    const MapGrid* g = grid();
    const Map* map = g->map();
    const MapGesture& state = gesture();
    if (!state.hasSprite || _dragIndex != -1 || state.hoveredSprite != -1 || state.hoverCell.x() < 0 || !map
        || !map->spriteLayerVisible)
        return;
    // A copy takes the hover position, so the sprite chosen for placing stays as it is.
    Map::PlacedSprite sprite = state.sprite;
    sprite.x = _hoverPosition.x();
    sprite.y = _hoverPosition.y();
    const QImage image = g->placedSpriteImage(sprite, 0);
    if (image.isNull())
        return;
    // Turns map pixels into widget pixels: when a cell is drawn at twice MapPixelsPerCell, an
    // image 8 pixels wide is previewed 16 wide.
    const double scale = painter.metrics.cellSize / double(GridMetrics::MapPixelsPerCell);
    const QSize size(int(std::round(image.width() * scale)), int(std::round(image.height() * scale)));
    painter.painter.save();
    painter.painter.setOpacity(0.6);
    drawImageInRect(painter.painter, QRect(painter.metrics.mapPixelToWidget(_hoverPosition), size), image);
    painter.painter.restore();
}

} // namespace MapEditor
