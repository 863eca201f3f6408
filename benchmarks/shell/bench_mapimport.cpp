// Importing a picture as a map (cutting, banks, and the palette, tile set and
// map made from them) against the floor of the slicer's own work on the same
// picture: sliceTiles and assignBanks.

#include "model/imageslicer.h"
#include "model/nximage.h"
#include "model/project.h"
#include "shell/project/imagemapimport.h"
#include "shell/project/mapimport.h"
#include "shell/project/mapimportprogress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

constexpr int Runs = 5;
constexpr int DistinctTiles = 512;

// A picture of the given size in cells: the first 512 cells are random tiles
// over four colours (distinct in every orientation), every later cell one of
// them in a random orientation.
QImage makePicture(int across, int down)
{
    const QList<QRgb> colours { qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 146, 255), qRgb(255, 255, 255) };
    QRandomGenerator random(3);
    QList<QImage> uniques;
    QImage picture(across * 8, down * 8, QImage::Format_RGB32);
    for (int cell = 0; cell < across * down; ++cell) {
        QImage tile(8, 8, QImage::Format_RGB32);
        if (cell < DistinctTiles) {
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    tile.setPixel(x, y, colours[int(random.bounded(4))]);
            uniques << tile;
        } else {
            const int t = int(random.bounded(8));
            tile = NxImage::transformed(uniques[int(random.bounded(DistinctTiles))], t & 4, t & 1, t & 2);
        }
        for (int y = 0; y < 8; ++y)
            std::copy_n(reinterpret_cast<const QRgb*>(tile.constScanLine(y)), 8,
                        reinterpret_cast<QRgb*>(picture.scanLine((cell / across) * 8 + y))
                            + (cell % across) * 8);
    }
    return picture;
}

qint64 best(const std::function<void()>& work)
{
    qint64 result = std::numeric_limits<qint64>::max();
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        result = std::min(result, timer.nsecsElapsed());
    }
    return result;
}

void measure(int across, int down, const QString& folder)
{
    const QImage picture = makePicture(across, down);
    int made = 0;
    const qint64 ours = best([&] {
        Project project;
        const MapImportResult result = ImageMapImport(&project).run(picture, QStringLiteral("bench"));
        made
            = result.succeeded() ? int(result.map->tileMap()->width() * result.map->tileMap()->height()) : -1;
    });
    int distinct = 0;
    const qint64 floor = best([&] {
        ImageSlicer slicer(picture);
        slicer.sliceTiles();
        slicer.assignBanks();
        distinct = int(slicer.distinctTiles().size());
    });

    // The whole command as the user meets it: the file read, the progress box
    // stepped once a cell, the items made.
    const QString path = folder + QStringLiteral("/bench.png");
    picture.save(path);
    const qint64 decode = best([&] { QImage(path).isNull(); });
    const qint64 withBox = best([&] {
        Project project;
        MapImportProgress::run(
            &project, path, [](const QString& reason) { std::printf("refused: %s\n", qPrintable(reason)); });
    });

    const double cells = double(across) * down;
    std::printf("%4dx%-4d px, %6.0f cells, %3d distinct, map of %d cells | ours %8.2f ms (%6.0f ns a cell) | "
                "floor %8.2f ms | ratio %4.2f | from the file with the progress box %8.2f ms "
                "(decode alone %7.2f ms)\n",
                across * 8, down * 8, cells, distinct, made, double(ours) / 1e6, double(ours) / cells,
                double(floor) / 1e6, double(ours) / double(floor), double(withBox) / 1e6,
                double(decode) / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    // One untimed import first, so that no first-use cost of Qt lands in a
    // measurement.
    {
        Project project;
        ImageMapImport(&project).run(makePicture(64, 8), QStringLiteral("warm-up"));
    }
    std::printf(
        "Picture to map import, best of %d runs; the floor is ImageSlicer::sliceTiles + assignBanks\n", Runs);
    for (int side : { 64, 128, 256 })
        measure(side, side, folder.path());
    return 0;
}
