/*
 * Passes a tool's requests for state and edits straight to its grid, so the tools of one grid
 * share its gesture, metrics and rubber band. The default handlers consume no press and draw
 * nothing, so a tool overrides just what it needs.
 */
#include "mapeditor/maptool.h"

#include "mapeditor/mapgrid.h"

namespace MapEditor {

MapTool::MapTool(MapGrid* grid)
    : _grid(grid)
{ }

MapTool::~MapTool() = default;

MapGesture& MapTool::gesture() const
{
    return _grid->_gesture;
}

Map* MapTool::map() const
{
    return _grid->map();
}

const GridMetrics& MapTool::metrics() const
{
    return _grid->metrics();
}

QRubberBand& MapTool::rubberBand() const
{
    return *_grid->rubberBand();
}

void MapTool::updateCursor() const
{
    _grid->updateCursor();
}

void MapTool::beginEdit() const
{
    _grid->beginEdit();
}

void MapTool::endEdit(const char* text) const
{
    _grid->endEdit(ScopedMapEdit::undoText(text));
}

// Keep the result in a named variable: a discarded one is destroyed at the end of its statement,
// closing the edit too early.
ScopedMapEdit MapTool::edit(const char* text) const
{
    return ScopedMapEdit(_grid, text);
}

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
