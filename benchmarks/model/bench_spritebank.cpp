// Importing a picture file into a sprite bank (SpriteBank::importImage), for
// the sprite counts given as arguments (default 256, 4096 and 16383, the most
// a new bank takes). The floor is the least work for the same sheet from the
// same PNG file: decoding it (Qt's reader, as any import must), then one pass
// over its pixels that snaps each to its Next colour, picks the palette entry
// once per distinct colour and writes the byte straight to its place in the
// new sheet, after the old sheet's rows. Our sheet is compared with the
// floor's; the decoding share of the floor is printed beside it.

#include "colourfloor.h"
#include "common/benchtimer.h"
#include "model/palette.h"
#include "model/spritebank.h"

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr int Runs = 3;
constexpr int S = SpriteBank::SpriteSize;

volatile int sink = 0;

// The widest arrangement of exactly `sprites` blocks no wider than tall.
int blocksAcross(int sprites)
{
    int across = 1;
    for (int a = 1; a * a <= sprites; ++a) {
        if (sprites % a == 0)
            across = a;
    }
    return across;
}

QImage decode(const QString& file)
{
    QImage picture;
    QImageReader reader(file);
    if (!reader.read(&picture))
        return QImage();
    return picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
}

// The new sheet: the old sheet's rows, then every block of the picture in
// row order, each pixel as its palette index.
QImage floorImport(const ColourFloor::Channels& c, const ColourFloor::Entries& entries,
                   const QImage& oldSheet, const QString& file)
{
    const QImage picture = decode(file);
    const int across = picture.width() / S;
    const int down = picture.height() / S;
    QImage sheet(S, oldSheet.height() + across * down * S, QImage::Format_Indexed8);
    for (int y = 0; y < oldSheet.height(); ++y)
        std::memcpy(sheet.scanLine(y), oldSheet.constScanLine(y), S);
    std::array<int, 512> indexOfKey;
    indexOfKey.fill(-1);
    uchar* const bits = sheet.bits();
    const qsizetype bytesPerLine = sheet.bytesPerLine();
    const qsizetype firstRow = oldSheet.height();
    for (int y = 0; y < down * S; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        // Block (bx, y / S) is sprite y / S * across + bx; this is its row y % S.
        uchar* target = bits + (firstRow + qsizetype(y / S) * across * S + y % S) * bytesPerLine;
        for (int bx = 0; bx < across; ++bx, target += S * bytesPerLine) {
            for (int x = 0; x < S; ++x) {
                const QRgb p = line[bx * S + x];
                const int key = (c.level[qRed(p)] << 6) | (c.level[qGreen(p)] << 3) | c.level[qBlue(p)];
                int& index = indexOfKey[size_t(key)];
                if (index < 0)
                    index = ColourFloor::nearestEntry(
                        entries, qRgb(c.snapped[qRed(p)], c.snapped[qGreen(p)], c.snapped[qBlue(p)]));
                target[x] = uchar(index);
            }
        }
    }
    return sheet;
}

bool sameBytes(const QImage& ours, const QImage& floor)
{
    if (ours.size() != floor.size() || ours.format() != floor.format())
        return false;
    for (int y = 0; y < ours.height(); ++y) {
        if (std::memcmp(ours.constScanLine(y), floor.constScanLine(y), size_t(ours.width())) != 0)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QList<int> counts = BenchTimer::counts(argc, argv, { 256, 4096, SpriteBank::MaxSprites - 1 },
                                                 "[sprites ...] (at most 16383: a new bank holds one)");
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    Palette palette;
    for (int i = 0; i < 256; ++i)
        palette.setEntry(i, Palette::defaultEntry(i));
    const ColourFloor::Channels channels;

    bool same = true;
    for (int sprites : counts) {
        const int across = blocksAcross(sprites);
        const int down = sprites / across;
        QImage picture(across * S, down * S, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = palette.colour((x * 7 + y * 13 + (x >> 4) * 31) & 0xFF).rgb();
        }
        const QString file = dir.filePath(QString("sprites_%1.png").arg(sprites));
        if (!picture.save(file)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            return 1;
        }

        QImage ours;
        int count = 0;
        double best = 1e30;
        for (int run = 0; run < Runs; ++run) {
            SpriteBank bank(Quorvane::EightBit, nullptr);
            bank.setPalette(&palette);
            best = std::min(best, BenchTimer::onceMs([&] { bank.importImage(file); }));
            ours = bank.sheet();
            count = bank.spriteCount();
        }

        SpriteBank fresh(Quorvane::EightBit, nullptr);
        fresh.setPalette(&palette);
        const QImage oldSheet = fresh.sheet();
        QImage floorSheet;
        const double floor = BenchTimer::bestMs(Runs, [&] {
            floorSheet = floorImport(channels, ColourFloor::entriesOf(palette), oldSheet, file);
        });
        const double decoding = BenchTimer::bestMs(Runs, [&] { sink = decode(file).width(); });

        const QString name = QStringLiteral("import %1 sprites (%2x%3 px)")
                                 .arg(sprites)
                                 .arg(picture.width())
                                 .arg(picture.height());
        BenchTimer::report(name, best, floor);
        std::printf("%-46s of the floor, PNG decoding %.3f ms\n", "", decoding);
        if (count != sprites + 1 || !sameBytes(ours, floorSheet)) {
            std::printf("%s: %d sprites, the sheet differs from the floor's\n", qPrintable(name), count);
            same = false;
        }
    }
    return same ? BenchTimer::goalsStatus() : 1;
}
