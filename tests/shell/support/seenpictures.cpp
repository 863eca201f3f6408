/*
 * Turns what a document should show into a list of named pictures that tests can compare. Names
 * and pictures sit in two parallel lists, and an index means the same place in both, so they must
 * grow and shrink together. of() fills them from the project, without() and withChange() derive
 * new lists from existing ones, and firstDifference() compares two lists position by position.
 */
#include "shell/support/seenpictures.h"

#include <algorithm>
#include <functional>

#include "model/animationframe.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/project.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"

namespace {

// Names each cell by layer, column and row: "tiles cell 3,1" is rows.at(1).at(3). without() splits
// these names at the spaces, so their form must stay in step with it.
void addCells(SeenPictures& seen, const QString& layer, const TileMap* map, const TileSet* tiles)
{
    const TileMap::Rows& rows = map->tiles();
    for (int y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < rows.at(y).size(); ++x) {
            const TileMap::TileData& cell = rows.at(y).at(x);
            const QString place = QStringLiteral("%1 cell %2,%3").arg(layer).arg(x).arg(y);
            // The suffix makes a hidden cell differ from a shown one by name, and without() still
            // finds its coordinates in the third word.
            if (!cell.visible)
                seen.add(place + " hidden", QImage());
            else
                seen.add(place,
                         SeenPictures::tile(tiles, tiles ? tiles->shownNumberOf(cell.key) : 0, cell.rotate,
                                            cell.flip, cell.mirror, cell.paletteOffset));
        }
    }
}

// The caller passes how to draw a cell, so tile and sprite animations share this walk. In "Walk
// frame 0 cell 1,0" the second word is "frame", so without() keeps such places.
void addFrames(SeenPictures& seen, const Animation* animation,
               const std::function<QImage(const AnimationFrame::Cell&)>& picture)
{
    for (int f = 0; f < animation->frameCount(); ++f) {
        const AnimationFrame::Cells& cells = animation->frame(f)->cells();
        for (int r = 0; r < cells.size(); ++r)
            for (int c = 0; c < cells.at(r).size(); ++c)
                seen.add(QStringLiteral("%1 frame %2 cell %3,%4").arg(animation->name()).arg(f).arg(c).arg(r),
                         picture(cells.at(r).at(c)));
    }
}

} // namespace

// Picks the content by document name, with tile set "Tiles" and bank "Hero" as the sources. The
// four fixed names are tried before the maps, so a map with one of those names is not reached, and
// an unknown name gives an empty list.
SeenPictures SeenPictures::of(const Project* project, const QString& document)
{
    SeenPictures seen;
    const TileSet* tiles = named(project->tileSets(), "Tiles");
    const SpriteBank* bank = named(project->spriteBanks(), "Hero");
    if (document == "Blocks") {
        const MapObjects* blocks = named(project->blockLists(), "Blocks");
        const TileAnimation* row = blocks ? named(blocks->animations(), "Row") : nullptr;
        if (row) {
            addFrames(seen, row, [tiles](const AnimationFrame::Cell& cell) {
                return tile(tiles, tiles ? tiles->shownNumberOf(cell.key) : 0, cell.rotate, cell.flip,
                            cell.mirror, cell.offset);
            });
        }
    } else if (document == "Hero") {
        const SpriteAnim* walk = bank ? named(bank->animations(), "Walk") : nullptr;
        if (walk) {
            addFrames(seen, walk, [bank](const AnimationFrame::Cell& cell) {
                return bank->renderSprite(bank->shownNumberOf(cell.key), cell.offset, cell.rotate, cell.flip,
                                          cell.mirror);
            });
        }
    } else if (document == "Tiles") {
        for (int index = 0; tiles && index < tiles->tileCount(); ++index)
            seen.add(QStringLiteral("tile %1").arg(index), tile(tiles, index, false, false, false, 0));
    } else if (document == "Hero sprites") {
        for (int sprite = 0; bank && sprite < bank->spriteCount(); ++sprite)
            seen.add(QStringLiteral("sprite %1").arg(sprite),
                     bank->renderSprite(sprite, 0, false, false, false));
    } else if (const Map* map = named(project->maps(), document)) {
        addCells(seen, "tiles", map->tileMap(), tiles);
        addCells(seen, "objects", map->objectMap(), tiles);
        for (const Map::PlacedSprite& sprite : map->sprites()) {
            // One of a deleted sprite is not seen.
            if (map->isHidden(sprite))
                continue;
            const QString place = QStringLiteral("sprite at %1,%2").arg(sprite.x).arg(sprite.y);
            // An animated sprite is recorded by its animation's id without a picture, so a
            // comparison notices another animation but not another frame.
            if (!sprite.animation.isNull())
                seen.add(place + " animation " + sprite.animation.toString(), QImage());
            else
                seen.add(place,
                         bank->renderSprite(map->spriteNumber(sprite), sprite.paletteOffset, sprite.rotate,
                                            sprite.flip, sprite.mirror));
        }
    }
    return seen;
}

