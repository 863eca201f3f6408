#pragma once

#include "mapeditor/maptool.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

// A one-shot mode: a left click picks the tile-layer cell under the pointer
// and returns to the mode that was current before Pick.
class PickTool : public MapTool
{
public:
    using MapTool::MapTool;

    Quorvane::Ui::ToolButton toolId() const override { return Quorvane::Ui::Pick; }
    bool activate() override;
    void mouseRelease(QMouseEvent* event) override;

private:
    Quorvane::Ui::ToolButton _previousMode = Quorvane::Ui::Draw;
};

} // namespace MapEditor
