/*
 * Copies the state of a project's documents into plain values, so that a test can compare two
 * moments after the model has moved on. The tile sets and banks are read first, giving lists of
 * keys and picture numbers by position; the cells of maps, blocks and animations are then looked
 * up in those lists. A cell keeps the key it names apart from the key and picture it shows, as the
 * two differ while its tile or sprite is deleted. Cells and placed sprites that break a rule do
 * not stop the capture: they are described in outOfRange for the caller to judge.
 */
#include "undo/support/randomhistory/view.h"

#include <QPointer>

#include "model/animatedblocks.h"
#include "model/animation.h"
#include "model/animationframe.h"
#include "model/animationproperties.h"
#include "model/mapobjects.h"
#include "model/numbering.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "undo/support/randomhistory/pictureids.h"
#include "undo/support/randomhistory/runsettings.h"

namespace History {

namespace {

// Whether a cell's key names a tile or sprite: not none, nor one kept for a
// number (Numbering::numberKey).
bool namesItem(quint32 key)
{
    return key != 0 && !Numbering::isNumberKey(key);
}

// With 10 keys, number 9 gives the last key, while 10 and -1 give key 0 and inRange false. The
// number is kept either way, for the messages. Picture, offset and turns are left for the caller
// to fill.
CellView shownCell(int number, const QList<quint32>& keys)
{
    CellView cell;
    cell.visible = true;
    cell.number = number;
    cell.inRange = number >= 0 && number < keys.size();
    cell.key = cell.inRange ? keys.at(number) : 0;
    return cell;
}

// Used for blocks with the tile lists and for animations with the sprite lists. Keys and pictures
// must run side by side, as a number checked against keys is then used in pictures. The name is a
// function so that it is worked out just when there is something to report.
AnimationView animationView(const Animation* animation, const QList<quint32>& keys,
                            const QList<int>& pictures, const std::function<QString()>& name,
                            QStringList* outOfRange)
{
    AnimationView view;
    view.size = animation->size();
    view.delay = animation->delay();
    // Only a block has an object type; for a sprite animation the view keeps its default.
    if (const auto* block = qobject_cast<const TileAnimation*>(animation))
        view.type = int(block->mapObjectType());
    for (int f = 0; f < animation->frameCount(); ++f) {
        const AnimationFrame* frame = animation->frame(f);
        QList<CellView> cells;
        const AnimationFrame::Cells& rows = frame->cells();
        const QSize size = frame->size();
        for (int r = 0; r < size.height(); ++r) {
            for (int c = 0; c < size.width(); ++c) {
                const AnimationFrame::Cell& source = rows.at(r).at(c);
                // The tile or sprite the cell names, by key; its picture is
                // the one it shows, the stand-in's while it is deleted. A
                // key kept for a number names no tile or sprite: the cell
                // names that number.
                const int number = frame->numberAt(r, c);
                const bool named = namesItem(source.key);
                // Filled from the number first, that is by what the cell shows. The lines below
                // then put the key it names over that, so their order matters.
                CellView cell = shownCell(number, keys);
                // Kept aside because inRange is widened on the next lines, while the picture may
                // be looked up just for a number the list really holds.
                const bool shows = cell.inRange;
                cell.kept = Numbering::isNumberKey(source.key);
                cell.inRange = shows || named || cell.kept;
                cell.shownKey = cell.key;
                if (named || cell.kept)
                    cell.key = source.key;
                // A kept number has to be the one shown: a cell that keeps 300 and shows 12 is
                // reported.
                if (cell.kept && number != Numbering::keptNumber(source.key))
                    *outOfRange << QStringLiteral("%1 frame %2 cell (%3,%4) keeps number %5 but shows %6")
                                       .arg(name())
                                       .arg(f)
                                       .arg(c)
                                       .arg(r)
                                       .arg(Numbering::keptNumber(source.key))
                                       .arg(number);
                // Without a picture the number itself is coded: 300 gives -301, so two such cells
                // compare alike just when their numbers are equal.
                cell.picture = shows ? pictures[number] : -1 - number;
                cell.offset = source.offset;
                cell.turns = turnsOf(source.rotate, source.flip, source.mirror);
                // Left for a cell that shows nothing in the list, names no item and keeps no
                // number.
                if (!cell.inRange)
                    *outOfRange << QStringLiteral("%1 frame %2 cell (%3,%4) names %5 of %6")
                                       .arg(name())
                                       .arg(f)
                                       .arg(c)
                                       .arg(r)
                                       .arg(number)
                                       .arg(keys.size());
                cells.append(cell);
            }
        }
        view.frameSizes.append(size);
        view.frames.append(cells);
    }
    return view;
}

} // namespace

int turnsOf(bool rotate, bool flip, bool mirror)
{
    // One bit for each turn, so the eight combinations give 0 to 7: rotate with mirror is 5.
    return (rotate ? 1 : 0) | (flip ? 2 : 0) | (mirror ? 4 : 0);
}

// The ids in documents choose what is read. A map, block or animation the project no longer has is
// left out of the view, which is how a comparison can tell that it was deleted. A null id for the
// second tile set or bank means there is none.
View capture(const Project* project, const Documents& documents, PictureIds& pictures,
             const std::function<QString(const QUuid&)>& nameOf)
{
    View view;
    // The pictures by number, for the cells.
    QList<int> tilePictures;
    QList<int> spritePictures;
    // Appends to both lists in the order of the set, so a tile's number is its index in either.
    // The pictures go into one table shared by both tile sets, which relies on keys not being
    // repeated between them.
    const auto tilesOf = [&](const TileSet* tileSet, QList<quint32>& keys, QList<int>& byNumber) {
        keys.reserve(tileSet->tileCount());
        for (const Tile* tile : tileSet->tiles()) {
            keys.append(tile->key());
            byNumber.append(pictures.of(*tile->image()));
            view.tilePictures.insert(tile->key(), { byNumber.last(), tile->paletteOffset() });
        }
    };
    // The sheet holds the sprites one after another, so sprite 3 starts at three times SpriteSize.
    // The order comes from the bank's numbering and gives both the key and the place on the sheet.
    const auto spritesOf = [&](const SpriteBank* bank, QList<quint32>& keys, QList<int>& byNumber) {
        keys = bank->numbering().keys();
        const QImage& sheet = bank->sheet();
        for (int i = 0; i < keys.size(); ++i) {
            byNumber.append(pictures.of(sheet, i * SpriteBank::SpriteSize, SpriteBank::SpriteSize));
            view.spritePictures.insert(keys.at(i), byNumber.last());
        }
    };
    if (const TileSet* tileSet = project->tileSet(documents.tileSet)) {
        tilesOf(tileSet, view.tileKeys, tilePictures);
        // Colours are taken from the first tile set alone. Without a palette the list stays empty.
        if (const Palette* palette = tileSet->palette()) {
            view.palette.reserve(Palette::EntryCount);
            for (int i = 0; i < Palette::EntryCount; ++i)
                view.palette.append(palette->entry(i));
        }
    }
    const SpriteBank* bank = project->spriteBank(documents.bank);
    if (bank)
        spritesOf(bank, view.spriteKeys, spritePictures);
    QList<int> tilePictures2;
    QList<int> spritePictures2;
    if (const TileSet* tileSet = documents.tileSet2.isNull() ? nullptr : project->tileSet(documents.tileSet2))
        tilesOf(tileSet, view.tileKeys2, tilePictures2);
    const SpriteBank* bank2 = documents.bank2.isNull() ? nullptr : project->spriteBank(documents.bank2);
    if (bank2)
        spritesOf(bank2, view.spriteKeys2, spritePictures2);

    for (const QUuid& id : documents.maps) {
        const Map* map = project->map(id);
        if (!map)
            continue;
        MapView mapView;
        mapView.origin = map->origin();
        // A map with no tile set, or with any but the second, is read against the first one's
        // lists.
        const bool second
            = !documents.tileSet2.isNull() && map->tileSet() && map->tileSet()->id() == documents.tileSet2;
        // Noted just when there is a second tile set, so views of runs without one have nothing
        // here.
        if (!documents.tileSet2.isNull())
            view.mapTileSet.insert(id, second ? documents.tileSet2 : documents.tileSet);
        const QList<quint32>& mapKeys = second ? view.tileKeys2 : view.tileKeys;
        const QList<int>& mapPictures = second ? tilePictures2 : tilePictures;
        const TileMap* layers[2] = { map->tileMap(), map->objectMap() };
        for (int l = 0; l < 2; ++l) {
            if (!layers[l])
                continue;
            const TileMap::Rows& rows = layers[l]->tiles();
            const QSize size(layers[l]->width(), int(rows.size()));
            mapView.layerSize[l] = size;
            // Cells lie row by row: in a layer 20 wide, cell (3,2) is at 43. The layer's numbers
            // are read by the same index, while out moves on by one for each cell, so the loops
            // must not skip any.
            mapView.layers[l].resize(size.width() * size.height());
            CellView* out = mapView.layers[l].data();
            const QList<qint32>& numbers = layers[l]->numbers();
            const quint32* keys = mapKeys.constData();
            const int tileCount = int(mapKeys.size());
            for (int y = 0; y < size.height(); ++y) {
                const TileMap::TileData* row = rows.at(y).constData();
                for (int x = 0; x < size.width(); ++x) {
                    const TileMap::TileData& data = row[x];
                    const int number = numbers.at(y * size.width() + x);
                    CellView& cell = *out++;
                    cell.number = number;
                    // The tile the cell names, by key; its picture is the
                    // one it shows, the stand-in's while the tile is
                    // deleted.
                    const bool shows = number >= 0 && number < tileCount;
                    // A number kept from a file: the cell shows that number
                    // whatever the set holds, until a step writes it.
                    cell.kept = Numbering::isNumberKey(data.key);
                    // A deleted tile's cell or a kept number counts as in range even when the set
                    // has no such number; the picture below still depends on shows alone.
                    cell.inRange = shows || namesItem(data.key) || cell.kept;
                    cell.shownKey = shows ? keys[number] : 0;
                    // The cell's own key wins when it names a tile or keeps a number. With key 0
                    // the cell is named by the tile it shows, or stays 0 when it shows none.
                    cell.key = namesItem(data.key) || cell.kept ? data.key : cell.shownKey;
                    if (cell.kept && number != Numbering::keptNumber(data.key))
                        view.outOfRange << QStringLiteral("%1 %2 layer cell (%3,%4) keeps number %5 but shows %6")
                                               .arg(nameOf(id), l == 0 ? "tile" : "object")
                                               .arg(x)
                                               .arg(y)
                                               .arg(Numbering::keptNumber(data.key))
                                               .arg(number);
                    cell.picture = shows ? mapPictures[number] : -1 - number;
                    cell.visible = data.visible;
                    cell.offset = data.paletteOffset;
                    cell.turns = turnsOf(data.rotate, data.flip, data.mirror);
                    // Hidden cells are held to this too; the message marks them, as the fault
                    // cannot be seen on the map.
                    if (!cell.inRange)
                        view.outOfRange << QStringLiteral("%1 %2 layer cell (%3,%4) names tile %5 of %6%7")
                                               .arg(nameOf(id), l == 0 ? "tile" : "object")
                                               .arg(x)
                                               .arg(y)
                                               .arg(number)
                                               .arg(mapKeys.size())
                                               .arg(data.visible ? "" : " (hidden)");
                }
            }
        }
        // The list holds guarded pointers, which turn null when their object is destroyed; those
        // are passed over.
        for (const QPointer<AnimationProperties>& placement : map->animatedBlocks()->animations()) {
            if (placement)
                mapView.placements.append({ placement->id(), placement->area(), placement->initialDelay(),
                                            placement->repeatDelay(), placement->startFrame() });
        }
        for (const Map::PlacedSprite& sprite : map->sprites()) {
            // The cell part stays at its defaults for a placed animation, which names no sprite of
            // its own.
            PlacedView placed { sprite, CellView() };
            const bool second = bank2 && sprite.bank == documents.bank2;
            const QList<quint32>& bankKeys = second ? view.spriteKeys2 : view.spriteKeys;
            const QList<int>& bankPictures = second ? spritePictures2 : spritePictures;
            const SpriteBank* own = project->spriteBank(sprite.bank);
            // Asked before the bank is looked at, so a sprite that the map hides is taken by its
            // key here and does not reach the number checks below.
            if (sprite.animation.isNull() && map->isHidden(sprite)) {
                // Named by the key of its deleted sprite, which no picture
                // shows.
                placed.hidden = true;
                // Marked visible all the same: hidden tells the two apart, and the key keeps the
                // placement comparable with the time before the delete.
                placed.shown.visible = true;
                placed.shown.key = sprite.spriteKey;
                placed.shown.number = -1;
                placed.shown.picture = HiddenPicture;
            } else if (sprite.animation.isNull() && !own && settings.wide) {
                // Of the bank deleted: drawn by nothing, it keeps the number
                // its sprite had then, which the file holds.
                const int number = map->spriteNumber(sprite);
                placed.shown.visible = true;
                placed.shown.key = sprite.spriteKey;
                placed.shown.number = number;
                // Each number gets a picture value of its own, number 4 lying four below
                // DeletedBankPicture, so a changed number shows up as a changed picture.
                placed.shown.picture = DeletedBankPicture - number;
                // Read from a file since, it names the number the file
                // holds, by the key kept for it.
                const int then = documents.deletedSprites.value(sprite.spriteKey, -1);
                // A sprite missing from deletedSprites gives -1 for then, and is reported unless
                // its number is -1 as well.
                if (namesItem(sprite.spriteKey) && number != then)
                    view.outOfRange << QStringLiteral(
                                           "%1 placed sprite at (%2,%3) of a deleted bank names sprite "
                                           "%4 instead of %5, its number when the bank was deleted")
                                           .arg(nameOf(id))
                                           .arg(sprite.x)
                                           .arg(sprite.y)
                                           .arg(number)
                                           .arg(then);
            } else if (sprite.animation.isNull()) {
                const int number = Map::spriteNumber(sprite, own);
                placed.shown = shownCell(number, bankKeys);
                // The range was checked by shownCell against bankKeys, which has one entry for
                // each picture of the same bank, so the index fits both.
                placed.shown.picture = placed.shown.inRange ? bankPictures[number] : -1 - number;
                if (!placed.shown.inRange)
                    view.outOfRange << QStringLiteral("%1 placed sprite at (%2,%3) names sprite %4 of %5")
                                           .arg(nameOf(id))
                                           .arg(sprite.x)
                                           .arg(sprite.y)
                                           .arg(number)
                                           .arg(bankKeys.size());
            } else if ((!bank || !bank->animations().value(sprite.animation)) && !settings.wide) {
                // A wide run deletes animations, as the sprite editor does:
                // their placements stay, showing nothing.
                view.outOfRange << QStringLiteral("%1 placed sprite at (%2,%3) names a missing animation")
                                       .arg(nameOf(id))
                                       .arg(sprite.x)
                                       .arg(sprite.y);
            }
            // Added whichever branch was taken, those reported included, so the list has as many
            // sprites as the map and in its order.
            mapView.sprites.append(placed);
        }
        view.mapIds.append(id);
        view.maps.insert(id, mapView);
    }

    // Blocks are read against the first tile set's lists, even when there is a second one.
    if (const MapObjects* list = project->blocks(documents.blocks)) {
        for (const QUuid& id : documents.blockIds) {
            if (const TileAnimation* block = list->animation(id)) {
                view.blockIds.append(id);
                // The lambda refers to the loop's id, which is fine as animationView calls it
                // before returning and does not keep it.
                view.blocks.insert(
                    id,
                    animationView(
                        block, view.tileKeys, tilePictures, [&] { return nameOf(id); }, &view.outOfRange));
            }
        }
    }
    // Just the first bank's animations are captured, against its own sprites. Without that bank
    // the view has none.
    if (bank) {
        for (const QUuid& id : documents.animations) {
            if (const SpriteAnim* animation = bank->animations().value(id)) {
                view.animationIds.append(id);
                view.animations.insert(id,
                                       animationView(
                                           animation, view.spriteKeys, spritePictures,
                                           [&] { return nameOf(id); }, &view.outOfRange));
            }
        }
    }
    return view;
}

} // namespace History
