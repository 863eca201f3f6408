// The edit recorder's two heavy paths:
// 1. one tile set structure edit ("Insert Tile") on a 512-tile set used by
//    maps of random-looking cells (4 maps of 256x256 unless given:
//    "SIDE[xMAPS]" arguments), with both captures and the push, and the
//    memory the resulting undo step holds. Cells name their tiles by key, so
//    the edit writes nothing but the tile set: the maps are not touched.
//    Floor: the same edit on a tile set of its own (plain Tile objects of
//    the same pictures and keys, no maps, the palette's colours a list made
//    once): every tile's record captured (image shared, offset, attributes,
//    value, key, palette colours), the
//    new tile made and put in the list, and the step built from the two
//    orders of keys, each captured record found in the order now through a
//    flat table of key -> number and compared with its tile (removed and
//    changed records kept), pushed on an undo stack of its own. Deleting
//    the step an edit replaces, and taking the edit back, is untimed on
//    both sides. Goal: within 2x. The step's memory: its records and
//    orders, all it holds;
// 2. the baseline refresh over 1,000 tracked blocks, run by the undo of a
//    block edit. Floor: one value copy of plain records of every block (its
//    size, delay, type, each frame's id and implicitly shared cells, whose
//    cells name their tiles by key), what the baselines must end up holding.
//    Goal: within 2.5x.
// Ours and each floor take turns.

#include <QCoreApplication>
#include <QSet>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <malloc.h>
#include <memory>
#include <vector>

#include "common/benchproject.h"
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
constexpr double EditGoal = 2.0;
constexpr double RefreshGoal = 2.5;

using TileSetEdit = EditRecorder::TileSetEdit;
using TileRecord = TileSetEdit::TileRecord;
using TileSetCommand = SnapshotCommand<TileSetEdit>;

struct TileSetProject
{
    std::unique_ptr<Project> project = std::make_unique<Project>();
    QPointer<Palette> palette;
    QPointer<TileSet> tiles;
    QList<QPointer<Map>> maps;
};

TileSetProject makeTileSetProject(int side, int mapCount)
{
    TileSetProject p;
    p.palette = p.project->createPalette(CreateAction::DefaultPalette, QStringLiteral("p"));
    p.tiles = p.project->createTileSet(QStringLiteral("t"), p.palette->id(), TileCount);
    for (int i = 0; i < TileCount; ++i) {
        QImage image(8, 8, QImage::Format_Indexed8);
        image.setColorTable(p.palette->colourTable());
        image.fill(uint(i % 256));
        p.tiles->tile(i)->setImage(image);
    }
    for (int m = 0; m < mapCount; ++m) {
        const QPointer<Map> map
            = p.project->createMap(QStringLiteral("m%1").arg(m), p.tiles->id(), QSize(side, side));
        for (TileMap* layer : { map->tileMap(), map->objectMap() }) {
            TileMap::Rows rows = layer->tiles();
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    TileMap::TileData& cell = rows[y][x];
                    cell = layer->withTile(TileMap::TileData(), (x * 7 + y * 13 + m) % TileCount);
                    cell.paletteOffset = 1;
                    cell.visible = true;
                }
            }
            layer->setTiles(rows);
        }
        p.maps.append(map);
    }
    return p;
}

QList<quint32> keysOf(const QList<Tile*>& tiles)
{
    QList<quint32> keys;
    keys.reserve(tiles.size());
    for (const Tile* tile : tiles)
        keys.append(tile->key());
    return keys;
}

// Bytes a step's side holds that share nothing with the live model: the
// pictures of its records and its order.
qint64 unsharedBytes(const TileSetEdit& edit, const TileSetProject& p)
{
    QSet<const void*> live;
    for (const Tile* tile : p.tiles->tiles())
        live.insert(tile->image()->constBits());
    qint64 bytes = 0;
    const auto count = [&](const TileRecord& record) {
        if (!live.contains(record.image.constBits()))
            bytes += record.image.sizeInBytes() + record.image.colorCount() * qint64(sizeof(QRgb));
    };
    for (const TileRecord& record : edit.contents)
        count(record);
    for (const TileRecord& record : edit.applied->removed)
        count(record);
    if (edit.order.keys().constData() != p.tiles->numbering().keys().constData())
        bytes += edit.order.size() * qint64(sizeof(quint32));
    return bytes;
}

// The floor's step: the two orders and the records of the tiles the edit
// removed or changed, on each side.
struct FloorSide
{
    Numbering order;
    QHash<quint32, TileRecord> contents;
    QHash<quint32, TileRecord> removed;
};

