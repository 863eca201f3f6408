#include "model/rawpicture.h"

#include <QtEndian>

#include <cstring>

namespace {

// Every line of the file made into the picture's by `line(in, out)`, in
// the picture's order; the bits taken once, as every scanLine() checks
// whether the picture must be detached first.
template<typename Line>
void writeLines(QByteArrayView bytes, const PictureLayout::Pixels& pixels, QImage& picture, Line line)
{
    const int height = pixels.size.height();
    const uchar* file = reinterpret_cast<const uchar*>(bytes.data()) + pixels.start;
    uchar* out = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    for (int y = 0; y < height; ++y, out += bytesPerLine)
        line(file + (pixels.bottomUp ? height - 1 - y : y) * pixels.stride, out);
}

// An X bitmap's picture: its values, a line's bytes after another's, as the
// picture's bytes, the padding after them cleared.
QImage fromValues(const PictureLayout::Pixels& pixels)
{
    const qint64 lineBytes = (qint64(pixels.size.width()) + 7) / 8;
    if (pixels.bits != 1 || pixels.size.isEmpty() || pixels.values.size() != lineBytes * pixels.size.height())
        return QImage();
    QImage picture(pixels.size, pixels.format);
    if (picture.isNull() || picture.depth() != 1)
        return QImage();
    picture.setColorTable(pixels.colours);
    const size_t padding = size_t(picture.bytesPerLine() - lineBytes);
    const char* in = pixels.values.constData();
    uchar* out = picture.bits();
    for (int y = 0; y < pixels.size.height(); ++y, in += lineBytes, out += picture.bytesPerLine()) {
        std::memcpy(out, in, size_t(lineBytes));
        std::memset(out + lineBytes, 0, padding);
    }
    return picture;
}

} // namespace

QImage RawPicture::of(QByteArrayView bytes, const PictureLayout::Pixels& pixels)
{
    if (pixels.form == PictureLayout::Pixels::Hex)
        return fromValues(pixels);
    const int width = pixels.size.width();
    const int height = pixels.size.height();
    if (pixels.form != PictureLayout::Pixels::Raw || pixels.size.isEmpty()
        || !(pixels.bits == 1 || pixels.bits == 8 || pixels.bits == 24))
        return QImage();
    const qint64 lineBytes = (qint64(width) * pixels.bits + 7) / 8;
    const qint64 room = bytes.size() - pixels.start - lineBytes;
    if (pixels.start < 0 || room < 0
        || (height > 1 && (pixels.stride <= 0 || room / pixels.stride < height - 1)))
        return QImage();
    QImage picture(pixels.size, pixels.format);
    if (picture.isNull() || (pixels.bits == 24) != (picture.depth() == 32)
        || (pixels.bits < 24 && picture.depth() != pixels.bits))
        return QImage();
    if (!pixels.colours.isEmpty())
        picture.setColorTable(pixels.colours);
    picture.setDotsPerMeterX(pixels.dotsPerMeterX);
    picture.setDotsPerMeterY(pixels.dotsPerMeterY);

    if (pixels.bits == 24 && pixels.bgr) {
        writeLines(bytes, pixels, picture, [width](const uchar* in, uchar* out) {
            RawPicture::opaqueFromBgr(in, reinterpret_cast<QRgb*>(out), width);
        });
    } else if (pixels.bits == 24) {
        writeLines(bytes, pixels, picture, [width](const uchar* in, uchar* out) {
            RawPicture::opaqueFromRgb(in, reinterpret_cast<QRgb*>(out), width);
        });
    } else {
        // The bytes past the last pixel hold nothing the picture shows;
        // cleared, so that no byte of the picture is left as the memory was.
        const size_t padding = size_t(picture.bytesPerLine() - lineBytes);
        const bool flipped = pixels.flipped;
        writeLines(bytes, pixels, picture, [=](const uchar* in, uchar* out) {
            std::memcpy(out, in, size_t(lineBytes));
            if (padding > 0)
                std::memset(out + lineBytes, 0, padding);
            if (flipped) {
                for (qint64 i = 0; i < lineBytes; ++i)
                    out[i] = uchar(~out[i]);
            }
        });
    }
    return picture;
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
