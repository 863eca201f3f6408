#include "mapeditor/tools/placespritetool.h"

#include <QApplication>
#include <QCoreApplication>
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
    grid()->updateCursor();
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
    const QPoint pixel = mapPixelAt(g->_metrics, widget);
    const int index = g->spriteAt(pixel);
    if (index >= 0) {
        grab(index, widget, pixel);
    } else if (g->_hasSprite) {
        place(pixel);
    } else {
        g->setSelectedSprite(-1);
    }
    return true;
}

void PlaceSpriteTool::place(const QPoint& pixel)
{
    MapGrid* g = grid();
    const QPoint at = snappedMapPixel(pixel, g->_metrics.snap);
    const TileMap* layer = g->_map->tileMap();
    // Only the top-left must lie on the map; the sprite may stick out of the
    // right and bottom edges.
    if (!layer || !insideMapPixels(at, layer->size()))
        return;
    Map::PlacedSprite sprite = g->_sprite;
    sprite.x = at.x();
    sprite.y = at.y();
    g->beginEdit();
    g->_map->sprites().append(sprite);
    setHovered(int(g->_map->sprites().size()) - 1);
    g->endEdit(QCoreApplication::translate("Undo Commands", "Place Sprite"));
    g->setSelectedSprite(int(g->_map->sprites().size()) - 1);
    g->update();
}

void PlaceSpriteTool::grab(int index, const QPoint& widget, const QPoint& pixel)
{
    MapGrid* g = grid();
    _dragIndex = index;
    _moved = false;
    _pressPosition = widget;
    _grabOffset = pixel - position(g->_map->sprites().at(index));
    setHovered(index);
    g->setSelectedSprite(index);
    // Closed by the release, so a whole drag is one step.
    g->beginEdit();
}

void PlaceSpriteTool::mouseMove(QMouseEvent* event)
{
    MapGrid* g = grid();
    const Map* map = g->map();
    if (!map)
        return;
    const QPoint widget = event->position().toPoint();
    const QPoint pixel = mapPixelAt(g->_metrics, widget);
    _hoverPosition = snappedMapPixel(pixel, g->_metrics.snap);
    g->_hoverCell = g->_metrics.cellAt(widget);
    g->update();
    if (_dragIndex >= 0 && _dragIndex < map->sprites().size())
        drag(widget, pixel);
    else
        setHovered(g->spriteAt(pixel));
}

void PlaceSpriteTool::drag(const QPoint& widget, const QPoint& pixel)
{
    MapGrid* g = grid();
    if (!_moved && (widget - _pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    const QPoint to = snappedMapPixel(pixel - _grabOffset, g->_metrics.snap);
    Map::PlacedSprite& sprite = g->_map->sprites()[_dragIndex];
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
    const int index = _dragIndex;
    _dragIndex = -1;
    MapGrid* g = grid();
    // Pushes a step only when the sprite really moved.
    g->endEdit(QCoreApplication::translate("Undo Commands", "Move Sprite"));
    if (!_moved)
        emit g->spriteClicked(index);
}

void PlaceSpriteTool::setHovered(int index)
{
    MapGrid* g = grid();
    if (g->_hoveredSprite == index)
        return;
    g->_hoveredSprite = index;
    g->update();
}

void PlaceSpriteTool::paintOverlay(GridPainter& painter)
{
    const MapGrid* g = grid();
    const Map* map = g->map();
    if (!g->_hasSprite || _dragIndex != -1 || g->_hoveredSprite != -1 || g->_hoverCell.x() < 0 || !map
        || !map->spriteLayerVisible)
        return;
    Map::PlacedSprite sprite = g->_sprite;
    sprite.x = _hoverPosition.x();
    sprite.y = _hoverPosition.y();
    const QImage image = g->placedSpriteImage(sprite, 0);
    if (image.isNull())
        return;
    const double scale = painter.metrics.cellSize / double(GridMetrics::MapPixelsPerCell);
    const QSize size(int(std::round(image.width() * scale)), int(std::round(image.height() * scale)));
    painter.painter.save();
    painter.painter.setOpacity(0.6);
    drawImageInRect(painter.painter, QRect(painter.metrics.mapPixelToWidget(_hoverPosition), size), image);
    painter.painter.restore();
}

} // namespace MapEditor
