#include "mapeditor/tools/drawtool.h"

#include <QCoreApplication>
#include <QPainter>

#include "mapeditor/gridpainter.h"
#include "mapeditor/mapgrid.h"
#include "model/tileset.h"

namespace MapEditor {

bool DrawTool::activate()
{
    MapGrid* g = grid();
    g->updateCursor();
    g->_rubberBand->hide();
    g->_selection = QRect();
    return true;
}

bool DrawTool::isLayerHidden() const
{
    const Map* map = grid()->map();
    return map && map->tileMap() && !map->tileMap()->visible;
}

void DrawTool::mouseRelease(QMouseEvent*)
{
    grid()->endEdit(QCoreApplication::translate("Undo Commands", "Paint"));
}

void DrawTool::paint(GridPainter& painter)
{
    MapGrid* g = grid();
    const Map* map = g->map();
    const TileSet* tiles = map ? map->tileSet() : nullptr;
    const QPoint cell = g->_hoverCell;
    const int index = g->_tileIndex;
    if (tiles && cell.x() >= 0 && cell.y() >= 0 && index >= 0 && index < tiles->tileCount()
        && !g->_hoveredBlock.isValid()) {
        const QImage tile
            = tiles->tileImage(index, g->_rotate, g->_flip, g->_mirror, tiles->tilePaletteOffset(index));
        if (!tile.isNull()) {
            const int size = painter.metrics.cellSize;
            painter.painter.drawImage(QRect(painter.metrics.cellToWidget(cell), QSize(size, size)), tile);
        }
    }
    g->_rubberBand->hide();
    if (g->_selection.isValid())
        painter.drawCellFrame(g->_selection);
}

} // namespace MapEditor
