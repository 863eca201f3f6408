/*
 * Gives block placement its open-hand cursor, its preview and the name of its edit step, leaving
 * presses and moves to the base class.
 */
#include "mapeditor/tools/placeanimationtool.h"

#include "mapeditor/gridpainter.h"
#include "mapeditor/mapgrid.h"

namespace MapEditor {

bool PlaceAnimationTool::activate()
{
    updateCursor();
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
    endEdit("Place Animation");
}

void PlaceAnimationTool::paintOverlay(GridPainter& painter)
{
    // The preview needs a chosen block, no valid hovered block and a hover column of 0 or more.
    const MapGesture& state = gesture();
    if (state.tileAnimation && !state.hoveredBlock.isValid() && state.hoverCell.x() >= 0)
        painter.drawBlockPreview(state.hoverCell, state.tileAnimation);
}

} // namespace MapEditor
