// One map animator tick on an N x N map (256 unless sizes are given) with
// placed block animations, 10,000 on a 256 x 256 map and as many for the
// area on others (500 blocks of 4 frames, 2 x 2 cells, delays 1 to 8, 60 %
// of the placements on the first 100 blocks), and 1,000 placed sprites for
// 256 x 256 (as many for the area). Printed: the mean tick over a whole
// cycle of the delays, the tick at which every block is due and one at
// which only the blocks of delay 1 are; the tick with every block due has
// a goal of 5x the floor.
//
// The floor does the same job in plain arrays: one pass over the live
// placements to notice a change, each block's frame advanced when due, and
// each cell of a due placement that changes written once, with its 8 x 8
// pixels copied from a block worked out beforehand. Before timing, both run
// the same ticks from the same state, and the benchmark fails when the
// object layer's cells or pixels differ from the floor's.

#include <QCoreApplication>
#include <QHash>

#include <cstdio>
#include <cstring>
#include <vector>

#include "benchsupport.h"
#include "mapeditor/mapanimator.h"
#include "model/animatedblocks.h"
#include "model/animationframe.h"
#include "model/mapobjects.h"
#include "model/tileanimation.h"

using MapBench::best;
using MapBench::report;

namespace {

constexpr int Blocks = 500;
// Every delay from 1 to 8 divides it.
constexpr int Cycle = 840;
// The tick with every block due, at most this many times the floor's.
constexpr double EveryBlockDueGoal = 5.0;

// Placements and sprites in proportion to the map's area: 10,000 and 1,000
// on 256 x 256.
int scaled(int onDefault, const QSize& size)
{
    return std::max(1, int(qint64(onDefault) * size.width() * size.height() / (256 * 256)));
}

void makeBlocks(MapBench::MapProject& data, const QSize& size)
{
    const QPointer<MapObjects> list = data.project->createBlockList("blocks", data.tiles->id());
    QList<QUuid> ids;
    for (int b = 0; b < Blocks; ++b) {
        QPointer<TileAnimation> block = list->createTileAnimation(QStringLiteral("b%1").arg(b));
        block->setTileSet(data.tiles);
        block->clearFrames();
        block->setSize(QSize(2, 2));
        block->setDelay(1 + b % 8);
        for (int f = 0; f < 4; ++f) {
            AnimationFrame* frame = block->addFrame();
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x) {
                    AnimationFrame::Cell cell;
                    cell.key = block->keyAt((b + f * 7 + x + 2 * y) % 256);
                    cell.offset = f % 4;
                    frame->setCell(y, x, cell);
                }
        }
        ids.append(block->id());
    }
    // Side by side in rows of 2 x 2 areas, every area different.
    const int placements = scaled(10000, size);
    const int first = placements * 6 / 10;
    const int across = std::max(1, size.width() / 2);
    for (int p = 0; p < placements; ++p) {
        const int block = p < first ? p % 100 : 100 + (p - first) % 400;
        AnimationProperties::State placement;
        placement.id = ids.at(block);
        placement.area = QRect((p % across) * 2, (p / across) * 2, 2, 2);
        data.map->addAnimation(placement);
    }
    const int sprites = scaled(1000, size);
    for (int s = 0; s < sprites; ++s) {
        Map::PlacedSprite sprite;
        sprite.x = (s * 37) % (size.width() * 8);
        sprite.y = (s * 91) % (size.height() * 8);
        data.map->sprites().append(sprite);
    }
}

// The animation as plain arrays: the placements' blocks looked up once,
// every frame's cells with their pixels, the layer's cells and render.
class FloorAnimator
{
public:
    FloorAnimator(const Map& map, qint64 ticks)
        : _map(map)
        , _ticks(ticks)
    {
        const TileMap& layer = *map.objectMap();
        _width = layer.width();
        _height = layer.height();
        _line = size_t(layer.image().bytesPerLine());
        _pixels.assign(layer.image().constBits(), layer.image().constBits() + layer.image().sizeInBytes());
        for (const QList<TileMap::TileData>& row : layer.tiles())
            _cells.insert(_cells.end(), row.begin(), row.end());
        QHash<QUuid, int> blockIndex;
        for (const QPointer<AnimationProperties>& placement : map.animatedBlocks()->animations()) {
            if (!blockIndex.contains(placement->id()))
                blockIndex.insert(placement->id(), addBlock(placement->id(), *map.tileSet()));
            _placements.push_back(
                Placement { placement->area(), placement->id(), blockIndex.value(placement->id()) });
        }
    }

