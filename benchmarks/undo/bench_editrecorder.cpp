// The edit recorder's two heavy paths:
// 1. one tile set structure edit ("Insert Tile") on a 512-tile set used by
//    maps of random-looking cells (4 maps of 256x256 unless given:
//    "SIDE[xMAPS]" arguments), with both captures and the push, and the
//    memory the resulting undo step holds. Floor: one pass over plain
//    arrays of every map's cells, renumbering them in place: the step needs
//    none of the old cells, and nothing else holds the maps' rows. Deleting
//    the step an edit replaces is a teardown timed on neither side. Goal:
//    within 2x;
// 2. the baseline refresh over 1,000 tracked blocks, run by the undo of a
//    block edit. Floor: one value copy of plain records of every block (its
//    size, delay, type and tile keys, each frame's id and implicitly shared
//    cells), what the baselines must end up holding. Goal: within 2.5x.
// Ours and each floor take turns.

#include <QCoreApplication>
#include <QSet>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <memory>
#include <vector>

#include "common/benchtimer.h"
#include "model/project.h"
#include "model/tile.h"
#include "undo/editrecorder.h"
#include "undo/snapshotcommand.h"
#include "undo/undostackprovider.h"

namespace {

constexpr int Runs = 15;
constexpr int TileCount = 512;
constexpr int Inserted = 5; // the place of the inserted tile
constexpr int DefaultSide = 256;
constexpr int DefaultMaps = 4;
constexpr int BlockCount = 1000;
constexpr int FramesPerBlock = 4;
constexpr int BlockSide = 4;
constexpr qint64 CellBytes = sizeof(TileMap::TileData);
constexpr double EditGoal = 2.0;
constexpr double RefreshGoal = 2.5;

using TileSetCommand = SnapshotCommand<EditRecorder::TileSetEdit>;
using Layers = QList<TileMap::Rows>;

struct TileSetProject
{
    std::unique_ptr<Project> project = std::make_unique<Project>();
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

TileSetProject makeTileSetProject(int side, int mapCount)
{
    TileSetProject p;
    const QPointer<Palette> palette
        = p.project->createPalette(CreateAction::DefaultPalette, QStringLiteral("p"));
    p.tiles = p.project->createTileSet(QStringLiteral("t"), palette->id(), TileCount);
    for (int i = 0; i < TileCount; ++i) {
        QImage image(8, 8, QImage::Format_Indexed8);
        image.setColorTable(palette->colourTable());
        image.fill(uint(i % 256));
        p.tiles->tile(i)->setImage(image);
    }
    for (int m = 0; m < mapCount; ++m) {
        const QPointer<Map> map
            = p.project->createMap(QStringLiteral("m%1").arg(m), p.tiles->id(), QSize(side, side));
        for (TileMap* layer : { map->tileMap(), map->objectMap() }) {
            layer->editCells([&](TileMap::Rows& rows) {
                for (int y = 0; y < side; ++y) {
                    for (int x = 0; x < side; ++x)
                        rows[y][x] = TileMap::TileData {
                            (x * 7 + y * 13 + m) % TileCount, false, false, false, 1, true
                        };
                }
                return true;
            });
        }
        p.maps.append(map);
    }
    return p;
}

// Bytes a capture holds that share nothing with the live model.
qint64 unsharedBytes(const EditRecorder::TileSetEdit& edit, const TileSetProject& p)
{
    QSet<const void*> live;
    for (const Tile* tile : p.tiles->tiles())
        live.insert(tile->image()->constBits());
    for (const TileMap::Rows& rows : p.layers()) {
        for (const QList<TileMap::TileData>& row : rows)
            live.insert(row.constData());
    }
    qint64 bytes = 0;
    const auto count = [&](const EditRecorder::TileSetEdit::TileRecord& record) {
        if (!live.contains(record.image.constBits()))
            bytes += record.image.sizeInBytes() + record.image.colorCount() * qint64(sizeof(QRgb));
    };
    for (const EditRecorder::TileSetEdit::TileRecord& record : edit.contents)
        count(record);
    for (const EditRecorder::TileSetEdit::TileRecord& record : edit.applied->removed)
        count(record);
    // The step holds no rows: the cells it forced to tile 0, and the order.
    bytes += edit.applied->forced.size() * qint64(sizeof(EditRecorder::ForcedCell));
    bytes += edit.order.size() * qint64(sizeof(quint32));
    return bytes;
}

// The rows of `before` that differ in `after`.
QList<QList<TileMap::TileData>> changedRows(const Layers& before, const Layers& after)
{
    QList<QList<TileMap::TileData>> rows;
    for (qsizetype l = 0; l < before.size(); ++l) {
        for (qsizetype y = 0; y < before.at(l).size(); ++y) {
            if (before.at(l).at(y) != after.at(l).at(y))
                rows.append(before.at(l).at(y));
        }
    }
    return rows;
}

// The floor of the recorded edit: the maps' cells, copied into plain arrays
// before the timing, renumbered in place in one pass, as nothing else holds
// them and the step needs none of the old ones. Runs alternate with the pass
// that takes the insertion back, the same work, so that each starts from the
// cells ours starts from.
class RenumberedCells
{
public:
    RenumberedCells(const Layers& layers, int inserted)
        : _inserted(inserted)
    {
        for (const TileMap::Rows& rows : layers)
            _layers.push_back(flat(rows));
    }

