// Times reading picture files for an import (PictureReader: the file's
// structure checked, the reader's result checked for pixels it left unset,
// or the picture made from the file's bytes where it holds them as they are)
// at the sizes given as arguments (default 2048x2048), in every format the
// importers take and the forms users bring: BMP of 24, 8 and 1 bits, GIF,
// JPEG in colour and grey, PNG of millions of colours, of 200 and of 16, grey
// and of one bit, PPM, PGM of samples to 255 and to 100, PBM, XBM, XPM of a
// colour table and of many colours; and a set of small icons in each of
// those formats and as icons.
//
// Each beside its floor, a plain QImageReader read of the same file told its
// format, so that it reads the file once and probes no other reader: what
// Qt itself does for the same picture, with none of our code. Where ours
// makes the picture from the file's bytes (an uncompressed BMP, a raw PNM),
// it does less than that read; a line beside it then compares it with the
// least work for those bytes, the lines copied by this program's own loop,
// as a reference. Ours and the floor take turns, so that both meet the same
// load and warm memory alike; a goal is judged on the median of their runs.
// The program ends with status 3 when a goal is not met (1 when a picture
// differs from the plain reader's).

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>

#include "common/benchtimer.h"
#include "model/picturereader.h"

namespace {

// Runs of each side: enough for about half a second, so that the median of
// a quick read stands on many runs, and at least eleven of a slow one.
constexpr int LeastRuns = 11;
constexpr int MostRuns = 61;
constexpr double RunsMs = 500;
constexpr double LargeGoal = 1.2;
constexpr double IconGoal = 3;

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

struct File
{
    QString name;
    QString path;
    // The reader's name of its format.
    QByteArray format;
    // Whether the file holds its pixels as they are, for the reference to
    // copy.
    bool raw = false;
    // Whether our reader may refuse the picture (its reader allocates
    // pictures of many colours itself); measured when it reads it.
    bool mayBeRefused = false;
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
    struct Kind
    {
        QString name;
        QByteArray format;
        QByteArray bytes;
        bool raw = false;
        bool mayBeRefused = false;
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
        { "XBM", "xbm", encoded(oneBit, "XBM") },
        { "XPM", "xpm", encoded(indexed, "XPM") },
        { "XPM, many colours", "xpm", encoded(manyColours(size), "XPM"), false, true },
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
        files.append({ kind.name, path, kind.format, kind.raw, kind.mayBeRefused });
    }
    return files;
}

// The reference's picture of an uncompressed BMP as the writer above makes
// them (an info header of 40 bytes, lines bottom up): the table and the
// lines copied by this program's own loops.
QImage copiedBmp(const uchar* bytes, qint64 size)
{
    if (size < 54)
        return QImage();
    const qint64 offset = qFromLittleEndian<quint32>(bytes + 10);
    const int width = qFromLittleEndian<qint32>(bytes + 18);
    const int height = qFromLittleEndian<qint32>(bytes + 22);
    const int bits = qFromLittleEndian<quint16>(bytes + 28);
    const int used = int(qFromLittleEndian<quint32>(bytes + 46));
    const int colours = bits > 8 ? 0 : used ? used : 1 << bits;
    const qint64 stride = ((qint64(width) * bits + 31) / 32) * 4;
    if (width <= 0 || height <= 0 || offset + stride * height > size || 54 + colours * 4 > size)
        return QImage();
    QImage picture(width, height,
                   bits == 1       ? QImage::Format_Mono
                       : bits == 8 ? QImage::Format_Indexed8
                                   : QImage::Format_RGB32);
    QList<QRgb> table(colours);
    for (int i = 0; i < colours; ++i)
        table[i] = qRgb(bytes[54 + i * 4 + 2], bytes[54 + i * 4 + 1], bytes[54 + i * 4]);
    picture.setColorTable(table);
    uchar* out = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    for (int y = 0; y < height; ++y, out += bytesPerLine) {
        const uchar* in = bytes + offset + (height - 1 - y) * stride;
        if (bits == 24) {
            auto* pixels = reinterpret_cast<QRgb*>(out);
            for (int x = 0; x < width; ++x, in += 3)
                pixels[x] = qRgb(in[2], in[1], in[0]);
        } else {
            std::memcpy(out, in, size_t((width * bits + 7) / 8));
        }
    }
    return picture;
}

// The same for a raw PBM, PGM or PPM of 8-bit samples as the writer makes
// them: the header's numbers read, the lines copied.
QImage copiedPnm(const uchar* bytes, qint64 size)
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
    ++at;
    const int bits = type == '4' ? 1 : type == '5' ? 8 : 24;
    const qint64 line = (qint64(width) * bits + 7) / 8;
    if (width <= 0 || height <= 0 || at + line * height > size)
        return QImage();
    QImage picture(width, height,
                   bits == 1       ? QImage::Format_Mono
                       : bits == 8 ? QImage::Format_Grayscale8
                                   : QImage::Format_RGB32);
    if (bits == 1)
        picture.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    uchar* out = picture.bits();
    const qsizetype bytesPerLine = picture.bytesPerLine();
    for (int y = 0; y < height; ++y, out += bytesPerLine) {
        const uchar* in = bytes + at + y * line;
        if (bits == 24) {
            auto* pixels = reinterpret_cast<QRgb*>(out);
            for (int x = 0; x < width; ++x, in += 3)
                pixels[x] = qRgb(in[0], in[1], in[2]);
        } else {
            std::memcpy(out, in, size_t(line));
        }
    }
    return picture;
}

