// Picture layout: PNG files, chunk after chunk.
#include "model/picturelayoutparts.h"

#include <algorithm>
#include <climits>

namespace PictureLayoutParts {

namespace {

bool chunkName(FileBytes& bytes, qint64 at)
{
    for (qint64 i = at; i < at + 4; ++i) {
        const char c = char(u8(bytes, i));
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// Deflate's tightest code: 258 bytes repeated in two bits.
constexpr qint64 MostInflatedPerByte = 1032;
// Bytes that a stream's headers and its block ends may take on top.
constexpr qint64 StreamSlack = 1024;

// Whether the image data, `compressed` bytes of it, is too short for a
// picture of `size`, `depth` bits a channel of the colour type: fewer
// bytes than even the tightest compression gives for its pixels alone.
// False for a depth or colour type the decoder refuses anyway.
bool tooShortFor(qint64 compressed, const QSize& size, quint8 depth, quint8 colourType)
{
    const int channels = colourType == 0 || colourType == 3 ? 1
        : colourType == 2                                  ? 3
        : colourType == 4                                  ? 2
        : colourType == 6                                  ? 4
                                                           : 0;
    const bool knownDepth = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    if (channels == 0 || !knownDepth || size.isEmpty())
        return false;
    const qint64 lineBits = qint64(size.width()) * depth * channels;
    const qint64 bits = (compressed * MostInflatedPerByte + StreamSlack) * 8;
    return bits / lineBits < size.height();
}

} // namespace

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
    qint64 compressed = 0;
    found.whole = false;
    for (qint64 at = start + PngSignature.size(); end - at >= 8;) {
        const quint32 length = be32(bytes, at);
        if (startsWith(bytes, at + 4, "IEND")) {
            found.whole = true;
            break;
        }
        const bool data = startsWith(bytes, at + 4, "IDAT");
        imageData = imageData || data;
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
        if (data)
            compressed += length;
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
    // Data far too short for the picture's size is damage, found before a
    // picture of that size is made for it.
    found.damaged = found.whole && tooShortFor(compressed, found.size, depth, colourType);
    return found;
}

} // namespace PictureLayoutParts
