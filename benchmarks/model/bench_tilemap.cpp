// Tile map rendering speed at map sides given as arguments (default 256), for
// three mixes of tile variants, each case beside its floor:
// - warm: a full render with every tile image kept; the floor copies 64
//   bytes a cell, from the distinct variants built beforehand, into a new
//   image;
// - first render after a load (a fresh tile set and map): nothing kept;
//   the floor is the least work for the same picture, each distinct
//   variant built once from its tile's raw pixels (low nibble plus
//   offset * 16, then the turn by index arithmetic), then the 64-byte
//   copies;
// - first render after a tile move, ours and the floor each having
//   rendered the map before it: the move renumbers the tiles, the cells
//   follow them and the picture stays; the floor keeps the variants it
//   built with their tiles, whatever their numbers, and builds a variant
//   only for a tile it has not seen or whose image changed, then the
//   64-byte copies;
// - a 40 x 24 view-port draw at 32 pixels a cell from the kept render; the
//   floor widens each pixel of the same rows of its own render four times and
//   copies each widened line three more times.
// The floors build variants with their own code, never through the tile set,
// and every answer is compared with the floor's, a first render's before
// any is timed. Ours and the floor take turns, each first in every other,
// so that both meet the same load.

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <memory>
#include <vector>

#include "common/benchtimer.h"
#include "model/palette.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "model/tileset.h"

namespace {

constexpr int Runs = 7;
constexpr int FirstRuns = 7;
constexpr int TileCount = 512;
constexpr int Variants = 16 * 8; // offsets 0..15 times the eight transforms
constexpr double Goal = 3.0;
constexpr int NameWidth = 64;

// A cell as the floors read it: its fields and the number it shows.
struct FloorCell : TileMap::TileData
{
    int index = 0;
};
using Cells = std::vector<FloorCell>;
using Block = std::array<uchar, 64>;

volatile int sink = 0;

// For each transform (rotate 4, flip 2, mirror 1), the tile pixel each of the
// 64 drawn pixels shows: a quarter turn clockwise moves (x, y) to (7 - y, x),
// then mirror reverses the columns and flip the rows.
struct Turns
{
    std::array<Block, 8> source {};

    Turns()
    {
        for (int t = 0; t < 8; ++t) {
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const int turnedX = (t & 1) ? 7 - x : x;
                    const int turnedY = (t & 2) ? 7 - y : y;
                    // The turned image's (u, v) shows the tile's (v, 7 - u).
                    const int sx = (t & 4) ? turnedY : turnedX;
                    const int sy = (t & 4) ? 7 - turnedX : turnedY;
                    source[size_t(t)][size_t(y * 8 + x)] = uchar(sy * 8 + sx);
                }
            }
        }
    }
};

const Turns turns;

int transformOf(const TileMap::TileData& d)
{
    return (d.rotate ? 4 : 0) | (d.flip ? 2 : 0) | (d.mirror ? 1 : 0);
}

// The variants of one offset and transform side by side, so a map using few
// of them touches few pages.
size_t keyOf(const FloorCell& d)
{
    return (size_t(d.paletteOffset) * 8 + size_t(transformOf(d))) * TileCount + size_t(d.index);
}

// One variant from the tile image's raw pixels (8x8 Indexed8, 8 bytes a
// line, as every tile of this benchmark is).
void buildVariant(const QImage& tile, const TileMap::TileData& d, uchar* out)
{
    const uchar* pixels = tile.constBits();
    const uchar high = uchar(d.paletteOffset * 16);
    const Block& source = turns.source[size_t(transformOf(d))];
    for (size_t i = 0; i < 64; ++i)
        out[i] = uchar((pixels[source[i]] & 0x0F) + high);
}

// 64 bytes a cell, copied from each cell's source block into a new image.
QImage copyCells(int columns, int rows, int cellPixels, const std::vector<const uchar*>& cellSources)
{
    QImage image(columns * cellPixels, rows * cellPixels, QImage::Format_Indexed8);
    uchar* bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const uchar* const* source = cellSources.data();
    for (int y = 0; y < rows; ++y) {
        uchar* line = bits + qsizetype(y) * cellPixels * bytesPerLine;
        for (int x = 0; x < columns; ++x, ++source) {
            uchar* target = line + qsizetype(x) * cellPixels;
            for (int row = 0; row < cellPixels; ++row)
                std::memcpy(target + row * bytesPerLine, *source + row * cellPixels, size_t(cellPixels));
        }
    }
    return image;
}

