// Tile map rendering speed: a full render of a 256 x 256 map and a 40 x 24
// view-port draw at 32 pixels a cell, each beside its floor, the cost of
// copying pre-rendered tile pixels into a new image with every output pixel
// written once.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPointer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "common/benchtimer.h"
#include "model/palette.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "model/tileset.h"

namespace {

constexpr int MapSize = 256;
constexpr int Runs = 7;

// The floor of a render: a new image, then 64 bytes a cell copied from tile
// pixels rendered beforehand.
QImage floorRender(int columns, int rows, int cellPixels, const std::vector<const uchar*>& cellSources)
{
    QImage image(columns * cellPixels, rows * cellPixels, QImage::Format_Indexed8);
    uchar* bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const uchar* const* source = cellSources.data();
    for (int y = 0; y < rows; ++y) {
        uchar* line = bits + qsizetype(y) * cellPixels * bytesPerLine;
        for (int x = 0; x < columns; ++x, ++source) {
            uchar* target = line + qsizetype(x) * cellPixels;
            for (int row = 0; row < cellPixels; ++row)
                std::memcpy(target + row * bytesPerLine, *source + row * cellPixels, size_t(cellPixels));
        }
    }
    return image;
}

struct Case
{
    const char* name;
    std::function<TileMap::TileData(int x, int y)> cell;
};

volatile int sink = 0;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    Palette palette;
    for (int i = 0; i < 256; ++i)
        palette.setEntry(i, ushort((i << 8) | (i & 1)));
    TileSet tiles(512, nullptr);
    tiles.setPalette(&palette);
    for (int t = 0; t < tiles.tileCount(); ++t) {
        QImage* image = tiles.tile(t)->image();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                image->setPixel(x, y, uint((x * 3 + y * 5 + x * y + t) & 0x0F));
    }

    const Case cases[] = {
        { "full 256x256, 1 distinct tile",
          [](int, int) {
              return TileMap::TileData { 0, false, false, false, 0, true };
          } },
        { "full 256x256, 512 distinct tiles",
          [](int x, int y) {
              const int n = y * MapSize + x;
              return TileMap::TileData { n % 512, false, false, false, 0, true };
          } },
        { "full 256x256, 512 tiles x 16 offsets x 8 turns",
          [](int x, int y) {
              const int n = y * MapSize + x;
              const int turn = (n / 8192) % 8;
              return TileMap::TileData { n % 512,        bool(turn & 4), bool(turn & 2),
                                         bool(turn & 1), (n / 512) % 16, true };
          } },
    };

    // The first large images of a process pay for fresh pages; keep that out
    // of every number below.
    static const uchar blank[64] = {};
    const std::vector<const uchar*> blanks(size_t(MapSize) * MapSize, blank);
    for (int i = 0; i < 3; ++i)
        sink = sink + floorRender(MapSize, MapSize, 8, blanks).constBits()[1];

    std::printf("Tile map rendering (best of %d runs)\n", Runs);
    TileMap map(MapSize, MapSize);
    map.setTileSet(&tiles);
    for (const Case& c : cases) {
        TileMap::Rows rows(MapSize, QList<TileMap::TileData>(MapSize));
        for (int y = 0; y < MapSize; ++y)
            for (int x = 0; x < MapSize; ++x)
                rows[y][x] = c.cell(x, y);
        map.setTiles(rows);
        // Every distinct tile image rendered beforehand, once, for the floor,
        // packed side by side in one block.
        QHash<quint64, qsizetype> distinct;
        std::vector<uchar> packed;
        std::vector<qsizetype> offsets;
        for (int y = 0; y < MapSize; ++y) {
            for (int x = 0; x < MapSize; ++x) {
                const TileMap::TileData& d = rows[y][x];
                const quint64 key = (quint64(d.index) << 16) | (quint64(d.paletteOffset) << 3)
                    | (d.rotate ? 4 : 0) | (d.flip ? 2 : 0) | (d.mirror ? 1 : 0);
                auto it = distinct.find(key);
                if (it == distinct.end()) {
                    const QImage image
                        = tiles.tileImage(d.index, d.rotate, d.flip, d.mirror, d.paletteOffset);
                    it = distinct.insert(key, qsizetype(packed.size()));
                    packed.insert(packed.end(), image.constBits(), image.constBits() + 64);
                }
                offsets.push_back(*it);
            }
        }
        std::vector<const uchar*> sources;
        for (qsizetype offset : offsets)
            sources.push_back(packed.data() + offset);

        const QImage first = map.render(map.rect());
        // Without kept tile images: every distinct key asks the tile set.
        double cold = 1e30;
        for (int i = 0; i < 3; ++i) {
            map.setTileSet(&tiles);
            QElapsedTimer timer;
            timer.start();
            sink = sink + map.render(map.rect()).constBits()[1];
            cold = std::min(cold, double(timer.nsecsElapsed()) / 1e6);
        }
        map.render(map.rect());
        const double ours
            = BenchTimer::bestMs(Runs, [&] { sink = sink + map.render(map.rect()).constBits()[1]; });
        const double floor = BenchTimer::bestMs(
            Runs, [&] { sink = sink + floorRender(MapSize, MapSize, 8, sources).constBits()[1]; });
        BenchTimer::report(c.name, ours, floor);
        std::printf("%-46s %9.3f ms   (no kept tile images: right after setTileSet)\n", "", cold);
        if (first.size() != QSize(MapSize * 8, MapSize * 8)) {
            std::printf("unexpected render size\n");
            return 1;
        }
    }

    // View-port draw: 40 x 24 cells of the kept render at 32 pixels a cell.
    const QRect view(100, 100, 40, 24);
    const int cellSize = 32;
    map.renderArea(view, cellSize, 0);
    std::vector<QImage> scaled;
    std::vector<const uchar*> sources;
    for (int y = view.top(); y <= view.bottom(); ++y) {
        for (int x = view.left(); x <= view.right(); ++x) {
            const TileMap::TileData& d = map.tiles().at(y).at(x);
            scaled.push_back(tiles.tileImage(d.index, d.rotate, d.flip, d.mirror, d.paletteOffset)
                                 .scaled(cellSize, cellSize));
            sources.push_back(scaled.back().constBits());
        }
    }
    const double ours
        = BenchTimer::bestMs(21, [&] { sink = sink + map.renderArea(view, cellSize, 0).constBits()[1]; });
    const double floor = BenchTimer::bestMs(21, [&] {
        sink = sink + floorRender(view.width(), view.height(), cellSize, sources).constBits()[1];
    });
    BenchTimer::report("view-port 40x24 cells at 32 px a cell", ours, floor);
    return 0;
}
