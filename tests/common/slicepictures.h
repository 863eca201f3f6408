#pragma once

#include <QByteArray>
#include <QImage>

// Pictures for the tests that cut pictures into 8x8 blocks, and the helpers
// their references share.
class SlicePictures
{
public:
    // A distinct colour for a number.
    static QRgb colourOf(int n);
    // The block in the orientation a transform code gives (bit 2 a quarter
    // turn, bit 1 left-right, bit 0 top-bottom), as NxImage::transformed.
    static QImage oriented(const QImage& block, int transform);
    // The pixel bytes of an 8-bit image, row after row, without padding.
    static QByteArray bytesOf(const QImage& image);
    // Blocks of a few shapes, symmetric ones among them, each shown in every
    // orientation.
    static QImage symmetricPicture();
    // Random pixels over the given number of colours; the given share of the
    // whole blocks then repeats an earlier block in some orientation.
    static QImage randomPicture(int width, int height, int colours, int repeatPercent, quint32 seed);
};
