// What one load may hold, seen from both sides: the work of laying in the
// placements while loading, and the check that a project about to be saved
// will load again.

#include "storage/projectfile.h"

#include "model/animatedblocks.h"
#include "model/animationproperties.h"
#include "model/image.h"
#include "model/mapobjects.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"

namespace ProjectFile {

namespace {

// Widened before multiplying, so large sides cannot overflow int; a null image has zero sides and
// counts as 0.
qint64 pixelsOf(const QImage& image)
{
    return qint64(image.width()) * image.height();
}

// Counts only the entries whose pointer is still set, since a table can keep a guarded pointer to
// an object already deleted.
template<typename Table> qint64 liveItems(const Table& table)
{
    qint64 count = 0;
    for (const auto& item : table) {
        if (item)
            ++count;
    }
    return count;
}

// The entry of the first map whose cells, placements or placed sprites go
// past what is left.
QString mapPastBounds(const Project* project, LoadBudget* budget)
{
    for (const QPointer<Map>& map : project->maps()) {
        if (!map)
            continue;
        const TileMap* layer = map->tileMap();
        const AnimatedBlocks* placements = map->animatedBlocks();
        const qint64 cells = layer ? qint64(layer->width()) * layer->height() : 0;
        // Placements and placed sprites are written inside the document, so going past either
        // names "project.json"; the cells checked next have an entry of their own for each map.
        if (!LoadBudget::take(budget->placements, placements ? liveItems(placements->animations()) : 0)
            || !LoadBudget::take(budget->placedSprites, map->sprites().size()))
            return QString::fromLatin1(DocumentEntry);
        if (!LoadBudget::take(budget->mapCells, cells))
            return tileMapEntryName(map->id());
    }
    return QString();
}

// Draws on the same budget as the maps before it. Sprite animations take from the allowance that
// block animations use later, and sheets from the one shared with images and the scratch image.
QString bankPastBounds(const Project* project, LoadBudget* budget)
{
    for (const QPointer<SpriteBank>& bank : project->spriteBanks()) {
        if (!bank)
            continue;
        if (!LoadBudget::take(budget->animations, liveItems(bank->animations())))
            return QString::fromLatin1(DocumentEntry);
        // The limit of a single bank is tested first, so a bank with too many sprites takes no
        // pixels.
        if (bank->spriteCount() > SpriteBank::MaxSprites
            || !LoadBudget::take(budget->pixels, pixelsOf(bank->sheet())))
            return spriteEntryName(bank->id());
    }
    return QString();
}

} // namespace

// A map without a layer or placements costs nothing. On false, the placements counted before the
// refused one stay taken from the budget.
bool placementWorkWithin(const Map* map, const Map::BlocksById& blocks, LoadBudget* budget)
{
    const TileMap* layer = map->tileMap();
    const AnimatedBlocks* placements = map->animatedBlocks();
    if (!layer || !placements)
        return true;
    const QRect onMap = layer->rect();
    // On a 32 x 32 map, an area of 4 x 4 cells at -2, 0 keeps columns 0 and 1 and counts 8 cells;
    // one wholly off the map counts 0.
    const auto cellsOnMap = [&onMap](const QRect& area) {
        const QRect inside = area.intersected(onMap);
        return inside.isEmpty() ? qint64(0) : qint64(inside.width()) * inside.height();
    };
    for (const QPointer<AnimationProperties>& placement : placements->animations()) {
        if (!placement)
            continue;
        const QRect area = placement->area();
        qint64 cells = cellsOnMap(area);
        // Clearing costs the placement's area, and each block under its id adds its own size from
        // the same corner. With the 8 cells above, a 3 x 3 block keeps one column and adds 3,
        // making 11.
        for (const QPointer<TileAnimation>& block : blocks.value(placement->id())) {
            if (block)
                cells += cellsOnMap(QRect(area.topLeft(), block->size()));
        }
        if (!LoadBudget::take(budget->placementCells, cells))
            return false;
    }
    return true;
}

QString entryPastLoadBounds(const Project* project)
{
    // Counted in the order a load reads the items.
    LoadBudget budget;
    const QString document = QString::fromLatin1(DocumentEntry);
    const qint64 items = liveItems(project->palettes()) + liveItems(project->tileSets())
        + liveItems(project->maps()) + liveItems(project->spriteBanks()) + liveItems(project->images())
        + liveItems(project->blockLists());
    if (!LoadBudget::take(budget.items, items))
        return document;

    for (const QPointer<TileSet>& tileSet : project->tileSets()) {
        // Two sets of 65536 tiles use up the whole allowance, so a third with a single tile is the
        // one named.
        if (tileSet
            && (tileSet->tileCount() > MaxTiles || !LoadBudget::take(budget.tiles, tileSet->tileCount())))
            return tileSetEntryName(tileSet->id());
    }
    QString past = mapPastBounds(project, &budget);
    if (past.isEmpty())
        past = bankPastBounds(project, &budget);
    if (!past.isEmpty())
        return past;
    for (const QPointer<Image>& image : project->images()) {
        if (image && !LoadBudget::take(budget.pixels, pixelsOf(image->image())))
            return imageEntryName(image->id());
    }
    if (!LoadBudget::take(budget.pixels, pixelsOf(project->scratchImage())))
        return QString::fromLatin1(ScratchEntry);

    // A placement finds its blocks by id across all lists, so every list is gathered before the
    // lookup is built, and the maps need this second pass.
    QList<QPointer<MapObjects>> lists;
    for (const QPointer<MapObjects>& blockList : project->blockLists()) {
        if (!blockList)
            continue;
        lists.append(blockList);
        if (!LoadBudget::take(budget.animations, liveItems(blockList->animations())))
            return document;
    }
    const Map::BlocksById blocks = Map::blocksById(lists);
    for (const QPointer<Map>& map : project->maps()) {
        if (map && !placementWorkWithin(map, blocks, &budget))
            return document;
    }
    return QString();
}

} // namespace ProjectFile