    qint64 ticks() const { return _ticks; }

    // False when the placements are not those worked out at the start.
    bool tick()
    {
        size_t seen = 0;
        for (const QPointer<AnimationProperties>& placement : _map.animatedBlocks()->animations()) {
            const AnimationProperties* live = placement.data();
            if (!live)
                continue;
            if (seen == _placements.size() || live->area() != _placements[seen].area
                || live->id() != _placements[seen].id)
                return false;
            ++seen;
        }
        for (Block& block : _blocks) {
            block.due = _ticks % block.delay == 0;
            if (block.due)
                block.frame = block.frame + 1 < int(block.frames.size()) ? block.frame + 1 : 0;
        }
        for (const Placement& placement : _placements) {
            const Block& block = _blocks[size_t(placement.block)];
            if (block.due)
                write(placement.area.topLeft(), block.frames[size_t(block.frame)]);
        }
        ++_ticks;
        return seen == _placements.size();
    }

    // Whether the layer holds the floor's cells and pixels.
    bool matches(const TileMap& layer) const
    {
        size_t i = 0;
        for (const QList<TileMap::TileData>& row : layer.tiles())
            for (const TileMap::TileData& cell : row)
                if (!(cell == _cells[i++]))
                    return false;
        const QImage& image = layer.image();
        return size_t(image.sizeInBytes()) == _pixels.size()
            && std::memcmp(image.constBits(), _pixels.data(), _pixels.size()) == 0;
    }

private:
    struct Cell
    {
        QPoint offset;
        TileMap::TileData data;
        uchar pixels[64];
    };
    struct Block
    {
        int delay;
        int frame;
        bool due;
        std::vector<std::vector<Cell>> frames;
    };
    struct Placement
    {
        QRect area;
        QUuid id;
        int block;
    };

    int addBlock(const QUuid& id, const TileSet& tiles)
    {
        const TileAnimation* found = nullptr;
        for (const QPointer<MapObjects>& list : tiles.blockLists())
            if (list && !found)
                found = list->animation(id);
        if (!found)
            qFatal("a placed block is missing");
        const TileAnimation& animation = *found;
        Block block { animation.delay(), int(animation.currentFrame), false, {} };
        for (int f = 0; f < animation.frameCount(); ++f) {
            std::vector<Cell> cells;
            const AnimationFrame::Cells& rows = animation.frame(f)->cells();
            for (int y = 0; y < rows.size(); ++y) {
                for (int x = 0; x < rows.at(y).size(); ++x) {
                    const AnimationFrame::Cell& from = rows.at(y).at(x);
                    Cell cell { QPoint(x, y), TileMap::TileData(), {} };
                    cell.data.rotate = from.rotate;
                    cell.data.flip = from.flip;
                    cell.data.mirror = from.mirror;
                    cell.data.paletteOffset = from.offset;
                    cell.data.visible = true;
                    cell.data.key = from.key;
                    MapBench::cellPixels(tiles, cell.data, cell.pixels);
                    cells.push_back(cell);
                }
            }
            block.frames.push_back(std::move(cells));
        }
        _blocks.push_back(std::move(block));
        return int(_blocks.size()) - 1;
    }

    void write(const QPoint& topLeft, const std::vector<Cell>& frame)
    {
        for (const Cell& cell : frame) {
            const int x = topLeft.x() + cell.offset.x();
            const int y = topLeft.y() + cell.offset.y();
            if (x < 0 || y < 0 || x >= _width || y >= _height)
                continue;
            TileMap::TileData& target = _cells[size_t(y) * size_t(_width) + size_t(x)];
            if (target == cell.data)
                continue;
            target = cell.data;
            uchar* out = _pixels.data() + size_t(y) * 8 * _line + size_t(x) * 8;
            for (int row = 0; row < 8; ++row)
                std::memcpy(out + size_t(row) * _line, cell.pixels + row * 8, 8);
        }
    }

