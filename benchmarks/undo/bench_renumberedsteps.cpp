// Recorded steps after a renumbering: many map steps on many stacks (one
// per map, as the shell keeps them), then a tile move made on the tile set's
// stack, then undos and redos of the maps' steps, which must put back the
// tiles they recorded under the numbers the tiles have now.
// Each step keeps the tile set's numbering of its moment (shared by every
// step of that moment) and is renumbered when it is put back, so the move
// itself does nothing to the steps.
// Time floors: for the move, one pass over every cell of the maps on the
// tile set through the move's permutation, writing only the cells that
// change, on rows that someone else also holds as the steps hold the maps'
// rows, so that a changed row is copied once and an unchanged one never.
// For an undo or redo: the rows of both layers the step changed, the only
// ones it puts back, written from plain copies of the recorded cells into
// plain arrays of the map's size through the move's permutation. Goals: each
// within 3x its floor. The same without a move since is printed beside.
// Both sides of an undo or redo run on data they have just gone through: the
// floor's plain copies are made right before it runs, so ours first makes
// the same apply and its opposite, untimed. The first undo of each map, on
// what the round of the maps before left in the caches, is what a user
// meets: it is held to the same goal against the same floor.
// Memory: the move adds to what the steps hold less than one map's cells
// (renumbering every step's rows at the move would copy them); the least a
// renumbering of the steps can keep is nothing, so the goal is that bound.

#include <QCoreApplication>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>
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
constexpr int Moves = 6;

struct Case
{
    const char* name;
    int from;
    int to;
};

const Case Cases[] = {
    { "rare tile +1", 700, 701 },
    { "tile 0 to end", 0, TileCount - 1 },
};

using Rows = TileMap::Rows;

std::vector<int> movePermutation(int from, int to)
{
    std::vector<int> result(TileCount);
    for (int i = 0; i < TileCount; ++i) {
        if (i == from)
            result[size_t(i)] = to;
        else if (from < to)
            result[size_t(i)] = i > from && i <= to ? i - 1 : i;
        else
            result[size_t(i)] = i >= to && i < from ? i + 1 : i;
    }
    return result;
}

// Rows sharing nothing with the given ones.
Rows ownCopy(const Rows& rows)
{
    Rows copy;
    copy.reserve(rows.size());
    for (const QList<TileMap::TileData>& row : rows)
        copy.append(QList<TileMap::TileData>(row.cbegin(), row.cend()));
    return copy;
}

// The floor's pass: every cell looked up once, written from the first
// changed cell of its row on; a row that someone else holds is copied then,
// and only then.
void floorPass(Rows& rows, const std::vector<int>& permutation)
{
    const int* table = permutation.data();
    for (qsizetype y = 0; y < rows.size(); ++y) {
        const TileMap::TileData* read = std::as_const(rows).at(y).constData();
        const qsizetype end = rows.at(y).size();
        qsizetype x = 0;
        while (x < end && table[read[x].index] == read[x].index)
            ++x;
        if (x == end)
            continue;
        TileMap::TileData* cells = rows[y].data();
        for (; x < end; ++x)
            cells[x].index = table[cells[x].index];
    }
}

Rows renumbered(const Rows& rows, const std::vector<int>& permutation)
{
    Rows copy = ownCopy(rows);
    floorPass(copy, permutation);
    return copy;
}

// A map's two layers as plain arrays of its cells, row after row: what the
// floor of an undo writes into.
struct PlainMap
{
    explicit PlainMap(const Map& map)
        : width(map.tileMap()->tiles().value(0).size())
    {
        layers[0] = flat(map.tileMap()->tiles());
        layers[1] = flat(map.objectMap()->tiles());
    }

    static std::vector<TileMap::TileData> flat(const Rows& rows)
    {
        std::vector<TileMap::TileData> cells;
        for (const QList<TileMap::TileData>& row : rows)
            cells.insert(cells.end(), row.cbegin(), row.cend());
        return cells;
    }

    bool holds(const Map& map) const
    {
        return layers[0] == flat(map.tileMap()->tiles()) && layers[1] == flat(map.objectMap()->tiles());
    }

    qsizetype width;
    std::vector<TileMap::TileData> layers[2];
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

