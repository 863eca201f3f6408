/*
 * Carries out edits on a Fixture's project and leaves undo history in one of two ways. Map and
 * pixel edits capture the state on both sides of the change and push a finished command onto the
 * changed document's own stack. Tile, colour, frame cell and sprite structure edits push nothing:
 * they set the fixture's front document first, then change the model and leave the step to the
 * recorder. Functions that add or delete whole objects also keep the fixture's lists in step,
 * because other code walks those lists without checking for null.
 */
#include "undo/support/randomhistory/editors.h"

#include <QCoreApplication>
#include <QPointer>

#include "model/animatedblocks.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "model/tileset.h"
#include "undo/mapeditcommand.h"
#include "undo/pixeleditcommand.h"
#include "undo/support/randomhistory/fixture.h"

namespace History {

namespace Editors {

namespace {

// SpriteWindow::structureEdit with the sprite editor in front.
void spriteStructure(Fixture& f, const QString& text, const std::function<void(SpriteBank&)>& change,
                     SpriteBank* onBank = nullptr)
{
    // Held weakly because the change runs arbitrary code; if the bank is gone afterwards, the
    // closing signal is left out.
    QPointer<SpriteBank> bank = onBank ? onBank : f.bank.data();
    // Set before the first signal, since the recorder puts the step on the stack of the document
    // in front.
    f.front = bank->id();
    emit bank->structureAboutToChange();
    change(*bank);
    if (bank)
        emit bank->structureChanged(text);
}

// What the shell does once a document is deleted: its stack goes, and
// another tab comes to the front.
void closeDeleted(Fixture& f, const QUuid& id)
{
    // Works from the id alone, as the document itself no longer exists here. The first tile set
    // can take the front because nothing in these functions deletes it.
    f.provider.remove(id);
    if (f.front == id)
        f.front = f.tiles->id();
}

} // namespace

// Compares the whole map state around the change. When the two are equal nothing is pushed and the
// result is false, so a caller counting steps must use the return value.
bool mapEdit(Fixture& f, Map* map, const QString& text, const std::function<void()>& change)
{
    const Map::State before = map->state();
    change();
    const Map::State after = map->state();
    if (after == before)
        return false;
    // QUndoStack::push calls the command's redo at once, on a map that already holds the state
    // `after`.
    f.provider.undoStackFor(map->id())->push(new MapEditCommand(text, map, before, after));
    return true;
}

// The low three bits of turns are separate switches: 5 is binary 101, so it rotates and mirrors
// but does not flip.
TileMap::TileData paintData(const Map* map, int tile, int turns, bool visible)
{
    TileMap::TileData data;
    data.rotate = turns & 1;
    data.flip = turns & 2;
    data.mirror = turns & 4;
    const TileSet* tiles = map->tileSet();
    // A number outside the set, or a map without a set, gets offset 0 instead of a lookup past the
    // end.
    data.paletteOffset = tiles && tile >= 0 && tile < tiles->tileCount() ? tiles->tilePaletteOffset(tile) : 0;
    data.visible = visible;
    return map->tileMap()->withTile(data, tile);
}

// QRect's right and bottom are inclusive, hence the <= in both loops. An area at (1, 1) of size 2
// by 2 covers columns 1 and 2, and an empty one paints nothing.
void paintCells(Map* map, const QRect& area, const TileMap::TileData& data)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            map->tileMap()->setCell(QPoint(x, y), data);
    }
}

// The area is in cells: a 2 by 2 block placed at (3, 1) covers (3, 1) to (4, 2). The same area is
// marked in the tile map and stored in the placement, and removeBlock needs it to undo both.
void placeBlock(Map* map, TileAnimation* block, const QPoint& cell)
{
    const QRect area(cell, block->size());
    if (map->tileMap())
        map->tileMap()->fillRect(area, true);
    // The map draws the block on its object layer.
    AnimationProperties::State placement;
    // The placement names the block by id and holds no pointer to it.
    placement.id = block->id();
    placement.area = area;
    map->addAnimation(placement);
}

void removeBlock(Map* map, const QRect& area)
{
    // The placed block is found by its area, not by its id, so the same block may stand in several
    // places on a map.
    map->animatedBlocks()->remove(area);
    if (TileMap* tiles = map->tileMap())
        tiles->fillRect(area, false);
}

Map::PlacedSprite placedSprite(const SpriteBank* bank, const SpriteAnim* animation, int sprite,
                               const QPoint& at, int turns, int paletteOffset)
{
    // A single sprite named by key, as the map editor places it.
    Map::PlacedSprite placed = Map::singleSprite(bank, bank->id(), sprite);
    // With an animation the single sprite's number and key are cleared, so the placement names one
    // thing only and the sprite argument has no effect.
    if (animation) {
        placed.sprite = -1;
        placed.spriteKey = 0;
        placed.animation = animation->id();
    }
    placed.x = at.x();
    placed.y = at.y();
    placed.rotate = turns & 1;
    placed.flip = turns & 2;
    placed.mirror = turns & 4;
    placed.paletteOffset = paletteOffset;
    return placed;
}

