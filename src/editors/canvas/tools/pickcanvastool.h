#pragma once

#include "editors/canvas/tools/canvastool.h"

// Takes the ink (left button) or the paper (right) from the pixel under the
// pointer; no edit.
class PickCanvasTool : public CanvasTool
{
public:
    using CanvasTool::CanvasTool;
    void activate() override;
    void mouseRelease(QMouseEvent* event) override;
};