    void run()
    {
        _edited = !_edited;
        const qint32 at = _inserted;
        for (std::vector<TileMap::TileData>& layer : _layers) {
            TileMap::TileData* cells = layer.data();
            const size_t end = layer.size();
            if (_edited) {
                for (size_t i = 0; i < end; ++i)
                    cells[i].index += cells[i].index >= at ? 1 : 0;
            } else {
                for (size_t i = 0; i < end; ++i)
                    cells[i].index -= cells[i].index > at ? 1 : 0;
            }
        }
    }

    // Reads every cell, untimed before each run, as ours finds its cells
    // just gone through by the undo and redo measured before it.
    void touch()
    {
        qint32 sum = 0;
        for (const std::vector<TileMap::TileData>& layer : _layers) {
            for (const TileMap::TileData& cell : layer)
                sum += cell.index;
        }
        _touched = sum;
    }

    // Whether the last run made the edit (rather than took it back).
    bool edited() const { return _edited; }

    bool holds(const Layers& layers) const
    {
        if (layers.size() != qsizetype(_layers.size()))
            return false;
        for (qsizetype l = 0; l < layers.size(); ++l) {
            if (flat(layers.at(l)) != _layers[size_t(l)])
                return false;
        }
        return true;
    }

private:
    static std::vector<TileMap::TileData> flat(const TileMap::Rows& rows)
    {
        std::vector<TileMap::TileData> cells;
        for (const QList<TileMap::TileData>& row : rows)
            cells.insert(cells.end(), row.cbegin(), row.cend());
        return cells;
    }

