// Tile moves as a user makes them: TileSet::moveTile with an edit recorder
// attached as in the program (an undo stack per document), so every move
// leaves an undo step.
// Measures the time per move, undo and redo and the bytes each step holds,
// on the large project and on maps that all use one tile set, for a rarely
// used tile moved by one place and for tile 0 moved to the end (every number
// changes). Map and block cells name their tiles by key: a move reorders the
// tile list, and the maps and the block frames follow on their next read,
// which no step waits for; an undo or redo gives the block frames their new
// numbers at once, so as to announce the blocks whose numbers changed.
// Time floor: the same move of a plain list of the keys, the entries of the
// tiles it shifted rewritten in a flat table of key -> number, and an undo
// command holding the two places and its text pushed on an undo stack of its
// own; its undo and redo make the move back and again the same way, and then
// one pass over the keys of every cell of the frames of the blocks on the
// set that show a number between the move's two places (a bit for each run
// of 16 numbers a frame shows tells; a move renumbers no other), reading
// each key's number there, writing the numbers that changed into a plain
// array of the frame's numbers (the floor's frames are numbered the same
// way, untimed, when the two sides are compared). Ours
// keeps a frame's numbers apart from its cells, as the floor does, so the
// recorder's copies of the cells are never written by a move. The floor
// takes the same moves, undos and redos as ours, in turn with it (each side
// going first in every other turn).
// A step lasts a microsecond or so, too little to time alone: each turn times
// a batch of steps on each side, and a goal is judged on the middle of the
// turns' ratios, ours over the floor's batch beside it, which a spell of load
// on one turn does not move.
// Goals: a move, an undo and a redo each within 3x the floor.
// Memory floor: the least a step can be: an undo command holding the two
// places, its text and where to make the move, pushed on a stack of its own
// and measured the same way (ours over 2,000 untimed moves, so that the
// allocator's caches filling weigh little beside the steps). Goals: a step
// holds no map rows and within 2x that, and the moves grow the peak resident
// set by less than one map's cells (a snapshot of the maps would not).

#include <QCoreApplication>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "common/benchkeyorder.h"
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
constexpr int Turns = 15; // timed turns of moves, and of undos and redos in each round
constexpr int Batch = 100; // steps each side takes in a turn
constexpr int Moves = Turns * Batch;
constexpr int LeastSteps = 1000;
constexpr int MoreSteps = 2000; // untimed moves, for the bytes a step holds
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

struct Setup
{
    std::unique_ptr<Project> project = std::make_unique<Project>();
    QPointer<TileSet> tiles;
    QList<QPointer<Map>> maps; // the maps on the tile set
    QList<QPointer<TileAnimation>> blocks; // the blocks on the tile set, in list and id order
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
    if (s.tiles) {
        QList<QPointer<MapObjects>> lists = s.tiles->blockLists().values();
        std::sort(lists.begin(), lists.end(),
                  [](const QPointer<MapObjects>& a, const QPointer<MapObjects>& b) {
                      return a->name() < b->name();
                  });
        for (const QPointer<MapObjects>& list : std::as_const(lists)) {
            QList<QUuid> ids = list->animations().keys();
            std::sort(ids.begin(), ids.end());
            for (const QUuid& id : std::as_const(ids))
                s.blocks.append(list->animation(id));
        }
    }
    return s;
}

QList<quint32> keysOf(const TileSet& tiles)
{
    QList<quint32> keys;
    for (const Tile* tile : tiles.tiles())
        keys.append(tile->key());
    return keys;
}

// A frame's cells row by row: the keys they name and the numbers they show.
struct FrameGrid
{
    std::vector<quint32> keys;
    std::vector<qint32> numbers;

    bool operator==(const FrameGrid& other) const { return keys == other.keys && numbers == other.numbers; }
};

// Every frame's cells of the blocks, in order, as read.
std::vector<FrameGrid> framesOf(const QList<QPointer<TileAnimation>>& blocks)
{
    std::vector<FrameGrid> frames;
    for (const QPointer<TileAnimation>& block : blocks) {
        for (const QPointer<AnimationFrame>& frame : block->frames()) {
            FrameGrid grid;
            const AnimationFrame::Cells& cells = std::as_const(*frame).cells();
            for (int r = 0; r < cells.size(); ++r) {
                for (int c = 0; c < cells.at(r).size(); ++c) {
                    grid.keys.push_back(cells.at(r).at(c).key);
                    grid.numbers.push_back(frame->numberAt(r, c));
                }
            }
            frames.push_back(std::move(grid));
        }
    }
    return frames;
}

