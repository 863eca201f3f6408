// Canvas: painting the image, its overlays and the current tool's marks.
#include "editors/canvas/canvas.h"

#include "editors/canvas/tools/canvastool.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cstring>

namespace {

// The visible source pixels at screen scale, each written once: every index
// looked up in the colours QImage converts it to, and a tall pixel's rows
// copied from its first. The painter then copies them 1:1 on every repaint,
// which costs far less than scaling (and QPainter would convert the whole
// indexed image besides).
QImage zoomedPixels(const QImage& image, const QRect& inside, int zoom, int pixelHeight)
{
    // Unscaled, QImage's own conversion is the faster.
    if (image.format() != QImage::Format_Indexed8 || (zoom == 1 && pixelHeight == 1)) {
        const QImage part = inside == image.rect() ? image : image.copy(inside);
        const QImage converted = part.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return zoom == 1 && pixelHeight == 1
            ? converted
            : converted.scaled(inside.width() * zoom, inside.height() * pixelHeight);
    }
    QImage indexes(256, 1, QImage::Format_Indexed8);
    indexes.setColorTable(image.colorTable());
    for (int i = 0; i < 256; ++i)
        indexes.scanLine(0)[i] = uchar(i);
    const QImage colours = indexes.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto* table = reinterpret_cast<const QRgb*>(colours.constScanLine(0));

    QImage zoomed(inside.width() * zoom, inside.height() * pixelHeight, QImage::Format_ARGB32_Premultiplied);
    if (zoomed.isNull())
        return zoomed;
    const size_t rowBytes = size_t(zoomed.width()) * sizeof(QRgb);
    for (int y = 0; y < inside.height(); ++y) {
        const uchar* source = image.constScanLine(inside.top() + y) + inside.left();
        auto* first = reinterpret_cast<QRgb*>(zoomed.scanLine(y * pixelHeight));
        QRgb* out = first;
        for (int x = 0; x < inside.width(); ++x, out += zoom)
            std::fill_n(out, zoom, table[source[x]]);
        for (int row = 1; row < pixelHeight; ++row)
            std::memcpy(zoomed.scanLine(y * pixelHeight + row), first, rowBytes);
    }
    return zoomed;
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
    const QSize scale(_zoom, pixelHeight());
    if (preview.image().cacheKey() != _visibleKey || inside != _visibleSource || scale != _visibleScale
        || _visible.isNull()) {
        _visible = zoomedPixels(preview.image(), inside, _zoom, pixelHeight());
        _visibleKey = preview.image().cacheKey();
        _visibleSource = inside;
        _visibleScale = scale;
    }
    if (!inside.isEmpty())
        painter.drawImage(target.topLeft(), _visible);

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