// The least-work first render: a variant store and a mark per variant
// (stamped with a run number, so no run clears them), set up once.
class FirstRenderFloor
{
public:
    FirstRenderFloor()
        : _store(size_t(TileCount) * Variants * 64, 0)
        , _built(size_t(TileCount) * Variants, 0)
    { }

    QImage render(const TileSet& tiles, const Cells& cells, int columns, int rows)
    {
        const quint32 run = ++_run;
        QImage image(columns * 8, rows * 8, QImage::Format_Indexed8);
        // Everything in locals: a byte store could alias anything else.
        uchar* const bits = image.bits();
        const qsizetype bytesPerLine = image.bytesPerLine();
        uchar* const store = _store.data();
        quint32* const built = _built.data();
        const FloorCell* cell = cells.data();
        for (int y = 0; y < rows; ++y) {
            uchar* line = bits + qsizetype(y) * 8 * bytesPerLine;
            for (int x = 0; x < columns; ++x, ++cell) {
                const size_t key = keyOf(*cell);
                uchar* block = store + key * 64;
                if (built[key] != run) {
                    buildVariant(*tiles.tiles().at(cell->index)->image(), *cell, block);
                    built[key] = run;
                }
                uchar* target = line + qsizetype(x) * 8;
                for (int row = 0; row < 8; ++row)
                    std::memcpy(target + row * bytesPerLine, block + row * 8, 8);
            }
        }
        return image;
    }

    // A variant the last render built.
    const uchar* variant(const FloorCell& cell) const { return _store.data() + keyOf(cell) * 64; }

private:
    std::vector<uchar> _store;
    std::vector<quint32> _built;
    quint32 _run = 0;
};

// The least-work render after the tile set was renumbered (a tile moved):
// the variants built before stay with their tiles, each tile's in a slot
// of its own whatever its number, so that a move only renumbers the slots;
// a variant is built only for a tile not seen before, or one whose image
// changed, and only once a cell shows it.
class KeptRenderFloor
{
public:
    QImage render(const TileSet& tiles, const Cells& cells, int columns, int rows)
    {
        followTiles(tiles);
        QImage image(columns * 8, rows * 8, QImage::Format_Indexed8);
        // Everything in locals: a byte store could alias anything else.
        uchar* const bits = image.bits();
        const qsizetype bytesPerLine = image.bytesPerLine();
        uchar* const store = _store.data();
        uchar* const built = _built.data();
        const int* const slotOf = _slotOf.data();
        const size_t capacity = _capacity;
        const QList<Tile*>& list = tiles.tiles();
        const FloorCell* cell = cells.data();
        for (int y = 0; y < rows; ++y) {
            uchar* line = bits + qsizetype(y) * 8 * bytesPerLine;
            for (int x = 0; x < columns; ++x, ++cell) {
                const size_t variant = size_t(cell->paletteOffset) * 8 + size_t(transformOf(*cell));
                const size_t key = variant * capacity + size_t(slotOf[cell->index]);
                uchar* block = store + key * 64;
                if (!built[key]) {
                    buildVariant(*list.at(cell->index)->image(), *cell, block);
                    built[key] = 1;
                }
                uchar* target = line + qsizetype(x) * 8;
                for (int row = 0; row < 8; ++row)
                    std::memcpy(target + row * bytesPerLine, block + row * 8, 8);
            }
        }
        return image;
    }

private:
    struct Slot
    {
        const Tile* tile = nullptr;
        qint64 imageKey = 0;
    };

