/*
 * Draws the ellipse of a drag; span orders the two corners first, because the ellipse outline
 * needs a normalised rectangle.
 */
#include "editors/canvas/tools/circlecanvastool.h"

#include "editors/canvas/layer2image.h"
#include "editors/canvas/tools/pixelgeometry.h"

#include <QCoreApplication>

void CircleCanvasTool::drawShape(Layer2Image& layer, const QPoint& from, const QPoint& to)
{
    layer.drawEllipse(PixelGeometry::span(from, to));
}

QString CircleCanvasTool::undoText() const
{
    return QCoreApplication::translate("Undo Commands", "Circle");
}
