#pragma once

#include "mapeditor/tools/celltool.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

// Places the current block on the object layer: its first frame into the
// object layer, the tile layer under it cleared, one placement added.
class PlaceAnimationTool : public CellTool
{
public:
    using CellTool::CellTool;

    Quorvane::Ui::ToolButton toolId() const override { return Quorvane::Ui::PlaceAnim; }
    bool activate() override;
    QCursor cursor() const override;
    bool isLayerHidden() const override;
    void mouseRelease(QMouseEvent* event) override;
    void paintOverlay(GridPainter& painter) override;
};

} // namespace MapEditor
