// Random histories of edits, undo and redo over one project, made the way the
// editors make them and checked after every step against what a user sees.
//
// Two functions: histories, where undo and redo keep one order over all
// stacks, and looseHistories, where they take any stack in any order.
// Runs: kDefaultSeeds and kDefaultLooseSeeds seeds, kDefaultOperations
// operations each. More or other runs:
//   undo_tst_randomhistory -seeds 2000       seeds 1..2000 (histories)
//   undo_tst_randomhistory -looseseeds 500   seeds 1..500 (looseHistories)
//   undo_tst_randomhistory -seed 17          seed 17 alone (both)
//   undo_tst_randomhistory -first 501 -seeds 500   seeds 501..1000
//   undo_tst_randomhistory histories -seeds 9      one function (QTest)
//   undo_tst_randomhistory -ops 300          operations a seed
//   undo_tst_randomhistory -shrink 5         failing seeds cut down to a
//                                            short failing sequence (default 2)
//   undo_tst_randomhistory -kinds paint,undo only these operations (the names
//                                            in kWeights)
// or the same through QUORVANE_SEEDS, QUORVANE_LOOSE_SEEDS, QUORVANE_SEED,
// QUORVANE_OPS and QUORVANE_SHRINK. A failing seed prints its operations, and the shortest
// sequence found that still fails the same way.
#include <QElapsedTimer>
#include <QMimeData>
#include <QRegularExpression>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "model/animatedblocks.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "storage/projectfile.h"
#include "storage/tilekeys.h"
#include "support/undotestsupport.h"
#include "undo/editrecorder.h"
#include "undo/mapeditcommand.h"
#include "undo/pixeleditcommand.h"
#include "undo/undostackprovider.h"

namespace {

// The seeds every run checks; kept small enough for the suite.
constexpr int kDefaultSeeds = 40;
constexpr int kDefaultLooseSeeds = 12;
constexpr int kDefaultOperations = 100;
// Seeds past the default range that the default run also makes, each with
// its number of operations: each is the first found to catch a fault the
// range misses (73: a tile order an Undo+Redo pair merged, carried over to a
// later undo; 502: of equal placed sprites, the one a step removed put back
// in another's place; 5291: equal placed sprites told apart by value alone;
// 5941: a placed sprite coming back read by number, not by key, where only
// the step's order names its bank; 6110: a tile a delete's undo gave back
// still owed, and written again over what a later undo puts back; 258: a
// placed sprite a sprite delete's undo could not put back, lost instead of
// owed to the next apply; 2825: that sprite found again by value, not by its
// key, after a resize moved it; 37 of 300 operations: the cells under blocks
// a resize took away compared where they lay before it).
struct KeptSeed
{
    quint64 seed;
    int operations;
};
const QList<KeptSeed> kKeptSeeds { { 73, kDefaultOperations },   { 502, kDefaultOperations },
                                   { 5291, kDefaultOperations }, { 5941, kDefaultOperations },
                                   { 6110, kDefaultOperations }, { 258, kDefaultOperations },
                                   { 2825, kDefaultOperations }, { 37, 300 } };
// A save and load is checked after every this many operations, and at the end.
constexpr int kSaveEvery = 25;
constexpr int kMaxMaps = 4;

struct RunSettings
{
    int firstSeed = 1;
    int seeds = kDefaultSeeds;
    int looseSeeds = kDefaultLooseSeeds;
    int operations = kDefaultOperations;
    int shrink = 2;
    // The operations made, by the names of kWeights; all when empty.
    QStringList kinds;
};
RunSettings settings;

// splitmix64: the same seed gives the same run on every platform.
class Random
{
public:
    explicit Random(quint64 seed)
        : _state(seed)
    { }
    quint64 next()
    {
        quint64 z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int bound) { return bound <= 0 ? 0 : int(next() % quint64(bound)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    quint64 _state;
};

// A number taken to the range 0..count-1 (operations replayed in a shortened
// sequence may name numbers the project no longer has).
int wrap(int number, int count)
{
    return count <= 0 ? 0 : ((number % count) + count) % count;
}

// ---------------------------------------------------------------------------
// The project

struct Fixture
{
    UndoTest::FakeClock clock;
    UndoStackProvider provider;
    std::unique_ptr<Project> project = std::make_unique<Project>();
    QPointer<Palette> palette;
    QPointer<TileSet> tiles;
    QPointer<MapObjects> blocks;
    QList<QPointer<TileAnimation>> blockList;
    QPointer<SpriteBank> bank;
    QPointer<SpriteAnim> animation;
    QList<QPointer<Map>> maps;
    // The document in front: the recorder's commands go on its stack, as on
    // the undo group's active stack.
    QUuid front;
    std::unique_ptr<EditRecorder> recorder;

    explicit Fixture(quint64 seed);
    // File > Close and Open of the project saved just before: a new project
    // with empty stacks; false with the message in error when the save or
    // the load refuses.
    bool reopen(QString* error);
    void makeRecorder()
    {
        recorder = std::make_unique<EditRecorder>(
            project.get(), [this](const QUuid&) { return provider.undoStackFor(front); });
    }
    ~Fixture()
    {
        // As the shell does: the recorder first, then the stacks, then the
        // project.
        recorder.reset();
        provider.clear();
        project.reset();
    }

    // The documents in a fixed order: tile set, block list, sprite bank,
    // then the maps as they were made.
    QList<QUuid> documents() const
    {
        QList<QUuid> ids { tiles->id(), blocks->id(), bank->id() };
        for (const QPointer<Map>& map : maps)
            ids.append(map->id());
        return ids;
    }
    QString nameOf(const QUuid& id) const
    {
        if (id == tiles->id())
            return QStringLiteral("Tiles");
        if (id == blocks->id())
            return QStringLiteral("Blocks");
        if (id == bank->id())
            return QStringLiteral("Hero");
        for (const QPointer<Map>& map : maps) {
            if (map->id() == id)
                return map->name();
        }
        for (const QPointer<TileAnimation>& block : blockList) {
            if (block->id() == id)
                return block->name();
        }
        if (animation->id() == id)
            return animation->name();
        return id.toString();
    }
    QUndoStack* stackOf(const QUuid& id) const { return provider.stacks().value(id); }
};

// ---------------------------------------------------------------------------
// The editors' entry points. Everything the test changes goes through here,
// made as the editor named in each comment makes it.
namespace Editors {

// MapEditor::MapGrid::beginEdit/endEdit: one MapEditCommand on the map's own
// stack for every finished change.
bool mapEdit(Fixture& f, Map* map, const QString& text, const std::function<void()>& change)
{
    const Map::State before = map->state();
    change();
    const Map::State after = map->state();
    if (after == before)
        return false;
    f.provider.undoStackFor(map->id())->push(new MapEditCommand(text, map, before, after));
    return true;
}

// CellTool::paint over a drag: MapGrid::currentTileData into each cell.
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

// CellTool::placeBlock.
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

// MapGrid::deleteHoveredBlock.
void removeBlock(Map* map, const QRect& area)
{
    map->animatedBlocks()->remove(area);
    if (TileMap* tiles = map->tileMap())
        tiles->fillRect(area, false);
    if (TileMap* objects = map->objectMap())
        objects->fillRect(area, true);
}

// PlaceSpriteTool::place with a sprite (MapGrid::setCurrentSprite) or an
// animation (setCurrentSpriteAnimation) chosen.
Map::PlacedSprite placedSprite(const SpriteBank* bank, const SpriteAnim* animation, int sprite, const QPoint& at,
                               int turns, int paletteOffset)
{
    Map::PlacedSprite placed;
    placed.sprite = -1;
    placed.bank = bank->id();
    if (animation)
        placed.animation = animation->id();
    else
        placed.sprite = sprite;
    placed.x = at.x();
    placed.y = at.y();
    placed.rotate = turns & 1;
    placed.flip = turns & 2;
    placed.mirror = turns & 4;
    placed.paletteOffset = paletteOffset;
    return placed;
}

// The block editor and the sprite animation editor write frame cells; the
// recorder records them on the stack in front.
void writeFrameCell(Fixture& f, const QUuid& front, Animation* owner, int frame, int row, int column,
                    const AnimationFrame::Cell& cell)
{
    f.front = front;
    if (AnimationFrame* target = owner->frame(frame))
        target->writeCell(row, column, cell);
}

// TileWindow::pushEdit, through the editors' own apply of a step naming its
// tile by key.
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

// SpriteWindow::pushEdit, the same for a sprite.
void spritePixels(Fixture& f, int index, const QImage& after)
{
    SpriteBank* bank = f.bank;
    const QImage before = bank->sprite(index);
    bank->setImage(index, after);
    const quint32 key = bank->numbering().keys().at(index);
    const auto apply = PixelEditCommand::onSprite(bank, key);
    const QVariant commandKey(QStringLiteral("%1:%2").arg(bank->id().toString()).arg(key));
    f.provider.undoStackFor(bank->id())
        ->push(PixelEditCommand::over(QStringLiteral("Pencil"), before, bank->sprite(index), apply, commandKey,
                                      PixelEditCommand::NoMerge));
}

// The tile picker's Move (drag), Insert, Delete and Copy, with any document
// in front.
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

// SpriteWindow::moveSprite.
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
    spriteStructure(f, QStringLiteral("Delete Sprite"), [index](SpriteBank& bank) { bank.deleteSprite(index); });
}

void addSprite(Fixture& f)
{
    spriteStructure(f, QStringLiteral("Add Sprite"), [](SpriteBank& bank) { bank.addSprite(); });
}

// New Map from the project menu.
Map* makeMap(Fixture& f, const QSize& size)
{
    const QString name = QStringLiteral("Map%1").arg(f.maps.size() + 1);
    QPointer<Map> map = f.project->createMap(name, f.tiles->id(), size);
    f.maps.append(map);
    return map;
}

} // namespace Editors

QImage patternTile(int seed, const QList<QRgb>& colours)
{
    QImage image = UndoTest::tileImage(0, colours);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            image.scanLine(y)[x] = uchar((seed * 7 + x + 3 * y + (seed / 16) * x * y) & 15);
    }
    return image;
}

QImage patternSprite(int seed)
{
    QImage image = UndoTest::spriteImage(0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            image.scanLine(y)[x] = uchar((seed * 37 + x * 5 + y * 11 + (seed / 7) * x * y) & 255);
    }
    return image;
}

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

Fixture::Fixture(quint64 seed)
{
    Random random(seed * 0x2545F4914F6CDD1Dull + 7);
    palette = project->createPalette(CreateAction::DefaultPalette, QStringLiteral("Main"));
    tiles = project->createTileSet(QStringLiteral("Tiles"), palette->id(), 16);
    for (int i = 0; i < tiles->tileCount(); ++i) {
        tiles->tile(i)->setImage(patternTile(i, palette->colourTable()));
        tiles->tile(i)->setPaletteOffset(i % 4);
    }

    blocks = project->createBlockList(QStringLiteral("Blocks"), tiles->id());
    const QList<QSize> sizes { QSize(2, 2), QSize(1, 2) };
    for (int b = 0; b < sizes.size(); ++b) {
        QPointer<TileAnimation> block
            = blocks->createTileAnimation(b == 0 ? QStringLiteral("Door") : QStringLiteral("Torch"));
        block->setTileSet(tiles);
        block->setSize(sizes[b]);
        for (int frame = 0; frame < 2; ++frame) {
            AnimationFrame* added = block->addFrame();
            for (int r = 0; r < block->height(); ++r) {
                for (int c = 0; c < block->width(); ++c)
                    added->setCell(r, c, frameCell(random.below(16), random.below(32)));
            }
        }
        blockList.append(block);
    }

    bank = project->createSpriteBank(Quorvane::EightBit, QStringLiteral("Hero"), palette->id());
    for (int i = 1; i < 6; ++i)
        bank->addSprite(false);
    for (int i = 0; i < 6; ++i)
        bank->setImage(i, patternSprite(i));
    animation = bank->createAnimation();
    animation->setName(QStringLiteral("Walk"));
    animation->setSize(QSize(2, 1));
    animation->addFrame();
    for (int frame = 0; frame < 2; ++frame) {
        for (int c = 0; c < 2; ++c)
            animation->frame(frame)->setCell(0, c, frameCell(random.below(6), random.below(32)));
    }

    const int mapCount = random.between(2, kMaxMaps);
    for (int m = 0; m < mapCount; ++m) {
        Map* map = Editors::makeMap(*this, QSize(random.between(5, 8), random.between(4, 6)));
        const QSize size = map->tileMap()->size();
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                if (random.chance(85))
                    map->tileMap()->setCell(QPoint(x, y),
                                            Editors::paintData(map, random.below(16), random.below(8), true));
            }
        }
        for (int p = random.below(3); p > 0; --p) {
            TileAnimation* block = blockList[random.below(int(blockList.size()))];
            const QRect area(QPoint(random.below(size.width() - block->width() + 1),
                                    random.below(size.height() - block->height() + 1)),
                             block->size());
            bool apart = true;
            for (const QPointer<AnimationProperties>& placed : map->animatedBlocks()->animations())
                apart = apart && !placed->area().intersects(area);
            if (apart)
                Editors::placeBlock(map, block, area.topLeft());
        }
        for (int s = random.below(4); s > 0; --s) {
            const bool animated = random.chance(30);
            map->sprites().append(Editors::placedSprite(
                bank, animated ? animation.data() : nullptr, random.below(6),
                QPoint(random.below(size.width() * 8), random.below(size.height() * 8)), random.below(8),
                random.below(4)));
        }
    }

    front = tiles->id();
    makeRecorder();
}

bool Fixture::reopen(QString* error)
{
    bool ok = false;
    QString failed;
    const ProjectFile::Entries entries = ProjectFile::pack(project.get(), true, &ok, &failed);
    if (!ok) {
        *error = QStringLiteral("saving failed at %1").arg(failed);
        return false;
    }
    // As ProjectStore::save, then close: the recorder, the stacks, the project.
    TileKeys::keep(project.get());
    const QUuid paletteId = palette->id();
    const QUuid tilesId = tiles->id();
    const QUuid blocksId = blocks->id();
    const QUuid bankId = bank->id();
    const QUuid animationId = animation->id();
    QList<QUuid> blockIds;
    for (const QPointer<TileAnimation>& block : blockList)
        blockIds.append(block->id());
    QList<QUuid> mapIds;
    for (const QPointer<Map>& map : maps)
        mapIds.append(map->id());
    recorder.reset();
    provider.clear();
    project.reset();
    project = std::make_unique<Project>();
    if (!ProjectFile::unpack(
            project.get(), [&entries](const QString& name) { return entries.value(name); }, error))
        return false;
    TileKeys::keep(project.get());
    palette = project->palette(paletteId);
    tiles = project->tileSet(tilesId);
    blocks = project->blocks(blocksId);
    bank = project->spriteBank(bankId);
    blockList.clear();
    maps.clear();
    if (!palette || !tiles || !blocks || !bank || !bank->animations().value(animationId)) {
        *error = QStringLiteral("a document did not come back");
        return false;
    }
    animation = bank->animations().value(animationId);
    for (const QUuid& id : blockIds) {
        blockList.append(blocks->animation(id));
        if (!blockList.last()) {
            *error = QStringLiteral("block %1 did not come back").arg(id.toString());
            return false;
        }
    }
    for (const QUuid& id : mapIds) {
        maps.append(project->map(id));
        if (!maps.last()) {
            *error = QStringLiteral("map %1 did not come back").arg(id.toString());
            return false;
        }
    }
    makeRecorder();
    return true;
}

