#pragma once

#include "mapeditor/maptool.h"
#include "widgets/quorvaneui.h"

namespace MapEditor {

// Selects a rectangle of cells with a left drag; a right press on a
// selection opens the selection's context menu.
class SelectTool : public MapTool
{
public:
    using MapTool::MapTool;

    Quorvane::Ui::ToolButton toolId() const override { return Quorvane::Ui::Select; }
    bool activate() override;
    bool contextPress(QMouseEvent* event) override;
    void mouseMove(QMouseEvent* event) override;
    void paint(GridPainter& painter) override;
};

// The cells a band of widget pixels touches, by floor division, the scroll
// position added; neither snapped nor kept to the map.
QRect selectedCells(const QRect& band, const QRect& mapRect, int cellSize, const QPoint& scrollPosition);

} // namespace MapEditor
