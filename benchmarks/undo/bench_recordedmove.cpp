// Tile moves as a user makes them: TileSet::moveTile with an edit recorder
// attached as in the program (an undo stack per document), so every move
// leaves an undo step.
// Measures the time per move and the bytes each step holds, on the large
// project and on maps that all use one tile set, for a rarely used tile moved
// by one place and for tile 0 moved to the end (every cell changes).
// Time floor: one pass over every cell of the maps on the tile set through
// the move's permutation, in place, writing only the cells that change: the
// step holds no rows, so nothing needs the old ones and none is copied. The
// floor works on rows of its own, taken before the first move, and follows
// the same moves, undos and redos as ours, in turn with it (each side going
// first in every other turn). Goals: a move,
// an undo and a redo each within 3x the floor. Memory floor: the least a
// step can be: an undo command holding the two places and its text, pushed
// on a stack of its own and measured the same way; goals: a step holds no
// map rows and within 2x that, and the moves grow the peak resident set by
// less than one map's cells (a snapshot of the maps would not).

#include <QCoreApplication>
#include <QSet>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/benchproject.h"
#include "common/benchtimer.h"
#include "undo/editrecorder.h"
#include "undo/snapshotcommand.h"
#include "undo/tilemovecommand.h"
#include "undo/undostackprovider.h"

namespace {

constexpr int DefaultSide = 256;
constexpr int DefaultMaps = 16;
constexpr int TileCount = 1024;
constexpr int Moves = 10;
constexpr int LeastSteps = 1000;
constexpr int MoreSteps = 300; // untimed moves, for the bytes a step holds
constexpr int ApplyRounds = 3; // undoing and redoing every step
constexpr qint64 CellBytes = sizeof(TileMap::TileData);
// Times a step, ours against the floor's.
constexpr double TimeGoal = 3;
// Bytes a step holds, ours against the least step's.
constexpr double StepGoal = 2;

struct Case
{
    const char* name;
    bool largeProject; // eight tile sets; otherwise every map uses one
    int from;
    int to;
};

const Case Cases[] = {
    { "large project, rare tile +1", true, 700, 701 },
    { "large project, tile 0 to end", true, 0, TileCount - 1 },
    { "one tile set, rare tile +1", false, 700, 701 },
    { "one tile set, tile 0 to end", false, 0, TileCount - 1 },
};

using Layers = QList<TileMap::Rows>; // both layers of every map, in map order

// Old tile number -> new tile number of moveTile(from, to).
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

// The floor: every cell looked up once, in place; a row is written only
// from its first changed cell on, as no one else holds it.
void floorPass(Layers& layers, const std::vector<int>& permutation)
{
    const int* table = permutation.data();
    for (TileMap::Rows& rows : layers) {
        for (QList<TileMap::TileData>& row : rows) {
            TileMap::TileData* cells = row.data();
            const qsizetype end = row.size();
            qsizetype x = 0;
            while (x < end && table[cells[x].index] == cells[x].index)
                ++x;
            for (; x < end; ++x)
                cells[x].index = table[cells[x].index];
        }
    }
}

// A copy that shares no row with the layers, so that holding it makes no
// one copy a row on writing.
Layers ownCopy(const Layers& layers)
{
    Layers result;
    for (const TileMap::Rows& rows : layers) {
        TileMap::Rows copy;
        copy.reserve(rows.size());
        for (const QList<TileMap::TileData>& row : rows)
            copy.append(QList<TileMap::TileData>(row.cbegin(), row.cend()));
        result.append(copy);
    }
    return result;
}

// The least an undo step of a move can be: the two places, and the text the
// stack shows.
class LeastStep : public QUndoCommand
{
public:
    LeastStep(int from, int to)
        : QUndoCommand(QCoreApplication::translate("Undo Commands", "Move Tile"))
        , _from(from)
        , _to(to)
    { }

