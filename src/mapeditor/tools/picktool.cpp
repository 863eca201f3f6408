#include "mapeditor/tools/picktool.h"

#include <QMouseEvent>
#include <QPixmap>

#include "mapeditor/mapgrid.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

bool PickTool::activate()
{
    MapGrid* g = grid();
    if (g->_previousMode != Quorvane::Ui::Pick)
        _previousMode = g->_previousMode;
    g->setCursor(QCursor(QPixmap(QStringLiteral(":/PickerCursor")), 5, 28));
    return true;
}

void PickTool::mouseRelease(QMouseEvent* event)
{
    MapGrid* g = grid();
    if (!(g->_buttons & Qt::LeftButton))
        return;
    const QPoint cell = g->_metrics.cellAt(event->position().toPoint());
    TileMap::TileData data;
    const Map* map = g->map();
    const TileMap* tiles = map ? map->tileMap() : nullptr;
    if (tiles && tiles->rect().contains(cell))
        data = tiles->tiles().at(cell.y()).at(cell.x());
    emit g->tilePicked(data);
    g->setMode(_previousMode);
}

} // namespace MapEditor
