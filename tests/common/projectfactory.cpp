/*
 * Fills projects with seeded test content and makes the raw bytes and images that go with them.
 * Two builders work apart: create draws from the generator below and covers many variants of each
 * kind of document, while fillSample draws from Qt's generator and hands back the ids of what it
 * added to a project it is given. Both go from palettes to tile sets to maps, because each later
 * document is created with the id of an earlier one. Since a draw moves the generator on, adding,
 * removing or reordering draws changes the content that follows. The remaining functions keep no
 * state and serve entries, JSON text, PNG bytes, indexed images and cell streams.
 */
#include "common/projectfactory.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtEndian>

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

namespace {

// A small linear congruential generator: the same seed gives the same project
// on every platform.
class Random
{
public:
    explicit Random(quint32 seed)
        : _state(seed * 2654435761u + 1u)
    { }
    // The state wraps modulo 2^32, and the low eight bits are dropped because they repeat soonest
    // in such a generator. Seed 0 starts at state 1, so the first call gives 1015568748 >> 8 =
    // 3967065, and below(16) would make 9 of it. The bound given to below must be positive, as it
    // is a divisor.
    quint32 next()
    {
        _state = _state * 1664525u + 1013904223u;
        return _state >> 8;
    }
    int below(int bound) { return int(next() % quint32(bound)); }
    bool flag() { return (next() & 1u) != 0; }

private:
    quint32 _state;
};

// Writes one byte a pixel, so the image must be an 8-bit one, and `bound` may be at most 256 for
// values to fit. Going through scanLine for each row steps over any padding at the row's end.
void scribble(QImage& image, Random& random, int bound = 256)
{
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = uchar(random.below(bound));
    }
}

// Each draw has its own statement, which fixes the order in which the generator is used. As
// arguments of one call they could be evaluated in a different order by another compiler.
AnimationFrame::Cell randomCell(const Animation& animation, Random& random, int indexBound)
{
    AnimationFrame::Cell cell;
    cell.key = animation.keyAt(random.below(indexBound));
    cell.offset = random.below(16);
    cell.flip = random.flag();
    cell.mirror = random.flag();
    cell.rotate = random.flag();
    return cell;
}

// The grid comes from the animation's width and height at this moment, so its size must be set
// before the call. Cells are drawn row by row, with keys taken from the first `indexBound`
// indexes.
void fillFrames(Animation* animation, int frames, Random& random, int indexBound)
{
    for (int f = 0; f < frames; ++f) {
        AnimationFrame* frame = animation->addFrame();
        for (int r = 0; r < animation->height(); ++r) {
            for (int c = 0; c < animation->width(); ++c)
                frame->setCell(r, c, randomCell(*animation, random, indexBound));
        }
    }
}

} // namespace