    // Each number's slot: where the tile of that number had one at the
    // last render, it stays; a tile that moved finds its own; a new one, or
    // one whose image changed, gets its variants forgotten.
    void followTiles(const TileSet& tiles)
    {
        const QList<Tile*>& list = tiles.tiles();
        const size_t count = size_t(list.size());
        if (_capacity < count)
            forget(count);
        _slotOf.resize(count, -1);
        QHash<const Tile*, int> slotOfTile;
        for (size_t number = 0; number < count; ++number) {
            const Tile* tile = list.at(qsizetype(number));
            int slot = _slotOf[number];
            if (slot < 0 || _slots[size_t(slot)].tile != tile) {
                if (slotOfTile.isEmpty()) {
                    for (size_t i = 0; i < _slots.size(); ++i)
                        slotOfTile.insert(_slots[i].tile, int(i));
                }
                slot = slotOfTile.value(tile, -1);
                if (slot < 0) {
                    if (_slots.size() == _capacity) {
                        // Slots of tiles gone fill the store: start again.
                        forget(_capacity);
                        followTiles(tiles);
                        return;
                    }
                    slot = int(_slots.size());
                    _slots.push_back({ tile, 0 });
                    slotOfTile.insert(tile, slot);
                }
                _slotOf[number] = slot;
            }
            Slot& kept = _slots[size_t(slot)];
            const qint64 imageKey = tile->image()->cacheKey();
            if (kept.imageKey != imageKey) {
                kept.imageKey = imageKey;
                for (size_t variant = 0; variant < size_t(Variants); ++variant)
                    _built[variant * _capacity + size_t(slot)] = 0;
            }
        }
    }

    void forget(size_t capacity)
    {
        _capacity = capacity;
        _store.assign(capacity * Variants * 64, 0);
        _built.assign(capacity * Variants, 0);
        _slots.clear();
        _slotOf.clear();
    }

    size_t _capacity = 0;
    std::vector<uchar> _store;
    std::vector<uchar> _built;
    std::vector<Slot> _slots;
    std::vector<int> _slotOf;
};

struct Pattern
{
    const char* name;
    std::function<FloorCell(int n)> cell; // n: the cell's number in row order
};

// A visible cell showing tile `number`.
FloorCell shown(int number, bool rotate, bool flip, bool mirror, int paletteOffset)
{
    FloorCell cell;
    cell.index = number;
    cell.rotate = rotate;
    cell.flip = flip;
    cell.mirror = mirror;
    cell.paletteOffset = paletteOffset;
    cell.visible = true;
    return cell;
}

// The cells as read: their fields and the numbers they show.
Cells cellsOf(const TileMap& map)
{
    Cells cells;
    const QList<qint32>& numbers = map.numbers();
    for (const QList<TileMap::TileData>& row : map.tiles()) {
        for (const TileMap::TileData& data : row) {
            FloorCell cell;
            static_cast<TileMap::TileData&>(cell) = data;
            cell.index = numbers.at(qsizetype(cells.size()));
            cells.push_back(cell);
        }
    }
    return cells;
}

bool samePixels(const QImage& ours, const QImage& floor)
{
    if (ours.size() != floor.size() || ours.format() != floor.format())
        return false;
    for (int y = 0; y < ours.height(); ++y) {
        if (std::memcmp(ours.constScanLine(y), floor.constScanLine(y), size_t(ours.width())) != 0)
            return false;
    }
    return true;
}

std::unique_ptr<TileSet> makeTiles(Palette* palette)
{
    auto tiles = std::make_unique<TileSet>(TileCount, nullptr);
    tiles->setPalette(palette);
    for (int t = 0; t < tiles->tileCount(); ++t) {
        QImage* image = tiles->tile(t)->image();
        if (image->format() != QImage::Format_Indexed8 || image->size() != QSize(8, 8)
            || image->bytesPerLine() != 8)
            qFatal("a new tile is not a plain 8x8 Indexed8 image");
        // High nibbles set too: a render keeps only the low one.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                image->setPixel(x, y, uint((x * 3 + y * 5 + x * y * 17 + t) & 0xFF));
    }
    return tiles;
}

// The pattern's cells, naming the tiles of its numbers in `tiles`.
TileMap::Rows rowsOf(const Pattern& pattern, const QSize& size, const TileSet& tiles)
{
    TileMap::Rows rows(size.height(), QList<TileMap::TileData>(size.width()));
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const FloorCell cell = pattern.cell(y * size.width() + x);
            TileMap::TileData& data = rows[y][x];
            data = cell;
            data.key = tiles.keyFor(cell.index);
        }
    }
    return rows;
}

// One run of ours and one of the floor, the floor first in odd runs, each
// time kept where it is the side's best.
void timeInTurn(int run, const std::function<void()>& ours, const std::function<void()>& floor, double& oursBest,
                double& floorBest)
{
    if (run % 2)
        floorBest = std::min(floorBest, BenchTimer::onceMs(floor));
    oursBest = std::min(oursBest, BenchTimer::onceMs(ours));
    if (!(run % 2))
        floorBest = std::min(floorBest, BenchTimer::onceMs(floor));
}

