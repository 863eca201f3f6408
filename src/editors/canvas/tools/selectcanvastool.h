#pragma once

#include "editors/canvas/tools/canvastool.h"

// Rubber-band selection with the left button; the right button opens the
// canvas's context menu and keeps the selection.
class SelectCanvasTool : public CanvasTool
{
public:
    using CanvasTool::CanvasTool;
    void activate() override;
    void mousePress(QMouseEvent* event) override;
    bool mouseMove(QMouseEvent* event) override;
    void mouseRelease(QMouseEvent* event) override;
};
