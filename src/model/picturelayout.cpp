#include "model/picturelayout.h"
#include "model/filebytes.h"

#include <QIODevice>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

// Each format is followed as far as the image reader reads it: the same
// fields, the same defaults, the same end of the data.

namespace {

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
};

Found cutShort()
{
    Found found;
    found.whole = false;
    return found;
}

Found misread()
{
    Found found;
    found.readable = false;
    return found;
}

// What a structure gives whose layout needs all of the file's bytes at
// once, where they are read a window at a time: nothing else.
Found wholeNeeded()
{
    Found found;
    found.needsWhole = true;
    return found;
}

// Whether `count` bytes from `at` lie within `size` bytes.
bool within(qint64 size, qint64 at, qint64 count)
{
    return at >= 0 && count >= 0 && at <= size && count <= size - at;
}

bool has(FileBytes& bytes, qint64 at, qint64 count)
{
    return within(bytes.size(), at, count);
}

bool has(QByteArrayView bytes, qint64 at, qint64 count)
{
    return within(bytes.size(), at, count);
}

quint8 u8(QByteArrayView bytes, qint64 at)
{
    return quint8(bytes[at]);
}

quint8 u8(FileBytes& bytes, qint64 at)
{
    return *bytes.at(at, 1);
}

quint16 le16(FileBytes& bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.at(at, 2));
}

quint32 le32(FileBytes& bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.at(at, 4));
}

quint16 be16(FileBytes& bytes, qint64 at)
{
    return qFromBigEndian<quint16>(bytes.at(at, 2));
}

quint32 be32(FileBytes& bytes, qint64 at)
{
    return qFromBigEndian<quint32>(bytes.at(at, 4));
}

bool startsWith(FileBytes& bytes, qint64 at, QByteArrayView magic)
{
    return has(bytes, at, magic.size())
        && std::memcmp(bytes.at(at, magic.size()), magic.data(), magic.size()) == 0;
}

