// What a map's first read costs after tile set steps, at map sides given as
// arguments (default 256). Cells name their tiles by key, so a step of the
// tile set writes no cell: the layer works out the numbers its cells show on
// its first read after the numbering changed, and the cells of a deleted
// tile show its stand-in (the tile that took its place, or that one's, and
// so on), however many deletes lie behind it.
// The map: walls of tile 1, scattered tiles of the whole set of 1,024, the
// rest the floor tile 0, as in a real level.
// 1. "Delete Tile 0", then a read of every cell and a draw of a 40 x 24
//    view at 16 pixels a cell, after 299 such deletes (each read and drawn):
//    the floor cells' stand-in is found at the end of a chain of 300. Floor:
//    the same after one delete, the same map on a set of the same tiles.
//    Goal: within 1.5x. The whole history of 300 is printed beside, for
//    reference, against 300 times the step after one delete.
// 2. The first read after a structure step (Delete Tile 0, after one and
//    after 299; Insert Tile at 0; Move Tile 0 to the end), the step untimed:
//    the numbers every cell shows, as the layer gives them (numbers()).
//    Floor: one pass over a plain array of the cells' keys writing each
//    cell's number into a plain array from a flat table by key, made
//    untimed (the stand-ins' numbers are the tile set's business, worked
//    out once per numbering). Goal: within 3x.
// 3. The same first reads on a set of 512 whose keys lie far apart: given a
//    tile after 4,096 tiles were made in another set (a picture import, a
//    project opened before), and again once that insert is undone (its key
//    stays among the stand-ins). Floor as in 2, the cells' keys lying
//    together as before. Goal: within 3x, judged on the median of the
//    turns' ratios. A fixture checks first that the set's keys span more
//    than 4 x (its tiles and stand-ins) + 1024.
//    Beside them, for reference (no goal): the first read of every cell of
//    1,024 blocks of 4 x 4 cells and two frames, and placeOf asked of every
//    map cell's key, after Move Tile, on the set whose keys lie apart
//    against the same on a set whose keys lie together.
// Each step is undone, untimed, before the next run, as the undo of
// structure edits does it. The answers are compared with numbers worked
// out here from the tiles' order and stand-ins alone. Ours and the floor
// take turns, so that both meet the same load.

#include <QCoreApplication>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "common/benchproject.h"
#include "common/benchtimer.h"
#include "model/animationframe.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"

namespace {

constexpr int TileCount = 1024;
constexpr int SpreadTileCount = 512;
constexpr int MadeElsewhere = 4096;
constexpr int Deletes = 300;
constexpr int Runs = 9;
constexpr int SpreadRuns = 31;
constexpr int Blocks = 1024;
constexpr int BlockSide = 4;
constexpr double DeleteGoal = 1.5;
constexpr double ReadGoal = 3.0;
constexpr double SpreadGoal = 3.0;
constexpr QRect View(0, 0, 40, 24);
constexpr int ViewCell = 16;
constexpr int NameWidth = 60;

using Cell = TileMap::TileData;

volatile qint64 sink = 0;

// A tile set of distinct tiles on a palette, and one map on it.
struct Level
{
    std::unique_ptr<Palette> palette = std::make_unique<Palette>();
    std::unique_ptr<TileSet> tiles;
    std::unique_ptr<TileMap> map;

    explicit Level(int side, int tileCount = TileCount)
        : tiles(std::make_unique<TileSet>(tileCount, nullptr))
        , map(std::make_unique<TileMap>(side, side))
    {
        for (int i = 0; i < 256; ++i)
            palette->setEntry(i, ushort(i * 257));
        tiles->setPalette(palette.get());
        for (int t = 0; t < tileCount; ++t) {
            QImage* image = tiles->tile(t)->image();
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    image->setPixel(x, y, uint((x * 3 + y * 5 + t * 7 + x * y * t) & 0x0F));
        }
        map->setTileSet(tiles.get());
        BenchProject::Random random { 12345 };
        TileMap::Rows rows = map->tiles();
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                Cell& cell = rows[y][x];
                BenchProject::nameTile(cell, *tiles,
                                       (x % 16 == 0 || y % 12 == 0) ? 1
                                           : random.below(10) == 0  ? random.below(tileCount)
                                                                    : 0);
                cell.paletteOffset = (x / 32 + y / 32) % 4;
                cell.mirror = random.below(16) == 0;
                cell.visible = true;
            }
        }
        map->setTiles(rows);
    }

    // A read of every cell and a draw of the view, as a map view makes them.
    void readAndDraw()
    {
        const QList<qint32>& numbers = map->numbers();
        sink = sink + numbers.constFirst() + numbers.constLast();
        const QImage drawn = map->renderArea(View, ViewCell, 0);
        sink = sink + drawn.constBits()[0];
    }
};

