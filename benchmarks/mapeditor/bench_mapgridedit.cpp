// Map grid edits on a 256 x 256 map, each beside its floor:
// - Copy of the whole map selected, against writing the bytes of its cell
//   stream once;
// - Cut and Fill of that selection, against writing 65,536 cells and their
//   8 x 8 render pixels once (Cut also writes the stream);
// - one beginEdit/endEdit pair around a one-cell change and around a
//   whole-map change, against copying both layers once;
// and the memory one undo step holds beyond the live map.

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSet>
#include <QUndoStack>

#include <cstring>
#include <vector>

#include "benchsupport.h"
#include "mapeditor/mapgrid.h"
#include "undo/mapeditcommand.h"

using MapBench::best;
using MapBench::report;

namespace {

constexpr int Side = 256;
constexpr int Cells = Side * Side;

double streamFloor()
{
    const qsizetype bytes = 24 + 12 * qsizetype(Cells);
    return best([&] {
        QByteArray stream(bytes, Qt::Uninitialized);
        std::memset(stream.data(), 1, size_t(bytes));
        if (stream.at(bytes - 1) != 1)
            std::puts("stream floor failed");
    });
}

double cellsFloor()
{
    std::vector<TileMap::TileData> cells(Cells);
    std::vector<uchar> pixels(size_t(Cells) * 64);
    uchar block[64];
    std::memset(block, 3, sizeof block);
    int pass = 0;
    return best([&] {
        const TileMap::TileData data { ++pass, false, false, false, 1, true };
        const size_t line = Side * 8;
        for (int y = 0; y < Side; ++y) {
            for (int x = 0; x < Side; ++x) {
                cells[size_t(y * Side + x)] = data;
                uchar* target = pixels.data() + size_t(y) * 8 * line + size_t(x) * 8;
                for (int row = 0; row < 8; ++row)
                    std::memcpy(target + row * line, block + row * 8, 8);
            }
        }
    });
}

double layersFloor()
{
    const size_t bytes = 2 * size_t(Cells) * sizeof(TileMap::TileData);
    std::vector<char> source(bytes, 1);
    std::vector<char> target(bytes, 0);
    return best([&] { std::memcpy(target.data(), source.data(), bytes); });
}

// Bytes of row storage and row lists in the step's two states that the live
// map does not share.
qint64 stepBytes(const MapEditCommand& command, const Map& map)
{
    QSet<const void*> live;
    const Map::State now = map.state();
    for (const TileMap::Rows* rows : { &now.tiles, &now.objects }) {
        live.insert(rows->constData());
        for (const QList<TileMap::TileData>& row : *rows)
            live.insert(row.constData());
    }
    QSet<const void*> counted;
    qint64 bytes = 0;
    for (const Map::State* state : { &command.before(), &command.after() }) {
        for (const TileMap::Rows* rows : { &state->tiles, &state->objects }) {
            if (!live.contains(rows->constData()) && !counted.contains(rows->constData())) {
                counted.insert(rows->constData());
                bytes += rows->size() * qint64(sizeof(QList<TileMap::TileData>));
            }
            for (const QList<TileMap::TileData>& row : *rows) {
                if (live.contains(row.constData()) || counted.contains(row.constData()))
                    continue;
                counted.insert(row.constData());
                bytes += row.size() * qint64(sizeof(TileMap::TileData));
            }
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MapBench::MapProject p(QSize(Side, Side), 500);
    QUndoStack stack;
    MapEditor::MapGrid grid;
    grid.resize(1280, 800);
    grid.setMap(p.map);
    grid.setUndoStack(&stack);
    const Map::State original = p.map->state();
    const QRect all(0, 0, Side, Side);
    // The render exists, as it does once the map has been shown.
    p.map->tileMap()->renderArea(all, 8, -1);

    std::printf("Map grid edits on a %d x %d map, selection %d x %d\n", Side, Side, Side, Side);
    const double stream = streamFloor();
    const double cells = cellsFloor();
    report("Copy", best([&] { grid.copySelection(); }, [&] { grid.setSelection(all); }), stream);
    report("  of which the cell stream", best([&] { p.map->tileMap()->cellData(all); }), stream);

    const auto restore = [&] {
        p.map->restore(original);
        p.map->tileMap()->renderArea(all, 8, -1);
        stack.clear();
        grid.setSelection(all);
    };
    report("Cut (floor: stream + cells)", best([&] { grid.cutSelection(); }, restore), stream + cells);
    int tile = 0;
    report("Fill",
           best([&] { grid.fillSelection(); },
                [&] {
                    restore();
                    grid.setCurrentTileIndex(++tile % 500);
                }),
           cells);

    const double layers = layersFloor();
    TileMap* layer = p.map->tileMap();
    int value = 0;
    double beginEnd = best(
        [&] {
            grid.beginEdit();
            layer->setCell(QPoint(100, 100),
                           TileMap::TileData { ++value % 500, false, false, false, 0, true });
            grid.endEdit("Paint");
        },
        [&] { stack.clear(); });
    const qint64 oneCellBytes = stepBytes(*static_cast<const MapEditCommand*>(stack.command(0)), *p.map);
    // The same with the change timed alone, to leave the pair.
    const double oneChange = best([&] {
        layer->setCell(QPoint(100, 100), TileMap::TileData { ++value % 500, false, false, false, 0, true });
    });
    report("beginEdit/endEdit around a one-cell change", std::max(beginEnd - oneChange, 0.0), layers);

    double pair = 1e30;
    for (int run = 0; run < 9; ++run) {
        restore();
        QElapsedTimer timer;
        timer.start();
        grid.beginEdit();
        double elapsed = timer.nsecsElapsed() / 1e6;
        layer->fillArea(all, TileMap::TileData { run + 1, false, false, false, 0, true });
        timer.restart();
        grid.endEdit("Fill");
        elapsed += timer.nsecsElapsed() / 1e6;
        pair = std::min(pair, elapsed);
    }
    report("beginEdit/endEdit around a whole-map change", pair, layers);
    const qint64 wholeMapBytes = stepBytes(*static_cast<const MapEditCommand*>(stack.command(0)), *p.map);

    const double rowBytes = Side * double(sizeof(TileMap::TileData));
    std::printf("Memory of one undo step beyond the live map: one-cell step %lld bytes (%.2f rows of %.0f "
                "bytes); whole-map step %.2f MiB (both layers %.2f MiB)\n",
                static_cast<long long>(oneCellBytes), oneCellBytes / rowBytes, rowBytes,
                wholeMapBytes / 1048576.0, 2.0 * Cells * sizeof(TileMap::TileData) / 1048576.0);
    return 0;
}
