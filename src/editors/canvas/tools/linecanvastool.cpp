/*
 * Passes the drag's ends on unordered, since the line rasteriser swaps them itself when it has to.
 */
#include "editors/canvas/tools/linecanvastool.h"

#include "editors/canvas/layer2image.h"

#include <QCoreApplication>

void LineCanvasTool::drawShape(Layer2Image& layer, const QPoint& from, const QPoint& to)
{
    layer.drawLine(from.x(), from.y(), to.x(), to.y());
}

QString LineCanvasTool::undoText() const
{
    return QCoreApplication::translate("Undo Commands", "Line");
}
