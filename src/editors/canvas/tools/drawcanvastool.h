#pragma once

#include <QPoint>

#include "editors/canvas/tools/canvastool.h"

// Freehand drawing in the ink (left button) or the paper (right): the pixel
// pressed, then the same line the Line tool draws from each pixel the pointer
// was seen over to the next, so a quick drag leaves no gaps; one stroke from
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
    // Joins the stroke's last pixel to the hovered one.
    void strokeToHover();

    // Where the stroke has reached: the pointer may skip pixels between two
    // moves.
    QPoint _last;
};
