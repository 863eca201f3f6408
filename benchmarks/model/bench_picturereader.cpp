// Times reading picture files for an import (PictureReader: the file's
// structure checked, the reader's result checked for pixels it left unset,
// or the picture made from the file's bytes where it holds them as they are)
// at the sizes given as arguments (default 2048x2048), in every format the
// importers take and the forms users bring: BMP of 24, 8, 4 and 1 bits and
// run-length coded of 8 and of 4 bits, GIF, JPEG in colour and grey, PNG of
// millions of colours, of 200 and of 16, grey and of one bit, PPM, PGM of
// samples to 255 and to 100, PBM, text PGM, PPM and PBM (netpbm's layout,
// its digits together), XBM, XPM of a colour table and of many colours;
// icons of a BMP and of a PNG entry from 16 to 256 pixels, each kind on a
// line of its own; and a set of small files in each of those formats.
//
// Each beside its floor, a plain QImageReader read of the same file, the
// reader told its format, so that it probes no other reader: what Qt
// itself does for the same picture, with none of our code; a small file
// read into memory at once first, as ours reads it. For an icon of a PNG
// entry, that entry decoded alone as a PNG, which ours does and Qt's icon
// reader does with more. Where ours makes the picture from the file's
// bytes (an uncompressed BMP, a raw PNM, an X bitmap's values), a plain
// read does more than ours, and the floor is the least work for those
// bytes instead, by this program's own code: lines of one or eight bits a
// pixel read by one read of the system straight into their places in the
// picture (lines that run bottom up each a part of that read, or read as
// they lie and their order turned, whichever a trial finds quicker); lines
// of 24 bits read a block at a time and made 32-bit pixels; an X bitmap
// read whole and its values taken. The plain read beside it is then a
// reference that ours must still not pass by more than the large files'
// goal. Where ours decodes the file itself and a plain read decodes pixel by
// pixel (a 4-bit or run-length BMP, a text PNM), the floor is this program's
// own decode of the file read at once: a loop that expands each line's
// nibbles, or follows the runs into a cleared picture, or reads the numbers
// into their places, in the reader's format; a text PBM in netpbm's layout,
// which the plain reader misreads, has no plain read beside it. Ours and
// the floor take turns, each first in every other, so that
// both meet the same load and warm memory alike; a run's time is the
// process's processor time, and a goal is judged on the median of the
// turns' ratios, each ours over the floor's run beside it.
// Every answer is compared with the plain reader's before anything is
// timed. The program ends with status 3 when a goal is not met (1 when a
// picture differs from the plain reader's).

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

#include "common/benchtimer.h"
#include "model/picturereader.h"

namespace {

// Runs of each side: enough for about half a second, so that the median of
// a quick read stands on many runs, and at least eleven of a slow one.
constexpr int LeastRuns = 11;
constexpr int MostRuns = 61;
constexpr double RunsMs = 500;
constexpr double LargeGoal = 1.2;
// Against the least work for a file whose pixels ours makes itself.
constexpr double MadeGoal = 2;
constexpr double IconGoal = 3;
// Against this program's own decode of a file the reader decodes pixel by
// pixel: ours follows the file through its layout's bounded reads, a window
// at a time, where the floor's loop runs over the file in memory.
constexpr double DecodedGoal = 2.5;
// A file read whole before it is decoded, by ours and by the floor.
constexpr qint64 SmallFileBytes = 64 * 1024;

// Smooth colours with some noise, as in a photograph: every colour in one
// case, 16 in another.
QImage picture(const QSize& size, int colours)
{
    QRandomGenerator random(quint32(size.width() * 3 + size.height() + colours));
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            if (colours <= 16) {
                const int pick = (x / 16 + y / 16) % colours;
                line[x] = qRgb(pick * 16, 255 - pick * 16, (pick * 80) % 256);
                continue;
            }
            const int noise = random.bounded(16);
            line[x] = qRgb((x * 255 / size.width() + noise) % 256, (y * 255 / size.height() + noise) % 256,
                           ((x + y) * 127 / size.width() + noise) % 256);
        }
    }
    return image;
}

void le16(QByteArray& bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

// A GIF of the picture in 256 greys of its green channel: codes nine bits
// wide, a clear code after every 254 of them so that the table never grows,
// as a simple writer does.
QByteArray gif(const QImage& picture)
{
    QByteArray bytes("GIF89a");
    le16(bytes, picture.width());
    le16(bytes, picture.height());
    bytes.append(char(0xF7));
    bytes.append('\0');
    bytes.append('\0');
    for (int i = 0; i < 256; ++i)
        bytes.append(QByteArray(3, char(i)));
    bytes.append(',');
    le16(bytes, 0);
    le16(bytes, 0);
    le16(bytes, picture.width());
    le16(bytes, picture.height());
    bytes.append('\0');
    bytes.append('\x08');
    QByteArray codes;
    quint32 pending = 0;
    int bits = 0;
    const auto put = [&](int code) {
        pending |= quint32(code) << bits;
        for (bits += 9; bits >= 8; bits -= 8, pending >>= 8)
            codes.append(char(pending & 0xFF));
    };
    int sinceClear = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (sinceClear++ % 254 == 0)
                put(256);
            put(qGreen(picture.pixel(x, y)));
        }
    }
    put(257);
    if (bits > 0)
        codes.append(char(pending & 0xFF));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        bytes.append(char(block.size()));
        bytes.append(block);
    }
    bytes.append('\0');
    bytes.append(';');
    return bytes;
}