// The number a cell naming the key shows, worked out from the tiles' order
// and the stand-ins given as each tile was deleted.
int expectedNumber(const TileSet& tiles, quint32 key)
{
    for (int step = 0; step <= TileCount + Deletes; ++step) {
        for (int number = 0; number < tiles.tileCount(); ++number) {
            if (tiles.tile(number)->key() == key)
                return number;
        }
        key = tiles.standInOf(key);
        if (key == 0)
            break;
    }
    return 0;
}

// Every cell's number as read equals the one worked out here.
bool readsAsExpected(Level& level, const char* when)
{
    const QList<qint32>& numbers = level.map->numbers();
    if (numbers.size() != qsizetype(level.map->width()) * level.map->height()) {
        std::printf("%s: %lld numbers for %dx%d cells\n", when, static_cast<long long>(numbers.size()),
                    level.map->width(), level.map->height());
        return false;
    }
    std::vector<int> byKey;
    quint32 least = ~0u;
    quint32 most = 0;
    for (const QList<Cell>& row : level.map->tiles()) {
        for (const Cell& cell : row) {
            least = std::min(least, cell.key);
            most = std::max(most, cell.key);
        }
    }
    byKey.assign(size_t(most - least + 1), -1);
    qsizetype at = 0;
    for (const QList<Cell>& row : level.map->tiles()) {
        for (const Cell& cell : row) {
            int& number = byKey[cell.key - least];
            if (number < 0)
                number = expectedNumber(*level.tiles, cell.key);
            if (numbers.at(at) != number) {
                std::printf("%s: a cell shows %d, not %d\n", when, numbers.at(at), number);
                return false;
            }
            ++at;
        }
    }
    return true;
}

// Deletes tile 0 and reads and draws the map, `count` times.
void deleteFirst(Level& level, int count)
{
    for (int i = 0; i < count; ++i) {
        level.tiles->deleteTile(0);
        level.readAndDraw();
    }
}

// The links between a key and the tile its cells show.
int chainLength(const TileSet& tiles, quint32 key)
{
    int links = 0;
    while (tiles.placeOf(key) < 0 && (key = tiles.standInOf(key)) != 0 && links <= TileCount)
        ++links;
    return links;
}

// A step on the set and its undo, as the undo of structure edits makes it.
struct Step
{
    const char* name;
    std::function<void(TileSet&)> make;
};

// Undoes the last step: the tiles before it come back in their order.
struct Undo
{
    TileSet* tiles = nullptr;
    QList<Tile*> before;

    void take(TileSet& set)
    {
        tiles = &set;
        before = set.tiles();
    }
    void undo()
    {
        if (tiles && !tiles->tiles().isEmpty() && tiles->tiles() != before)
            tiles->restoreTiles(before);
    }
};

