#include "editors/canvas/tools/shapecanvastool.h"

#include "editors/canvas/canvas.h"

void ShapeCanvasTool::activate()
{
    _canvas->setCursor(Qt::CrossCursor);
    start() = current() = QPoint(-1, -1);
}

void ShapeCanvasTool::mouseRelease(QMouseEvent*)
{
    snapshot() = layer().image().copy();
    drawShape(layer(), start(), current());
    start() = current() = QPoint(-1, -1);
    _canvas->repaint();
    emit _canvas->imageChanged();
    _canvas->commitEdit(undoText(), PixelEditCommand::NoMerge);
}

void ShapeCanvasTool::drawPreview(Layer2Image& preview)
{
    drawShape(preview, start(), current());
}
