// Times reading picture files for an import (PictureReader: the file's
// structure checked, the reader's result checked for pixels it left unset)
// at the sizes given as arguments (default 2048x2048), in every format the
// importers take: BMP of 24, 8 and 1 bits, GIF, JPEG, a PNG of millions of
// colours and one of 16, PPM, PGM, PBM, XBM and XPM; and a set of small
// icons in each of those formats and as icons. Each beside its floor, a plain
// QImageReader read of the same file giving the same picture, which is
// compared with ours.

#include "common/benchtimer.h"
#include "model/picturereader.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Runs = 5;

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
};

QList<File> written(const QTemporaryDir& dir, const QString& prefix, const QImage& picture)
{
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8);
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const QImage oneBit = picture.convertToFormat(QImage::Format_Mono);
    const QList<std::pair<QString, QByteArray>> kinds = {
        { "BMP", encoded(picture, "BMP") },
        { "BMP, 8-bit", encoded(indexed, "BMP") },
        { "BMP, 1-bit", encoded(oneBit, "BMP") },
        { "GIF", gif(picture) },
        { "JPEG", encoded(picture, "JPG") },
        { "PNG", encoded(picture, "PNG") },
        { "PNG, 16 colours", encoded(indexed, "PNG") },
        { "PPM", encoded(picture, "PPM") },
        { "PGM", encoded(grey, "PGM") },
        { "PBM", encoded(oneBit, "PBM") },
        { "XBM", encoded(oneBit, "XBM") },
        { "XPM", encoded(indexed, "XPM") },
        { "icon", encoded(picture, "ICO") },
    };
    QList<File> files;
    for (const auto& [kind, bytes] : kinds) {
        if (bytes.isEmpty())
            continue;
        const QString path = dir.filePath(prefix + QString::number(files.size()));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            continue;
        files.append({ kind, path });
    }
    return files;
}

bool same(const QImage& a, const QImage& b)
{
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QList<QSize> sizes = BenchTimer::sizes(argc, argv, { QSize(2048, 2048) });
    QTemporaryDir dir;
    volatile qint64 sink = 0;
    for (const QSize& size : sizes) {
        const QImage photo = picture(size, 1 << 24);
        const QImage drawn = picture(size, 16);
        QList<File> files = written(dir, "photo", photo);
        files.removeIf([](const File& file) { return file.name.contains("16") || file.name == "icon"; });
        for (const File& file : written(dir, "drawn", drawn))
            if (file.name.contains("16"))
                files.append(file);
        for (const File& file : files) {
            const QImage ours = PictureReader(file.path).read();
            if (!same(ours, QImageReader(file.path).read())) {
                std::printf("%s: not the plain reader's picture\n", qPrintable(file.name));
                return 1;
            }
            const BenchTimer::Pair best = BenchTimer::bestInTurn(
                Runs, [&] { sink = sink + PictureReader(file.path).read().sizeInBytes(); },
                [&] { sink = sink + QImageReader(file.path).read().sizeInBytes(); });
            BenchTimer::reportGoal(QStringLiteral("%1 %2x%3").arg(file.name).arg(size.width()).arg(size.height()),
                                   best.ours, best.floor, 1.2);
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
        if (!same(PictureReader(file.path).read(), QImageReader(file.path).read())) {
            std::printf("%s: not the plain reader's picture\n", qPrintable(file.path));
            return 1;
        }
    }
    const BenchTimer::Pair best = BenchTimer::bestInTurn(
        Runs,
        [&] {
            for (int i = 0; i < 100; ++i)
                for (const File& file : icons)
                    sink = sink + PictureReader(file.path).read().sizeInBytes();
        },
        [&] {
            for (int i = 0; i < 100; ++i)
                for (const File& file : icons)
                    sink = sink + QImageReader(file.path).read().sizeInBytes();
        });
    BenchTimer::reportGoal(QStringLiteral("small icons, %1 files x 100").arg(icons.size()), best.ours, best.floor,
                           3);
    return 0;
}
