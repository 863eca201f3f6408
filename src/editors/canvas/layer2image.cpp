/*
 * Holds an indexed image and changes it pixel by pixel. Lines and ellipses take their points from
 * PixelGeometry and go through plot, which drops what the image cannot hold; the flood fill goes
 * to PixelGeometry directly, which makes the same checks. The image is implicitly shared, so the
 * first write detaches it from other holders.
 */
#include "editors/canvas/layer2image.h"

#include "editors/canvas/tools/pixelgeometry.h"

Layer2Image::Layer2Image(QSize size, QObject* parent)
    : QObject(parent)
    , _image(size, QImage::Format_Indexed8)
{
    _image.setColorTable(defaultColourTable());
    _image.fill(0);
}

Layer2Image::Layer2Image(const QImage& image)
    : _image(image)
{ }

Layer2Image::~Layer2Image() = default;

QList<QRgb> Layer2Image::defaultColourTable()
{
    // The other 254 entries stay 0, which is transparent black, while qRgb makes the first two
    // opaque.
    QList<QRgb> table(256, 0);
    table[0] = qRgb(0, 0, 0);
    table[1] = qRgb(255, 255, 255);
    return table;
}

void Layer2Image::setPalette(QPointer<Palette> palette)
{
    _palette = palette;
    if (!_palette)
        return;
    // An image that has the colours stays shared with whoever gave it.
    const QList<QRgb> table = _palette->colourTable();
    if (_image.colorTable() != table)
        _image.setColorTable(table);
}

void Layer2Image::remap(int offset)
{
    // Offset 3 gives bank 0x20, so index 0x15 becomes 0x25; offset 0 gives -16, which the mask
    // turns into 0xF0.
    const int bank = ((offset - 1) * 16) & 0xF0;
    if (_image.format() == QImage::Format_Indexed8) {
        for (int y = 0; y < _image.height(); ++y) {
            uchar* row = _image.scanLine(y);
            for (int x = 0; x < _image.width(); ++x)
                row[x] = uchar((row[x] & 0x0F) | bank);
        }
    } else {
        for (int y = 0; y < _image.height(); ++y)
            for (int x = 0; x < _image.width(); ++x)
                plot(x, y, uint((_image.pixelIndex(x, y) & 0x0F) | bank));
    }
    _ink = (_ink & 0x0F) | bank;
    _paper = (_paper & 0x0F) | bank;
}

void Layer2Image::plot(int x, int y, uint index)
{
    // A negative ink becomes a huge value when cast to uint, so this refuses it too.
    if (!_image.rect().contains(x, y) || index >= uint(_image.colorCount()))
        return;
    if (_image.format() == QImage::Format_Indexed8)
        _image.scanLine(y)[x] = uchar(index);
    else
        _image.setPixel(x, y, index);
}

void Layer2Image::drawLine(int x1, int y1, int x2, int y2)
{
    drawLine(QPoint(x1, y1), QPoint(x2, y2), uint(_ink));
}

void Layer2Image::drawLine(const QPoint& from, const QPoint& to, uint index)
{
    for (const QPoint& p : PixelGeometry::linePoints(from, to))
        plot(p.x(), p.y(), index);
}

void Layer2Image::drawEllipse(QRect bounds)
{
    for (const QPoint& p : PixelGeometry::ellipsePoints(bounds))
        plot(p.x(), p.y(), uint(_ink));
}

void Layer2Image::floodFill(QPoint start, uint index)
{
    PixelGeometry::floodFill(_image, start, index);
}

void Layer2Image::rotateClockwise()
{
    // Pixels are read from _image and written to a copy, since turning in place would overwrite
    // pixels not yet read. In a 16 by 16 image (0, 0) moves to (15, 0).
    QImage turned = _image.copy();
    const int width = _image.width();
    for (int y = 0; y < _image.height(); ++y) {
        for (int x = 0; x < width; ++x) {
            const QPoint to(width - 1 - y, x);
            if (turned.rect().contains(to))
                turned.setPixel(to, uint(_image.pixelIndex(x, y)));
        }
    }
    _image = turned;
}
