// Picture layout: PBM, PGM and PPM files, text and raw.
#include "model/picturelayoutparts.h"

#include <cctype>

namespace PictureLayoutParts {

namespace {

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

} // namespace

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

} // namespace PictureLayoutParts