// The floor: the keys in their order with each key's number, and the keys
// and numbers of the blocks' frames, with a bit for each run of 16 numbers a
// frame shows, so that renumbering after a move passes by the frames none of
// whose numbers lie between its two places (a move renumbers only those).
class FloorMove
{
public:
    FloorMove(const QList<quint32>& keys, const std::vector<FrameGrid>& frames)
        : _order(keys)
        , _frames(frames)
    {
        _changed.assign(_frames.size(), false);
        _bits.assign(_frames.size(), ~quint64(0));
    }

    // The move; the frames are renumbered when `renumberFrames` is set, or
    // else on their next read (frames()).
    void move(int from, int to, bool renumberFrames)
    {
        _order.move(from, to);
        if (!renumberFrames) {
            _current = false;
            return;
        }
        if (_current)
            renumber(rangeBits(std::min(from, to), std::max(from, to)), false);
        else
            renumber(~quint64(0), true);
    }

    const std::vector<quint32>& keys() const { return _order.keys(); }
    const std::vector<FrameGrid>& frames()
    {
        if (!_current)
            renumber(~quint64(0), true);
        return _frames;
    }

private:
    static quint64 bit(int number) { return quint64(1) << ((unsigned(number) >> 4) & 63); }
    static quint64 rangeBits(int first, int last)
    {
        if (last - first >= 63 * 16)
            return ~quint64(0);
        quint64 bits = bit(last);
        for (int number = first; number <= last; number += 16)
            bits |= bit(number);
        return bits;
    }

    // Whether a frame's numbers changed is what an undo or redo announces.
    // The frames' bits are counted again when `count` is set; otherwise a
    // frame's numbers, renumbered by a move, stay among the moved ones.
    void renumber(quint64 moved, bool count)
    {
        const int* numberOf = _order.numbers();
        const quint32 limit = _order.limit();
        for (size_t f = 0; f < _frames.size(); ++f) {
            if ((_bits[f] & moved) == 0) {
                _changed[f] = false;
                continue;
            }
            bool changed = false;
            quint64 bits = 0;
            const quint32* key = _frames[f].keys.data();
            qint32* number = _frames[f].numbers.data();
            for (const quint32* end = key + _frames[f].keys.size(); key != end; ++key, ++number) {
                // A key of no tile here (one kept for a number) keeps its number.
                const int now = *key >= limit ? -1 : numberOf[*key];
                if (now >= 0 && now != *number) {
                    *number = now;
                    changed = true;
                }
                if (count)
                    bits |= bit(*number);
            }
            _bits[f] = count ? bits : _bits[f] | moved;
            _changed[f] = changed;
        }
        _current = true;
    }

    BenchKeyOrder _order;
    std::vector<FrameGrid> _frames;
    std::vector<bool> _changed;
    std::vector<quint64> _bits;
    bool _current = false;
};

// The least an undo step of a move can be: the two places, the text the
// stack shows and where to make the move. Pushed after the move, so its
// first redo does nothing.
class LeastStep : public QUndoCommand
{
public:
    LeastStep(int from, int to, FloorMove* floor)
        : QUndoCommand(QCoreApplication::translate("Undo Commands", "Move Tile"))
        , _from(from)
        , _to(to)
        , _floor(floor)
    { }

    void undo() override
    {
        if (_floor)
            _floor->move(_to, _from, true);
    }
    void redo() override
    {
        if (_floor && !std::exchange(_pushed, false))
            _floor->move(_from, _to, true);
    }

private:
    int _from;
    int _to;
    FloorMove* _floor;
    bool _pushed = true;
};

// Bytes the allocator keeps per step over `count` pushes after the first,
// the way ours is measured; many more of them than our moves, as each is
// small beside the allocator's own keeping.
qint64 leastStepBytes(int from, int to, int count)
{
    QUndoStack stack;
    stack.push(new LeastStep(from, to, nullptr));
    const qint64 before = BenchTimer::allocatedBytes();
    for (int i = 1; i < count; ++i)
        stack.push(new LeastStep(from, to, nullptr));
    return std::max<qint64>(BenchTimer::allocatedBytes() - before, 0) / (count - 1);
}