    qint32 _inserted;
    std::vector<std::vector<TileMap::TileData>> _layers;
    bool _edited = false;
    volatile qint32 _touched = 0;
};

// Returns whether the step and the maps hold what the floor does.
bool tileSetEdit(int side, int mapCount)
{
    // Reference: the same edit with nothing recording it.
    double plain = 0;
    {
        TileSetProject p = makeTileSetProject(side, mapCount);
        for (int run = 0; run < Runs; ++run) {
            const double ms = BenchTimer::onceMs([&] {
                p.tiles->insertTile(Inserted);
                for (const QPointer<Map>& map : p.maps)
                    map->state(); // the map applies the edit's renumbering when asked
            });
            plain = run == 0 ? ms : std::min(plain, ms);
            p.tiles->deleteTile(Inserted);
        }
    }

    TileSetProject p = makeTileSetProject(side, mapCount);
    const Layers start = p.layers();
    UndoStackProvider provider;
    EditRecorder recorder(p.project.get(), provider.recorderProvider());
    double undo = std::numeric_limits<double>::max();
    double redo = undo;
    double drop = undo;
    QUndoStack* stack = nullptr;
    qint64 freshBytes = -1;
    RenumberedCells floorEdit(start, Inserted);
    // Before each edit but the first, the step of the last one is measured
    // (its memory once), undone, redone and undone again, and dropped: the
    // next edit would delete the undone step inside its timing, a teardown
    // the floor has no part of, so it goes here, timed apart.
    const auto takeBack = [&] {
        stack = provider.stacks().value(p.tiles->id());
        if (!stack || stack->count() == 0)
            return;
        if (freshBytes < 0) {
            if (const auto* fresh = dynamic_cast<const TileSetCommand*>(stack->command(0)))
                freshBytes = unsharedBytes(fresh->before(), p) + unsharedBytes(fresh->after(), p);
        }
        undo = std::min(undo, BenchTimer::onceMs([&] { stack->undo(); }));
        redo = std::min(redo, BenchTimer::onceMs([&] { stack->redo(); }));
        stack->undo();
        drop = std::min(drop, BenchTimer::onceMs([&] { stack->clear(); }));
    };
    const BenchTimer::Pair edit = BenchTimer::bestInTurn(
        Runs, [&] { p.tiles->insertTile(Inserted); }, [&] { floorEdit.run(); }, takeBack,
        [&] { floorEdit.touch(); });
    const double recorded = edit.ours;
    const double floor = edit.floor;
    takeBack();
    if (!stack) {
        std::printf("Tile set structure edit: the edit left no undo stack\n");
        return false;
    }
    p.tiles->insertTile(Inserted);
    stack->undo();
    stack->redo();
    const auto* command = dynamic_cast<const TileSetCommand*>(stack->command(stack->count() - 1));
    if (!command || freshBytes < 0) {
        std::printf("Tile set structure edit: the edit left no tile set snapshot step\n");
        return false;
    }

    // Same answer: the floor's cells are the maps' after the edit (or before
    // it, had the floor's last run taken it back), and the step's undo gives
    // back the rows from before it.
    const Layers edited = p.layers();
    const QList<QList<TileMap::TileData>> changed = changedRows(start, edited);
    stack->undo();
    bool same = p.layers() == start;
    stack->redo();
    same = same && p.layers() == edited && floorEdit.holds(floorEdit.edited() ? edited : start);

    qint64 changedBytes = 0;
    for (const QList<TileMap::TileData>& row : changed)
        changedBytes += row.size() * CellBytes;
    std::printf("Tile set structure edit: \"Insert Tile\" on %d tiles, %d maps of %dx%d\n", TileCount,
                mapCount, side, side);
    std::printf("  edit without recording, for reference %10.3f ms\n", plain);
    BenchTimer::reportGoal(
        QStringLiteral("  edit with both captures, push (floor: %1 MiB of cells renumbered in place)")
            .arg(double(qint64(side) * side * 2 * mapCount * CellBytes) / 1048576.0, 0, 'f', 2),
        recorded, floor, EditGoal, 0);
    std::printf("  of which the recording (less the edit without recording) %.3f ms\n",
                std::max(recorded - plain, 0.0));
    std::printf("  undo %.3f ms, redo %.3f ms; deleting the undone step, as the next edit does: %.3f ms\n"
                "  (a teardown: in neither figure above)\n",
                undo, redo, drop);
    const qint64 before = unsharedBytes(command->before(), p);
    const qint64 after = unsharedBytes(command->after(), p);
    std::printf("  memory of the step right after the edit: %.2f MiB not shared with the model\n",
                double(freshBytes) / 1048576.0);
    std::printf("  after an undo and a redo: %.2f MiB (before %.2f, after %.2f); the rows the edit changed:\n"
                "  %.2f MiB, none of which a step needs\n",
                double(before + after) / 1048576.0, double(before) / 1048576.0, double(after) / 1048576.0,
                double(changedBytes) / 1048576.0);
    if (!same)
        std::printf("  MISMATCH: the step or the maps hold other rows than the floor's\n");
    return same;
}

// What the baselines must hold for one block: its size, delay, type, the
// keys of the tiles its cells name, and each frame's id and cells.
struct BlockRecord
{
    QSize size;
    int delay = 0;
    MapObjectType type = Quorvane::Normal;
    QList<quint32> keys;
    std::vector<std::pair<QUuid, AnimationFrame::Cells>> frames;