bool startsWith(QByteArrayView bytes, qint64 at, QByteArrayView magic)
{
    return has(bytes, at, magic.size()) && std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

const QByteArrayView PngSignature("\x89PNG\r\n\x1a\n", 8);

// Bytes of a line of w pixels of the given bits, padded to 32 bits as BMP
// and icon pixel data lay them out.
qint64 paddedLine(qint64 width, qint64 bits)
{
    return ((width * bits + 31) / 32) * 4;
}

// Whether at least lines lines of lineBytes each follow from `from`.
bool holdsLines(FileBytes& bytes, qint64 from, qint64 lineBytes, qint64 lines)
{
    if (from > bytes.size())
        return false;
    return lineBytes <= 0 || (bytes.size() - from) / lineBytes >= lines;
}

bool chunkName(FileBytes& bytes, qint64 at)
{
    for (qint64 i = at; i < at + 4; ++i) {
        const char c = char(u8(bytes, i));
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// PNG: chunk after chunk up to the end chunk, within [start, end). The
// reader needs every chunk before the end chunk; the end chunk holds no
// data. The header gives the size; the format follows its bits and whether
// a transparency chunk comes before the image data.
Found png(FileBytes& bytes, qint64 start, qint64 end)
{
    constexpr qint64 HeaderEnd = 8 + 8 + 13 + 4;
    // Bytes that do not start with the header chunk are no PNG the reader
    // reads, cut or not.
    if (end - start >= 16 && !startsWith(bytes, start + 12, "IHDR"))
        return Found();
    if (end - start < HeaderEnd)
        return cutShort();
    Found found;
    found.size = QSize(int(std::min<quint32>(be32(bytes, start + 16), INT_MAX)),
                       int(std::min<quint32>(be32(bytes, start + 20), INT_MAX)));
    const quint8 depth = u8(bytes, start + 24);
    const quint8 colourType = u8(bytes, start + 25);
    // The decoder takes a transparency chunk only of the length the colour
    // type gives it; it drops any other with a warning.
    const qint64 transparencyLength = colourType == 0 ? 2 : colourType == 2 ? 6 : -1;
    bool transparency = false;
    bool imageData = false;
    found.whole = false;
    for (qint64 at = start + PngSignature.size(); end - at >= 8;) {
        const quint32 length = be32(bytes, at);
        if (startsWith(bytes, at + 4, "IEND")) {
            found.whole = true;
            break;
        }
        imageData = imageData || startsWith(bytes, at + 4, "IDAT");
        transparency = transparency
            || (!imageData && startsWith(bytes, at + 4, "tRNS") && length == transparencyLength);
        // A chunk whose name is no four letters, or longer than a chunk may
        // be, is damage, not the end of the file: the reader refuses it.
        if (!chunkName(bytes, at + 4) || length > 0x7fffffffu) {
            found.whole = true;
            break;
        }
        at += 12 + qint64(length);
        if (at > end)
            break;
    }
    // 16-bit colour with a transparent colour is decoded as 48 bits a pixel
    // into a picture of 64, the last quarter of every line left as the
    // memory was and the pixels shifted, at any width.
    if (depth == 16 && colourType == 2 && transparency)
        return misread();
    // Up to 8 bits a channel the picture decodes to 32 bits a pixel at
    // most, which is what the reader counts for any; 16 bits a channel to
    // 16-bit grey or 64-bit colour.
    if (depth != 16)
        found.format = QImage::Format_ARGB32;
    else if (colourType == 0 && !transparency)
        found.format = QImage::Format_Grayscale16;
    else if (colourType == 2 && !transparency)
        found.format = QImage::Format_RGBX64;
    else
        found.format = QImage::Format_RGBA64;
    return found;
}

// The end of a BMP's run-length data: runs and escapes until the end of the
// bitmap, or until every line is done. Runs of pixels are whole only when
// their bytes are there, absolute runs padded to 16 bits. The reader
// decodes into a picture of a byte a pixel, its lines 32-bit aligned, from
// its last line in memory, the bottom one, up; it cuts a run only where the
// run would pass the end of that last line, so a run past the end of any
// other line goes on into the lines after it in memory, and one cut reads
// the bytes the file holds for the rest of it as codes.
bool runLengthWhole(FileBytes& bytes, qint64 at, bool eightBit, qint64 width, qint64 height)
{
    const qint64 stride = paddedLine(width, 8);
    // Where the reader writes next and where it cuts runs, in bytes from
    // the start of the picture.
    const qint64 end = (height - 1) * stride + width;
    qint64 written = (height - 1) * stride;
    qint64 x = 0;
    qint64 line = 0;
    while (line < height) {
        if (!has(bytes, at, 2))
            return false;
        const quint8 count = u8(bytes, at);
        const quint8 code = u8(bytes, at + 1);
        at += 2;
        if (count > 0) { // count pixels of one value
            const qint64 run = std::min<qint64>(count, end - written);
            written += run;
            x += run;
        } else if (code == 0) { // end of line
            ++line;
            x = 0;
            written = (height - 1 - line) * stride;
        } else if (code == 1) { // end of bitmap
            return true;
        } else if (code == 2) { // move right and up
            if (!has(bytes, at, 2))
                return false;
            // The reader stops a move on the last pixel of a line, and on
            // the last line, and goes on reading there.
            x = std::min(x + u8(bytes, at), width - 1);
            line = std::min(line + u8(bytes, at + 1), height - 1);
            written = (height - 1 - line) * stride + x;
            at += 2;
        } else { // code pixels as they are
            const qint64 run = std::min<qint64>(code, end - written);
            qint64 data = eightBit ? run : (run + 1) / 2;
            data += data & 1;
            if (!has(bytes, at, data))
                return false;
            at += data;
            written += run;
            x += run;
        }
    }
    return true;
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
        found.whole = runLengthWhole(bytes, at, compression == Rle8, width, height);
        found.skipsPixels = true;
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
            && ((bits == 1 && colours <= 2) || bits == 8 || bits == 24);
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
                : bits == 8           ? QImage::Format_Indexed8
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

// A run of sub-blocks, each a length byte and that many bytes, ended by an
// empty one; the position after it, or -1 when the file ends first.
qint64 afterSubBlocks(FileBytes& bytes, qint64 at)
{
    for (;;) {
        if (!has(bytes, at, 1))
            return -1;
        const quint8 length = u8(bytes, at);
        at += 1 + length;
        if (length == 0)
            return at;
    }
}

// The pixels the reader's decoder writes for a frame's image data, which
// starts at `at` with its code size: the strings of its codes counted as
// the decoder expands them, up to the end code or the end of the data, and
// no more than `needed`; -1 where the decoder stops at an error.
qint64 decodedPixels(FileBytes& bytes, qint64 at, qint64 needed)
{
    constexpr int MaxBits = 12;
    constexpr int TableSize = 1 << MaxBits;
    if (!has(bytes, at, 1) || u8(bytes, at) > MaxBits)
        return -1;
    const int rootSize = u8(bytes, at++);
    const int clear = 1 << rootSize;
    const int end = clear + 1;
    int codeSize = rootSize + 1;
    int maxCodeSize = 2 * clear;
    int maxCode = clear + 2;
    std::vector<qint16> prefix(TableSize, 0);
    bool needFirst = true;
    int oldCode = 0;
    quint32 bits = 0;
    int bitCount = 0;
    qint64 pixels = 0;
    for (int length; pixels < needed && has(bytes, at, 1) && (length = u8(bytes, at)) > 0; at += 1 + length) {
        for (qint64 i = at + 1; i <= at + length && i < bytes.size() && pixels < needed; ++i) {
            bits |= quint32(u8(bytes, i)) << bitCount;
            bitCount += 8;
            while (bitCount >= codeSize) {
                int code = int(bits & ((1u << codeSize) - 1));
                bitCount -= codeSize;
                bits >>= codeSize;
                if (code == clear) {
                    codeSize = rootSize + 1;
                    maxCodeSize = 2 * clear;
                    maxCode = clear + 2;
                    needFirst = true;
                    continue;
                }
                if (code == end)
                    return pixels;
                if (needFirst) {
                    oldCode = code;
                    needFirst = false;
                    ++pixels;
                    continue;
                }
                const int inCode = code;
                qint64 string = 1;
                if (code >= maxCode) {
                    ++string;
                    code = oldCode;
                }
                for (; code >= clear + 2; code = prefix[code]) {
                    if (code >= maxCode || code == prefix[code] || string >= 2 * TableSize)
                        return -1;
                    ++string;
                }
                if (maxCode < TableSize) {
                    prefix[maxCode++] = qint16(oldCode);
                    if (maxCode >= maxCodeSize && maxCodeSize < TableSize) {
                        maxCodeSize *= 2;
                        ++codeSize;
                    }
                }
                oldCode = inCode;
                pixels += string;
            }
        }
    }
    return std::min(pixels, needed);
}

// GIF: the reader decodes the logical screen, a side of it given as 0
// taken from the first frame (its offset plus its extent); a frame past the
// screen does not widen it. The first frame's data must all be there.
Found gif(FileBytes& bytes)
{
    constexpr qint64 ScreenEnd = 13;
    constexpr quint8 GraphicControl = 0xF9, Application = 0xFF;
    if (!has(bytes, 0, ScreenEnd))
        return cutShort();
    const int screenWidth = le16(bytes, 6);
    const int screenHeight = le16(bytes, 8);
    const quint8 screenFlags = u8(bytes, 10);
    qint64 at = ScreenEnd;
    if (screenFlags & 0x80)
        at += 3 << ((screenFlags & 7) + 1);
    for (;;) {
        if (!has(bytes, at, 1))
            return cutShort();
        const char introducer = char(u8(bytes, at++));
        if (introducer == '!') { // an extension: its label, then sub-blocks
            if (!has(bytes, at, 2))
                return cutShort();
            const quint8 label = u8(bytes, at++);
            // The reader takes the first block of these two as their fields
            // even when it is empty, so an empty one ends nothing.
            if (label == GraphicControl || label == Application)
                at += 1 + u8(bytes, at);
            at = afterSubBlocks(bytes, at);
            if (at < 0)
                return cutShort();
        } else if (introducer == ',') { // the first frame
            if (!has(bytes, at, 9))
                return cutShort();
            const int left = le16(bytes, at);
            const int top = le16(bytes, at + 2);
            const int width = le16(bytes, at + 4);
            const int height = le16(bytes, at + 6);
            const quint8 flags = u8(bytes, at + 8);
            at += 9;
            if (flags & 0x80)
                at += 3 << ((flags & 7) + 1);
            Found found;
            found.size = QSize(screenWidth > 0 ? screenWidth : left + width,
                               screenHeight > 0 ? screenHeight : top + height);
            found.format = QImage::Format_ARGB32;
            // The code size byte, then the image data.
            found.whole = has(bytes, at, 1) && afterSubBlocks(bytes, at + 1) >= 0;
            // A frame with a table of its own that leaves part of the
            // screen: the reader fills the screen, with a transparent or
            // the background colour, from that table before it has read
            // it. What lies around the frame is cleared; the frame itself
            // must be all decoded, or its gaps would show that fill.
            const bool partial = left > 0 || top > 0 || width < found.size.width()
                || height < found.size.height();
            if (found.whole && (flags & 0x80) && partial) {
                found.givesPart = true;
                found.givenRect = QRect(left, top, width, height);
                const qint64 needed = qint64(width) * height;
                found.whole = decodedPixels(bytes, at, needed) == needed;
            }
            return found;
        } else { // the trailer before any frame, or no GIF the reader reads
            return Found();
        }
    }
}

// JPEG: segment after segment, the entropy-coded data of a scan running to
// the next marker, until the end-of-image marker. A file without it ends
// inside its last scan, and the decoder would make up what is missing.
Found jpeg(FileBytes& bytes)
{
    constexpr quint8 EndOfImage = 0xD9, StartOfScan = 0xDA;
    const qint64 size = bytes.size();
    qint64 at = 2;
    for (;;) {
        // Stray bytes before a marker are passed over, as the decoder does.
        at = bytes.indexOf(0xFF, at);
        if (at < 0)
            return cutShort();
        while (has(bytes, at, 1) && u8(bytes, at) == 0xFF)
            ++at;
        if (!has(bytes, at, 1))
            return cutShort();
        const quint8 marker = u8(bytes, at++);
        if (marker == EndOfImage)
            return Found();
        // Markers that stand alone: restarts, the start of image, TEM.
        if ((marker >= 0xD0 && marker <= 0xD8) || marker == 0x01)
            continue;
        if (!has(bytes, at, 2))
            return cutShort();
        const quint16 length = be16(bytes, at);
        if (length < 2)
            return Found();
        at += length;
        if (at > size)
            return cutShort();
        if (marker != StartOfScan)
            continue;
        // Entropy-coded data: 0xFF is followed by 0 (a data byte), a
        // restart, more 0xFF, or the next marker.
        for (;;) {
            at = bytes.indexOf(0xFF, at);
            if (at < 0)
                return cutShort();
            if (!has(bytes, at, 2))
                return cutShort();
            const quint8 next = u8(bytes, at + 1);
            if (next == 0 || (next >= 0xD0 && next <= 0xD7))
                at += 2;
            else if (next == 0xFF)
                at += 1;
            else
                break;
        }
    }
}

// Icon or cursor: the first entry of the directory, a PNG or a DIB. The
// reader decodes a PNG at the PNG's own size, whatever the directory says;
// a DIB at the directory's size, the header's where the directory says 0,
// its pixels followed by a one-bit mask, which it reads up to 8 bits a
// pixel. The entry's reserved byte, planes and stored size the reader,
// told the format, reads not at all, but for the bytes it takes of a PNG;
// the stored size tells here whether a bitmap of more bits has a mask. A
// PNG entry is read as a PNG of its own from the file's bytes, which it
// needs in memory.
Found icon(FileBytes& bytes)
{
    constexpr qint64 Directory = 6, Entry = 16, DibHeader = 40;
    if (!has(bytes, 0, Directory))
        return cutShort();
    if (le16(bytes, 4) == 0) {
        Found found;
        found.holdsNoPicture = true;
        return found;
    }
    if (!has(bytes, 0, Directory + Entry))
        return cutShort();
    const int entryWidth = u8(bytes, Directory);
    const int entryHeight = u8(bytes, Directory + 1);
    const quint16 entryBits = le16(bytes, Directory + 6);
    const quint32 stored = le32(bytes, Directory + 8);
    const qint64 offset = le32(bytes, Directory + 12);
    if (startsWith(bytes, offset, PngSignature)) {
        if (!bytes.inMemory())
            return wholeNeeded();
        // The reader reads only the bytes the directory gives the entry.
        const qint64 end = std::min<qint64>(bytes.size(), offset + stored);
        Found found = png(bytes, offset, end);
        found.pngStart = offset;
        found.pngLength = end - offset;
        return found;
    }
    if (!has(bytes, offset, DibHeader))
        return cutShort();
    const qint64 headerWidth = qint32(le32(bytes, offset + 4));
    const qint64 headerHeight = qint32(le32(bytes, offset + 8));
    const quint16 headerBits = le16(bytes, offset + 14);
    const quint32 coloursUsed = le32(bytes, offset + 32);
    const qint64 bits = headerBits ? headerBits : entryBits;
    if (!(bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32))
        return Found();
    const qint64 width = entryWidth ? entryWidth : headerWidth;
    const qint64 height = entryHeight ? entryHeight : headerHeight / 2;
    // The reader takes a colour count from 2^31 on as negative and then
    // reads the pixels at another depth than they are stored in.
    if (qint32(coloursUsed) < 0)
        return misread();
    const qint64 colours = bits > 8 ? 0 : (coloursUsed ? coloursUsed : 1 << bits);
    if (width <= 0 || height <= 0 || width > INT_MAX || colours > 256)
        return Found();
    Found found;
    found.size = QSize(int(width), int(height));
    found.format = QImage::Format_ARGB32;
    const qint64 pixelsAt = offset + DibHeader + colours * 4;
    if (bits <= 8) {
        found.whole = holdsLines(bytes, pixelsAt, paddedLine(width, bits) + paddedLine(width, 1), height);
        return found;
    }
    // Past 8 bits a pixel the reader reads no mask, and an entry written
    // without one reads whole; but bytes the directory gives the entry past
    // its pixels are its mask, and a file that ends in them is cut short.
    // Counted once the pixels are known to be there, so that no product
    // passes the file's size.
    found.whole = holdsLines(bytes, pixelsAt, paddedLine(width, bits), height);
    if (found.whole) {
        const qint64 pixelsEnd = pixelsAt + paddedLine(width, bits) * height;
        const qint64 maskEnd = pixelsEnd + paddedLine(width, 1) * height;
        found.whole = std::min(maskEnd, std::max(pixelsEnd, offset + qint64(stored))) <= bytes.size();
    }
    return found;
}

// One number of a PNM header as the reader takes it: white space and
// comments before it, and one character after it (the rest of the line
// when that starts a comment). -1 when none is there.
qint64 pnmNumber(FileBytes& bytes, qint64* at)
{
    const auto skipLine = [&] {
        while (has(bytes, *at, 1) && u8(bytes, (*at)++) != '\n') { }
    };
    qint64 value = -1;
    while (has(bytes, *at, 1)) {
        const char c = char(u8(bytes, (*at)++));
        const bool digit = c >= '0' && c <= '9';
        if (digit) {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            if (value > 0xffff)
                return -1;
            continue;
        }
        if (c == '#')
            skipLine();
        if (value >= 0)
            return value;
        if (c != '#' && !std::isspace(uchar(c)))
            return -1;
    }
    return value;
}

// Text PGM and PPM: samples written as numbers from `at`. The reader
// refuses a file that ends before its last sample but takes a last number
// the file ends inside as it is, so a last sample that ends the file, and
// could have gone on within the maximum, may be cut.
Found pnmText(FileBytes& bytes, qint64 at, qint64 samples, qint64 maximum)
{
    qint64 value = -1;
    for (qint64 read = 0; read < samples; ++read) {
        value = pnmNumber(bytes, &at);
        if (value < 0)
            return Found();
    }
    Found found;
    const bool endsTheFile = at == bytes.size() && samples > 0 && std::isdigit(u8(bytes, bytes.size() - 1));
    found.whole = !(endsTheFile && value * 10 <= maximum);
    return found;
}

// Raw PBM, PGM and PPM: the header, then whole lines of packed pixels. The
// reader refuses text ones it cannot finish by itself, but for a last
// number.
Found pnm(FileBytes& bytes)
{
    const char type = char(u8(bytes, 1));
    if (type < '2' || type > '6')
        return Found();
    qint64 at = 3;
    const qint64 width = pnmNumber(bytes, &at);
    const qint64 height = pnmNumber(bytes, &at);
    const qint64 maximum = type == '4' ? 1 : pnmNumber(bytes, &at);
    if (width < 0 || height < 0 || maximum < 0)
        return at >= bytes.size() ? cutShort() : Found();
    if (type <= '3')
        return pnmText(bytes, at, width * height * (type == '3' ? 3 : 1), maximum);
    const qint64 sample = maximum > 255 ? 2 : 1;
    const qint64 line = type == '4' ? (width + 7) / 8 : width * sample * (type == '6' ? 3 : 1);
    Found found;
    found.whole = holdsLines(bytes, at, line, height);
    // Bits, and samples of eight bits to 255, the reader takes as they are,
    // in a picture of no side over 32767 pixels.
    const bool readerSize = width > 0 && height > 0 && width <= 32767 && height <= 32767;
    if (found.whole && readerSize && (type == '4' || maximum == 255)) {
        PictureLayout::Pixels& pixels = found.pixels;
        pixels.form = PictureLayout::Pixels::Raw;
        pixels.bits = type == '4' ? 1 : type == '5' ? 8 : 24;
        pixels.start = at;
        pixels.stride = line;
        pixels.size = QSize(int(width), int(height));
        pixels.format = type == '4' ? QImage::Format_Mono
            : type == '5'           ? QImage::Format_Grayscale8
                                    : QImage::Format_RGB32;
        // A set bit is black.
        if (type == '4')
            pixels.colours = { qRgb(255, 255, 255), qRgb(0, 0, 0) };
    }
    return found;
}

} // namespace

PictureLayout::Kind PictureLayout::kindOf(QByteArrayView bytes)
{
    if (startsWith(bytes, 0, PngSignature))
        return PictureLayout::Png;
    if (startsWith(bytes, 0, "BM"))
        return PictureLayout::Bmp;
    if (startsWith(bytes, 0, "GIF8"))
        return PictureLayout::Gif;
    if (startsWith(bytes, 0, "\xFF\xD8"))
        return PictureLayout::Jpeg;
    if (startsWith(bytes, 0, QByteArrayView("\0\0\1\0", 4))
        || startsWith(bytes, 0, QByteArrayView("\0\0\2\0", 4)))
        return PictureLayout::Icon;
    // The reader knows a PNM from its first two bytes; one that ends there
    // is a PNM cut short.
    if (has(bytes, 0, 2) && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6'
        && (bytes.size() == 2 || std::isspace(uchar(bytes[2]))))
        return PictureLayout::Pnm;
    // An X bitmap may open with comments, as some writers put their name
    // there, in either form.
    qint64 at = 0;
    for (;;) {
        while (has(bytes, at, 1) && std::isspace(uchar(bytes[at])))
            ++at;
        if (startsWith(bytes, at, "//")) {
            const qint64 end = bytes.indexOf('\n', at);
            if (end < 0)
                break;
            at = end + 1;
            continue;
        }
        if (!startsWith(bytes, at, "/*"))
            break;
        const qint64 close = bytes.sliced(at + 2).indexOf("*/");
        if (close < 0)
            break;
        at += 2 + close + 2;
    }
    if (startsWith(bytes, at, "#define"))
        return PictureLayout::Xbm;
    return PictureLayout::Other;
}

PictureLayout::Kind PictureLayout::kindOfFormat(const QByteArray& format)
{
    static const QList<std::pair<QByteArray, Kind>> kinds = {
        { "png", Png },  { "bmp", Bmp },  { "gif", Gif },  { "jpg", Jpeg }, { "jpeg", Jpeg },
        { "ico", Icon }, { "cur", Icon }, { "pbm", Pnm },  { "pgm", Pnm },  { "ppm", Pnm },
        { "xbm", Xbm },
    };
    const QByteArray name = format.toLower();
    for (const auto& [known, kind] : kinds)
        if (name == known)
            return kind;
    return Other;
}

QByteArray PictureLayout::formatName(Kind kind, QByteArrayView bytes)
{
    switch (kind) {
    case Png:
        return "png";
    case Bmp:
        return "bmp";
    case Gif:
        return "gif";
    case Jpeg:
        return "jpeg";
    case Icon:
        return "ico";
    case Pnm: {
        // The subtype follows the digit, as the reader names it.
        const char digit = has(bytes, 1, 1) ? char(u8(bytes, 1)) : '6';
        return digit == '1' || digit == '4' ? "pbm" : digit == '2' || digit == '5' ? "pgm" : "ppm";
    }
    case Xbm:
        return "xbm";
    case Other:
        break;
    }
    return QByteArray();
}

PictureLayout PictureLayout::of(QByteArrayView bytes, const QSize& announced)
{
    return of(bytes, nullptr, announced);
}

PictureLayout PictureLayout::of(QIODevice* device)
{
    return of(QByteArrayView(), device, QSize());
}

PictureLayout PictureLayout::of(QByteArrayView bytes, QIODevice* device, const QSize& announced)
{
    // Read from a device, the kind is found from the first 4 kB: an X
    // bitmap's leading comments may run past them, so content of no kind
    // followed there may be one.
    constexpr qint64 KindBytes = 4096;
    FileBytes file = device ? FileBytes(device, device->size()) : FileBytes(bytes);
    const qint64 first = device ? std::min(file.size(), KindBytes) : file.size();
    const QByteArrayView head(reinterpret_cast<const char*>(file.at(0, first)), first);
    PictureLayout layout;
    layout._kind = kindOf(head);
    // An X bitmap's values are taken in one pass over all of its bytes.
    if (device && (layout._kind == Xbm || (layout._kind == Other && first < file.size()))) {
        layout._needsWhole = true;
        return layout;
    }
    Found found;
    switch (layout._kind) {
    case Png:
        found = png(file, 0, file.size());
        break;
    case Bmp:
        found = bmp(file);
        break;
    case Gif:
        found = gif(file);
        break;
    case Jpeg:
        found = jpeg(file);
        break;
    case Icon:
        found = icon(file);
        break;
    case Pnm:
        found = pnm(file);
        break;
    case Xbm: {
        PictureLayout xbmLayout = xbm(bytes, announced);
        xbmLayout._kind = Xbm;
        return xbmLayout;
    }
    case Other:
        break;
    }
    layout._size = found.size;
    layout._format = found.format;
    layout._whole = found.whole;
    layout._holdsNoPicture = found.holdsNoPicture;
    layout._skipsPixels = found.skipsPixels;
    layout._readable = found.readable;
    layout._givesPart = found.givesPart;
    layout._givenRect = found.givenRect;
    layout._pngStart = found.pngStart;
    layout._pngLength = found.pngLength;
    layout._pixels = found.pixels;
    layout._needsWhole = found.needsWhole;
    return layout;
}
