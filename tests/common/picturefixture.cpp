#include "common/picturefixture.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QtEndian>

#include <climits>

#include "common/checksum.h"
#include "common/forgedpng.h"
#include "common/gifcodes.h"
#include "common/pictureforms.h"
#include "model/palette.h"

namespace {

constexpr int Side = 16;

// Black, red, green and blue: Next colours, index 0 the one a cleared
// picture shows.
const QList<QRgb> Colours = { qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255) };

int patternIndex(int x, int y)
{
    return (x / 3 + (y / 5) * 2 + (x == y ? 1 : 0)) % 4;
}

// The 16 x 16 pattern in four colours of the table.
QImage indexedPicture(const QList<QRgb>& table = Colours)
{
    QImage picture(Side, Side, QImage::Format_Indexed8);
    picture.setColorTable(table);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            picture.setPixel(x, y, uint(patternIndex(x, y)));
    return picture;
}

QImage argb(const QImage& picture)
{
    return picture.convertToFormat(QImage::Format_ARGB32);
}

QByteArray encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

using PictureBytes::le16;
using PictureBytes::le32;

// A colour table as BMP and icon bitmaps hold it.
void appendBgr0(QByteArray& bytes, const QList<QRgb>& table)
{
    for (const QRgb colour : table) {
        bytes.append(char(qBlue(colour)));
        bytes.append(char(qGreen(colour)));
        bytes.append(char(qRed(colour)));
        bytes.append('\0');
    }
}

// A BMP file: the two headers (Windows 3 form), the colour table and the
// pixel data as given.
QByteArray bmpFile(int width, int height, int bits, int compression, const QList<QRgb>& table,
                   const QByteArray& pixels)
{
    const int offset = 14 + 40 + int(table.size()) * 4;
    QByteArray bytes("BM");
    le32(bytes, quint32(offset + pixels.size()));
    le32(bytes, 0);
    le32(bytes, quint32(offset));
    le32(bytes, 40);
    le32(bytes, quint32(width));
    le32(bytes, quint32(height));
    le16(bytes, 1);
    le16(bytes, bits);
    le32(bytes, quint32(compression));
    le32(bytes, quint32(pixels.size()));
    le32(bytes, 2835);
    le32(bytes, 2835);
    le32(bytes, quint32(table.size()));
    le32(bytes, 0);
    appendBgr0(bytes, table);
    return bytes + pixels;
}

// Four bits a pixel, the first in the high half of its byte, lines bottom
// up and padded to 32 bits.
QByteArray bmp4(const QImage& indexed)
{
    const int stride = (indexed.width() * 4 + 31) / 32 * 4;
    QByteArray pixels;
    for (int y = indexed.height() - 1; y >= 0; --y) {
        QByteArray line(stride, '\0');
        for (int x = 0; x < indexed.width(); ++x)
            line[x / 2] = char(line[x / 2] | indexed.pixelIndex(x, y) << (x % 2 ? 0 : 4));
        pixels += line;
    }
    return bmpFile(indexed.width(), indexed.height(), 4, 0, indexed.colorTable(), pixels);
}

// Lines bottom up, as BMP stores them.
QByteArray bmp8(const QImage& indexed)
{
    QByteArray pixels;
    for (int y = Side - 1; y >= 0; --y)
        pixels.append(reinterpret_cast<const char*>(indexed.constScanLine(y)), Side);
    return bmpFile(Side, Side, 8, 0, indexed.colorTable(), pixels);
}

// Lines bottom up, blue, green, red (and alpha, 255, for 32 bits) a pixel:
// 16 pixels fill whole 32-bit words either way.
QByteArray bgrLines(const QImage& picture, int bits = 24)
{
    QByteArray pixels;
    for (int y = Side - 1; y >= 0; --y) {
        for (int x = 0; x < Side; ++x) {
            const QRgb colour = picture.pixel(x, y);
            pixels.append(char(qBlue(colour)));
            pixels.append(char(qGreen(colour)));
            pixels.append(char(qRed(colour)));
            if (bits == 32)
                pixels.append(char(0xFF));
        }
    }
    return pixels;
}

QByteArray bmp24(const QImage& picture)
{
    return bmpFile(Side, Side, 24, 0, {}, bgrLines(picture));
}

// A 24-bit BMP whose info header has a size the reader knows no form of:
// it takes the fields of the oldest form (16-bit sides) and the pixels
// from the end of the header, as the file header names no place for them.
QByteArray bmpOddHeader(int infoSize, const QImage& picture)
{
    const QByteArray pixels = bgrLines(picture);
    QByteArray bytes("BM");
    le32(bytes, quint32(14 + infoSize + pixels.size()));
    le32(bytes, 0);
    le32(bytes, 0);
    le32(bytes, quint32(infoSize));
    le16(bytes, Side);
    le16(bytes, Side);
    le16(bytes, 1);
    le16(bytes, 24);
    bytes.append(QByteArray(infoSize - 12, '\0'));
    return bytes + pixels;
}

