#pragma once

#include "mapeditor/maptool.h"

namespace MapEditor {

// The shared press and move of the tools that follow the pointer cell by
// cell: Draw paints the current tile, Place Animation places the current
// block. Which of the two a drag does depends on the current tile index.
class CellTool : public MapTool
{
public:
    using MapTool::MapTool;

    bool mousePress(QMouseEvent* event) override;
    void mouseMove(QMouseEvent* event) override;

private:
    // The placed block under the hover cell becomes the hovered block.
    void hover();
    bool paint(const QPoint& cell);
    void placeBlock(const QPoint& cell);
};

} // namespace MapEditor