    explicit BlockRecord(const TileAnimation& block)
        : size(block.size())
        , delay(block.delay())
        , type(block.mapObjectType())
        , keys(block.cellNumbering().keys())
    {
        for (const QPointer<AnimationFrame>& frame : block.frames())
            frames.emplace_back(frame->id(), frame->cells());
    }

    bool operator==(const TileAnimation::State& state) const
    {
        if (size != state.size || delay != state.delay || type != state.type || keys != state.numbering.keys()
            || frames.size() != size_t(state.frames.size()))
            return false;
        for (size_t f = 0; f < frames.size(); ++f) {
            if (frames[f].first != state.frames.at(qsizetype(f)).id
                || frames[f].second != state.frames.at(qsizetype(f)).cells)
                return false;
        }
        return true;
    }
};

bool baselineRefresh()
{
    Project project;
    const QPointer<Palette> palette
        = project.createPalette(CreateAction::DefaultPalette, QStringLiteral("p"));
    const QPointer<TileSet> tiles = project.createTileSet(QStringLiteral("t"), palette->id(), TileCount);
    const QPointer<MapObjects> blocks = project.createBlockList(QStringLiteral("b"), tiles->id());
    QList<QPointer<TileAnimation>> list;
    for (int i = 0; i < BlockCount; ++i) {
        const QPointer<TileAnimation> block = blocks->createTileAnimation(QStringLiteral("b%1").arg(i));
        block->setSize(QSize(BlockSide, BlockSide));
        for (int f = 0; f < FramesPerBlock; ++f) {
            AnimationFrame* frame = block->addFrame();
            for (int y = 0; y < BlockSide; ++y) {
                for (int x = 0; x < BlockSide; ++x)
                    frame->setCell(
                        y, x, AnimationFrame::Cell { (i + f + x + y) % TileCount, 1, false, false, false });
            }
        }
        list.append(block);
    }
    UndoStackProvider provider;
    EditRecorder recorder(&project, provider.recorderProvider());
    list.first()->setDelay(1);
    QUndoStack* stack = provider.stacks().value(blocks->id());

    // The floor copies plain records of what the blocks hold, made before
    // the timing (the same shared keys, frame ids and cells), over its copy
    // of the run before, as the baselines are replaced.
    std::vector<BlockRecord> floorSource;
    floorSource.reserve(size_t(list.size()));
    for (const QPointer<TileAnimation>& block : list)
        floorSource.emplace_back(*block);
    int run = 0;
    std::vector<BlockRecord> floorResult;
    const BenchTimer::Pair best = BenchTimer::bestInTurn(
        Runs,
        [&] {
            if (run++ % 2 == 0)
                stack->undo();
            else
                stack->redo();
        },
        [&] { floorResult = floorSource; });
    // Same answer: the floor holds every block as it is with the edit done,
    // as when the floor's records were made.
    if (stack->canRedo())
        stack->redo();
    bool same = floorResult.size() == size_t(list.size());
    for (size_t b = 0; same && b < floorResult.size(); ++b)
        same = floorResult[b] == list.at(qsizetype(b))->tileState();
    BenchTimer::reportGoal(
        QStringLiteral("Baseline refresh: %1 blocks of %2 frames of %3x%3 cells (undo of one block edit)")
            .arg(BlockCount)
            .arg(FramesPerBlock)
            .arg(BlockSide),
        best.ours, best.floor, RefreshGoal, 0);
    if (!same)
        std::printf("  the floor's frames differ from the blocks'\n");
    return same;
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
    // number of maps of the tile set edit.
    const QList<QSize> sizes = BenchTimer::sizes(argc, argv, { QSize(DefaultSide, DefaultMaps) },
                                                 "[SIDE[xMAPS] ...]", DefaultMaps);
    bool same = true;
    for (const QSize& size : sizes)
        same = tileSetEdit(size.width(), size.height()) && same;
    same = baselineRefresh() && same;
    return same ? BenchTimer::goalsStatus() : 1;
}