// Returns false when an answer differs from its floor's.
bool measure(const QSize& size, const Pattern& pattern, Palette* palette)
{
    const QString label = QStringLiteral("%1x%2, %3").arg(size.width()).arg(size.height()).arg(pattern.name);
    const int columns = size.width();
    const int lines = size.height();
    FirstRenderFloor floor;
    bool same = true;

    // First render after a load: a fresh tile set and map each run, ours
    // and the floor in turn, each first in every other run. Run -1 is not
    // timed: it checks that both give the same picture before any is.
    double first = 1e30;
    double firstFloor = 1e30;
    for (int run = -1; run < FirstRuns; ++run) {
        std::unique_ptr<TileSet> tiles = makeTiles(palette);
        TileMap map(columns, lines);
        map.setTiles(rowsOf(pattern, size, *tiles));
        map.setTileSet(tiles.get());
        const Cells loaded = cellsOf(map);
        QImage image;
        QImage floorImage;
        const auto ours = [&] { image = map.render(map.rect()); };
        const auto least = [&] { floorImage = floor.render(*tiles, loaded, columns, lines); };
        if (run < 0) {
            ours();
            least();
            if (!samePixels(image, floorImage)) {
                std::printf("%s, first after load: the render differs from its floor's\n", qPrintable(label));
                return false;
            }
            continue;
        }
        timeInTurn(run, ours, least, first, firstFloor);
        same = same && samePixels(image, floorImage);
    }
    BenchTimer::reportGoal(label + ", first after load", first, firstFloor, Goal, NameWidth);

    // First render after a tile move, which renumbers the tiles: ours and
    // the floor each rendered before the move, as a user would have seen
    // the map, and what they kept of it theirs to use. The cells follow
    // their tiles, so the picture stays; the floor keeps its variants with
    // their tiles and builds none again. Run -1 checks the answers untimed.
    std::unique_ptr<TileSet> tiles = makeTiles(palette);
    TileMap map(columns, lines);
    map.setTiles(rowsOf(pattern, size, *tiles));
    map.setTileSet(tiles.get());
    KeptRenderFloor keptFloor;
    double moved = 1e30;
    double movedFloor = 1e30;
    for (int run = -1; run < FirstRuns; ++run) {
        const QImage before = map.render(map.rect());
        keptFloor.render(*tiles, cellsOf(map), columns, lines);
        tiles->moveTile(run % 2 ? 5 : 7, run % 2 ? 7 : 5);
        const Cells cells = cellsOf(map);
        QImage image;
        QImage floorImage;
        const auto ours = [&] { image = map.render(map.rect()); };
        const auto least = [&] { floorImage = keptFloor.render(*tiles, cells, columns, lines); };
        if (run < 0) {
            ours();
            least();
            // The floor's own from scratch too: a kept variant must not
            // stand in for another.
            if (!samePixels(image, floorImage) || !samePixels(image, before)
                || !samePixels(image, floor.render(*tiles, cells, columns, lines))) {
                std::printf("%s, first after moveTile: the render differs from its floor's\n",
                            qPrintable(label));
                return false;
            }
            continue;
        }
        timeInTurn(run, ours, least, moved, movedFloor);
        same = same && samePixels(image, floorImage);
    }
    BenchTimer::reportGoal(label + ", first after moveTile", moved, movedFloor, Goal, NameWidth);
    floor.render(*tiles, cellsOf(map), columns, lines);

    // Warm: every variant kept; the floor's distinct variants, built by its
    // last first render, shared by the cells that show them.
    std::vector<const uchar*> sources;
    for (const FloorCell& cell : cellsOf(map))
        sources.push_back(floor.variant(cell));
    map.render(map.rect());
    QImage warmImage;
    QImage floorImage;
    const BenchTimer::Pair warm = BenchTimer::bestInTurn(
        Runs, [&] { warmImage = map.render(map.rect()); },
        [&] { floorImage = copyCells(columns, lines, 8, sources); });
    BenchTimer::report(label + ", warm", warm.ours, warm.floor, NameWidth);
    same = same && samePixels(warmImage, floorImage);
    if (!same)
        std::printf("%s: a render differs from its floor's\n", qPrintable(label));
    return same;
}