void writeFrameCell(Fixture& f, const QUuid& front, Animation* owner, int frame, int row, int column,
                    const AnimationFrame::Cell& cell)
{
    // The front changes even if the frame does not exist and nothing is written.
    f.front = front;
    if (AnimationFrame* target = owner->frame(frame))
        target->writeCell(row, column, cell);
}

void tilePixels(Fixture& f, int index, const QImage& after, TileSet* tileSet, const QString& text,
                PixelEditCommand::Kind kind)
{
    if (!tileSet)
        tileSet = f.tiles;
    // A deep copy, because image() points at the tile's live image and the next line writes to it.
    const QImage before = tileSet->tile(index)->image()->copy();
    tileSet->writeTileImage(index, after);
    // The step names the tile by key, so it still finds the same tile after others are inserted or
    // moved and the index has changed.
    const quint32 key = tileSet->tile(index)->key();
    const auto apply = PixelEditCommand::onTile(tileSet, key);
    // The set's id is part of the merge key, so equal tile keys in two sets do not look like the
    // same tile.
    const QVariant commandKey(QStringLiteral("%1:%2").arg(tileSet->id().toString()).arg(key));
    f.provider.undoStackFor(tileSet->id())
        ->push(PixelEditCommand::over(text, before, *tileSet->tile(index)->image(), apply, commandKey, kind));
}

void spritePixels(Fixture& f, int index, const QImage& after, SpriteBank* bank, const QString& text,
                  PixelEditCommand::Kind kind)
{
    if (!bank)
        bank = f.bank;
    const QImage before = bank->sprite(index);
    bank->setImage(index, after);
    // The index must be that of an existing sprite, as at() does no fallback.
    const quint32 key = bank->numbering().keys().at(index);
    const auto apply = PixelEditCommand::onSprite(bank, key);
    const QVariant commandKey(QStringLiteral("%1:%2").arg(bank->id().toString()).arg(key));
    f.provider.undoStackFor(bank->id())
        ->push(PixelEditCommand::over(text, before, bank->sprite(index), apply, commandKey, kind));
}

// Each pixel is fetched from its neighbour with wrap-round. Moving left on a width of 8, column 7
// reads (7 + 1) % 8 = 0. Moving right, column 0 reads (0 + 7) % 8 = 7; adding w - 1 keeps the
// remainder from going negative.
QImage wrapped(const QImage& image, int direction)
{
    // The copy supplies size, format and colour table. Reading goes on from the untouched
    // original, so pixels already written are not picked up again.
    QImage out = image.copy();
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // 0 up, 1 down, 2 left, 3 right: the pixel that moves here.
            const int fromX = direction == 2 ? (x + 1) % w : direction == 3 ? (x + w - 1) % w : x;
            const int fromY = direction == 0 ? (y + 1) % h : direction == 1 ? (y + h - 1) % h : y;
            // One byte is one pixel here, so the image must be 8 bits deep.
            out.scanLine(y)[x] = image.constScanLine(fromY)[fromX];
        }
    }
    return out;
}

void moveTile(Fixture& f, const QUuid& front, int from, int to, TileSet* tileSet)
{
    // The document in front need not be the tile set that changes, so it is passed separately and
    // set before the change. The three functions below work the same way.
    f.front = front;
    (tileSet ? tileSet : f.tiles.data())->moveTile(from, to);
}
void insertTile(Fixture& f, const QUuid& front, int at, TileSet* tileSet)
{
    f.front = front;
    (tileSet ? tileSet : f.tiles.data())->insertTile(at);
}
void deleteTile(Fixture& f, const QUuid& front, int at, TileSet* tileSet)
{
    f.front = front;
    (tileSet ? tileSet : f.tiles.data())->deleteTile(at);
}
void copyTile(Fixture& f, const QUuid& front, int from, int to, TileSet* tileSet)
{
    f.front = front;
    (tileSet ? tileSet : f.tiles.data())->copyTile(from, to);
}

void moveSprite(Fixture& f, int source, int dest, SpriteBank* onBank)
{
    spriteStructure(
        f, QStringLiteral("Move Sprite"),
        [source, dest](SpriteBank& bank) {
            // Even without a move, the structure signals around this are still sent.
            if (source == dest)
                return;
            // Saved first because the shifting below overwrites this slot. With sprites A B C D,
            // moving 1 to 3 copies C and D down one slot and puts B last, giving A C D B; moving 3
            // to 1 gives A D B C.
            const QImage kept = bank.sprite(source);
            if (dest > source) {
                for (int i = source; i < bank.spriteCount(); ++i) {
                    bank.setImage(i, bank.sprite(i + 1));
                    emit bank.spriteSwapped(i, i + 1);
                    // This break ends the shift at dest, so dest must be an existing sprite.
                    if (i + 1 == dest)
                        break;
                }
            } else {
                for (int i = source; i - 1 >= dest; --i) {
                    bank.setImage(i, bank.sprite(i - 1));
                    emit bank.spriteSwapped(i, i - 1);
                }
            }
            bank.setImage(dest, kept);
            emit bank.spriteSwapped(dest, source);
            emit bank.spriteMoved(source, dest);
        },
        onBank);
}

