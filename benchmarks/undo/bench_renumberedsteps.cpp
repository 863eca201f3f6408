// Map steps put back after their tile set was renumbered: many map steps on
// many stacks (one per map, as the shell keeps them), then a tile move made
// on the tile set's stack, then the first undo or redo of a map step on each
// map after it, as a user meets it.
// Cells name their tiles by key, so the move writes no cell and a step puts
// back its recorded cells as they are; a layer works out the numbers its
// cells show lazily, on its first read after the numbering changed.
// The answer: both layers of the map after the apply, every cell with its
// key and the number it shows now, as a view or a save reads them. Ours: the
// undo or redo on the map's stack, then both layers read. Floor: the rows of
// both layers the step changed written back from plain copies of the
// recorded cells into plain arrays of the map's size, then one pass over
// every cell of both layers writing the number its key shows now, through an
// array by key, into a plain array of numbers. That pass is the least the numbers need: after a move any cell may
// show another number, and nothing but the cell tells which. The array is
// the tile set's business, made once for all maps, untimed (ours makes its
// own once per numbering, in the first apply after the move).
// Both sides find a map as cold as the round of the maps before left it:
// the floor's arrays are made from the map before the move, right after ours
// is read there, and the maps are gone round in turn. Both write into memory
// the process already has: the floor into its arrays, ours into rows taken
// from a heap warmed beforehand, as a session's heap is, so that neither
// pays the kernel for fresh pages (the count of page faults is printed).
// Ours holds each map's rows with the steps and works out its layers'
// numbers into arrays of their own; the floor's arrays are its own, as its
// steps hold their rows apart.
// Goals: the first undo after a move within 3x of its floor, and the first
// redo after a move (its step undone before the move) likewise, each the
// best of its first applies: a repeat on warm caches is not what a user
// meets. Memory: the move adds to what is held no more than the same move in
// a project of one 8x8 map on a set of the same tiles (the tile set's own
// step, the least a move that writes no cell can hold): it copies no map
// row. What the first reads after it take is printed beside.
// Sizes: "SIDE" or "SIDExMAPS" (default 128x16).

#include <QCoreApplication>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <vector>

#include "common/benchchild.h"
#include "common/benchproject.h"
#include "common/benchtimer.h"
#include "undo/editrecorder.h"
#include "undo/mapeditcommand.h"
#include "undo/undostackprovider.h"

namespace {

constexpr int DefaultSide = 128;
constexpr int DefaultMaps = 16;
constexpr int TileCount = 1024;
constexpr int LeastSteps = 1000; // in all, spread over the maps' stacks
constexpr double TimeGoal = 3;
// There and back, twice each way: an undo after a move each way, then a redo.
constexpr int Moves = 8;
// The move's own step may hold a little more in the larger project (its
// stacks, its allocator's rounding), never anything by map.
constexpr qint64 MoveSlack = 4096;

struct Case
{
    const char* name;
    int from;
    int to;
};

const Case Cases[] = {
    { "rare tile +1", 700, 701 },
    { "tile 0 to end", 0, TileCount - 1 },
    { "last tile to 0", TileCount - 1, 0 },
};

using Cell = TileMap::TileData;
using Rows = TileMap::Rows;

// Each key's number now, by key: keys are handed out in order, so a plain
// array holds them.
class NumberTable
{
public:
    explicit NumberTable(const TileSet& tiles)
        : _tiles(tiles)
    {
        const Numbering numbering = tiles.numbering();
        const QList<quint32>& keys = numbering.keys();
        const quint32 largest = keys.isEmpty() ? 0 : *std::max_element(keys.cbegin(), keys.cend());
        _numbers.assign(size_t(largest) + 1, -1);
        for (qsizetype i = 0; i < keys.size(); ++i)
            _numbers[keys.at(i)] = qint32(i);
    }

    // The number a cell shows.
    qint32 operator()(const Cell& cell) const
    {
        if (cell.key < _numbers.size() && _numbers[cell.key] >= 0)
            return _numbers[cell.key];
        return _tiles.shownNumberOf(cell.key); // a deleted tile's stand-in, a kept number: not met here
    }

private:
    const TileSet& _tiles;
    std::vector<qint32> _numbers;
};

// A map's two layers as plain arrays of its cells, row after row.
struct PlainMap
{
    explicit PlainMap(const Map& map)
        : width(map.tileMap()->width())
    {
        layers[0] = flat(map.tileMap()->tiles());
        layers[1] = flat(map.objectMap()->tiles());
        // Read as a view reads them before the move.
        const QList<qint32>& tileNumbers = map.tileMap()->numbers();
        const QList<qint32>& objectNumbers = map.objectMap()->numbers();
        numbers[0].assign(tileNumbers.cbegin(), tileNumbers.cend());
        numbers[1].assign(objectNumbers.cbegin(), objectNumbers.cend());
    }