// Bytes of map rows the undo steps hold: none for the steps a tile set
// structure edit leaves, which hold places, orders and tile records alone;
// -1 when a step is of a type this benchmark does not know, whose rows it
// cannot count.
qint64 rowsInSteps(const QUndoStack* stack)
{
    for (int i = 0; i < stack->count(); ++i) {
        if (!dynamic_cast<const TileMoveCommand*>(stack->command(i))
            && !dynamic_cast<const SnapshotCommand<EditRecorder::TileSetEdit>*>(stack->command(i)))
            return -1;
    }
    return 0;
}

double mib(qint64 bytes)
{
    return double(bytes) / 1048576.0;
}

// Whether ours holds what the floor does: the same order and block frame
// cells numbered alike, and map cells that, read, show their tiles'
// numbers now.
bool sameAs(const Setup& s, FloorMove& floor)
{
    const QList<quint32> keys = keysOf(*s.tiles);
    if (!std::equal(keys.cbegin(), keys.cend(), floor.keys().cbegin(), floor.keys().cend()))
        return false;
    if (framesOf(s.blocks) != floor.frames())
        return false;
    for (const QPointer<Map>& map : s.maps) {
        for (const TileMap* layer : { map->tileMap(), map->objectMap() }) {
            const QList<qint32>& numbers = layer->numbers();
            qsizetype at = 0;
            for (const QList<TileMap::TileData>& row : layer->tiles()) {
                for (const TileMap::TileData& cell : row) {
                    if (at >= numbers.size() || numbers.at(at++) != s.tiles->shownNumberOf(cell.key))
                        return false;
                }
            }
        }
    }
    return true;
}

// Turns of a batch of steps on each side, ours and the floor's timed one
// beside the other, each side going first in every other turn, so that both
// meet the same load and neither always runs on the caches the other leaves.
struct InTurns
{
    std::vector<double> ours;
    std::vector<double> floor;

    void turn(const std::function<void()>& oursBatch, const std::function<void()>& floorBatch)
    {
        double oursMs = 0;
        double floorMs = 0;
        if (ours.size() % 2 == 0) {
            oursMs = BenchTimer::onceMs(oursBatch);
            floorMs = BenchTimer::onceMs(floorBatch);
        } else {
            floorMs = BenchTimer::onceMs(floorBatch);
            oursMs = BenchTimer::onceMs(oursBatch);
        }
        ours.push_back(oursMs);
        floor.push_back(floorMs);
    }

    // The middle turn of each side and the middle of the turns' ratios, as
    // BenchTimer::reportGoalInTurn judges and prints them.
    BenchTimer::Pair middle() const
    {
        BenchTimer::Pair pair { 0, 0 };
        pair.oursMedian = BenchTimer::median(ours);
        pair.floorMedian = BenchTimer::median(floor);
        std::vector<double> ratios;
        for (size_t t = 0; t < ours.size(); ++t)
            ratios.push_back(ours[t] / std::max(floor[t], 1e-9));
        pair.ratioMedian = BenchTimer::median(ratios);
        return pair;
    }
};

// Undos or redos of every step on the stack, a batch on each side a turn;
// `same` turns false when the two end apart.
struct Applied
{
    InTurns times;
    bool same = true;
};

void applyAll(const Setup& s, QUndoStack* stack, QUndoStack* floorStack, FloorMove& floor, bool undo,
              Applied* result)
{
    // A batch of undos or redos on one stack.
    const auto batch = [undo](QUndoStack* on) {
        return [on, undo] {
            for (int step = 0; step < Batch; ++step) {
                if (undo)
                    on->undo();
                else
                    on->redo();
            }
        };
    };
    for (int turn = 0; turn < Turns; ++turn)
        result->times.turn(batch(stack), batch(floorStack));
    result->same = result->same && sameAs(s, floor);
}

