// Times reading picture files for an import (PictureReader: the file's
// structure checked, the reader's result checked for pixels it left unset,
// or the picture made from the file's bytes where it holds them as they are)
// at the sizes given as arguments (default 2048x2048), in every format the
// importers take: BMP of 24, 8 and 1 bits, GIF, JPEG, a PNG of millions of
// colours and one of 16, PPM, PGM, PBM, XBM and XPM; and a set of small
// icons in each of those formats and as icons.
//
// Each beside its floor, the least work for the same picture, which is
// compared with ours: a plain QImageReader read of the same file, told its
// format so that it reads the file once and probes no other reader, or, for a
// file that holds its pixels as they are (an uncompressed BMP, a raw PNM),
// the file mapped and its pixel bytes copied into the picture by the
// floor's own loop (three-byte pixels turned by the same line conversion
// as ours), which is less, and for an X bitmap, the file mapped and its
// values read by the same parse as ours into the picture; the plain read
// is printed beside those as a reference. Ours and the floor take turns, so that both meet the same
// load and warm memory alike; a goal is judged on the median of their runs.
// The program ends with status 3 when a goal is not met (1 when a picture
// differs from the floor's).

#include "common/benchtimer.h"
#include "model/picturelayout.h"
#include "model/picturereader.h"
#include "model/rawpicture.h"

#include <QBuffer>
#include <QFile>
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

struct File
{
    QString name;
    QString path;
    // The reader's name of its format.
    QByteArray format;
    // Whether the file holds its pixels as they are, or an X bitmap's
    // values, for the floor to copy.
    bool raw = false;
};

QList<File> written(const QTemporaryDir& dir, const QString& prefix, const QImage& picture)
{
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8);
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const QImage oneBit = picture.convertToFormat(QImage::Format_Mono);
    struct Kind
    {
        QString name;
        QByteArray format;
        QByteArray bytes;
        bool raw = false;
    };
    const QList<Kind> kinds = {
        { "BMP", "bmp", encoded(picture, "BMP"), true },
        { "BMP, 8-bit", "bmp", encoded(indexed, "BMP"), true },
        { "BMP, 1-bit", "bmp", encoded(oneBit, "BMP"), true },
        { "GIF", "gif", gif(picture) },
        { "JPEG", "jpeg", encoded(picture, "JPG") },
        { "PNG", "png", encoded(picture, "PNG") },
        { "PNG, 16 colours", "png", encoded(indexed, "PNG") },
        { "PPM", "ppm", encoded(picture, "PPM"), true },
        { "PGM", "pgm", encoded(grey, "PGM"), true },
        { "PBM", "pbm", encoded(oneBit, "PBM"), true },
        { "XBM", "xbm", encoded(oneBit, "XBM"), true },
        { "XPM", "xpm", encoded(indexed, "XPM") },
        { "icon", "ico", encoded(picture, "ICO") },
    };
    QList<File> files;
    for (const Kind& kind : kinds) {
        if (kind.bytes.isEmpty())
            continue;
        const QString path = dir.filePath(prefix + QString::number(files.size()));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(kind.bytes) != kind.bytes.size())
            continue;
        files.append({ kind.name, path, kind.format, kind.raw });
    }
    return files;
}

// The floor's picture of an uncompressed BMP as the writer above makes
// them (an info header of 40 bytes, lines bottom up): the table and the
// lines copied.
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
        if (bits == 24)
            RawPicture::opaqueFromBgr(in, reinterpret_cast<QRgb*>(out), width);
        else
            std::memcpy(out, in, size_t((width * bits + 7) / 8));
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
        if (bits == 24)
            RawPicture::opaqueFromRgb(in, reinterpret_cast<QRgb*>(out), width);
        else
            std::memcpy(out, in, size_t(line));
    }
    return picture;
}

// The floor's picture of a file that holds its pixels as they are.
QImage copied(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 2)
        return QImage();
    const qint64 size = file.size();
    uchar* bytes = file.map(0, size);
    if (!bytes)
        return QImage();
    QImage picture;
    if (bytes[0] == 'B') {
        picture = copiedBmp(bytes, size);
    } else if (bytes[0] == 'P') {
        picture = copiedPnm(bytes, size);
    } else {
        const QByteArrayView view(bytes, size);
        picture = RawPicture::of(view, PictureLayout::of(view).pixels());
    }
    file.unmap(bytes);
    return picture;
}

// The plain reader's picture, the reader told the file's format.
QImage plainRead(const File& file)
{
    return QImageReader(file.path, file.format).read();
}

// The floor's picture of any file: copied where that is the least work,
// else the plain reader's.
QImage floorPicture(const File& file)
{
    return file.raw ? copied(file.path) : plainRead(file);
}

// The same format and pixels.
bool same(const QImage& a, const QImage& b)
{
    return a.format() == b.format()
        && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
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
    for (const QSize& size : sizes) {
        const QImage photo = picture(size, 1 << 24);
        const QImage drawn = picture(size, 16);
        QList<File> files = written(dir, "photo", photo);
        files.removeIf([](const File& file) { return file.name.contains("16") || file.name == "icon"; });
        for (const File& file : written(dir, "drawn", drawn))
            if (file.name.contains("16"))
                files.append(file);
        for (const File& file : files) {
            const QImage plain = plainRead(file);
            if (!same(PictureReader(file.path).read(), plain) || !same(floorPicture(file), plain)) {
                std::printf("%s: not the plain reader's picture\n", qPrintable(file.name));
                return 1;
            }
            const QString name
                = QStringLiteral("%1 %2x%3").arg(file.name).arg(size.width()).arg(size.height());
            const std::function<void()> ours = [&] {
                sink = sink + PictureReader(file.path).read().sizeInBytes();
            };
            const std::function<void()> read = [&] {
                sink = sink + plainRead(file).sizeInBytes();
            };
            const std::function<void()> copy = [&] {
                sink = sink + copied(file.path).sizeInBytes();
            };
            const int runs = runsFor(BenchTimer::onceMs(ours));
            const BenchTimer::Pair times = BenchTimer::bestInTurn(runs, ours, file.raw ? copy : read);
            if (!BenchTimer::reportGoal(name, times.oursMedian, times.floorMedian, LargeGoal))
                unmet.append(name);
            if (file.raw) {
                const BenchTimer::Pair beside = BenchTimer::bestInTurn(runs, ours, read);
                BenchTimer::reportReference(QStringLiteral("  beside the plain reader read"),
                                            beside.oursMedian, beside.floorMedian);
            }
        }
    }

    // Small icons, 100 of each size in every format: the whole file mapped
    // and followed, which a plain read does not.
    QList<File> icons;
    for (const int side : { 16, 32, 48 }) {
        const QImage icon = picture(QSize(side, side), 1 << 24);
        icons += written(dir, QStringLiteral("icon%1-").arg(side), icon);
    }
    for (const File& file : icons) {
        const QImage plain = plainRead(file);
        if (!same(PictureReader(file.path).read(), plain) || !same(floorPicture(file), plain)) {
            std::printf("%s: not the plain reader's picture\n", qPrintable(file.path));
            return 1;
        }
    }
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
                    sink = sink + floorPicture(file).sizeInBytes();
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
