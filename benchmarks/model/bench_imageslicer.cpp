// Cutting a picture into distinct 8x8 tiles with the image slicer, against the
// floor of hashing each of the eight orientations of every block once.

#include "model/imageslicer.h"
#include "model/nximage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr int Runs = 3;

// A picture of whole 8x8 blocks over 16 Next colours: the given share of the
// blocks repeats an earlier block, in any of its orientations; the others are
// random and so distinct.
QImage makePicture(int width, int height, int duplicatePercent)
{
    QList<QRgb> colours;
    for (int i = 0; i < 16; ++i)
        colours << qRgb(i * 16, 240 - i * 16, (i % 4) * 64);
    QRandomGenerator random(7);
    QImage picture(width, height, QImage::Format_RGB32);
    QList<QImage> uniques;
    for (int by = 0; by < height / 8; ++by) {
        for (int bx = 0; bx < width / 8; ++bx) {
            QImage block(8, 8, QImage::Format_RGB32);
            if (!uniques.isEmpty() && int(random.bounded(100)) < duplicatePercent) {
                const int t = int(random.bounded(8));
                block = NxImage::transformed(uniques[int(random.bounded(int(uniques.size())))], t & 4, t & 1,
                                             t & 2);
            } else {
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        block.setPixel(x, y, colours[int(random.bounded(16))]);
                uniques << block;
            }
            for (int y = 0; y < 8; ++y)
                std::copy_n(reinterpret_cast<const QRgb*>(block.constScanLine(y)), 8,
                            reinterpret_cast<QRgb*>(picture.scanLine(by * 8 + y)) + bx * 8);
        }
    }
    return picture;
}

// Hashing every orientation of every block of the indexed picture once.
qint64 floorPass(const QImage& indexed, int* hashes)
{
    QElapsedTimer timer;
    timer.start();
    *hashes = 0;
    for (int by = 0; by < indexed.height() / 8; ++by) {
        for (int bx = 0; bx < indexed.width() / 8; ++bx) {
            const QImage block = indexed.copy(bx * 8, by * 8, 8, 8);
            for (int t = 0; t < 8; ++t) {
                const QString hash = NxImage::imageHash(NxImage::transformed(block, t & 4, t & 1, t & 2));
                *hashes += hash.isEmpty() ? 0 : 1;
            }
        }
    }
    return timer.nsecsElapsed();
}

void measure(int width, int height, int duplicatePercent)
{
    const QImage picture = makePicture(width, height, duplicatePercent);

    qint64 best = std::numeric_limits<qint64>::max();
    qint64 bestAssign = std::numeric_limits<qint64>::max();
    int distinct = 0;
    bool fitted = false;
    for (int run = 0; run < Runs; ++run) {
        ImageSlicer slicer(picture);
        QElapsedTimer timer;
        timer.start();
        slicer.sliceTiles();
        best = std::min(best, timer.nsecsElapsed());
        distinct = int(slicer.distinctTiles().size());
        timer.restart();
        fitted = slicer.assignBanks();
        bestAssign = std::min(bestAssign, timer.nsecsElapsed());
    }

    NxImage next;
    next.setImage(picture);
    const QImage indexed = next.toIndexed();
    qint64 floor = std::numeric_limits<qint64>::max();
    int hashes = 0;
    for (int run = 0; run < Runs; ++run)
        floor = std::min(floor, floorPass(indexed, &hashes));

    std::printf("%4dx%-4d %3d%% duplicates: %6d distinct of %6d tiles | slice %9.2f ms | floor %9.2f ms "
                "(%d hashes) | ratio %5.2f | assignBanks %7.2f ms%s\n",
                width, height, duplicatePercent, distinct, (width / 8) * (height / 8), double(best) / 1e6,
                double(floor) / 1e6, hashes, double(best) / double(floor), double(bestAssign) / 1e6,
                fitted ? "" : " (palette full)");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::printf("Image slicer, best of %d runs; the floor hashes each orientation of each 8x8 block once\n",
                Runs);
    for (const QSize& size : { QSize(320, 256), QSize(2048, 2048) })
        for (int duplicates : { 0, 50, 95 })
            measure(size.width(), size.height(), duplicates);
    return 0;
}
