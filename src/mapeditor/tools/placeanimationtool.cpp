#include "mapeditor/tools/placeanimationtool.h"

#include <QCoreApplication>

#include "mapeditor/gridpainter.h"
#include "mapeditor/mapgrid.h"

namespace MapEditor {

bool PlaceAnimationTool::activate()
{
    grid()->updateCursor();
    return true;
}

QCursor PlaceAnimationTool::cursor() const
{
    return QCursor(Qt::OpenHandCursor);
}

bool PlaceAnimationTool::isLayerHidden() const
{
    const Map* map = grid()->map();
    return map && map->objectMap() && !map->objectMap()->visible;
}

void PlaceAnimationTool::mouseRelease(QMouseEvent*)
{
    grid()->endEdit(QCoreApplication::translate("Undo Commands", "Place Animation"));
}

void PlaceAnimationTool::paintOverlay(GridPainter& painter)
{
    MapGrid* g = grid();
    if (g->_tileAnimation && !g->_hoveredBlock.isValid() && g->_hoverCell.x() >= 0)
        painter.drawBlockPreview(g->_hoverCell, g->_tileAnimation);
}

} // namespace MapEditor
