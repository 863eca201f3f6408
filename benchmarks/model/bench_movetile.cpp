// Moving tile 0 to the end of a 512-tile set and back, with no undo recording
// (benchmarks/undo/bench_recordedmove measures the recorded move), on a set
// that maps of random cells (16 maps of 256x256 unless given: "SIDE[xMAPS]"
// arguments) and block lists (4 lists of 8 blocks of 4 frames of 2x2 cells)
// use. Cells name their tiles by key: the move reorders the tile list, and
// the map layers and block frames work out the numbers their cells show on
// their next read. Every number changes.
// 1. The move and then a read of every map layer's numbers (what a redraw
//    does next), ours timed through the read. Floor: that of 2, and one pass
//    over the keys of every cell of both layers of every map reading each
//    key's number in the table, writing the numbers that changed.
// 2. The move alone. Floor: the same move of a plain list of the keys and
//    the entries of the tiles it shifted rewritten in a flat table of key ->
//    number. The block frames, like the layers, are numbered when read: the
//    floor's by the same pass, untimed, when the two sides are compared.
// Each floor works on keys and numbers of its own that nothing else holds;
// the two take turns, best of 31 runs each. Goals: each within 3x.

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "common/benchkeyorder.h"
#include "common/benchtimer.h"
#include "model/animationframe.h"
#include "model/mapobjects.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"

namespace {

constexpr int DefaultSide = 256;
constexpr int DefaultMaps = 16;
constexpr int TileCount = 512;
constexpr int Runs = 31; // odd: each line leaves the tiles moved once more
constexpr int BlockLists = 4;
constexpr int BlocksPerList = 8;
constexpr int FramesPerBlock = 4;
constexpr double Goal = 3;

// One grid of cells, row by row: the keys they name and the numbers they
// show.
struct Grid
{
    std::vector<quint32> keys;
    std::vector<qint32> numbers;

    bool operator==(const Grid& other) const { return keys == other.keys && numbers == other.numbers; }
};
using Layers = std::vector<Grid>; // both layers of every map, in map order
using Frames = std::vector<Grid>; // every block frame, in list, block and frame order

// A map layer's cells as read.
Grid gridOf(const TileMap& layer)
{
    Grid grid;
    for (const QList<TileMap::TileData>& row : layer.tiles()) {
        for (const TileMap::TileData& cell : row)
            grid.keys.push_back(cell.key);
    }
    const QList<qint32>& numbers = layer.numbers();
    grid.numbers.assign(numbers.cbegin(), numbers.cend());
    return grid;
}

// A block frame's cells as read.
Grid gridOf(const AnimationFrame& frame)
{
    Grid grid;
    const AnimationFrame::Cells& cells = frame.cells();
    for (int r = 0; r < cells.size(); ++r) {
        for (int c = 0; c < cells.at(r).size(); ++c) {
            grid.keys.push_back(cells.at(r).at(c).key);
            grid.numbers.push_back(frame.numberAt(r, c));
        }
    }
    return grid;
}

// The floor: the keys in their order with each key's number, and the
// cells.
class FloorMove
{
public:
    FloorMove(const QList<quint32>& keys, Layers layers, Frames frames)
        : _order(keys)
        , _layers(std::move(layers))
        , _frames(std::move(frames))
    { }

    void move(int from, int to, bool readMaps)
    {
        _order.move(from, to);
        if (readMaps)
            renumber(_layers);
    }

    const std::vector<quint32>& keys() const { return _order.keys(); }
    const Layers& layers() const { return _layers; }
    // Numbered on the read, as ours are.
    const Frames& frames()
    {
        renumber(_frames);
        return _frames;
    }

private:
    void renumber(std::vector<Grid>& grids)
    {
        const int* numberOf = _order.numbers();
        const quint32 limit = _order.limit();
        for (Grid& grid : grids) {
            const quint32* key = grid.keys.data();
            qint32* number = grid.numbers.data();
            for (const quint32* end = key + grid.keys.size(); key != end; ++key, ++number) {
                if (*key == 0 || *key >= limit)
                    continue;
                const int now = numberOf[*key];
                if (now >= 0 && now != *number)
                    *number = now;
            }
        }
    }

