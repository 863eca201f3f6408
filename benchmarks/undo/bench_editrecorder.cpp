// The edit recorder's two heavy paths against the floor of copying the bytes
// they capture once:
// 1. one tile set structure edit ("Insert Tile") on a 512-tile set used by
//    4 maps of 256x256 cells, with both captures and the push, and the memory
//    the resulting undo step holds;
// 2. the baseline refresh over 1,000 tracked blocks, run by the undo of a
//    block edit (the restore of the one block is negligible beside it).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QUndoStack>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "model/project.h"
#include "model/tile.h"
#include "undo/editrecorder.h"
#include "undo/snapshotcommand.h"
#include "undo/undostackprovider.h"

namespace {

constexpr int Runs = 15;
constexpr int TileCount = 512;
constexpr int MapCount = 4;
constexpr int Side = 256;
constexpr int BlockCount = 1000;
constexpr int FramesPerBlock = 4;
constexpr int BlockSide = 4;

using TileSetCommand = SnapshotCommand<EditRecorder::TileSetEdit>;

struct TileSetProject
{
    std::unique_ptr<Project> project = std::make_unique<Project>();
    QPointer<TileSet> tiles;
    QList<QPointer<Map>> maps;
};

TileSetProject makeTileSetProject()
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
    for (int m = 0; m < MapCount; ++m) {
        const QPointer<Map> map
            = p.project->createMap(QStringLiteral("m%1").arg(m), p.tiles->id(), QSize(Side, Side));
        for (TileMap* layer : { map->tileMap(), map->objectMap() }) {
            TileMap::Rows& rows = layer->cells();
            for (int y = 0; y < Side; ++y) {
                for (int x = 0; x < Side; ++x)
                    rows[y][x] = TileMap::TileData {
                        (x * 7 + y * 13 + m) % TileCount, false, false, false, 1, true
                    };
            }
            layer->dropImage();
        }
        p.maps.append(map);
    }
    return p;
}

// Bytes of one capture's content when every part is a deep copy.
qint64 captureBytes(const TileSetProject& p)
{
    qint64 bytes = 0;
    for (const Tile* tile : p.tiles->tiles())
        bytes += tile->image()->sizeInBytes() + tile->image()->colorCount() * qint64(sizeof(QRgb));
    bytes += qint64(p.maps.size()) * 2 * Side * Side * qint64(sizeof(TileMap::TileData));
    return bytes;
}

qint64 memcpyFloor(qint64 bytes)
{
    std::vector<char> source(size_t(bytes), 1);
    std::vector<char> target(size_t(bytes), 0);
    std::memcpy(target.data(), source.data(), size_t(bytes)); // fault the pages in first
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < Runs; ++run) {
        source[size_t(run)] = char(run);
        QElapsedTimer timer;
        timer.start();
        std::memcpy(target.data(), source.data(), size_t(bytes));
        best = std::min(best, timer.nsecsElapsed());
        if (target[size_t(run)] != char(run))
            std::puts("copy failed");
    }
    return best;
}

// Bytes a capture holds that share nothing with the live model.
qint64 unsharedBytes(const EditRecorder::TileSetEdit& edit, const TileSetProject& p)
{
    QSet<const void*> live;
    for (const Tile* tile : p.tiles->tiles())
        live.insert(tile->image()->constBits());
    for (const QPointer<Map>& map : p.maps) {
        for (const TileMap* layer : { map->tileMap(), map->objectMap() }) {
            for (const QList<TileMap::TileData>& row : layer->tiles())
                live.insert(row.constData());
        }
    }
    qint64 bytes = 0;
    for (const EditRecorder::TileSetEdit::TileRecord& record : edit.tiles) {
        if (!live.contains(record.image.constBits()))
            bytes += record.image.sizeInBytes() + record.image.colorCount() * qint64(sizeof(QRgb));
    }
    for (const Map::State& state : edit.maps) {
        for (const TileMap::Rows* rows : { &state.tiles, &state.objects }) {
            for (const QList<TileMap::TileData>& row : *rows) {
                if (!live.contains(row.constData()))
                    bytes += row.size() * qint64(sizeof(TileMap::TileData));
            }
        }
    }
    return bytes;
}

