// Picture layout: PBM, PGM and PPM files, text and raw.
#include "model/picturelayoutparts.h"
#include "model/picturelimit.h"

#include <QList>

#include <cctype>

namespace PictureLayoutParts {

namespace {

// What pnmNumber gives where it finds no number: the file ends first, or
// something else stands there (or a number past 16 bits).
constexpr qint64 Ended = -1;
constexpr qint64 NotANumber = -2;

// One number of a PNM header as the reader takes it: white space and
// comments before it, and one character after it (the rest of the line
// when that starts a comment). Ended or NotANumber when none is there.
qint64 pnmNumber(FileBytes& bytes, qint64* at)
{
    const auto skipLine = [&] {
        while (has(bytes, *at, 1) && u8(bytes, (*at)++) != '\n') { }
    };
    qint64 value = Ended;
    while (has(bytes, *at, 1)) {
        const char c = char(u8(bytes, (*at)++));
        const bool digit = c >= '0' && c <= '9';
        if (digit) {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            if (value > 0xffff)
                return NotANumber;
            continue;
        }
        if (c == '#')
            skipLine();
        if (value >= 0)
            return value;
        if (c != '#' && !std::isspace(uchar(c)))
            return NotANumber;
    }
    return value;
}

// pnmNumber, read at once from the next bytes where they hold white space,
// then the number and the one character after it, no comment: as most of a
// text file's samples lie.
qint64 nextNumber(FileBytes& bytes, qint64* at)
{
    constexpr qint64 Span = 64;
    constexpr int MostDigits = 5;
    if (bytes.size() - *at >= Span) {
        const uchar* next = bytes.at(*at, Span);
        int i = 0;
        while (i < Span - 8 && (next[i] == ' ' || (next[i] >= '\t' && next[i] <= '\r')))
            ++i;
        qint64 value = 0;
        int digits = 0;
        for (; digits <= MostDigits && next[i] >= '0' && next[i] <= '9'; ++i, ++digits)
            value = value * 10 + (next[i] - '0');
        if (digits > 0 && digits <= MostDigits && value <= 0xffff && next[i] != '#') {
            *at += i + 1;
            return value;
        }
    }
    return pnmNumber(bytes, at);
}

// Text PGM and PPM: samples written as numbers from `at`. A file that ends
// before its last sample is cut short. The reader takes a last number the
// file ends inside as it is, so a last sample that ends the file, and could
// have gone on within the maximum, may be cut too. Samples to 255 in a
// picture of `size` the reader takes as they are, into 8-bit grey or
// opaque 32-bit colour (`colour`): that picture is made here from them, as
// they are read, unless one passes 255.
Found pnmText(FileBytes& bytes, qint64 at, const QSize& size, bool colour, qint64 maximum)
{
    const qint64 samples = qint64(size.width()) * size.height() * (colour ? 3 : 1);
    const QImage::Format format = colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8;
    // A sample takes two bytes at the least, but for the last: no picture
    // is made for more than the file's bytes can give, nor for one over the
    // limit, nor of a side the reader does not read.
    const qint64 limit = PictureLimit::limitBytes();
    const bool make = maximum == 255 && size.width() > 0 && size.height() > 0 && size.width() <= 32767
        && size.height() <= 32767 && samples <= (bytes.size() - at + 1) / 2
        && (limit <= 0 || PictureLimit::decodedBytes(size, format) <= limit);
    QImage picture = make ? QImage(size, format) : QImage();
    bool made = !picture.isNull();
    const qsizetype bytesPerLine = made ? picture.bytesPerLine() : 0;
    uchar* bits = made ? picture.bits() : nullptr;
    const qint64 perLine = qint64(size.width()) * (colour ? 3 : 1);
    qint64 value = Ended;
    QRgb pixel = 0;
    for (qint64 read = 0; read < samples; ++read) {
        value = nextNumber(bytes, &at);
        if (value == Ended)
            return cutShort();
        if (value < 0)
            return Found();
        if (!made)
            continue;
        if (value > 255) {
            made = false;
            continue;
        }
        const qint64 y = read / perLine;
        const qint64 x = read % perLine;
        uchar* line = bits + qsizetype(y) * bytesPerLine;
        if (!colour) {
            line[x] = uchar(value);
            continue;
        }
        pixel = pixel << 8 | quint32(value);
        if (x % 3 == 2) {
            reinterpret_cast<QRgb*>(line)[x / 3] = 0xff000000u | pixel;
            pixel = 0;
        }
    }
    Found found;
    const bool endsTheFile = at == bytes.size() && samples > 0 && std::isdigit(u8(bytes, bytes.size() - 1));
    found.whole = !(endsTheFile && value * 10 <= maximum);
    if (found.whole && made) {
        found.size = size;
        found.format = format;
        found.pixels = madePixels(PictureLayout::Pixels::Numbers, colour ? 24 : 8, picture);
    }
    return found;
}

// Text PBM, as netpbm writes it: a digit a pixel from `at`, 1 black and 0
// white, with or without white space between them, and comments anywhere.
// The reader takes a run of digits as one number and misreads a picture
// written without spaces, so the picture is made here from its digits, in
// the reader's format and colour table; a file with anything else among
// them is damaged.
Found pbmText(FileBytes& bytes, qint64 at, qint64 width, qint64 height)
{
    // Sides the reader reads at all; any other is left to it to refuse.
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
        return Found();
    Found found;
    found.size = QSize(int(width), int(height));
    found.format = QImage::Format_Mono;
    // A byte a pixel at the least: a file too short for them all is cut,
    // and no picture is made for more pixels than its bytes can give, nor
    // for one over the limit.
    if (!has(bytes, at, width * height))
        return cutShort();
    const qint64 limit = PictureLimit::limitBytes();
    if (limit > 0 && PictureLimit::decodedBytes(found.size, found.format) > limit)
        return found;
    QImage picture(found.size, QImage::Format_Mono);
    if (picture.isNull())
        return found;
    picture.fill(0);
    qint64 x = 0;
    int y = 0;
    uchar* line = picture.scanLine(0);
    while (y < height) {
        if (!has(bytes, at, 1))
            return cutShort();
        const char c = char(u8(bytes, at++));
        if (c == '0' || c == '1') {
            if (c == '1')
                line[x >> 3] = uchar(line[x >> 3] | (0x80 >> (x & 7)));
            if (++x == width) {
                x = 0;
                if (++y < height)
                    line = picture.scanLine(y);
            }
        } else if (c == '#') {
            while (has(bytes, at, 1) && u8(bytes, at++) != '\n') { }
        } else if (!std::isspace(uchar(c))) {
            return damaged();
        }
    }
    picture.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    found.pixels = madePixels(PictureLayout::Pixels::Digits, 1, picture);
    return found;
}

} // namespace

// Raw PBM, PGM and PPM: the header, then whole lines of packed pixels; text
// ones number after number.
Found pnm(FileBytes& bytes)
{
    const char type = char(u8(bytes, 1));
    if (type < '1' || type > '6')
        return Found();
    qint64 at = 3;
    const qint64 width = pnmNumber(bytes, &at);
    const qint64 height = pnmNumber(bytes, &at);
    const qint64 maximum = type == '1' || type == '4' ? 1 : pnmNumber(bytes, &at);
    if (width < 0 || height < 0 || maximum < 0)
        return at >= bytes.size() ? cutShort() : Found();
    if (type == '1')
        return pbmText(bytes, at, width, height);
    if (type <= '3') {
        // Sides of 16 bits at the most, as a number of the header is.
        return pnmText(bytes, at, QSize(int(width), int(height)), type == '3', maximum);
    }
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