// ---------------------------------------------------------------------------
// What the user sees
//
// A View holds every place of the project by who it shows: a cell names the
// key of its tile (Tile::key), a placed sprite and an animation cell the key
// of their sprite, and apart the picture of every key. Pictures are compared
// through the keys' pictures (so two tiles drawn alike are alike, and a
// loaded project, whose tiles have new keys, compares with the saved one);
// places are compared by the keys (see "Places" below).

// Picture numbers for pixel contents: equal pixels, equal number.
class PictureIds
{
public:
    int of(const QImage& image, int firstRow = 0, int rows = -1)
    {
        if (rows < 0)
            rows = image.height();
        // Any write access to an image changes its cache key, so a key seen
        // before names the same pixels.
        const auto known = _byCacheKey.constFind({ image.cacheKey(), firstRow });
        if (known != _byCacheKey.cend())
            return known.value();
        const int id = ofPixels(image, firstRow, rows);
        _byCacheKey.insert({ image.cacheKey(), firstRow }, id);
        return id;
    }

private:
    int ofPixels(const QImage& image, int firstRow, int rows)
    {
        QByteArray bytes;
        const int lineBytes = image.width() * image.depth() / 8;
        bytes.reserve(lineBytes * rows + 8);
        bytes.append(char(image.width())).append(char(rows));
        for (int y = firstRow; y < firstRow + rows; ++y)
            bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), lineBytes);
        const auto found = _ids.constFind(bytes);
        if (found != _ids.cend())
            return found.value();
        const int id = int(_ids.size());
        _ids.insert(bytes, id);
        return id;
    }

    QHash<QByteArray, int> _ids;
    QHash<QPair<qint64, int>, int> _byCacheKey;
};

struct CellView
{
    bool visible = false;
    bool inRange = true;
    quint32 key = 0; // of the tile or sprite shown, when in range
    int number = 0;
    int offset = 0;
    int turns = 0;
    int picture = -1; // of the tile or sprite shown; -1 - number past the end
};

struct PlacementView
{
    QUuid block;
    QRect area;
    int initialDelay = 0;
    int repeatDelay = 0;
    int startFrame = 0;
};

struct PlacedView
{
    Map::PlacedSprite sprite;
    CellView shown; // for a single sprite: which sprite
};

struct MapView
{
    // Where the map's first cells lie now (Map::origin): a place on the map
    // is counted from there, so that it stays put as a resize moves the cells.
    QPoint origin;
    QSize layerSize[2];
    QList<CellView> layers[2]; // row by row
    QList<PlacementView> placements;
    QList<PlacedView> sprites;

    const CellView* cell(int layer, int x, int y) const
    {
        const QSize& size = layerSize[layer];
        if (x < 0 || y < 0 || x >= size.width() || y >= size.height())
            return nullptr;
        return &layers[layer].at(y * size.width() + x);
    }
    // The cell at a place counted from the origin.
    const CellView* placeCell(int layer, int x, int y) const
    {
        return cell(layer, x + origin.x(), y + origin.y());
    }
    // The cells of a layer, counted from the origin.
    QRect placeRect(int layer) const { return QRect(-origin, layerSize[layer]); }
};

struct AnimationView
{
    QSize size;
    int delay = 0;
    int type = 0;
    QList<QSize> frameSizes;
    QList<QList<CellView>> frames;
};

struct Documents
{
    QUuid tileSet;
    QUuid blocks;
    QUuid bank;
    QList<QUuid> maps;
    QList<QUuid> blockIds;
    QUuid animation;
};

struct View
{
    QList<quint32> tileKeys;
    QHash<quint32, QPair<int, int>> tilePictures; // picture, palette offset
    QList<quint32> spriteKeys;
    QHash<quint32, int> spritePictures;
    QList<QUuid> mapIds;
    QHash<QUuid, MapView> maps;
    QList<QUuid> blockIds;
    QHash<QUuid, AnimationView> blocks;
    QList<QUuid> animationIds;
    QHash<QUuid, AnimationView> animations;
    QStringList outOfRange;

    int tilePicture(const CellView& cell) const { return cell.picture; }
    int spritePicture(const CellView& cell) const { return cell.picture; }
};

int turnsOf(bool rotate, bool flip, bool mirror)
{
    return (rotate ? 1 : 0) | (flip ? 2 : 0) | (mirror ? 4 : 0);
}

CellView shownCell(int number, const QList<quint32>& keys)
{
    CellView cell;
    cell.visible = true;
    cell.number = number;
    cell.inRange = number >= 0 && number < keys.size();
    cell.key = cell.inRange ? keys.at(number) : 0;
    return cell;
}

AnimationView animationView(const Animation* animation, const QList<quint32>& keys,
                            const QList<int>& pictures, const std::function<QString()>& name,
                            QStringList* outOfRange)
{
    AnimationView view;
    view.size = animation->size();
    view.delay = animation->delay();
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
                CellView cell = shownCell(source.index, keys);
                cell.picture = cell.inRange ? pictures[source.index] : -1 - source.index;
                cell.offset = source.offset;
                cell.turns = turnsOf(source.rotate, source.flip, source.mirror);
                if (!cell.inRange)
                    *outOfRange << QStringLiteral("%1 frame %2 cell (%3,%4) names %5 of %6")
                                      .arg(name())
                                      .arg(f)
                                      .arg(c)
                                      .arg(r)
                                      .arg(source.index)
                                      .arg(keys.size());
                cells.append(cell);
            }
        }
        view.frameSizes.append(size);
        view.frames.append(cells);
    }
    return view;
}

View capture(const Project* project, const Documents& documents, PictureIds& pictures,
             const std::function<QString(const QUuid&)>& nameOf)
{
    View view;
    // The pictures by number, for the cells.
    QList<int> tilePictures;
    QList<int> spritePictures;
    if (const TileSet* tileSet = project->tileSet(documents.tileSet)) {
        view.tileKeys.reserve(tileSet->tileCount());
        for (const Tile* tile : tileSet->tiles()) {
            view.tileKeys.append(tile->key());
            tilePictures.append(pictures.of(*tile->image()));
            view.tilePictures.insert(tile->key(), { tilePictures.last(), tile->paletteOffset() });
        }
    }
    const SpriteBank* bank = project->spriteBank(documents.bank);
    if (bank) {
        view.spriteKeys = bank->numbering().keys();
        const QImage& sheet = bank->sheet();
        for (int i = 0; i < view.spriteKeys.size(); ++i) {
            spritePictures.append(pictures.of(sheet, i * SpriteBank::SpriteSize, SpriteBank::SpriteSize));
            view.spritePictures.insert(view.spriteKeys.at(i), spritePictures.last());
        }
    }

    for (const QUuid& id : documents.maps) {
        const Map* map = project->map(id);
        if (!map)
            continue;
        MapView mapView;
        mapView.origin = map->origin();
        const TileMap* layers[2] = { map->tileMap(), map->objectMap() };
        for (int l = 0; l < 2; ++l) {
            if (!layers[l])
                continue;
            const TileMap::Rows& rows = layers[l]->tiles();
            const QSize size(layers[l]->width(), int(rows.size()));
            mapView.layerSize[l] = size;
            mapView.layers[l].resize(size.width() * size.height());
            CellView* out = mapView.layers[l].data();
            const quint32* keys = view.tileKeys.constData();
            const int tileCount = int(view.tileKeys.size());
            for (int y = 0; y < size.height(); ++y) {
                const TileMap::TileData* row = rows.at(y).constData();
                for (int x = 0; x < size.width(); ++x) {
                    const TileMap::TileData& data = row[x];
                    CellView& cell = *out++;
                    cell.number = data.index;
                    cell.inRange = data.index >= 0 && data.index < tileCount;
                    cell.key = cell.inRange ? keys[data.index] : 0;
                    cell.picture = cell.inRange ? tilePictures[data.index] : -1 - data.index;
                    cell.visible = data.visible;
                    cell.offset = data.paletteOffset;
                    cell.turns = turnsOf(data.rotate, data.flip, data.mirror);
                    if (!cell.inRange)
                        view.outOfRange << QStringLiteral("%1 %2 layer cell (%3,%4) names tile %5 of %6%7")
                                               .arg(nameOf(id), l == 0 ? "tile" : "object")
                                               .arg(x)
                                               .arg(y)
                                               .arg(data.index)
                                               .arg(view.tileKeys.size())
                                               .arg(data.visible ? "" : " (hidden)");
                }
            }
        }
        for (const QPointer<AnimationProperties>& placement : map->animatedBlocks()->animations()) {
            if (placement)
                mapView.placements.append({ placement->id(), placement->area(), placement->initialDelay(),
                                            placement->repeatDelay(), placement->startFrame() });
        }
        for (const Map::PlacedSprite& sprite : map->sprites()) {
            PlacedView placed { sprite, CellView() };
            if (sprite.animation.isNull()) {
                placed.shown = shownCell(sprite.sprite, view.spriteKeys);
                placed.shown.picture = placed.shown.inRange ? spritePictures[sprite.sprite] : -1 - sprite.sprite;
                if (!placed.shown.inRange)
                    view.outOfRange << QStringLiteral("%1 placed sprite at (%2,%3) names sprite %4 of %5")
                                           .arg(nameOf(id))
                                           .arg(sprite.x)
                                           .arg(sprite.y)
                                           .arg(sprite.sprite)
                                           .arg(view.spriteKeys.size());
            } else if (!bank || !bank->animations().value(sprite.animation)) {
                view.outOfRange << QStringLiteral("%1 placed sprite at (%2,%3) names a missing animation")
                                       .arg(nameOf(id))
                                       .arg(sprite.x)
                                       .arg(sprite.y);
            }
            mapView.sprites.append(placed);
        }
        view.mapIds.append(id);
        view.maps.insert(id, mapView);
    }

    if (const MapObjects* list = project->blocks(documents.blocks)) {
        for (const QUuid& id : documents.blockIds) {
            if (const TileAnimation* block = list->animation(id)) {
                view.blockIds.append(id);
                view.blocks.insert(id, animationView(
                                           block, view.tileKeys,
                                           tilePictures,
                                           [&] { return nameOf(id); }, &view.outOfRange));
            }
        }
    }
    if (bank) {
        if (const SpriteAnim* animation = bank->animations().value(documents.animation)) {
            view.animationIds.append(documents.animation);
            view.animations.insert(documents.animation,
                                   animationView(
                                       animation, view.spriteKeys,
                                       spritePictures,
                                       [&] { return nameOf(documents.animation); }, &view.outOfRange));
        }
    }
    return view;
}

// ---------------------------------------------------------------------------
// Pictures: what a user sees, compared across numbers and keys.

QString turnsText(int turns)
{
    QString text;
    if (turns & 1)
        text += QLatin1Char('r');
    if (turns & 2)
        text += QLatin1Char('f');
    if (turns & 4)
        text += QLatin1Char('m');
    return text.isEmpty() ? QString() : QLatin1Char(' ') + text;
}

// A tile picture by the number of the first tile of `view` drawn so.
QString tilePictureText(const View& view, int picture)
{
    if (picture < 0)
        return QStringLiteral("nothing (tile %1 past the set)").arg(-1 - picture);
    for (int i = 0; i < view.tileKeys.size(); ++i) {
        if (view.tilePictures.value(view.tileKeys.at(i)).first == picture)
            return QStringLiteral("the picture of tile %1").arg(i);
    }
    return QStringLiteral("picture #%1 (no tile has it now)").arg(picture);
}

QString spritePictureText(const View& view, int picture)
{
    if (picture < 0)
        return QStringLiteral("nothing (sprite %1 past the bank)").arg(-1 - picture);
    for (int i = 0; i < view.spriteKeys.size(); ++i) {
        if (view.spritePictures.value(view.spriteKeys.at(i)) == picture)
            return QStringLiteral("the picture of sprite %1").arg(i);
    }
    return QStringLiteral("picture #%1 (no sprite has it now)").arg(picture);
}

QString mapCellPicture(const View& view, const CellView* cell)
{
    if (!cell)
        return QStringLiteral("no cell");
    if (!cell->visible)
        return QStringLiteral("hidden");
    return QStringLiteral("%1 offset %2%3")
        .arg(tilePictureText(view, view.tilePicture(*cell)))
        .arg(cell->offset)
        .arg(turnsText(cell->turns));
}

bool sameMapCellPicture(const View& a, const CellView* x, const View& b, const CellView* y)
{
    if (!x || !y)
        return !x && !y;
    if (!x->visible || !y->visible)
        return x->visible == y->visible;
    return a.tilePicture(*x) == b.tilePicture(*y) && x->offset == y->offset && x->turns == y->turns;
}

bool samePlaced(const View& a, const PlacedView& x, const View& b, const PlacedView& y)
{
    Map::PlacedSprite left = x.sprite;
    Map::PlacedSprite right = y.sprite;
    if (left.animation.isNull() && right.animation.isNull()) {
        if (a.spritePicture(x.shown) != b.spritePicture(y.shown))
            return false;
        left.sprite = right.sprite = 0;
    }
    return left == right;
}

QString placedText(const View& view, const PlacedView& placed)
{
    const Map::PlacedSprite& s = placed.sprite;
    const QString what = s.animation.isNull() ? spritePictureText(view, view.spritePicture(placed.shown))
                                              : QStringLiteral("animation Walk");
    return QStringLiteral("[%1 at (%2,%3)%4 offset %5]").arg(what).arg(s.x).arg(s.y).arg(turnsText(turnsOf(
                                                                                         s.rotate, s.flip, s.mirror)))
        .arg(s.paletteOffset);
}

// The places a load lays afresh from the placements, whatever the map held:
// the tile layer under a placement (tile 0) and the object layer outside
// every placement (hidden). Editing them is an editor matter, not one of
// undo; they are left out of the save-and-load comparison.
bool relaidByLoad(const MapView& map, int layer, int x, int y)
{
    bool under = false;
    for (const PlacementView& placement : map.placements)
        under = under || placement.area.contains(x, y);
    return layer == 0 ? under : !under;
}

