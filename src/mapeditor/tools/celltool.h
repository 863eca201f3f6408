#pragma once

#include "mapeditor/maptool.h"

namespace MapEditor {

// The shared press and move of the tools that follow the pointer cell by
// cell: Draw paints the current tile, Place Animation places the current
// block. Which of the two a drag does depends on the current tile index.
// A painting drag joins each move's cell to the previous one's with the
// pixel editors' line, in snap steps, so a quick drag leaves no gaps.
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
    // Paints the cells of the line from one cell to another (snap steps).
    bool paintLine(const QPoint& from, const QPoint& to);
    void placeBlock(const QPoint& cell);

    // Whether the drag has painted a cell yet: the press's own move starts
    // the line at the pressed cell, not at a hover cell left from before.
    bool _stroking = false;
};

} // namespace MapEditor
