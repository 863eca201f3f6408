// Timing and fixtures shared by the map editor benchmarks (header only: each
// benchmark is one executable).
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QSize>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "model/palette.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "model/tileset.h"

namespace MapBench {

// Best time of a few runs in milliseconds; `prepare` runs untimed before
// each run.
inline double best(const std::function<void()>& work, const std::function<void()>& prepare = {}, int runs = 9)
{
    double result = 1e30;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        result = std::min(result, double(timer.nsecsElapsed()) / 1e6);
    }
    return result;
}

inline void report(const char* name, double ours, double floor)
{
    std::printf("%-52s %9.3f ms   floor %9.3f ms   ratio %6.2f\n", name, ours, floor, ours / floor);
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
                    rows[y][x] = TileMap::TileData { (x * 7 + y * 13 + layerIndex) % tileCount,
                                                     (x & 1) != 0,
                                                     (y & 1) != 0,
                                                     false,
                                                     (x + y) % 16,
                                                     true };
            layer->setTiles(rows);
            ++layerIndex;
        }
    }
};

} // namespace MapBench
