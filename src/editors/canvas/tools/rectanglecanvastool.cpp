#include "editors/canvas/tools/rectanglecanvastool.h"

#include "editors/canvas/layer2image.h"
#include "editors/canvas/tools/pixelgeometry.h"

#include <QCoreApplication>

RectangleCanvasTool::RectangleCanvasTool(Canvas* canvas, bool filled)
    : ShapeCanvasTool(canvas)
    , _filled(filled)
{ }

void RectangleCanvasTool::drawShape(Layer2Image& layer, const QPoint& from, const QPoint& to)
{
    const QRect rect = PixelGeometry::span(from, to);
    if (!_filled) {
        for (const auto& side : PixelGeometry::outline(rect))
            layer.drawLine(side.first.x(), side.first.y(), side.second.x(), side.second.y());
        return;
    }
    const QRect filled = PixelGeometry::filledArea(rect);
    for (int y = filled.top(); y <= filled.bottom(); ++y)
        for (int x = filled.left(); x <= filled.right(); ++x)
            layer.plot(x, y, uint(requestedInk()));
}

QString RectangleCanvasTool::undoText() const
{
    return _filled ? QCoreApplication::translate("Undo Commands", "Filled Rectangle")
                   : QCoreApplication::translate("Undo Commands", "Rectangle");
}
