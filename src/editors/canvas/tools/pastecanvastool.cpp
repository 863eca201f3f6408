/*
 * Previews the clipboard image under the pointer and leaves the paste itself to the canvas. The
 * overlay is placed in image pixels first, then scaled to widget coordinates.
 */
#include "editors/canvas/tools/pastecanvastool.h"

#include "editors/canvas/canvas.h"
#include "editors/canvas/canvasclipboard.h"
#include "editors/canvas/tools/pixelgeometry.h"

#include <QPainter>

void PasteCanvasTool::mouseRelease(QMouseEvent*)
{
    _canvas->pasteAtCursor();
}

void PasteCanvasTool::paintOverlay(CanvasPaintContext& context)
{
    CanvasClipboard* board = _canvas->clipboard();
    QImage image = board ? board->pasteImage() : QImage();
    if (image.isNull())
        return;
    QPainter& painter = context.painter;
    painter.setClipRect(_canvas->area());
    // The local image detaches when its table changes, so the clipboard's own image keeps its
    // colours.
    if (_canvas->imagePalette())
        image.setColorTable(_canvas->imagePalette()->colourTable());
    const int zoom = _canvas->zoom();
    // With hover minus scroll at (20, 10) and a 16 by 16 image this is (12, 2); at zoom 10 the
    // left edge then lies 120 past the area's.
    const QPoint topLeft = PixelGeometry::pasteTopLeft(hover() - _canvas->scroll(), image.size());
    const QPoint at(topLeft.x() * zoom + _canvas->area().left(),
                    topLeft.y() * context.pixelHeight + _canvas->area().top());
    const QSize size(image.width() * zoom, image.height() * context.pixelHeight);
    drawImageInRect(painter, QRect(at, size), image);

    const QRect outer(at, QPoint(at.x() + size.width() - 2, at.y() + size.height() - 2));
    const QRect inner(at + QPoint(1, 1), QPoint(at.x() + size.width() - 1, at.y() + size.height() - 1));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(outer);
    painter.drawRect(inner);
    // White dots over the black lines keep the frame visible on light and dark pixels alike.
    painter.setPen(QPen(Qt::white, 2, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(outer);
    painter.setClipRect(_canvas->rect());
}