bool sameFrames(const View& a, const AnimationView& x, const View& b, const AnimationView& y, bool tiles,
                const QString& name, QStringList* out)
{
    if (x.size != y.size || x.delay != y.delay || x.type != y.type || x.frameSizes != y.frameSizes) {
        *out << QStringLiteral("%1: size, delay, type or frames differ").arg(name);
        return false;
    }
    for (int f = 0; f < x.frames.size(); ++f) {
        for (int i = 0; i < x.frames[f].size(); ++i) {
            const CellView& p = x.frames[f][i];
            const CellView& q = y.frames[f][i];
            const int pp = tiles ? a.tilePicture(p) : a.spritePicture(p);
            const int qp = tiles ? b.tilePicture(q) : b.spritePicture(q);
            if (pp != qp || p.offset != q.offset || p.turns != q.turns) {
                const int w = std::max(1, x.frameSizes[f].width());
                *out << QStringLiteral("%1 frame %2 cell (%3,%4): %5%6 instead of %7%8")
                            .arg(name)
                            .arg(f)
                            .arg(i % w)
                            .arg(i / w)
                            .arg(tiles ? tilePictureText(b, qp) : spritePictureText(b, qp), turnsText(q.turns),
                                 tiles ? tilePictureText(a, pp) : spritePictureText(a, pp), turnsText(p.turns));
                return false;
            }
        }
    }
    return true;
}

// How `now` differs from `expected` in what a user sees; empty when alike.
// At most a few differences, the first of each document.
QStringList pictureDifferences(const View& expected, const View& now,
                               const std::function<QString(const QUuid&)>& nameOf, bool skipRelaid = false)
{
    QStringList out;
    if (expected.tileKeys.size() != now.tileKeys.size())
        out << QStringLiteral("the tile set holds %1 tiles instead of %2")
                   .arg(now.tileKeys.size())
                   .arg(expected.tileKeys.size());
    for (int i = 0; i < std::min(expected.tileKeys.size(), now.tileKeys.size()); ++i) {
        const auto p = expected.tilePictures.value(expected.tileKeys[i]);
        const auto q = now.tilePictures.value(now.tileKeys[i]);
        if (p != q) {
            out << QStringLiteral("tile %1 shows %2 instead of %3")
                       .arg(i)
                       .arg(tilePictureText(expected, q.first), tilePictureText(expected, p.first));
            break;
        }
    }
    if (expected.spriteKeys.size() != now.spriteKeys.size())
        out << QStringLiteral("the bank holds %1 sprites instead of %2")
                   .arg(now.spriteKeys.size())
                   .arg(expected.spriteKeys.size());
    for (int i = 0; i < std::min(expected.spriteKeys.size(), now.spriteKeys.size()); ++i) {
        const int p = expected.spritePictures.value(expected.spriteKeys[i]);
        const int q = now.spritePictures.value(now.spriteKeys[i]);
        if (p != q) {
            out << QStringLiteral("sprite %1 shows %2 instead of %3")
                       .arg(i)
                       .arg(spritePictureText(expected, q), spritePictureText(expected, p));
            break;
        }
    }
    for (const QUuid& id : expected.mapIds) {
        const auto found = now.maps.constFind(id);
        if (found == now.maps.cend()) {
            out << QStringLiteral("%1 is missing").arg(nameOf(id));
            continue;
        }
        const MapView& x = expected.maps[id];
        const MapView& y = found.value();
        bool cellsAlike = true;
        for (int l = 0; l < 2 && cellsAlike; ++l) {
            if (x.layerSize[l] != y.layerSize[l]) {
                out << QStringLiteral("%1 %2 layer is %3x%4 instead of %5x%6")
                           .arg(nameOf(id), l == 0 ? "tile" : "object")
                           .arg(y.layerSize[l].width())
                           .arg(y.layerSize[l].height())
                           .arg(x.layerSize[l].width())
                           .arg(x.layerSize[l].height());
                cellsAlike = false;
                break;
            }
            if (!skipRelaid) {
                const CellView* p = x.layers[l].constData();
                const CellView* q = y.layers[l].constData();
                qsizetype i = 0;
                while (i < x.layers[l].size() && sameMapCellPicture(expected, p + i, now, q + i))
                    ++i;
                if (i == x.layers[l].size())
                    continue;
            }
            for (int yy = 0; yy < x.layerSize[l].height() && cellsAlike; ++yy) {
                for (int xx = 0; xx < x.layerSize[l].width(); ++xx) {
                    if (skipRelaid && relaidByLoad(x, l, xx, yy))
                        continue;
                    const CellView* p = x.cell(l, xx, yy);
                    const CellView* q = y.cell(l, xx, yy);
                    if (!sameMapCellPicture(expected, p, now, q)) {
                        out << QStringLiteral("%1 %2 layer cell (%3,%4) shows %5 instead of %6")
                                   .arg(nameOf(id), l == 0 ? "tile" : "object")
                                   .arg(xx)
                                   .arg(yy)
                                   .arg(mapCellPicture(now, q), mapCellPicture(expected, p));
                        cellsAlike = false;
                        break;
                    }
                }
            }
        }
        bool placementsAlike = x.placements.size() == y.placements.size();
        for (int i = 0; placementsAlike && i < x.placements.size(); ++i) {
            const PlacementView& p = x.placements[i];
            const PlacementView& q = y.placements[i];
            placementsAlike = p.block == q.block && p.area == q.area && p.initialDelay == q.initialDelay
                && p.repeatDelay == q.repeatDelay && p.startFrame == q.startFrame;
        }
        if (!placementsAlike)
            out << QStringLiteral("%1 has other placed blocks").arg(nameOf(id));
        bool spritesAlike = x.sprites.size() == y.sprites.size();
        int differing = -1;
        for (int i = 0; spritesAlike && i < x.sprites.size(); ++i) {
            spritesAlike = samePlaced(expected, x.sprites[i], now, y.sprites[i]);
            differing = i;
        }
        if (!spritesAlike) {
            QStringList was;
            QStringList is;
            for (const PlacedView& placed : x.sprites)
                was << placedText(expected, placed);
            for (const PlacedView& placed : y.sprites)
                is << placedText(now, placed);
            out << QStringLiteral("%1 placed sprites are %2 instead of %3 (first difference at %4)")
                       .arg(nameOf(id), is.join(' '), was.join(' '))
                       .arg(differing);
        }
    }
    for (const QUuid& id : now.mapIds) {
        if (!expected.maps.contains(id))
            out << QStringLiteral("%1 is there but was not").arg(nameOf(id));
    }
    for (const QUuid& id : expected.blockIds) {
        if (!now.blocks.contains(id))
            out << QStringLiteral("block %1 is missing").arg(nameOf(id));
        else
            sameFrames(expected, expected.blocks[id], now, now.blocks[id], true, nameOf(id), &out);
    }
    for (const QUuid& id : expected.animationIds) {
        if (!now.animations.contains(id))
            out << QStringLiteral("animation %1 is missing").arg(nameOf(id));
        else
            sameFrames(expected, expected.animations[id], now, now.animations[id], false, nameOf(id), &out);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Places
//
// Where a step's change lies: a map's size, a cell of a map layer, a placed
// block, a placed sprite, an animation's shape and each frame cell, a tile's
// or a sprite's image (by key, so a renumbering moves nothing), and the
// tile and sprite orders. A place's value names what it shows by key, not by
// picture: drawing on tile K changes the place "image of K", not every cell
// showing K, so a cell painted with K after the drawing is no place of that
// step. Placed blocks and sprites are places by content (a list of them is a
// multiset: the value is how many there are).

enum PlaceKind : int {
    MapSize,
    MapCell,
    Placement,
    PlacedSprite,
    AnimationShape,
    FrameCell,
    TileImage,
    TileOrder,
    SpriteImage,
    SpriteOrder
};

struct Place
{
    explicit Place(int kind = 0, const QUuid& document = QUuid(), int layer = 0, int x = 0, int y = 0)
        : kind(kind)
        , document(document)
        , layer(layer)
        , x(x)
        , y(y)
    { }

    int kind = 0;
    QUuid document;
    int layer = 0;
    int x = 0;
    int y = 0;
    quint32 key = 0;
    QString item; // the content of a placed block or sprite

    bool operator==(const Place& o) const
    {
        return kind == o.kind && document == o.document && layer == o.layer && x == o.x && y == o.y
            && key == o.key && item == o.item;
    }
};

size_t qHash(const Place& place, size_t seed = 0)
{
    return qHashMulti(seed, place.kind, place.document, place.layer, place.x, place.y, place.key, place.item);
}

QString cellValue(const CellView& cell, bool mapCell)
{
    if (mapCell && !cell.visible)
        return QStringLiteral("hidden");
    const QString what = cell.inRange ? QStringLiteral("key %1").arg(cell.key)
                                      : QStringLiteral("number %1 (past the end)").arg(cell.number);
    return QStringLiteral("%1 offset %2%3").arg(what).arg(cell.offset).arg(turnsText(cell.turns));
}

// Placed blocks and sprites lie where they are counted from the map's origin.
QString placementItem(const PlacementView& p, const QPoint& origin,
                      const std::function<QString(const QUuid&)>& nameOf)
{
    return QStringLiteral("%1 at (%2,%3) %4x%5 delays %6/%7 start %8")
        .arg(nameOf(p.block))
        .arg(p.area.x() - origin.x())
        .arg(p.area.y() - origin.y())
        .arg(p.area.width())
        .arg(p.area.height())
        .arg(p.initialDelay)
        .arg(p.repeatDelay)
        .arg(p.startFrame);
}

QString placedItem(const PlacedView& placed, const QPoint& origin)
{
    const Map::PlacedSprite& s = placed.sprite;
    const QString what = s.animation.isNull() ? QStringLiteral("sprite %1").arg(cellValue(placed.shown, false))
                                              : QStringLiteral("animation");
    return QStringLiteral("%1 at (%2,%3)%4 offset %5 delays %6/%7 start %8 '%9'")
        .arg(what)
        .arg(s.x - origin.x() * TileMap::CellPixels)
        .arg(s.y - origin.y() * TileMap::CellPixels)
        .arg(turnsText(turnsOf(s.rotate, s.flip, s.mirror)))
        .arg(s.paletteOffset)
        .arg(s.initialDelay)
        .arg(s.repeatDelay)
        .arg(s.startFrame)
        .arg(s.name);
}

// One changed place with the keys its old and new value show.
struct Change
{
    Place place;
    QString before; // empty: absent
    QString after;
    QSet<quint32> tileKeys;
    QSet<quint32> spriteKeys;
};

class PlaceDiff
{
public:
    PlaceDiff(const View& a, const View& b, const std::function<QString(const QUuid&)>& nameOf)
        : _a(a)
        , _b(b)
        , _nameOf(nameOf)
    { }

    QList<Change> run()
    {
        if (_a.tileKeys != _b.tileKeys)
            add(Place(TileOrder), keyList(_a.tileKeys), keyList(_b.tileKeys), {}, {});
        if (_a.spriteKeys != _b.spriteKeys)
            add(Place(SpriteOrder), keyList(_a.spriteKeys), keyList(_b.spriteKeys), {}, {});
        images(_a.tileKeys, _b.tileKeys, TileImage);
        images(_a.spriteKeys, _b.spriteKeys, SpriteImage);
        QList<QUuid> mapIds = _a.mapIds;
        for (const QUuid& id : _b.mapIds) {
            if (!mapIds.contains(id))
                mapIds.append(id);
        }
        for (const QUuid& id : mapIds)
            map(id);
        for (const QUuid& id : _a.blockIds)
            frames(id, _a.blocks.value(id), _b.blocks.value(id), true);
        for (const QUuid& id : _a.animationIds)
            frames(id, _a.animations.value(id), _b.animations.value(id), false);
        return _changes;
    }

private:
    static QString keyList(const QList<quint32>& keys)
    {
        QStringList text;
        for (quint32 key : keys)
            text << QString::number(key);
        return text.join(' ');
    }

    void add(const Place& place, const QString& before, const QString& after, const QSet<quint32>& tileKeys,
             const QSet<quint32>& spriteKeys)
    {
        _changes.append({ place, before, after, tileKeys, spriteKeys });
    }

    void images(const QList<quint32>& a, const QList<quint32>& b, int kind)
    {
        const bool tiles = kind == TileImage;
        if (a == b) {
            bool same = true;
            for (quint32 key : a)
                same = same
                    && (tiles ? _a.tilePictures.value(key) == _b.tilePictures.value(key)
                              : _a.spritePictures.value(key) == _b.spritePictures.value(key));
            if (same)
                return;
        }
        QSet<quint32> keys(a.cbegin(), a.cend());
        keys.unite(QSet<quint32>(b.cbegin(), b.cend()));
        QList<quint32> sorted(keys.cbegin(), keys.cend());
        std::sort(sorted.begin(), sorted.end());
        for (quint32 key : sorted) {
            const QString before = imageValue(_a, key, tiles);
            const QString after = imageValue(_b, key, tiles);
            if (before != after) {
                Place place { kind };
                place.key = key;
                add(place, before, after, tiles ? QSet<quint32> { key } : QSet<quint32>(),
                    tiles ? QSet<quint32>() : QSet<quint32> { key });
            }
        }
    }

    static QString imageValue(const View& view, quint32 key, bool tiles)
    {
        if (tiles) {
            const auto found = view.tilePictures.constFind(key);
            return found == view.tilePictures.cend()
                ? QString()
                : QStringLiteral("picture #%1 offset %2").arg(found->first).arg(found->second);
        }
        const auto found = view.spritePictures.constFind(key);
        return found == view.spritePictures.cend() ? QString() : QStringLiteral("picture #%1").arg(*found);
    }

    // Whether two cells show the same: cellValue without the text.
    static bool sameIdentity(const CellView* p, const CellView* q, bool mapCell)
    {
        if (!p || !q)
            return !p && !q;
        if (mapCell && (!p->visible || !q->visible))
            return p->visible == q->visible;
        return p->inRange == q->inRange && (p->inRange ? p->key == q->key : p->number == q->number)
            && p->offset == q->offset && p->turns == q->turns;
    }

    static QSet<quint32> keysOf(const CellView* cell, bool mapCell)
    {
        if (!cell || !cell->inRange || (mapCell && !cell->visible))
            return {};
        return { cell->key };
    }

    void map(const QUuid& id)
    {
        const auto fa = _a.maps.constFind(id);
        const auto fb = _b.maps.constFind(id);
        const MapView empty;
        const MapView& a = fa == _a.maps.cend() ? empty : fa.value();
        const MapView& b = fb == _b.maps.cend() ? empty : fb.value();
        if (a.layerSize[0] != b.layerSize[0] || fa == _a.maps.cend() || fb == _b.maps.cend()) {
            Place place { MapSize, id };
            add(place, sizeText(fa == _a.maps.cend(), a.layerSize[0]), sizeText(fb == _b.maps.cend(), b.layerSize[0]),
                {}, {});
        }
        for (int l = 0; l < 2; ++l) {
            if (a.layerSize[l] == b.layerSize[l] && a.origin == b.origin) {
                const CellView* p = a.layers[l].constData();
                const CellView* q = b.layers[l].constData();
                const qsizetype count = a.layers[l].size();
                qsizetype i = 0;
                while (i < count && sameIdentity(p + i, q + i, true))
                    ++i;
                if (i == count)
                    continue;
            }
            const QRect places = a.placeRect(l).united(b.placeRect(l));
            for (int y = places.top(); y <= places.bottom(); ++y) {
                for (int x = places.left(); x <= places.right(); ++x) {
                    const CellView* p = a.placeCell(l, x, y);
                    const CellView* q = b.placeCell(l, x, y);
                    if (sameIdentity(p, q, true))
                        continue;
                    const QString before = p ? cellValue(*p, true) : QString();
                    const QString after = q ? cellValue(*q, true) : QString();
                    if (before == after)
                        continue;
                    Place place { MapCell, id, l, x, y };
                    QSet<quint32> keys = keysOf(p, true);
                    keys.unite(keysOf(q, true));
                    add(place, before, after, keys, {});
                }
            }
        }
        if (samePlacements(a.placements, b.placements) && samePlaced(a.sprites, b.sprites))
            return;
        QHash<QString, int> counts[2];
        for (const PlacementView& p : a.placements)
            ++counts[0][placementItem(p, a.origin, _nameOf)];
        for (const PlacementView& p : b.placements)
            ++counts[1][placementItem(p, b.origin, _nameOf)];
        multiset(id, Placement, counts, {});
        QHash<QString, int> sprites[2];
        QHash<QString, quint32> shown;
        for (const PlacedView& p : a.sprites) {
            ++sprites[0][placedItem(p, a.origin)];
            shown.insert(placedItem(p, a.origin),
                         p.shown.inRange && p.sprite.animation.isNull() ? p.shown.key : 0);
        }
        for (const PlacedView& p : b.sprites) {
            ++sprites[1][placedItem(p, b.origin)];
            shown.insert(placedItem(p, b.origin),
                         p.shown.inRange && p.sprite.animation.isNull() ? p.shown.key : 0);
        }
        multiset(id, PlacedSprite, sprites, shown);
    }

    static bool samePlacements(const QList<PlacementView>& a, const QList<PlacementView>& b)
    {
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            if (a[i].block != b[i].block || a[i].area != b[i].area || a[i].initialDelay != b[i].initialDelay
                || a[i].repeatDelay != b[i].repeatDelay || a[i].startFrame != b[i].startFrame)
                return false;
        }
        return true;
    }

    static bool samePlaced(const QList<PlacedView>& a, const QList<PlacedView>& b)
    {
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            Map::PlacedSprite x = a[i].sprite;
            Map::PlacedSprite y = b[i].sprite;
            x.sprite = y.sprite = 0;
            if (x != y || !sameIdentity(&a[i].shown, &b[i].shown, false))
                return false;
        }
        return true;
    }

    static QString sizeText(bool absent, const QSize& size)
    {
        return absent ? QString() : QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    }

    void multiset(const QUuid& id, int kind, const QHash<QString, int> counts[2], const QHash<QString, quint32>& shown)
    {
        QStringList items = counts[0].keys();
        for (const QString& item : counts[1].keys()) {
            if (!counts[0].contains(item))
                items.append(item);
        }
        std::sort(items.begin(), items.end());
        for (const QString& item : items) {
            const int before = counts[0].value(item);
            const int after = counts[1].value(item);
            if (before == after)
                continue;
            Place place { kind, id };
            place.item = item;
            const quint32 key = shown.value(item);
            add(place, countText(before), countText(after), {}, key ? QSet<quint32> { key } : QSet<quint32>());
        }
    }

    static QString countText(int count) { return count ? QStringLiteral("%1 placed").arg(count) : QString(); }

    void frames(const QUuid& id, const AnimationView& a, const AnimationView& b, bool tiles)
    {
        if (a.size != b.size || a.delay != b.delay || a.type != b.type || a.frames.size() != b.frames.size())
            add(Place(AnimationShape, id), shapeText(a), shapeText(b), {}, {});
        const int frameCount = int(std::max(a.frames.size(), b.frames.size()));
        for (int f = 0; f < frameCount; ++f) {
            const QList<CellView> none;
            const QList<CellView>& p = f < a.frames.size() ? a.frames[f] : none;
            const QList<CellView>& q = f < b.frames.size() ? b.frames[f] : none;
            const int width = std::max(1, f < a.frameSizes.size() ? a.frameSizes[f].width()
                                                                  : b.frameSizes.value(f).width());
            for (int i = 0; i < std::max(p.size(), q.size()); ++i) {
                if (sameIdentity(i < p.size() ? &p[i] : nullptr, i < q.size() ? &q[i] : nullptr, false))
                    continue;
                const QString before = i < p.size() ? cellValue(p[i], false) : QString();
                const QString after = i < q.size() ? cellValue(q[i], false) : QString();
                if (before == after)
                    continue;
                Place place { FrameCell, id, f, int(i % width), int(i / width) };
                QSet<quint32> keys = keysOf(i < p.size() ? &p[i] : nullptr, false);
                keys.unite(keysOf(i < q.size() ? &q[i] : nullptr, false));
                add(place, before, after, tiles ? keys : QSet<quint32>(), tiles ? QSet<quint32>() : keys);
            }
        }
    }

    static QString shapeText(const AnimationView& a)
    {
        return QStringLiteral("%1x%2 delay %3 type %4 frames %5")
            .arg(a.size.width())
            .arg(a.size.height())
            .arg(a.delay)
            .arg(a.type)
            .arg(a.frames.size());
    }

    const View& _a;
    const View& _b;
    std::function<QString(const QUuid&)> _nameOf;
    QList<Change> _changes;
};