// An 8-bit run-length BMP that sets pixels by runs, as they are, and skips
// some with a move and with early ends of line and of bitmap; the picture
// it makes, the skipped pixels cleared to colour 0. That is blue here, so
// that no stray index, which a picture shows as black, passes for it.
std::pair<QByteArray, QImage> bmpRunLength()
{
    const QList<QRgb> table = { Colours[3], Colours[1], Colours[2], Colours[0] };
    QByteArray data;
    QImage expected(Side, Side, QImage::Format_ARGB32);
    expected.fill(table[0]);
    int x = 0;
    int line = 0; // from the bottom
    const auto set = [&](int index) {
        expected.setPixel(x++, Side - 1 - line, table[index]);
    };
    const auto run = [&](int count, int index) {
        data.append(char(count));
        data.append(char(index));
        for (int i = 0; i < count; ++i)
            set(index);
    };
    const auto asTheyAre = [&](const QList<int>& indexes) {
        data.append('\0');
        data.append(char(indexes.size()));
        for (const int index : indexes) {
            data.append(char(index));
            set(index);
        }
        if (indexes.size() % 2)
            data.append('\0');
    };
    const auto move = [&](int right, int up) {
        data.append('\0');
        data.append('\2');
        data.append(char(right));
        data.append(char(up));
        x += right;
        line += up;
    };
    const auto endOfLine = [&] {
        data.append('\0');
        data.append('\0');
        x = 0;
        ++line;
    };
    run(16, 1);
    endOfLine();
    run(5, 2);
    asTheyAre({ 3, 1, 2 });
    move(4, 1);
    run(4, 3);
    endOfLine();
    asTheyAre({ 1, 2, 3, 1, 2, 3 });
    endOfLine();
    move(3, 10);
    run(2, 1);
    data.append('\0');
    data.append('\1'); // end of bitmap: the lines above stay cleared
    return { bmpFile(Side, Side, 8, 1, table, data), expected };
}

void appendRgb(QByteArray& bytes, const QList<QRgb>& table)
{
    for (const QRgb colour : table) {
        bytes.append(char(qRed(colour)));
        bytes.append(char(qGreen(colour)));
        bytes.append(char(qBlue(colour)));
    }
}

// A GIF of the four colours, its logical screen of the given size (a side
// of 0 taken from the frame), one frame over `frame` whose pixels are
// `indexes`, row by row, in its own table `local` when one is given, coded
// pixel by pixel or, `byStrings`, as writers do.
QByteArray gifFile(const QSize& screen, const QRect& frame, int background, const QList<int>& indexes,
                   const QList<QRgb>& local = {}, bool byStrings = false)
{
    QByteArray bytes("GIF89a");
    le16(bytes, screen.width());
    le16(bytes, screen.height());
    bytes.append(char(0x81)); // a global table of four colours
    bytes.append(char(background));
    bytes.append('\0');
    appendRgb(bytes, Colours);
    bytes.append(',');
    le16(bytes, frame.x());
    le16(bytes, frame.y());
    le16(bytes, frame.width());
    le16(bytes, frame.height());
    bytes.append(local.isEmpty() ? '\0' : char(0x81));
    appendRgb(bytes, local);
    bytes.append('\2'); // code size
    const QByteArray codes = byStrings ? GifCodes::byStrings(indexes) : GifCodes::pixelByPixel(indexes);
    for (int at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        bytes.append(char(block.size()));
        bytes.append(block);
    }
    bytes.append('\0');
    bytes.append(';');
    return bytes;
}

QList<int> patternIndexes(const QRect& frame)
{
    QList<int> indexes;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            indexes.append(patternIndex(x, y));
    return indexes;
}

// An icon whose one directory entry gives the size `listed` (0 for 256)
// and the bits a pixel, and holds `entry`.
QByteArray iconOf(const QByteArray& entry, int listed, int bits)
{
    QByteArray bytes;
    le16(bytes, 0);
    le16(bytes, 1);
    le16(bytes, 1);
    bytes.append(char(listed));
    bytes.append(char(listed));
    bytes.append('\0');
    bytes.append('\0');
    le16(bytes, 1);
    le16(bytes, bits);
    le32(bytes, quint32(entry.size()));
    le32(bytes, 22);
    return bytes + entry;
}

QByteArray iconHolding(const QByteArray& png, int listed)
{
    return iconOf(png, listed, 32);
}

QByteArray ppm(const QImage& picture)
{
    QByteArray bytes("P6\n16 16\n255\n");
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const QRgb colour = picture.pixel(x, y);
            bytes.append(char(qRed(colour)));
            bytes.append(char(qGreen(colour)));
            bytes.append(char(qBlue(colour)));
        }
    }
    return bytes;
}

// An X bitmap: a set bit, least significant first, is black.
std::pair<QByteArray, QImage> xbm()
{
    QImage expected(Side, Side, QImage::Format_ARGB32);
    QByteArray bytes(
        "#define picture_width 16\n#define picture_height 16\nstatic unsigned char picture_bits[] = {\n");
    for (int y = 0; y < Side; ++y) {
        for (int half = 0; half < 2; ++half) {
            int value = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = half * 8 + bit;
                const bool black = patternIndex(x, y) % 2;
                value |= black ? 1 << bit : 0;
                expected.setPixel(x, y, black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
            bytes.append(QStringLiteral(" 0x%1,").arg(value, 2, 16, QLatin1Char('0')).toLatin1());
        }
        bytes.append('\n');
    }
    bytes.append("};\n");
    return { bytes, expected };
}

// The X bitmap's values as it writes them, after its opening brace.
QByteArray xbmValues(const QByteArray& bitmap)
{
    return bitmap.mid(bitmap.indexOf('{') + 1);
}

// The X bitmap with all its values on one line, the 21st of them from the
// 298th byte on: the reader reads a line 299 bytes at a time and passes
// over a value that does not end within one read.
QByteArray xbmOfOneLongLine(const QByteArray& bitmap)
{
    const QByteArray head = bitmap.left(bitmap.indexOf('{') + 1) + '\n';
    QByteArray line;
    const QList<QByteArray> values = xbmValues(bitmap).simplified().split(',');
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i == 20)
            line.append(QByteArray(297 - line.size(), ' '));
        line += values[i].trimmed() + (i + 1 < values.size() ? "," : "");
    }
    return head + line + '\n';
}

