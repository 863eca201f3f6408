/*
 * Makes, finds, copies and deletes the project's items. The create functions build an item as a
 * QObject child of the project, set it up, put it in its table under its id and only then emit its
 * created signal, so a listener can already look it up. The clone functions go through the create
 * functions and then replace the contents. The tables hold QPointers, which turn null when an item
 * dies elsewhere, so code walking a table tests each entry. Deleting a palette, tile set or block
 * list first looks for users and returns false when it finds one; deleting a tile set or sprite
 * bank also keeps the numbers its keys stood for.
 */
#include "model/project.h"
#include "model/modeltypes.h"

#include "model/tile.h"
#include "model/tilemap.h"

#include <QColor>

#include <utility>

namespace {

// Gives a null pointer both for an id that is no key and for a key whose item has died; callers
// cannot tell the two apart.
template<typename T> QPointer<T> lookup(const QHash<QUuid, QPointer<T>>& table, const QUuid& id)
{
    return table.value(id);
}

// Walks the whole table and compares palette ids, not pointers. Dead entries and items without a
// palette count as not using it.
template<typename T> bool usesPalette(const QHash<QUuid, QPointer<T>>& table, const QUuid& id)
{
    for (const QPointer<T>& item : table) {
        if (item && item->palette() && item->palette()->id() == id)
            return true;
    }
    return false;
}

} // namespace

Project::Project(QObject* parent)
    : QObject(parent)
    , _id(QUuid::createUuid())
    , _name(tr("untitled"))
    , _screenSize(320, 256)
    , _playArea(0, 0, 320, 256)
    , _scratchImage(256, 192, QImage::Format_Indexed8)
{
    ModelTypes::registerAll();
    // QImage leaves the pixels of a new image uninitialised, so they are set to index 0 here.
    _scratchImage.fill(0);
}

Project::~Project()
{
    // Maps first, while their tile sets still exist, then the tile sets, then
    // the palettes they follow; the rest goes with the QObject children.
    const Maps maps = std::exchange(_maps, {});
    // The member table is emptied before the first delete, so anything that asks the project
    // meanwhile finds no half-destroyed maps. An entry whose map is already gone is null, and
    // deleting null does nothing.
    for (const QPointer<Map>& map : maps)
        delete map.data();
    const TileSets tileSets = std::exchange(_tileSets, {});
    for (const QPointer<TileSet>& tileSet : tileSets)
        delete tileSet.data();
    const Palettes palettes = std::exchange(_palettes, {});
    for (const QPointer<Palette>& palette : palettes)
        delete palette.data();
}

QPointer<Palette> Project::scratchPalette() const
{
    return lookup(_palettes, _scratchPaletteId);
}

void Project::adoptFirstScratchPalette()
{
    // Tests for a live palette, not for a set id: an id whose palette is gone counts as none and
    // is replaced.
    if (scratchPalette())
        return;
    for (const QPointer<Palette>& palette : std::as_const(_palettes)) {
        if (palette) {
            _scratchPaletteId = palette->id();
            return;
        }
    }
}

QPointer<Palette> Project::palette(const QUuid& id) const
{
    return lookup(_palettes, id);
}

QPointer<TileSet> Project::tileSet(const QUuid& id) const
{
    return lookup(_tileSets, id);
}

QPointer<Map> Project::map(const QUuid& id) const
{
    return lookup(_maps, id);
}

QPointer<MapObjects> Project::blocks(const QUuid& id) const
{
    return lookup(_blocks, id);
}

QPointer<SpriteBank> Project::spriteBank(const QUuid& id) const
{
    return lookup(_spriteBanks, id);
}

QPointer<Image> Project::image(const QUuid& id) const
{
    return lookup(_images, id);
}

void Project::addPalette(Palette* palette)
{
    if (!palette)
        return;
    _palettes.insert(palette->id(), palette);
    // Remembered as the source createPalette copies from when it is given an id that is no key.
    _lastAddedPalette = palette;
    emit showMessage(tr("New palette added: %1").arg(palette->name()), 2500);
}

void Project::addTileSet(TileSet* tileSet)
{
    if (!tileSet)
        return;
    _tileSets.insert(tileSet->id(), tileSet);
    // Comes after the insert, so that the announced list holds the new set.
    announceTileSets();
    emit showMessage(tr("New tile set added: %1").arg(tileSet->name()), 2500);
}

// Saves the repeated lists: filling an empty table with 100 sets through addTileSet would gather 1
// + 2 + ... + 100 = 5050 names, while 100 calls of this and one announceTileSets gather 100.
void Project::insertTileSet(TileSet* tileSet)
{
    if (!tileSet)
        return;
    _tileSets.insert(tileSet->id(), tileSet);
    emit showMessage(tr("New tile set added: %1").arg(tileSet->name()), 2500);
}

void Project::announceTileSets()
{
    QHash<QUuid, QString> names;
    names.reserve(_tileSets.size());
    for (const QPointer<TileSet>& item : std::as_const(_tileSets)) {
        if (item)
            names.insert(item->id(), item->name());
    }
    emit tileSetsChanged(names);
}

