/*
 * Works out how a tile image looks once recoloured, turned and reversed, one pixel at a time, and
 * supplies sample images and offsets to try. drawn() works on a copy and runs its steps in a fixed
 * order, with turned() and reversed() writing into a new image from blankLike(). These transforms
 * read and write through pixelValue() and setPixelValue(), which hide the image's depth, so the
 * same loops serve 8-bit, 1-bit and 32-bit images. difference() reads the same way and so compares
 * indexes where the format has them.
 */
#include "referencetileimage.h"

#include <climits>

namespace ReferenceTileImage {

namespace {

bool isIndexed(const QImage& image)
{
    return image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
        || image.format() == QImage::Format_MonoLSB;
}

// 8-bit pixels as their bytes (setPixel refuses an index past the colour
// table and reads other 8-bit formats as colours), others as Qt reads them.
uint pixelValue(const QImage& image, int x, int y)
{
    if (image.depth() == 8)
        return image.constScanLine(y)[x];
    return isIndexed(image) ? uint(image.pixelIndex(x, y)) : image.pixel(x, y);
}

void setPixelValue(QImage& image, int x, int y, uint value)
{
    // setPixel() takes a colour table index for the 1-bit formats and a colour for the deeper
    // ones, which is the kind of value pixelValue() returns for each.
    if (image.depth() == 8)
        image.scanLine(y)[x] = uchar(value);
    else
        image.setPixel(x, y, value);
}

// Pixels start uninitialised, so the caller has to write the whole area, as both transforms do.
QImage blankLike(const QImage& image, int width, int height)
{
    QImage result(width, height, image.format());
    result.setColorTable(image.colorTable());
    return result;
}

// Width and height swap. A 3x12 image becomes 12x3: its pixel (0, 0) lands on (11, 0) and (2, 11)
// on (0, 2).
QImage turned(const QImage& image)
{
    QImage result = blankLike(image, image.height(), image.width());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            setPixelValue(result, image.height() - 1 - y, x, pixelValue(image, x, y));
    return result;
}

QImage reversed(const QImage& image, bool columns, bool rows)
{
    QImage result = blankLike(image, image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            setPixelValue(result, columns ? image.width() - 1 - x : x, rows ? image.height() - 1 - y : y,
                          pixelValue(image, x, y));
    return result;
}

// Indexes can reach 255 whatever the table's length, so a short table leaves pixels pointing past
// its end. With seed 0, pixel (1, 1) is 37 + 11 + 5 = 53, which has both nibbles set.
QImage indexedImage(int width, int height, int colours, int seed)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table.append(qRgb(i, 255 - i, (i * 7) & 0xFF));
    image.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            setPixelValue(image, x, y, uint((x * 37 + y * 11 + x * y * 5 + seed) & 0xFF));
    return image;
}

QImage otherImage(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    if (format == QImage::Format_Mono)
        image.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint n = uint(x * 37 + y * 11 + x * y * 5);
            image.setPixel(
                x, y, format == QImage::Format_Mono ? (n & 1) : qRgba(n & 0xFF, (n * 3) & 0xFF, 77, 255));
        }
    }
    return image;
}

} // namespace

QImage drawn(const QImage& tileImage, bool rotate, bool flip, bool mirror, int paletteOffset)
{
    QImage image = tileImage.copy();
    if (image.format() == QImage::Format_Indexed8) {
        // C++ remainders keep the sign, so a negative offset needs the second step: -17 % 16 is
        // -1, plus 16 is 15, giving bank 240. Adding after the first remainder also keeps INT_MAX
        // from overflowing. With offset 2, pixel 53 becomes 5 + 32 = 37.
        const int bank = ((paletteOffset % 16) + 16) % 16 * 16;
        for (int y = 0; y < qMin(image.height(), 8); ++y)
            for (int x = 0; x < qMin(image.width(), 8); ++x)
                setPixelValue(image, x, y, pixelValue(image, x, y) % 16 + uint(bank));
    }
    if (image.isNull())
        return image;
    // Turning comes before reversing, and the order matters. A top-left pixel turned and then
    // mirrored ends top-left again; mirrored first, it would end bottom-right.
    if (rotate)
        image = turned(image);
    return reversed(image, mirror, flip);
}

QByteArray topLeftPixels(const QImage& image)
{
    QByteArray pixels(64, '\0');
    if (image.depth() != 8)
        return pixels;
    // The target stride stays 8 whatever the width: in a 5x3 image pixel (4, 2) goes to byte 20.
    for (int y = 0; y < qMin(image.height(), 8); ++y)
        for (int x = 0; x < qMin(image.width(), 8); ++x)
            pixels[y * 8 + x] = char(image.constScanLine(y)[x]);
    return pixels;
}

QString difference(const QImage& actual, const QImage& expected)
{
    // Format and size come first because the pixel loop depends on them: the format decides what a
    // value means, and equal sizes keep the coordinates valid in both images.
    if (actual.format() != expected.format())
        return QStringLiteral("format %1, expected %2").arg(actual.format()).arg(expected.format());
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    if (actual.colorTable() != expected.colorTable())
        return QStringLiteral("colour table differs");
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const uint got = pixelValue(actual, x, y);
            const uint want = pixelValue(expected, x, y);
            if (got != want)
                return QStringLiteral("pixel (%1, %2) is %3, expected %4").arg(x).arg(y).arg(got).arg(want);
        }
    }
    return QString();
}

QList<NamedImage> tileImages()
{
    QImage gray(8, 8, QImage::Format_Grayscale8);
    QImage alpha(6, 8, QImage::Format_Alpha8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            setPixelValue(gray, x, y, uint(x * 29 + y * 3) & 0xFF);
            if (x < alpha.width())
                setPixelValue(alpha, x, y, uint(x * 41 + y * 17) & 0xFF);
        }
    }
    return {
        { QStringLiteral("plain 8x8"), indexedImage(8, 8, 256, 0) },
        { QStringLiteral("plain 8x8, other pixels"), indexedImage(8, 8, 256, 99) },
        { QStringLiteral("8x8, 16-entry colour table"), indexedImage(8, 8, 16, 3) },
        { QStringLiteral("8x8, no colour table"), indexedImage(8, 8, 0, 5) },
        { QStringLiteral("5x3"), indexedImage(5, 3, 256, 1) },
        { QStringLiteral("3x12"), indexedImage(3, 12, 256, 2) },
        { QStringLiteral("12x10"), indexedImage(12, 10, 256, 4) },
        { QStringLiteral("1x1"), indexedImage(1, 1, 256, 200) },
        { QStringLiteral("grayscale 8x8"), gray },
        { QStringLiteral("alpha 6x8"), alpha },
        { QStringLiteral("RGB32 8x8"), otherImage(8, 8, QImage::Format_RGB32) },
        { QStringLiteral("ARGB32 7x5"), otherImage(7, 5, QImage::Format_ARGB32) },
        { QStringLiteral("mono 8x8"), otherImage(8, 8, QImage::Format_Mono) },
        { QStringLiteral("null"), QImage() },
    };
}

QList<int> offsets()
{
    return { INT_MIN, -17, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 31, 300, INT_MAX };
}

} // namespace ReferenceTileImage
