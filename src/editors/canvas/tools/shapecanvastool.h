#pragma once

#include <QRect>
#include <QString>

#include "editors/canvas/tools/canvastool.h"

// A shape spanned by the pressed pixel and the current one: drawn into the
// preview while dragging, into the image on release as one edit.
class ShapeCanvasTool : public CanvasTool
{
public:
    using CanvasTool::CanvasTool;
    void activate() override;
    void mouseRelease(QMouseEvent* event) override;
    void drawPreview(Layer2Image& layer) override;

protected:
    virtual void drawShape(Layer2Image& layer, const QPoint& from, const QPoint& to) = 0;
    virtual QString undoText() const = 0;
};