// The value of one place in a view, as PlaceDiff gives it.
QString placeValue(const View& view, const Place& place, const std::function<QString(const QUuid&)>& nameOf)
{
    // The diff against an empty view names every place the view has with
    // its value; only the one place is wanted, so look it up directly.
    switch (place.kind) {
    case TileOrder:
    case SpriteOrder: {
        QStringList text;
        for (quint32 key : place.kind == TileOrder ? view.tileKeys : view.spriteKeys)
            text << QString::number(key);
        return text.join(' ');
    }
    case TileImage: {
        const auto found = view.tilePictures.constFind(place.key);
        return found == view.tilePictures.cend()
            ? QString()
            : QStringLiteral("picture #%1 offset %2").arg(found->first).arg(found->second);
    }
    case SpriteImage: {
        const auto found = view.spritePictures.constFind(place.key);
        return found == view.spritePictures.cend() ? QString() : QStringLiteral("picture #%1").arg(*found);
    }
    case MapSize: {
        const auto found = view.maps.constFind(place.document);
        return found == view.maps.cend()
            ? QString()
            : QStringLiteral("%1x%2").arg(found->layerSize[0].width()).arg(found->layerSize[0].height());
    }
    case MapCell: {
        const auto found = view.maps.constFind(place.document);
        const CellView* cell
            = found == view.maps.cend() ? nullptr : found->placeCell(place.layer, place.x, place.y);
        return cell ? cellValue(*cell, true) : QString();
    }
    case Placement:
    case PlacedSprite: {
        const auto found = view.maps.constFind(place.document);
        if (found == view.maps.cend())
            return QString();
        int count = 0;
        if (place.kind == Placement) {
            for (const PlacementView& p : found->placements)
                count += placementItem(p, found->origin, nameOf) == place.item;
        } else {
            for (const PlacedView& p : found->sprites)
                count += placedItem(p, found->origin) == place.item;
        }
        return count ? QStringLiteral("%1 placed").arg(count) : QString();
    }
    case AnimationShape:
    case FrameCell: {
        const AnimationView* animation = nullptr;
        if (const auto block = view.blocks.constFind(place.document); block != view.blocks.cend())
            animation = &block.value();
        else if (const auto sprites = view.animations.constFind(place.document); sprites != view.animations.cend())
            animation = &sprites.value();
        if (!animation)
            return QString();
        if (place.kind == AnimationShape)
            return QStringLiteral("%1x%2 delay %3 type %4 frames %5")
                .arg(animation->size.width())
                .arg(animation->size.height())
                .arg(animation->delay)
                .arg(animation->type)
                .arg(animation->frames.size());
        if (place.layer >= animation->frames.size())
            return QString();
        const QSize size = animation->frameSizes[place.layer];
        if (place.x >= size.width() || place.y >= size.height())
            return QString();
        return cellValue(animation->frames[place.layer][place.y * size.width() + place.x], false);
    }
    }
    return QString();
}

// ---------------------------------------------------------------------------
// Operations

enum class OpKind {
    Paint,
    PlaceBlock,
    RemoveBlock,
    PlaceSprite,
    RemovePlacedSprite,
    ResizeMap,
    MakeMap,
    BlockFrame,
    AnimationFrame,
    TilePixels,
    SpritePixels,
    MoveTile,
    InsertTile,
    DeleteTile,
    CopyTile,
    MoveSprite,
    DeleteSprite,
    AddSprite,
    PlaceEqualSprite,
    CopyCells,
    PasteCells,
    Reopen,
    Undo,
    Redo
};

// One operation with every choice made, so that a shortened sequence replays
// it: numbers are taken modulo what the project has at the time.
struct Op
{
    OpKind kind = OpKind::Paint;
    int document = 0; // the map, or the stack to undo or redo on, by documents() index
    int front = 0; // the document in front for a recorded edit
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    int e = 0;
    int bits = 0;
    // Checked afterwards: an Undo+Redo pair on this stack, a Redo+Undo pair
    // on that one (-1: none).
    int pairUndo = -1;
    int pairRedo = -1;
};

struct Weighted
{
    OpKind kind;
    int weight;
    const char* name;
};

const QList<Weighted> kWeights {
    { OpKind::Paint, 16, "paint" },
    { OpKind::PlaceBlock, 5, "placeblock" },
    { OpKind::RemoveBlock, 3, "removeblock" },
    { OpKind::PlaceSprite, 5, "placesprite" },
    { OpKind::RemovePlacedSprite, 3, "removesprite" },
    { OpKind::ResizeMap, 3, "resize" },
    { OpKind::MakeMap, 2, "makemap" },
    { OpKind::BlockFrame, 6, "blockframe" },
    { OpKind::AnimationFrame, 4, "animframe" },
    { OpKind::TilePixels, 6, "tilepixels" },
    { OpKind::SpritePixels, 4, "spritepixels" },
    { OpKind::MoveTile, 5, "movetile" },
    { OpKind::InsertTile, 4, "inserttile" },
    { OpKind::DeleteTile, 4, "deletetile" },
    { OpKind::CopyTile, 3, "copytile" },
    { OpKind::MoveSprite, 3, "movesprite" },
    { OpKind::DeleteSprite, 2, "deletesprite" },
    { OpKind::AddSprite, 1, "addsprite" },
    { OpKind::PlaceEqualSprite, 2, "placeequal" },
    { OpKind::CopyCells, 2, "copy" },
    { OpKind::PasteCells, 3, "paste" },
    { OpKind::Reopen, 1, "reopen" },
    { OpKind::Undo, 14, "undo" },
    { OpKind::Redo, 8, "redo" },
};

// The documents whose stacks can undo (or redo), by documents() index.
QList<int> stacksThatCan(const Fixture& f, bool undo)
{
    QList<int> found;
    const QList<QUuid> ids = f.documents();
    const QHash<QUuid, QUndoStack*> stacks = f.provider.stacks();
    for (int i = 0; i < ids.size(); ++i) {
        const QUndoStack* stack = stacks.value(ids[i]);
        if (stack && (undo ? stack->canUndo() : stack->canRedo()))
            found.append(i);
    }
    return found;
}

Op generate(Random& random, const Fixture& f)
{
    const auto weightOf = [](const Weighted& w) {
        return settings.kinds.isEmpty() || settings.kinds.contains(QString::fromLatin1(w.name)) ? w.weight : 0;
    };
    int total = 0;
    int undoRedo = 0;
    for (const Weighted& w : kWeights) {
        total += weightOf(w);
        if (w.kind == OpKind::Undo || w.kind == OpKind::Redo)
            undoRedo += weightOf(w);
    }
    Op op;
    for (int attempt = 0;; ++attempt) {
        if (attempt > 1000) {
            // Nothing allowed can be made now.
            op.kind = OpKind::Undo;
            break;
        }
        int pick = random.below(total);
        for (const Weighted& w : kWeights) {
            if (pick < weightOf(w)) {
                op.kind = w.kind;
                break;
            }
            pick -= weightOf(w);
        }
        if (op.kind == OpKind::MakeMap && f.maps.size() >= kMaxMaps)
            continue;
        if (op.kind == OpKind::DeleteTile && f.tiles->tileCount() <= 8)
            continue;
        if (op.kind == OpKind::InsertTile && f.tiles->tileCount() >= 24)
            continue;
        if (op.kind == OpKind::DeleteSprite && f.bank->spriteCount() <= 2)
            continue;
        if (op.kind == OpKind::AddSprite && f.bank->spriteCount() >= 10)
            continue;
        if (op.kind == OpKind::Undo || op.kind == OpKind::Redo) {
            const QList<int> can = stacksThatCan(f, op.kind == OpKind::Undo);
            if (can.isEmpty() && total > undoRedo)
                continue;
            if (can.isEmpty())
                break;
            op.document = can[random.below(int(can.size()))];
        }
        break;
    }
    const int documents = int(f.documents().size());
    if (op.kind != OpKind::Undo && op.kind != OpKind::Redo)
        op.document = 3 + random.below(int(f.maps.size()));
    op.front = random.below(documents);
    op.a = random.below(1 << 16);
    op.b = random.below(1 << 16);
    op.c = random.below(1 << 16);
    op.d = random.below(1 << 16);
    op.e = random.below(1 << 16);
    op.bits = random.below(1 << 16);
    return op;
}

