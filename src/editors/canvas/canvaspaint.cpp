// Canvas: painting the image, its overlays and the current tool's marks.
#include "editors/canvas/canvas.h"

#include "editors/canvas/tools/canvastool.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The colours QImage shows the 256 indices of an image's colour table in,
// premultiplied.
void premultipliedColours(const QImage& image, QRgb* colours)
{
    QImage indexes(256, 1, QImage::Format_Indexed8);
    indexes.setColorTable(image.colorTable());
    for (int i = 0; i < 256; ++i)
        indexes.scanLine(0)[i] = uchar(i);
    const QImage converted = indexes.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::memcpy(colours, converted.constScanLine(0), 256 * sizeof(QRgb));
}

// Where source pixels go at screen scale: inside (image pixels) drawn from
// topLeft, zoom wide and pixelHeight high each.
struct Zoomed
{
    const QImage& image;
    QRect inside;
    QPoint topLeft;
    int zoom;
    int pixelHeight;
};

// Writes the part of the zoomed pixels that falls into part (target
// coordinates) into target, each written once: every index looked up once a
// row and written along its pixel's width, the other rows of a pixel copied
// from its first.
void writeZoomed(QImage& target, const QRect& part, const Zoomed& zoomed, const QRgb* colours)
{
    const int left = part.left();
    const int right = part.right() + 1;
    const int firstColumn = (left - zoomed.topLeft.x()) / zoomed.zoom;
    const int lastColumn = (right - 1 - zoomed.topLeft.x()) / zoomed.zoom;
    const size_t rowBytes = size_t(part.width()) * sizeof(QRgb);
    int written = -1; // the source row the last written target row shows
    QRgb* writtenRow = nullptr;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const int sourceRow = (y - zoomed.topLeft.y()) / zoomed.pixelHeight;
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y)) + left;
        if (sourceRow == written) {
            std::memcpy(out, writtenRow, rowBytes);
            continue;
        }
        const uchar* source
            = zoomed.image.constScanLine(zoomed.inside.top() + sourceRow) + zoomed.inside.left();
        if (zoomed.zoom == 1) {
            for (int column = firstColumn; column <= lastColumn; ++column)
                out[column - firstColumn] = colours[source[column]];
        } else {
            // The first and last columns may be cut by the part; those
            // between are whole.
            const int zoom = zoomed.zoom;
            const auto fillColumn = [&](int column) {
                const int from = std::max(left, zoomed.topLeft.x() + column * zoom);
                const int to = std::min(right, zoomed.topLeft.x() + (column + 1) * zoom);
                std::fill(out + (from - left), out + (to - left), colours[source[column]]);
            };
            fillColumn(firstColumn);
            QRgb* whole = out + (zoomed.topLeft.x() + (firstColumn + 1) * zoom - left);
            for (int column = firstColumn + 1; column < lastColumn; ++column, whole += zoom)
                std::fill_n(whole, zoom, colours[source[column]]);
            if (lastColumn > firstColumn)
                fillColumn(lastColumn);
        }
        written = sourceRow;
        writtenRow = out;
    }
}

// The visible source pixels at screen scale, in a picture of their own.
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
    QImage zoomed(inside.width() * zoom, inside.height() * pixelHeight, QImage::Format_ARGB32_Premultiplied);
    if (zoomed.isNull())
        return zoomed;
    QRgb colours[256];
    premultipliedColours(image, colours);
    writeZoomed(zoomed, zoomed.rect(), Zoomed { image, inside, QPoint(), zoom, pixelHeight }, colours);
    return zoomed;
}

// The image the painter's pixels land in, when the zoomed pixels of an
// opaque image may be written straight into it: a raster image of opaque
// 32-bit pixels, its own (writing cannot reach a copy), reached by a
// whole-pixel offset, which comes back in offset. Null otherwise.
QImage* straightTarget(QPainter& painter, QPoint* offset)
{
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter.hasClipping())
        return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* target = static_cast<QImage*>(device);
    if ((target->format() != QImage::Format_ARGB32_Premultiplied && target->format() != QImage::Format_RGB32)
        || !target->isDetached() || target->devicePixelRatio() != 1.0)
        return nullptr;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx())
        || transform.dy() != std::floor(transform.dy()))
        return nullptr;
    *offset = QPoint(int(transform.dx()), int(transform.dy()));
    return target;
}

} // namespace