bool deleteAfterHistory(int side)
{
    Level history(side);
    Level once(side);
    if (!BenchProject::layersHold({ history.map.get(), once.map.get() }, 256))
        return false;
    const quint32 floorKey = history.map->tiles().at(1).at(1).key;
    const double wholeHistory = BenchTimer::onceMs([&] { deleteFirst(history, Deletes - 1); });
    deleteFirst(once, 1);
    if (chainLength(*history.tiles, floorKey) != Deletes - 1
        || chainLength(*once.tiles, once.map->tiles().at(1).at(1).key) != 1) {
        std::printf("fixture: the floor cells' chain of stand-ins is not as long as the deletes\n");
        return false;
    }
    if (!readsAsExpected(history, "after 299 deletes") || !readsAsExpected(once, "after one delete"))
        return false;

    Undo ours;
    Undo floor;
    const BenchTimer::Pair times = BenchTimer::bestInTurn(
        Runs,
        [&] {
            history.tiles->deleteTile(0);
            history.readAndDraw();
        },
        [&] {
            once.tiles->deleteTile(0);
            once.readAndDraw();
        },
        [&] {
            ours.undo();
            history.readAndDraw();
            ours.take(*history.tiles);
        },
        [&] {
            floor.undo();
            once.readAndDraw();
            floor.take(*once.tiles);
        });
    const bool same
        = readsAsExpected(history, "after 300 deletes") && readsAsExpected(once, "after two deletes");
    std::printf("%dx%d map, %d tiles; ms, best of %d\n", side, side, TileCount, Runs);
    BenchTimer::reportGoal(
        QStringLiteral("Delete Tile 0, read, draw: after %1 deletes (floor: after 1)").arg(Deletes - 1),
        times.ours, times.floor, DeleteGoal, NameWidth);
    BenchTimer::reportReference(
        QStringLiteral("  the first %1 of them (against %1 times the floor)").arg(Deletes - 1), wholeHistory,
        times.floor * (Deletes - 1), NameWidth);
    return same;
}

// The cells' keys as a plain array, and the floor's pass over them.
struct PlainCells
{
    std::vector<quint32> keys;
    std::vector<qint32> numbers;
    quint32 first = 0;
    std::vector<qint32> byKey;

    explicit PlainCells(const TileMap& map)
    {
        for (const QList<Cell>& row : map.tiles()) {
            for (const Cell& cell : row)
                keys.push_back(cell.key);
        }
        numbers.assign(keys.size(), -1);
    }

    // The table by key of the numbers the cells show now, made untimed.
    void table(const TileSet& tiles)
    {
        const auto [least, most] = std::minmax_element(keys.cbegin(), keys.cend());
        first = *least;
        byKey.assign(size_t(*most - first + 1), 0);
        for (size_t at = 0; at < byKey.size(); ++at)
            byKey[at] = tiles.shownNumberOf(first + quint32(at));
    }

    void number()
    {
        const qint32* table = byKey.data();
        const quint32* key = keys.data();
        qint32* out = numbers.data();
        const size_t count = keys.size();
        for (size_t at = 0; at < count; ++at)
            out[at] = table[key[at] - first];
    }

    // The layer's numbers are the floor's, and its cells name the keys
    // they named before the step.
    bool sameAs(const TileMap& map) const
    {
        size_t at = 0;
        for (const QList<Cell>& row : map.tiles()) {
            for (const Cell& cell : row) {
                if (at >= keys.size() || cell.key != keys[at++])
                    return false;
            }
        }
        const QList<qint32>& shown = map.numbers();
        return at == keys.size() && size_t(shown.size()) == numbers.size()
            && std::equal(numbers.cbegin(), numbers.cend(), shown.cbegin());
    }
};

// The first read after the step on the level as it is, against the floor;
// judged on the median of the turns' ratios where `median`, else on the
// best runs.
bool firstReadOf(Level& level, const Step& step, const QString& name, bool median)
{
    const int side = level.map->width();
    PlainCells plain(*level.map);
    Undo undo;
    undo.take(*level.tiles);
    step.make(*level.tiles);
    plain.table(*level.tiles);
    bool same = true;
    bool stepped = true;
    const BenchTimer::Pair times = BenchTimer::bestInTurn(
        median ? SpreadRuns : Runs, [&] { sink = sink + level.map->numbers().constFirst(); },
        [&] { plain.number(); },
        [&] {
            // The step again over the numbers read before it.
            undo.undo();
            sink = sink + level.map->numbers().constFirst();
            undo.take(*level.tiles);
            step.make(*level.tiles);
            stepped = stepped && level.tiles->tiles() != undo.before;
        },
        [&] {
            std::fill(plain.numbers.begin(), plain.numbers.end(), -1);
            same = same && plain.keys.size() == size_t(side) * size_t(side);
        });
    same = same && stepped && plain.sameAs(*level.map) && readsAsExpected(level, step.name);
    if (median)
        BenchTimer::reportGoalInTurn(name, times, SpreadGoal, NameWidth);
    else
        BenchTimer::reportGoal(name, times.ours, times.floor, ReadGoal, NameWidth);
    if (!same)
        std::printf("  the read and the floor's numbers differ, or the step did not change the set\n");
    // The step undone, so that the next one starts from the level as given.
    undo.undo();
    return same;
}

