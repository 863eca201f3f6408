// Picture layout: BMP files, their run-length data, and the pixels of
// those that hold them as they are.
#include "model/picturelayoutparts.h"

#include "model/picturelimit.h"

#include <QList>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace PictureLayoutParts {

namespace {

// For each byte of a 4-bit run, the 16 pixels its two values give in turn,
// the high half's first: a run is written from here, never from a pattern
// made for it, which the processor would wait to read back.
const std::array<std::array<uchar, 16>, 256>& runsOfTwo()
{
    static const std::array<std::array<uchar, 16>, 256> table = [] {
        std::array<std::array<uchar, 16>, 256> pixels {};
        for (int code = 0; code < 256; ++code)
            for (int i = 0; i < 16; ++i)
                pixels[size_t(code)][size_t(i)] = uchar(i % 2 ? code & 15 : code >> 4);
        return pixels;
    }();
    return table;
}

// The end of a BMP's run-length data: runs and escapes until the end of the
// bitmap, or until every line is done. Runs of pixels are whole only when
// their bytes are there, absolute runs padded to 16 bits. The reader
// decodes into a picture of a byte a pixel, its lines 32-bit aligned, from
// its last line in memory, the bottom one, up; it cuts a run only where the
// run would pass the end of that last line, so a run past the end of any
// other line goes on into the lines after it in memory, and one cut reads
// the bytes the file holds for the rest of it as codes. Where `pixels` is
// given, a cleared picture's bytes of that layout, the pixels are written
// there as the reader writes them, each run as it is read.
bool runLengthWhole(FileBytes& bytes, qint64 at, bool eightBit, qint64 width, qint64 height, uchar* pixels)
{
    const qint64 stride = paddedLine(width, 8);
    // Where the reader writes next and where it cuts runs, in bytes from
    // the start of the picture.
    const qint64 end = (height - 1) * stride + width;
    qint64 written = (height - 1) * stride;
    qint64 x = 0;
    qint64 line = 0;
    // The bytes from `at` on, taken a window at a time and kept here, where
    // the pixels written could not make the compiler read them again; null
    // where the file ends before `count` of them.
    const auto& turns = runsOfTwo();
    const uchar* window = nullptr;
    qint64 windowStart = 0;
    qint64 windowEnd = 0;
    const auto next = [&](qint64 count) -> const uchar* {
        if (at + count > windowEnd) {
            if (!has(bytes, at, count))
                return nullptr;
            const qint64 length = std::max(count, std::min(FileBytes::WindowBytes, bytes.size() - at));
            window = bytes.at(at, length);
            windowStart = at;
            windowEnd = at + length;
        }
        return window + (at - windowStart);
    };
    while (line < height) {
        const uchar* pair = next(2);
        if (!pair)
            return false;
        const quint8 count = pair[0];
        const quint8 code = pair[1];
        at += 2;
        if (count > 0) { // count pixels of one value, or of two in turn
            const qint64 run = std::min<qint64>(count, end - written);
            if (pixels && eightBit) {
                std::memset(pixels + written, code, size_t(run));
            } else if (pixels) {
                // Two values in turn, 16 pixels at a time from the table.
                uchar* out = pixels + written;
                const uchar* turn = turns[code].data();
                qint64 i = 0;
                for (; i + 16 <= run; i += 16)
                    std::memcpy(out + i, turn, 16);
                for (; i < run; ++i)
                    out[i] = turn[i & 15];
            }
            written += run;
            x += run;
        } else if (code == 0) { // end of line
            ++line;
            x = 0;
            written = (height - 1 - line) * stride;
        } else if (code == 1) { // end of bitmap
            return true;
        } else if (code == 2) { // move right and up
            const uchar* move = next(2);
            if (!move)
                return false;
            // The reader stops a move on the last pixel of a line, and on
            // the last line, and goes on reading there.
            x = std::min<qint64>(x + move[0], width - 1);
            line = std::min<qint64>(line + move[1], height - 1);
            written = (height - 1 - line) * stride + x;
            at += 2;
        } else { // code pixels as they are
            const qint64 run = std::min<qint64>(code, end - written);
            qint64 data = eightBit ? run : (run + 1) / 2;
            const uchar* in = next(data + (data & 1));
            if (!in)
                return false;
            if (pixels && data > 0) {
                uchar* out = pixels + written;
                if (eightBit) {
                    std::memcpy(out, in, size_t(run));
                } else {
                    qint64 i = 0;
                    for (; i + 2 <= run; i += 2) {
                        out[i] = in[i / 2] >> 4;
                        out[i + 1] = in[i / 2] & 15;
                    }
                    if (i < run)
                        out[i] = in[i / 2] >> 4;
                }
            }
            data += data & 1;
            at += data;
            written += run;
            x += run;
        }
    }
    return true;
}

// A cleared picture of 8-bit indexes, its memory mapped, not written, until
// its pixels are: a run-length file whose data ends early costs no more
// than the pixels it gave. Null where it cannot be allocated.
QImage clearedIndexed(const QSize& size)
{
    const qsizetype bytesPerLine = paddedLine(size.width(), 8);
    void* data = std::calloc(size_t(bytesPerLine), size_t(size.height()));
    if (!data)
        return QImage();
    return QImage(
        static_cast<uchar*>(data), size.width(), size.height(), bytesPerLine, QImage::Format_Indexed8,
        [](void* bytes) { std::free(bytes); }, data);
}

// A colour table of `count` entries of `entryBytes` bytes from `at`: blue,
// green and red, and a fourth byte the reader passes over; opaque, as the
// reader takes them. Empty where the file ends first.
QList<QRgb> bgrTable(FileBytes& bytes, qint64 at, qint64 count, int entryBytes)
{
    QList<QRgb> table;
    if (!has(bytes, at, count * entryBytes))
        return table;
    table.reserve(count);
    for (qint64 entry = at; entry < at + count * entryBytes; entry += entryBytes)
        table.append(qRgb(u8(bytes, entry + 2), u8(bytes, entry + 1), u8(bytes, entry)));
    return table;
}

} // namespace