// Picks the stacks of the pair checks once the operation is made.
void choosePairs(Random& random, const Fixture& f, Op& op)
{
    const QList<int> undoable = stacksThatCan(f, true);
    op.pairUndo = undoable.isEmpty() || !random.chance(60) ? -1 : undoable[random.below(int(undoable.size()))];
    const QList<int> redoable = stacksThatCan(f, false);
    op.pairRedo = redoable.isEmpty() || !random.chance(25) ? -1 : redoable[random.below(int(redoable.size()))];
}

// ---------------------------------------------------------------------------
// A run: operations made one by one, each followed by its checks.

// One undo step as the test saw it made.
struct Step
{
    int serial = 0;
    QString label;
    QHash<Place, QPair<QString, QString>> places; // before, after
    QSet<quint32> tileKeys; // added or removed
    QSet<quint32> spriteKeys;
    QSet<QUuid> blocks; // whose frames it changed
    // The places its last undo or redo found already as it leaves them, with
    // what they showed.
    QHash<Place, QString> leftAsFound;
    // The cells its last undo or redo took away by a resize, with what they
    // showed, and the size it left each map.
    QHash<Place, QString> takenAway;
    QHash<QUuid, QString> sizeLeft;
    // The map cells its last undo or redo gave the tile owed there (what it
    // shows, and the stand-in the step put back).
    QHash<Place, QPair<QString, QString>> paid;
};

class Run
{
public:
    Run(quint64 seed, const QList<Op>& ops, bool generate, bool inOrder)
        : _seed(seed)
        , _f(seed)
        , _ops(ops)
        , _generate(generate)
        , _random(seed ^ 0xA5A5A5A5DEADBEEFull)
        , _inOrder(inOrder)
    {
        _nameOf = [this](const QUuid& id) {
            return _f.nameOf(id);
        };
    }

    // Makes the operations (or generates `count` of them) and the final
    // checks; false with failure() set on the first failed check.
    bool run(int count)
    {
        _now = captureNow();
        _first = _now;
        if (!checkRange(_now, QStringLiteral("the first project")))
            return false;
        const int total = _generate ? count : int(_ops.size());
        for (int i = 0; i < total; ++i) {
            _opIndex = i;
            UndoTest::FakeClock::advance(1000);
            Op op;
            if (_generate) {
                op = ::generate(_random, _f);
                // In order: an undo takes back the newest step of all, a redo
                // the step undone last, and an edit ends the redos.
                for (int attempt = 0; _inOrder && attempt < 100; ++attempt) {
                    if (op.kind == OpKind::Undo)
                        op.document = newestDone();
                    else if (op.kind == OpKind::Redo)
                        op.document = nextRedo();
                    if ((op.kind != OpKind::Undo && op.kind != OpKind::Redo) || op.document >= 0)
                        break;
                    op = ::generate(_random, _f);
                }
            } else {
                op = _ops[i];
                // A shortened history stays in order too.
                if (_inOrder && (op.kind == OpKind::Undo || op.kind == OpKind::Redo)) {
                    op.document = op.kind == OpKind::Undo ? newestDone() : nextRedo();
                    if (op.document < 0)
                        continue;
                }
            }
            if (!make(op))
                return recordOp(op), false;
            if (_generate)
                choosePairs(_random, _f, op);
            // In order, an Undo+Redo pair may take any stack; a Redo+Undo
            // pair only the step a redo takes next.
            if (_inOrder && op.pairRedo >= 0)
                op.pairRedo = nextRedo();
            recordOp(op);
            if (!pairs(op))
                return false;
            if ((i + 1) % kSaveEvery == 0 && !saveAndLoad())
                return false;
        }
        _opIndex = total;
        if (!saveAndLoad())
            return false;
        return finish();
    }

    const QString& failure() const { return _failure; }
    const QString& category() const { return _category; }
    const QList<Op>& ops() const { return _made; }
    const QStringList& log() const { return _log; }
    int failedAt() const { return _failedAt; }
    bool conflicted() const { return _conflicted; }

private:
    View captureNow()
    {
        Documents documents;
        documents.tileSet = _f.tiles->id();
        documents.blocks = _f.blocks->id();
        documents.bank = _f.bank->id();
        for (const QPointer<Map>& map : _f.maps)
            documents.maps.append(map->id());
        for (const QPointer<TileAnimation>& block : _f.blockList)
            documents.blockIds.append(block->id());
        documents.animation = _f.animation->id();
        _documents = documents;
        View view = capture(_f.project.get(), documents, _pictures, _nameOf);
        noteSuccessors(_now.tileKeys, view.tileKeys);
        noteSuccessors(_now.spriteKeys, view.spriteKeys);
        return view;
    }

    // The places of a tile or sprite that leaves its set show the first one
    // left: a step that finds or puts back the one gone finds or puts back
    // that one.
    void noteSuccessors(const QList<quint32>& was, const QList<quint32>& now)
    {
        if (now.isEmpty())
            return;
        // An undo or redo of a tile set step gives them the step's own first
        // tile, or the one that took its place, as the step did.
        quint32 given = _givenFirst;
        for (int step = 0; step <= _successors.size() && !now.contains(given) && !was.contains(given); ++step)
            given = _successors.value(given, given);
        if (!now.contains(given))
            given = now.first();
        for (const quint32 key : was) {
            if (!now.contains(key))
                _successors.insert(key, given);
        }
    }

    // A cell value as it reads in the view: a key gone from it as the key
    // that succeeded it, where one is still there.
    QString resolved(const QString& value, const View& view) const
    {
        static const QRegularExpression keyed(QStringLiteral("key (\\d+)"));
        const QRegularExpressionMatch match = keyed.match(value);
        if (!match.hasMatch())
            return value;
        quint32 key = match.captured(1).toUInt();
        for (int step = 0; step <= _successors.size() && !view.tileKeys.contains(key)
             && !view.spriteKeys.contains(key) && _successors.contains(key);
             ++step)
            key = _successors.value(key);
        QString result = value;
        return result.replace(match.capturedStart(1), match.capturedLength(1), QString::number(key));
    }

    bool fail(const QString& category, const QString& message)
    {
        if (_failure.isEmpty()) {
            _category = category;
            _failure = QStringLiteral("[%1] after operation %2: %3").arg(category).arg(_opIndex + 1).arg(message);
            _failedAt = _opIndex;
        }
        return false;
    }

    void recordOp(const Op& op) { _made.append(op); }

    bool checkRange(const View& view, const QString& when)
    {
        if (view.outOfRange.isEmpty())
            return true;
        return fail(QStringLiteral("range"),
                    QStringLiteral("%1: %2").arg(when, view.outOfRange.mid(0, 4).join(QStringLiteral("; "))));
    }

    // The commands on every stack, to see which an edit pushed.
    QHash<QUuid, QPair<int, QList<const QUndoCommand*>>> stackContents() const
    {
        QHash<QUuid, QPair<int, QList<const QUndoCommand*>>> contents;
        const QHash<QUuid, QUndoStack*> stacks = _f.provider.stacks();
        for (auto it = stacks.cbegin(); it != stacks.cend(); ++it) {
            QList<const QUndoCommand*> commands;
            for (int i = 0; i < it.value()->count(); ++i)
                commands.append(it.value()->command(i));
            contents.insert(it.key(), { it.value()->index(), commands });
        }
        return contents;
    }

    // An edit of a placed sprite as the log names it; `what` takes its index.
    static QString placedSpriteText(const Map* map, const QString& what, int index,
                                    const Map::PlacedSprite& placed)
    {
        return QStringLiteral("%1: %2 (%3 at (%4,%5))")
            .arg(map->name(), what.arg(index),
                 placed.animation.isNull() ? QStringLiteral("sprite %1").arg(placed.sprite)
                                           : QStringLiteral("animation"))
            .arg(placed.x)
            .arg(placed.y);
    }