class FloorStep : public QUndoCommand
{
public:
    FloorStep(const QString& text, FloorSide before, FloorSide after)
        : QUndoCommand(text)
        , before(std::move(before))
        , after(std::move(after))
    { }

    FloorSide before;
    FloorSide after;
};

bool sameContent(const TileRecord& record, const Tile& tile)
{
    return record.paletteOffset == tile.paletteOffset() && record.attributes == tile.attributes()
        && record.value == tile.value() && EditRecorder::samePixels(record.image, *tile.image());
}

// The floor of the recorded edit: a tile set of its own, the project's
// tiles copied into plain Tile objects under the same keys.
class FloorTileSet
{
public:
    FloorTileSet(const TileSet& source, const QList<QRgb>& colours)
        : _colours(colours)
    {
        for (const Tile* tile : source.tiles()) {
            auto* copy = new Tile(tile->paletteOffset());
            copy->setImage(*tile->image());
            copy->setAttributes(tile->attributes());
            copy->setValue(tile->value());
            copy->setKey(tile->key());
            _tiles.append(copy);
        }
    }
    ~FloorTileSet()
    {
        _stack.clear();
        qDeleteAll(_tiles);
    }

    void edit()
    {
        QList<TileRecord> captured;
        captured.reserve(_tiles.size());
        for (const Tile* tile : std::as_const(_tiles))
            captured.append({ *tile->image(), tile->paletteOffset(), tile->attributes(), tile->value(),
                              tile->key(), _colours });

        auto* tile = new Tile(1);
        tile->setColourTable(_colours);
        _tiles.insert(Inserted, tile);

        FloorSide before;
        FloorSide after;
        QList<quint32> keys;
        keys.reserve(captured.size());
        for (const TileRecord& record : std::as_const(captured))
            keys.append(record.key);
        before.order = Numbering(std::move(keys));
        after.order = Numbering(keysOf(_tiles));
        const QList<quint32>& now = after.order.keys();
        const quint32 largest = *std::max_element(now.cbegin(), now.cend());
        if (_numberOf.size() <= largest)
            _numberOf.resize(size_t(largest) + 1, -1);
        for (qsizetype i = 0; i < now.size(); ++i)
            _numberOf[now.at(i)] = int(i);
        for (const TileRecord& record : std::as_const(captured)) {
            const int number = record.key < _numberOf.size() ? _numberOf[record.key] : -1;
            if (number < 0) {
                after.removed.insert(record.key, record);
            } else if (!sameContent(record, *_tiles.at(number))) {
                before.contents.insert(record.key, record);
                after.contents.insert(record.key,
                                      TileRecord { *_tiles.at(number)->image(), 0, 0, 0, record.key, {} });
            }
        }
        _stack.push(new FloorStep(QCoreApplication::translate("Undo Commands", "Insert Tile"),
                                  std::move(before), std::move(after)));
    }

    // Untimed before each edit: the last one taken back and its step gone.
    void takeBack()
    {
        if (_stack.count() == 0)
            return;
        _stack.clear();
        _numberOf[_tiles.at(Inserted)->key()] = -1;
        delete _tiles.takeAt(Inserted);
    }

    const FloorStep* step() const
    {
        return static_cast<const FloorStep*>(_stack.command(_stack.count() - 1));
    }

private:
    QList<Tile*> _tiles;
    QList<QRgb> _colours;
    QUndoStack _stack;
    std::vector<int> _numberOf;
};

// Whether two sides hold records of the same tiles.
bool sameKeys(const QHash<quint32, TileRecord>& a, const QHash<quint32, TileRecord>& b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (!b.contains(it.key()))
            return false;
    }
    return true;
}

// Whether the step holds what the floor's does: the same orders (the new
// tile aside, whose key is its own on each side) and records of the same
// tiles; and whether its undo and redo give the orders back.
bool sameStep(const TileSetCommand& command, const FloorStep& floor)
{
    const QList<quint32>& before = command.before().order.keys();
    QList<quint32> after = command.after().order.keys();
    QList<quint32> floorAfter = floor.after.order.keys();
    if (after.size() != TileCount + 1 || floorAfter.size() != TileCount + 1)
        return false;
    after.removeAt(Inserted);
    floorAfter.removeAt(Inserted);
    return before == floor.before.order.keys() && after == floorAfter && after == before
        && sameKeys(command.before().contents, floor.before.contents)
        && sameKeys(command.after().contents, floor.after.contents)
        && sameKeys(command.before().applied->removed, floor.before.removed)
        && sameKeys(command.after().applied->removed, floor.after.removed);
}