Found bmp(FileBytes& bytes)
{
    constexpr qint64 FileHeader = 14;
    constexpr quint32 Os2v1 = 12, Windows3 = 40, Os2v2 = 64, Windows4 = 108, Windows5 = 124;
    constexpr quint32 Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3;
    if (!has(bytes, FileHeader, 4))
        return cutShort();
    const quint32 infoSize = le32(bytes, FileHeader);
    const bool windows
        = infoSize == Windows3 || infoSize == Os2v2 || infoSize == Windows4 || infoSize == Windows5;
    if (!has(bytes, FileHeader, windows ? Windows3 : Os2v1))
        return cutShort();
    const qint64 info = FileHeader + 4;
    qint64 width, height;
    quint16 planes, bits;
    quint32 compression = Rgb, coloursUsed = 0;
    if (windows) {
        width = qint32(le32(bytes, info));
        height = qint32(le32(bytes, info + 4));
        planes = le16(bytes, info + 8);
        bits = le16(bytes, info + 10);
        compression = le32(bytes, info + 12);
        coloursUsed = le32(bytes, info + 28);
    } else {
        width = qint16(le16(bytes, info));
        height = qint16(le16(bytes, info + 2));
        planes = le16(bytes, info + 4);
        bits = le16(bytes, info + 6);
    }
    const bool knownBits = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    const bool knownCompression = compression == Rgb || (bits == 4 && compression == Rle4)
        || (bits == 8 && compression == Rle8) || ((bits == 16 || bits == 32) && compression == BitFields);
    if (!knownBits || planes != 1 || !knownCompression || width <= 0 || height == 0)
        return Found();
    // A negative height stands for lines stored top down.
    const bool bottomUp = height > 0;
    height = qAbs(height);

    // Colour masks and table follow the part of the header the reader
    // takes; for a header of a size it does not know, the whole header,
    // whatever it read of it.
    qint64 at = FileHeader + (windows && infoSize >= Windows4 ? Windows3 : infoSize);
    if (windows && (infoSize >= Windows4 || (compression == BitFields && (bits == 16 || bits == 32))))
        at += 12 + (infoSize >= Windows4 ? 56 : 0) + (infoSize == Windows5 ? 16 : 0);
    const qint64 tableAt = at;
    const int entryBytes = infoSize == Os2v1 ? 3 : 4;
    qint64 colours = 0;
    if (bits <= 8) {
        colours = coloursUsed ? coloursUsed : 1 << bits;
        if (colours > 256)
            return Found();
        at += colours * entryBytes;
    }
    // The pixels start at the offset the file header names, unless that
    // lies inside what was read already.
    const qint32 offset = qint32(le32(bytes, 10));
    if (offset >= 0 && offset > at)
        at = offset;

    Found found;
    found.size = QSize(int(width), int(std::min<qint64>(height, INT_MAX)));
    found.format = QImage::Format_ARGB32;
    if (compression == Rle4 || compression == Rle8) {
        found.skipsPixels = true;
        // The picture is decoded here, as the reader decodes it, the data
        // read once, where it may be read at all: a run-length one of
        // every size the reader takes, its colour table there.
        const qint64 limit = PictureLimit::limitBytes();
        const bool fits = (limit <= 0 || PictureLimit::decodedBytes(found.size, found.format) <= limit)
            && width * height <= qint64(16384) * 16384 && bottomUp;
        const QList<QRgb> table = fits ? bgrTable(bytes, tableAt, colours, entryBytes) : QList<QRgb>();
        QImage picture = table.size() == colours ? clearedIndexed(found.size) : QImage();
        found.whole = runLengthWhole(bytes, at, compression == Rle8, width, height,
                                     picture.isNull() ? nullptr : picture.bits());
        if (found.whole && !picture.isNull()) {
            picture.setColorTable(table);
            if (windows) {
                picture.setDotsPerMeterX(qint32(le32(bytes, info + 20)));
                picture.setDotsPerMeterY(qint32(le32(bytes, info + 24)));
            }
            found.pixels = madePixels(PictureLayout::Pixels::Runs, 8, picture);
        }
    } else {
        // The reader reads a line of one or eight bits a pixel straight into
        // the picture and keeps what it got of it, so the last line needs
        // its pixels only, not its padding.
        const qint64 stride = paddedLine(width, bits);
        const qint64 lastLine = bits == 1 || bits == 8 ? (width * bits + 7) / 8 : stride;
        found.whole
            = holdsLines(bytes, at, stride, height - 1) && has(bytes, at + stride * (height - 1), lastLine);
        // A one-bit bitmap of more colours gets a table the reader fills only
        // in part, and is left to it.
        // The reader reads no bitmap of over 16384 x 16384 pixels.
        const bool raw = found.whole && width * height <= qint64(16384) * 16384
            && ((bits == 1 && colours <= 2) || (bits == 4 && bottomUp) || bits == 8 || bits == 24);
        const QList<QRgb> table = raw ? bgrTable(bytes, tableAt, colours, entryBytes) : QList<QRgb>();
        if (raw && table.size() == colours) {
            PictureLayout::Pixels& pixels = found.pixels;
            pixels.form = PictureLayout::Pixels::Raw;
            pixels.bits = bits;
            pixels.start = at;
            pixels.stride = stride;
            pixels.bottomUp = bottomUp;
            pixels.size = found.size;
            pixels.format = bits == 1 ? QImage::Format_Mono
                : bits <= 8           ? QImage::Format_Indexed8
                                      : QImage::Format_RGB32;
            pixels.bgr = true;
            pixels.colours = table;
            // The reader turns a two-colour bitmap so that its first colour
            // is the lighter.
            pixels.flipped = bits == 1 && colours == 2 && qGray(table[0]) < qGray(table[1]);
            if (pixels.flipped)
                pixels.colours.swapItemsAt(0, 1);
            if (windows) {
                pixels.dotsPerMeterX = qint32(le32(bytes, info + 20));
                pixels.dotsPerMeterY = qint32(le32(bytes, info + 24));
            }
        }
    }
    return found;
}

} // namespace PictureLayoutParts
