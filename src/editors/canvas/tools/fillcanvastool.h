#pragma once

#include "editors/canvas/tools/canvastool.h"

// Flood fill at the pointer: the ink with the left button, then the paper
// with the right (both when both are held).
class FillCanvasTool : public CanvasTool
{
public:
    using CanvasTool::CanvasTool;
    void activate() override;
    void mouseRelease(QMouseEvent* event) override;
};