bool firstRead(int side, const Step& step, int deletesBefore)
{
    Level level(side);
    if (!BenchProject::layersHold({ level.map.get() }, 256))
        return false;
    deleteFirst(level, deletesBefore);
    return firstReadOf(
        level, step,
        QStringLiteral("First read after %1%2")
            .arg(QString::fromLatin1(step.name),
                 deletesBefore ? QStringLiteral(" (after %1 deletes)").arg(deletesBefore) : QString()),
        false);
}

const Step Steps[] = {
    { "Delete Tile 0",
      [](TileSet& tiles) {
          tiles.deleteTile(0);
      } },
    { "Insert Tile at 0",
      [](TileSet& tiles) {
          tiles.insertTile(0);
      } },
    { "Move Tile 0 to the end",
      [](TileSet& tiles) {
          tiles.moveTile(0, tiles.tileCount() - 1);
      } },
};

// Whether the keys the set knows (its tiles' and the deleted ones') span
// more than 4 x their count + 1024, and, where `undone`, the given tile's
// key is kept among the stand-ins.
bool keysLieApart(const TileSet& tiles, quint32 given, bool undone)
{
    const QHash<quint32, int> known = tiles.shownNumbers();
    quint32 least = ~0u;
    quint32 most = 0;
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        least = std::min(least, it.key());
        most = std::max(most, it.key());
    }
    const quint64 span = quint64(most) - least + 1;
    const bool apart = !known.isEmpty() && span > quint64(known.size()) * 4 + 1024;
    const bool placed
        = undone ? tiles.placeOf(given) < 0 && tiles.standInOf(given) != 0 : tiles.placeOf(given) >= 0;
    if (!apart || !placed || !known.contains(given)) {
        std::printf("fixture: the set's %lld keys span %llu (wanted more than %llu), the given tile %s\n",
                    static_cast<long long>(known.size()), static_cast<unsigned long long>(span),
                    static_cast<unsigned long long>(quint64(known.size()) * 4 + 1024),
                    undone ? "not among the stand-ins" : "not in the set");
        return false;
    }
    return true;
}

// The first reads of 2 on a set of 512 given a tile after 4,096 were made
// elsewhere, and once that insert is undone.
bool spreadReads(int side)
{
    bool same = true;
    for (const bool undone : { false, true }) {
        Level level(side, SpreadTileCount);
        if (!BenchProject::layersHold({ level.map.get() }, 256))
            return false;
        const auto elsewhere = std::make_unique<TileSet>(MadeElsewhere, nullptr);
        const QList<Tile*> before = level.tiles->tiles();
        level.tiles->insertTile(SpreadTileCount / 2);
        const quint32 given = level.tiles->tile(SpreadTileCount / 2)->key();
        if (undone)
            level.tiles->restoreTiles(before);
        if (!keysLieApart(*level.tiles, given, undone))
            return false;
        if (!readsAsExpected(level, undone ? "keys apart, the insert undone" : "keys apart"))
            return false;
        for (const Step& step : Steps) {
            same = firstReadOf(level, step,
                               QStringLiteral("  %1, keys apart%2")
                                   .arg(QString::fromLatin1(step.name),
                                        undone ? QStringLiteral(", insert undone") : QString()),
                               true)
                && same;
        }
        same = keysLieApart(*level.tiles, given, undone) && same;
    }
    return same;
}

} // namespace

// A set of 512 with a map, and a block list on it; with `apart`, the set is
// given a tile after 4,096 were made elsewhere.
struct BlockLevel
{
    Level level;
    MapObjects list;
    std::vector<AnimationFrame*> frames;
    quint32 given = 0;