    // Makes one edit through the editors' entry points; returns what it did,
    // or an empty text when it did nothing.
    QString edit(const Op& op)
    {
        Fixture& f = _f;
        const QList<QUuid> documents = f.documents();
        const QUuid front = documents[wrap(op.front, int(documents.size()))];
        Map* map = f.maps[wrap(op.document - 3, int(f.maps.size()))];
        const QString frontText = QStringLiteral(" with %1 in front").arg(f.nameOf(front));
        const int tileCount = f.tiles->tileCount();
        const int spriteCount = f.bank->spriteCount();
        const QSize size = map->tileMap()->size();
        switch (op.kind) {
        case OpKind::Paint: {
            const int tile = wrap(op.a, tileCount);
            const bool visible = op.bits & 8;
            const QRect area(wrap(op.b, size.width()), wrap(op.c, size.height()), 1 + (op.d % 3), 1 + (op.e % 2));
            const TileMap::TileData data = Editors::paintData(map, tile, op.bits & 7, visible);
            if (!Editors::mapEdit(f, map, QStringLiteral("Paint"), [&] { Editors::paintCells(map, area, data); }))
                return {};
            return visible ? QStringLiteral("%1: paint tile %2%3 over (%4,%5) %6x%7")
                                 .arg(map->name())
                                 .arg(tile)
                                 .arg(turnsText(op.bits & 7))
                                 .arg(area.x())
                                 .arg(area.y())
                                 .arg(area.width())
                                 .arg(area.height())
                           : QStringLiteral("%1: erase (%2,%3) %4x%5")
                                 .arg(map->name())
                                 .arg(area.x())
                                 .arg(area.y())
                                 .arg(area.width())
                                 .arg(area.height());
        }
        case OpKind::PlaceBlock: {
            TileAnimation* block = f.blockList[wrap(op.a, int(f.blockList.size()))];
            const QPoint at(wrap(op.b, std::max(1, size.width() - block->width() + 1)),
                            wrap(op.c, std::max(1, size.height() - block->height() + 1)));
            // A press on a placed block grabs it: blocks are placed apart.
            for (const QPointer<AnimationProperties>& placed : map->animatedBlocks()->animations()) {
                if (placed && placed->area().intersects(QRect(at, block->size())))
                    return {};
            }
            if (!Editors::mapEdit(f, map, QStringLiteral("Place Animation"),
                                  [&] { Editors::placeBlock(map, block, at); }))
                return {};
            return QStringLiteral("%1: place block %2 at (%3,%4)").arg(map->name(), block->name()).arg(at.x()).arg(at.y());
        }
        case OpKind::RemoveBlock: {
            const AnimatedBlocks::Placements& placements = map->animatedBlocks()->animations();
            if (placements.isEmpty())
                return {};
            const QPointer<AnimationProperties> placement = placements[wrap(op.a, int(placements.size()))];
            const QRect area = placement->area();
            const QString name = f.nameOf(placement->id());
            if (!Editors::mapEdit(f, map, QStringLiteral("Remove Animation"),
                                  [&] { Editors::removeBlock(map, area); }))
                return {};
            return QStringLiteral("%1: remove block %2 at (%3,%4)").arg(map->name(), name).arg(area.x()).arg(area.y());
        }
        case OpKind::PlaceSprite: {
            const bool animated = op.bits % 4 == 0;
            const int sprite = wrap(op.a, spriteCount);
            const QPoint at(wrap(op.b, size.width() * 8), wrap(op.c, size.height() * 8));
            const Map::PlacedSprite placed = Editors::placedSprite(
                f.bank, animated ? f.animation.data() : nullptr, sprite, at, (op.bits >> 2) & 7, op.d % 4);
            if (!Editors::mapEdit(f, map, QStringLiteral("Place Sprite"), [&] { map->sprites().append(placed); }))
                return {};
            return QStringLiteral("%1: place %2 at (%3,%4)")
                .arg(map->name(), animated ? QStringLiteral("animation Walk") : QStringLiteral("sprite %1").arg(sprite))
                .arg(at.x())
                .arg(at.y());
        }
        case OpKind::RemovePlacedSprite: {
            if (map->sprites().isEmpty())
                return {};
            const int index = wrap(op.a, int(map->sprites().size()));
            const Map::PlacedSprite placed = map->sprites().at(index);
            if (!Editors::mapEdit(f, map, QStringLiteral("Delete Sprite"), [&] { map->sprites().removeAt(index); }))
                return {};
            return placedSpriteText(map, QStringLiteral("delete placed sprite %1"), index, placed);
        }
        case OpKind::ResizeMap: {
            // Anchored at any of the nine places of the resize dialog.
            static const Qt::Alignment across[3] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight };
            static const Qt::Alignment down[3] = { Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom };
            static const char* const anchors[9]
                = { "top left", "top",         "top right", "left",        "centre",
                    "right",    "bottom left", "bottom",    "bottom right" };
            const int anchor = op.bits % 9;
            const QSize to(3 + op.a % 7, 3 + op.b % 5);
            if (!Editors::mapEdit(f, map, QStringLiteral("Resize Map"),
                                  [&] { map->resize(to, across[anchor % 3] | down[anchor / 3]); }))
                return {};
            return QStringLiteral("%1: resize to %2x%3 anchored %4")
                .arg(map->name())
                .arg(to.width())
                .arg(to.height())
                .arg(QLatin1String(anchors[anchor]));
        }
        case OpKind::MakeMap: {
            if (f.maps.size() >= kMaxMaps)
                return {};
            Map* made = Editors::makeMap(f, QSize(4 + op.a % 6, 3 + op.b % 5));
            // A new map is part of the first pictures as it was made.
            const View view = captureNow();
            _first.mapIds.append(made->id());
            _first.maps.insert(made->id(), view.maps.value(made->id()));
            return QStringLiteral("make %1 (%2x%3)")
                .arg(made->name())
                .arg(made->tileMap()->width())
                .arg(made->tileMap()->height());
        }
        case OpKind::BlockFrame: {
            TileAnimation* block = f.blockList[wrap(op.a, int(f.blockList.size()))];
            const int frame = wrap(op.b, block->frameCount());
            const int row = wrap(op.c, block->height());
            const int column = wrap(op.d, block->width());
            const AnimationFrame::Cell cell = frameCell(wrap(op.e, tileCount), op.bits & 31);
            if (block->frame(frame)->cell(row, column) == cell)
                return {};
            Editors::writeFrameCell(f, f.blocks->id(), block, frame, row, column, cell);
            return QStringLiteral("Blocks: %1 frame %2 cell (%3,%4) = tile %5%6")
                .arg(block->name())
                .arg(frame)
                .arg(column)
                .arg(row)
                .arg(cell.index)
                .arg(turnsText(op.bits & 7));
        }
        case OpKind::AnimationFrame: {
            SpriteAnim* animation = f.animation;
            const int frame = wrap(op.b, animation->frameCount());
            const int column = wrap(op.d, animation->width());
            const AnimationFrame::Cell cell = frameCell(wrap(op.e, spriteCount), op.bits & 31);
            if (animation->frame(frame)->cell(0, column) == cell)
                return {};
            Editors::writeFrameCell(f, f.bank->id(), animation, frame, 0, column, cell);
            return QStringLiteral("Hero: Walk frame %1 cell %2 = sprite %3%4")
                .arg(frame)
                .arg(column)
                .arg(cell.index)
                .arg(turnsText(op.bits & 7));
        }
        case OpKind::TilePixels: {
            const int index = wrap(op.a, tileCount);
            QImage image = f.tiles->tile(index)->image()->copy();
            const QRect area(op.b % 8, op.c % 8, 1 + op.d % 4, 1 + op.e % 4);
            for (int y = area.top(); y <= std::min(7, area.bottom()); ++y) {
                for (int x = area.left(); x <= std::min(7, area.right()); ++x)
                    image.scanLine(y)[x] = uchar((image.scanLine(y)[x] + 1 + op.bits % 15) & 15);
            }
            Editors::tilePixels(f, index, image);
            return QStringLiteral("Tiles: draw on tile %1").arg(index);
        }
        case OpKind::SpritePixels: {
            const int index = wrap(op.a, spriteCount);
            QImage image = f.bank->sprite(index);
            const QRect area(op.b % 16, op.c % 16, 1 + op.d % 6, 1 + op.e % 6);
            for (int y = area.top(); y <= std::min(15, area.bottom()); ++y) {
                for (int x = area.left(); x <= std::min(15, area.right()); ++x)
                    image.scanLine(y)[x] = uchar(image.scanLine(y)[x] + 1 + op.bits % 200);
            }
            Editors::spritePixels(f, index, image);
            return QStringLiteral("Hero: draw on sprite %1").arg(index);
        }
        case OpKind::MoveTile: {
            const int from = wrap(op.a, tileCount);
            const int to = wrap(op.b, tileCount);
            if (from == to)
                return {};
            Editors::moveTile(f, front, from, to);
            return QStringLiteral("move tile %1 to %2%3").arg(from).arg(to).arg(frontText);
        }
        case OpKind::InsertTile: {
            const int at = wrap(op.a, tileCount + 1);
            Editors::insertTile(f, front, at);
            return QStringLiteral("insert tile at %1%2").arg(at).arg(frontText);
        }
        case OpKind::DeleteTile: {
            if (tileCount <= 1)
                return {};
            const int at = wrap(op.a, tileCount);
            Editors::deleteTile(f, front, at);
            return QStringLiteral("delete tile %1%2").arg(at).arg(frontText);
        }
        case OpKind::CopyTile: {
            const int from = wrap(op.a, tileCount);
            const int to = wrap(op.b, tileCount);
            if (from == to)
                return {};
            Editors::copyTile(f, front, from, to);
            return QStringLiteral("copy tile %1 onto %2%3").arg(from).arg(to).arg(frontText);
        }
        case OpKind::MoveSprite: {
            const int from = wrap(op.a, spriteCount);
            const int to = wrap(op.b, spriteCount);
            if (from == to)
                return {};
            Editors::moveSprite(f, from, to);
            return QStringLiteral("Hero: move sprite %1 to %2").arg(from).arg(to);
        }
        case OpKind::DeleteSprite: {
            if (spriteCount <= 1)
                return {};
            const int at = wrap(op.a, spriteCount);
            Editors::deleteSprite(f, at);
            return QStringLiteral("Hero: delete sprite %1").arg(at);
        }
        case OpKind::AddSprite:
            Editors::addSprite(f);
            return QStringLiteral("Hero: add sprite");
        case OpKind::PlaceEqualSprite: {
            // The same sprite again at the same pixel with the same flips.
            if (map->sprites().isEmpty())
                return {};
            const int index = wrap(op.a, int(map->sprites().size()));
            const Map::PlacedSprite placed = map->sprites().at(index);
            if (!Editors::mapEdit(f, map, QStringLiteral("Place Sprite"),
                                  [&] { map->sprites().append(placed); }))
                return {};
            return placedSpriteText(map, QStringLiteral("place placed sprite %1 again"), index, placed);
        }
        case OpKind::PasteCells: {
            // PasteTool: the block's top left cell anywhere it still
            // touches the map.
            if (!_copied.data)
                return {};
            const QSize block = _copied.size;
            const QPoint at(wrap(op.b, size.width() + block.width() - 1) - block.width() + 1,
                            wrap(op.c, size.height() + block.height() - 1) - block.height() + 1);
            _pasted = { map->id(), at };
            if (!Editors::mapEdit(f, map, QStringLiteral("Paste"),
                                  [&] { map->tileMap()->paste(at, _copied.data.get()); }))
                return {};
            return QStringLiteral("%1: paste at (%2,%3)").arg(map->name()).arg(at.x()).arg(at.y());
        }
        case OpKind::CopyCells:
        case OpKind::Reopen:
        case OpKind::Undo:
        case OpKind::Redo:
            break;
        }
        return {};
    }

    // MapGrid::copySelection: the cells of a selection, with the tile keys
    // that let a paste find their tiles however they were renumbered since.
    bool copyCells(const Op& op)
    {
        Map* map = _f.maps[wrap(op.document - 3, int(_f.maps.size()))];
        const TileMap* layer = map->tileMap();
        const QRect area
            = QRect(wrap(op.b, layer->width()), wrap(op.c, layer->height()), 1 + op.d % 4, 1 + op.e % 3)
                  .intersected(QRect(QPoint(0, 0), layer->size()));
        _copied.data = std::make_unique<QMimeData>();
        _copied.data->setData(QString::fromLatin1(TileMap::MimeType), layer->cellData(area));
        _copied.data->setData(QString::fromLatin1(TileMap::KeysMimeType), layer->tileKeyData());
        _copied.size = area.size();
        _copied.cells.clear();
        const MapView& view = _now.maps[map->id()];
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                _copied.cells.append(*view.cell(0, x, y));
        }
        _copied.tilePictures = _now.tilePictures;
        _log << QStringLiteral("%1: copy (%2,%3) %4x%5")
                    .arg(map->name())
                    .arg(area.x())
                    .arg(area.y())
                    .arg(area.width())
                    .arg(area.height());
        return true;
    }

    // The cells a paste wrote show the copied tiles, with the copied
    // offsets, flips and visibility; a tile gone from the set since the
    // copy cannot be shown.
    bool checkPasted()
    {
        if (!_pasted)
            return true;
        const auto [id, at] = *_pasted;
        _pasted.reset();
        const MapView& map = _now.maps[id];
        for (int i = 0; i < _copied.cells.size(); ++i) {
            const QPoint cell = at + QPoint(i % _copied.size.width(), i / _copied.size.width());
            const CellView* is = map.cell(0, cell.x(), cell.y());
            const CellView& was = _copied.cells[i];
            if (!is || (was.visible && !_now.tileKeys.contains(was.key)))
                continue;
            const bool alike = was.visible
                ? is->visible && is->key == was.key && is->offset == was.offset && is->turns == was.turns
                : !is->visible;
            if (!alike)
                return fail(QStringLiteral("paste"),
                            QStringLiteral("%1 tile layer cell (%2,%3) shows %4 instead of the copied %5")
                                .arg(_f.nameOf(id))
                                .arg(cell.x())
                                .arg(cell.y())
                                .arg(mapCellPicture(_now, is), copiedText(was)));
        }
        return true;
    }

    QString copiedText(const CellView& cell) const
    {
        if (!cell.visible)
            return QStringLiteral("hidden cell");
        const int number = int(_now.tileKeys.indexOf(cell.key));
        const bool drawnSince = _copied.tilePictures.value(cell.key) != _now.tilePictures.value(cell.key);
        return QStringLiteral("tile key %1 (now tile %2%3) offset %4%5")
            .arg(cell.key)
            .arg(number)
            .arg(drawnSince ? QStringLiteral(", drawn on since") : QString())
            .arg(cell.offset)
            .arg(turnsText(cell.turns));
    }

    // File > Close and Open: the history starts again from the project as
    // it was saved, which shows what it showed, its tiles under the same
    // keys (cells copied before paste the same tiles after).
    bool reopen()
    {
        const View before = _now;
        _log << QStringLiteral("-- save, close and open the project again");
        QString error;
        if (!_f.reopen(&error))
            return fail(QStringLiteral("reopen"), error);
        _steps.clear();
        _undoneSinceEdit.clear();
        _owed.clear();
        _now = captureNow();
        _successors.clear();
        if (!checkRange(_now, QStringLiteral("the project opened again")))
            return false;
        const QStringList differences = pictureDifferences(before, _now, _nameOf, true);
        if (!differences.isEmpty())
            return fail(QStringLiteral("reopen"),
                        QStringLiteral("the project opened again shows %1")
                            .arg(differences.mid(0, 4).join(QStringLiteral("; "))));
        if (before.tileKeys != _now.tileKeys)
            return fail(QStringLiteral("reopen"), QStringLiteral("the tiles came back under other keys"));
        _first = _now;
        return true;
    }

    bool make(const Op& op)
    {
        if (op.kind == OpKind::Undo || op.kind == OpKind::Redo) {
            const QList<QUuid> documents = _f.documents();
            const QUuid id = documents[wrap(op.document, int(documents.size()))];
            QUndoStack* stack = _f.stackOf(id);
            const bool undo = op.kind == OpKind::Undo;
            if (!stack || !(undo ? stack->canUndo() : stack->canRedo())) {
                _log << QStringLiteral("(nothing to %1 in %2)").arg(undo ? "undo" : "redo", _f.nameOf(id));
                return true;
            }
            _log << QStringLiteral("%1 in %2: %3").arg(undo ? "Undo" : "Redo", _f.nameOf(id), labelOf(stack, undo));
            const QUndoCommand* command = stack->command(undo ? stack->index() - 1 : stack->index());
            if (!apply(stack, undo, QString()))
                return false;
            if (undo)
                _undoneSinceEdit.append(command);
            else
                _undoneSinceEdit.removeAll(command);
            return true;
        }

        if (op.kind == OpKind::CopyCells)
            return copyCells(op);
        if (op.kind == OpKind::Reopen)
            return reopen();
        const auto stacksBefore = stackContents();
        const View before = _now;
        const QString text = edit(op);
        if (!text.isEmpty())
            _undoneSinceEdit.clear();
        if (text.isEmpty()) {
            _log << QStringLiteral("(an edit that changed nothing)");
            _now = captureNow();
            return checkRange(_now, QStringLiteral("after nothing")) && checkPasted();
        }
        _log << text;
        _now = captureNow();
        if (!checkRange(_now, text) || !checkPasted())
            return false;

        // The commands the edit pushed; each step's places are what the edit
        // changed.
        const auto stacksAfter = stackContents();
        QList<const QUndoCommand*> pushed;
        for (auto it = stacksAfter.cbegin(); it != stacksAfter.cend(); ++it) {
            const auto was = stacksBefore.value(it.key());
            if (it.value() != was && it.value().first > 0)
                pushed.append(it.value().second.at(it.value().first - 1));
        }
        // Steps whose commands are gone (a push drops the undone ones).
        QSet<const QUndoCommand*> live;
        for (const auto& contents : stacksAfter) {
            for (const QUndoCommand* command : contents.second)
                live.insert(command);
        }
        for (auto it = _steps.begin(); it != _steps.end();) {
            if (live.contains(it.key()))
                ++it;
            else
                it = _steps.erase(it);
        }
        const QList<Change> changes = PlaceDiff(before, _now, _nameOf).run();
        if (op.kind == OpKind::MakeMap)
            return true;
        if (pushed.isEmpty()) {
            if (changes.isEmpty())
                return true;
            return fail(QStringLiteral("no step"),
                        QStringLiteral("'%1' changed %2 but left no undo step").arg(text, describe(changes.first().place)));
        }
        Step step;
        step.serial = ++_serial;
        step.label = QStringLiteral("'%1' (operation %2)").arg(text).arg(_opIndex + 1);
        for (const Change& change : changes) {
            step.places.insert(change.place, { change.before, change.after });
            if ((change.place.kind == FrameCell || change.place.kind == AnimationShape)
                && _now.blocks.contains(change.place.document))
                step.blocks.insert(change.place.document);
        }
        const QSet<quint32> tilesBefore(before.tileKeys.cbegin(), before.tileKeys.cend());
        const QSet<quint32> tilesAfter(_now.tileKeys.cbegin(), _now.tileKeys.cend());
        step.tileKeys = (tilesBefore - tilesAfter) + (tilesAfter - tilesBefore);
        const QSet<quint32> spritesBefore(before.spriteKeys.cbegin(), before.spriteKeys.cend());
        const QSet<quint32> spritesAfter(_now.spriteKeys.cbegin(), _now.spriteKeys.cend());
        step.spriteKeys = (spritesBefore - spritesAfter) + (spritesAfter - spritesBefore);
        for (const QUndoCommand* command : pushed)
            _steps.insert(command, step);
        return true;
    }

    // The document whose stack holds the newest step done, or -1.
    int newestDone() const
    {
        const QList<QUuid> documents = _f.documents();
        int found = -1;
        int newest = 0;
        for (int i = 0; i < documents.size(); ++i) {
            const QUndoStack* stack = _f.stackOf(documents[i]);
            if (!stack || stack->index() == 0)
                continue;
            const int serial = _steps.value(stack->command(stack->index() - 1)).serial;
            if (found < 0 || serial > newest) {
                found = i;
                newest = serial;
            }
        }
        return found;
    }

    // The document whose stack redoes the step undone last since the last
    // edit, or -1.
    int nextRedo() const
    {
        if (_undoneSinceEdit.isEmpty())
            return -1;
        const QList<QUuid> documents = _f.documents();
        for (int i = 0; i < documents.size(); ++i) {
            const QUndoStack* stack = _f.stackOf(documents[i]);
            if (stack && stack->canRedo() && stack->command(stack->index()) == _undoneSinceEdit.last())
                return i;
        }
        return -1;
    }

    QString labelOf(QUndoStack* stack, bool undo) const
    {
        const QUndoCommand* command = stack->command(undo ? stack->index() - 1 : stack->index());
        const auto found = _steps.constFind(command);
        return found == _steps.cend() ? QStringLiteral("an unknown step") : found->label;
    }

    QString describe(const Place& place) const
    {
        switch (place.kind) {
        case MapSize:
            return QStringLiteral("the size of %1").arg(_f.nameOf(place.document));
        case MapCell: {
            // Counted from the map's origin; where it lies now, when that
            // differs.
            const QPoint at = QPoint(place.x, place.y) + _now.maps.value(place.document).origin;
            const QString now = at == QPoint(place.x, place.y)
                ? QString()
                : QStringLiteral(" (now at (%1,%2))").arg(at.x()).arg(at.y());
            return QStringLiteral("%1 %2 layer cell (%3,%4)%5")
                .arg(_f.nameOf(place.document), place.layer == 0 ? "tile" : "object")
                .arg(place.x)
                .arg(place.y)
                .arg(now);
        }
        case Placement:
            return QStringLiteral("%1 placed block [%2]").arg(_f.nameOf(place.document), place.item);
        case PlacedSprite:
            return QStringLiteral("%1 placed sprite [%2]").arg(_f.nameOf(place.document), place.item);
        case AnimationShape:
            return QStringLiteral("the shape of %1").arg(_f.nameOf(place.document));
        case FrameCell:
            return QStringLiteral("%1 frame %2 cell (%3,%4)")
                .arg(_f.nameOf(place.document))
                .arg(place.layer)
                .arg(place.x)
                .arg(place.y);
        case TileImage: {
            const int now = int(_now.tileKeys.indexOf(place.key));
            return QStringLiteral("the picture of tile key %1 (%2)")
                .arg(place.key)
                .arg(now >= 0 ? QStringLiteral("now tile %1").arg(now) : QStringLiteral("not in the set now"));
        }
        case TileOrder:
            return QStringLiteral("the tile order");
        case SpriteImage: {
            const int now = int(_now.spriteKeys.indexOf(place.key));
            return QStringLiteral("the picture of sprite key %1 (%2)")
                .arg(place.key)
                .arg(now >= 0 ? QStringLiteral("now sprite %1").arg(now) : QStringLiteral("not in the bank now"));
        }
        case SpriteOrder:
            return QStringLiteral("the sprite order");
        }
        return QString();
    }

    static QString shown(const QString& value) { return value.isEmpty() ? QStringLiteral("nothing") : value; }

    // Whether a place changed by an undo or redo of the step may change
    // although the step's making did not change it: it shows a tile or
    // sprite the step adds or removes (the cells of a deleted tile, a
    // sprite placed with an inserted one since), or it is an object layer
    // cell under a placement of a block whose frames the step changes (every
    // placement of a block redraws, also one placed since).
    bool excused(const Step& step, const Change& change, const View& before, const View& after) const
    {
        if (change.tileKeys.intersects(step.tileKeys) || change.spriteKeys.intersects(step.spriteKeys))
            return true;
        if (change.place.kind == TileOrder || change.place.kind == SpriteOrder)
            return false;
        // A step that resizes the map drops the placed sprites that no
        // longer lie on it, whenever they were placed.
        if (change.place.kind == PlacedSprite && step.places.contains(Place(MapSize, change.place.document))
            && offMap(change.place.item, after.maps.value(change.place.document)))
            return true;
        // A placement the step adds or removes draws its block's first frame
        // as it is now, or takes its cells with it.
        if (change.place.kind == MapCell && change.place.layer == 1) {
            for (const View* view : { &before, &after }) {
                const auto map = view->maps.constFind(change.place.document);
                if (map == view->maps.cend())
                    continue;
                for (const PlacementView& placement : map->placements) {
                    if (!placement.area.contains(QPoint(change.place.x, change.place.y) + map->origin))
                        continue;
                    Place own { Placement, change.place.document };
                    own.item = placementItem(placement, map->origin, _nameOf);
                    if (step.places.contains(own))
                        return true;
                }
            }
        }
        if (change.place.kind == MapCell && change.place.layer == 1 && !step.blocks.isEmpty()) {
            for (const View* view : { &before, &after }) {
                const auto map = view->maps.constFind(change.place.document);
                if (map == view->maps.cend())
                    continue;
                for (const PlacementView& placement : map->placements) {
                    if (step.blocks.contains(placement.block)
                        && placement.area.contains(QPoint(change.place.x, change.place.y) + map->origin))
                        return true;
                }
            }
        }
        return false;
    }

    // Whether a placed sprite (placedItem) lies off the map.
    static bool offMap(const QString& item, const MapView& map)
    {
        static const QRegularExpression at(QStringLiteral(" at \\((-?\\d+),(-?\\d+)\\)"));
        const QRegularExpressionMatch found = at.match(item);
        if (!found.hasMatch())
            return false;
        const QPoint pixel = QPoint(found.captured(1).toInt(), found.captured(2).toInt())
            + map.origin * TileMap::CellPixels;
        return !QRect(QPoint(), map.layerSize[0] * TileMap::CellPixels).contains(pixel);
    }

    // Whether an object layer cell shows, under a placement, its block's first
    // frame as it is now: a block placed again by an undo or redo is drawn
    // from its frames, as it is when the project is opened again.
    bool showsPlacedFrame(const Place& place, const QString& value) const
    {
        return showsPlacedFrame(_now, place, value);
    }
    static bool showsPlacedFrame(const View& view, const Place& place, const QString& value)
    {
        if (place.kind != MapCell || place.layer != 1)
            return false;
        const auto map = view.maps.constFind(place.document);
        if (map == view.maps.cend())
            return false;
        for (const PlacementView& placement : map->placements) {
            const QPoint at = QPoint(place.x, place.y) + map->origin;
            if (!placement.area.contains(at))
                continue;
            const auto block = view.blocks.constFind(placement.block);
            if (block == view.blocks.cend() || block->frames.isEmpty() || block->frameSizes.isEmpty())
                continue;
            const QSize size = block->frameSizes.first();
            const int column = at.x() - placement.area.x();
            const int row = at.y() - placement.area.y();
            if (column >= size.width() || row >= size.height())
                continue;
            CellView cell = block->frames.first().at(row * size.width() + column);
            cell.visible = true;
            if (cellValue(cell, true) == value)
                return true;
        }
        return false;
    }

    // Whether a place value names a tile or sprite key the view no longer has.
    // Keys the step itself adds or removes (when given) do not count.
    static bool namesGone(const QString& value, const View& view, const Step* step = nullptr)
    {
        static const QRegularExpression keyed(QStringLiteral("key (\\d+)"));
        for (auto match = keyed.globalMatch(value); match.hasNext();) {
            const quint32 key = match.next().captured(1).toUInt();
            if (step && (step->tileKeys.contains(key) || step->spriteKeys.contains(key)))
                continue;
            if (!view.tileKeys.contains(key) && !view.spriteKeys.contains(key))
                return true;
        }
        return false;
    }

    // Whether a placement of one of the blocks covers the object layer cell.
    static bool placedBy(const View& view, const Place& place, const QSet<QUuid>& blocks)
    {
        const auto map = view.maps.constFind(place.document);
        if (map == view.maps.cend())
            return false;
        for (const PlacementView& placement : map->placements) {
            if (blocks.contains(placement.block)
                && placement.area.contains(QPoint(place.x, place.y) + map->origin))
                return true;
        }
        return false;
    }

    // Whether a place value names a sprite or tile the step adds or removes.
    static bool namesKeyOf(const QString& value, const Step& step)
    {
        static const QRegularExpression keyed(QStringLiteral("key (\\d+)"));
        for (auto match = keyed.globalMatch(value); match.hasNext();) {
            const quint32 key = match.next().captured(1).toUInt();
            if (step.tileKeys.contains(key) || step.spriteKeys.contains(key))
                return true;
        }
        return false;
    }

    // Undoes or redoes the step on top of the stack and checks that it
    // changes only its own places, and puts back exactly those still as it
    // left them. `pair` names the pair check it belongs to, if any.
    // In a pair, `changed` takes the places the first changed, and the second
    // is given them as `firstChanged`: a place the first left alone is the
    // pair check's, whatever the step once left there; `pairStart` is what
    // the places showed before the first.
    bool apply(QUndoStack* stack, bool undo, const QString& pair, QSet<Place>* changed = nullptr,
               const QSet<Place>* firstChanged = nullptr, const View* pairStart = nullptr)
    {
        const QUndoCommand* command = stack->command(undo ? stack->index() - 1 : stack->index());
        const auto found = _steps.constFind(command);
        if (found == _steps.cend())
            return fail(QStringLiteral("unknown step"),
                        QStringLiteral("the stack holds a step no edit of the test made: '%1'").arg(command->text()));
        const Step step = found.value();
        const QString what = QStringLiteral("%1%2 of %3").arg(pair, undo ? "Undo" : "Redo", step.label);

        const View before = _now;
        _givenFirst = 0;
        for (auto it = step.places.cbegin(); it != step.places.cend(); ++it) {
            if (it.key().kind == TileOrder)
                _givenFirst = (undo ? it.value().first : it.value().second).section(' ', 0, 0).toUInt();
        }
        if (undo)
            stack->undo();
        else
            stack->redo();
        _now = captureNow();
        _givenFirst = 0;
        if (!checkRange(_now, what))
            return false;

        const QList<Change> changes = PlaceDiff(before, _now, _nameOf).run();
        if (changed) {
            for (const Change& change : changes)
                changed->insert(change.place);
        }
        for (const Change& change : changes) {
            if (step.places.contains(change.place) || excused(step, change, before, _now))
                continue;
            return fail(QStringLiteral("locality"),
                        QStringLiteral("%1 changed %2 from %3 to %4, which the step did not change")
                            .arg(what, describe(change.place), shown(change.before), shown(change.after)));
        }

        // Its own places: those still as the step left them get what it found;
        // those changed since are left alone. An order changed since is
        // merged with what the step did to it, however the merge puts it.
        QHash<Place, QPair<QString, QString>> paid;
        for (auto it = step.paid.cbegin(); it != step.paid.cend(); ++it) {
            if (firstChanged && !firstChanged->contains(it.key())
                && placeValue(before, it.key(), _nameOf) == resolved(it->first, before))
                paid.insert(it.key(), it.value());
        }
        for (auto it = step.places.cbegin(); it != step.places.cend(); ++it) {
            const Place& place = it.key();
            if (firstChanged && !firstChanged->contains(place))
                continue;
            QString left = undo ? it.value().second : it.value().first;
            QString wanted = undo ? it.value().first : it.value().second;
            if (place.kind == MapCell || place.kind == FrameCell) {
                left = resolved(left, before);
                wanted = resolved(wanted, _now);
            }
            // What the step itself puts back, a pair aside: the stand-in of
            // a tile owed there gives way to the tile.
            QString stepWanted = wanted;
            // The second of a pair takes back what the first changed: a cell
            // a resize took away comes back as it was, not as the step found
            // it when it was made.
            if (firstChanged && pairStart)
                wanted = placeValue(*pairStart, place, _nameOf);
            // So does a cell the last undo or redo took away, while the map
            // keeps the size it left; one that showed another tile for a
            // tile gone then shows that tile once it is back.
            const auto taken = step.takenAway.constFind(place);
            if (taken != step.takenAway.cend()
                && placeValue(before, Place(MapSize, place.document), _nameOf)
                    == step.sizeLeft.value(place.document)) {
                wanted = resolved(*taken, _now);
                stepWanted = wanted;
            }
            const QString is = placeValue(_now, place, _nameOf);
            // A cell the last undo or redo gave its owed tile, still showing
            // it, reads as the stand-in it put back.
            const auto paidThere = step.paid.constFind(place);
            const bool showsPaid = paidThere != step.paid.cend()
                && placeValue(before, place, _nameOf) == resolved(paidThere->first, before);
            const QString was
                = showsPaid ? resolved(paidThere->second, before) : placeValue(before, place, _nameOf);
            if (showsPaid && !wanted.isEmpty() && (was != left || resolved(wanted, _now) == was)) {
                if (is != placeValue(before, place, _nameOf) && !showsPlacedFrame(place, is))
                    return fail(QStringLiteral("exact"),
                                QStringLiteral("%1 changed %2 from the tile owed there to %3")
                                    .arg(what, describe(place), shown(is)));
                paid.insert(place, paidThere.value());
                continue;
            }
            if (showsPaid)
                _owed.insert(place, paidThere.value());
            // The last undo or redo of the step found the place already as it
            // leaves it, and nothing changed it since: this one takes nothing
            // back there either, as an Undo+Redo pair must not.
            const auto kept = step.leftAsFound.constFind(place);
            if (kept != step.leftAsFound.cend() && *kept == was && is == was) {
                _conflicted = true;
                continue;
            }
            // A tile or sprite the step adds or removes comes back with the
            // pictures it had when taken away: drawings made since stay.
            if ((place.kind == TileImage && step.tileKeys.contains(place.key))
                || (place.kind == SpriteImage && step.spriteKeys.contains(place.key)))
                continue;
            // What names a tile or sprite deleted since cannot come back: the
            // place is left alone, as one changed since; a cell a resize
            // brings back shows what it can.
            if (was == left && (namesGone(wanted, _now) || namesGone(place.item, _now, &step))) {
                _conflicted = true;
                if (is != was && !was.isEmpty() && !showsPlacedFrame(place, is))
                    return fail(QStringLiteral("exact"),
                                QStringLiteral("%1 changed %2 from %3 to %4, though what it found is gone")
                                    .arg(what, describe(place), shown(was), shown(is)));
                continue;
            }
            // A placed sprite of a sprite the step takes out goes with it;
            // the step's undo brings back only those its last redo took,
            // and one removed from the map in between is no longer there
            // to take: that it stays away is what the pairs ask.
            if (place.kind == PlacedSprite && was == left && is == was && namesKeyOf(place.item, step)) {
                _conflicted = true;
                continue;
            }
            // A block edit's map cells are its placements drawn again: where
            // no placement of its blocks covers the cell now, the cell is
            // the map's, whatever it shows.
            if (place.kind == MapCell && place.layer == 1 && !step.blocks.isEmpty()
                && !placedBy(_now, place, step.blocks)) {
                _conflicted = true;
                continue;
            }
            // A cell a structure step's undo or redo could not give its tile
            // back is owed it: it shows the tile once a step puts back the
            // stand-in there.
            const auto owed = place.kind == MapCell ? _owed.constFind(place) : _owed.cend();
            if (was == left && owed != _owed.cend() && stepWanted != was
                && stepWanted == resolved(owed->second, _now) && !namesGone(owed->first, _now)) {
                wanted = owed->first;
                paid.insert(place, owed.value());
                _owed.erase(owed);
            }
            if (was == left) {
                if (is != wanted && !showsPlacedFrame(place, is))
                    return fail(QStringLiteral("exact"),
                                QStringLiteral("%1 left %2 showing %3 instead of %4")
                                    .arg(what, describe(place), shown(is), shown(wanted)));
                // A structure step that gives the cell the owed tile itself
                // settles what was owed there.
                const auto settled = place.kind == MapCell && !step.tileKeys.isEmpty() ? _owed.constFind(place)
                                                                                        : _owed.cend();
                if (settled != _owed.cend() && is == resolved(settled->first, _now))
                    _owed.erase(settled);
                continue;
            }
            _conflicted = true;
            // What the step puts back and leaves, as it recorded them.
            const QPair<QString, QString> owedHere
                = undo ? it.value() : qMakePair(it.value().second, it.value().first);
            if (place.kind == MapCell && !was.isEmpty() && namesKeyOf(owedHere.first, step)
                && !step.leftAsFound.contains(place))
                _owed.insert(place, owedHere);
            if (is == was || place.kind == TileOrder || place.kind == SpriteOrder)
                continue;
            Change change { place, was, is, {}, {} };
            for (const Change& c : changes) {
                if (c.place == place)
                    change = c;
            }
            // A cell the step's resize takes away goes however it was changed.
            const bool resizedAway = is.isEmpty() && place.kind == MapCell
                && step.places.contains(Place(MapSize, place.document));
            // A placed block's cells show its first frame as it is, and go
            // with the placement.
            const bool placedFrame = showsPlacedFrame(place, is) || showsPlacedFrame(before, place, was);
            if (!excused(step, change, before, _now) && !placedFrame && !resizedAway)
                return fail(QStringLiteral("exact"),
                            QStringLiteral("%1 changed %2 from %3 to %4, though it was changed since the step "
                                           "(the step left %5)")
                                .arg(what, describe(place), shown(was), shown(is), shown(left)));
        }
        Step& stored = _steps[command];
        stored.paid = paid;
        stored.leftAsFound.clear();
        stored.takenAway.clear();
        stored.sizeLeft.clear();
        for (auto it = step.places.cbegin(); it != step.places.cend(); ++it) {
            const QString was = placeValue(before, it.key(), _nameOf);
            const QString is = placeValue(_now, it.key(), _nameOf);
            if (was == is)
                stored.leftAsFound.insert(it.key(), was);
            // A cell taken away still showing the step's own value for it,
            // read through the tiles gone then, is kept as that value.
            const QString own = undo ? it.value().second : it.value().first;
            if (it.key().kind == MapCell && !was.isEmpty() && is.isEmpty())
                stored.takenAway.insert(it.key(), !own.isEmpty() && resolved(own, before) == was ? own : was);
            if (it.key().kind == MapSize)
                stored.sizeLeft.insert(it.key().document, is);
        }
        return true;
    }

    bool pairs(const Op& op)
    {
        const QList<QUuid> documents = _f.documents();
        for (const bool undoFirst : { true, false }) {
            const int index = undoFirst ? op.pairUndo : op.pairRedo;
            if (index < 0)
                continue;
            const QUuid id = documents[wrap(index, int(documents.size()))];
            QUndoStack* stack = _f.stackOf(id);
            if (!stack || !(undoFirst ? stack->canUndo() : stack->canRedo()))
                continue;
            const View start = _now;
            const QString pair = QStringLiteral("%1 pair in %2: ").arg(undoFirst ? "Undo+Redo" : "Redo+Undo", _f.nameOf(id));
            const QString label = labelOf(stack, undoFirst);
            _log << QStringLiteral("  (check: %1%2)").arg(pair, label);
            QSet<Place> changed;
            if (!apply(stack, undoFirst, pair, &changed) || !apply(stack, !undoFirst, pair, nullptr, &changed, &start))
                return false;
            const QStringList differences = pictureDifferences(start, _now, _nameOf);
            if (!differences.isEmpty())
                return fail(QStringLiteral("pair"),
                            QStringLiteral("%1%2 changed the pictures: %3")
                                .arg(pair, label, differences.mid(0, 4).join(QStringLiteral("; "))));
        }
        return true;
    }

    bool saveAndLoad()
    {
        bool ok = false;
        QString failed;
        const ProjectFile::Entries entries = ProjectFile::pack(_f.project.get(), true, &ok, &failed);
        if (!ok)
            return fail(QStringLiteral("save"), QStringLiteral("saving failed at %1").arg(failed));
        Project loaded;
        QString error;
        if (!ProjectFile::unpack(&loaded, [&entries](const QString& name) { return entries.value(name); }, &error))
            return fail(QStringLiteral("save"), QStringLiteral("loading failed: %1").arg(error));
        const View view = capture(&loaded, _documents, _pictures, _nameOf);
        const QStringList differences = pictureDifferences(_now, view, _nameOf, true);
        if (!differences.isEmpty())
            return fail(QStringLiteral("save"),
                        QStringLiteral("the saved and loaded project shows %1")
                            .arg(differences.mid(0, 4).join(QStringLiteral("; "))));
        return true;
    }

    // Every step done, undone newest first, then redone oldest first.
    bool finish()
    {
        const View last = _now;
        QList<QPair<int, QUndoStack*>> done;
        const QHash<QUuid, QUndoStack*> stacks = _f.provider.stacks();
        for (QUndoStack* stack : stacks) {
            for (int i = 0; i < stack->index(); ++i)
                done.append({ _steps.value(stack->command(i)).serial, stack });
        }
        std::sort(done.begin(), done.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        const bool conflictedBefore = _conflicted;
        _conflicted = false;
        _log << QStringLiteral("-- undo all %1 steps done, newest first").arg(done.size());
        for (const auto& entry : done) {
            if (!apply(entry.second, true, QStringLiteral("final ")))
                return false;
        }
        const bool undoConflicted = _conflicted;
        // In order, the history is one sequence: the first pictures come
        // back. A loose undo leaves places changed since its step as they
        // are, by design; once one did, the history is no longer one
        // sequence and the first pictures need not come back.
        if (_inOrder || (!conflictedBefore && !undoConflicted)) {
            const QStringList differences = pictureDifferences(_first, _now, _nameOf);
            if (!differences.isEmpty())
                return fail(QStringLiteral("first"),
                            QStringLiteral("undoing every step gives %1")
                                .arg(differences.mid(0, 4).join(QStringLiteral("; "))));
            ++_checkedFirst;
        }
        _log << QStringLiteral("-- redo them all, oldest first");
        std::reverse(done.begin(), done.end());
        for (const auto& entry : done) {
            if (!apply(entry.second, false, QStringLiteral("final ")))
                return false;
        }
        if (_inOrder || !undoConflicted) {
            const QStringList differences = pictureDifferences(last, _now, _nameOf);
            if (!differences.isEmpty())
                return fail(QStringLiteral("last"),
                            QStringLiteral("redoing every step gives %1")
                                .arg(differences.mid(0, 4).join(QStringLiteral("; "))));
            ++_checkedLast;
        }
        return true;
    }

public:
    int checkedFirst() const { return _checkedFirst; }
    int checkedLast() const { return _checkedLast; }

private:
    quint64 _seed;
    Fixture _f;
    QList<Op> _ops;
    bool _generate;
    Random _random;
    // In order: undo and redo as a single stack would, with Undo+Redo pairs
    // on any stack between; then the first and last pictures must come back,
    // whatever the pairs met. Loose: undo and redo on any stack in any order.
    bool _inOrder;
    QList<const QUndoCommand*> _undoneSinceEdit;
    std::function<QString(const QUuid&)> _nameOf;
    PictureIds _pictures;
    Documents _documents;
    View _now;
    // Keys gone from their set, and the key their places were given then.
    QHash<quint32, quint32> _successors;
    // Map cells owed a tile, with the stand-in that gives way to it.
    QHash<Place, QPair<QString, QString>> _owed;
    // While a tile set step is undone or redone: the first tile of the order
    // it puts back.
    quint32 _givenFirst = 0;
    View _first;
    // The cells copied last (the clipboard), as they were then.
    struct Copied
    {
        std::unique_ptr<QMimeData> data;
        QSize size;
        QList<CellView> cells; // row by row
        QHash<quint32, QPair<int, int>> tilePictures;
    } _copied;
    // The map and cell a paste just wrote the copied block to.
    std::optional<std::pair<QUuid, QPoint>> _pasted;
    QHash<const QUndoCommand*, Step> _steps;
    int _serial = 0;
    int _opIndex = 0;
    int _failedAt = -1;
    bool _conflicted = false;
    int _checkedFirst = 0;
    int _checkedLast = 0;
    QList<Op> _made;
    QStringList _log;
    QString _failure;
    QString _category;
};