QByteArray encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// A raw PGM of the grey picture's samples scaled to `maximum`, which Qt's
// writer does not make.
QByteArray pgm(const QImage& grey, int maximum)
{
    QByteArray bytes
        = QStringLiteral("P5\n%1 %2\n%3\n").arg(grey.width()).arg(grey.height()).arg(maximum).toLatin1();
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            bytes.append(char(line[x] * maximum / 255));
    }
    return bytes;
}

// A picture of `colours` colours from a table, in bands with some noise.
QImage paletted(const QSize& size, int colours)
{
    QRandomGenerator random(quint32(size.width() + colours));
    QImage image(size, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table.append(qRgb(i * 255 / colours, 255 - i * 255 / colours, (i * 37) % 256));
    image.setColorTable(table);
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            line[x] = uchar((x / 11 + y / 13 + random.bounded(4)) % colours);
    }
    return image;
}

// A colour picture of 1000 colours in blocks of 8 x 8 pixels, more than
// an XPM's reader takes into a colour table.
QImage manyColours(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int colour = (x / 8 + y / 8 * 7) % 1000;
            line[x] = qRgb(colour % 10 * 25, colour / 10 % 10 * 25, colour / 100 * 25);
        }
    }
    return image;
}

// A BMP of 4 or 8 bits a pixel of the indexed picture of at most 16 or
// 256 colours: its lines as they are (4 bits), or run-length coded as a
// simple writer codes them: a run of one value where two or more pixels
// share it, else the pixels as they are, three or more at once, each line
// ended and the bitmap after the last.
QByteArray indexedBmp(const QImage& indexed, int bits, bool runLength)
{
    const int width = indexed.width();
    const int height = indexed.height();
    QByteArray data;
    for (int y = height - 1; y >= 0; --y) {
        const uchar* line = indexed.constScanLine(y);
        if (!runLength) {
            QByteArray packed((width * bits + 31) / 32 * 4, '\0');
            for (int x = 0; x < width; ++x)
                packed[x / 2] = char(packed[x / 2] | (line[x] << (x % 2 ? 0 : 4)));
            data += packed;
            continue;
        }
        for (int x = 0; x < width;) {
            int run = 1;
            while (x + run < width && run < 255 && line[x + run] == line[x])
                ++run;
            int single = 0;
            while (x + single < width && single < 254
                   && !(x + single + 1 < width && line[x + single + 1] == line[x + single]))
                ++single;
            if (run >= 2 || single < 3) {
                data += char(run);
                data += char(bits == 8 ? line[x] : line[x] << 4 | line[x]);
                x += run;
                continue;
            }
            single &= ~1;
            data += '\0';
            data += char(single);
            QByteArray values;
            for (int i = 0; i < single; ++i) {
                if (bits == 8)
                    values += char(line[x + i]);
                else if (i % 2 == 0)
                    values += char(line[x + i] << 4);
                else
                    values.back() = char(values.back() | line[x + i]);
            }
            if (values.size() % 2)
                values += '\0';
            data += values;
            x += single;
        }
        data += QByteArray(2, '\0');
    }
    if (runLength)
        data += QByteArray("\0\1", 2);
    const int colours = 1 << bits;
    QByteArray bytes("BM");
    const auto le32 = [&](quint32 value) {
        le16(bytes, int(value & 0xFFFF));
        le16(bytes, int(value >> 16));
    };
    le32(quint32(14 + 40 + colours * 4 + data.size()));
    le32(0);
    le32(quint32(14 + 40 + colours * 4));
    le32(40);
    le32(quint32(width));
    le32(quint32(height));
    le16(bytes, 1);
    le16(bytes, bits);
    le32(runLength ? (bits == 8 ? 1 : 2) : 0);
    le32(quint32(data.size()));
    for (const quint32 value : { 2835u, 2835u, quint32(colours), 0u })
        le32(value);
    const QList<QRgb> table = indexed.colorTable();
    for (int i = 0; i < colours; ++i) {
        const QRgb colour = i < table.size() ? table.at(i) : 0;
        bytes += char(qBlue(colour));
        bytes += char(qGreen(colour));
        bytes += char(qRed(colour));
        bytes += '\0';
    }
    return bytes + data;
}

// A text PGM or PPM of samples to 255, or a text PBM of the one-bit
// picture, as netpbm writes them: numbers apart in lines of 70 characters
// at the most, a PBM's digits without space between them.
QByteArray textPnm(const QImage& picture, char type)
{
    QByteArray bytes
        = QStringLiteral("P%1\n%2 %3\n").arg(type).arg(picture.width()).arg(picture.height()).toLatin1();
    if (type != '1')
        bytes += "255\n";
    QByteArray line;
    const auto put = [&](const QByteArray& number, bool apart) {
        if (line.size() + number.size() + 1 > 70) {
            bytes += line + '\n';
            line.clear();
        }
        if (apart && !line.isEmpty())
            line += ' ';
        line += number;
    };
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (type == '1') {
                put(qGray(pixel) < 128 ? "1" : "0", false);
            } else if (type == '2') {
                put(QByteArray::number(qGray(pixel)), true);
            } else {
                for (const int sample : { qRed(pixel), qGreen(pixel), qBlue(pixel) })
                    put(QByteArray::number(sample), true);
            }
        }
    }
    return bytes + line + '\n';
}

