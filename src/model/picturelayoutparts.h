#pragma once

#include "model/filebytes.h"
#include "model/picturelayout.h"

#include <QByteArrayView>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QtEndian>

#include <cstring>

// What the picture layout's readers share, one source for each format
// family: what a format's structure gave, and the bounded reads of the
// file's bytes they all make, inline as they are made for every field.

namespace PictureLayoutParts {

// What one format's structure gave; the defaults stand for "the reader's
// header tells, and the data may all be there".
struct Found
{
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    bool whole = true;
    bool holdsNoPicture = false;
    bool skipsPixels = false;
    bool readable = true;
    bool givesPart = false;
    QRect givenRect;
    qint64 pngStart = 0;
    qint64 pngLength = 0;
    PictureLayout::Pixels pixels;
    bool needsWhole = false;
    bool damaged = false;
};

// The file's pixels, in `form` of `bits` a pixel, as the picture made from
// them: its size, format and colour table.
inline PictureLayout::Pixels madePixels(PictureLayout::Pixels::Form form, int bits, const QImage& picture)
{
    PictureLayout::Pixels pixels;
    pixels.form = form;
    pixels.bits = bits;
    pixels.size = picture.size();
    pixels.format = picture.format();
    pixels.colours = picture.colorTable();
    pixels.picture = picture;
    return pixels;
}

inline Found cutShort()
{
    Found found;
    found.whole = false;
    return found;
}

inline Found misread()
{
    Found found;
    found.readable = false;
    return found;
}

inline Found damaged()
{
    Found found;
    found.damaged = true;
    return found;
}

// What a structure gives whose layout needs all of the file's bytes at
// once, where they are read a window at a time: nothing else.
inline Found wholeNeeded()
{
    Found found;
    found.needsWhole = true;
    return found;
}

// Whether `count` bytes from `at` lie within `size` bytes.
inline bool within(qint64 size, qint64 at, qint64 count)
{
    return at >= 0 && count >= 0 && at <= size && count <= size - at;
}

inline bool has(FileBytes& bytes, qint64 at, qint64 count)
{
    return within(bytes.size(), at, count);
}

inline bool has(QByteArrayView bytes, qint64 at, qint64 count)
{
    return within(bytes.size(), at, count);
}

inline quint8 u8(QByteArrayView bytes, qint64 at)
{
    return quint8(bytes[at]);
}

inline quint8 u8(FileBytes& bytes, qint64 at)
{
    return *bytes.at(at, 1);
}

inline quint16 le16(FileBytes& bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.at(at, 2));
}

inline quint32 le32(FileBytes& bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.at(at, 4));
}

inline quint16 be16(FileBytes& bytes, qint64 at)
{
    return qFromBigEndian<quint16>(bytes.at(at, 2));
}

inline quint32 be32(FileBytes& bytes, qint64 at)
{
    return qFromBigEndian<quint32>(bytes.at(at, 4));
}

inline bool startsWith(FileBytes& bytes, qint64 at, QByteArrayView magic)
{
    return has(bytes, at, magic.size())
        && std::memcmp(bytes.at(at, magic.size()), magic.data(), magic.size()) == 0;
}

inline bool startsWith(QByteArrayView bytes, qint64 at, QByteArrayView magic)
{
    return has(bytes, at, magic.size()) && std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

inline const QByteArrayView PngSignature("\x89PNG\r\n\x1a\n", 8);

// Bytes of a line of w pixels of the given bits, padded to 32 bits as BMP
// and icon pixel data lay them out.
inline qint64 paddedLine(qint64 width, qint64 bits)
{
    return ((width * bits + 31) / 32) * 4;
}

// Whether at least lines lines of lineBytes each follow from `from`.
inline bool holdsLines(FileBytes& bytes, qint64 from, qint64 lineBytes, qint64 lines)
{
    if (from > bytes.size())
        return false;
    return lineBytes <= 0 || (bytes.size() - from) / lineBytes >= lines;
}

// Each format is followed as far as the image reader reads it: the same
// fields, the same defaults, the same end of the data. Each in a source of
// its own, the whole file in `bytes`.

// PNG from `start` to `end`: a PNG file, or the PNG an icon holds.
Found png(FileBytes& bytes, qint64 start, qint64 end);
// BMP, its run-length data too.
Found bmp(FileBytes& bytes);
Found gif(FileBytes& bytes);
Found jpeg(FileBytes& bytes);
// Icon or cursor.
Found icon(FileBytes& bytes);
// PBM, PGM and PPM, text or raw.
Found pnm(FileBytes& bytes);

} // namespace PictureLayoutParts