// The X bitmap with a 0x in a comment before its opening brace, which the
// reader takes as its first value.
QByteArray xbmWithAValueBeforeItsBrace(const QByteArray& bitmap)
{
    QByteArray bytes = bitmap;
    return bytes.insert(bytes.indexOf("static"), "/* 0x0f */\n");
}

// An icon holding one bitmap of `bits` bits a pixel: its header (its
// height doubled, as icons give it), the colour count and table, the lines,
// then the mask, empty for none.
QByteArray iconBitmap(int bits, quint32 coloursUsed, const QList<QRgb>& table, const QByteArray& lines,
                      const QByteArray& mask)
{
    QByteArray dib;
    le32(dib, 40);
    le32(dib, Side);
    le32(dib, Side * 2);
    le16(dib, 1);
    le16(dib, bits);
    le32(dib, 0);
    le32(dib, quint32(lines.size() + mask.size()));
    le32(dib, 0);
    le32(dib, 0);
    le32(dib, coloursUsed);
    le32(dib, 0);
    appendBgr0(dib, table);
    return iconOf(dib + lines + mask, Side, bits);
}

// A 4-bit icon bitmap of the pattern whose header counts 2^31 colours.
QByteArray iconCountingTooManyColours()
{
    QList<QRgb> table = Colours;
    while (table.size() < 16)
        table.append(qRgb(0, 0, 0));
    QByteArray lines;
    for (int y = Side - 1; y >= 0; --y)
        for (int x = 0; x < Side; x += 2)
            lines.append(char((patternIndex(x, y) << 4) | patternIndex(x + 1, y)));
    return iconBitmap(4, 0x80000000u, table, lines, QByteArray(Side * 4, '\0'));
}

// An X bitmap of the pattern, as X10 wrote them: a 16-bit word for every 16
// pixels.
QByteArray xbm10()
{
    QByteArray bytes(
        "#define picture_width 16\n#define picture_height 16\nstatic short picture_bits[] = {\n");
    for (int y = 0; y < Side; ++y) {
        int value = 0;
        for (int x = 0; x < Side; ++x)
            value |= patternIndex(x, y) % 2 ? 1 << x : 0;
        bytes.append(QStringLiteral(" 0x%1,").arg(value, 4, 16, QLatin1Char('0')).toLatin1());
    }
    bytes.append("};\n");
    return bytes;
}

// A one-bit BMP of a black and white picture in a table of those two
// colours, in either order.
QByteArray bmp1(const QImage& oneBit, const QList<QRgb>& table)
{
    QByteArray pixels;
    for (int y = Side - 1; y >= 0; --y) {
        QByteArray line(4, '\0');
        for (int x = 0; x < Side; ++x)
            if (oneBit.pixel(x, y) == table[1])
                line[x / 8] = char(line[x / 8] | (0x80 >> (x % 8)));
        pixels += line;
    }
    return bmpFile(Side, Side, 1, 0, table, pixels);
}

// An 8-bit BMP whose lines are stored top down, as a negative height says.
QByteArray bmp8TopDown(const QImage& indexed)
{
    QByteArray pixels;
    for (int y = 0; y < Side; ++y)
        pixels.append(reinterpret_cast<const char*>(indexed.constScanLine(y)), Side);
    return bmpFile(Side, -Side, 8, 0, indexed.colorTable(), pixels);
}

// A raw PBM: a set bit, the most significant first, is black.
QByteArray pbm(const QImage& oneBit)
{
    QByteArray bytes("P4\n# one bit\n16 16\n");
    for (int y = 0; y < Side; ++y) {
        QByteArray line(2, '\0');
        for (int x = 0; x < Side; ++x)
            if (qGray(oneBit.pixel(x, y)) < 128)
                line[x / 8] = char(line[x / 8] | (0x80 >> (x % 8)));
        bytes += line;
    }
    return bytes;
}

// A raw PGM of 8-bit samples.
QByteArray pgm(const QImage& grey)
{
    QByteArray bytes("P5 16 16 255\n");
    for (int y = 0; y < Side; ++y)
        bytes.append(reinterpret_cast<const char*>(grey.constScanLine(y)), Side);
    return bytes;
}

// A text PGM of 16-bit samples.
QByteArray pgmText(const QImage& grey)
{
    QByteArray bytes("P2\n16 16\n65535\n");
    for (int y = 0; y < Side; ++y) {
        QList<QByteArray> samples;
        for (int x = 0; x < Side; ++x)
            samples.append(QByteArray::number(qGray(grey.pixel(x, y)) * 257));
        bytes.append(samples.join(' ') + '\n');
    }
    return bytes;
}

// A text PBM, a digit a pixel: apart, as most writers put them, or
// without white space between them, as netpbm does, in lines of 70 digits
// at the most, a comment among them.
QByteArray pbmText(const QImage& oneBit, bool apart)
{
    QByteArray bytes("P1\n# one bit\n16 16\n");
    QByteArray digits;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            digits += qGray(oneBit.pixel(x, y)) < 128 ? '1' : '0';
    for (qsizetype at = 0; at < digits.size(); at += apart ? Side : 70) {
        const QByteArray line = digits.mid(at, apart ? Side : 70);
        if (!apart) {
            bytes += line + '\n';
            continue;
        }
        QList<QByteArray> spaced;
        for (const char digit : line)
            spaced.append(QByteArray(1, digit));
        bytes += spaced.join(' ') + '\n';
        if (at == 4 * Side)
            bytes += "# in the middle\n";
    }
    return bytes;
}

// A text PGM of 8-bit samples, a comment among them.
QByteArray pgmText255(const QImage& grey)
{
    QByteArray bytes("P2\n16 16\n255\n");
    for (int y = 0; y < Side; ++y) {
        QList<QByteArray> samples;
        for (int x = 0; x < Side; ++x)
            samples.append(QByteArray::number(qGray(grey.pixel(x, y))));
        bytes.append(samples.join(' ') + (y == 3 ? " # a comment\n" : "\n"));
    }
    return bytes;
}