struct File
{
    QString name;
    QString path;
    // The reader's name of its format.
    QByteArray format;
    // Whether ours makes the picture from the file's bytes (its lines as
    // they are, an X bitmap's values), for the floor to copy them.
    bool raw = false;
    // Whether our reader may refuse the picture (its reader allocates
    // pictures of many colours itself); measured when it reads it.
    bool mayBeRefused = false;
    // Reads of the file a run times, where one is too quick to time alone.
    int repeats = 1;
    // Whether the file is an icon of one PNG entry, after its directory.
    bool pngEntry = false;
    // Whether the least work is a decode of the file by this program's own
    // loop (a BMP of 4-bit pixels or run-length coded, a text PNM), where
    // a plain read does more than the least work.
    bool decoded = false;
    // Whether the plain reader misreads the file (a text PBM in netpbm's
    // layout, its digits together), so that ours is held to that decode
    // alone.
    bool plainMisreads = false;
};

// Every kind of file at one size, made of a photograph-like picture, and
// an icon of it where `icon`.
QList<File> written(const QTemporaryDir& dir, const QString& prefix, const QSize& size, bool icon)
{
    const QImage photo = picture(size, 1 << 24);
    const QImage drawn = picture(size, 16);
    const QImage indexed = photo.convertToFormat(QImage::Format_Indexed8);
    const QImage grey = photo.convertToFormat(QImage::Format_Grayscale8);
    const QImage oneBit = photo.convertToFormat(QImage::Format_Mono);
    const QImage drawnIndexed = drawn.convertToFormat(QImage::Format_Indexed8);
    struct Kind
    {
        QString name;
        QByteArray format;
        QByteArray bytes;
        bool raw = false;
        bool mayBeRefused = false;
        bool decoded = false;
        bool plainMisreads = false;
    };
    QList<Kind> kinds = {
        { "BMP", "bmp", encoded(photo, "BMP"), true },
        { "BMP, 8-bit", "bmp", encoded(indexed, "BMP"), true },
        { "BMP, 1-bit", "bmp", encoded(oneBit, "BMP"), true },
        { "GIF", "gif", gif(photo) },
        { "JPEG", "jpeg", encoded(photo, "JPG") },
        { "JPEG, grey", "jpeg", encoded(grey, "JPG") },
        { "PNG", "png", encoded(photo, "PNG") },
        { "PNG, 200 colours", "png", encoded(paletted(size, 200), "PNG") },
        { "PNG, 16 colours", "png", encoded(drawn.convertToFormat(QImage::Format_Indexed8), "PNG") },
        { "PNG, grey", "png", encoded(grey, "PNG") },
        { "PNG, 1-bit", "png", encoded(oneBit, "PNG") },
        { "PPM", "ppm", encoded(photo, "PPM"), true },
        { "PGM", "pgm", encoded(grey, "PGM"), true },
        { "PGM, maximum 100", "pgm", pgm(grey, 100) },
        { "PBM", "pbm", encoded(oneBit, "PBM"), true },
        { "XBM", "xbm", encoded(oneBit, "XBM"), true },
        { "XPM", "xpm", encoded(indexed, "XPM") },
        { "XPM, many colours", "xpm", encoded(manyColours(size), "XPM"), false, true },
        { "BMP, 4-bit", "bmp", indexedBmp(drawnIndexed, 4, false), false, false, true },
        { "BMP, run-length 8-bit", "bmp", indexedBmp(drawnIndexed, 8, true), false, false, true },
        { "BMP, run-length 4-bit", "bmp", indexedBmp(drawnIndexed, 4, true), false, false, true },
        { "PGM, text", "pgm", textPnm(grey, '2'), false, false, true },
        { "PPM, text", "ppm", textPnm(photo, '3'), false, false, true },
        { "PBM, text", "pbm", textPnm(oneBit, '1'), false, false, true, true },
    };
    if (icon)
        kinds.append({ "icon", "ico", encoded(photo, "ICO") });
    QList<File> files;
    for (const Kind& kind : kinds) {
        if (kind.bytes.isEmpty())
            continue;
        const QString path = dir.filePath(prefix + QString::number(files.size()));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(kind.bytes) != kind.bytes.size())
            continue;
        files.append({ kind.name, path, kind.format, kind.raw, kind.mayBeRefused, 1, false, kind.decoded,
                       kind.plainMisreads });
    }
    return files;
}

// A line of three bytes a pixel as opaque 32-bit pixels, blue first where
// `bgr`, else red first: four pixels from three little-endian words, or
// each pixel's word read big-endian from its first byte, four at a time
// while a fourth byte follows them; the last ones a byte at a time.
void fourFromThree(const uchar* in, QRgb* out, int width, bool bgr)
{
    int x = 0;
    if (bgr) {
        for (; x + 4 <= width; x += 4, in += 12) {
            const quint32 a = qFromLittleEndian<quint32>(in);
            const quint32 b = qFromLittleEndian<quint32>(in + 4);
            const quint32 c = qFromLittleEndian<quint32>(in + 8);
            out[x] = 0xff000000u | a;
            out[x + 1] = 0xff000000u | a >> 24 | b << 8;
            out[x + 2] = 0xff000000u | b >> 16 | c << 16;
            out[x + 3] = 0xff000000u | c >> 8;
        }
    } else {
        for (; x + 5 <= width; x += 4, in += 12)
            for (int i = 0; i < 4; ++i)
                out[x + i] = 0xff000000u | qFromBigEndian<quint32>(in + 3 * i) >> 8;
    }
    for (; x < width; ++x, in += 3)
        out[x] = bgr ? qRgb(in[2], in[1], in[0]) : qRgb(in[0], in[1], in[2]);
}

