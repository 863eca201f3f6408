// Picture layout: GIF files, up to the first frame and what its data decodes to.
#include "model/picturelayoutparts.h"

#include <algorithm>
#include <vector>

namespace PictureLayoutParts {

namespace {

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

} // namespace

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

} // namespace PictureLayoutParts
