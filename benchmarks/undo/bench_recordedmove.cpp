// Tile moves as a user makes them: TileSet::moveTile with an edit recorder
// attached as in the program (an undo stack per document), so every move
// leaves an undo step.
// Measures the time per move and the bytes each step holds, on the large
// project and on maps that all use one tile set, for a rarely used tile moved
// by one place and for tile 0 moved to the end (every cell changes).
// Time floor: one pass over every cell of the maps on the tile set through
// the move's permutation, copying only the rows that change (the least work
// that gives the moved maps and keeps the old ones). Memory floor: the bytes
// of the rows the move changed, the least a step must hold.

#include <QCoreApplication>
#include <QSet>
#include <QUndoStack>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/benchproject.h"
#include "common/benchtimer.h"
#include "undo/editrecorder.h"
#include "undo/snapshotcommand.h"
#include "undo/undostackprovider.h"

namespace {

constexpr int DefaultSide = 256;
constexpr int DefaultMaps = 16;
constexpr int TileCount = 1024;
constexpr int Moves = 10;
constexpr int FloorRuns = 5;
constexpr qint64 CellBytes = sizeof(TileMap::TileData);
constexpr qint64 StepGoalBytes = 64 * 1024;
// The slowest undo or redo a step took when every step held the maps' rows.
constexpr double ApplyGoalMs = 1.1;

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

// The floor: every cell looked up once; a row gets a new copy only when one
// of its cells changes, every other row stays the very row it was.
Layers floorMove(const Layers& before, const std::vector<int>& permutation)
{
    Layers result = before;
    for (TileMap::Rows& rows : result) {
        for (qsizetype y = 0; y < rows.size(); ++y) {
            const QList<TileMap::TileData>& old = std::as_const(rows).at(y);
            const TileMap::TileData* cells = old.constData();
            qsizetype x = 0;
            while (x < old.size() && permutation[size_t(cells[x].index)] == cells[x].index)
                ++x;
            if (x == old.size())
                continue;
            QList<TileMap::TileData> moved(old.size());
            TileMap::TileData* out = moved.data();
            for (qsizetype i = 0; i < old.size(); ++i) {
                out[i] = cells[i];
                out[i].index = permutation[size_t(cells[i].index)];
            }
            rows[y] = std::move(moved);
        }
    }
    return result;
}

// Bytes of the rows that differ between two captures.
qint64 changedRowBytes(const Layers& before, const Layers& after)
{
    qint64 bytes = 0;
    for (qsizetype l = 0; l < before.size(); ++l) {
        for (qsizetype y = 0; y < before.at(l).size(); ++y) {
            if (before.at(l).at(y) != after.at(l).at(y))
                bytes += after.at(l).at(y).size() * CellBytes;
        }
    }
    return bytes;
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

// Bytes of the rows the undo steps hold that the live maps do not, each row
// counted once however many steps share it.
qint64 rowsOnlyInSteps(const QUndoStack* stack, const Layers& live)
{
    QSet<const void*> seen;
    for (const TileMap::Rows& rows : live) {
        for (const QList<TileMap::TileData>& row : rows)
            seen.insert(row.constData());
    }
    using Command = SnapshotCommand<EditRecorder::TileSetEdit>;
    qint64 bytes = 0;
    for (int i = 0; i < stack->count(); ++i) {
        const auto* command = dynamic_cast<const Command*>(stack->command(i));
        if (!command)
            continue;
        for (const EditRecorder::TileSetEdit* edit : { &command->before(), &command->after() }) {
            for (const Map::State& state : edit->maps) {
                for (const TileMap::Rows* rows : { &state.tiles, &state.objects }) {
                    for (const QList<TileMap::TileData>& row : *rows) {
                        if (!seen.contains(row.constData())) {
                            seen.insert(row.constData());
                            bytes += row.size() * CellBytes;
                        }
                    }
                }
            }
        }
    }
    return bytes;
}

// Bytes of the rows of `layers` that `others` does not share.
qint64 rowsNotIn(const Layers& layers, const Layers& others)
{
    QSet<const void*> shared;
    for (const TileMap::Rows& rows : others) {
        for (const QList<TileMap::TileData>& row : rows)
            shared.insert(row.constData());
    }
    qint64 bytes = 0;
    for (const TileMap::Rows& rows : layers) {
        for (const QList<TileMap::TileData>& row : rows) {
            if (!shared.contains(row.constData()))
                bytes += row.size() * CellBytes;
        }
    }
    return bytes;
}

double mib(qint64 bytes)
{
    return double(bytes) / 1048576.0;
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

    const Layers start = layersOf(s.maps);
    const qint64 peakBefore = BenchTimer::peakResidentBytes();
    // Counted from the end of the first move, once this benchmark holds the
    // copies it checks against: what the later moves add is the steps'.
    qint64 allocatedBefore = 0;
    double best = 0;
    double total = 0;
    qint64 least = 0;
    Layers firstBefore;
    Layers firstAfter;
    for (int move = 0; move < Moves; ++move) {
        const Layers before = layersOf(s.maps);
        const double ms = BenchTimer::onceMs([&] { s.tiles->moveTile(c.from, c.to); });
        best = move == 0 ? ms : std::min(best, ms);
        total += ms;
        const Layers after = layersOf(s.maps);
        least += changedRowBytes(before, after);
        if (move == 0) {
            firstBefore = before;
            firstAfter = after;
            allocatedBefore = BenchTimer::allocatedBytes();
        }
    }
    const qint64 grown = BenchTimer::allocatedBytes() - allocatedBefore;
    const qint64 peakAfter = BenchTimer::peakResidentBytes();
    QUndoStack* stack = provider.stacks().value(s.tiles->id());
    if (!stack || stack->count() != Moves) {
        std::printf("%s: expected %d undo steps\n", c.name, Moves);
        return 1;
    }
    const Layers end = layersOf(s.maps);
    // The live maps' rows made since the first move are the maps', not the
    // steps'.
    const qint64 perStep = std::max<qint64>(grown - rowsNotIn(end, firstAfter), 0) / (Moves - 1);
    const qint64 heldRows = rowsOnlyInSteps(stack, end) / Moves;

    const std::vector<int> permutation = movePermutation(c.from, c.to);
    // Every floor result is kept, as the steps keep theirs: each run gets
    // fresh memory, as each move does.
    QList<Layers> floorResults;
    const double floor
        = BenchTimer::bestMs(FloorRuns, [&] { floorResults.append(floorMove(firstBefore, permutation)); });
    bool same = floorResults.first() == firstAfter;
    floorResults.clear();

    // Undo and redo every step: each must give back exactly what it held.
    const qint64 allocatedApplied = BenchTimer::allocatedBytes();
    const double undoMs = BenchTimer::onceMs([&] {
        while (stack->canUndo())
            stack->undo();
    });
    same = same && layersOf(s.maps) == start;
    const double redoMs = BenchTimer::onceMs([&] {
        while (stack->canRedo())
            stack->redo();
    });
    same = same && layersOf(s.maps) == end;
    const qint64 appliedGrowth = std::max<qint64>(BenchTimer::allocatedBytes() - allocatedApplied, 0);

    const QString name = QStringLiteral("%1, %2 maps of %3x%3 (%4 on the set)")
                             .arg(QLatin1String(c.name))
                             .arg(mapCount)
                             .arg(side)
                             .arg(s.maps.size());
    std::printf("%s: moveTile(%d, %d), %d moves\n", qPrintable(name), c.from, c.to, Moves);
    BenchTimer::report("  time per move (best)", best, floor);
    std::printf("  time per move (mean) %.3f ms; undo %.3f ms, redo %.3f ms a step\n", total / Moves,
                undoMs / Moves, redoMs / Moves);
    const double leastPerStep = double(least) / Moves;
    std::printf("  bytes a step holds: %.2f MiB (allocator), %.2f MiB of rows only the steps hold;\n"
                "  changed rows (the least a step must hold): %.2f MiB; ratio %.2f\n",
                mib(perStep), mib(heldRows), mib(qint64(leastPerStep)),
                leastPerStep > 0 ? double(perStep) / leastPerStep : 0.0);
    std::printf("  goal: a step holds no copy of rows the move did not change: %s\n",
                heldRows <= qint64(leastPerStep) ? "met" : "NOT met");
    std::printf("  goal: a step holds under 64 KiB (%.1f KiB): %s\n", double(perStep) / 1024.0,
                perStep < StepGoalBytes ? "met" : "NOT met");
    const double slowest = std::max(undoMs, redoMs) / Moves;
    std::printf("  goal: undo and redo within %.1f ms a step, as when steps held the maps (%.3f ms): %s\n",
                ApplyGoalMs, slowest, slowest <= ApplyGoalMs ? "met" : "NOT met");
    std::printf("  peak resident %.1f MiB before, %.1f MiB after %d moves; undoing and redoing every "
                "step allocated %.2f MiB more\n",
                mib(peakBefore), mib(peakAfter), Moves, mib(appliedGrowth));
    if (!same) {
        std::printf("  the moved or restored cells differ from the floor's\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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