// Where the lines of a file that holds its pixels as they are lie, and the
// picture they make, its colour table set, its pixels not yet.
struct Lines
{
    qint64 start = 0;
    qint64 stride = 0;
    // One, eight or 24 bits a pixel, blue first where `bgr`.
    int bits = 0;
    bool bgr = false;
    bool bottomUp = false;
    QImage picture;
};

// The lines of an uncompressed BMP as the writer above makes them (an info
// header of 40 bytes, lines bottom up), from the file's first bytes.
Lines bmpLines(const uchar* bytes, qint64 size)
{
    if (size < 54)
        return Lines();
    Lines lines;
    lines.start = qFromLittleEndian<quint32>(bytes + 10);
    const int width = qFromLittleEndian<qint32>(bytes + 18);
    const int height = qFromLittleEndian<qint32>(bytes + 22);
    lines.bits = qFromLittleEndian<quint16>(bytes + 28);
    const int used = int(qFromLittleEndian<quint32>(bytes + 46));
    const int colours = lines.bits > 8 ? 0 : used ? used : 1 << lines.bits;
    lines.stride = ((qint64(width) * lines.bits + 31) / 32) * 4;
    lines.bgr = true;
    lines.bottomUp = true;
    if (width <= 0 || height <= 0 || 54 + colours * 4 > size)
        return Lines();
    lines.picture = QImage(width, height,
                           lines.bits == 1       ? QImage::Format_Mono
                               : lines.bits == 8 ? QImage::Format_Indexed8
                                                 : QImage::Format_RGB32);
    QList<QRgb> table(colours);
    for (int i = 0; i < colours; ++i)
        table[i] = qRgb(bytes[54 + i * 4 + 2], bytes[54 + i * 4 + 1], bytes[54 + i * 4]);
    lines.picture.setColorTable(table);
    return lines;
}

// The same for a raw PBM, PGM or PPM of 8-bit samples as the writer makes
// them: the header's numbers read.
Lines pnmLines(const uchar* bytes, qint64 size)
{
    qint64 at = 2;
    const auto number = [&] {
        while (at < size && std::isspace(bytes[at]))
            ++at;
        int value = 0;
        while (at < size && std::isdigit(bytes[at]))
            value = value * 10 + (bytes[at++] - '0');
        return value;
    };
    const char type = char(bytes[1]);
    const int width = number();
    const int height = number();
    if (type != '4')
        number();
    Lines lines;
    lines.start = at + 1;
    lines.bits = type == '4' ? 1 : type == '5' ? 8 : 24;
    lines.stride = (qint64(width) * lines.bits + 7) / 8;
    if (width <= 0 || height <= 0 || at >= size)
        return Lines();
    lines.picture = QImage(width, height,
                           lines.bits == 1       ? QImage::Format_Mono
                               : lines.bits == 8 ? QImage::Format_Grayscale8
                                                 : QImage::Format_RGB32);
    if (lines.bits == 1)
        lines.picture.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    return lines;
}

// Two ways to put lines that run bottom up in their places: a part of the
// read for each line, or the lines read as they lie and their order then
// turned in the picture. Which is the less work depends on how long a line
// is (a short one costs the system more a byte as a part of its own).
enum class BottomUp { LineParts, ReadThenTurn };

// Lines of one or eight bits a pixel, which the picture holds as the file
// does, read straight into their places: one read of the system, each
// part of it a run of lines that lie one after another in the file and in
// the picture, the whole file's lines where they run top down; where they
// run bottom up, a line a part, or read as they lie and turned. The bytes
// of the picture past what the file's lines fill are cleared. False where
// the file ends early.
bool readInPlace(QFile& file, QImage& picture, const Lines& lines, BottomUp way)
{
    const int height = picture.height();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    uchar* const bits = picture.bits();
    if (lines.bottomUp && way == BottomUp::ReadThenTurn && bytesPerLine == lines.stride) {
        const qint64 wanted = qint64(height) * bytesPerLine;
        if (pread(file.handle(), bits, size_t(wanted), off_t(lines.start)) != wanted)
            return false;
        for (int y = 0; y < height / 2; ++y)
            std::swap_ranges(bits + qsizetype(y) * bytesPerLine, bits + qsizetype(y + 1) * bytesPerLine,
                             bits + qsizetype(height - 1 - y) * bytesPerLine);
        return true;
    }
    std::vector<iovec> parts;
    for (int y = 0; y < height; ++y) {
        uchar* const line = bits + qsizetype(lines.bottomUp ? height - 1 - y : y) * bytesPerLine;
        if (!parts.empty() && static_cast<uchar*>(parts.back().iov_base) + parts.back().iov_len == line
            && bytesPerLine == lines.stride)
            parts.back().iov_len += size_t(lines.stride);
        else
            parts.push_back({ line, size_t(lines.stride) });
    }
    qint64 offset = lines.start;
    for (size_t first = 0; first < parts.size(); first += IOV_MAX) {
        const int count = int(std::min<size_t>(IOV_MAX, parts.size() - first));
        qint64 wanted = 0;
        for (int i = 0; i < count; ++i)
            wanted += qint64(parts[first + size_t(i)].iov_len);
        if (preadv(file.handle(), parts.data() + first, count, off_t(offset)) != wanted)
            return false;
        offset += wanted;
    }
    if (bytesPerLine > lines.stride) {
        for (int y = 0; y < height; ++y)
            std::memset(bits + qsizetype(y) * bytesPerLine + lines.stride, 0,
                        size_t(bytesPerLine - lines.stride));
    }
    return true;
}