    // The recorded cells written into the map, each number through the
    // table when given (the renumbering since the step; numbers past its end
    // stay), else as it is.
    void writeBack(PlainMap& map, const std::vector<int>* renumbering) const
    {
        const int* table = renumbering ? renumbering->data() : nullptr;
        const unsigned limit = renumbering ? unsigned(renumbering->size()) : 0;
        for (const Row& row : _rows) {
            TileMap::TileData* out = map.layers[row.layer].data() + row.y * map.width;
            const TileMap::TileData* in = row.cells.data();
            const size_t count = row.cells.size();
            if (!table) {
                std::memcpy(static_cast<void*>(out), in, count * sizeof(TileMap::TileData));
                continue;
            }
            for (size_t x = 0; x < count; ++x) {
                out[x] = in[x];
                if (unsigned(in[x].index) < limit)
                    out[x].index = table[in[x].index];
            }
        }
    }

private:
    struct Row
    {
        int layer;
        qsizetype y;
        std::vector<TileMap::TileData> cells;
    };

    void note(int layer, const Rows& before, const Rows& after, const Rows& side)
    {
        for (qsizetype y = 0; y < side.size() && y < before.size() && y < after.size(); ++y) {
            if (before.at(y) != after.at(y))
                _rows.push_back({ layer, y, { side.at(y).cbegin(), side.at(y).cend() } });
        }
    }

    std::vector<Row> _rows;
};

double mib(qint64 bytes)
{
    return double(bytes) / 1048576.0;
}

struct Applied
{
    double best = 1e300;
    double total = 0;
    // The first apply of each map.
    double firstBest = 1e300;
    double firstTotal = 0;
    double floor = 1e300;
    double floorTotal = 0;
    int count = 0;
    bool same = true;
};

