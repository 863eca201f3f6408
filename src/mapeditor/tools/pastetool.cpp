#include "mapeditor/tools/pastetool.h"

#include <QClipboard>
#include <QCoreApplication>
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
    if (!block || !tiles || block->tileSetId != tiles->id())
        return std::nullopt;
    return block;
}

bool PasteTool::activate()
{
    MapGrid* g = grid();
    if (g->_previousMode != Quorvane::Ui::Paste)
        _previousMode = g->_previousMode;
    const std::optional<CellBlock> block = clipboardBlock();
    if (!block)
        return false;
    g->_pasteArea = QRect(QPoint(0, 0), QSize(block->columns, block->rows));
    g->updateCursor();
    return true;
}

bool PasteTool::isLayerHidden() const
{
    const Map* map = grid()->map();
    return map && map->tileMap() && !map->tileMap()->visible;
}

QRect PasteTool::areaAt(const QPoint& widget, const QSize& size) const
{
    const GridMetrics& metrics = grid()->_metrics;
    QPoint view((widget.x() - metrics.mapRect.left()) / metrics.cellSize,
                (widget.y() - metrics.mapRect.top()) / metrics.cellSize);
    if (metrics.snap >= 2)
        view = QPoint(view.x() / metrics.snap * metrics.snap, view.y() / metrics.snap * metrics.snap);
    const QPoint topLeft = view + metrics.scrollPosition - QPoint(size.width() / 2, size.height() / 2);
    return QRect(topLeft, size);
}

void PasteTool::mouseMove(QMouseEvent* event)
{
    MapGrid* g = grid();
    if (!g->_pasteArea.isValid())
        return;
    g->_pasteArea = areaAt(event->position().toPoint(), g->_pasteArea.size());
    g->repaint();
}

bool PasteTool::mousePress(QMouseEvent* event)
{
    MapGrid* g = grid();
    Map* map = g->map();
    if (!g->_pasteArea.isValid() || !map || !map->tileMap() || isLayerHidden())
        return false;
    // The clipboard may have changed since the tool was chosen; paste only
    // what could be chosen now.
    const std::optional<CellBlock> block = clipboardBlock();
    if (!block) {
        g->setMode(_previousMode);
        return true;
    }
    const QSize size(block->columns, block->rows);
    if (size != g->_pasteArea.size())
        g->_pasteArea = areaAt(event->position().toPoint(), size);
    g->beginEdit();
    map->tileMap()->paste(g->_pasteArea.topLeft(), QGuiApplication::clipboard()->mimeData());
    g->endEdit(QCoreApplication::translate("Undo Commands", "Paste"));
    g->update();
    return true;
}

void PasteTool::paintOverlay(GridPainter& painter)
{
    if (grid()->_pasteArea.isValid())
        painter.drawCellFrame(grid()->_pasteArea);
}

} // namespace MapEditor