// The project is allocated here without a parent and passes to the caller. Sizes other than Medium
// get the small counts: 20 tiles, 4 sprites and a 12 x 10 map.
Project* ProjectFactory::create(Size size, quint32 seed)
{
    Random random(seed);
    const bool medium = size == Medium;
    auto* project = new Project();
    project->setName(QStringLiteral("Factory %1").arg(seed));
    project->setScreenSize(QSize(256, 192));
    project->setPlayArea(QRect(8, 16, 100, 50));

    // Palettes.
    QPointer<Palette> main = project->createPalette(CreateAction::DefaultPalette, "Main");
    main->setTransparencyIndex(227);
    main->setEntry(5, 0xE07F); // priority and the bits without meaning
    QPointer<Palette> sprites = project->createPalette(CreateAction::BlankPalette, "Sprites");
    Palette::Entries entries {};
    for (ushort& word : entries)
        word = ushort(random.next());
    sprites->setEntries(entries);

    // Tile sets: on a palette, without a live palette, without tiles.
    const int tileCount = medium ? 512 : 20;
    QPointer<TileSet> tiles = project->createTileSet("Tiles", main->id(), tileCount, true);
    for (Tile* tile : tiles->tiles()) {
        // This is a copy: QImage shares its pixels until scribble writes to them, so the tile
        // changes only through setImage.
        QImage image = *tile->image();
        scribble(image, random);
        tile->setImage(image);
        tile->setPaletteOffset(random.below(16));
        tile->setAttributes(random.below(256));
        tile->setValue(random.below(256));
    }
    // The fresh id belongs to no palette of the project, and it differs from run to run even with
    // the same seed.
    QPointer<TileSet> loose = project->createTileSet("Loose", QUuid::createUuid(), 3);
    for (Tile* tile : loose->tiles()) {
        QImage image = *tile->image();
        scribble(image, random, 16);
        tile->setImage(image);
    }
    project->createTileSet("Bare", main->id(), 0);

    // Block lists: blocks of several sizes and types on the first tile set.
    QPointer<MapObjects> blocks = project->createBlockList("Blocks", tiles->id());
    // Kept for the map below, which places these blocks by their position in the list.
    QList<QPointer<TileAnimation>> blockList;
    const QList<QSize> blockSizes { QSize(2, 2), QSize(1, 3), QSize(3, 1) };
    for (int b = 0; b < blockSizes.size(); ++b) {
        QPointer<TileAnimation> block = blocks->createTileAnimation(QStringLiteral("Block %1").arg(b));
        block->setTileSet(tiles);
        block->setSize(blockSizes[b]);
        block->setDelay(b * 3);
        block->setMapObjectType(b == 1 ? Quorvane::HorizontalPlatform : Quorvane::Normal);
        // Block 0 gets one frame, block 1 two and block 2 three. The tile set and size are set
        // above because the cells are drawn from them.
        fillFrames(block, b + 1, random, tileCount);
        blockList.append(block);
    }
    project->createBlockList("No blocks", loose->id());

    // Sprite banks: 4-bit on a palette, 8-bit without one.
    QPointer<SpriteBank> hero = project->createSpriteBank(Quorvane::FourBit, "Hero", sprites->id());
    hero->setTransparency(3);
    hero->setOffsets(QByteArray::fromHex("00c80f"));
    const int spriteCount = medium ? 32 : 4;
    // Starting at 1 adds one sprite fewer than `spriteCount`, which counts on the new bank holding
    // one already. The animations below draw indexes up to `spriteCount` - 1.
    for (int s = 1; s < spriteCount; ++s)
        hero->addSprite(false);
    // Done after the sprites are added, so the sheet is scribbled at its final size. It is written
    // in place, with no call to set it back.
    scribble(hero->sheet(), random);
    for (int a = 0; a < 2; ++a) {
        QPointer<SpriteAnim> animation = hero->createAnimation();
        animation->setName(QStringLiteral("Walk %1").arg(a));
        // "Walk 0" is one cell wide with two frames and "Walk 1" two cells wide with three, so
        // frame count and width differ.
        animation->setSize(QSize(a + 1, 1));
        animation->setDelay(a + 2);
        fillFrames(animation, a + 2, random, spriteCount);
    }
    QPointer<SpriteBank> plain = project->createSpriteBank(Quorvane::EightBit, "Plain", QUuid());
    plain->addSprite(false);
    scribble(plain->sheet(), random);

    // Maps: one on the first tile set with placements and placed sprites, one
    // without tile set.
    const QSize mapSize = medium ? QSize(64, 48) : QSize(12, 10);
    QPointer<Map> level = project->createMap("Level", tiles->id(), mapSize);
    TileMap* layer = level->tileMap();
    for (int y = 0; y < layer->height(); ++y) {
        for (int x = 0; x < layer->width(); ++x) {
            TileMap::TileData cell;
            const int number = random.below(tileCount);
            cell.paletteOffset = random.below(16);
            cell.rotate = random.flag();
            cell.flip = random.flag();
            cell.mirror = random.flag();
            cell.visible = random.flag();
            // The tile number is drawn before the cell's other values but goes in last, through
            // withTile, which returns the cell to store.
            layer->setCell(QPoint(x, y), layer->withTile(cell, number));
        }
    }
    // There must be no more places than blocks. The areas stay inside the small 12 x 10 map and do
    // not overlap: columns 1-2 by rows 1-2, column 5 by rows 2-4, and columns 8-10 in row 6.
    const QList<QPoint> places { QPoint(1, 1), QPoint(5, 2), QPoint(8, 6) };
    for (int p = 0; p < places.size(); ++p) {
        TileAnimation* block = blockList[p];
        const QRect area(places[p], block->size());
        layer->fillRect(area, true);
        level->placeAnimation(block, area.topLeft());
        level->addAnimation(AnimationProperties::State { block->id(), area, p, p * 2, p % 2 });
    }
    // Takes whichever animation the container lists first, which need not be "Walk 0". The bank
    // must have an animation by now, or there is no first entry to read.
    const QUuid walkId = hero->animations().constBegin().key();
    for (int s = 0; s < 3; ++s) {
        // Each sprite has a different one of mirror, flip and rotate set, and only the middle one
        // plays an animation. Sprite 1, for instance, stands at 11, 5 with start frame 1, delays 2
        // and 3 and palette offset 4.
        Map::PlacedSprite sprite;
        sprite.bank = s == 2 ? plain->id() : hero->id();
        sprite.animation = s == 1 ? walkId : QUuid();
        sprite.sprite = s;
        sprite.x = 8 * s + 3;
        sprite.y = 5 * s;
        sprite.mirror = s == 0;
        sprite.flip = s == 1;
        sprite.rotate = s == 2;
        sprite.startFrame = s;
        sprite.initialDelay = s + 1;
        sprite.repeatDelay = s + 2;
        sprite.paletteOffset = s + 3;
        sprite.name = QStringLiteral("Sprite %1").arg(s);
        level->sprites().append(sprite);
    }
    level->gridVisible = true;
    level->tileTransparencyIndex = 3;
    level->backgroundTileIndex = 7;
    level->spriteLayerVisible = false;
    level->objectMap()->visible = true;
    level->tileMap()->visible = false;
    project->createMap("Bare map", QUuid(), QSize(3, 2));

    // Images: one on a palette, one without.
    QPointer<Image> title = project->createImage(Quorvane::Layer2_256x192, "Title", main->id());
    QImage pixels = title->image();
    scribble(pixels, random);
    title->setImage(pixels);
    QPointer<Image> lores = project->createImage(Quorvane::LoRes_128x96, "LoRes", QUuid());
    pixels = lores->image();
    scribble(pixels, random);
    lores->setImage(pixels);

    scribble(project->scratchImage(), random);
    project->setScratchPaletteId(main->id());
    project->setOpenDocuments({ level->id().toString(), hero->id().toString(), blocks->id().toString() });
    return project;
}

