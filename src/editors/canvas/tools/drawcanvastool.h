#pragma once

#include "editors/canvas/tools/canvastool.h"

// Freehand drawing: the pixel under the pointer takes the ink (left button)
// or the paper (right), pixel by pixel as the pointer is seen; one stroke from
// press to release is one edit.
class DrawCanvasTool : public CanvasTool
{
public:
    using CanvasTool::CanvasTool;
    void activate() override;
    void mousePress(QMouseEvent* event) override;
    bool mouseMove(QMouseEvent* event) override;
    void mouseRelease(QMouseEvent* event) override;

private:
    void paintHover();
};
