// Moving tile 0 to the end of a 512-tile set that maps of random cells and
// block lists use (16 maps of 256x256 cells unless given: "SIDE[xMAPS]"
// arguments; 4 lists of 8 blocks of 4 frames of 2x2 cells), with no undo
// recording (benchmarks/undo/bench_recordedmove measures the recorded move).
// Floor: one permutation pass over every cell of both layers of every map
// and of every block frame, in place, in turn with ours. Goal: within 3x.

#include "common/benchtimer.h"
#include "model/animationframe.h"
#include "model/mapobjects.h"
#include "model/project.h"
#include "model/tileanimation.h"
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
constexpr int BlockLists = 4;
constexpr int BlocksPerList = 8;
constexpr int FramesPerBlock = 4;

using Layers = QList<TileMap::Rows>;
using Frames = QList<AnimationFrame::Cells>; // every frame of every block, in list and block order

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

template<typename Rows> void floorPass(QList<Rows>& grids, const std::vector<int>& permutation)
{
    const unsigned limit = unsigned(permutation.size());
    const int* table = permutation.data();
    for (Rows& rows : grids) {
        for (auto& row : rows) {
            auto* cell = row.data();
            for (const auto* end = cell + row.size(); cell != end; ++cell) {
                const unsigned index = unsigned(cell->index);
                cell->index = index < limit ? table[index] : cell->index;
            }
        }
    }
}

// The floor's cells: both layers of every map and every block frame, held
// apart from the project.
struct Cells
{
    Layers layers;
    Frames frames;

    bool operator==(const Cells& other) const { return layers == other.layers && frames == other.frames; }
};

struct Maps
{
    Project project;
    QPointer<TileSet> tiles;
    QList<QPointer<Map>> maps;
    QList<QPointer<MapObjects>> blockLists;

    Cells cells() const
    {
        Cells result;
        for (const QPointer<Map>& map : maps)
            result.layers << map->tileMap()->tiles() << map->objectMap()->tiles();
        for (const QPointer<MapObjects>& list : blockLists) {
            // In id order, the same on every call.
            QList<QUuid> ids = list->animations().keys();
            std::sort(ids.begin(), ids.end());
            for (const QUuid& id : std::as_const(ids)) {
                for (const QPointer<AnimationFrame>& frame : list->animation(id)->frames())
                    result.frames << frame->cells();
            }
        }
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
    for (int l = 0; l < BlockLists; ++l) {
        const QPointer<MapObjects> list
            = m.project.createBlockList(QStringLiteral("Blocks %1").arg(l), m.tiles->id());
        for (int b = 0; b < BlocksPerList; ++b) {
            TileAnimation* block = list->createTileAnimation(QStringLiteral("Block %1").arg(b)).data();
            block->setSize(QSize(2, 2));
            for (int f = 0; f < FramesPerBlock; ++f) {
                AnimationFrame* frame = block->addFrame();
                for (int c = 0; c < 4; ++c)
                    frame->setCell(
                        c / 2, c % 2,
                        AnimationFrame::Cell { int(random.bounded(TileCount)), 1, false, false, false });
            }
        }
        m.blockLists << list;
    }
}

// Returns whether our cells equal the floor's.
bool measure(int side, int mapCount)
{
    Maps m;
    build(m, side, mapCount);
    Cells start = m.cells();

    // The floor works in place on the cells as they were built, which the
    // maps stopped sharing at their first move (ours runs first), the way
    // the moves ran: there and back, ending moved once. The two take turns.
    const std::vector<int> there = movePermutation(0, TileCount - 1);
    const std::vector<int> back = movePermutation(TileCount - 1, 0);
    Cells floorResult = std::move(start);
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
        [&] {
            const std::vector<int>& permutation = floorRun++ % 2 == 0 ? there : back;
            floorPass(floorResult.layers, permutation);
            floorPass(floorResult.frames, permutation);
        });

    const bool same = floorResult == m.cells();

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

    const QString name = QStringLiteral("moveTile(0, %1), %2 maps of %3x%3, %4 block lists")
                             .arg(TileCount - 1)
                             .arg(mapCount)
                             .arg(side)
                             .arg(BlockLists);
    BenchTimer::reportGoal(name, best.ours, best.floor, 3);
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
