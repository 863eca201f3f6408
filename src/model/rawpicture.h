#pragma once

#include <QByteArrayView>
#include <QImage>

#include "model/picturelayout.h"

class QIODevice;

// The picture the image reader decodes from a file that holds its pixels as
// they are (an uncompressed BMP of 4, 8 or 24 bits or of one bit in two
// colours, a raw PBM, a raw PGM or PPM of samples to 255), made straight
// from those bytes once the file's layout has found them all there: the
// reader's format, colour table, resolution and pixels, with no pixel left
// as the memory was and without the reader's work on each line. An X
// bitmap's picture is the one its layout made from its values, as the file
// writes them; a text PBM's the one it made from its digits, a text PGM's
// or PPM's from its numbers, a run-length BMP's from its runs.
class RawPicture
{
public:
    // bytes: the whole file; pixels: where its layout found them, form Raw,
    // or the picture it made. Null for form None, where the bytes end
    // before the last line, or where the picture cannot be allocated.
    static QImage of(QByteArrayView bytes, const PictureLayout::Pixels& pixels);
    // The same read from the whole file's device, a block of lines at a
    // time, as the image reader reads it: no copy of the file in memory, nor
    // a page of it mapped. Null also where the device ends early.
    static QImage read(QIODevice* device, const PictureLayout::Pixels& pixels);

    // A line of three bytes a pixel, blue first or red first, as opaque
    // 32-bit pixels.
    static void opaqueFromBgr(const uchar* in, QRgb* out, int width);
    static void opaqueFromRgb(const uchar* in, QRgb* out, int width);
};
