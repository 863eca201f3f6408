// Moving tile 0 to the end of a 512-tile set that 16 maps of 256x256 cells
// use, against the floor of one permutation pass over every cell of both
// layers of every map.

#include "model/project.h"
#include "model/tilemap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

constexpr int MapCount = 16;
constexpr int Side = 256;
constexpr int TileCount = 512;
constexpr int Runs = 5;

// Every exchange moveTile(from, to) announces, composed into one table of
// old tile number -> new tile number.
std::vector<int> movePermutation(int from, int to)
{
    std::vector<int> result(TileCount);
    if (from < to) {
        for (int i = 0; i < TileCount; ++i)
            result[size_t(i)] = i == from ? to : (i > from && i <= to ? i - 1 : i);
    } else {
        for (int i = 0; i < TileCount; ++i)
            result[size_t(i)] = i == from ? to : (i >= to && i < from ? i + 1 : i);
    }
    return result;
}

qint64 floorPass(const QList<TileMap::Rows>& layers, const std::vector<int>& permutation, long long* checksum)
{
    QList<TileMap::Rows> copies = layers;
    for (TileMap::Rows& rows : copies) // detach outside the timing
        for (QList<TileMap::TileData>& row : rows)
            row.detach();
    QElapsedTimer timer;
    timer.start();
    const int limit = int(permutation.size());
    for (TileMap::Rows& rows : copies) {
        for (QList<TileMap::TileData>& row : rows) {
            for (TileMap::TileData& cell : row) {
                if (cell.index >= 0 && cell.index < limit)
                    cell.index = permutation[size_t(cell.index)];
            }
        }
    }
    const qint64 elapsed = timer.nsecsElapsed();
    for (const TileMap::Rows& rows : copies)
        *checksum += rows[7][9].index;
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    Project project;
    const QPointer<TileSet> tiles = project.createTileSet("Tiles", QUuid(), TileCount);
    QList<QPointer<Map>> maps;
    QRandomGenerator random(42);
    for (int m = 0; m < MapCount; ++m) {
        const QPointer<Map> map
            = project.createMap(QStringLiteral("Map %1").arg(m), tiles->id(), QSize(Side, Side));
        TileMap* layer = map->tileMap();
        for (QList<TileMap::TileData>& row : layer->cells()) {
            for (TileMap::TileData& cell : row) {
                cell.index = int(random.bounded(TileCount));
                cell.visible = true;
            }
        }
        layer->dropImage();
        maps << map;
    }
    // The object layers stay as a new map has them: every cell tile 0, the
    // tile that moves.

    const TileMap::Rows firstBefore = maps.first()->tileMap()->tiles();
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < Runs; ++run) {
        const bool forward = run % 2 == 0;
        QElapsedTimer timer;
        timer.start();
        if (forward)
            tiles->moveTile(0, TileCount - 1);
        else
            tiles->moveTile(TileCount - 1, 0);
        best = std::min(best, timer.nsecsElapsed());
    }

    QList<TileMap::Rows> layers;
    for (const QPointer<Map>& map : maps)
        layers << map->tileMap()->tiles() << map->objectMap()->tiles();
    const std::vector<int> permutation = movePermutation(0, TileCount - 1);

    // An odd number of runs leaves the cells moved once.
    TileMap::Rows expected = firstBefore;
    for (QList<TileMap::TileData>& row : expected)
        for (TileMap::TileData& cell : row)
            cell.index = permutation[size_t(cell.index)];
    if (expected != maps.first()->tileMap()->tiles()) {
        std::printf("moveTile left the wrong cells\n");
        return 1;
    }
    qint64 floor = std::numeric_limits<qint64>::max();
    long long checksum = 0;
    for (int run = 0; run < Runs; ++run)
        floor = std::min(floor, floorPass(layers, permutation, &checksum));

    // For reference, one run of what the layers did on their own: every
    // layer walks all its cells for every exchange.
    QElapsedTimer walkTimer;
    walkTimer.start();
    for (const QPointer<Map>& map : maps)
        for (TileMap* layer : { map->tileMap(), map->objectMap() })
            for (int i = 0; i < TileCount - 1; ++i)
                layer->swapTiles(i, i + 1);
    const qint64 walk = walkTimer.nsecsElapsed();

    std::printf("moveTile(0, 511) on %d maps of %dx%d cells (both layers), best of %d runs\n", MapCount, Side,
                Side, Runs);
    std::printf("  ours:  %10.3f ms\n", double(best) / 1e6);
    std::printf("  floor: %10.3f ms (one permutation pass over every cell)\n", double(floor) / 1e6);
    std::printf("  ratio: %10.2f (goal: within 5)\n", double(best) / double(floor));
    std::printf("  every layer walking every cell per exchange: %.1f ms, ratio %.0f\n", double(walk) / 1e6,
                double(walk) / double(floor));
    std::printf("  (checksum %lld)\n", checksum);
    return 0;
}
