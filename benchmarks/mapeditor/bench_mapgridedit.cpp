// Map grid edits on an N x N map (256 unless sizes are given) with the
// whole map selected, each beside its floor:
// - Copy, against writing the cell stream once from the layer's rows (the
//   8-byte header, a 12-byte record a cell, the tile set's id);
// - Cut and Fill, against writing the new value and its 8 x 8 render pixels
//   into plain arrays as whole rows, the first row made once and copied
//   into every other (Cut also writes the stream and, as its undo step must,
//   keeps a copy of the old cells first; goal: within 3x);
// - one beginEdit/endEdit pair around a one-cell change and around a
//   whole-map change, against the least an undo step needs: shared
//   references to both layers and the sprites at the start, and at the end
//   a comparison of the rows that are no longer shared;
// and the memory one undo step holds beyond the live map. The benchmark
// fails when the clipboard, the cells, the render or what undo and redo
// bring back differ from the floor's.

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSet>
#include <QUndoStack>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <vector>

#include "benchsupport.h"
#include "mapeditor/mapgrid.h"
#include "undo/mapeditcommand.h"

using MapBench::best;
using MapBench::report;

namespace {

constexpr int Tiles = 500;

void putRecord(char* out, const TileMap::TileData& cell, qint32 number)
{
    const quint32 index = qToBigEndian(quint32(number));
    const quint32 offset = qToBigEndian(quint32(cell.paletteOffset));
    std::memcpy(out, &index, 4);
    out[4] = char(cell.visible);
    std::memcpy(out + 5, &offset, 4);
    out[9] = char(cell.rotate);
    out[10] = char(cell.flip);
    out[11] = char(cell.mirror);
}

QByteArray floorStream(const TileMap& layer)
{
    const TileMap::Rows& rows = layer.tiles();
    const qsizetype columns = rows.isEmpty() ? 0 : rows.first().size();
    QByteArray stream(8 + 12 * rows.size() * columns + 16, Qt::Uninitialized);
    char* out = stream.data();
    qToBigEndian(qint32(rows.size()), out);
    qToBigEndian(qint32(columns), out + 4);
    out += 8;
    const qint32* number = layer.numbers().constData();
    for (const QList<TileMap::TileData>& row : rows) {
        for (const TileMap::TileData& cell : row) {
            putRecord(out, cell, *number++);
            out += 12;
        }
    }
    const QByteArray id = layer.tileSet()->id().toRfc4122();
    std::memcpy(out, id.constData(), 16);
    return stream;
}

// A layer's cells and 8 x 8 render pixels as plain arrays.
struct FloorLayer
{
    int side;
    std::vector<TileMap::TileData> cells;
    std::vector<uchar> pixels;

    explicit FloorLayer(int side)
        : side(side)
        , cells(size_t(side) * size_t(side))
        , pixels(size_t(side) * size_t(side) * 64)
    { }

    // Every cell set to one value, as whole rows: the first cell row and its
    // eight pixel lines are written once, one pass each, and every other row
    // is replaced by a copy of them.
    void fill(const TileMap::TileData& data, const uchar* block)
    {
        const size_t line = size_t(side) * 8;
        // Assigning the value cell by cell across the whole map makes the
        // compiler store each member apart; one row of it, then row copies,
        // writes the same bytes as block moves.
        TileMap::TileData* firstCells = cells.data();
        std::fill(firstCells, firstCells + side, data);
        for (int y = 1; y < side; ++y)
            std::memcpy(firstCells + size_t(y) * size_t(side), firstCells, size_t(side) * sizeof(data));
        uchar* first = pixels.data();
        for (int row = 0; row < 8; ++row)
            for (int x = 0; x < side; ++x)
                std::memcpy(first + size_t(row) * line + size_t(x) * 8, block + row * 8, 8);
        for (int y = 1; y < side; ++y)
            std::memcpy(first + size_t(y) * 8 * line, first, 8 * line);
    }

    bool sameCells(const TileMap::Rows& rows) const { return same(cells, rows); }

    static bool same(const std::vector<TileMap::TileData>& cells, const TileMap::Rows& rows)
    {
        size_t i = 0;
        for (const QList<TileMap::TileData>& row : rows)
            for (const TileMap::TileData& cell : row)
                if (i >= cells.size() || !(cell == cells[i++]))
                    return false;
        return i == cells.size();
    }