    BlockLevel(int side, bool apart)
        : level(side, SpreadTileCount)
    {
        if (apart) {
            const auto elsewhere = std::make_unique<TileSet>(MadeElsewhere, nullptr);
            level.tiles->insertTile(SpreadTileCount / 2);
            given = level.tiles->tile(SpreadTileCount / 2)->key();
        }
        list.setTileSet(level.tiles.get());
        BenchProject::Random random { 777 };
        for (int b = 0; b < Blocks; ++b) {
            TileAnimation* block = list.createTileAnimation(QStringLiteral("b%1").arg(b)).data();
            block->setTileSet(level.tiles.get());
            block->setSize(QSize(BlockSide, BlockSide));
            for (int f = 0; f < 2; ++f) {
                AnimationFrame* frame = block->addFrame();
                for (int row = 0; row < BlockSide; ++row) {
                    for (int column = 0; column < BlockSide; ++column) {
                        AnimationFrame::Cell cell;
                        cell.key = block->keyAt(random.below(level.tiles->tileCount()));
                        frame->setCell(row, column, cell);
                    }
                }
                frames.push_back(frame);
            }
        }
    }

    void readFrames()
    {
        qint64 sum = 0;
        for (const AnimationFrame* frame : frames) {
            for (int row = 0; row < BlockSide; ++row) {
                for (int column = 0; column < BlockSide; ++column)
                    sum += frame->numberAt(row, column);
            }
        }
        sink = sink + sum;
    }

    void readPlaces()
    {
        qint64 sum = 0;
        for (const QList<Cell>& row : level.map->tiles()) {
            for (const Cell& cell : row)
                sum += level.tiles->placeOf(cell.key);
        }
        sink = sink + sum;
    }

    // Every frame cell shows its tile's place.
    bool framesRight() const
    {
        for (const AnimationFrame* frame : frames) {
            const AnimationFrame::Cells& cells = frame->cells();
            for (int row = 0; row < BlockSide; ++row) {
                for (int column = 0; column < BlockSide; ++column) {
                    if (frame->numberAt(row, column) != level.tiles->placeOf(cells.at(row).at(column).key))
                        return false;
                }
            }
        }
        return true;
    }
};

// Block frames and placeOf after Move Tile on a set whose keys lie apart,
// against the same on one whose keys lie together.
bool spreadBlocksAndPlaces(int side)
{
    BlockLevel apart(side, true);
    BlockLevel together(side, false);
    if (!keysLieApart(*apart.level.tiles, apart.given, false))
        return false;
    const auto move = [](BlockLevel& level) {
        level.level.tiles->moveTile(0, level.level.tiles->tileCount() - 1);
    };
    for (const bool places : { false, true }) {
        const auto read = [places](BlockLevel& level) {
            if (places)
                level.readPlaces();
            else
                level.readFrames();
        };
        const BenchTimer::Pair times = BenchTimer::bestInTurn(
            SpreadRuns, [&] { read(apart); }, [&] { read(together); }, [&] { move(apart); },
            [&] { move(together); });
        BenchTimer::reportReference(
            places ? QStringLiteral("  placeOf of every map cell, keys apart (against together)")
                   : QStringLiteral("  block frames' cells, keys apart (against together)"),
            times.oursMedian, times.floorMedian, NameWidth);
    }
    if (!apart.framesRight() || !together.framesRight()) {
        std::printf("  a block frame's cell shows another number than its tile's place\n");
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QList<QSize> sizes = BenchTimer::sizes(argc, argv, { QSize(256, 256) }, "[side ...]");
    bool same = true;
    for (const QSize& size : sizes) {
        same = deleteAfterHistory(size.width()) && same;
        same = firstRead(size.width(), Steps[0], 0) && same;
        same = firstRead(size.width(), Steps[0], Deletes - 1) && same;
        same = firstRead(size.width(), Steps[1], 0) && same;
        same = firstRead(size.width(), Steps[2], 0) && same;
        std::printf("First read on a set of %d whose keys lie apart (%d tiles made elsewhere)\n",
                    SpreadTileCount, MadeElsewhere);
        same = spreadReads(size.width()) && same;
        same = spreadBlocksAndPlaces(size.width()) && same;
    }
    return same ? BenchTimer::goalsStatus() : 1;
}