// A shorter sequence that fails the same way, by dropping runs of
// operations while the failure stays (within a budget of replays).
QList<Op> shrink(quint64 seed, bool inOrder, QList<Op> ops, const QString& category, int* replays)
{
    const auto fails = [&](const QList<Op>& candidate) {
        ++*replays;
        Run run(seed, candidate, false, inOrder);
        run.run(0);
        return run.category() == category;
    };
    QElapsedTimer budget;
    budget.start();
    for (int chunk = std::max(1, int(ops.size()) / 2); chunk >= 1; chunk /= 2) {
        for (int start = int(ops.size()) - chunk; start >= 0; start -= chunk) {
            if (budget.elapsed() > 120000)
                return ops;
            QList<Op> candidate = ops;
            candidate.remove(start, chunk);
            if (fails(candidate))
                ops = candidate;
        }
        if (chunk == 1)
            break;
    }
    // Single operations once more, now that the others are gone.
    for (int start = int(ops.size()) - 1; start >= 0 && budget.elapsed() <= 120000; --start) {
        QList<Op> candidate = ops;
        candidate.removeAt(start);
        if (fails(candidate))
            ops = candidate;
    }
    return ops;
}

} // namespace

class TestRandomHistory : public QObject
{
    Q_OBJECT

private slots:
    void histories_data()
    {
        const bool defaults = settings.firstSeed == 1 && settings.seeds == kDefaultSeeds;
        seedRows(settings.seeds, defaults ? kKeptSeeds : QList<KeptSeed>());
    }
    // Undo takes back the newest step of all, redo the step undone last,
    // with Undo+Redo pairs on any stack between: undoing every step gives the
    // first pictures and orders back, redoing them the last.
    void histories() { runSeed(true, _inOrder); }
    void looseHistories_data() { seedRows(settings.looseSeeds); }
    // Undo and redo on any stack in any order.
    void looseHistories() { runSeed(false, _loose); }
    void cleanupTestCase();

private:
    struct Counts
    {
        int passed = 0;
        int failed = 0;
        int shrunk = 0;
        int checkedFirst = 0;
        int checkedLast = 0;
    };
    static void seedRows(int seeds, const QList<KeptSeed>& kept = {});
    static void runSeed(bool inOrder, Counts& counts);
    static void summary(const char* name, const Counts& counts);

