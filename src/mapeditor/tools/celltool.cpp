#include "mapeditor/tools/celltool.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include "mapeditor/mapgrid.h"
#include "mapeditor/usableblock.h"
#include "model/animatedblocks.h"

namespace MapEditor {

bool CellTool::mousePress(QMouseEvent*)
{
    grid()->beginEdit();
    return false;
}

void CellTool::mouseMove(QMouseEvent* event)
{
    MapGrid* g = grid();
    const QPoint target = g->_metrics.snappedCellAt(event->position().toPoint());
    bool changed = target != g->_hoverCell;
    g->_hoverCell = target;

    if (g->_buttons == Qt::NoButton || g->_buttons == Qt::MiddleButton) {
        hover();
        return;
    }
    if (!(g->_buttons & (Qt::LeftButton | Qt::RightButton)))
        return;
    // A drag that starts on a placed block changes nothing until the release.
    if (g->_hoveredBlock.isValid())
        return;
    if (g->_tileIndex >= 0) {
        changed = paint(target) || changed;
        if (changed)
            g->repaint();
        return;
    }
    Map* map = g->map();
    TileMap* objects = map ? map->objectMap() : nullptr;
    if (!isUsableBlock(g->_tileAnimation) || !objects || !objects->visible) {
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
    QRect found;
    for (const QPointer<AnimationProperties>& placement : map->animatedBlocks()->animations()) {
        if (placement && placement->area().contains(g->_hoverCell)) {
            found = placement->area();
            break;
        }
    }
    if (found.isValid()) {
        g->_hoveredBlock = found;
        if (!isLayerHidden())
            g->setCursor(Qt::SizeAllCursor);
    } else if (g->_hoveredBlock.isValid()) {
        g->updateCursor();
        g->_hoveredBlock = QRect();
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
    return tiles->setCell(cell, g->currentTileData(g->_buttons & Qt::LeftButton));
}

void CellTool::placeBlock(const QPoint& cell)
{
    MapGrid* g = grid();
    Map* map = g->map();
    TileAnimation* block = g->_tileAnimation;
    const QRect area(cell, cell + QPoint(block->width() - 1, block->height() - 1));
    g->_hoveredBlock = area;
    g->beginEdit();
    if (map->tileMap())
        map->tileMap()->fillRect(area, true);
    map->placeAnimation(block, cell);
    AnimationProperties::State placement;
    placement.id = block->id();
    placement.area = area;
    map->addAnimation(placement);
    g->endEdit(QCoreApplication::translate("Undo Commands", "Place Animation"));
    g->repaint();
}

} // namespace MapEditor