void deleteSprite(Fixture& f, int index, SpriteBank* bank)
{
    spriteStructure(
        f, QStringLiteral("Delete Sprite"), [index](SpriteBank& bank) { bank.deleteSprite(index); }, bank);
}

void addSprite(Fixture& f, SpriteBank* bank)
{
    spriteStructure(
        f, QStringLiteral("Add Sprite"), [](SpriteBank& bank) { bank.addSprite(); }, bank);
}

void copySprite(Fixture& f, int source, int dest, SpriteBank* bank)
{
    spriteStructure(
        f, QStringLiteral("Copy Sprite"),
        [source, dest](SpriteBank& bank) { bank.setImage(dest, bank.sprite(source)); }, bank);
}

void clearSprite(Fixture& f, int index, SpriteBank* bank)
{
    spriteStructure(
        f, QStringLiteral("Clear Sprite"),
        [index](SpriteBank& bank) {
            if (index < 0 || index >= bank.spriteCount())
                return;
            // Starting from the sprite's own image keeps its size and format; only the pixels
            // become 0.
            QImage blank = bank.sprite(index);
            blank.fill(0);
            bank.setImage(index, blank);
        },
        bank);
}

void writeColours(Fixture& f, const QUuid& front, int first, int last, const QColor& colour, bool priority)
{
    f.front = front;
    // Both ends are included, so first equal to last writes one entry.
    for (int index = first; index <= last; ++index)
        f.palette->setColour(index, colour, priority);
}

void dragColour(Fixture& f, const QUuid& front, int index, const QList<QColor>& colours, qint64 apart)
{
    f.front = front;
    // Read once before the first write, so the whole drag keeps the priority the entry started
    // with.
    const bool priority = f.palette->entry(index) & 0x80;
    for (int i = 0; i < colours.size(); ++i) {
        // Time passes only between steps: three colours 100 ms apart move the fake clock by 200
        // ms, without real waiting.
        if (i > 0)
            UndoTest::FakeClock::advance(apart);
        f.palette->setColour(index, colours[i], priority);
    }
}

TileAnimation* addBlock(Fixture& f)
{
    auto* block = new TileAnimation(f.blocks);
    block->setName(QStringLiteral("New Object"));
    block->setTileSet(f.blocks->tileSet());
    f.blocks->addAnimation(block);
    // Added before the event loop runs below, which is when the recorder begins to watch the
    // block.
    block->appendFrame();
    f.blockList.append(block);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return block;
}

void deleteBlock(Fixture& f, TileAnimation* block)
{
    // Taken first, since the block may not be used once it is removed.
    const QUuid id = block->id();
    // Must come before the removal: a QPointer to a deleted block is null and would no longer
    // match.
    f.blockList.removeAll(QPointer<TileAnimation>(block));
    f.blocks->removeAnimation(id);
    QCoreApplication::processEvents();
}

SpriteAnim* addAnimation(Fixture& f)
{
    const QPointer<SpriteAnim> animation = f.bank->createAnimation();
    f.animations.append(animation);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return animation;
}

void deleteAnimation(Fixture& f, SpriteAnim* animation)
{
    const QUuid id = animation->id();
    f.animations.removeAll(QPointer<SpriteAnim>(animation));
    f.bank->removeAnimation(id);
    // The list must still hold another animation, because first() needs an entry. The fixture's
    // current animation then points at one that exists.
    f.animation = f.animations.first();
    QCoreApplication::processEvents();
}

void deleteMap(Fixture& f, Map* map)
{
    const QUuid id = map->id();
    f.maps.removeAll(QPointer<Map>(map));
    f.project->deleteMap(id);
    closeDeleted(f, id);
}

void deleteSpriteBank(Fixture& f, SpriteBank* bank)
{
    const QUuid id = bank->id();
    f.project->deleteSpriteBank(id);
    closeDeleted(f, id);
}

bool deleteBlockList(Fixture& f, MapObjects* list)
{
    const QUuid id = list->id();
    // A refused deletion leaves the stack and the front as they were.
    if (!f.project->deleteBlocks(id))
        return false;
    closeDeleted(f, id);
    return true;
}

Map* makeMap(Fixture& f, const QSize& size, TileSet* tileSet)
{
    // The counter only goes up here, so a deleted map's name is not used again.
    const QString name = QStringLiteral("Map%1").arg(++f.mapsMade);
    QPointer<Map> map = f.project->createMap(name, (tileSet ? tileSet : f.tiles.data())->id(), size);
    f.maps.append(map);
    return map;
}

} // namespace Editors

// The five low bits of bits hold all the settings. For 21, binary 10101, the offset is (21 >> 3) &
// 3 = 2, with rotate and mirror on and flip off.
AnimationFrame::Cell frameCell(const Animation* animation, int index, int bits)
{
    AnimationFrame::Cell cell;
    cell.key = animation->keyAt(index);
    cell.offset = (bits >> 3) & 3;
    cell.rotate = bits & 1;
    cell.flip = bits & 2;
    cell.mirror = bits & 4;
    return cell;
}

} // namespace History
