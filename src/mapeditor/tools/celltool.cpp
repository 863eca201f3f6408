#include "mapeditor/tools/celltool.h"

#include <QMouseEvent>

#include "mapeditor/mapgrid.h"
#include "mapeditor/usableblock.h"
#include "model/animatedblocks.h"

namespace MapEditor {

bool CellTool::mousePress(QMouseEvent*)
{
    beginEdit();
    return false;
}

void CellTool::mouseMove(QMouseEvent* event)
{
    MapGrid* g = grid();
    MapGesture& state = gesture();
    const QPoint target = metrics().snappedCellAt(event->position().toPoint());
    bool changed = target != state.hoverCell;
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
        changed = paint(target) || changed;
        if (changed)
            g->repaint();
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
        map->placeAnimation(block, cell);
        AnimationProperties::State placement;
        placement.id = block->id();
        placement.area = area;
        map->addAnimation(placement);
    }
    g->repaint();
}

} // namespace MapEditor