// A view-port of 40 x 24 cells (clipped to the map) at 32 pixels a cell.
bool measureViewPort(const QSize& size, Palette* palette)
{
    std::unique_ptr<TileSet> tiles = makeTiles(palette);
    TileMap map(size.width(), size.height());
    const Pattern pattern { "", [](int n) {
                               return shown(n % TileCount, bool(n & 4), bool(n & 2), bool(n & 1), (n / 7) % 16);
                           } };
    map.setTiles(rowsOf(pattern, size, *tiles));
    map.setTileSet(tiles.get());
    QRect view(100, 100, 40, 24);
    if (!map.rect().contains(view))
        view = QRect(0, 0, 40, 24).intersected(map.rect());
    constexpr int cellSize = 32;
    constexpr int factor = cellSize / 8;
    // The floor's own render of the whole map: what the view-port reads.
    FirstRenderFloor full;
    const QImage render = full.render(*tiles, cellsOf(map), size.width(), size.height());
    const auto floorDraw = [&render, view] {
        QImage image(view.width() * cellSize, view.height() * cellSize, QImage::Format_Indexed8);
        // Everything in locals: a byte store could alias anything else.
        const qsizetype bytesPerLine = image.bytesPerLine();
        const int sourceWidth = view.width() * 8;
        const int sourceHeight = view.height() * 8;
        const size_t lineBytes = size_t(sourceWidth) * factor;
        const uchar* const first = render.constScanLine(view.top() * 8) + view.left() * 8;
        const qsizetype sourceBytesPerLine = render.bytesPerLine();
        uchar* const bits = image.bits();
        for (int y = 0; y < sourceHeight; ++y) {
            const uchar* const source = first + y * sourceBytesPerLine;
            uchar* const line = bits + qsizetype(y) * factor * bytesPerLine;
            for (int x = 0; x < sourceWidth; ++x) {
                const quint32 four = source[x] * 0x01010101u;
                std::memcpy(line + x * factor, &four, factor);
            }
            for (int repeat = 1; repeat < factor; ++repeat)
                std::memcpy(line + repeat * bytesPerLine, line, lineBytes);
        }
        return image;
    };
    map.renderArea(view, cellSize, 0);
    QImage ours;
    QImage floorImage;
    const BenchTimer::Pair best = BenchTimer::bestInTurn(
        21, [&] { ours = map.renderArea(view, cellSize, 0); }, [&] { floorImage = floorDraw(); });
    BenchTimer::report(QStringLiteral("%1x%2, view-port %3x%4 cells at 32 px a cell")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(view.width())
                           .arg(view.height()),
                       best.ours, best.floor, NameWidth);
    if (!samePixels(ours, floorImage)) {
        std::printf("view-port: the draw differs from its floor's\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QList<QSize> sizes
        = BenchTimer::sizes(argc, argv, { QSize(256, 256) }, "[N | WxH ...] (map cells)");

    Palette palette;
    for (int i = 0; i < 256; ++i)
        palette.setEntry(i, ushort((i << 8) | (i & 1)));

    const Pattern patterns[] = {
        { "1 distinct tile",
          [](int) {
              return shown(0, false, false, false, 0);
          } },
        { "512 distinct tiles",
          [](int n) {
              return shown(n % 512, false, false, false, 0);
          } },
        { "512 tiles x 16 offsets x 8 turns",
          [](int n) {
              const int turn = (n / 8192) % 8;
              return shown(n % 512, bool(turn & 4), bool(turn & 2), bool(turn & 1), (n / 512) % 16);
          } },
    };

    std::printf("Tile map rendering (best of %d runs, first renders best of %d)\n", Runs, FirstRuns);
    bool same = true;
    // Freed images stay with the process (up to the largest size glibc
    // allows), so that neither our renders nor the floors' pay for fresh
    // pages by the chance of which image was freed last.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    for (const QSize& size : sizes) {
        // The first images of a size pay for fresh pages; keep that out of
        // every number below by having as many of them alive at once as a
        // case ever has (ours, the floor's, the kept tile images) once.
        {
            static const uchar blank[64] = {};
            const std::vector<const uchar*> blanks(size_t(size.width()) * size.height(), blank);
            std::vector<QImage> held;
            for (int i = 0; i < 4; ++i)
                held.push_back(copyCells(size.width(), size.height(), 8, blanks));
        }
        for (const Pattern& pattern : patterns)
            same = measure(size, pattern, &palette) && same;
        same = measureViewPort(size, &palette) && same;
    }
    return same ? BenchTimer::goalsStatus() : 1;
}
