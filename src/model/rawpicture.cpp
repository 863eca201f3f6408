#include "model/rawpicture.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Bytes of the file read at a time: lines enough to take few reads, few
// enough to stay in the processor's cache and on the allocator's heap.
constexpr qint64 BlockBytes = 64 * 1024;

// Whether its layout made the picture itself: an X bitmap's from its
// values, a text PBM's from its digits, a run-length BMP's from its runs, a
// text PGM's or PPM's from its numbers.
bool made(const PictureLayout::Pixels& pixels)
{
    return pixels.form == PictureLayout::Pixels::Hex || pixels.form == PictureLayout::Pixels::Digits
        || pixels.form == PictureLayout::Pixels::Runs || pixels.form == PictureLayout::Pixels::Numbers;
}

// The picture its layout made.
QImage fromValues(const PictureLayout::Pixels& pixels)
{
    const QImage& picture = pixels.picture;
    if (picture.size() != pixels.size || picture.format() != pixels.format)
        return QImage();
    return picture;
}

// The depth of a picture of raw lines of these bits a pixel: 8-bit
// indexes for four bits, 32 bits for 24.
int depthOf(int bits)
{
    return bits == 24 ? 32 : bits == 4 ? 8 : bits;
}

qint64 lineBytesOf(const PictureLayout::Pixels& pixels)
{
    return (qint64(pixels.size.width()) * pixels.bits + 7) / 8;
}

// The picture of raw pixels with its colour table and resolution, its
// pixels not yet set; null where a file of `fileSize` bytes ends before the
// last line or the picture cannot be allocated.
QImage unset(qint64 fileSize, const PictureLayout::Pixels& pixels)
{
    if (pixels.form != PictureLayout::Pixels::Raw || pixels.size.isEmpty()
        || !(pixels.bits == 1 || pixels.bits == 4 || pixels.bits == 8 || pixels.bits == 24))
        return QImage();
    const int height = pixels.size.height();
    const qint64 room = fileSize - pixels.start - lineBytesOf(pixels);
    if (pixels.start < 0 || room < 0
        || (height > 1 && (pixels.stride <= 0 || room / pixels.stride < height - 1)))
        return QImage();
    QImage picture(pixels.size, pixels.format);
    if (picture.isNull() || picture.depth() != depthOf(pixels.bits))
        return QImage();
    if (!pixels.colours.isEmpty())
        picture.setColorTable(pixels.colours);
    picture.setDotsPerMeterX(pixels.dotsPerMeterX);
    picture.setDotsPerMeterY(pixels.dotsPerMeterY);
    return picture;
}

// The bytes past a line's last pixel hold nothing the picture shows;
// cleared, so that no byte of the picture is left as the memory was. A
// one-bit picture the reader flips has its bits turned.
void finishLine(uchar* out, qint64 lineBytes, size_t padding, bool flipped)
{
    if (padding > 0)
        std::memset(out + lineBytes, 0, padding);
    if (flipped) {
        for (qint64 i = 0; i < lineBytes; ++i)
            out[i] = uchar(~out[i]);
    }
}

// `lines(line)` given what makes a line of the file, `line(in, out)`, into
// the picture's.
template<typename Lines>
void withLine(const PictureLayout::Pixels& pixels, const QImage& picture, Lines lines)
{
    const int width = pixels.size.width();
    if (pixels.bits == 24 && pixels.bgr) {
        lines([width](const uchar* in, uchar* out) {
            RawPicture::opaqueFromBgr(in, reinterpret_cast<QRgb*>(out), width);
        });
    } else if (pixels.bits == 24) {
        lines([width](const uchar* in, uchar* out) {
            RawPicture::opaqueFromRgb(in, reinterpret_cast<QRgb*>(out), width);
        });
    } else if (pixels.bits == 4) {
        // Two pixels a byte, the first in the high half, each a byte of
        // the picture.
        const size_t padding = size_t(picture.bytesPerLine() - width);
        lines([width, padding](const uchar* in, uchar* out) {
            int x = 0;
            for (; x + 2 <= width; x += 2, ++in) {
                out[x] = *in >> 4;
                out[x + 1] = *in & 15;
            }
            if (x < width)
                out[x++] = *in >> 4;
            if (padding > 0)
                std::memset(out + x, 0, padding);
        });
    } else {
        const qint64 lineBytes = lineBytesOf(pixels);
        const size_t padding = size_t(picture.bytesPerLine() - lineBytes);
        const bool flipped = pixels.flipped;
        lines([=](const uchar* in, uchar* out) {
            std::memcpy(out, in, size_t(lineBytes));
            finishLine(out, lineBytes, padding, flipped);
        });
    }
}

// Reads the file's lines [first, first + count) to `to`, one after another
// `stride` bytes apart; false where the device ends before them. The last
// line of the file may end without the padding of the others.
bool readLines(QIODevice* device, const PictureLayout::Pixels& pixels, int first, int count, uchar* to)
{
    const qint64 wanted = first + count < pixels.size.height()
        ? qint64(count) * pixels.stride
        : qint64(count - 1) * pixels.stride + lineBytesOf(pixels);
    return device->read(reinterpret_cast<char*>(to), wanted) == wanted;
}

