// One map animator tick on a 256 x 256 map with 10,000 placed block
// animations (500 blocks of 4 frames, 2 x 2 cells, delays 1 to 8, the
// first 100 blocks placed 60 times each, the others 10 times) and 1,000
// placed sprites, against one pass over the placements and the sprites
// reading each once. Printed: the mean tick over a whole cycle of the
// delays, the tick at which every block is due and one at which only the
// blocks of delay 1 are. Every delay has a block, so no tick is due for
// none; a due tick must also write its changed cells and their pixels,
// which the pass does not, so the tick at which every block is due is
// printed a second time against the pass plus writing its 40,000 cells and
// their 8 x 8 pixels once.

#include <QCoreApplication>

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

constexpr int Side = 256;
constexpr int Blocks = 500;
constexpr int Placements = 10000;
constexpr int Sprites = 1000;
// Every delay from 1 to 8 divides it.
constexpr int Cycle = 840;

void makeBlocks(MapBench::MapProject& data)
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
                for (int x = 0; x < 2; ++x)
                    frame->setCell(y, x, AnimationFrame::Cell { (b + f * 7 + x + 2 * y) % 256, f % 4 });
        }
        ids.append(block->id());
    }
    for (int p = 0; p < Placements; ++p) {
        const int block = p < 6000 ? p % 100 : 100 + (p - 6000) % 400;
        AnimationProperties::State placement;
        placement.id = ids.at(block);
        placement.area = QRect((p % 128) * 2, (p / 128) * 2, 2, 2);
        data.map->addAnimation(placement);
    }
    for (int s = 0; s < Sprites; ++s) {
        Map::PlacedSprite sprite;
        sprite.x = (s * 37) % (Side * 8);
        sprite.y = (s * 91) % (Side * 8);
        data.map->sprites().append(sprite);
    }
}

double floorPass(const Map& map)
{
    long long sum = 0;
    const double time = best([&] {
        for (const QPointer<AnimationProperties>& placement : map.animatedBlocks()->animations()) {
            const AnimationProperties* live = placement.data();
            if (!live)
                continue;
            const QRect area = live->area();
            sum += area.left() + area.top() + area.right() + area.bottom() + live->id().data1;
        }
        for (const Map::PlacedSprite& sprite : map.sprites())
            sum += sprite.x + sprite.y;
    });
    if (sum == 42)
        std::puts("");
    return time;
}

// The pass, then every cell of every placement written once into a plain
// cell array and its 8 x 8 pixels into a plain render of the map.
double writesFloor(const Map& map)
{
    std::vector<TileMap::TileData> cells(size_t(Side) * Side);
    const size_t line = size_t(Side) * 8;
    std::vector<uchar> pixels(line * line);
    uchar block[64];
    std::memset(block, 5, sizeof block);
    int pass = 0;
    const double pass1 = floorPass(map);
    const double writes = best([&] {
        const TileMap::TileData data { ++pass, false, false, false, 1, true };
        for (const QPointer<AnimationProperties>& placement : map.animatedBlocks()->animations()) {
            const QRect area = placement->area();
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    cells[size_t(y * Side + x)] = data;
                    uchar* target = pixels.data() + size_t(y) * 8 * line + size_t(x) * 8;
                    for (int row = 0; row < 8; ++row)
                        std::memcpy(target + row * line, block + row * 8, 8);
                }
            }
        }
    });
    if (pixels[1] == 42)
        std::puts("");
    return pass1 + writes;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    MapBench::MapProject data(QSize(Side, Side), 256);
    makeBlocks(data);
    MapEditor::MapAnimator animator;
    animator.setMap(data.map);
    // Brought up to a cycle's start, so the first tick measured is due for
    // every block and the areas are already worked out.
    while (animator.ticks() < Cycle)
        animator.tick();

    const double floor = floorPass(*data.map);
    const double all = best([&] { animator.tick(); },
                            [&] {
                                while (animator.ticks() % Cycle != 0)
                                    animator.tick();
                            });
    const double none = best([&] { animator.tick(); },
                             [&] {
                                 // 419 is a multiple of no delay but 1: only those blocks are due.
                                 while (animator.ticks() % Cycle != 419)
                                     animator.tick();
                             });
    const int runs = 3;
    const double cycle = best(
                             [&] {
                                 for (int i = 0; i < Cycle; ++i)
                                     animator.tick();
                             },
                             {}, runs)
        / Cycle;
    report("animator tick, mean over a cycle of the delays", cycle, floor);
    report("animator tick, every block due", all, floor);
    report("animator tick, only delay-1 blocks due", none, floor);
    report("animator tick, every block due, floor with its writes", all, writesFloor(*data.map));
    return 0;
}