    const Map& _map;
    qint64 _ticks;
    int _width = 0;
    int _height = 0;
    size_t _line = 0;
    std::vector<uchar> _pixels;
    std::vector<TileMap::TileData> _cells;
    std::vector<Block> _blocks;
    std::vector<Placement> _placements;
};

// Runs both through the same ticks; false at the first that leaves the
// layer different from the floor's.
bool sameTicks(MapEditor::MapAnimator& animator, FloorAnimator& floor, const TileMap& layer, int count)
{
    for (int i = 0; i < count; ++i) {
        animator.tick();
        if (!floor.tick() || !floor.matches(layer)) {
            std::fprintf(stderr, "tick %lld: the object layer differs from the floor's\n",
                         static_cast<long long>(animator.ticks() - 1));
            return false;
        }
    }
    return true;
}

bool measure(const QSize& size)
{
    MapBench::MapProject data(size, 256);
    makeBlocks(data, size);
    MapEditor::MapAnimator animator;
    animator.setMap(data.map);
    // Brought up to a cycle's start, so the first tick measured is due for
    // every block and the areas are already worked out.
    while (animator.ticks() < Cycle)
        animator.tick();
    FloorAnimator floor(*data.map, animator.ticks());
    if (!floor.matches(*data.map->objectMap())) {
        std::fprintf(stderr, "the floor does not start from the layer's state\n");
        return false;
    }
    // A whole cycle, every tick compared.
    if (!sameTicks(animator, floor, *data.map->objectMap(), Cycle))
        return false;

    const auto upTo = [](auto& clock, qint64 phase) {
        return [&clock, phase] {
            while (clock.ticks() % Cycle != phase)
                clock.tick();
        };
    };
    const BenchTimer::Pair allDue = BenchTimer::bestInTurn(
        9, [&] { animator.tick(); }, [&] { floor.tick(); }, upTo(animator, 0), upTo(floor, 0));
    const double all = allDue.ours;
    const double allFloor = allDue.floor;
    // 419 is a multiple of no delay but 1: only those blocks are due.
    const double none = best([&] { animator.tick(); }, upTo(animator, 419));
    const double noneFloor = best([&] { floor.tick(); }, upTo(floor, 419));
    const int runs = 3;
    const double cycle = best(
                             [&] {
                                 for (int i = 0; i < Cycle; ++i)
                                     animator.tick();
                             },
                             {}, runs)
        / Cycle;
    const double cycleFloor = best(
                                  [&] {
                                      for (int i = 0; i < Cycle; ++i)
                                          floor.tick();
                                  },
                                  {}, runs)
        / Cycle;
    const QString name = MapBench::sizeName(size) + QStringLiteral("animator tick, ");
    report(name + "mean over a cycle of the delays", cycle, cycleFloor);
    BenchTimer::reportGoal(name + "every block due", all, allFloor, EveryBlockDueGoal, 52);
    report(name + "only delay-1 blocks due", none, noneFloor);

    // Each has run every tick on its own; level the clocks and compare again.
    while (floor.ticks() < animator.ticks())
        floor.tick();
    while (animator.ticks() < floor.ticks())
        animator.tick();
    if (!floor.matches(*data.map->objectMap())) {
        std::fprintf(stderr, "after timing, the object layer differs from the floor's\n");
        return false;
    }
    return sameTicks(animator, floor, *data.map->objectMap(), 16);
}

} // namespace

int main(int argc, char** argv)
{
    const QList<QSize> sizes = MapBench::mapSizes(argc, argv, 256);
    QCoreApplication app(argc, argv);
    bool ok = true;
    for (const QSize& size : sizes)
        ok = measure(size) && ok;
    return ok ? BenchTimer::goalsStatus() : 1;
}