void Project::addBlocks(QPointer<MapObjects> blocks)
{
    if (!blocks)
        return;
    _blocks.insert(blocks->id(), blocks);
    emit blockListAdded(blocks);
    emit showMessage(tr("New block set added: %1").arg(blocks->name()), 2500);
}

QPointer<Palette> Project::createPalette(CreateAction action, QString name, QUuid source)
{
    auto* palette = new Palette(this);
    palette->setName(name);

    // Chosen before addPalette below, which makes the new palette itself the last added one. A
    // source that is a key but whose palette has died gives null, without falling back;
    // CopyPalette then leaves the entries as the constructor set them.
    const QPointer<Palette> copyFrom
        = _palettes.contains(source) ? _palettes.value(source) : _lastAddedPalette;
    switch (action) {
    case CreateAction::CopyPalette:
        if (copyFrom)
            palette->setEntries(copyFrom->entries());
        break;
    case CreateAction::DefaultPalette:
        palette->setEntries(Palette::defaultEntries());
        break;
    case CreateAction::NoAction:
    case CreateAction::BlankPalette:
        for (int i = 0; i < Palette::EntryCount; ++i)
            palette->setColour(i, QColor(0, 0, 0));
        break;
    }

    addPalette(palette);
    emit paletteCreated(palette);
    return palette;
}

QPointer<TileSet> Project::createTileSet(QString name, QUuid palette, int tileCount, bool hiRes)
{
    auto* tiles = new TileSet(tileCount, this);
    tiles->setHiRes(hiRes);
    // A null id gets the set a black palette of its own, under the same name; its paletteCreated
    // goes out before the signals of the set. An id that is not null but unknown makes no palette.
    if (palette.isNull())
        palette = createPalette(CreateAction::BlankPalette, name)->id();
    tiles->setName(name);
    // The parameter hides the method of the same name, hence this->.
    tiles->setPalette(this->palette(palette));
    addTileSet(tiles);
    emit tilesetCreated(tiles);
    return tiles;
}

QPointer<MapObjects> Project::createBlockList(QString name, QUuid tile)
{
    auto* blocks = new MapObjects(this);
    blocks->setTileSet(tileSet(tile));
    blocks->setName(name);
    // Tile set and name are set before this call, because it already emits blockListAdded;
    // blocksCreated follows.
    addBlocks(blocks);
    emit blocksCreated(blocks);
    return blocks;
}

QPointer<Map> Project::createMap(QString name, QUuid tileSet, QSize size)
{
    auto* map = new Map(name, this);
    // Both layers get the project as parent, not the map, so deleteMap has to delete them itself.
    auto* objects = new TileMap(size.width(), size.height(), this);
    objects->visible = false;
    auto* tiles = new TileMap(size.width(), size.height(), this);
    map->setObjectMap(objects);
    map->setTileMap(tiles);
    map->setTileSet(this->tileSet(tileSet));
    map->resize(size, Qt::AlignTop);
    _maps.insert(map->id(), map);
    emit mapCreated(map);
    return map;
}

QPointer<SpriteBank> Project::createSpriteBank(Quorvane::Sprite depth, QString name, QUuid palette)
{
    auto* bank = new SpriteBank(depth, this);
    bank->setName(name);
    if (_palettes.contains(palette))
        bank->setPalette(_palettes.value(palette));
    _spriteBanks.insert(bank->id(), bank);
    emit spritesCreated(bank);
    return bank;
}

QPointer<Image> Project::createImage(Quorvane::ImageMode mode, QString name, QUuid paletteId)
{
    auto* image = new Image(mode, this);
    image->setName(name);
    // An unknown id and a dead palette both give null here, and the image then keeps what its
    // constructor gave it.
    const QPointer<Palette> palette = _palettes.value(paletteId);
    if (palette)
        image->setPalette(palette);
    _images.insert(image->id(), image);
    emit imageCreated(image);
    return image;
}

QStringList Project::paletteNames() const
{
    QStringList names;
    for (const QPointer<Palette>& palette : std::as_const(_palettes)) {
        if (palette)
            names.append(palette->name());
    }
    return names;
}

bool Project::deletePalette(QUuid id)
{
    // The scratch palette is compared by id, so it is kept even when no item uses it.
    if (usesPalette(_tileSets, id) || usesPalette(_spriteBanks, id) || usesPalette(_images, id)
        || id == _scratchPaletteId)
        return false;
    // For an unknown id, take gives null and the delete does nothing, so the result is still true:
    // false means only that the palette is in use.
    delete _palettes.take(id).data();
    return true;
}

bool Project::deleteTileSet(QUuid id)
{
    // Only a map on the set holds the deletion back; block lists on it do not.
    for (const QPointer<Map>& map : std::as_const(_maps)) {
        if (map && map->tileSet() && map->tileSet()->id() == id)
            return false;
    }
    // No block cell is written: the lists on the set keep showing the
    // numbers their tiles have now, as the project file holds them.
    if (const TileSet* tiles = _tileSets.value(id))
        _deletedTileNumbers.insert(id, tiles->shownNumbers());
    delete _tileSets.take(id).data();
    return true;
}

