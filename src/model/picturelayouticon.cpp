// Picture layout: icons and cursors, the first entry of their directory.
#include "model/picturelayoutparts.h"

#include <algorithm>
#include <climits>

namespace PictureLayoutParts {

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

} // namespace PictureLayoutParts
