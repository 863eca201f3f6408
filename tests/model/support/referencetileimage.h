#pragma once

#include <QImage>
#include <QList>
#include <QString>

// A tile image as drawn for one placement, worked out the slow obvious way,
// pixel by pixel, as the oracle for the tile set's and the tile image cache's
// faster routes.
namespace ReferenceTileImage {

struct NamedImage
{
    QString name;
    QImage image;
};

// A copy; on an Indexed8 image the top-left 8x8 pixels take their low nibble
// plus the offset times 16 (modulo 256); then a quarter turn clockwise
// ((x, y) to (height - 1 - y, x)) when rotate, then columns reversed when
// mirror and rows reversed when flip.
QImage drawn(const QImage& tileImage, bool rotate, bool flip, bool mirror, int paletteOffset);

// The top-left 8x8 pixel indexes of an 8-bit image, rows of 8, pixels it
// lacks (or every pixel of an image of another depth) as 0.
QByteArray topLeftPixels(const QImage& image);

// Where two images differ (format, size, colour table or a pixel), or empty
// when they are equal.
QString difference(const QImage& actual, const QImage& expected);

// Tile images plain and odd: 8x8 Indexed8 with high nibbles set, short
// colour tables, smaller, larger and non-square Indexed8 images, other 8-bit
// formats, deeper and 1-bit formats, and a null image.
QList<NamedImage> tileImages();

// Palette offsets in and outside 0..15, negative and extreme.
QList<int> offsets();

} // namespace ReferenceTileImage