    int from() const { return _from; }
    int to() const { return _to; }

private:
    int _from;
    int _to;
};

// Bytes the allocator keeps per step over `count` pushes after the first,
// the way ours is measured; many more of them than our moves, as each is
// small beside the allocator's own keeping.
qint64 leastStepBytes(int from, int to, int count)
{
    QUndoStack stack;
    stack.push(new LeastStep(from, to));
    const qint64 before = BenchTimer::allocatedBytes();
    for (int i = 1; i < count; ++i)
        stack.push(new LeastStep(from, to));
    return std::max<qint64>(BenchTimer::allocatedBytes() - before, 0) / (count - 1);
}

struct Setup
{
    std::unique_ptr<Project> project = std::make_unique<Project>();
    QPointer<TileSet> tiles;
    QList<QPointer<Map>> maps; // the maps on the tile set
};

Setup makeSetup(const Case& c, int side, int mapCount)
{
    const BenchProject::Scale& large = BenchProject::Scales[2];
    BenchProject::Scale scale = large;
    scale.mapSide = side;
    scale.maps = mapCount;
    if (!c.largeProject) {
        scale = BenchProject::Scale { "one tile set",  1, TileCount, mapCount, side, 0, 0, 0,
                                      large.imageMode, 4 };
    }
    Setup s;
    BenchProject::fillProject(s.project.get(), scale);
    for (const QPointer<TileSet>& tiles : std::as_const(s.project->tileSets())) {
        if (tiles && tiles->name() == QStringLiteral("Tiles 0"))
            s.tiles = tiles;
    }
    for (const QPointer<Map>& map : std::as_const(s.project->maps())) {
        if (map && map->tileSet() == s.tiles.data())
            s.maps.append(map);
    }
    std::sort(s.maps.begin(), s.maps.end(),
              [](const QPointer<Map>& a, const QPointer<Map>& b) { return a->name() < b->name(); });
    return s;
}

Layers layersOf(const QList<QPointer<Map>>& maps)
{
    Layers layers;
    for (const QPointer<Map>& map : maps) {
        const Map::State state = map->state();
        layers << state.tiles << state.objects;
    }
    return layers;
}

// Bytes of map rows the undo steps hold that the live maps do not, each
// row counted once however many steps share it; -1 when a step is of a type
// this benchmark does not know, whose rows it cannot count.
qint64 rowsOnlyInSteps(const QUndoStack* stack, const Layers& live)
{
    QSet<const void*> seen;
    for (const TileMap::Rows& rows : live) {
        for (const QList<TileMap::TileData>& row : rows)
            seen.insert(row.constData());
    }
    using Snapshot = SnapshotCommand<EditRecorder::TileSetEdit>;
    qint64 bytes = 0;
    for (int i = 0; i < stack->count(); ++i) {
        if (dynamic_cast<const TileMoveCommand*>(stack->command(i)))
            continue; // the two places, no rows
        const auto* command = dynamic_cast<const Snapshot*>(stack->command(i));
        if (!command)
            return -1;
        // Such a step holds no rows: the cells it forced to tile 0.
        for (const EditRecorder::TileSetEdit* edit : { &command->before(), &command->after() })
            bytes += edit->applied->forced.size() * qint64(sizeof(EditRecorder::ForcedCell));
    }
    return bytes;
}

double mib(qint64 bytes)
{
    return double(bytes) / 1048576.0;
}

// Undos or redos of every step on the stack, each timed in turn with the
// floor's pass for the same; `same` turns false when either side's maps end
// elsewhere than `expected`.
struct Applied
{
    double best = 1e300;
    double total = 0;
    double floor = 1e300;
    double floorTotal = 0;
    bool same = true;
};

void applyAll(const Setup& s, QUndoStack* stack, bool undo, Layers& floorState,
              const std::vector<int>& permutation, const Layers& expected, Applied* result)
{
    const BenchTimer::Pair times = BenchTimer::bestInTurn(
        Moves,
        [&] {
            if (undo)
                stack->undo();
            else
                stack->redo();
        },
        [&] { floorPass(floorState, permutation); });
    result->best = std::min(result->best, times.ours);
    result->total += times.oursTotal;
    result->floor = std::min(result->floor, times.floor);
    result->floorTotal += times.floorTotal;
    result->same = result->same && layersOf(s.maps) == expected && floorState == expected;
}

// One case in this process; returns the exit status.
int runCase(const Case& c, int side, int mapCount)
{
    Setup s = makeSetup(c, side, mapCount);
    if (!s.tiles || s.tiles->tileCount() != TileCount || s.maps.isEmpty()) {
        std::printf("%s: the project has no tile set of %d tiles with maps\n", c.name, TileCount);
        return 1;
    }
    UndoStackProvider provider;
    EditRecorder recorder(s.project.get(), provider.recorderProvider());

    // Copies of their own, so that the benchmark holds none of the maps'
    // rows: a move changes the rows in place unless someone else holds them.
    const Layers start = ownCopy(layersOf(s.maps));
    Layers floorState = ownCopy(start);
    const std::vector<int> permutation = movePermutation(c.from, c.to);
    const std::vector<int> inverse = movePermutation(c.to, c.from);
    const qint64 peakBefore = BenchTimer::peakResidentBytes();
    // Ours and the floor in turn, each going first in every other turn, so
    // that both meet the same load and neither always runs on the caches the
    // other leaves.
    const BenchTimer::Pair moves = BenchTimer::bestInTurn(
        Moves, [&] { s.tiles->moveTile(c.from, c.to); }, [&] { floorPass(floorState, permutation); });
    const double best = moves.ours;
    const double total = moves.oursTotal;
    const double floor = moves.floor;
    bool same = layersOf(s.maps) == floorState;
    const qint64 peakAfter = BenchTimer::peakResidentBytes();
    QUndoStack* stack = provider.stacks().value(s.tiles->id());
    if (!stack || stack->count() != Moves) {
        std::printf("%s: expected %d undo steps\n", c.name, Moves);
        return 1;
    }
    const Layers end = ownCopy(layersOf(s.maps));
    const qint64 heldRows = rowsOnlyInSteps(stack, end);
    const qint64 leastStep = leastStepBytes(c.from, c.to, LeastSteps);

    // Undo and redo every step: each must give back exactly what it held.
    const qint64 allocatedApplied = BenchTimer::allocatedBytes();
    Applied undone;
    Applied redone;
    for (int round = 0; round < ApplyRounds; ++round) {
        applyAll(s, stack, true, floorState, inverse, start, &undone);
        applyAll(s, stack, false, floorState, permutation, end, &redone);
    }
    same = same && undone.same && redone.same;
    const qint64 appliedGrowth = std::max<qint64>(BenchTimer::allocatedBytes() - allocatedApplied, 0);

    // What a step holds, over many more moves than the timed ones: freed
    // memory the allocator keeps in its per-thread caches still counts as
    // allocated, and fills them over the first few hundred moves, by as much
    // as a step itself holds.
    const qint64 allocatedSteps = BenchTimer::allocatedBytes();
    for (int move = 0; move < MoreSteps; ++move)
        s.tiles->moveTile(c.from, c.to);
    const qint64 perStep = std::max<qint64>(BenchTimer::allocatedBytes() - allocatedSteps, 0) / MoreSteps;

    const QString name = QStringLiteral("%1, %2 maps of %3x%3 (%4 on the set)")
                             .arg(QLatin1String(c.name))
                             .arg(mapCount)
                             .arg(side)
                             .arg(s.maps.size());
    std::printf("%s: moveTile(%d, %d), %d moves\n", qPrintable(name), c.from, c.to, Moves);
    BenchTimer::reportGoal("  time per move (best)", best, floor, TimeGoal);
    std::printf("  time per move (mean) %.3f ms\n", total / Moves);
    BenchTimer::reportGoal("  undo, a step (best)", undone.best, undone.floor, TimeGoal);
    BenchTimer::reportGoal("  redo, a step (best)", redone.best, redone.floor, TimeGoal);
    std::printf("  undo and redo, a step (mean) %.3f ms, floor %.3f ms\n",
                (undone.total + redone.total) / (2 * Moves * ApplyRounds),
                (undone.floorTotal + redone.floorTotal) / (2 * Moves * ApplyRounds));
    const double stepRatio = leastStep > 0 ? double(perStep) / double(leastStep) : 0.0;
    std::printf("  bytes a step holds (allocator, %d more moves): %lld, floor %lld (a command with the two "
                "places and its text); ratio %.2f   goal: within %gx (%s)\n",
                MoreSteps, static_cast<long long>(perStep), static_cast<long long>(leastStep), stepRatio,
                StepGoal, leastStep > 0 && stepRatio <= StepGoal ? "met" : "NOT met");
    BenchTimer::noteGoal(leastStep > 0 && stepRatio <= StepGoal);
    BenchTimer::noteGoal(heldRows == 0);
    if (heldRows < 0)
        std::printf("  goal: a step holds no map rows: NOT met (a step of a type this benchmark cannot read)\n");
    else
        std::printf("  goal: a step holds no map rows (%.2f MiB in all %d steps): %s\n", mib(heldRows), Moves,
                    heldRows == 0 ? "met" : "NOT met");
    // One map's cells: what a snapshot of the maps, or a copy of their
    // changed rows, adds at the least once a map's cells change.
    const qint64 mapBytes = qint64(side) * side * 2 * CellBytes;
    const qint64 peakGrowth = peakAfter - peakBefore;
    std::printf("  goal: %d moves grow the peak resident set by less than one map's cells (%.2f MiB; one map "
                "%.2f MiB): %s\n",
                Moves, mib(peakGrowth), mib(mapBytes), peakGrowth < mapBytes ? "met" : "NOT met");
    BenchTimer::noteGoal(peakGrowth < mapBytes);
    std::printf("  peak resident %.1f MiB before, %.1f MiB after %d moves; undoing and redoing every "
                "step %d times allocated %.2f MiB more\n",
                mib(peakBefore), mib(peakAfter), Moves, ApplyRounds, mib(appliedGrowth));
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
            // A process of its own per case, so that its peak resident set is
            // its own.
            std::fflush(stdout);
            const pid_t child = fork();
            if (child == 0) {
                const int result = runCase(c, size.width(), size.height());
                std::fflush(stdout);
                _exit(result);
            }
            int childStatus = 1;
            if (child < 0 || waitpid(child, &childStatus, 0) != child || !WIFEXITED(childStatus)
                || WEXITSTATUS(childStatus) != 0)
                status = 1;
        }
    }
    return status;
}
