// Timing and fixtures shared by the map editor benchmarks (header only: each
// benchmark is one executable).
#pragma once

#include <QImage>
#include <QPointer>
#include <QSize>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

#include "common/benchtimer.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "model/tileset.h"

namespace MapBench {

// Best time of a few runs in milliseconds; `prepare` runs untimed before
// each run (which BenchTimer::bestMs has no room for).
inline double best(const std::function<void()>& work, const std::function<void()>& prepare = {}, int runs = 9)
{
    double result = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        result = std::min(result, BenchTimer::onceMs(work));
    }
    return result;
}

inline void report(const QString& name, double ours, double floor)
{
    BenchTimer::report(name, ours, floor, 52);
}

// The sizes given on the command line ("N" for an N x N map), the default
// when there are none.
inline QList<QSize> mapSizes(int argc, char** argv, int side)
{
    return BenchTimer::sizes(argc, argv, { QSize(side, side) }, "[N | WxH ...] (map size in cells)");
}

// The size as a name prefix: "256x256 ".
inline QString sizeName(const QSize& size)
{
    return QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height());
}

// A visible cell of the layer showing tile `number` now, with the fields
// given.
inline TileMap::TileData shownCell(const TileMap& layer, int number, bool rotate, bool flip, bool mirror,
                                   int paletteOffset)
{
    TileMap::TileData cell = layer.withTile(TileMap::TileData(), number);
    cell.rotate = rotate;
    cell.flip = flip;
    cell.mirror = mirror;
    cell.paletteOffset = paletteOffset;
    cell.visible = true;
    return cell;
}

// The 8 x 8 indexes a cell shows, worked out apart from the map's own
// renderer: nothing for a hidden cell or a missing tile, else the tile's
// low four bits plus 16 times the palette offset, turned a quarter clockwise
// (rotate), then mirrored left to right, then flipped top to bottom.
inline void cellPixels(const TileSet& tiles, const TileMap::TileData& cell, uchar* out)
{
    std::fill_n(out, 64, uchar(0));
    const Tile* tile = cell.visible ? tiles.tile(tiles.shownNumberOf(cell.key)) : nullptr;
    if (!tile || !tile->image())
        return;
    const QImage& image = *tile->image();
    const uchar high = uchar((unsigned(cell.paletteOffset) * 16u) & 0xFFu);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            int sx = cell.mirror ? 7 - x : x;
            int sy = cell.flip ? 7 - y : y;
            if (cell.rotate) {
                const int turnedX = sy;
                sy = 7 - sx;
                sx = turnedX;
            }
            out[y * 8 + x] = uchar((image.constScanLine(sy)[sx] & 0x0F) + high);
        }
    }
}

// A project with `tileCount` distinct tiles and one map whose cells of both
// layers use them all.
struct MapProject
{
    std::unique_ptr<Project> project = std::make_unique<Project>();
    QPointer<TileSet> tiles;
    QPointer<Map> map;

    MapProject(QSize size, int tileCount)
    {
        const QPointer<Palette> palette = project->createPalette(CreateAction::DefaultPalette, "p");
        tiles = project->createTileSet("t", palette->id(), tileCount);
        for (int i = 0; i < tileCount; ++i) {
            QImage image(8, 8, QImage::Format_Indexed8);
            image.setColorTable(palette->colourTable());
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    image.setPixel(x, y, uint((i + x * 3 + y * 5) % 16));
            tiles->tile(i)->setImage(image);
            tiles->tile(i)->setPaletteOffset(i % 16);
        }
        map = project->createMap("m", tiles->id(), size);
        int layerIndex = 0;
        for (TileMap* layer : { map->tileMap(), map->objectMap() }) {
            TileMap::Rows rows(size.height(), QList<TileMap::TileData>(size.width()));
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    rows[y][x] = shownCell(*layer, (x * 7 + y * 13 + layerIndex) % tileCount, (x & 1) != 0,
                                           (y & 1) != 0, false, (x + y) % 16);
            layer->setTiles(rows);
            ++layerIndex;
        }
    }
};

} // namespace MapBench
