// Importing a picture into a sprite bank: our time against the floor, one
// copy of the finished sheet's bytes. The conversion of the picture to Next
// colours (load, snap, remap) and the old one-sheet-per-sprite way of
// building the sheet are printed beside it for context.

#include "model/nximage.h"
#include "model/palette.h"
#include "model/spritebank.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int Runs = 3;

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

template<typename F> qint64 best(int runs, F&& f)
{
    qint64 result = std::numeric_limits<qint64>::max();
    for (int i = 0; i < runs; ++i)
        result = std::min(result, f());
    return result;
}

// Builds the sheet the way the import used to: a new sheet for every sprite.
qint64 oneByOne(Palette* palette, const QString& file)
{
    SpriteBank bank(Quorvane::EightBit, nullptr);
    bank.setPalette(palette);
    NxImage image;
    image.load(file);
    const QImage mapped = image.remap(palette);
    QElapsedTimer timer;
    timer.start();
    for (int by = 0; by < mapped.height() / 16; ++by) {
        for (int bx = 0; bx < mapped.width() / 16; ++bx) {
            bank.addSprite(false);
            QImage& sheet = bank.sheet();
            const int top = (bank.spriteCount() - 1) * 16;
            for (int y = 0; y < 16; ++y)
                std::memcpy(sheet.scanLine(top + y), mapped.constScanLine(by * 16 + y) + bx * 16, 16);
        }
    }
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    Palette palette;
    for (int i = 0; i < 256; ++i)
        palette.setEntry(i, Palette::defaultEntry(i));

    std::printf("%8s %12s %12s %10s %14s %14s\n", "sprites", "ours ms", "floor ms", "ratio", "conversion ms",
                "one-by-one ms");
    for (int sprites : { 256, 4096, 16384 }) {
        int across = 1;
        while (across * across < sprites)
            ++across;
        QImage picture(across * 16, across * 16, QImage::Format_RGB32);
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

        qint64 sheetBytes = 0;
        const qint64 ours = best(Runs, [&] {
            SpriteBank bank(Quorvane::EightBit, nullptr);
            bank.setPalette(&palette);
            QElapsedTimer timer;
            timer.start();
            bank.importImage(file);
            const qint64 elapsed = timer.nsecsElapsed();
            sheetBytes = bank.sheet().sizeInBytes();
            if (bank.spriteCount() != sprites + 1)
                std::fprintf(stderr, "unexpected sprite count %d\n", bank.spriteCount());
            return elapsed;
        });

        std::vector<uchar> source(size_t(sheetBytes), 1);
        std::vector<uchar> target(source.size());
        const qint64 floor = best(Runs * 3, [&] {
            QElapsedTimer timer;
            timer.start();
            std::memcpy(target.data(), source.data(), source.size());
            return timer.nsecsElapsed();
        });

        const qint64 conversion = best(Runs, [&] {
            QElapsedTimer timer;
            timer.start();
            NxImage image;
            image.load(file);
            const QImage mapped = image.remap(&palette);
            return mapped.isNull() ? 0 : timer.nsecsElapsed();
        });

        // The old way copies about sprites^2 / 2 sheets' worth of rows: kept
        // to the sizes where that still finishes in seconds.
        const QString old = sprites <= 4096
            ? QString::number(ms(best(1, [&] { return oneByOne(&palette, file); })), 'f', 2)
            : QString("skipped");

        std::printf("%8d %12.2f %12.3f %10.1f %14.2f %14s\n", sprites, ms(ours), ms(floor),
                    double(ours) / double(std::max<qint64>(floor, 1)), ms(conversion), qPrintable(old));
    }
    return 0;
}