    static std::vector<Cell> flat(const Rows& rows)
    {
        std::vector<Cell> cells;
        for (const QList<Cell>& row : rows)
            cells.insert(cells.end(), row.cbegin(), row.cend());
        return cells;
    }

    // Every cell's number through the table: the floor's pass.
    void number(const NumberTable& table)
    {
        for (int l = 0; l < 2; ++l) {
            const Cell* cell = layers[l].data();
            qint32* out = numbers[l].data();
            for (const Cell* end = cell + layers[l].size(); cell != end; ++cell, ++out)
                *out = table(*cell);
        }
    }

    // Whether the map holds the same cells: keys and every other field, and
    // the numbers they show.
    bool heldBy(const Map& map) const
    {
        const auto same = [](const std::vector<Cell>& plain, const std::vector<qint32>& shown,
                             const TileMap& layer) {
            size_t at = 0;
            for (const QList<Cell>& row : layer.tiles()) {
                for (const Cell& cell : row) {
                    if (at >= plain.size() || cell != plain[at])
                        return false;
                    ++at;
                }
            }
            const QList<qint32>& numbers = layer.numbers();
            return at == plain.size() && size_t(numbers.size()) == shown.size()
                && std::equal(shown.cbegin(), shown.cend(), numbers.cbegin());
        };
        return same(layers[0], numbers[0], *map.tileMap()) && same(layers[1], numbers[1], *map.objectMap());
    }

    qsizetype width;
    std::vector<Cell> layers[2];
    std::vector<qint32> numbers[2];
};

// What a step puts back, as plain data: the rows of both layers it changed,
// with their cells as the side put back recorded them.
class StepRows
{
public:
    StepRows(const Map::State& before, const Map::State& after, const Map::State& side)
    {
        note(0, before.tiles, after.tiles, side.tiles);
        note(1, before.objects, after.objects, side.objects);
    }

    void writeBack(PlainMap& map) const
    {
        for (const Row& row : _rows)
            std::memcpy(static_cast<void*>(map.layers[row.layer].data() + row.y * map.width),
                        row.cells.data(), row.cells.size() * sizeof(Cell));
    }

    bool isEmpty() const { return _rows.empty(); }

private:
    struct Row
    {
        int layer;
        qsizetype y;
        std::vector<Cell> cells;
    };

    void note(int layer, const Rows& before, const Rows& after, const Rows& side)
    {
        for (qsizetype y = 0; y < side.size() && y < before.size() && y < after.size(); ++y) {
            if (before.at(y).constData() != after.at(y).constData())
                _rows.push_back({ layer, y, { side.at(y).cbegin(), side.at(y).cend() } });
        }
    }