// A text PPM of 8-bit samples.
QByteArray ppmText(const QImage& picture)
{
    QByteArray bytes("P3\n16 16\n255\n");
    for (int y = 0; y < Side; ++y) {
        QList<QByteArray> samples;
        for (int x = 0; x < Side; ++x) {
            const QRgb pixel = picture.pixel(x, y);
            for (const int sample : { qRed(pixel), qGreen(pixel), qBlue(pixel) })
                samples.append(QByteArray::number(sample));
        }
        bytes.append(samples.join(' ') + '\n');
    }
    return bytes;
}

// An 8-bit run-length BMP: a line of one run, then a move past the last
// line, after which the reader reads on at the last line; the file ends
// after the count of the next run, before its colour.
QByteArray bmpMovingPastTheTop()
{
    return bmpFile(Side, Side, 8, 1, Colours, QByteArray("\x10\x01\x00\x00\x00\x02\x00\x28\x05", 9));
}

// A damaged run-length BMP whose absolute run passes the end of a line:
// the reader cuts the run where the picture's last line in memory ends and
// reads what the file holds of the rest as codes. Here they lead it past
// the file's end: at 4 bits a pixel into an odd run, at 8 into a run whose
// value is missing, at whose place the reader writes what it last held.
QByteArray bmpRunPastTheLine(int bits)
{
    QByteArray data;
    if (bits == 4) {
        // 24 pixels, 12 bytes, from the bottom line's start: cut to 16, 8
        // bytes; the last four are an end of line and a run of 5 pixels, 4
        // bytes, of which the file holds the 2 of the end code.
        data.append("\0\x18", 2);
        for (int i = 0; i < 8; ++i)
            data.append(char((i % 4) << 4 | (i + 1) % 4));
        data.append("\0\0\0\5", 4);
    } else {
        // 40 pixels from the second line's start, 16 from the end: cut to
        // 32; the last 8 bytes end three lines and move, taking the end code
        // as the move's distances, and the odd byte after it as a run.
        data.append("\0\0\0\x28", 4);
        for (int i = 0; i < 32; ++i)
            data.append(char(i % 4));
        data.append("\0\0\0\0\0\0\0\2", 8);
    }
    data.append("\0\1", 2);
    if (bits == 8)
        data.append('\5');
    return bmpFile(Side, Side, bits, bits == 8 ? 1 : 2, Colours, data);
}

// An icon whose directory lists no entry, as a common writer makes one for
// a picture under 16 pixels.
QByteArray iconOfNoEntries()
{
    QByteArray bytes;
    for (const int value : { 0, 1, 0 })
        le16(bytes, value);
    return bytes;
}

// A GIF whose graphic control extension opens with an empty block, which
// the reader takes as the extension's fields and reads on: it skips the 4 x
// 4 frame that follows as the extension's next block and decodes the 40 x
// 24 frame after it, whose data is cut.
QByteArray gifHidingAFrame()
{
    QByteArray bytes("GIF89a");
    le16(bytes, 0);
    le16(bytes, 0);
    bytes.append(char(0x81));
    bytes.append('\0');
    bytes.append('\0');
    appendRgb(bytes, Colours);
    bytes.append("!\xF9", 2);
    bytes.append('\0');
    // Its first byte, ',', followed by the 44 bytes it says as a block
    // length: the rest of the descriptor, then 32 bytes of data.
    QByteArray shown(",");
    for (const int value : { 0, 0, 4, 4 })
        le16(shown, value);
    shown.append('\0');
    shown.append('\2');
    shown.append(char(32));
    shown.append(QByteArray(32, char(0x11)));
    shown.append('\0');
    Q_ASSERT(shown.size() == 1 + ',');
    bytes += shown;
    bytes.append('\0');
    bytes.append(',');
    for (const int value : { 0, 0, 40, 24 })
        le16(bytes, value);
    bytes.append('\0');
    bytes.append('\2');
    bytes.append(char(200));
    bytes.append(QByteArray(20, char(0x11)));
    return bytes;
}

// A 16-bit colour PNG of `width` x 1 pixels with a transparent colour, as
// converters write them: the reader decodes its 48-bit pixels into 64-bit
// ones, shifted and with what the memory held in the rest.
QByteArray png48Transparent(int width)
{
    QImage picture(width, 1, QImage::Format_RGBX64);
    for (int x = 0; x < width; ++x)
        picture.setPixel(x, 0, Colours[x % Colours.size()]);
    return pngWithChunk(encoded(picture, "PNG"), "tRNS", QByteArray("\1\1\2\2\3\3", 6));
}

// An X bitmap whose header gives that size, with a first line of bits.
QByteArray xbmAnnouncing(int width, int height)
{
    return QStringLiteral("#define big_width %1\n#define big_height %2\nstatic unsigned char big_bits[] = {\n"
                          " 0x00, 0xff,\n")
        .arg(width)
        .arg(height)
        .toLatin1();
}

PictureFixture imports(const char* name, const QByteArray& bytes, const QImage& pixels)
{
    PictureFixture fixture;
    fixture.name = name;
    fixture.bytes = bytes;
    fixture.outcome = PictureFixture::Imports;
    fixture.pixels = argb(pixels);
    return fixture;
}

// The file cut `missing` bytes before its end.
PictureFixture cutShort(const char* name, const QByteArray& bytes, int missing)
{
    PictureFixture fixture;
    fixture.name = name;
    fixture.bytes = bytes.left(bytes.size() - missing);
    fixture.outcome = PictureFixture::CutShort;
    return fixture;
}

