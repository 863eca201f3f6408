#pragma once

#include "editors/canvas/tools/canvastool.h"

// Shows the kept clipboard image centred under the pointer and pastes it on
// every release.
class PasteCanvasTool : public CanvasTool
{
public:
    using CanvasTool::CanvasTool;
    void mouseRelease(QMouseEvent* event) override;
    void paintOverlay(CanvasPaintContext& context) override;
};
