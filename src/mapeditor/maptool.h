#pragma once

#include <QCursor>

#include "model/quorvane.h"
#include "widgets/quorvaneui.h"

class QMouseEvent;

namespace MapEditor {

class GridPainter;
class MapGrid;

// A map tool: what a press, a move and a release on the map grid mean while
// the tool is current, and what it draws over the map. The grid owns its
// tools; each keeps a plain pointer back to the grid that made it.
class MapTool
{
public:
    explicit MapTool(MapGrid* grid);
    virtual ~MapTool();

    MapTool(const MapTool&) = delete;
    MapTool& operator=(const MapTool&) = delete;

    virtual Quorvane::Ui::ToolButton toolId() const = 0;
    // false refuses the mode; the grid then goes back to the previous one.
    virtual bool activate() = 0;
    virtual QCursor cursor() const;
    // Whether the layer this tool edits is hidden.
    virtual bool isLayerHidden() const;
    // true consumes the press before anything else sees it.
    virtual bool contextPress(QMouseEvent* event);
    // true consumes the press; false makes the grid handle it as a move too.
    virtual bool mousePress(QMouseEvent* event);
    virtual void mouseMove(QMouseEvent* event);
    virtual void mouseRelease(QMouseEvent* event);
    // Drawn over the placed sprites, under the grid lines.
    virtual void paint(GridPainter& painter);
    // Drawn over the grid lines and the hovered block's frame.
    virtual void paintOverlay(GridPainter& painter);

protected:
    MapGrid* grid() const { return _grid; }

private:
    MapGrid* _grid;
};

} // namespace MapEditor
