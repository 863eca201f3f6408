#pragma once

#include <optional>

#include "mapeditor/cellblock.h"
#include "mapeditor/maptool.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

// Pastes the block of cells on the clipboard into the tile layer, centred on
// the pointer; stays current, so every click pastes again as its own step.
class PasteTool : public MapTool
{
public:
    using MapTool::MapTool;

    Quorvane::Ui::ToolButton toolId() const override { return Quorvane::Ui::Paste; }
    bool activate() override;
    bool isLayerHidden() const override;
    bool mousePress(QMouseEvent* event) override;
    void mouseMove(QMouseEvent* event) override;
    void paintOverlay(GridPainter& painter) override;

private:
    // The clipboard's block when it is one this map can take.
    std::optional<CellBlock> clipboardBlock() const;
    // The paste area of the given size centred on the cell under a point.
    QRect areaAt(const QPoint& widget, const QSize& size) const;

    Quorvane::Ui::ToolButton _previousMode = Quorvane::Ui::Draw;
};

} // namespace MapEditor