// The lines' picture: where the picture holds them as the file does, read
// in place (readInPlace); else the file's lines read a block at a time into
// `block`, as many as fit in 64 kB, each made opaque 32-bit pixels in its
// place by this program's own loops.
QImage copiedLines(QFile& file, Lines lines, QByteArray& block, BottomUp way)
{
    QImage& picture = lines.picture;
    if (picture.isNull())
        return QImage();
    const int height = picture.height();
    const int width = picture.width();
    const qsizetype lineBytes = (qsizetype(width) * lines.bits + 7) / 8;
    if (lines.bits < 24 && lines.stride <= picture.bytesPerLine())
        return readInPlace(file, picture, lines, way) ? picture : QImage();
    const int perBlock = int(std::clamp<qint64>(64 * 1024 / lines.stride, 1, height));
    block.resize(qsizetype(perBlock) * lines.stride);
    if (!file.seek(lines.start))
        return QImage();
    uchar* bits = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    for (int first = 0; first < height; first += perBlock) {
        const int count = std::min(perBlock, height - first);
        const qint64 wanted = qint64(count) * lines.stride;
        if (file.read(block.data(), wanted) != wanted)
            return QImage();
        for (int i = 0; i < count; ++i) {
            const int y = lines.bottomUp ? height - 1 - first - i : first + i;
            const auto* in = reinterpret_cast<const uchar*>(block.constData()) + qsizetype(i) * lines.stride;
            uchar* out = bits + qsizetype(y) * bytesPerLine;
            if (lines.bits == 24)
                fourFromThree(in, reinterpret_cast<QRgb*>(out), width, lines.bgr);
            else
                std::memcpy(out, in, size_t(lineBytes));
        }
    }
    return picture;
}

// The same for an X bitmap as the writer makes them: its two numbers read
// from the ends of its first two lines, then every value after the opening
// brace, 0x and two digits, taken into the next byte of the picture.
QImage copiedXbm(const uchar* bytes, qint64 size)
{
    const uchar* end = bytes + size;
    const auto lineEnd = [&](const uchar* from) {
        const void* found = std::memchr(from, '\n', size_t(end - from));
        return found ? static_cast<const uchar*>(found) : end;
    };
    const auto lastNumber = [](const uchar* from, const uchar* to) {
        const uchar* start = to;
        while (start > from && std::isdigit(start[-1]))
            --start;
        int value = 0;
        for (; start < to; ++start)
            value = value * 10 + (*start - '0');
        return value;
    };
    const uchar* first = lineEnd(bytes);
    const uchar* second = first < end ? lineEnd(first + 1) : end;
    const int width = lastNumber(bytes, first);
    const int height = first < end ? lastNumber(first + 1, second) : 0;
    const void* brace = std::memchr(bytes, '{', size_t(size));
    if (width <= 0 || height <= 0 || !brace)
        return QImage();
    static const auto digits = [] {
        std::array<uchar, 256> values {};
        for (int i = 0; i < 10; ++i)
            values[size_t('0' + i)] = uchar(i);
        for (int i = 0; i < 6; ++i)
            values[size_t('a' + i)] = values[size_t('A' + i)] = uchar(10 + i);
        return values;
    }();
    QImage picture(width, height, QImage::Format_MonoLSB);
    picture.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    const qsizetype lineBytes = (width + 7) / 8;
    const qsizetype bytesPerLine = picture.bytesPerLine();
    uchar* line = picture.bits();
    qsizetype x = 0;
    int y = 0;
    for (const uchar* at = static_cast<const uchar*>(brace); at + 2 < end && y < height; ++at) {
        if (*at != 'x')
            continue;
        line[x] = uchar(digits[at[1]] << 4 | digits[at[2]]);
        at += 2;
        if (++x == lineBytes) {
            x = 0;
            ++y;
            line += bytesPerLine;
        }
    }
    return y == height ? picture : QImage();
}

// The floor's picture of a file whose pixels ours makes from its bytes:
// its lines put in place (copiedLines), those that run bottom up the given
// way, or, of an X bitmap, the file read whole and its values taken;
// `buffer` kept from one run to the next, so that its pages are the
// process's already.
QImage copied(const QString& path, QByteArray& buffer, BottomUp way = BottomUp::LineParts)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 2)
        return QImage();
    buffer.resize(std::min<qint64>(file.size(), 4096));
    if (file.read(buffer.data(), buffer.size()) != buffer.size())
        return QImage();
    const auto* head = reinterpret_cast<const uchar*>(buffer.constData());
    if (head[0] == 'B')
        return copiedLines(file, bmpLines(head, buffer.size()), buffer, way);
    if (head[0] == 'P')
        return copiedLines(file, pnmLines(head, buffer.size()), buffer, way);
    buffer.resize(file.size());
    if (!file.seek(0) || file.read(buffer.data(), buffer.size()) != buffer.size())
        return QImage();
    return copiedXbm(reinterpret_cast<const uchar*>(buffer.constData()), buffer.size());
}