// Without overlays, an opaque image with a full colour table is written
// straight into the painted image: after a change that is the least work
// there is, and on a still repaint looking the indices up again reads less
// than copying kept pixels would. False when the painter's device does not
// allow it (the caller draws then).
bool Canvas::writeStraight(QPainter& painter, const QImage& image, const QRect& inside, const QRect& target)
{
    if (image.format() != QImage::Format_Indexed8 || image.colorCount() != 256 || image.hasAlphaChannel())
        return false;
    QPoint offset;
    QImage* device = straightTarget(painter, &offset);
    if (!device)
        return false;
    const QRect drawn = target.translated(offset);
    // Only a paint that may touch the whole area writes straight; a partial
    // one draws (the rest of the image belongs to other widgets or is not to
    // change).
    const QRegion clip = painter.paintEngine()->systemClip();
    if (!clip.isEmpty() && clip.intersected(drawn) != QRegion(drawn))
        return false;
    const QRegion region = QRegion(drawn).intersected(device->rect());
    QRgb colours[256];
    premultipliedColours(image, colours);
    const Zoomed zoomed { image, inside, drawn.topLeft(), _zoom, pixelHeight() };
    for (const QRect& part : region)
        writeZoomed(*device, part, zoomed, colours);
    return true;
}

// The area's finished pixels, kept for repaints that change none of them:
// the background, the image at screen scale over it, then the overlays.
void Canvas::updateFinished(const QImage& image, const QRect& inside, const QRect& target)
{
    const QColor background = QWidget::palette().color(QPalette::Window);
    const FinishedKey key { image.cacheKey(), inside, _area, QSize(_zoom, pixelHeight()), _gridOverlay,
                            _gridLines, background.rgba() };
    if (key == _finishedKey && !_finished.isNull())
        return;
    _finishedKey = key;
    // The buffer is written over in place when it fits: a fresh one of this
    // size would cost more in first touches of its memory than the writing.
    if (_finished.size() != _area.size() || !_finished.isDetached())
        _finished = QImage(_area.size(), QImage::Format_ARGB32_Premultiplied);
    if (_finished.isNull())
        return;
    const QRect local = target.translated(-_area.topLeft());
    if (image.hasAlphaChannel() || local != _finished.rect())
        _finished.fill(background);
    if (!inside.isEmpty()) {
        if (image.format() == QImage::Format_Indexed8 && !image.hasAlphaChannel()) {
            QRgb colours[256];
            premultipliedColours(image, colours);
            writeZoomed(_finished, local, Zoomed { image, inside, local.topLeft(), _zoom, pixelHeight() },
                        colours);
        } else {
            QPainter painter(&_finished);
            painter.drawImage(local.topLeft(), zoomedPixels(image, inside, _zoom, pixelHeight()));
        }
    }
    if (!_gridOverlay && !_gridLines)
        return;
    QPainter painter(&_finished);
    painter.setPen(Qt::NoPen);
    painter.translate(-_area.topLeft());
    if (_gridOverlay)
        paintOverlayGrid(painter, _area);
    if (_gridLines)
        paintGridLines(painter);
}

QRect Canvas::checkerRect() const
{
    const int cellWidth = qMax(_zoom, 16);
    const int cellHeight = qMax(pixelHeight(), 16);
    const int columns = (_area.right() - _area.left() + cellWidth - 1) / cellWidth;
    const int rows = (_area.bottom() - _area.top() + cellHeight - 1) / cellHeight;
    if (columns <= 0 || rows <= 0)
        return QRect();
    return QRect(_area.topLeft(), QSize(columns * cellWidth, rows * cellHeight));
}

void Canvas::paintEvent(QPaintEvent*)
{
    const QImage& image = _layer.image();
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    // The canvas paints opaquely: with nothing of its own to show it shows
    // its blank background, or the screen would keep whatever was there.
    if (image.isNull() || !_palette) {
        painter.fillRect(rect(), QWidget::palette().color(QPalette::Window));
        return;
    }
    for (const QRect& part : QRegion(rect()).subtracted(_area))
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
    const bool overlays = _gridOverlay || _gridLines;
    if (overlays || target != _area || !writeStraight(painter, preview.image(), inside, target)) {
        updateFinished(preview.image(), inside, target);
        // The finished pixels replace what is there; nothing shows through.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(_area.topLeft(), _finished);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // The checker's last cells are drawn whole, past the area.
    if (_gridOverlay) {
        for (const QRect& part : QRegion(checkerRect()).subtracted(_area))
            paintOverlayGrid(painter, part);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    CanvasPaintContext context { painter, this, pixelHeight() };
    _currentTool->paintOverlay(context);
}

// Cells of cellWidth x cellHeight from the area's top-left corner, each in
// overlay colour ((y / cellHeight) xor (x / cellWidth)) & 1 of its own
// top-left widget point; drawn as one textured fill of a two-by-two tile.
void Canvas::paintOverlayGrid(QPainter& painter, const QRect& within)
{
    const QRect cells = checkerRect() & within;
    if (cells.isEmpty())
        return;
    const int cellWidth = qMax(_zoom, 16);
    const int cellHeight = qMax(pixelHeight(), 16);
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
    painter.fillRect(cells, QBrush(tile));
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
