// Canvas: painting the image, its overlays and the current tool's marks.
#include "editors/canvas/canvas.h"

#include "editors/canvas/tools/canvastool.h"

#include <QPainter>

void Canvas::paintEvent(QPaintEvent*)
{
    const QImage& image = _layer.image();
    if (image.isNull() || !_palette)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), QWidget::palette().color(QPalette::Window));

    Layer2Image preview(image);
    if (_requestedInk >= 0 && _requestedInk < image.colorCount())
        preview.setInk(_requestedInk);
    if (_requestedPaper >= 0 && _requestedPaper < image.colorCount())
        preview.setPaper(_requestedPaper);
    if (image.rect().contains(_start))
        _currentTool->drawPreview(preview);

    const QRect source(_scroll.x(), _scroll.y(), _area.width() / _zoom, _area.height() / pixelHeight());
    painter.drawImage(QRectF(_area), preview.image(), QRectF(source));

    if (_gridOverlay)
        paintOverlayGrid(painter);
    if (_gridLines)
        paintGridLines(painter);
    CanvasPaintContext context { painter, this, pixelHeight() };
    _currentTool->paintOverlay(context);
}

void Canvas::paintOverlayGrid(QPainter& painter)
{
    const int cellWidth = qMax(_zoom, 16);
    const int cellHeight = qMax(pixelHeight(), 16);
    QColor colours[2] = { _overlayColours[0], _overlayColours[1] };
    for (QColor& colour : colours)
        colour.setAlpha(_overlayAlpha);
    for (int y = _area.top(); y < _area.bottom(); y += cellHeight)
        for (int x = _area.left(); x < _area.right(); x += cellWidth)
            painter.fillRect(QRect(x, y, cellWidth, cellHeight), colours[((y / cellHeight) ^ (x / cellWidth)) & 1]);
}

void Canvas::paintGridLines(QPainter& painter)
{
    const int cellWidth = qMax(_zoom, 16);
    const int cellHeight = qMax(pixelHeight(), 16);
    painter.setPen(QPen(QColor(255, 255, 255, 48), 1));
    for (int y = _area.top(); y < _area.bottom(); y += cellHeight)
        painter.drawLine(_area.left(), y, _area.right(), y);
    for (int x = _area.left(); x < _area.right(); x += cellWidth)
        painter.drawLine(x, _area.top(), x, _area.bottom());
    painter.setPen(Qt::NoPen);
}
