/*
 * Reads the tile under a left click, reports it through the grid's tilePicked signal and then
 * switches the grid back to the mode noted by activate().
 */
#include "mapeditor/tools/picktool.h"

#include <QMouseEvent>
#include <QPixmap>

#include "mapeditor/mapgrid.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

bool PickTool::activate()
{
    MapGrid* g = grid();
    if (g->previousMode() != Quorvane::Ui::Pick)
        _previousMode = g->previousMode();
    g->setCursor(QCursor(QPixmap(QStringLiteral(":/PickerCursor")), 5, 28));
    return true;
}

void PickTool::mouseRelease(QMouseEvent* event)
{
    MapGrid* g = grid();
    // The gesture's buttons are asked because a release event's own buttons() no longer include
    // the one released.
    if (!(gesture().buttons & Qt::LeftButton))
        return;
    const QPoint cell = metrics().cellAt(event->position().toPoint());
    TileMap::TileData data;
    int number = 0;
    const Map* map = g->map();
    const TileMap* tiles = map ? map->tileMap() : nullptr;
    // Outside the map the pick is still reported, with default data and number 0.
    if (tiles && tiles->rect().contains(cell)) {
        data = tiles->tiles().at(cell.y()).at(cell.x());
        number = tiles->numberAt(cell.x(), cell.y());
    }
    emit g->tilePicked(data, number);
    g->setMode(_previousMode);
}

} // namespace MapEditor