// One case in this process; returns the exit status.
int runCase(const Case& c, int side, int mapCount)
{
    Setup s = makeSetup(c, side, mapCount);
    if (!s.tiles || s.tiles->tileCount() != TileCount || s.maps.isEmpty() || s.blocks.isEmpty()) {
        std::printf("%s: the project has no tile set of %d tiles with maps and blocks\n", c.name, TileCount);
        return 1;
    }
    QList<const TileMap*> layers;
    for (const QPointer<Map>& map : std::as_const(s.maps))
        layers.append(map->tileMap());
    if (!BenchProject::layersHold(layers, 64, c.from != 0 ? c.from : -1)) {
        std::printf("%s: the maps do not hold the content described\n", c.name);
        return 1;
    }
    UndoStackProvider provider;
    EditRecorder recorder(s.project.get(), provider.recorderProvider());
    FloorMove floor(keysOf(*s.tiles), framesOf(s.blocks));
    QUndoStack floorStack;

    const qint64 peakBefore = BenchTimer::peakResidentBytes();
    InTurns moves;
    for (int turn = 0; turn < Turns; ++turn) {
        moves.turn(
            [&] {
                for (int step = 0; step < Batch; ++step)
                    s.tiles->moveTile(c.from, c.to);
            },
            [&] {
                for (int step = 0; step < Batch; ++step) {
                    floor.move(c.from, c.to, false);
                    floorStack.push(new LeastStep(c.from, c.to, &floor));
                }
            });
    }
    const qint64 peakAfter = BenchTimer::peakResidentBytes();
    bool same = sameAs(s, floor);
    QUndoStack* stack = provider.stacks().value(s.tiles->id());
    if (!stack || stack->count() != Moves) {
        std::printf("%s: expected %d undo steps\n", c.name, Moves);
        return 1;
    }
    const qint64 heldRows = rowsInSteps(stack);
    const qint64 leastStep = leastStepBytes(c.from, c.to, LeastSteps);

    // Undo and redo every step: each must give back what the floor's does.
    const qint64 allocatedApplied = BenchTimer::allocatedBytes();
    Applied undone;
    Applied redone;
    for (int round = 0; round < ApplyRounds; ++round) {
        applyAll(s, stack, &floorStack, floor, true, &undone);
        applyAll(s, stack, &floorStack, floor, false, &redone);
    }
    same = same && undone.same && redone.same;
    const qint64 appliedGrowth = std::max<qint64>(BenchTimer::allocatedBytes() - allocatedApplied, 0);

    // What a step holds, over many more moves than the timed ones: freed
    // memory the allocator keeps in its per-thread caches still counts as
    // allocated, and fills them over the first few hundred moves, by tens of
    // KiB, as much as a hundred steps hold.
    const qint64 allocatedSteps = BenchTimer::allocatedBytes();
    for (int move = 0; move < MoreSteps; ++move)
        s.tiles->moveTile(c.from, c.to);
    const qint64 perStep = std::max<qint64>(BenchTimer::allocatedBytes() - allocatedSteps, 0) / MoreSteps;

    const QString name = QStringLiteral("%1, %2 maps of %3x%3 (%4 on the set, %5 blocks)")
                             .arg(QLatin1String(c.name))
                             .arg(mapCount)
                             .arg(side)
                             .arg(s.maps.size())
                             .arg(s.blocks.size());
    std::printf("%s: moveTile(%d, %d), %d moves; ms a turn of %d steps, the middle turn of %d (%d for undo "
                "and redo), ratio the middle of the turns' own\n",
                qPrintable(name), c.from, c.to, Moves, Batch, Turns, Turns * ApplyRounds);
    BenchTimer::reportGoalInTurn(QStringLiteral("  %1 moves").arg(Batch), moves.middle(), TimeGoal);
    BenchTimer::reportGoalInTurn(QStringLiteral("  %1 undos").arg(Batch), undone.times.middle(), TimeGoal);
    BenchTimer::reportGoalInTurn(QStringLiteral("  %1 redos").arg(Batch), redone.times.middle(), TimeGoal);
    const double stepRatio = leastStep > 0 ? double(perStep) / double(leastStep) : 0.0;
    std::printf("  bytes a step holds (allocator, %d more moves): %lld, floor %lld (a command with the two "
                "places, its text and its tile set); ratio %.2f   goal: within %gx (%s)\n",
                MoreSteps, static_cast<long long>(perStep), static_cast<long long>(leastStep), stepRatio,
                StepGoal, leastStep > 0 && stepRatio <= StepGoal ? "met" : "NOT met");
    BenchTimer::noteGoal(leastStep > 0 && stepRatio <= StepGoal);
    BenchTimer::noteGoal(heldRows == 0);
    if (heldRows < 0)
        std::printf(
            "  goal: a step holds no map rows: NOT met (a step of a type this benchmark cannot read)\n");
    else
        std::printf("  goal: a step holds no map rows (%d steps, each a move's places or a tile set's orders "
                    "and records): met\n",
                    Moves);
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
        std::printf("  MISMATCH: the moved or restored order or cells differ from the floor's\n");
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