// Returns whether the step holds what the floor's does.
bool tileSetEdit(int side, int mapCount)
{
    // Reference: the same edit with nothing recording it.
    double plain = 0;
    {
        TileSetProject p = makeTileSetProject(side, mapCount);
        // Random-looking cells: (nearly) every tile of the set, on every map.
        if (!BenchProject::mapsHold(*p.project, std::min(TileCount, side * side / 2)))
            return false;
        for (int run = 0; run < Runs; ++run) {
            const double ms = BenchTimer::onceMs([&] { p.tiles->insertTile(Inserted); });
            plain = run == 0 ? ms : std::min(plain, ms);
            p.tiles->deleteTile(Inserted);
        }
    }

    TileSetProject p = makeTileSetProject(side, mapCount);
    UndoStackProvider provider;
    EditRecorder recorder(p.project.get(), provider.recorderProvider());
    FloorTileSet floor(*p.tiles, p.palette->colourTable());
    double undo = std::numeric_limits<double>::max();
    double redo = undo;
    double drop = undo;
    QUndoStack* stack = nullptr;
    qint64 freshBytes = -1;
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
        Runs, [&] { p.tiles->insertTile(Inserted); }, [&] { floor.edit(); }, takeBack,
        [&] { floor.takeBack(); });
    const auto* command
        = stack ? dynamic_cast<const TileSetCommand*>(stack->command(stack->count() - 1)) : nullptr;
    if (!command || freshBytes < 0) {
        std::printf("Tile set structure edit: the edit left no tile set snapshot step\n");
        return false;
    }

    // Same answer: the step holds what the floor's does, and its undo and
    // redo give back the orders it holds.
    bool same = sameStep(*command, *floor.step());
    stack->undo();
    same = same && p.tiles->numbering().keys() == command->before().order.keys();
    stack->redo();
    same = same && p.tiles->numbering().keys() == command->after().order.keys();

    std::printf("Tile set structure edit: \"Insert Tile\" on %d tiles, %d maps of %dx%d\n", TileCount,
                mapCount, side, side);
    std::printf("  edit without recording, for reference %10.3f ms\n", plain);
    BenchTimer::reportGoal(
        QStringLiteral("  edit with both captures, push (floor: the same on %1 plain tiles)").arg(TileCount),
        edit.ours, edit.floor, EditGoal, 0);
    std::printf("  of which the recording (less the edit without recording) %.3f ms\n",
                std::max(edit.ours - plain, 0.0));
    std::printf("  undo %.3f ms, redo %.3f ms; deleting the undone step, as the next edit does: %.3f ms\n"
                "  (a teardown: in neither figure above)\n",
                undo, redo, drop);
    const qint64 before = unsharedBytes(command->before(), p);
    const qint64 after = unsharedBytes(command->after(), p);
    std::printf(
        "  memory of the step right after the edit: %.1f KiB of records and orders not shared with the "
        "model\n",
        double(freshBytes) / 1024.0);
    std::printf("  after an undo and a redo: %.1f KiB (before %.1f, after %.1f)\n",
                double(before + after) / 1024.0, double(before) / 1024.0, double(after) / 1024.0);
    if (!same)
        std::printf(
            "  MISMATCH: the step holds other orders or records than the floor's, or its undo and redo "
            "give back others\n");
    return same;
}

// What the baselines must hold for one block: its size, delay, type, and
// each frame's id and cells (which name their tiles by key).
struct BlockRecord
{
    QSize size;
    int delay = 0;
    MapObjectType type = Quorvane::Normal;
    std::vector<std::pair<QUuid, AnimationFrame::Cells>> frames;

    explicit BlockRecord(const TileAnimation& block)
        : size(block.size())
        , delay(block.delay())
        , type(block.mapObjectType())
    {
        for (const QPointer<AnimationFrame>& frame : block.frames())
            frames.emplace_back(frame->id(), frame->cells());
    }

    bool operator==(const TileAnimation::State& state) const
    {
        if (size != state.size || delay != state.delay || type != state.type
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
                for (int x = 0; x < BlockSide; ++x) {
                    AnimationFrame::Cell cell;
                    cell.key = block->keyAt((i + f + x + y) % TileCount);
                    cell.offset = 1;
                    frame->setCell(y, x, cell);
                }
            }
        }
        list.append(block);
    }
    UndoStackProvider provider;
    EditRecorder recorder(&project, provider.recorderProvider());
    list.first()->setDelay(1);
    QUndoStack* stack = provider.stacks().value(blocks->id());

    // The floor copies plain records of what the blocks hold, made before
    // the timing (the same frame ids and shared cells), over its copy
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