// A BMP of 4 bits a pixel or run-length coded, as indexedBmp writes it,
// decoded into a cleared picture of 8-bit indexes, as the reader decodes
// it, by this program's own loop.
QImage decodedBmp(const uchar* bytes, qint64 size)
{
    if (size < 54)
        return QImage();
    const qint64 offset = qFromLittleEndian<quint32>(bytes + 10);
    const int width = qFromLittleEndian<qint32>(bytes + 18);
    const int height = qFromLittleEndian<qint32>(bytes + 22);
    const int bits = qFromLittleEndian<quint16>(bytes + 28);
    const quint32 compression = qFromLittleEndian<quint32>(bytes + 30);
    const int colours = 1 << bits;
    if (width <= 0 || height <= 0 || (bits != 4 && bits != 8) || offset > size || 54 + colours * 4 > size)
        return QImage();
    QImage picture(width, height, QImage::Format_Indexed8);
    QList<QRgb> table(colours);
    for (int i = 0; i < colours; ++i)
        table[i] = qRgb(bytes[54 + i * 4 + 2], bytes[54 + i * 4 + 1], bytes[54 + i * 4]);
    picture.setColorTable(table);
    uchar* const pixels = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    const uchar* at = bytes + offset;
    const uchar* const end = bytes + size;
    if (compression == 0) {
        const qint64 stride = (qint64(width) * 4 + 31) / 32 * 4;
        if (offset + stride * height > size)
            return QImage();
        for (int y = 0; y < height; ++y) {
            const uchar* in = at + qsizetype(height - 1 - y) * stride;
            uchar* out = pixels + qsizetype(y) * bytesPerLine;
            int x = 0;
            for (; x + 2 <= width; x += 2, ++in) {
                out[x] = *in >> 4;
                out[x + 1] = *in & 15;
            }
            if (x < width)
                out[x] = *in >> 4;
        }
        return picture;
    }
    const bool eight = bits == 8;
    std::memset(pixels, 0, size_t(picture.sizeInBytes()));
    int x = 0;
    int line = 0;
    uchar* out = pixels + qsizetype(height - 1) * bytesPerLine;
    while (end - at >= 2 && line < height) {
        const int count = at[0];
        const int code = at[1];
        at += 2;
        if (count > 0) {
            const int n = std::min(count, width - x);
            if (eight) {
                std::memset(out + x, code, size_t(n));
            } else {
                for (int i = 0; i < n; ++i)
                    out[x + i] = uchar(i % 2 ? code & 15 : code >> 4);
            }
            x += n;
        } else if (code == 0 || code == 2) {
            if (code == 2) {
                if (end - at < 2)
                    return QImage();
                x += at[0];
                line += at[1];
                at += 2;
            } else {
                x = 0;
                ++line;
            }
            if (line < height)
                out = pixels + qsizetype(height - 1 - line) * bytesPerLine;
        } else if (code == 1) {
            break;
        } else {
            const int data = eight ? code : (code + 1) / 2;
            if (end - at < data)
                return QImage();
            const int n = std::min(code, width - x);
            if (eight) {
                std::memcpy(out + x, at, size_t(n));
            } else {
                for (int i = 0; i < n; ++i)
                    out[x + i] = uchar(i % 2 ? at[i / 2] & 15 : at[i / 2] >> 4);
            }
            x += n;
            at += data + data % 2;
        }
    }
    return picture;
}

// A text PBM, PGM or PPM as textPnm writes it, its numbers read by this
// program's own loop into a picture of the reader's format: one bit a
// pixel, 8-bit grey or opaque 32-bit colour.
QImage decodedTextPnm(const uchar* bytes, qint64 size)
{
    const uchar* at = bytes + 2;
    const uchar* const end = bytes + size;
    const auto number = [&] {
        while (at < end && (*at == ' ' || *at == '\n'))
            ++at;
        int value = 0;
        while (at < end && uchar(*at - '0') < 10)
            value = value * 10 + (*at++ - '0');
        return value;
    };
    const char type = char(bytes[1]);
    const int width = number();
    const int height = number();
    if (type != '1')
        number();
    if (width <= 0 || height <= 0)
        return QImage();
    if (type == '1') {
        QImage picture(width, height, QImage::Format_Mono);
        picture.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
        picture.fill(0);
        for (int y = 0; y < height; ++y) {
            uchar* out = picture.scanLine(y);
            for (int x = 0; x < width; ++at) {
                if (at == end)
                    return QImage();
                if (*at == '1')
                    out[x >> 3] = uchar(out[x >> 3] | (0x80 >> (x & 7)));
                x += *at == '0' || *at == '1';
            }
        }
        return picture;
    }
    QImage picture(width, height, type == '2' ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        uchar* out = picture.scanLine(y);
        if (type == '2') {
            for (int x = 0; x < width; ++x)
                out[x] = uchar(number());
            continue;
        }
        auto* rgb = reinterpret_cast<QRgb*>(out);
        for (int x = 0; x < width; ++x) {
            const int red = number();
            const int green = number();
            rgb[x] = qRgb(red, green, number());
        }
    }
    return at <= end ? picture : QImage();
}

// The floor of a file whose pixels the reader decodes one by one where no
// plain read is the least work: the file read at once into `buffer`, kept
// from one run to the next, and decoded by this program's own loop.
QImage decoded(const QString& path, QByteArray& buffer)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 2)
        return QImage();
    buffer.resize(file.size());
    if (file.read(buffer.data(), buffer.size()) != buffer.size())
        return QImage();
    const auto* bytes = reinterpret_cast<const uchar*>(buffer.constData());
    return bytes[0] == 'B' ? decodedBmp(bytes, buffer.size()) : decodedTextPnm(bytes, buffer.size());
}

