#include "mapeditor/maptool.h"

namespace MapEditor {

MapTool::MapTool(MapGrid* grid)
    : _grid(grid)
{ }

MapTool::~MapTool() = default;

QCursor MapTool::cursor() const
{
    return QCursor(Qt::ArrowCursor);
}

bool MapTool::isLayerHidden() const
{
    return false;
}

bool MapTool::contextPress(QMouseEvent*)
{
    return false;
}

bool MapTool::mousePress(QMouseEvent*)
{
    return false;
}

void MapTool::mouseMove(QMouseEvent*) { }

void MapTool::mouseRelease(QMouseEvent*) { }

void MapTool::paint(GridPainter&) { }

void MapTool::paintOverlay(GridPainter&) { }

} // namespace MapEditor