    // The cells set from a layer's rows.
    void load(const TileMap::Rows& rows)
    {
        size_t i = 0;
        for (const QList<TileMap::TileData>& row : rows)
            for (const TileMap::TileData& cell : row)
                if (i < cells.size())
                    cells[i++] = cell;
    }

    bool samePixels(const QImage& image) const
    {
        const size_t line = size_t(side) * 8;
        if (image.width() != int(line) || image.height() != int(line) || image.depth() != 8)
            return false;
        for (size_t y = 0; y < line; ++y)
            if (std::memcmp(image.constScanLine(int(y)), pixels.data() + y * line, line) != 0)
                return false;
        return true;
    }
};

// The least an undo step needs: shared references at the start; at the end,
// the rows no longer shared compared, and both states kept when they differ
// (in a list of steps, as an undo stack keeps them).
struct FloorStep
{
    TileMap::Rows tiles;
    TileMap::Rows objects;
    QList<Map::PlacedSprite> sprites;
    TileMap::Rows afterTiles;
    TileMap::Rows afterObjects;
    QList<Map::PlacedSprite> afterSprites;
    bool kept = false;

    static bool same(const TileMap::Rows& a, const TileMap::Rows& b)
    {
        if (a.constData() == b.constData())
            return true;
        if (a.size() != b.size())
            return false;
        for (qsizetype y = 0; y < a.size(); ++y)
            if (a.at(y).constData() != b.at(y).constData() && a.at(y) != b.at(y))
                return false;
        return true;
    }

    void begin(const Map& map)
    {
        tiles = map.tileMap()->tiles();
        objects = map.objectMap()->tiles();
        sprites = map.sprites();
    }

    void end(const Map& map)
    {
        const TileMap::Rows& nowTiles = map.tileMap()->tiles();
        const TileMap::Rows& nowObjects = map.objectMap()->tiles();
        kept = !same(tiles, nowTiles) || !same(objects, nowObjects) || sprites != map.sprites();
        if (kept) {
            afterTiles = nowTiles;
            afterObjects = nowObjects;
            afterSprites = map.sprites();
        }
    }
};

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

bool fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    return false;
}

class Bench
{
public:
    explicit Bench(const QSize& size)
        : _side(size.width())
        , _p(size, Tiles)
        , _all(0, 0, size.width(), size.height())
        , _floor(size.width())
    {
        _grid.resize(1280, 800);
        _grid.setMap(_p.map);
        _grid.setUndoStack(&_stack);
        _original = _p.map->state();
        // The render exists, as it does once the map has been shown.
        _p.map->tileMap()->renderArea(_all, 8, -1);
    }

    bool run()
    {
        if (_p.map->animatedBlocks() && !_p.map->animatedBlocks()->animations().isEmpty())
            return fail("the floor's undo step leaves out placed blocks; the map must have none");
        const QString name = MapBench::sizeName(QSize(_side, _side));
        std::printf("Map grid edits on a %d x %d map, selection %d x %d\n", _side, _side, _side, _side);
        bool ok = copy(name);
        ok = cut(name) && ok;
        ok = fill(name) && ok;
        ok = oneCell(name) && ok;
        ok = wholeMap(name) && ok;
        return ok;
    }

private:
    void restore()
    {
        _p.map->restore(_original);
        _p.map->tileMap()->renderArea(_all, 8, -1);
        _stack.clear();
        // An empty pair lets the grid drop the state it kept from the last
        // edit now, rather than in the next timed beginEdit.
        _grid.beginEdit();
        _grid.endEdit(QString());
        _grid.setSelection(_all);
    }

