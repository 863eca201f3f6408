#pragma once

#include "editors/canvas/tools/shapecanvastool.h"

// The outline in the layer's ink, or every pixel inside in the requested ink.
class RectangleCanvasTool : public ShapeCanvasTool
{
public:
    RectangleCanvasTool(Canvas* canvas, bool filled);

protected:
    void drawShape(Layer2Image& layer, const QPoint& from, const QPoint& to) override;
    QString undoText() const override;

private:
    bool _filled;
};
