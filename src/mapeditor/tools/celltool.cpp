#include "mapeditor/tools/celltool.h"

#include <QMouseEvent>

#include "editors/canvas/tools/pixelgeometry.h"
#include "mapeditor/mapgrid.h"
#include "mapeditor/usableblock.h"
#include "model/animatedblocks.h"

namespace MapEditor {

bool CellTool::mousePress(QMouseEvent*)
{
    beginEdit();
    _stroking = false;
    return false;
}

void CellTool::mouseMove(QMouseEvent* event)
{
    MapGrid* g = grid();
    MapGesture& state = gesture();
    const QPoint target = metrics().snappedCellAt(event->position().toPoint());
    const QPoint previous = state.hoverCell;
    bool changed = target != previous;
    state.hoverCell = target;

    if (state.buttons == Qt::NoButton || state.buttons == Qt::MiddleButton) {
        hover();
        return;
    }
    if (!(state.buttons & (Qt::LeftButton | Qt::RightButton)))
        return;
    // A drag that starts on a placed block changes nothing until the release.
    if (state.hoveredBlock.isValid())
        return;
    if (state.tileIndex >= 0) {
        // The grid forgets the hover cell when the pointer leaves the map or
        // the cells move under it (a scroll, a zoom); the line starts again
        // where the pointer is then.
        const bool joined = _stroking && previous.x() >= 0 && previous.y() >= 0;
        _stroking = true;
        changed = paintLine(joined ? previous : target, target) || changed;
        // Only the line's cells and the old and new hover previews change:
        // repainting the whole grid a move made long strokes slow.
        if (changed)
            g->repaintCells(QRect(target, target) | (previous.x() >= 0 && previous.y() >= 0
                                                          ? QRect(previous, previous)
                                                          : QRect()));
        return;
    }
    Map* map = g->map();
    TileMap* objects = map ? map->objectMap() : nullptr;
    if (!isUsableBlock(state.tileAnimation) || !objects || !objects->visible) {
        if (changed)
            g->repaint();
        return;
    }
    placeBlock(target);
}

void CellTool::hover()
{
    MapGrid* g = grid();
    Map* map = g->map();
    if (!map)
        return;
    MapGesture& state = gesture();
    QRect found;
    for (const QPointer<AnimationProperties>& placement : map->animatedBlocks()->animations()) {
        if (placement && placement->area().contains(state.hoverCell)) {
            found = placement->area();
            break;
        }
    }
    if (found.isValid()) {
        state.hoveredBlock = found;
        if (!isLayerHidden())
            g->setCursor(Qt::SizeAllCursor);
    } else if (state.hoveredBlock.isValid()) {
        updateCursor();
        state.hoveredBlock = QRect();
    }
    g->repaint();
}

bool CellTool::paint(const QPoint& cell)
{
    MapGrid* g = grid();
    Map* map = g->map();
    TileMap* tiles = map ? map->tileMap() : nullptr;
    if (!tiles || !tiles->visible || !tiles->rect().contains(cell))
        return false;
    return tiles->setCell(cell, g->currentTileData(gesture().buttons & Qt::LeftButton));
}

bool CellTool::paintLine(const QPoint& from, const QPoint& to)
{
    // Both ends lie on the snap grid; the line is drawn on that grid.
    const int step = qMax(1, metrics().snap);
    const auto onGrid = [step](const QPoint& cell) {
        return QPoint(cell.x() / step, cell.y() / step);
    };
    bool changed = false;
    for (const QPoint& point : PixelGeometry::linePoints(onGrid(from), onGrid(to)))
        changed = paint(point * step) || changed;
    return changed;
}

void CellTool::placeBlock(const QPoint& cell)
{
    MapGrid* g = grid();
    Map* map = g->map();
    TileAnimation* block = gesture().tileAnimation;
    const QRect area(cell, cell + QPoint(block->width() - 1, block->height() - 1));
    gesture().hoveredBlock = area;
    {
        const ScopedMapEdit placing = edit("Place Animation");
        if (map->tileMap())
            map->tileMap()->fillRect(area, true);
        // The map draws the block's first frame on its object layer.
        AnimationProperties::State placement;
        placement.id = block->id();
        placement.area = area;
        map->addAnimation(placement);
    }
    g->repaint();
}

} // namespace MapEditor
