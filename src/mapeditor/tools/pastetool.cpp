/*
 * Pastes the clipboard's block of cells into the map's tile layer and frames the cells it will
 * cover. The frame lives in the shared gesture state as pasteArea: activate() gives it the block's
 * size, mouseMove() recentres it, mousePress() works it out again before pasting, and
 * paintOverlay() draws it. Without a valid area the move, the press and the overlay do nothing.
 */
#include "mapeditor/tools/pastetool.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>

#include "mapeditor/gridpainter.h"
#include "mapeditor/mapgrid.h"
#include "model/tileset.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

std::optional<CellBlock> PasteTool::clipboardBlock() const
{
    const Map* map = grid()->map();
    const TileSet* tiles = map ? map->tileSet() : nullptr;
    const std::optional<CellBlock> block = CellBlock::read(QGuiApplication::clipboard()->mimeData());
    if (!block || !block->isOf(tiles))
        return std::nullopt;
    return block;
}

bool PasteTool::activate()
{
    MapGrid* g = grid();
    // Choosing Paste again while it is current must not make Paste its own return mode.
    if (g->previousMode() != Quorvane::Ui::Paste)
        _previousMode = g->previousMode();
    const std::optional<CellBlock> block = clipboardBlock();
    if (!block)
        return false;
    // Only the size matters here; the corner stays at 0,0 until a move or a press places the area.
    gesture().pasteArea = QRect(QPoint(0, 0), QSize(block->columns, block->rows));
    updateCursor();
    return true;
}

bool PasteTool::isLayerHidden() const
{
    const Map* map = grid()->map();
    return map && map->tileMap() && !map->tileMap()->visible;
}

QRect PasteTool::areaAt(const QPoint& widget, const QSize& size) const
{
    const GridMetrics& geometry = metrics();
    QPoint view((widget.x() - geometry.mapRect.left()) / geometry.cellSize,
                (widget.y() - geometry.mapRect.top()) / geometry.cellSize);
    // Snaps the cell within the view, before the scroll position is added. With snap 4, view
    // column 7 becomes 4; at scroll column 10 and a block 6 wide, the area starts at 4 + 10 - 3 =
    // 11.
    if (geometry.snap >= 2)
        view = QPoint(view.x() / geometry.snap * geometry.snap, view.y() / geometry.snap * geometry.snap);
    const QPoint topLeft = view + geometry.scrollPosition - QPoint(size.width() / 2, size.height() / 2);
    return QRect(topLeft, size);
}

void PasteTool::mouseMove(QMouseEvent* event)
{
    QRect& area = gesture().pasteArea;
    if (!area.isValid())
        return;
    area = areaAt(event->position().toPoint(), area.size());
    grid()->repaint();
}

bool PasteTool::mousePress(QMouseEvent* event)
{
    MapGrid* g = grid();
    Map* map = g->map();
    QRect& area = gesture().pasteArea;
    if (!area.isValid() || !map || !map->tileMap() || isLayerHidden())
        return false;
    // The clipboard may have changed since the tool was chosen; paste only
    // what could be chosen now.
    const std::optional<CellBlock> block = clipboardBlock();
    // With nothing left to paste, the tool gives way to the remembered mode.
    if (!block) {
        g->setMode(_previousMode);
        return true;
    }
    // Where the click is, at the clipboard's size now: no move may have
    // come since the tool was chosen, and the clipboard may have changed.
    area = areaAt(event->position().toPoint(), QSize(block->columns, block->rows));
    {
        const ScopedMapEdit pasting = edit("Paste");
        if (TileMap* cells = map->tileMap())
            cells->paste(area.topLeft(), QGuiApplication::clipboard()->mimeData());
    }
    g->update();
    return true;
}

void PasteTool::paintOverlay(GridPainter& painter)
{
    const QRect& area = gesture().pasteArea;
    if (area.isValid())
        painter.drawCellFrame(area);
}

} // namespace MapEditor