bool Project::deleteBlocks(QUuid id)
{
    for (const QPointer<Map>& map : std::as_const(_maps)) {
        if (!map || !map->tileSet())
            continue;
        // A block list counts as used when the tile set of some map lists it.
        const QPointer<MapObjects> list = map->tileSet()->blockLists().value(id);
        if (list && list->id() == id)
            return false;
    }
    delete _blocks.take(id).data();
    return true;
}

bool Project::deleteMap(QUuid id)
{
    const QPointer<Map> map = _maps.take(id);
    if (map) {
        // The layers belong to the project but live only for their map.
        const QPointer<TileMap> tiles = map->tileMap();
        const QPointer<TileMap> objects = map->objectMap();
        // The layers were fetched first, as the map cannot be asked once it is gone. Being
        // QPointers, they turn null if a layer dies with the map, so none is deleted twice.
        delete map.data();
        delete tiles.data();
        delete objects.data();
    }
    return true;
}

bool Project::deleteSpriteBank(QUuid id)
{
    // No placed sprite is written: those of the bank keep the numbers their
    // sprites have now, as the project file holds them.
    if (const SpriteBank* bank = _spriteBanks.value(id))
        _deletedSpriteNumbers.insert(id, bank->numbering().numbers());
    delete _spriteBanks.take(id).data();
    return true;
}

int Project::deletedTileNumber(const QUuid& tileSet, quint32 key) const
{
    const auto found = _deletedTileNumbers.constFind(tileSet);
    // Two steps can end in -1: no deleted set of that id, or no such key in it. If key 7 showed 3
    // at the deletion, 7 gives 3 and an unrecorded key gives -1.
    return found == _deletedTileNumbers.cend() ? -1 : found->value(key, -1);
}

int Project::deletedSpriteNumber(const QUuid& bank, quint32 key) const
{
    const auto found = _deletedSpriteNumbers.constFind(bank);
    return found == _deletedSpriteNumbers.cend() ? -1 : found->value(key, -1);
}

QPointer<Map> Project::cloneMap(QUuid id)
{
    const QPointer<Map> source = map(id);
    if (!source)
        return nullptr;
    const TileMap* sourceTiles = source->tileMap();
    const QSize size = sourceTiles ? sourceTiles->size() : QSize(0, 0);
    const QUuid tileSetId = source->tileSet() ? source->tileSet()->id() : QUuid();
    // The clone shares the tile set of its source. mapCreated is emitted inside this call, before
    // the cells are copied below.
    const QPointer<Map> clone = createMap(source->name() + tr(" (copy)"), tileSetId, size);
    if (!clone || !sourceTiles || !clone->tileMap())
        return clone;

    TileMap* tiles = clone->tileMap();
    const TileMap::Rows& from = source->state().tiles;
    tiles->editCells([&](TileMap::Rows& cells) {
        // Rows and cells are copied only as far as both sides reach: from a source row of 30 cells
        // into one of 40, the first 30 are written and the other 10 stay as they were.
        const int height = qMin(tiles->height(), int(from.size()));
        for (int y = 0; y < height; ++y) {
            QList<TileMap::TileData>& row = cells[y];
            const int width = int(qMin(row.size(), from[y].size()));
            for (int x = 0; x < width; ++x)
                row[x] = from[y][x];
        }
        return true;
    });
    return clone;
}

QPointer<Palette> Project::clonePalette(QUuid id)
{
    const QPointer<Palette> source = palette(id);
    if (!source)
        return nullptr;
    // The black entries are only a start: paletteCreated goes out with them, and the source's
    // entries follow on the next line.
    const QPointer<Palette> clone = createPalette(CreateAction::BlankPalette, source->name() + tr(" (copy)"));
    clone->setEntries(source->entries());
    return clone;
}

QPointer<TileSet> Project::cloneTileSet(QUuid id)
{
    const QPointer<TileSet> source = tileSet(id);
    if (!source)
        return nullptr;
    // The clone follows the same palette as its source; if the source has none, the null id makes
    // createTileSet add a new black one.
    const QUuid paletteId = source->palette() ? source->palette()->id() : QUuid();
    const QPointer<TileSet> clone = createTileSet(source->name() + tr(" (copy)"), paletteId);

    QList<Tile*>& tiles = clone->tiles();
    // The tiles the new set was created with make way for the copies. qDeleteAll leaves the
    // dangling pointers in the list, so clear must follow at once.
    qDeleteAll(tiles);
    tiles.clear();
    for (const Tile* from : source->tiles()) {
        if (!from)
            continue;
        auto* tile = new Tile(from->paletteOffset(), nullptr);
        // The image is copied, not shared, so that drawing on a tile of the clone leaves the
        // source as it is.
        tile->setImage(from->image()->copy());
        tile->setAttributes(from->attributes());
        tile->setValue(from->value());
        // The clone becomes the owner only once the tile is filled.
        tile->setParent(clone);
        tiles.append(tile);
    }
    return clone;
}