// The lambda holds its own copy of the entries, so the reader stays usable after the argument is
// gone. A name that is not among them yields a default-constructed value instead of an error.
ProjectFile::EntryReader ProjectFactory::reader(const ProjectFile::Entries& entries)
{
    return [entries](const QString& name) {
        return entries.value(name);
    };
}

QByteArray ProjectFactory::documentText(const QJsonObject& document)
{
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

// A null image cannot be saved and comes back as an empty array.
QByteArray ProjectFactory::png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

QImage ProjectFactory::indexedImage(int width, int height, int first, QList<QRgb> table)
{
    QImage image(width, height, QImage::Format_Indexed8);
    if (table.isEmpty()) {
        // The default colours all differ, since green and blue equal the index; red runs ten ahead
        // and stops at 255. Index 0 is 10, 0, 0 and index 250 is 255, 250, 250.
        for (int i = 0; i < 256; ++i)
            table.append(qRgb(qMin(255, i + 10), i, i));
    }
    image.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        // Values count on across rows and wrap after 255. With a width of 16 and `first` 5, the
        // pixel at x 2, y 1 holds 2 + 16 + 5 = 23.
        for (int x = 0; x < width; ++x)
            line[x] = uchar((x + y * width + first) & 0xFF);
    }
    return image;
}

