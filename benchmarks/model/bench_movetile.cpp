// Moving tile 0 to the end of a 512-tile set that maps of random cells use
// (16 maps of 256x256 cells unless given: "SIDE[xMAPS]" arguments), with no
// undo recording (benchmarks/undo/bench_recordedmove measures the recorded
// move). Floor: one permutation pass over every cell of both layers of
// every map, in place, in turn with ours. Goal: within 5x.

#include "common/benchtimer.h"
#include "model/project.h"
#include "model/tilemap.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

constexpr int DefaultSide = 256;
constexpr int DefaultMaps = 16;
constexpr int TileCount = 512;
constexpr int Runs = 5; // odd: the maps end moved once

using Layers = QList<TileMap::Rows>;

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

void floorPass(Layers& layers, const std::vector<int>& permutation)
{
    const unsigned limit = unsigned(permutation.size());
    const int* table = permutation.data();
    for (TileMap::Rows& rows : layers) {
        for (QList<TileMap::TileData>& row : rows) {
            TileMap::TileData* cell = row.data();
            for (const TileMap::TileData* end = cell + row.size(); cell != end; ++cell) {
                const unsigned index = unsigned(cell->index);
                cell->index = index < limit ? table[index] : cell->index;
            }
        }
    }
}

struct Maps
{
    Project project;
    QPointer<TileSet> tiles;
    QList<QPointer<Map>> maps;

    Layers layers() const
    {
        Layers result;
        for (const QPointer<Map>& map : maps)
            result << map->tileMap()->tiles() << map->objectMap()->tiles();
        return result;
    }
};

// Random tile layers; the object layers stay as a new map has them: every
// cell tile 0, the tile that moves.
void build(Maps& m, int side, int mapCount)
{
    m.tiles = m.project.createTileSet("Tiles", QUuid(), TileCount);
    QRandomGenerator random(42);
    for (int i = 0; i < mapCount; ++i) {
        const QPointer<Map> map
            = m.project.createMap(QStringLiteral("Map %1").arg(i), m.tiles->id(), QSize(side, side));
        map->tileMap()->editCells([&](TileMap::Rows& rows) {
            for (QList<TileMap::TileData>& row : rows) {
                for (TileMap::TileData& cell : row) {
                    cell.index = int(random.bounded(TileCount));
                    cell.visible = true;
                }
            }
            return true;
        });
        m.maps << map;
    }
}

// Returns whether our cells equal the floor's.
bool measure(int side, int mapCount)
{
    Maps m;
    build(m, side, mapCount);
    Layers start = m.layers();

    // The floor works in place on the cells as they were built, which the
    // maps stopped sharing at their first move (ours runs first), the way
    // the moves ran: there and back, ending moved once. The two take turns.
    const std::vector<int> there = movePermutation(0, TileCount - 1);
    const std::vector<int> back = movePermutation(TileCount - 1, 0);
    Layers floorResult = std::move(start);
    int run = 0;
    int floorRun = 0;
    const BenchTimer::Pair best = BenchTimer::bestInTurn(
        Runs,
        [&] {
            if (run++ % 2 == 0)
                m.tiles->moveTile(0, TileCount - 1);
            else
                m.tiles->moveTile(TileCount - 1, 0);
        },
        [&] { floorPass(floorResult, floorRun++ % 2 == 0 ? there : back); });

    const bool same = floorResult == m.layers();

    // For reference, one run of what the layers did on their own: every
    // layer walks all its cells for every exchange.
    const double walk = BenchTimer::onceMs([&] {
        for (const QPointer<Map>& map : m.maps) {
            for (TileMap* layer : { map->tileMap(), map->objectMap() }) {
                for (int i = 0; i < TileCount - 1; ++i)
                    layer->swapTiles(i, i + 1);
            }
        }
    });

    const QString name
        = QStringLiteral("moveTile(0, %1), %2 maps of %3x%3").arg(TileCount - 1).arg(mapCount).arg(side);
    BenchTimer::reportGoal(name, best.ours, best.floor, 5);
    std::printf("  for reference, no floor: every layer walking every cell per exchange %.1f ms, %.0fx the floor\n",
                walk, walk / best.floor);
    if (!same)
        std::printf("  moveTile left other cells than the floor\n");
    return same;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Each argument "SIDE" or "SIDExMAPS": the map side in cells and the
    // number of maps.
    const QList<QSize> sizes = BenchTimer::sizes(argc, argv, { QSize(DefaultSide, DefaultMaps) },
                                                 "[SIDE[xMAPS] ...]", DefaultMaps);
    bool same = true;
    for (const QSize& size : sizes)
        same = measure(size.width(), size.height()) && same;
    return same ? 0 : 1;
}