int runCase(const Case& c, int side, int mapCount)
{
    BenchProject::Scale scale { "one tile set",           1, TileCount, mapCount, side, 0, 0, 0,
                                Quorvane::Layer2_256x192, 4 };
    auto project = std::make_unique<Project>();
    BenchProject::fillProject(project.get(), scale);
    const QPointer<TileSet> tiles = project->tileSets().isEmpty() ? nullptr : *project->tileSets().cbegin();
    QList<QPointer<Map>> maps;
    for (const QPointer<Map>& map : std::as_const(project->maps())) {
        if (map && tiles && map->tileSet() == tiles.data())
            maps.append(map);
    }
    if (!tiles || tiles->tileCount() != TileCount || maps.size() != mapCount) {
        std::printf("%s: the project has no tile set of %d tiles with %d maps\n", c.name, TileCount,
                    mapCount);
        return 1;
    }
    UndoStackProvider provider;
    EditRecorder recorder(project.get(), provider.recorderProvider());

    // The steps: a cell painted per step, round the maps, each on its map's
    // own stack.
    const int perMap = (LeastSteps + mapCount - 1) / mapCount;
    int painted = 0;
    const auto paintRound = [&] {
        for (int m = 0; m < mapCount; ++m) {
            Map* map = maps.at(m);
            const Map::State before = map->state();
            const QPoint at((painted * 7) % side, painted % side);
            TileMap::TileData cell = map->tileMap()->tiles().at(at.y()).at(at.x());
            cell.index = (cell.index + 1 + painted) % TileCount;
            map->tileMap()->setCell(at, cell);
            provider.undoStackFor(map->id())->push(new MapEditCommand("Paint", map, before, map->state()));
        }
        ++painted;
    };
    for (int step = 0; step < perMap; ++step)
        paintRound();
    const int steps = perMap * mapCount;

    // The moves, there and back, each after one more round of steps, so that
    // the steps always hold every row of the live maps; each against the
    // floor's pass over rows of its own, held twice as well.
    double moveMs = 1e300;
    double moveFloorMs = 1e300;
    qint64 moveGrowth = 0;
    bool same = true;
    std::vector<int> permutation;
    for (int move = 0; move < Moves; ++move) {
        paintRound();
        const int from = move % 2 == 0 ? c.from : c.to;
        const int to = move % 2 == 0 ? c.to : c.from;
        permutation = movePermutation(from, to);
        QList<Rows> floorLive;
        for (const QPointer<Map>& map : std::as_const(maps))
            floorLive << ownCopy(map->tileMap()->tiles()) << ownCopy(map->objectMap()->tiles());
        const QList<Rows> floorHeld = floorLive;
        QList<Rows> expected;
        for (const Rows& rows : floorHeld)
            expected << renumbered(rows, permutation);
        const qint64 allocatedBefore = BenchTimer::allocatedBytes();
        const double ms = BenchTimer::onceMs([&] { tiles->moveTile(from, to); });
        moveGrowth = std::max(moveGrowth, BenchTimer::allocatedBytes() - allocatedBefore);
        const double floorMs = BenchTimer::onceMs([&] {
            for (Rows& rows : floorLive)
                floorPass(rows, permutation);
        });
        moveMs = std::min(moveMs, ms);
        moveFloorMs = std::min(moveFloorMs, floorMs);
        for (int m = 0; m < mapCount; ++m)
            same = same && maps.at(m)->tileMap()->tiles() == expected.at(2 * m)
                && maps.at(m)->objectMap()->tiles() == expected.at(2 * m + 1) && floorLive == expected;
    }
    // The moves' own steps are on the tile set's stack, not the maps'.

    // Every map's top step undone and redone, each recorded before the last
    // move; then, for a reference, the same with a step recorded after it.
    const auto applyTop = [&](Applied* result, bool renumber) {
        for (int m = 0; m < mapCount; ++m) {
            QUndoStack* stack = provider.undoStackFor(maps.at(m)->id());
            const auto* top = static_cast<const MapEditCommand*>(stack->command(stack->index() - 1));
            for (const bool undo : { true, false }) {
                const Map::State& state = undo ? top->before() : top->after();
                PlainMap floorMap(*maps.at(m));
                const StepRows floorStep(top->before(), top->after(), state);
                const auto apply = [&](bool back) {
                    if (back)
                        stack->undo();
                    else
                        stack->redo();
                };
                const double first = BenchTimer::onceMs([&] { apply(undo); });
                apply(!undo);
                const double ms = BenchTimer::onceMs([&] { apply(undo); });
                const double floorMs = BenchTimer::onceMs(
                    [&] { floorStep.writeBack(floorMap, renumber ? &permutation : nullptr); });
                Applied& side = result[undo ? 0 : 1];
                side.best = std::min(side.best, ms);
                side.total += ms;
                side.firstBest = std::min(side.firstBest, first);
                side.firstTotal += first;
                side.floor = std::min(side.floor, floorMs);
                side.floorTotal += floorMs;
                ++side.count;
                same = same && floorMap.holds(*maps.at(m))
                    && maps.at(m)->tileMap()->tiles()
                        == (renumber ? renumbered(state.tiles, permutation) : state.tiles);
            }
        }
    };
    Applied after[2];
    applyTop(after, true);
    paintRound();
    Applied plain[2];
    applyTop(plain, false);
    const Applied& undone = after[0];
    const Applied& redone = after[1];
    const auto mean = [](const Applied(&sides)[2], double Applied::*total) {
        return (sides[0].*total + sides[1].*total) / (sides[0].count + sides[1].count);
    };

    std::printf("%s, %d maps of %dx%d on one tile set, %d steps on %d stacks: moveTile(%d, %d) and back, "
                "%d moves\n",
                c.name, mapCount, side, side, steps, mapCount, c.from, c.to, Moves);
    BenchTimer::reportGoal("  a move, with the steps (best)", moveMs, moveFloorMs, TimeGoal);
    BenchTimer::reportGoal("  undo of a step after it (best)", undone.best, undone.floor, TimeGoal);
    BenchTimer::reportGoal("  redo of a step after it (best)", redone.best, redone.floor, TimeGoal);
    BenchTimer::reportGoal("  the same undo, the first of its map (best)", undone.firstBest, undone.floor,
                           TimeGoal);
    std::printf(
        "  undo and redo of a step (mean) %.4f ms, floor %.4f ms; the first of each map %.4f ms; with "
        "nothing renumbered since %.4f ms, floor %.4f ms\n",
        mean(after, &Applied::total), mean(after, &Applied::floorTotal), mean(after, &Applied::firstTotal),
        mean(plain, &Applied::total), mean(plain, &Applied::floorTotal));
    const qint64 mapBytes = qint64(side) * side * 2 * qint64(sizeof(TileMap::TileData));
    std::printf(
        "  goal: the move adds less than one map's cells to what is held (%.3f MiB; one map %.2f MiB; "
        "floor 0, the steps renumbered as they are put back): %s\n",
        mib(std::max<qint64>(moveGrowth, 0)), mib(mapBytes), moveGrowth < mapBytes ? "met" : "NOT met");
    BenchTimer::noteGoal(moveGrowth < mapBytes);
    if (!same) {
        std::printf("  MISMATCH: the moved or restored cells differ from the floor's\n");
        return 1;
    }
    return BenchTimer::goalsStatus();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Freed memory stays with the process (up to the largest block glibc
    // allows), as the floors' memory does: our side does not pay for fresh
    // pages by the chance of which block the allocator gave back last.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    // Each argument "SIDE" or "SIDExMAPS": the map side in cells and the
    // number of maps.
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