// An icon of one entry holding the PNG, as icon editors store large ones.
QByteArray iconHoldingPng(const QImage& picture)
{
    const QByteArray png = encoded(picture, "PNG");
    QByteArray bytes;
    for (const int value : { 0, 1, 1 })
        le16(bytes, value);
    // The directory gives 256 as 0.
    bytes.append(char(picture.width() & 0xFF));
    bytes.append(char(picture.height() & 0xFF));
    bytes.append('\0');
    bytes.append('\0');
    le16(bytes, 1);
    le16(bytes, 32);
    for (const qsizetype value : { png.size(), qsizetype(22) }) {
        le16(bytes, int(value & 0xFFFF));
        le16(bytes, int(value >> 16));
    }
    return bytes + png;
}

// An icon of each entry and side, written to `dir`.
QList<File> writtenIcons(const QTemporaryDir& dir)
{
    QList<File> files;
    for (const bool png : { false, true }) {
        for (const int side : { 16, 32, 48, 64, 128, 256 }) {
            const QImage photo = picture(QSize(side, side), 1 << 24);
            const QByteArray bytes = png ? iconHoldingPng(photo) : encoded(photo, "ICO");
            const QString path = dir.filePath(QStringLiteral("entry%1-%2").arg(png).arg(side));
            QFile file(path);
            if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                continue;
            // About as many pixels a run at every side.
            const int repeats = std::max(10, 100 * 48 * 48 / (side * side));
            files.append({ QStringLiteral("icon, %1 entry %2x%2").arg(png ? "PNG" : "BMP").arg(side), path,
                           "ico", false, false, repeats, png });
        }
    }
    return files;
}

// A line beside a reference that does more than ours, with a goal ours
// must meet all the same, judged as reportGoalInTurn judges; whether it is
// met.
bool reportBeside(const QString& name, const BenchTimer::Pair& times, double goal)
{
    const bool met = times.ratioMedian <= goal;
    std::printf("%-46s %9.3f ms   reference %9.3f ms   ratio %6.2f   goal: within %gx (%s)\n",
                name.toLocal8Bit().constData(), times.oursMedian, times.floorMedian, times.ratioMedian, goal,
                met ? "met" : "NOT met");
    std::fflush(stdout);
    return met;
}

// Ours and the floor in turn, as `runs` pairs of runs, each run's time the
// work the process did in it: on a loaded machine a run waits for a core
// as long as the scheduler pleases, which says nothing of the reads.
BenchTimer::Pair inTurn(int runs, const std::function<void()>& ours, const std::function<void()>& floor)
{
    return BenchTimer::bestInTurn(runs, ours, floor, {}, {}, BenchTimer::Clock::ProcessCpu);
}

// The plain reader's picture, the reader told the file's format: the
// floor. A small file is read into memory at once and decoded from there,
// which spares the reader's many small reads of it; a larger one the
// reader reads from the file a block at a time, which spares the faults of
// memory as large as the file.
QImage plainRead(const File& file)
{
    QFile in(file.path);
    if (!in.open(QIODevice::ReadOnly))
        return QImage();
    if (in.size() > SmallFileBytes)
        return QImageReader(&in, file.format).read();
    QBuffer bytes;
    bytes.setData(in.readAll());
    bytes.open(QIODevice::ReadOnly);
    return QImageReader(&bytes, file.format).read();
}