    QByteArray clipboardStream() const
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        return data ? data->data(QString::fromLatin1(TileMap::MimeType)) : QByteArray();
    }

    bool copy(const QString& name)
    {
        TileMap& layer = *_p.map->tileMap();
        QByteArray stream;
        const double floor = best([&] { stream = floorStream(layer); });
        report(name + "Copy", best([&] { _grid.copySelection(); }, [&] { _grid.setSelection(_all); }), floor);
        report(name + "  of which the cell stream", best([&] { layer.cellData(_all); }), floor);
        if (clipboardStream() != stream)
            return fail(name + "Copy: the clipboard differs from the floor's stream");
        return true;
    }

    // After an edit that wrote `data` into every cell of the tile layer: the
    // cells and render as the floor's, undo back to the original, redo again.
    bool checkEdit(const QString& what, const TileMap::TileData& data)
    {
        uchar block[64];
        MapBench::cellPixels(*_p.tiles, data, block);
        _floor.fill(data, block);
        TileMap& layer = *_p.map->tileMap();
        if (!_floor.sameCells(layer.tiles()) || !_floor.samePixels(layer.image()))
            return fail(what + ": the cells or the render differ from the floor's");
        _stack.undo();
        if (layer.tiles() != _original.tiles || _p.map->objectMap()->tiles() != _original.objects)
            return fail(what + ": undo does not bring the map back");
        _stack.redo();
        if (!_floor.sameCells(layer.tiles()))
            return fail(what + ": redo does not bring the edit back");
        return true;
    }

    bool cut(const QString& name)
    {
        TileMap::TileData cleared = _p.map->tileMap()->withTile(TileMap::TileData(), 0);
        cleared.paletteOffset = _p.tiles->tile(0)->paletteOffset();
        cleared.visible = true;
        uchar block[64];
        MapBench::cellPixels(*_p.tiles, cleared, block);
        const TileMap& layer = *_p.map->tileMap();
        // The old cells the floor keeps for undo; its storage is reused from
        // run to run, so the floor pays only for the copy.
        std::vector<TileMap::TileData> kept;
        const BenchTimer::Pair cut = BenchTimer::bestInTurn(
            9, [&] { _grid.cutSelection(); },
            [&] {
                const QByteArray stream = floorStream(layer);
                kept.assign(_floor.cells.begin(), _floor.cells.end());
                _floor.fill(cleared, block);
            },
            [&] { restore(); }, [&] { _floor.load(_original.tiles); });
        if (!FloorLayer::same(kept, _original.tiles))
            return fail(name + "Cut: the floor did not keep the old cells");
        BenchTimer::reportGoal(name + "Cut (floor: stream + old cells kept + cells)", cut.ours, cut.floor, 3.0,
                               52);
        restore();
        const QByteArray stream = floorStream(layer);
        _grid.cutSelection();
        if (clipboardStream() != stream)
            return fail(name + "Cut: the clipboard differs from the floor's stream");
        const auto* step = static_cast<const MapEditCommand*>(_stack.command(_stack.count() - 1));
        if (!step || !FloorLayer::same(kept, step->before().tiles))
            return fail(name + "Cut: the undo step's old cells differ from the floor's");
        return checkEdit(name + "Cut", cleared);
    }

    bool fill(const QString& name)
    {
        int tile = 0;
        const auto filled = [&](int index) {
            TileMap::TileData data = _p.map->tileMap()->withTile(TileMap::TileData(), index);
            data.paletteOffset = _p.tiles->tile(index)->paletteOffset();
            data.visible = true;
            return data;
        };
        const double floor = best([&] {
            uchar block[64];
            const TileMap::TileData data = filled(++tile % Tiles);
            MapBench::cellPixels(*_p.tiles, data, block);
            _floor.fill(data, block);
        });
        report(name + "Fill",
               best([&] { _grid.fillSelection(); },
                    [&] {
                        restore();
                        _grid.setCurrentTileIndex(++tile % Tiles);
                    }),
               floor);
        restore();
        _grid.setCurrentTileIndex(7);
        _grid.fillSelection();
        return checkEdit(name + "Fill", filled(7));
    }

    // The pair alone, per pair: a hundred pairs each around a one-cell
    // change, less a hundred changes alone. `afterPairs` runs when the last
    // pairs are done, before the changes alone move the map on.
    double pairAround(const std::function<void()>& begin, const std::function<void()>& end,
                      const std::function<void()>& prepare, const std::function<void()>& afterPairs = {})
    {
        constexpr int Pairs = 100;
        TileMap* layer = _p.map->tileMap();
        const auto change = [&] {
            layer->setCell(QPoint(_side / 2, _side / 2),
                           MapBench::shownCell(*layer, ++_value % Tiles, false, false, false, 0));
        };
        const double withChange = best(
            [&] {
                for (int i = 0; i < Pairs; ++i) {
                    begin();
                    change();
                    end();
                }
            },
            prepare);
        if (afterPairs)
            afterPairs();
        const double alone = best([&] {
            for (int i = 0; i < Pairs; ++i)
                change();
        });
        return std::max(withChange - alone, 0.0) / Pairs;
    }

    // Undo brings the floor's before state back, redo its after state.
    bool checkStep(const QString& what, const FloorStep& step)
    {
        if (!step.kept || _stack.count() != 1)
            return fail(what + ": no undo step was kept");
        _stack.undo();
        if (_p.map->tileMap()->tiles() != step.tiles || _p.map->objectMap()->tiles() != step.objects)
            return fail(what + ": undo differs from the floor's before state");
        _stack.redo();
        if (_p.map->tileMap()->tiles() != step.afterTiles
            || _p.map->objectMap()->tiles() != step.afterObjects)
            return fail(what + ": redo differs from the floor's after state");
        return true;
    }

    bool oneCell(const QString& name)
    {
        restore();
        const double ours = pairAround(
            [&] { _grid.beginEdit(); }, [&] { _grid.endEdit("Paint"); }, [&] { _stack.clear(); },
            [&] {
                const int last = _stack.count() - 1;
                _oneCellBytes = stepBytes(*static_cast<const MapEditCommand*>(_stack.command(last)), *_p.map);
            });
        _stack.clear();
        std::vector<FloorStep> steps;
        const double floor = pairAround(
            [&] {
                steps.emplace_back();
                steps.back().begin(*_p.map);
            },
            [&] {
                steps.back().end(*_p.map);
                if (!steps.back().kept)
                    steps.pop_back();
            },
            [&] { steps.clear(); });
        steps.clear();
        FloorStep step;
        report(name + "beginEdit/endEdit around a one-cell change", ours, floor);

        restore();
        step.begin(*_p.map);
        _grid.beginEdit();
        _p.map->tileMap()->setCell(QPoint(_side / 2, _side / 2),
                                   MapBench::shownCell(*_p.map->tileMap(), 3, true, false, true, 2));
        _grid.endEdit("Paint");
        step.end(*_p.map);
        return checkStep(name + "one-cell change", step);
    }

    bool wholeMap(const QString& name)
    {
        TileMap* layer = _p.map->tileMap();
        std::vector<FloorStep> steps;
        const auto timedPair = [&](const std::function<void()>& begin, const std::function<void()>& end) {
            double pair = std::numeric_limits<double>::max();
            for (int run = 0; run < 9; ++run) {
                restore();
                steps.clear();
                double elapsed = BenchTimer::onceMs(begin);
                layer->fillArea(_all, MapBench::shownCell(*layer, run + 1, false, false, false, 0));
                elapsed += BenchTimer::onceMs(end);
                pair = std::min(pair, elapsed);
            }
            return pair;
        };
        const double floor = timedPair(
            [&] {
                steps.emplace_back();
                steps.back().begin(*_p.map);
            },
            [&] { steps.back().end(*_p.map); });
        steps.clear();
        FloorStep step;
        const double ours = timedPair([&] { _grid.beginEdit(); }, [&] { _grid.endEdit("Fill"); });
        report(name + "beginEdit/endEdit around a whole-map change", ours, floor);
        const qint64 wholeMapBytes
            = stepBytes(*static_cast<const MapEditCommand*>(_stack.command(0)), *_p.map);

        const double rowBytes = _side * double(sizeof(TileMap::TileData));
        const double cells = double(_side) * _side;
        std::printf(
            "Memory of one undo step beyond the live map: one-cell step %lld bytes (%.2f rows of %.0f "
            "bytes); whole-map step %.2f MiB (both layers %.2f MiB)\n",
            static_cast<long long>(_oneCellBytes), _oneCellBytes / rowBytes, rowBytes,
            wholeMapBytes / 1048576.0, 2.0 * cells * sizeof(TileMap::TileData) / 1048576.0);

        restore();
        step.begin(*_p.map);
        _grid.beginEdit();
        layer->fillArea(_all, MapBench::shownCell(*layer, 9, false, true, false, 1));
        _grid.endEdit("Fill");
        step.end(*_p.map);
        return checkStep(name + "whole-map change", step);
    }

    int _side;
    MapBench::MapProject _p;
    QRect _all;
    FloorLayer _floor;
    QUndoStack _stack;
    MapEditor::MapGrid _grid;
    Map::State _original;
    qint64 _oneCellBytes = 0;
    int _value = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const QList<QSize> sizes = MapBench::mapSizes(argc, argv, 256);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool ok = true;
    for (const QSize& size : sizes) {
        if (size.width() != size.height()) {
            std::fprintf(stderr, "the map must be square: %dx%d\n", size.width(), size.height());
            return 2;
        }
        Bench bench(size);
        ok = bench.run() && ok;
    }
    return ok ? BenchTimer::goalsStatus() : 1;
}
