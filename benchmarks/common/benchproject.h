#pragma once

// The projects the storage and shell benchmarks measure: three scales of
// content with the structure of real graphics, built the same way each run.

#include "model/animationframe.h"
#include "model/image.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"

#include <QImage>
#include <QString>

#include <cstdio>
#include <cstring>

namespace BenchProject {

struct Scale
{
    const char* name;
    int tileSets;
    int tilesPerSet;
    int maps;
    int mapSide;
    int spriteBanks;
    int spritesPerBank;
    int images;
    Quorvane::ImageMode imageMode;
    int blockLists;
};

inline const Scale Scales[] = {
    { "small", 1, 256, 1, 64, 1, 16, 1, Quorvane::Layer2_256x192, 2 },
    { "medium", 4, 512, 4, 128, 4, 64, 4, Quorvane::Layer2_320x256, 8 },
    { "large", 8, 1024, 16, 256, 8, 256, 8, Quorvane::Layer2_640x256, 32 },
};

// A small fixed generator, so every run builds the same content.
struct Random
{
    quint32 state;
    quint32 next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int below(int n) { return int(next() % quint32(n)); }
};

// Makes the cell name the tile numbered `number` now: cells name their
// tiles by key alone.
inline void nameTile(TileMap::TileData& cell, const TileSet& tiles, int number)
{
    cell.key = tiles.keyFor(number);
}

// What the cells of a map's tile layer show, as read.
struct MapContent
{
    qint64 cells = 0;
    qint64 notFirst = 0; // cells not showing tile 0
    qint64 ofTile = 0; // cells showing the tile asked about
    int distinct = 0; // tiles shown
};

inline MapContent contentOf(const TileMap& layer, int tile = -1)
{
    MapContent content;
    QList<bool> seen;
    for (const qint32 number : layer.numbers()) {
        ++content.cells;
        content.notFirst += number != 0;
        content.ofTile += number == tile;
        if (number >= 0 && number < 1 << 20) {
            if (number >= seen.size())
                seen.resize(number + 1, false);
            if (!seen.at(number)) {
                seen[number] = true;
                ++content.distinct;
            }
        }
    }
    return content;
}

// Whether every map's tile layer holds what the layers of fillProject (or a
// fixture of the same pattern) are said to hold: walls of tile 1 and
// scattered tiles of the whole set among the floor tile 0, so at least a
// fifth of the cells not tile 0 and at least `distinct` tiles; and, with a
// rare tile given, its cells on the maps of its set. Prints what is
// missing: a benchmark then times nothing and fails.
inline bool layersHold(const QList<const TileMap*>& layers, int distinct, int rareTile = -1)
{
    bool holds = !layers.isEmpty();
    qint64 rare = 0;
    for (const TileMap* layer : layers) {
        const MapContent content = contentOf(*layer, rareTile);
        rare += content.ofTile;
        if (content.notFirst * 5 < content.cells || content.distinct < distinct) {
            std::printf("fixture: a map of %lld cells holds %lld not tile 0 and %d distinct tiles (wanted a fifth "
                        "and %d)\n",
                        static_cast<long long>(content.cells), static_cast<long long>(content.notFirst),
                        content.distinct, distinct);
            holds = false;
        }
    }
    if (rareTile >= 0 && rare == 0) {
        std::printf("fixture: no cell shows the rare tile %d\n", rareTile);
        holds = false;
    }
    if (layers.isEmpty())
        std::printf("fixture: no map\n");
    return holds;
}

// The same for every map of the project.
inline bool mapsHold(const Project& project, int distinct = 32, int rareTile = -1)
{
    QList<const TileMap*> layers;
    for (const QPointer<Map>& map : project.maps()) {
        if (map)
            layers.append(map->tileMap());
    }
    return layersHold(layers, distinct, rareTile);
}

// Content with the structure of real graphics (shapes, runs, a little noise),
// so that compression works as hard as it does on a user's project.
inline void fillProject(Project* project, const Scale& scale)
{
    Random random { 12345 };
    QList<QUuid> palettes;
    for (int p = 0; p < qMax(1, scale.tileSets); ++p) {
        Palette* palette
            = project->createPalette(CreateAction::DefaultPalette, QStringLiteral("Palette %1").arg(p))
                  .data();
        for (int i = 0; i < 256; i += 7)
            palette->setEntry(i, ushort(random.next()));
        palettes.append(palette->id());
    }
    project->setScratchPaletteId(palettes.first());

    QList<QUuid> tileSets;
    for (int t = 0; t < scale.tileSets; ++t) {
        TileSet* tiles
            = project->createTileSet(QStringLiteral("Tiles %1").arg(t), palettes.at(t), scale.tilesPerSet)
                  .data();
        for (int i = 0; i < tiles->tileCount(); ++i) {
            Tile* tile = tiles->tile(i);
            const int shape = i % 4;
            for (int y = 0; y < 8; ++y) {
                uchar* line = tile->image()->scanLine(y);
                for (int x = 0; x < 8; ++x) {
                    int v = shape == 0 ? (x + y + i) : shape == 1 ? (x ^ y) : shape == 2 ? (i % 16) : x * y;
                    if (random.below(8) == 0)
                        v = random.below(16);
                    line[x] = uchar(v & 15);
                }
            }
            tile->setPaletteOffset(i % 16);
            tile->setAttributes(i % 3 ? 0 : 0x0F);
            tile->setValue(i % 7);
        }
        tileSets.append(tiles->id());
    }

    for (int m = 0; m < scale.maps; ++m) {
        Map* map = project
                       ->createMap(QStringLiteral("Map %1").arg(m), tileSets.at(m % tileSets.size()),
                                   QSize(scale.mapSide, scale.mapSide))
                       .data();
        TileMap::Rows rows = map->tileMap()->tiles();
        for (int y = 0; y < rows.size(); ++y) {
            for (int x = 0; x < rows[y].size(); ++x) {
                TileMap::TileData& cell = rows[y][x];
                // Runs of floor, walls at the edges of rooms, scattered objects.
                nameTile(cell, *map->tileMap()->tileSet(),
                         (x % 16 == 0 || y % 12 == 0)   ? 1
                             : random.below(10) == 0 ? random.below(scale.tilesPerSet)
                                                     : 0);
                cell.paletteOffset = (x / 32 + y / 32) % 4;
                cell.mirror = random.below(16) == 0;
                cell.visible = true;
            }
        }
        map->tileMap()->setTiles(rows);
    }

    for (int b = 0; b < scale.spriteBanks; ++b) {
        SpriteBank* bank
            = project
                  ->createSpriteBank(b % 2 ? Quorvane::FourBit : Quorvane::EightBit,
                                     QStringLiteral("Sprites %1").arg(b), palettes.at(b % palettes.size()))
                  .data();
        while (bank->spriteCount() < scale.spritesPerBank)
            bank->addSprite(false);
        QImage& sheet = bank->sheet();
        for (int y = 0; y < sheet.height(); ++y) {
            uchar* line = sheet.scanLine(y);
            for (int x = 0; x < sheet.width(); ++x) {
                const int dx = x - 8, dy = y % 16 - 8;
                line[x] = dx * dx + dy * dy < 40 ? uchar((y / 16 + x / 4) % 256) : uchar(227);
            }
        }
        for (int a = 0; a < 4; ++a) {
            if (SpriteAnim* animation = bank->createAnimation().data()) {
                for (int f = 0; f < 4; ++f) {
                    AnimationFrame* frame = animation->addFrame();
                    AnimationFrame::Cell cell;
                    cell.key = animation->keyAt(random.below(scale.spritesPerBank));
                    frame->setCell(0, 0, cell);
                }
            }
        }
    }

    for (int i = 0; i < scale.images; ++i) {
        Image* image = project
                           ->createImage(scale.imageMode, QStringLiteral("Image %1").arg(i),
                                         palettes.at(i % palettes.size()))
                           .data();
        QImage pixels = image->image();
        for (int y = 0; y < pixels.height(); ++y) {
            uchar* line = pixels.scanLine(y);
            for (int x = 0; x < pixels.width(); ++x)
                line[x] = uchar(((x / 8) ^ (y / 8)) + (random.below(4) == 0 ? random.below(4) : 0));
        }
        image->setImage(pixels);
    }

    for (int l = 0; l < scale.blockLists; ++l) {
        MapObjects* blocks
            = project->createBlockList(QStringLiteral("Blocks %1").arg(l), tileSets.at(l % tileSets.size()))
                  .data();
        for (int k = 0; k < 8; ++k) {
            TileAnimation* block = blocks->createTileAnimation(QStringLiteral("Block %1").arg(k)).data();
            if (!block)
                continue;
            block->setSize(QSize(2, 2));
            for (int f = 0; f < 4; ++f) {
                AnimationFrame* frame = block->addFrame();
                for (int r = 0; r < 2; ++r) {
                    for (int c = 0; c < 2; ++c) {
                        AnimationFrame::Cell cell;
                        cell.key = block->keyAt(random.below(scale.tilesPerSet));
                        cell.offset = 1;
                        frame->setCell(r, c, cell);
                    }
                }
            }
        }
    }

    for (int y = 0; y < project->scratchImage().height(); ++y)
        memset(project->scratchImage().scanLine(y), y % 16, size_t(project->scratchImage().width()));
}

} // namespace BenchProject
