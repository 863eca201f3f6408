#pragma once

#include "editors/canvas/tools/shapecanvastool.h"

// The ellipse inscribed in the rectangle the two pixels span, in the layer's
// ink.
class CircleCanvasTool : public ShapeCanvasTool
{
public:
    using ShapeCanvasTool::ShapeCanvasTool;

protected:
    void drawShape(Layer2Image& layer, const QPoint& from, const QPoint& to) override;
    QString undoText() const override;
};