// The floor of an icon of a PNG entry, where Qt's icon reader does more
// than ours, which reads the entry as the PNG it is: the file read, and the
// entry after its directory decoded as a PNG.
QImage pngEntryRead(const File& file)
{
    QFile icon(file.path);
    if (!icon.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray bytes = icon.readAll();
    constexpr qsizetype Directory = 22;
    QBuffer png;
    png.setData(QByteArray::fromRawData(bytes.constData() + Directory, bytes.size() - Directory));
    png.open(QIODevice::ReadOnly);
    return QImageReader(&png, "png").read();
}

// The same format and pixels.
bool same(const QImage& a, const QImage& b)
{
    return a.format() == b.format()
        && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// The files whose picture ours reads as the plain reader does; those ours
// may refuse and does are left out with a note. False when a picture
// differs from the plain reader's.
bool readAlike(QList<File>& files)
{
    QByteArray buffer;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const File& file = files.at(i);
        const QImage ours = PictureReader(file.path).read();
        if (file.plainMisreads) {
            if (ours.isNull() || !same(ours, decoded(file.path, buffer))) {
                std::printf("%s (%s): not the picture its digits give\n", qPrintable(file.name),
                            qPrintable(QFileInfo(file.path).fileName()));
                return false;
            }
            continue;
        }
        const QImage plain = plainRead(file);
        if (ours.isNull() && !plain.isNull() && file.mayBeRefused) {
            std::printf("%s (%s): refused by our reader; not measured\n", qPrintable(file.name),
                        qPrintable(QFileInfo(file.path).fileName()));
            files.removeAt(i--);
            continue;
        }
        if (!same(ours, plain) || (file.raw && !same(copied(file.path, buffer), plain))
            || (file.decoded && !same(decoded(file.path, buffer), plain))
            || (file.raw && !same(copied(file.path, buffer, BottomUp::ReadThenTurn), plain))
            || (file.pngEntry && !same(pngEntryRead(file), plain))) {
            std::printf("%s (%s): not the plain reader's picture\n", qPrintable(file.name),
                        qPrintable(QFileInfo(file.path).fileName()));
            return false;
        }
    }
    return true;
}

// An odd count of runs for work that once took `ms`.
int runsFor(double ms)
{
    const int runs = std::clamp(int(RunsMs / std::max(ms, 0.001)), LeastRuns, MostRuns);
    return runs | 1;
}

// The way of putting a raw file's lines in place (BottomUp) that takes
// the less time, from runs of each in turn, before ours is timed beside it.
BottomUp quickerWay(const File& file, QByteArray& buffer, int runs)
{
    volatile qint64 sink = 0;
    const BenchTimer::Pair times = BenchTimer::bestInTurn(
        runs, [&] { sink = sink + copied(file.path, buffer, BottomUp::LineParts).sizeInBytes(); },
        [&] { sink = sink + copied(file.path, buffer, BottomUp::ReadThenTurn).sizeInBytes(); }, {}, {},
        BenchTimer::Clock::ProcessCpu);
    return times.ratioMedian <= 1 ? BottomUp::LineParts : BottomUp::ReadThenTurn;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QList<QSize> sizes = BenchTimer::sizes(argc, argv, { QSize(2048, 2048) });
    QTemporaryDir dir;
    volatile qint64 sink = 0;
    QStringList unmet;
    QByteArray buffer;
    for (const QSize& size : sizes) {
        QList<File> files
            = written(dir, QStringLiteral("large%1x%2-").arg(size.width()).arg(size.height()), size, false);
        if (!readAlike(files))
            return 1;
        for (const File& file : files) {
            const QString name
                = QStringLiteral("%1 %2x%3").arg(file.name).arg(size.width()).arg(size.height());
            const std::function<void()> ours = [&] {
                sink = sink + PictureReader(file.path).read().sizeInBytes();
            };
            const std::function<void()> read = [&] {
                sink = sink + plainRead(file).sizeInBytes();
            };
            const int runs = runsFor(BenchTimer::onceMs(ours));
            if (file.decoded) {
                const BenchTimer::Pair least
                    = inTurn(runs, ours, [&] { sink = sink + decoded(file.path, buffer).sizeInBytes(); });
                if (!BenchTimer::reportGoalInTurn(name + QStringLiteral(", least work"), least, DecodedGoal))
                    unmet.append(name);
                if (!file.plainMisreads
                    && !reportBeside(QStringLiteral("  beside a plain read"), inTurn(runs, ours, read),
                                     LargeGoal))
                    unmet.append(name + QStringLiteral(" beside a plain read"));
                continue;
            }
            if (!file.raw) {
                if (!BenchTimer::reportGoalInTurn(name, inTurn(runs, ours, read), LargeGoal))
                    unmet.append(name);
                continue;
            }
            const BottomUp way = quickerWay(file, buffer, runs);
            const BenchTimer::Pair least
                = inTurn(runs, ours, [&] { sink = sink + copied(file.path, buffer, way).sizeInBytes(); });
            if (!BenchTimer::reportGoalInTurn(name + QStringLiteral(", least work"), least, MadeGoal))
                unmet.append(name);
            if (!reportBeside(QStringLiteral("  beside a plain read"), inTurn(runs, ours, read), LargeGoal))
                unmet.append(name + QStringLiteral(" beside a plain read"));
        }
    }

    // Icons, each kind of entry and size on its own, read over and over:
    // the whole file followed, which a plain read does not; one of a PNG
    // entry beside that entry decoded alone.
    QList<File> icons = writtenIcons(dir);
    if (!readAlike(icons))
        return 1;
    for (const File& file : icons) {
        const int repeats = file.repeats;
        const BenchTimer::Pair times = inTurn(
            LeastRuns,
            [&] {
                for (int i = 0; i < repeats; ++i)
                    sink = sink + PictureReader(file.path).read().sizeInBytes();
            },
            [&] {
                for (int i = 0; i < repeats; ++i)
                    sink = sink + (file.pngEntry ? pngEntryRead(file) : plainRead(file)).sizeInBytes();
            });
        const QString name = QStringLiteral("%1 x %2").arg(file.name).arg(repeats);
        if (!BenchTimer::reportGoalInTurn(name, times, IconGoal))
            unmet.append(name);
    }

    // Small files, 100 of each size in every format; a text PBM, which the
    // plain reader misreads, beside this program's decode of it.
    QList<File> small;
    for (const int side : { 16, 32, 48 })
        small += written(dir, QStringLiteral("small%1-").arg(side), QSize(side, side), true);
    if (!readAlike(small))
        return 1;
    const BenchTimer::Pair times = inTurn(
        LeastRuns,
        [&] {
            for (int i = 0; i < 100; ++i)
                for (const File& file : small)
                    sink = sink + PictureReader(file.path).read().sizeInBytes();
        },
        [&] {
            for (int i = 0; i < 100; ++i)
                for (const File& file : small)
                    sink = sink
                        + (file.plainMisreads ? decoded(file.path, buffer) : plainRead(file)).sizeInBytes();
        });
    const QString name = QStringLiteral("small files of every kind, %1 files x 100").arg(small.size());
    if (!BenchTimer::reportGoalInTurn(name, times, IconGoal))
        unmet.append(name);

    if (unmet.isEmpty()) {
        std::printf("every goal met (medians of the ratios of %d turns at the least)\n", LeastRuns);
        return 0;
    }
    std::printf("goals NOT met (medians of the ratios of %d turns at the least): %s\n", LeastRuns,
                qPrintable(unmet.join(QStringLiteral("; "))));
    return 3;
}