QImage SeenPictures::tile(const TileSet* tiles, int index, bool rotate, bool flip, bool mirror, int offset)
{
    // QImages of different formats compare as unequal, so every tile is brought to one format.
    return tiles->tileImage(index, rotate, flip, mirror, offset).convertToFormat(QImage::Format_ARGB32);
}

QString SeenPictures::firstDifference(const SeenPictures& other) const
{
    // value() gives an empty name and a null picture past the end, so a surplus place in either
    // list counts as a difference. An empty result means the lists are equal, order included.
    for (qsizetype i = 0; i < std::max(places.size(), other.places.size()); ++i) {
        const QString a = places.value(i);
        const QString b = other.places.value(i);
        if (a != b || pictures.value(i) != other.pictures.value(i))
            return QStringLiteral("%1 (expected %2)").arg(a, b);
    }
    return QString();
}

void SeenPictures::add(const QString& place, const QImage& picture)
{
    places << place;
    pictures << picture;
}

// A null image can mean an unknown place or one recorded without a picture. If two entries share a
// name, the first one is returned.
QImage SeenPictures::at(const QString& place) const
{
    const qsizetype index = places.indexOf(place);
    return index >= 0 ? pictures.at(index) : QImage();
}

// The rectangle is in cells, and an empty layer means every layer. QRect(2, 1, 2, 1) drops cells
// 2,1 and 3,1, while a place such as "sprite at 8,16" stays because its second word is not "cell".
SeenPictures SeenPictures::without(const QRect& cells, const QString& layer) const
{
    SeenPictures kept;
    for (qsizetype i = 0; i < places.size(); ++i) {
        const QStringList words = places.at(i).split(' ');
        if (words.size() >= 3 && words.at(1) == "cell" && (layer.isEmpty() || words.at(0) == layer)) {
            const QStringList cell = words.at(2).split(',');
            if (cells.contains(cell.at(0).toInt(), cell.at(1).toInt()))
                continue;
        }
        kept.add(places.at(i), pictures.at(i));
    }
    return kept;
}

// Applies to this list what changed between from and to, and leaves the rest as it is here, even
// where it differs from both.
SeenPictures SeenPictures::withChange(const SeenPictures& from, const SeenPictures& to) const
{
    SeenPictures base = *this;
    for (qsizetype i = 0; i < to.places.size(); ++i) {
        const qsizetype was = from.places.indexOf(to.places.at(i));
        if (was >= 0 && from.pictures.at(was) == to.pictures.at(i))
            continue;
        const qsizetype at = base.places.indexOf(to.places.at(i));
        // A place that is new here goes to the end, which matters to firstDifference() as it
        // compares by position.
        if (at >= 0)
            base.pictures[at] = to.pictures.at(i);
        else
            base.add(to.places.at(i), to.pictures.at(i));
    }
    // Places that only from has were removed by the change. When a cell gets hidden, "tiles cell
    // 3,1" goes here after "tiles cell 3,1 hidden" was added above.
    for (const QString& place : from.places) {
        const qsizetype at = base.places.indexOf(place);
        if (!to.places.contains(place) && at >= 0) {
            base.places.removeAt(at);
            base.pictures.removeAt(at);
        }
    }
    return base;
}
