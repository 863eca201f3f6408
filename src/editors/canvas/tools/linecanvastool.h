#pragma once

#include "editors/canvas/tools/shapecanvastool.h"

// A line from the pressed pixel to the current one in the layer's ink.
class LineCanvasTool : public ShapeCanvasTool
{
public:
    using ShapeCanvasTool::ShapeCanvasTool;

protected:
    void drawShape(Layer2Image& layer, const QPoint& from, const QPoint& to) override;
    QString undoText() const override;
};