    Counts _inOrder;
    Counts _loose;
};

void TestRandomHistory::seedRows(int seeds, const QList<KeptSeed>& kept)
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("operations");
    QList<KeptSeed> all;
    for (int s = 0; s < seeds; ++s)
        all.append({ quint64(settings.firstSeed + s), settings.operations });
    all << kept;
    for (const KeptSeed& row : std::as_const(all)) {
        if (row.operations == kDefaultOperations)
            QTest::addRow("seed %llu", static_cast<unsigned long long>(row.seed)) << row.seed << row.operations;
        else
            QTest::addRow("seed %llu, %d operations", static_cast<unsigned long long>(row.seed), row.operations)
                << row.seed << row.operations;
    }
}

void TestRandomHistory::runSeed(bool inOrder, Counts& counts)
{
    QFETCH(quint64, seed);
    QFETCH(int, operations);
    Run run(seed, {}, true, inOrder);
    if (run.run(operations)) {
        ++counts.passed;
        counts.checkedFirst += run.checkedFirst();
        counts.checkedLast += run.checkedLast();
        return;
    }
    ++counts.failed;
    QString report = QStringLiteral("seed %1 failed (rerun alone with -seed %1 -ops %2):\n  %3\n  operations:\n")
                         .arg(seed)
                         .arg(operations)
                         .arg(run.failure());
    for (int i = 0; i < run.log().size(); ++i)
        report += QStringLiteral("    %1\n").arg(run.log()[i]);
    if (counts.shrunk < settings.shrink) {
        ++counts.shrunk;
        int replays = 0;
        const QList<Op> shortest = shrink(seed, inOrder, run.ops(), run.category(), &replays);
        Run again(seed, shortest, false, inOrder);
        again.run(0);
        report += QStringLiteral("  shortest failing sequence found (%1 of %2 operations, %3 replays):\n  %4\n")
                      .arg(shortest.size())
                      .arg(run.ops().size())
                      .arg(replays)
                      .arg(again.failure());
        for (const QString& line : again.log())
            report += QStringLiteral("    %1\n").arg(line);
    }
    QFAIL(qPrintable(report));
}

void TestRandomHistory::summary(const char* name, const Counts& counts)
{
    if (counts.passed + counts.failed == 0)
        return;
    qInfo("%s: %d of %d seeds of %d operations passed, %d failed; the first pictures came back in %d of the "
          "passed seeds, the last in %d",
          name, counts.passed, counts.passed + counts.failed, settings.operations, counts.failed,
          counts.checkedFirst, counts.checkedLast);
}

void TestRandomHistory::cleanupTestCase()
{
    summary("histories", _inOrder);
    summary("looseHistories", _loose);
}

// QTest refuses options it does not know: ours are taken out first.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const auto fromEnvironment = [](const char* name, int* target) {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue(name, &ok);
        if (ok)
            *target = value;
    };
    fromEnvironment("QUORVANE_SEEDS", &settings.seeds);
    fromEnvironment("QUORVANE_LOOSE_SEEDS", &settings.looseSeeds);
    fromEnvironment("QUORVANE_OPS", &settings.operations);
    fromEnvironment("QUORVANE_SHRINK", &settings.shrink);
    bool single = false;
    int singleSeed = 0;
    {
        bool ok = false;
        singleSeed = qEnvironmentVariableIntValue("QUORVANE_SEED", &ok);
        single = ok;
    }
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (i + 1 < argc && arg == "-kinds") {
            settings.kinds = QString::fromLatin1(argv[++i]).split(QLatin1Char(','), Qt::SkipEmptyParts);
            continue;
        }
        if (i + 1 < argc
            && (arg == "-seeds" || arg == "-looseseeds" || arg == "-seed" || arg == "-first" || arg == "-ops"
                || arg == "-shrink")) {
            const int value = QByteArray(argv[i + 1]).toInt();
            if (arg == "-seeds")
                settings.seeds = value;
            else if (arg == "-looseseeds")
                settings.looseSeeds = value;
            else if (arg == "-ops")
                settings.operations = value;
            else if (arg == "-shrink")
                settings.shrink = value;
            else if (arg == "-first")
                settings.firstSeed = value;
            else {
                single = true;
                singleSeed = value;
            }
            ++i;
            continue;
        }
        rest.push_back(argv[i]);
    }
    if (single) {
        settings.firstSeed = singleSeed;
        settings.seeds = 1;
        settings.looseSeeds = 1;
    }
    TestRandomHistory test;
    return QTest::qExec(&test, int(rest.size()), rest.data());
}

#include "tst_randomhistory.moc"