// Reads the file's lines [first, first + count) straight into the picture,
// whose lines lie as far apart as the file's, and turns their order where
// the file's is bottom up.
bool readInPlace(QIODevice* device, const PictureLayout::Pixels& pixels, uchar* bits, qsizetype bytesPerLine,
                 int first, int count)
{
    const int top = pixels.bottomUp ? pixels.size.height() - first - count : first;
    uchar* region = bits + qsizetype(top) * bytesPerLine;
    if (!readLines(device, pixels, first, count, region))
        return false;
    for (int i = 0; pixels.bottomUp && i < count / 2; ++i)
        std::swap_ranges(region + i * bytesPerLine, region + (i + 1) * bytesPerLine,
                         region + (count - 1 - i) * bytesPerLine);
    const qint64 lineBytes = lineBytesOf(pixels);
    for (int i = 0; i < count; ++i)
        finishLine(region + i * bytesPerLine, lineBytes, size_t(bytesPerLine - lineBytes), pixels.flipped);
    return true;
}

// The picture's line that the file's line y makes; the bits taken once, as
// every scanLine() checks whether the picture must be detached first.
uchar* lineOf(uchar* bits, const QImage& picture, const PictureLayout::Pixels& pixels, int y)
{
    const int height = pixels.size.height();
    return bits + qsizetype(pixels.bottomUp ? height - 1 - y : y) * picture.bytesPerLine();
}

} // namespace

QImage RawPicture::of(QByteArrayView bytes, const PictureLayout::Pixels& pixels)
{
    if (made(pixels))
        return fromValues(pixels);
    QImage picture = unset(bytes.size(), pixels);
    if (picture.isNull())
        return picture;
    const uchar* file = reinterpret_cast<const uchar*>(bytes.data()) + pixels.start;
    uchar* bits = picture.bits();
    withLine(pixels, picture, [&](auto line) {
        for (int y = 0; y < pixels.size.height(); ++y)
            line(file + y * pixels.stride, lineOf(bits, picture, pixels, y));
    });
    return picture;
}

QImage RawPicture::read(QIODevice* device, const PictureLayout::Pixels& pixels)
{
    if (made(pixels))
        return fromValues(pixels);
    QImage picture = unset(device->size(), pixels);
    if (picture.isNull() || !device->seek(pixels.start))
        return QImage();
    const int height = pixels.size.height();
    // Lines of bytes as they are, as far apart as the picture's, are read
    // where they belong, all in one read (each read of the device costs
    // more than its bytes); any other through a block of the file's lines.
    const qsizetype bytesPerLine = picture.bytesPerLine();
    const bool inPlace = (pixels.bits == 1 || pixels.bits == 8) && pixels.stride == bytesPerLine;
    const int blockLines = inPlace
        ? height
        : int(std::clamp<qint64>(BlockBytes / std::max<qint64>(pixels.stride, 1), 1, height));
    QByteArray block(inPlace ? 0 : qsizetype(blockLines) * std::max(pixels.stride, lineBytesOf(pixels)),
                     Qt::Uninitialized);
    uchar* bits = picture.bits();
    uchar* in = reinterpret_cast<uchar*>(block.data());
    bool whole = true;
    withLine(pixels, picture, [&](auto line) {
        for (int first = 0; first < height && whole; first += blockLines) {
            const int count = std::min(blockLines, height - first);
            // A file cut since its layout was read ends the picture.
            if (inPlace) {
                whole = readInPlace(device, pixels, bits, bytesPerLine, first, count);
                continue;
            }
            whole = readLines(device, pixels, first, count, in);
            for (int y = first; y < first + count && whole; ++y)
                line(in + qsizetype(y - first) * pixels.stride, lineOf(bits, picture, pixels, y));
        }
    });
    return whole ? picture : QImage();
}

// A word's byte past a pixel's three, the next pixel's, is shifted off or
// covered by the alpha. Blue first, four pixels at a time from three words.
void RawPicture::opaqueFromBgr(const uchar* in, QRgb* out, int width)
{
    int x = 0;
    for (; x + 4 <= width; x += 4, in += 12) {
        const quint32 a = qFromLittleEndian<quint32>(in);
        const quint32 b = qFromLittleEndian<quint32>(in + 4);
        const quint32 c = qFromLittleEndian<quint32>(in + 8);
        out[x] = 0xff000000u | a;
        out[x + 1] = 0xff000000u | a >> 24 | b << 8;
        out[x + 2] = 0xff000000u | b >> 16 | c << 16;
        out[x + 3] = 0xff000000u | c >> 8;
    }
    for (; x < width; ++x, in += 3)
        out[x] = qRgb(in[2], in[1], in[0]);
}

void RawPicture::opaqueFromRgb(const uchar* in, QRgb* out, int width)
{
    // Each pixel's word read from its first byte, red highest; four pixels
    // at a time while a pixel follows them, whose first byte the last word
    // takes.
    int x = 0;
    for (; x + 5 <= width; x += 4, in += 12) {
        out[x] = 0xff000000u | qFromBigEndian<quint32>(in) >> 8;
        out[x + 1] = 0xff000000u | qFromBigEndian<quint32>(in + 3) >> 8;
        out[x + 2] = 0xff000000u | qFromBigEndian<quint32>(in + 6) >> 8;
        out[x + 3] = 0xff000000u | qFromBigEndian<quint32>(in + 9) >> 8;
    }
    for (; x < width; ++x, in += 3)
        out[x] = qRgb(in[0], in[1], in[2]);
}