// Writes rows and columns as big-endian numbers, then 12 bytes a cell, then 16 zero bytes. A
// negative `cutTo` means no cut, and one past the end leaves the stream whole.
QByteArray ProjectFactory::cellStream(qint32 rows, qint32 columns, qsizetype cutTo)
{
    QByteArray bytes;
    const auto put32 = [&bytes](qint32 value) {
        char raw[4];
        qToBigEndian<qint32>(value, raw);
        bytes.append(raw, 4);
    };
    put32(rows);
    put32(columns);
    // Multiplying in 64 bits keeps huge dimensions from overflowing, and a negative product writes
    // no cells, though the header still carries the numbers as given.
    qint64 count = qMax<qint64>(0, qint64(rows) * columns);
    // Lets a header announce a vast grid without building it. For `cutTo` 100 at most 9 cells are
    // written, which with the header make 116 bytes, enough to cut from.
    if (cutTo >= 0)
        count = qMin<qint64>(count, cutTo / 12 + 1); // no more than the cut keeps
    // The fields follow from the bits of k, so a misplaced byte shows. Cell 5 is the number 5,
    // byte 1, the number 5, then bytes 0, 1, 0.
    for (qint32 k = 0; k < count; ++k) {
        put32(k);
        bytes.append(char(k & 1));
        put32(k % 16);
        bytes.append(char((k >> 1) & 1));
        bytes.append(char((k >> 2) & 1));
        bytes.append(char((k >> 3) & 1));
    }
    bytes.append(QByteArray(16, '\0'));
    if (cutTo >= 0)
        bytes.truncate(cutTo);
    return bytes;
}

// Returns ids, not pointers, so a caller can look the documents up again in another project
// object. The same seed draws the same pixels and cells.
ProjectFactory::Sample ProjectFactory::fillSample(Project* project, quint32 seed)
{
    QRandomGenerator random(seed);
    Sample sample;
    project->setPlayArea(QRect(8, 16, 100, 50));
    Palette* palette = project->createPalette(CreateAction::DefaultPalette, "Main").data();
    palette->setTransparencyIndex(227);
    palette->setEntry(5, 0x1281);
    sample.palette = palette->id();
    project->setScratchPaletteId(palette->id());

    TileSet* tiles = project->createTileSet("Tiles", palette->id(), 16).data();
    for (int i = 0; i < tiles->tileCount(); ++i) {
        Tile* tile = tiles->tile(i);
        for (int y = 0; y < 8; ++y) {
            // Writes straight into the tile's own image, unlike create, which changes a copy and
            // sets it. Values stay within 0 to 15.
            for (int x = 0; x < 8; ++x)
                tile->image()->scanLine(y)[x] = uchar(random.bounded(16));
        }
        tile->setPaletteOffset(i % 16);
        tile->setAttributes(i * 7 % 256);
        tile->setValue(i * 3);
    }
    sample.tileSet = tiles->id();

    Map* map = project->createMap("Level 1", tiles->id(), QSize(12, 9)).data();
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 12; ++x) {
            TileMap::TileData cell;
            const int number = int(random.bounded(16));
            cell.paletteOffset = int(random.bounded(16));
            // A draw below 2 turns into a bool, 0 being false.
            cell.rotate = random.bounded(2);
            cell.flip = random.bounded(2);
            cell.mirror = random.bounded(2);
            cell.visible = true;
            map->tileMap()->setCell(QPoint(x, y), map->tileMap()->withTile(cell, number));
        }
    }
    sample.map = map->id();

    SpriteBank* bank = project->createSpriteBank(Quorvane::EightBit, "Hero", palette->id()).data();
    bank->addSprite(false);
    bank->addSprite(false);
    QImage& sheet = bank->sheet();
    for (int y = 0; y < sheet.height(); ++y) {
        for (int x = 0; x < sheet.width(); ++x)
            sheet.scanLine(y)[x] = uchar(random.bounded(256));
    }
    sample.bank = bank->id();

    Image* image = project->createImage(Quorvane::Layer2_256x192, "Title", palette->id()).data();
    QImage pixels = image->image();
    // Only every third row and every second column is drawn; the pixels between keep what the new
    // image held.
    for (int y = 0; y < pixels.height(); y += 3) {
        for (int x = 0; x < pixels.width(); x += 2)
            pixels.scanLine(y)[x] = uchar(random.bounded(256));
    }
    image->setImage(pixels);
    sample.image = image->id();

    MapObjects* blocks = project->createBlockList("Doors", tiles->id()).data();
    // The block gets a frame only if it could be created, and that frame's cells are left as
    // addFrame made them.
    if (TileAnimation* door = blocks->createTileAnimation("Door").data())
        door->addFrame();
    sample.blocks = blocks->id();

    // Sets the pixel at x 3, y 4, as scanLine takes the row and the index is the column.
    project->scratchImage().scanLine(4)[3] = 9;
    project->setOpenDocuments({ map->id().toString(QUuid::WithBraces) });
    return sample;
}
