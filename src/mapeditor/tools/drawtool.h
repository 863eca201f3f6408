#pragma once

#include "mapeditor/tools/celltool.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

// Paints the current tile into the tile layer: a left drag visible, a right
// drag with the visible flag cleared. One press to release is one "Paint".
class DrawTool : public CellTool
{
public:
    using CellTool::CellTool;

    Quorvane::Ui::ToolButton toolId() const override { return Quorvane::Ui::Draw; }
    bool activate() override;
    bool isLayerHidden() const override;
    void mouseRelease(QMouseEvent* event) override;
    void paint(GridPainter& painter) override;
};

} // namespace MapEditor
