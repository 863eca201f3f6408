#pragma once

#include <QCursor>

#include "mapeditor/scopedmapedit.h"
#include "model/quorvane.h"
#include "widgets/quorvaneui.h"

class Map;
class QMouseEvent;
class QRubberBand;

namespace MapEditor {

class GridPainter;
class MapGrid;
struct GridMetrics;
struct MapGesture;

// A map tool: what a press, a move and a release on the map grid mean while
// the tool is current, and what it draws over the map. The grid owns its
// tools; each keeps a plain pointer back to the grid that made it and
// reaches the grid's state only through the protected surface below.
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
    // The grid's hover, press, selection, paste area, brush and the choice
    // for placing, which the tools read and write.
    MapGesture& gesture() const;
    // The edited map; null while the grid shows none.
    Map* map() const;
    const GridMetrics& metrics() const;
    QRubberBand& rubberBand() const;
    // The grid's cursor set again from the current tool.
    void updateCursor() const;
    // An edit that a later event closes, such as a press to its release.
    void beginEdit() const;
    void endEdit(const char* text) const;
    // An edit closed with its text when it goes out of scope.
    ScopedMapEdit edit(const char* text) const;

private:
    MapGrid* _grid;
};

} // namespace MapEditor
