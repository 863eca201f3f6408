/*
 * Builds the project file that the tests open, and the comparisons they make on it. The fixture is
 * made in order of dependence: palettes, then the tile set, then the block and the sprite
 * animation that use tiles and sprites, and last the maps that use them all, since later objects
 * are given the ids of earlier ones. The comparisons work on pictures gathered by SeenPictures, so
 * they judge what is shown and not how it is numbered.
 */
#include "shell/support/undoexactsteps/exactfixture.h"

#include <QPointer>

#include "model/animationframe.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/support/fixturepictures.h"
#include "storage/projectstore.h"

using FixturePictures::coloursFrom;
using FixturePictures::spritePicture;
using FixturePictures::tilePicture;

namespace ExactFixture {

const QList<int> BlockTiles { 15, 3, 4, 5 };
const QList<int> PlacedSprites { 1, 3 };
const QList<int> AnimationSprites { 1, 2, 3 };
const QStringList Maps { "Level", "Other", "Bare", "Level2" };
const QList<QPoint> Stroke { { 1, 1 }, { 2, 1 }, { 3, 2 } };

int mapTile(int x, int y)
{
    // With 16 tiles the divisor is 13: a sum of 12 gives tile 14, and 13 wraps to tile 2. The far
    // corner (9, 5) has the sum 14 and shows tile 3, so tiles 0, 1 and 15 are left out of the
    // maps' plain cells.
    return 2 + (x + y) % (TileCount - 3);
}

bool writeFixture(const QString& path)
{
    ProjectStore store;
    Project* project = store.createProject("Exact");
    if (!project)
        return false;
    const QPointer<Palette> tileColours = project->createPalette(CreateAction::BlankPalette, "Tile colours");
    const QPointer<Palette> spriteColours
        = project->createPalette(CreateAction::BlankPalette, "Sprite colours");
    tileColours->setEntries(coloursFrom(0));
    spriteColours->setEntries(coloursFrom(60));

    const QPointer<TileSet> tiles = project->createTileSet("Tiles", tileColours->id(), TileCount);
    for (int i = 0; i < TileCount; ++i)
        tiles->writeTileImage(i, tilePicture(i));

    const QPointer<MapObjects> blocks = project->createBlockList("Blocks", tiles->id());
    const QPointer<TileAnimation> row = blocks->createTileAnimation("Row");
    row->setTileSet(tiles);
    row->setSize(BlockArea.size());
    AnimationFrame* frame = row->addFrame();
    for (int column = 0; column < BlockTiles.size(); ++column) {
        AnimationFrame::Cell cell;
        // A cell holds a key that the animation gives for a tile number, not the number itself.
        cell.key = row->keyAt(BlockTiles.at(column));
        if (!frame->setCell(0, column, cell))
            return false;
    }

    const QPointer<SpriteBank> bank
        = project->createSpriteBank(Quorvane::EightBit, "Hero", spriteColours->id());
    // Tops the bank up to the wanted count, so sprites it may start with are counted in and not
    // added to.
    while (bank->spriteCount() < SpriteCount)
        bank->addSprite();
    for (int i = 0; i < SpriteCount; ++i)
        bank->setImage(i, spritePicture(i));
    const QPointer<SpriteAnim> walk = bank->createAnimation();
    walk->setName("Walk");
    walk->setSize(QSize(int(AnimationSprites.size()), 1));
    for (int column = 0; column < AnimationSprites.size(); ++column) {
        AnimationFrame::Cell cell;
        cell.key = walk->keyAt(AnimationSprites.at(column));
        // Walk gets no addFrame call as Row does: frame 0 is expected to exist once the animation
        // is created.
        if (!walk->frame(0)->setCell(0, column, cell))
            return false;
    }

    QStringList open;
    for (const QString& name : Maps) {
        const QPointer<Map> map = project->createMap(name, tiles->id(), MapSize);
        for (int y = 0; y < MapSize.height(); ++y) {
            for (int x = 0; x < MapSize.width(); ++x) {
                TileMap::TileData cell;
                cell.visible = true;
                map->tileMap()->setCell(QPoint(x, y), map->tileMap()->withTile(cell, mapTile(x, y)));
            }
        }
        map->objectMap()->visible = true;
        open << map->id().toString();
        // The other maps stay plain tiles; what follows is for Level alone.
        if (name != "Level")
            continue;
        map->addAnimation({ row->id(), BlockArea });
        // The block takes cells (2, 3) to (5, 3), one for each entry of BlockTiles.
        map->placeAnimation(row, BlockArea.topLeft());
        for (int i = 0; i < PlacedSprites.size(); ++i) {
            Map::PlacedSprite single = Map::singleSprite(bank, bank->id(), PlacedSprites.at(i));
            // The single sprites stand at x 16 and 36, both at y 8.
            single.x = 16 + 20 * i;
            single.y = 8;
            map->sprites().append(single);
        }
        Map::PlacedSprite animated;
        animated.bank = bank->id();
        animated.animation = walk->id();
        animated.x = 30;
        animated.y = 30;
        map->sprites().append(animated);
    }
    open << blocks->id().toString() << bank->id().toString();
    project->setOpenDocuments(open);
    store.setFilePath(path);
    return store.save(false);
}

QPoint pointOf(const QString& text)
{
    const QStringList xy = text.split(',');
    // A part that is missing or no number becomes 0, so "3" gives (3, 0).
    return QPoint(xy.value(0).toInt(), xy.value(1).toInt());
}

bool isMap(const QString& document)
{
    // Any other name counts as a map, even one that no document has.
    return document != "Blocks" && document != "Hero" && document != "Tiles" && document != "Hero sprites";
}

SeenPictures comparable(const SeenPictures& seen, const QString& document)
{
    return isMap(document) ? seen.without(BlockArea, "tiles") : seen;
}

int placedBlockDiffers(const Project* project)
{
    const SeenPictures level = SeenPictures::of(project, "Level");
    const SeenPictures blocks = SeenPictures::of(project, "Blocks");
    for (int column = 0; column < BlockArea.width(); ++column) {
        const QPoint cell = BlockArea.topLeft() + QPoint(column, 0);
        const QImage placed = level.at(QStringLiteral("objects cell %1,%2").arg(cell.x()).arg(cell.y()));
        const QImage framed = blocks.at(QStringLiteral("Row frame 0 cell %1,0").arg(column));
        // A missing picture counts as a difference; otherwise two null images would compare equal
        // and a block that is not drawn at all would pass.
        if (placed.isNull() || placed != framed)
            return column;
    }
    return -1;
}

} // namespace ExactFixture