void tileSetEdit()
{
    // Reference: the same edit with nothing recording it.
    qint64 plain = std::numeric_limits<qint64>::max();
    {
        TileSetProject p = makeTileSetProject();
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            p.tiles->insertTile(5);
            for (const QPointer<Map>& map : p.maps)
                map->state(); // the map applies the edit's renumbering when asked
            plain = std::min(plain, timer.nsecsElapsed());
            p.tiles->deleteTile(5);
        }
    }

    TileSetProject p = makeTileSetProject();
    UndoStackProvider provider;
    EditRecorder recorder(p.project.get(), provider.recorderProvider());
    qint64 recorded = std::numeric_limits<qint64>::max();
    qint64 undo = std::numeric_limits<qint64>::max();
    qint64 redo = std::numeric_limits<qint64>::max();
    QUndoStack* stack = nullptr;
    qint64 freshBytes = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        p.tiles->insertTile(5);
        recorded = std::min(recorded, timer.nsecsElapsed());
        stack = provider.stacks().value(p.tiles->id());
        if (run == 0) {
            const auto* fresh = dynamic_cast<const TileSetCommand*>(stack->command(0));
            freshBytes = unsharedBytes(fresh->before(), p) + unsharedBytes(fresh->after(), p);
        }
        timer.restart();
        stack->undo();
        undo = std::min(undo, timer.nsecsElapsed());
        timer.restart();
        stack->redo();
        redo = std::min(redo, timer.nsecsElapsed());
        stack->undo();
    }
    stack->redo();
    const auto* command = dynamic_cast<const TileSetCommand*>(stack->command(stack->count() - 1));

    const qint64 bytes = captureBytes(p);
    const qint64 floor = memcpyFloor(2 * bytes);
    const qint64 recording = std::max<qint64>(recorded - plain, 0);
    std::printf("Tile set structure edit: \"Insert Tile\" on %d tiles, %d maps of %dx%d\n", TileCount,
                MapCount, Side, Side);
    std::printf("  edit without recording        %10.3f ms\n", plain / 1e6);
    std::printf("  edit with both captures, push %10.3f ms\n", recorded / 1e6);
    std::printf("  recording alone               %10.3f ms\n", recording / 1e6);
    std::printf("  floor (copy %.1f MiB once)    %10.3f ms\n", 2 * bytes / 1048576.0, floor / 1e6);
    std::printf("  ratio recording / floor       %10.2f\n", double(recording) / double(floor));
    std::printf("  undo %.3f ms, redo %.3f ms\n", undo / 1e6, redo / 1e6);
    if (command) {
        const qint64 before = unsharedBytes(command->before(), p);
        const qint64 after = unsharedBytes(command->after(), p);
        std::printf("  memory of the step right after the edit: %.2f MiB not shared with the model\n",
                    freshBytes / 1048576.0);
        std::printf("  after an undo and a redo: %.2f MiB (before %.2f, after %.2f); deep copies of both\n"
                    "  captures would be %.2f MiB\n",
                    (before + after) / 1048576.0, before / 1048576.0, after / 1048576.0,
                    2 * bytes / 1048576.0);
    }
}

void baselineRefresh()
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

    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (run % 2 == 0)
            stack->undo();
        else
            stack->redo();
        best = std::min(best, timer.nsecsElapsed());
    }
    const qint64 bytes
        = qint64(BlockCount) * FramesPerBlock * BlockSide * BlockSide * qint64(sizeof(AnimationFrame::Cell));
    const qint64 floor = memcpyFloor(bytes);
    std::printf("Baseline refresh: %d blocks of %d frames of %dx%d cells (undo of one block edit)\n",
                BlockCount, FramesPerBlock, BlockSide, BlockSide);
    std::printf("  refresh                       %10.3f ms\n", best / 1e6);
    std::printf("  floor (copy %.2f MiB once)    %10.3f ms\n", bytes / 1048576.0, floor / 1e6);
    std::printf("  ratio                         %10.2f\n", double(best) / double(floor));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tileSetEdit();
    baselineRefresh();
    return 0;
}
