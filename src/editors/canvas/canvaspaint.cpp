// Canvas: painting the image, its overlays and the current tool's marks.
#include "editors/canvas/canvas.h"

#include "editors/canvas/tools/canvastool.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace {

// Only the visible source pixels in ARGB: QPainter would convert the whole
// indexed image on every repaint.
QImage visiblePixels(const QImage& image, const QRect& inside)
{
    const QImage part = inside == image.rect() ? image : image.copy(inside);
    return part.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

void Canvas::paintEvent(QPaintEvent*)
{
    const QImage& image = _layer.image();
    if (image.isNull() || !_palette)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // An opaque image covers the area; then only the margins need the
    // background.
    const QRegion background = image.hasAlphaChannel() ? QRegion(rect()) : QRegion(rect()).subtracted(_area);
    for (const QRect& part : background)
        painter.fillRect(part, QWidget::palette().color(QPalette::Window));

    Layer2Image preview(image);
    if (_requestedInk >= 0 && _requestedInk < image.colorCount())
        preview.setInk(_requestedInk);
    if (_requestedPaper >= 0 && _requestedPaper < image.colorCount())
        preview.setPaper(_requestedPaper);
    if (image.rect().contains(_start))
        _currentTool->drawPreview(preview);

    const QRect source(_scroll.x(), _scroll.y(), _area.width() / _zoom, _area.height() / pixelHeight());
    const QRect inside = source & image.rect();
    const QRect target(_area.left() + (inside.left() - source.left()) * _zoom,
                       _area.top() + (inside.top() - source.top()) * pixelHeight(), inside.width() * _zoom,
                       inside.height() * pixelHeight());
    // Repaints of an unchanged image (scrolling the view back, exposing the
    // window) reuse the pixels converted last time.
    if (preview.image().cacheKey() != _visibleKey || inside != _visibleSource || _visible.isNull()) {
        _visible = visiblePixels(preview.image(), inside);
        _visibleKey = preview.image().cacheKey();
        _visibleSource = inside;
    }
    painter.drawImage(QRectF(target), _visible, QRectF(_visible.rect()));

    // Whole-pixel rectangles look the same without antialiasing and fill
    // many times faster.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (_gridOverlay)
        paintOverlayGrid(painter);
    if (_gridLines)
        paintGridLines(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    CanvasPaintContext context { painter, this, pixelHeight() };
    _currentTool->paintOverlay(context);
}

// Cells of cellWidth x cellHeight from the area's top-left corner, each in
// overlay colour ((y / cellHeight) xor (x / cellWidth)) & 1 of its own
// top-left widget point; drawn as one textured fill of a two-by-two tile.
void Canvas::paintOverlayGrid(QPainter& painter)
{
    const int cellWidth = qMax(_zoom, 16);
    const int cellHeight = qMax(pixelHeight(), 16);
    const int columns = (_area.right() - _area.left() + cellWidth - 1) / cellWidth;
    const int rows = (_area.bottom() - _area.top() + cellHeight - 1) / cellHeight;
    if (columns <= 0 || rows <= 0)
        return;
    const int phase = ((_area.left() / cellWidth) ^ (_area.top() / cellHeight)) & 1;
    QImage tile(2 * cellWidth, 2 * cellHeight, QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            QColor colour = _overlayColours[(row ^ column ^ phase) & 1];
            colour.setAlpha(_overlayAlpha);
            const QRect cell(column * cellWidth, row * cellHeight, cellWidth, cellHeight);
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(tile.scanLine(y)) + cell.left(), cellWidth,
                            qPremultiply(colour.rgba()));
        }
    }
    painter.setBrushOrigin(_area.topLeft());
    painter.fillRect(QRect(_area.topLeft(), QSize(columns * cellWidth, rows * cellHeight)), QBrush(tile));
}

// Lines at every cellHeight rows (y < area.bottom) across the area and every
// cellWidth columns (x < area.right) down it, where two crossing lines blend
// twice. One textured fill of a cell-sized tile holding both lines, as a
// stroke per line costs far more.
void Canvas::paintGridLines(QPainter& painter)
{
    const int cellWidth = qMax(_zoom, 16);
    const int cellHeight = qMax(pixelHeight(), 16);
    if (_area.isEmpty())
        return;
    const QColor colour(255, 255, 255, 48);
    QImage tile(cellWidth, cellHeight, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    {
        QPainter tilePainter(&tile);
        tilePainter.fillRect(QRect(0, 0, cellWidth, 1), colour);
        tilePainter.fillRect(QRect(0, 0, 1, cellHeight), colour);
    }
    painter.setBrushOrigin(_area.topLeft());
    const QBrush brush(tile);
    // The loops stop short of a line on the very last row or column.
    const bool lastRowOnGrid = (_area.height() - 1) % cellHeight == 0;
    const bool lastColumnOnGrid = (_area.width() - 1) % cellWidth == 0;
    const QRect lined(
        _area.topLeft(),
        QSize(_area.width() - (lastColumnOnGrid ? 1 : 0), _area.height() - (lastRowOnGrid ? 1 : 0)));
    painter.fillRect(lined, brush);
    if (lastRowOnGrid)
        for (int x = _area.left(); x < _area.right(); x += cellWidth)
            painter.fillRect(QRect(x, _area.bottom(), 1, 1), colour);
    if (lastColumnOnGrid)
        for (int y = _area.top(); y < _area.bottom(); y += cellHeight)
            painter.fillRect(QRect(_area.right(), y, 1, 1), colour);
}