PictureFixture refused(const char* name, const QByteArray& bytes, PictureFixture::Outcome outcome,
                       const QString& suffix = QString())
{
    PictureFixture fixture;
    fixture.name = name;
    fixture.bytes = bytes;
    fixture.outcome = outcome;
    fixture.suffix = suffix;
    return fixture;
}

PictureFixture tooLarge(const char* name, const QByteArray& bytes, QSize size, qint64 megabytes)
{
    PictureFixture fixture;
    fixture.name = name;
    fixture.bytes = bytes;
    fixture.outcome = PictureFixture::TooLarge;
    fixture.size = size;
    fixture.megabytes = megabytes;
    return fixture;
}

} // namespace

// A PNG whose header announces 1024 x 32767 pixels, just under what a
// picture may take at 32 bits a pixel: the header's bit depth and colour
// type out of range (149 and 81), or else its check failing; its image data
// a few bytes (68 bytes in all), or enough for that size at the tightest
// compression (junk all the same).
QByteArray pngDamagedHeader(bool outOfRange, bool dataEnough)
{
    const auto chunk = [](const QByteArray& type, const QByteArray& data, bool checked = true) {
        QByteArray bytes(4, '\0');
        qToBigEndian<quint32>(quint32(data.size()), bytes.data());
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(checked ? crc32(type + data) : crc32(type + data) ^ 1, crc.data());
        return bytes + type + data + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(1024, header.data());
    qToBigEndian<quint32>(32767, header.data() + 4);
    header[8] = char(outOfRange ? 149 : 8);
    header[9] = char(outOfRange ? 81 : 6);
    const QByteArray data
        = dataEnough ? QByteArray(1024 * 32767 * 4 / 1000, '\x5a') : qCompress(QByteArray(8, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header, outOfRange) + chunk("IDAT", data)
        + chunk("IEND", QByteArray());
}

// 112 bytes named .gif that open as no GIF does: otherwise a GIF of a
// 1024 x 32767 screen, which the reader the name picks decodes all the same.
QByteArray notAGif()
{
    QByteArray bytes("XIF89a");
    le16(bytes, 1024);
    le16(bytes, 32767);
    bytes.append("\x80\0\0", 3);
    bytes.append("\0\0\0\xff\xff\xff", 6);
    bytes.append(',');
    for (const int value : { 0, 0, 1, 1 })
        le16(bytes, value);
    bytes.append("\0\x02\x02\x44\x01\0;", 7);
    return bytes.leftJustified(112, '\0');
}

QString PictureFixture::refusal(const QString& fileName) const
{
    const QString file = QDir::toNativeSeparators(fileName);
    switch (outcome) {
    case CutShort:
        return QStringLiteral("The image %1 is cut short: the file ends before all of its pixels.").arg(file);
    case TooLarge:
        // In one pass, so that a file name "%1" stays as it is.
        return QStringLiteral(
                   "The image %1 is too large: its %2 x %3 pixels need %4 MB, more than the %5 MB a "
                   "picture may take.")
            .arg(file, QString::number(size.width()), QString::number(size.height()),
                 QString::number(megabytes), QString::number(QImageReader::allocationLimit()));
    case Misread:
        return QStringLiteral("The image %1 cannot be read faithfully: the image reader would not give "
                              "exactly the pixels the file holds.")
            .arg(file);
    case NoPicture:
        return QStringLiteral("The image %1 holds no picture: the file lists none.").arg(file);
    case Damaged:
        return QStringLiteral("The image %1 is damaged: its data cannot give all of the pixels its header "
                              "announces.")
            .arg(file);
    case HeaderRefused:
        return QStringLiteral("The image %1 is damaged: the image reader does not accept its header.")
            .arg(file);
    case Imports:
        break;
    }
    return QString();
}

QString PictureFixture::fileIn(const QString& dir, const QString& base, const QString& otherwise) const
{
    return QDir(dir).filePath(base + (suffix.isEmpty() ? otherwise : suffix));
}

QList<PictureFixture> pictureFixtures()
{
    const QImage indexed = indexedPicture();
    QList<QRgb> greys;
    for (const int level : { 0, 2, 5, 7 }) {
        const int channel = Palette::levelToChannel(level);
        greys.append(qRgb(channel, channel, channel));
    }
    const QImage grey = indexedPicture(greys).convertToFormat(QImage::Format_Grayscale8);
    const QImage oneBit
        = indexedPicture({ qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 255) })
              .convertToFormat(QImage::Format_Mono);
    const auto [runLength, runLengthPixels] = bmpRunLength();
    const QByteArray png = encoded(indexed, "PNG");
    const QRect whole(0, 0, Side, Side);
    const QByteArray gif = gifFile(whole.size(), whole, 0, patternIndexes(whole));
    // The frame in the middle of a screen twice its size, the rest of the
    // screen in the background colour.
    const QRect middle(4, 4, 8, 8);
    QImage framed(Side, Side, QImage::Format_ARGB32);
    framed.fill(Colours[3]);
    for (int y = 0; y < middle.height(); ++y)
        for (int x = 0; x < middle.width(); ++x)
            framed.setPixel(middle.x() + x, middle.y() + y, Colours[patternIndex(x, y)]);
    const auto [bitmap, bitmapPixels] = xbm();
    QImage rgb(Side, Side, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    // The frame in its own table, the colours in another order; around it
    // the screen holds nothing the file gives, so colour 0.
    const QList<QRgb> frameTable = { Colours[2], Colours[3], Colours[0], Colours[1] };
    QImage ownTable(Side, Side, QImage::Format_ARGB32);
    ownTable.fill(qRgb(0, 0, 0));
    for (int y = 0; y < middle.height(); ++y)
        for (int x = 0; x < middle.width(); ++x)
            ownTable.setPixel(middle.x() + x, middle.y() + y, frameTable[patternIndex(x, y)]);
    // A frame of no pixels in its own table: the screen holds nothing the
    // file gives, so colour 0 all over.
    QImage noFrame(Side, Side, QImage::Format_ARGB32);
    noFrame.fill(qRgb(0, 0, 0));
    const QByteArray iconMask(Side * 4, '\0');
    QByteArray notGif = gif;
    notGif[0] = 'X';
    QImage whiteCorner = indexedPicture(greys);
    whiteCorner.setPixel(Side - 1, Side - 1, 3);
    const QImage greyCorner = whiteCorner.convertToFormat(QImage::Format_Grayscale8);
    const QByteArray commented = "/* Created with GIMP */\n" + bitmap;
    const qsizetype values = bitmap.indexOf('{') + 1;
    const QByteArray png48 = pngWithChunk(encoded(indexed.convertToFormat(QImage::Format_RGBX64), "PNG"),
                                          "tRNS", QByteArray("\1\1\2\2\3\3", 6));
    using PictureForms::withIconEntryField;
    const QByteArray iconBitmap24 = iconBitmap(24, 0, {}, bgrLines(indexed), {});
    // Values written 0X, as C takes them too.
    const QByteArray capitalX = QByteArray(bitmap).replace("0x", "0X");
    QByteArray bothCases = bitmap;
    bool capital = false;
    for (qsizetype at = bothCases.indexOf("0x"); at >= 0; at = bothCases.indexOf("0x", at + 2)) {
        if (capital)
            bothCases[at + 1] = 'X';
        capital = !capital;
    }

    return {
        imports("BMP, 8-bit", bmp8(indexed), indexed),
        imports("BMP, 4-bit", bmp4(indexed), indexed),
        imports("BMP, 24-bit", bmp24(argb(indexed)), indexed),
        imports("BMP, run-length with skipped pixels", runLength, runLengthPixels),
        imports("PNG, palette", png, indexed),
        imports("PNG, grey", encoded(grey, "PNG"), grey),
        imports("PNG, one-bit", encoded(oneBit, "PNG"), oneBit),
        imports("GIF", gif, indexed),
        imports("GIF, screen larger than its frame", gifFile(whole.size(), middle, 3, patternIndexes(middle)),
                framed),
        imports("icon holding a PNG larger than it lists", iconHolding(png, 1), indexed),
        imports("PPM", ppm(indexed), indexed),
        imports("XBM", bitmap, bitmapPixels),
        imports("GIF, a frame in its own table on a larger screen",
                gifFile(whole.size(), middle, 3, patternIndexes(middle), frameTable), ownTable),
        imports("GIF, a frame in its own table on a larger screen, coded by strings",
                gifFile(whole.size(), middle, 3, patternIndexes(middle), frameTable, true), ownTable),
        imports("GIF, coded by strings", gifFile(whole.size(), whole, 0, patternIndexes(whole), {}, true), indexed),
        imports("BMP, a header of 116 bytes", bmpOddHeader(116, argb(indexed)), indexed),
        imports("icon, 32-bit bitmap without a mask", iconBitmap(32, 0, {}, bgrLines(indexed, 32), {}), indexed),
        imports("icon, 24-bit bitmap without a mask", iconBitmap(24, 0, {}, bgrLines(indexed), {}), indexed),
        imports("XBM opening with a comment", commented, bitmapPixels),
        imports("XBM named short", QByteArray(bitmap).replace("picture_", "short_"), bitmapPixels),
        // The reader splits a value between two of its reads of a long line,
        // and takes one written before the brace: both read as the file's
        // values all the same.
        imports("XBM of one line longer than the reader reads at once", xbmOfOneLongLine(bitmap), bitmapPixels),
        imports("XBM with a value before its brace", xbmWithAValueBeforeItsBrace(bitmap), bitmapPixels),
        imports("PGM, text", pgmText(greyCorner), greyCorner),
        imports("BMP, 1-bit", bmp1(oneBit, { qRgb(255, 255, 255), qRgb(0, 0, 0) }), oneBit),
        // The reader turns it so that its first colour is the lighter.
        imports("BMP, 1-bit, its first colour the darker",
                bmp1(oneBit, { qRgb(0, 0, 0), qRgb(255, 255, 255) }), oneBit),
        imports("BMP, 8-bit, top down", bmp8TopDown(indexed), indexed),
        imports("PBM", pbm(oneBit), oneBit),
        imports("PBM, text, its digits apart", pbmText(oneBit, true), oneBit),
        imports("PBM, text in netpbm's layout, its digits together", pbmText(oneBit, false), oneBit),
        imports("PPM, text", ppmText(indexed), indexed),
        imports("PGM, text of samples to 255", pgmText255(greyCorner), greyCorner),
        imports("PGM", pgm(greyCorner), greyCorner),
        imports("PNG, 16-bit RGB", encoded(indexed.convertToFormat(QImage::Format_RGBX64), "PNG"), indexed),
        // The decoder drops a transparency chunk of another length than the
        // colour type's, so the picture reads as if it had none.
        imports("PNG, 16-bit RGB with a malformed transparency chunk",
                pngWithChunk(encoded(indexed.convertToFormat(QImage::Format_RGBX64), "PNG"), "tRNS",
                             QByteArray(4, '\0')),
                indexed),
        imports("PNG, 16-bit grey with a malformed transparency chunk",
                pngWithChunk(encoded(grey.convertToFormat(QImage::Format_Grayscale16), "PNG"), "tRNS",
                          QByteArray(4, '\0')),
                grey),
        imports("XPM of 300 colours, as ppmtoxpm writes it", PictureForms::manyColourXpm(indexed, 300, false),
                indexed),
        imports("XPM of 300 colours, one of them none", PictureForms::manyColourXpm(indexed, 300, true),
                indexed),
        imports("XBM opening with a // comment", "// drawn by hand\n" + bitmap, bitmapPixels),
        imports("XBM whose leading comment holds a brace and a value", "/* {0x55, 0xaa} */\n" + bitmap,
                bitmapPixels),
        imports("XBM with the word short in a comment",
                QByteArray(bitmap).insert(bitmap.indexOf("static"), "/* short of nothing */\n"),
                bitmapPixels),
        imports("XBM with a value in a comment among its values",
                QByteArray(bitmap).insert(values, "/* 0x12, */"), bitmapPixels),
        imports("BMP, 32-bit, a v4 header with an alpha mask", PictureForms::bmp32WithAlphaMask(indexed, 108),
                indexed),
        imports("BMP, 32-bit, a v5 header with an alpha mask", PictureForms::bmp32WithAlphaMask(indexed, 124),
                indexed),
        imports("BMP, 1-bit, its last line's padding missing",
                bmp1(oneBit, { qRgb(255, 255, 255), qRgb(0, 0, 0) }).chopped(2), oneBit),
        // Fields of the entry that the reader, told the format, does not
        // read: it reads the bitmap or the PNG as any other.
        imports("icon, its entry's reserved byte set, a 24-bit bitmap",
                withIconEntryField(iconBitmap24, 3, 1, 1), indexed),
        imports("icon whose entry has two planes, a 24-bit bitmap", withIconEntryField(iconBitmap24, 4, 2, 2),
                indexed),
        imports("icon whose entry has 33 bits a pixel, a 24-bit bitmap",
                withIconEntryField(iconBitmap24, 6, 2, 33), indexed),
        imports("icon whose entry is stored in 39 bytes, a 24-bit bitmap",
                withIconEntryField(iconBitmap24, 8, 4, 39), indexed),
        imports("icon, its entry's reserved byte set, holding a PNG",
                withIconEntryField(iconHolding(png, Side), 3, 1, 1), indexed),
        imports("XBM written with 0X", capitalX, bitmapPixels),
        imports("XBM written with 0x and 0X in turn", bothCases, bitmapPixels),
        imports("GIF, a 0 x 0 frame in its own table", gifFile(whole.size(), QRect(), 3, {}, frameTable),
                noFrame),
        imports("GIF, a 0 x 0 frame in its own table at (5, 9)",
                gifFile(whole.size(), QRect(5, 9, 0, 0), 3, {}, frameTable), noFrame),

        cutShort("BMP, 8-bit, cut in its pixels", bmp8(indexed), 100),
        cutShort("BMP, 4-bit, cut in its last line", bmp4(indexed), 1),
        cutShort("BMP, 24-bit, cut in its pixels", bmp24(argb(indexed)), 300),
        cutShort("BMP, run-length, cut before its end", runLength, 3),
        cutShort("PNG, cut in its data", png, 20),
        cutShort("GIF, cut in its frame", gif, 40),
        cutShort("JPEG, cut in its scan", encoded(indexed, "JPG"), 4),
        cutShort("icon, its PNG cut", iconHolding(png, 0), 20),
        cutShort("PPM, cut in its pixels", ppm(indexed), 100),
        cutShort("XBM, cut in its bits", bitmap, 40),
        refused("GIF, a frame in its own table, its data ending early",
                gifFile(whole.size(), middle, 3, patternIndexes(middle).mid(0, 40), frameTable),
                PictureFixture::CutShort),
        cutShort("BMP, a header of 116 bytes, cut in its pixels", bmpOddHeader(116, argb(indexed)), 8),
        refused("BMP, run-length, a move past the last line, cut", bmpMovingPastTheTop(), PictureFixture::CutShort),
        refused("GIF, an empty block hiding a cut frame", gifHidingAFrame(), PictureFixture::CutShort),
        cutShort("XBM opening with a comment, cut in its bits", commented, 40),
        refused("BMP, 4-bit run-length, a run past its line read on as codes the file ends in",
                bmpRunPastTheLine(4), PictureFixture::CutShort),
        refused("BMP, 8-bit run-length, a run past its line read on as codes the file ends in",
                bmpRunPastTheLine(8), PictureFixture::CutShort),
        cutShort("icon, 24-bit bitmap, cut in its mask", iconBitmap(24, 0, {}, bgrLines(indexed), iconMask),
                 10),
        cutShort("icon, 32-bit bitmap, cut in its mask",
                 iconBitmap(32, 0, {}, bgrLines(indexed, 32), iconMask), 10),
        refused("icon of no entries", iconOfNoEntries(), PictureFixture::NoPicture),
        cutShort("XBM written with 0X, cut in its bits", capitalX, 40),
        cutShort("PGM, text, cut in its last number", pgmText(greyCorner), 2),
        cutShort("PGM, text, cut in its samples", pgmText(greyCorner), 200),
        cutShort("PPM, text, cut in its samples", ppmText(indexed), 300),
        cutShort("PGM, text of samples to 255, cut in its samples", pgmText255(greyCorner), 300),
        cutShort("PBM, text, cut in its digits", pbmText(oneBit, true), 100),
        cutShort("PBM, text in netpbm's layout, cut in its digits", pbmText(oneBit, false), 40),
        refused("PGM of its first two bytes", "P5", PictureFixture::CutShort),
        // Under the limit at the 32 bits a pixel grey counts for, over it at
        // 64: the decoder drops the chunk, so it is no transparent colour.
        // The end chunk is cut off.
        cutShort("PNG, 16-bit grey 5000 x 5000 with a malformed transparency chunk",
                 pngWithChunk(pngAnnouncing(grey.convertToFormat(QImage::Format_Grayscale16), 5000, 5000), "tRNS",
                              QByteArray(4, '\0')),
                 12),

        refused("PNG, 16-bit RGB with a transparent colour", png48, PictureFixture::Misread),
        refused("icon holding a 16-bit RGB PNG with a transparent colour", iconHolding(png48, Side),
                PictureFixture::Misread),
        refused("icon named .ico holding a 16-bit RGB PNG with a transparent colour",
                iconHolding(png48, Side), PictureFixture::Misread, QStringLiteral(".ico")),
        refused("PNG, 16-bit RGB 1 x 1 with a transparent colour", png48Transparent(1), PictureFixture::Misread),
        refused("PNG, 16-bit RGB 3 x 1 with a transparent colour", png48Transparent(3), PictureFixture::Misread),
        refused("icon, 4-bit bitmap counting 2^31 colours", iconCountingTooManyColours(), PictureFixture::Misread),
        refused("GIF named .gif without its signature", notGif, PictureFixture::Misread, QStringLiteral(".gif")),
        refused("112 bytes named .gif opening as no GIF, a screen just under the limit", notAGif(),
                PictureFixture::Misread, QStringLiteral(".gif")),
        refused("PNG of 68 bytes, its header's depth and colour type out of range, just under the limit",
                pngDamagedHeader(true, false), PictureFixture::HeaderRefused),
        refused("PNG of 68 bytes, its header failing its check, just under the limit",
                pngDamagedHeader(false, false), PictureFixture::Damaged),
        refused("PNG, its header's depth and colour type out of range, just under the limit",
                pngDamagedHeader(true, true), PictureFixture::HeaderRefused),
        refused("PNG, its header failing its check, just under the limit", pngDamagedHeader(false, true),
                PictureFixture::HeaderRefused),
        refused("PBM, text, a 2 among its digits", QByteArray(pbmText(oneBit, false)).replace(40, 1, "2"),
                PictureFixture::Damaged),
        refused("XBM of X10 words", xbm10(), PictureFixture::Misread),
        refused("XBM with a value that is not hex",
                QByteArray(bitmap).replace(bitmap.indexOf("0x", values) + 2, 1, "g"),
                PictureFixture::Misread),
        // An entry the reader takes for no icon when it looks at the content.
        refused("icon, its entry's reserved byte set, holding a 16-bit RGB PNG with a transparent colour",
                withIconEntryField(iconHolding(png48, Side), 3, 1, 1), PictureFixture::Misread),
        refused("icon whose entry has two planes, its 4-bit bitmap counting 2^31 colours",
                withIconEntryField(iconCountingTooManyColours(), 4, 2, 2), PictureFixture::Misread),
        refused("icon whose entry has 33 bits a pixel, its 4-bit bitmap counting 2^31 colours",
                withIconEntryField(iconCountingTooManyColours(), 6, 2, 33), PictureFixture::Misread),
        // The fill check finds no pixel left whole in these.
        refused("icon holding a 16-bit RGB PNG 1 x 1 with a transparent colour",
                iconHolding(png48Transparent(1), 1), PictureFixture::Misread),
        refused("icon holding a 16-bit RGB PNG 3 x 1 with a transparent colour",
                iconHolding(png48Transparent(3), 3), PictureFixture::Misread),

        // 6000 x 5593 takes 129 MB at 32 bits a pixel, over the limit, at
        // 8 bits or one bit a pixel far less.
        tooLarge("PNG, palette 6000 x 5593", pngAnnouncing(indexed, 6000, 5593), QSize(6000, 5593), 129),
        tooLarge("PNG, grey 6000 x 5593", pngAnnouncing(grey, 6000, 5593), QSize(6000, 5593), 129),
        tooLarge("PNG, one-bit 6000 x 5593", pngAnnouncing(oneBit, 6000, 5593), QSize(6000, 5593), 129),
        tooLarge("BMP, 8-bit 6000 x 5593", bmpFile(6000, 5593, 8, 0, Colours, QByteArray()),
                 QSize(6000, 5593), 129),
        // Both sides near the largest the header holds: the bytes it needs
        // pass what 64 bits count.
        tooLarge("PNG, 2^31 - 1 x 2^31 - 1", pngAnnouncing(rgb, INT_MAX, INT_MAX), QSize(INT_MAX, INT_MAX),
                 Q_INT64_C(17592186028033)),
        tooLarge("BMP, top down, 8-bit 6000 x 5593", bmpFile(6000, -5593, 8, 0, Colours, QByteArray()),
                 QSize(6000, 5593), 129),
        // The header says 1 x 8000; the screen is 8000 wide.
        tooLarge("GIF, screen 8000 x 0 over a 1 x 8000 frame",
                 gifFile(QSize(8000, 0), QRect(0, 0, 1, 8000), 0, {}), QSize(8000, 8000), 245),
        // 8193 x 4097 takes 129 MB at 32 bits a pixel.
        tooLarge("XBM 8193 x 4097", xbmAnnouncing(8193, 4097), QSize(8193, 4097), 129),
        // The directory says 256 x 256.
        tooLarge("icon holding an 8000 x 8000 PNG", iconHolding(pngAnnouncing(rgb, 8000, 8000), 0),
                 QSize(8000, 8000), 245),
    };
}

QString pixelDifference(const QImage& expected, const QImage& actual)
{
    if (expected.size() != actual.size())
        return QStringLiteral("size %1 x %2, expected %3 x %4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            const QRgb got = actual.pixel(x, y);
            if (want != got)
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(got, 8, 16, QLatin1Char('0'))
                    .arg(want, 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

void PictureBytes::le16(QByteArray& bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

void PictureBytes::le32(QByteArray& bytes, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
}
