#include "undo/support/randomhistory/editors.h"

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
void spriteStructure(Fixture& f, const QString& text, const std::function<void(SpriteBank&)>& change)
{
    f.front = f.bank->id();
    QPointer<SpriteBank> bank = f.bank;
    emit bank->structureAboutToChange();
    change(*bank);
    if (bank)
        emit bank->structureChanged(text);
}

} // namespace

bool mapEdit(Fixture& f, Map* map, const QString& text, const std::function<void()>& change)
{
    const Map::State before = map->stepState();
    change();
    const Map::State after = map->stepState();
    if (after == before)
        return false;
    f.provider.undoStackFor(map->id())->push(new MapEditCommand(text, map, before, after));
    return true;
}

TileMap::TileData paintData(const Map* map, int tile, int turns, bool visible)
{
    TileMap::TileData data;
    data.index = tile;
    data.rotate = turns & 1;
    data.flip = turns & 2;
    data.mirror = turns & 4;
    const TileSet* tiles = map->tileSet();
    data.paletteOffset = tiles && tile >= 0 && tile < tiles->tileCount() ? tiles->tilePaletteOffset(tile) : 0;
    data.visible = visible;
    return data;
}

void paintCells(Map* map, const QRect& area, const TileMap::TileData& data)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            map->tileMap()->setCell(QPoint(x, y), data);
    }
}

void placeBlock(Map* map, TileAnimation* block, const QPoint& cell)
{
    const QRect area(cell, block->size());
    if (map->tileMap())
        map->tileMap()->fillRect(area, true);
    map->placeAnimation(block, cell);
    AnimationProperties::State placement;
    placement.id = block->id();
    placement.area = area;
    map->addAnimation(placement);
}

void removeBlock(Map* map, const QRect& area)
{
    map->animatedBlocks()->remove(area);
    if (TileMap* tiles = map->tileMap())
        tiles->fillRect(area, false);
    if (TileMap* objects = map->objectMap())
        objects->fillRect(area, true);
}

Map::PlacedSprite placedSprite(const SpriteBank* bank, const SpriteAnim* animation, int sprite,
                               const QPoint& at, int turns, int paletteOffset)
{
    // A single sprite named by key, as the map editor places it.
    Map::PlacedSprite placed = Map::singleSprite(bank, bank->id(), sprite);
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
    f.front = front;
    if (AnimationFrame* target = owner->frame(frame))
        target->writeCell(row, column, cell);
}

void tilePixels(Fixture& f, int index, const QImage& after)
{
    TileSet* tileSet = f.tiles;
    const QImage before = tileSet->tile(index)->image()->copy();
    tileSet->writeTileImage(index, after);
    const quint32 key = tileSet->tile(index)->key();
    const auto apply = PixelEditCommand::onTile(tileSet, key);
    const QVariant commandKey(QStringLiteral("%1:%2").arg(tileSet->id().toString()).arg(key));
    f.provider.undoStackFor(tileSet->id())
        ->push(PixelEditCommand::over(QStringLiteral("Pencil"), before, *tileSet->tile(index)->image(), apply,
                                      commandKey, PixelEditCommand::NoMerge));
}

void spritePixels(Fixture& f, int index, const QImage& after)
{
    SpriteBank* bank = f.bank;
    const QImage before = bank->sprite(index);
    bank->setImage(index, after);
    const quint32 key = bank->numbering().keys().at(index);
    const auto apply = PixelEditCommand::onSprite(bank, key);
    const QVariant commandKey(QStringLiteral("%1:%2").arg(bank->id().toString()).arg(key));
    f.provider.undoStackFor(bank->id())
        ->push(PixelEditCommand::over(QStringLiteral("Pencil"), before, bank->sprite(index), apply,
                                      commandKey, PixelEditCommand::NoMerge));
}

void moveTile(Fixture& f, const QUuid& front, int from, int to)
{
    f.front = front;
    f.tiles->moveTile(from, to);
}
void insertTile(Fixture& f, const QUuid& front, int at)
{
    f.front = front;
    f.tiles->insertTile(at);
}
void deleteTile(Fixture& f, const QUuid& front, int at)
{
    f.front = front;
    f.tiles->deleteTile(at);
}
void copyTile(Fixture& f, const QUuid& front, int from, int to)
{
    f.front = front;
    f.tiles->copyTile(from, to);
}

void moveSprite(Fixture& f, int source, int dest)
{
    spriteStructure(f, QStringLiteral("Move Sprite"), [source, dest](SpriteBank& bank) {
        if (source == dest)
            return;
        const QImage kept = bank.sprite(source);
        if (dest > source) {
            for (int i = source; i < bank.spriteCount(); ++i) {
                bank.setImage(i, bank.sprite(i + 1));
                emit bank.spriteSwapped(i, i + 1);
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
    });
}

void deleteSprite(Fixture& f, int index)
{
    spriteStructure(f, QStringLiteral("Delete Sprite"),
                    [index](SpriteBank& bank) { bank.deleteSprite(index); });
}

void addSprite(Fixture& f)
{
    spriteStructure(f, QStringLiteral("Add Sprite"), [](SpriteBank& bank) { bank.addSprite(); });
}

Map* makeMap(Fixture& f, const QSize& size)
{
    const QString name = QStringLiteral("Map%1").arg(f.maps.size() + 1);
    QPointer<Map> map = f.project->createMap(name, f.tiles->id(), size);
    f.maps.append(map);
    return map;
}

} // namespace Editors

AnimationFrame::Cell frameCell(int index, int bits)
{
    AnimationFrame::Cell cell;
    cell.index = index;
    cell.offset = (bits >> 3) & 3;
    cell.rotate = bits & 1;
    cell.flip = bits & 2;
    cell.mirror = bits & 4;
    return cell;
}

} // namespace History