// The reference's picture of a file that holds its pixels as they are:
// the file read whole into `buffer`, kept from one run to the next so that
// its pages are the process's already, its lines copied.
QImage copied(const QString& path, QByteArray& buffer)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 2)
        return QImage();
    buffer.resize(file.size());
    if (file.read(buffer.data(), buffer.size()) != buffer.size())
        return QImage();
    const auto* bytes = reinterpret_cast<const uchar*>(buffer.constData());
    return bytes[0] == 'B' ? copiedBmp(bytes, buffer.size()) : copiedPnm(bytes, buffer.size());
}

// The plain reader's picture, the reader told the file's format: the floor.
QImage plainRead(const File& file)
{
    return QImageReader(file.path, file.format).read();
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
        const QImage plain = plainRead(file);
        const QImage ours = PictureReader(file.path).read();
        if (ours.isNull() && !plain.isNull() && file.mayBeRefused) {
            std::printf("%s (%s): refused by our reader; not measured\n", qPrintable(file.name),
                        qPrintable(QFileInfo(file.path).fileName()));
            files.removeAt(i--);
            continue;
        }
        if (!same(ours, plain) || (file.raw && !same(copied(file.path, buffer), plain))) {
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
            const BenchTimer::Pair times = BenchTimer::bestInTurn(runs, ours, read);
            if (!BenchTimer::reportGoal(name, times.oursMedian, times.floorMedian, LargeGoal))
                unmet.append(name);
            if (file.raw) {
                const BenchTimer::Pair beside = BenchTimer::bestInTurn(
                    runs, ours, [&] { sink = sink + copied(file.path, buffer).sizeInBytes(); });
                BenchTimer::reportReference(QStringLiteral("  beside its lines copied"), beside.oursMedian,
                                            beside.floorMedian);
            }
        }
    }

    // Small icons, 100 of each size in every format: the whole file
    // followed, which a plain read does not.
    QList<File> icons;
    for (const int side : { 16, 32, 48 })
        icons += written(dir, QStringLiteral("icon%1-").arg(side), QSize(side, side), true);
    if (!readAlike(icons))
        return 1;
    const BenchTimer::Pair times = BenchTimer::bestInTurn(
        LeastRuns,
        [&] {
            for (int i = 0; i < 100; ++i)
                for (const File& file : icons)
                    sink = sink + PictureReader(file.path).read().sizeInBytes();
        },
        [&] {
            for (int i = 0; i < 100; ++i)
                for (const File& file : icons)
                    sink = sink + plainRead(file).sizeInBytes();
        });
    const QString name = QStringLiteral("small icons, %1 files x 100").arg(icons.size());
    if (!BenchTimer::reportGoal(name, times.oursMedian, times.floorMedian, IconGoal))
        unmet.append(name);

    if (unmet.isEmpty()) {
        std::printf("every goal met (medians of %d runs at the least)\n", LeastRuns);
        return 0;
    }
    std::printf("goals NOT met (medians of %d runs at the least): %s\n", LeastRuns,
                qPrintable(unmet.join(QStringLiteral("; "))));
    return 3;
}
