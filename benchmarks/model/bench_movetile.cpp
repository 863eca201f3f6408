// Moving tile 0 to the end of a 512-tile set and back, with no undo recording
// (benchmarks/undo/bench_recordedmove measures the recorded move), on a set
// that maps of random cells (16 maps of 256x256 unless given: "SIDE[xMAPS]"
// arguments) and block lists (4 lists of 8 blocks of 4 frames of 2x2 cells)
// use. Cells name their tiles by key: the move reorders the tile list, and
// the map layers and block frames give their cells their new numbers on
// their next read. Every number changes.
// 1. The move and then a read of every map layer (what a redraw does next),
//    ours timed through the read. Floor: that of 2, and one pass over every
//    cell of both layers of every map reading its key's number in the table,
//    writing the cells whose number changed.
// 2. The move alone. Floor: the same move of a plain list of the keys and
//    the entries of the tiles it shifted rewritten in a flat table of key ->
//    number. The block frames, like the layers, are numbered when read: the
//    floor's by the same pass, untimed, when the two sides are compared.
// Each floor works on cells of its own that nothing else holds, as ours are;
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

using Layers = QList<TileMap::Rows>; // both layers of every map, in map order
using Frames = QList<AnimationFrame::Cells>; // every block frame, in list, block and frame order

// A copy sharing no row with the source, so that neither side's writes
// copy a row someone else holds.
template<typename Rows> QList<Rows> ownCopy(const QList<Rows>& grids)
{
    QList<Rows> result;
    result.reserve(grids.size());
    for (const Rows& rows : grids) {
        Rows copy;
        copy.reserve(rows.size());
        for (const auto& row : rows)
            copy.append(typename Rows::value_type(row.cbegin(), row.cend()));
        result.append(std::move(copy));
    }
    return result;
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
    template<typename Rows> void renumber(QList<Rows>& grids)
    {
        const int* numberOf = _order.numbers();
        const quint32 limit = _order.limit();
        for (Rows& rows : grids) {
            for (auto& row : rows) {
                auto* cell = row.data();
                for (const auto* end = cell + row.size(); cell != end; ++cell) {
                    if (cell->key == 0 || cell->key >= limit)
                        continue;
                    const int number = numberOf[cell->key];
                    if (number >= 0 && number != cell->index)
                        cell->index = number;
                }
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
            map->tileMap()->tiles();
            map->objectMap()->tiles();
        }
    }

    Layers layers() const
    {
        Layers result;
        for (const QPointer<Map>& map : maps)
            result << map->tileMap()->tiles() << map->objectMap()->tiles();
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
                    result << frame->cells();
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
                cell.index = int(random.bounded(TileCount));
                cell.key = 0; // keyed by its number as the layer takes it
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
                for (int c = 0; c < 4; ++c)
                    frame->setCell(
                        c / 2, c % 2,
                        AnimationFrame::Cell { int(random.bounded(TileCount)), 1, false, false, false });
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
    // Numbered alike, not only naming the same tiles: the cells' == compares
    // by key.
    const auto numbers = [](const auto& grids, const auto& others) {
        if (grids.size() != others.size())
            return false;
        for (qsizetype g = 0; g < grids.size(); ++g) {
            if (grids.at(g) != others.at(g))
                return false;
            for (qsizetype y = 0; y < grids.at(g).size(); ++y) {
                const auto& row = grids.at(g).at(y);
                const auto& other = others.at(g).at(y);
                for (qsizetype x = 0; x < row.size(); ++x) {
                    if (row.at(x).index != other.at(x).index)
                        return false;
                }
            }
        }
        return true;
    };
    same = same && numbers(m.frames(), floor.frames());
    if (maps)
        same = same && numbers(m.layers(), floor.layers());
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
    FloorMove floor(m.keys(), ownCopy(m.layers()), ownCopy(m.frames()));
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