    std::vector<Row> _rows;
};

// Takes at least `bytes` of fresh memory into the process and gives it back
// to the allocator, which keeps it (main): what is allocated next finds its
// pages there.
void warmHeap(qint64 bytes)
{
    constexpr size_t Block = 1024 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks;
    for (qint64 held = 0; held < bytes; held += qint64(Block)) {
        blocks.emplace_back(new char[Block]);
        std::memset(blocks.back().get(), 1, Block);
    }
}

long pageFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

double mib(qint64 bytes)
{
    return double(bytes) / 1048576.0;
}

// The first applies of one kind after the moves, and their floors.
struct Applied
{
    double best = 1e300;
    double total = 0;
    double floor = 1e300;
    double floorTotal = 0;
    int count = 0;
};

struct Setup
{
    std::unique_ptr<Project> project;
    QPointer<TileSet> tiles;
    QList<QPointer<Map>> maps;
    std::unique_ptr<UndoStackProvider> provider;
    std::unique_ptr<EditRecorder> recorder;
};

Setup makeSetup(int side, int mapCount)
{
    Setup s;
    const BenchProject::Scale scale { "one tile set", 1, TileCount, mapCount, side, 0, 0, 0,
                                      Quorvane::Layer2_256x192, 4 };
    s.project = std::make_unique<Project>();
    BenchProject::fillProject(s.project.get(), scale);
    s.tiles = s.project->tileSets().isEmpty() ? nullptr : *s.project->tileSets().cbegin();
    for (const QPointer<Map>& map : std::as_const(s.project->maps())) {
        if (map && s.tiles && map->tileSet() == s.tiles.data())
            s.maps.append(map);
    }
    s.provider = std::make_unique<UndoStackProvider>();
    s.recorder = std::make_unique<EditRecorder>(s.project.get(), s.provider->recorderProvider());
    return s;
}

int runCase(const Case& c, int side, int mapCount)
{
    Setup large = makeSetup(side, mapCount);
    Setup small = makeSetup(8, 1);
    const QList<QPointer<Map>>& maps = large.maps;
    if (!large.tiles || large.tiles->tileCount() != TileCount || maps.size() != mapCount || !small.tiles
        || small.maps.size() != 1) {
        std::printf("%s: the project has no tile set of %d tiles with %d maps\n", c.name, TileCount,
                    mapCount);
        return 1;
    }
    if (!BenchProject::mapsHold(*large.project, 64, c.from != 0 ? c.from : -1)
        || !BenchProject::mapsHold(*small.project, 2)) {
        std::printf("%s: the maps do not hold the content described\n", c.name);
        return 1;
    }
    QUndoStack* tileStack = large.provider->undoStackFor(large.tiles->id());
    const auto stackOf = [&](int m) { return large.provider->undoStackFor(maps.at(m)->id()); };

    // The steps: a cell painted per step, round the maps, each on its map's
    // own stack. Only the tile layer: the object layer is no step's, as it
    // shows the placements.
    int painted = 0;
    const auto paintRound = [&] {
        for (int m = 0; m < mapCount; ++m) {
            Map* map = maps.at(m);
            const Map::State before = map->state();
            TileMap* layer = map->tileMap();
            const QPoint at((painted * 7 + m) % side, (painted * 3 + m) % side);
            Cell cell = layer->tiles().at(at.y()).at(at.x());
            cell.visible = true;
            cell = layer->withTile(cell, (layer->numberAt(at.x(), at.y()) + 1 + painted) % TileCount);
            // Written as an editor writes many cells, with no render: what
            // is measured renders nothing either.
            layer->editCells([&](Rows& rows) {
                rows[at.y()][at.x()] = cell;
                return true;
            });
            stackOf(m)->push(new MapEditCommand("Paint", map, before, map->state()));
        }
        ++painted;
    };
    const int perMap = (LeastSteps + mapCount - 1) / mapCount;
    for (int step = 0; step < perMap; ++step)
        paintRound();

    const qint64 mapsBytes = qint64(side) * side * 2 * qint64(sizeof(Cell)) * mapCount;
    Applied undone;
    Applied redone;
    qint64 moveGrowth = 0;
    qint64 smallGrowth = 0;
    qint64 readGrowth = 0;
    long faults = 0;
    bool same = true;
    bool applied = true;
    for (int move = 0; move < Moves; ++move) {
        // One more step on every map, recorded before this move.
        paintRound();
        const bool back = move % 2 == 1;
        const bool undo = (move / 2) % 2 == 0;
        const int from = back ? c.to : c.from;
        const int to = back ? c.from : c.to;
        if (!undo) {
            for (int m = 0; m < mapCount; ++m)
                stackOf(m)->undo();
        }
        // The floor's data from each map as it is before the move, right
        // after ours is read there.
        std::vector<PlainMap> floorMaps;
        std::vector<StepRows> floorSteps;
        floorMaps.reserve(size_t(mapCount));
        floorSteps.reserve(size_t(mapCount));
        for (int m = 0; m < mapCount; ++m) {
            QUndoStack* stack = stackOf(m);
            const auto* step
                = static_cast<const MapEditCommand*>(stack->command(stack->index() - (undo ? 1 : 0)));
            floorMaps.emplace_back(*maps.at(m));
            floorSteps.emplace_back(step->before(), step->after(), undo ? step->before() : step->after());
            applied = applied && !floorSteps.back().isEmpty();
        }
        // Room for every row the applies may copy, with some to spare.
        warmHeap(mapsBytes + mapsBytes / 4);

        const qint64 beforeMove = BenchTimer::allocatedBytes();
        large.tiles->moveTile(from, to);
        moveGrowth = std::max(moveGrowth, BenchTimer::allocatedBytes() - beforeMove);
        const qint64 beforeSmall = BenchTimer::allocatedBytes();
        small.tiles->moveTile(from, to);
        smallGrowth = std::max(smallGrowth, BenchTimer::allocatedBytes() - beforeSmall);
        applied = applied && tileStack->undoText() == QLatin1String("Move Tile");
        const NumberTable numbers(*large.tiles);

        Applied& result = undo ? undone : redone;
        const qint64 beforeApplies = BenchTimer::allocatedBytes();
        const long faultsBefore = pageFaults();
        for (int m = 0; m < mapCount; ++m) {
            Map* map = maps.at(m);
            QUndoStack* stack = stackOf(m);
            const int index = stack->index();
            const auto ours = [&] {
                if (undo)
                    stack->undo();
                else
                    stack->redo();
                map->tileMap()->numbers();
                map->objectMap()->numbers();
            };
            PlainMap& plain = floorMaps[size_t(m)];
            const StepRows& step = floorSteps[size_t(m)];
            const auto floor = [&] {
                step.writeBack(plain);
                plain.number(numbers);
            };
            double ms = 0;
            double floorMs = 0;
            // Each side goes first on every other map.
            if (m % 2 == 0) {
                ms = BenchTimer::onceMs(ours);
                floorMs = BenchTimer::onceMs(floor);
            } else {
                floorMs = BenchTimer::onceMs(floor);
                ms = BenchTimer::onceMs(ours);
            }
            result.best = std::min(result.best, ms);
            result.total += ms;
            result.floor = std::min(result.floor, floorMs);
            result.floorTotal += floorMs;
            ++result.count;
            applied = applied && stack->index() == index + (undo ? -1 : 1);
        }
        faults += pageFaults() - faultsBefore;
        readGrowth = std::max(readGrowth, BenchTimer::allocatedBytes() - beforeApplies);
        for (int m = 0; m < mapCount; ++m)
            same = same && floorMaps[size_t(m)].heldBy(*maps.at(m));
    }

    std::printf("%s, %d maps of %dx%d on one tile set, %d steps on %d stacks: moveTile(%d, %d) and back, "
                "%d moves; the first apply on each map after a move\n",
                c.name, mapCount, side, side, perMap * mapCount, mapCount, c.from, c.to, Moves);
    BenchTimer::reportGoal("  undo (best)", undone.best, undone.floor, TimeGoal);
    BenchTimer::reportGoal("  redo (best)", redone.best, redone.floor, TimeGoal);
    std::printf(
        "  mean: undo %.4f ms, floor %.4f ms; redo %.4f ms, floor %.4f ms; page faults in them all %ld\n",
        undone.total / undone.count, undone.floorTotal / undone.count, redone.total / redone.count,
        redone.floorTotal / redone.count, faults);
    const bool moveHoldsNothing = moveGrowth <= smallGrowth + MoveSlack;
    std::printf("  goal: the move copies no map row, adding to what is held no more than in a project of one "
                "8x8 map (%.4f MiB against %.4f MiB, slack %.4f MiB): %s\n",
                mib(moveGrowth), mib(smallGrowth), mib(MoveSlack), moveHoldsNothing ? "met" : "NOT met");
    BenchTimer::noteGoal(moveHoldsNothing);
    std::printf("  the first applies after a move add %.3f MiB, the layers' numbers worked out again "
                "(%d maps' cells: %.3f MiB)\n",
                mib(std::max<qint64>(readGrowth, 0)), mapCount, mib(mapsBytes));
    if (!applied) {
        std::printf("  a step or the move was not recorded or not applied\n");
        return 1;
    }
    if (!same) {
        std::printf("  MISMATCH: the cells put back differ from the floor's\n");
        return 1;
    }
    return BenchTimer::goalsStatus();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Freed memory stays with the process (up to the largest block glibc
    // allows), as the floor's memory does: our side does not pay for fresh
    // pages by the chance of which block the allocator gave back last.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    const QList<QSize> sizes = BenchTimer::sizes(argc, argv, { QSize(DefaultSide, DefaultMaps) },
                                                 "[SIDE[xMAPS] ...]", DefaultMaps);
    int status = 0;
    for (const QSize& size : sizes) {
        for (const Case& c : Cases) {
            if (!runInChild([&] { return runCase(c, size.width(), size.height()); }))
                status = 1;
        }
    }
    return status;
}
