/*
 * Supplies the drawing tool's activation, release and overlay. The stroke's cells are painted by
 * CellTool; here the edit is closed and a preview of the current tile is drawn under the pointer.
 */
#include "mapeditor/tools/drawtool.h"

#include <QPainter>

#include "mapeditor/gridpainter.h"
#include "mapeditor/mapgrid.h"
#include "model/tileset.h"

namespace MapEditor {

bool DrawTool::activate()
{
    updateCursor();
    rubberBand().hide();
    gesture().selection = QRect();
    return true;
}

bool DrawTool::isLayerHidden() const
{
    const Map* map = grid()->map();
    // Without a map or a tile layer nothing counts as hidden.
    return map && map->tileMap() && !map->tileMap()->visible;
}

void DrawTool::mouseRelease(QMouseEvent*)
{
    // Closes the edit begun in CellTool::mousePress, so the cells of a stroke share it.
    endEdit("Paint");
}

void DrawTool::paint(GridPainter& painter)
{
    const MapGesture& state = gesture();
    const Map* map = grid()->map();
    const TileSet* tiles = map ? map->tileSet() : nullptr;
    const QPoint cell = state.hoverCell;
    const int index = state.tileIndex;
    // A negative hover cell means the pointer is off the map. Over a placed block a drag paints
    // nothing, so no preview is drawn there.
    if (tiles && cell.x() >= 0 && cell.y() >= 0 && index >= 0 && index < tiles->tileCount()
        && !state.hoveredBlock.isValid()) {
        const QImage tile = tiles->tileImage(index, state.rotate, state.flip, state.mirror,
                                             tiles->tilePaletteOffset(index));
        if (!tile.isNull()) {
            const int size = painter.metrics.cellSize;
            painter.painter.drawImage(QRect(painter.metrics.cellToWidget(cell), QSize(size, size)), tile);
        }
    }
    rubberBand().hide();
    if (state.selection.isValid())
        painter.drawCellFrame(state.selection);
}

} // namespace MapEditor