    BenchKeyOrder _order;
    Layers _layers;
    Frames _frames;
};

struct Maps
{
    Project project;
    QPointer<TileSet> tiles;
    QList<QPointer<Map>> maps;
    QList<QPointer<MapObjects>> blockLists;

    QList<quint32> keys() const
    {
        QList<quint32> result;
        for (const Tile* tile : tiles->tiles())
            result.append(tile->key());
        return result;
    }

    // Read as a redraw reads them: the numbers are those of now.
    void readLayers() const
    {
        for (const QPointer<Map>& map : maps) {
            map->tileMap()->numbers();
            map->objectMap()->numbers();
        }
    }

    Layers layers() const
    {
        Layers result;
        for (const QPointer<Map>& map : maps) {
            result.push_back(gridOf(*map->tileMap()));
            result.push_back(gridOf(*map->objectMap()));
        }
        return result;
    }

    Frames frames() const
    {
        Frames result;
        for (const QPointer<MapObjects>& list : blockLists) {
            // In id order, the same on every call.
            QList<QUuid> ids = list->animations().keys();
            std::sort(ids.begin(), ids.end());
            for (const QUuid& id : std::as_const(ids)) {
                for (const QPointer<AnimationFrame>& frame : list->animation(id)->frames())
                    result.push_back(gridOf(*frame));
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
        TileMap::Rows rows = map->tileMap()->tiles();
        for (QList<TileMap::TileData>& row : rows) {
            for (TileMap::TileData& cell : row) {
                cell.key = m.tiles->keyFor(int(random.bounded(TileCount)));
                cell.visible = true;
            }
        }
        map->tileMap()->setTiles(rows);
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
                for (int c = 0; c < 4; ++c) {
                    AnimationFrame::Cell cell;
                    cell.key = block->keyAt(int(random.bounded(TileCount)));
                    cell.offset = 1;
                    frame->setCell(c / 2, c % 2, cell);
                }
            }
        }
        m.blockLists << list;
    }
}

// Whether ours holds what the floor does: the order, the block frames and,
// when `maps` is set, the map layers as read.
bool sameAs(const Maps& m, FloorMove& floor, bool maps)
{
    const QList<quint32> keys = m.keys();
    bool same = std::equal(keys.cbegin(), keys.cend(), floor.keys().cbegin(), floor.keys().cend());
    // The same keys, numbered alike.
    same = same && m.frames() == floor.frames();
    if (maps)
        same = same && m.layers() == floor.layers();
    return same;
}

// One line: the moves there and back in turn with the floor's; whether
// both sides end alike.
bool line(Maps& m, FloorMove& floor, bool readMaps, const QString& name)
{
    int run = 0;
    int floorRun = 0;
    const BenchTimer::Pair best = BenchTimer::bestInTurn(
        Runs,
        [&] {
            if (run++ % 2 == 0)
                m.tiles->moveTile(0, TileCount - 1);
            else
                m.tiles->moveTile(TileCount - 1, 0);
            if (readMaps)
                m.readLayers();
        },
        [&] {
            if (floorRun++ % 2 == 0)
                floor.move(0, TileCount - 1, readMaps);
            else
                floor.move(TileCount - 1, 0, readMaps);
        });
    BenchTimer::reportGoal(name, best.ours, best.floor, Goal, 58);
    const bool same = sameAs(m, floor, readMaps);
    if (!same)
        std::printf("  MISMATCH: ours holds other numbers than the floor\n");
    return same;
}

// Returns whether our cells equal the floor's.
bool measure(int side, int mapCount)
{
    Maps m;
    build(m, side, mapCount);
    FloorMove floor(m.keys(), m.layers(), m.frames());
    std::printf("moveTile(0, %d) and back, %d maps of %dx%d, %d block lists of %d blocks of %d frames\n",
                TileCount - 1, mapCount, side, side, BlockLists, BlocksPerList, FramesPerBlock);
    // The floor's layers are renumbered by the second line alone: it runs
    // first, while they and the maps' are numbered alike.
    bool same = line(m, floor, true, QStringLiteral("  move, then a read of every map layer"));
    same = line(m, floor, false, QStringLiteral("  move alone (the maps follow on their next read)")) && same;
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
    return same ? BenchTimer::goalsStatus() : 1;
}
