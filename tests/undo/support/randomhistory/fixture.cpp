/*
 * Builds a random project from a seed and can pack it into memory and read it back in place.
 * Random values are drawn in the course of building, so adding, removing or moving a draw changes
 * the project that a seed stands for. The wide extras and the altered cell numbers draw from
 * generators of their own and leave the basic project alone. The recorder is made only after the
 * documents, so that building them leaves no steps. Reading back destroys the old project, so each
 * pointer the fixture holds is looked up again by an id saved beforehand.
 */
#include "undo/support/randomhistory/fixture.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <algorithm>
#include <functional>

#include "model/tilemap.h"
#include "storage/projectfile.h"
#include "undo/support/randomhistory/editors.h"
#include "undo/support/randomhistory/random.h"
#include "undo/support/randomhistory/runsettings.h"

namespace History {

namespace {

// Pixel values stay within 0 to 15. For seed 17 at x 2, y 1 the sum is 119 + 2 + 3 + 2 = 126, and
// 126 & 15 is 14. The x * y term matters from seed 16 on: 16 * 7 is a multiple of 16, so without
// it tile 16 would look just like tile 0.
QImage patternTile(int seed, const QList<QRgb>& colours)
{
    QImage image = UndoTest::tileImage(0, colours);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            image.scanLine(y)[x] = uchar((seed * 7 + x + 3 * y + (seed / 16) * x * y) & 15);
    }
    return image;
}

// As patternTile, but 16 by 16 and over the full byte: seed 20 at (1, 1) gives 740 + 5 + 11 + 2 =
// 758, and 758 & 255 is 246.
QImage patternSprite(int seed)
{
    QImage image = UndoTest::spriteImage(0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            image.scanLine(y)[x] = uchar((seed * 37 + x * 5 + y * 11 + (seed / 7) * x * y) & 255);
    }
    return image;
}

} // namespace

Fixture::Fixture(quint64 seed)
{
    // Unsigned arithmetic wraps, so any seed is allowed, and the added 7 keeps seed 0 from
    // becoming 0.
    Random random(seed * 0x2545F4914F6CDD1Dull + 7);
    palette = project->createPalette(CreateAction::DefaultPalette, QStringLiteral("Main"));
    tiles = project->createTileSet(QStringLiteral("Tiles"), palette->id(), 16);
    for (int i = 0; i < tiles->tileCount(); ++i) {
        tiles->tile(i)->setImage(patternTile(i, palette->colourTable()));
        // Offsets repeat 0, 1, 2, 3, so tile 5 gets 1; paintData later copies them into the map
        // cells.
        tiles->tile(i)->setPaletteOffset(i % 4);
    }

    blocks = project->createBlockList(QStringLiteral("Blocks"), tiles->id());
    // Width comes first: the door is 2 by 2, the torch one cell wide and two high.
    const QList<QSize> sizes { QSize(2, 2), QSize(1, 2) };
    for (int b = 0; b < sizes.size(); ++b) {
        QPointer<TileAnimation> block
            = blocks->createTileAnimation(b == 0 ? QStringLiteral("Door") : QStringLiteral("Torch"));
        block->setTileSet(tiles);
        // The size has to be set before the frames are filled, since the loops below take their
        // bounds from it.
        block->setSize(sizes[b]);
        for (int frame = 0; frame < 2; ++frame) {
            AnimationFrame* added = block->addFrame();
            for (int r = 0; r < block->height(); ++r) {
                for (int c = 0; c < block->width(); ++c)
                    added->setCell(r, c, frameCell(block, random.below(16), random.below(32)));
            }
        }
        blockList.append(block);
    }

    bank = project->createSpriteBank(Quorvane::EightBit, QStringLiteral("Hero"), palette->id());
    // A new bank is taken to have one sprite, so five more make six. The draws of below(6) further
    // down rely on that number.
    for (int i = 1; i < 6; ++i)
        bank->addSprite(false);
    for (int i = 0; i < 6; ++i)
        bank->setImage(i, patternSprite(i));
    animation = bank->createAnimation();
    animations.append(animation);
    animation->setName(QStringLiteral("Walk"));
    animation->setSize(QSize(2, 1));
    // One added frame is enough for the two filled below, as a new animation already has its
    // first.
    animation->addFrame();
    for (int frame = 0; frame < 2; ++frame) {
        for (int c = 0; c < 2; ++c)
            animation->frame(frame)->setCell(0, c, frameCell(animation, random.below(6), random.below(32)));
    }

    const int mapCount = random.between(2, kMaxMaps);
    for (int m = 0; m < mapCount; ++m) {
        Map* map = Editors::makeMap(*this, QSize(random.between(5, 8), random.between(4, 6)));
        const QSize size = map->tileMap()->size();
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // Cells that miss the draw stay as createMap left them, so the maps have gaps.
                if (random.chance(85))
                    map->tileMap()->setCell(QPoint(x, y),
                                            Editors::paintData(map, random.below(16), random.below(8), true));
            }
        }
        for (int p = random.below(3); p > 0; --p) {
            TileAnimation* block = blockList[random.below(int(blockList.size()))];
            // The + 1 lets a block reach the far edge: on a map 5 wide, a block 2 wide gets a
            // column from 0 to 3, and 3 + 2 is 5. Maps are at least 5 by 4, so the bound stays
            // positive for both blocks.
            const QRect area(QPoint(random.below(size.width() - block->width() + 1),
                                    random.below(size.height() - block->height() + 1)),
                             block->size());
            // A block that would overlap one already placed is dropped and not drawn again, so a
            // map may get fewer than the number drawn. removeBlock finds blocks by area, which
            // works best when areas do not overlap.
            bool apart = true;
            for (const QPointer<AnimationProperties>& placed : map->animatedBlocks()->animations())
                apart = apart && !placed->area().intersects(area);
            if (apart)
                Editors::placeBlock(map, block, area.topLeft());
        }
        // Between none and three sprites. Positions are in pixels, eight to a cell, and the sprite
        // number is drawn even for an animation, which then ignores it.
        for (int s = random.below(4); s > 0; --s) {
            const bool animated = random.chance(30);
            map->sprites().append(
                Editors::placedSprite(bank, animated ? animation.data() : nullptr, random.below(6),
                                      QPoint(random.below(size.width() * 8), random.below(size.height() * 8)),
                                      random.below(8), random.below(4)));
        }
    }

    if (settings.wide)
        addWide(seed);

    // Needs to be a document that exists, since recorded edits go to the stack of the one in
    // front.
    front = tiles->id();
    // Everything above is now starting state. In a wide run, reopen replaces this recorder
    // together with the project.
    makeRecorder();
    // A wide run starts from the project as a file holding numbers past the
    // sets' ends reads: those cells keep their numbers, whatever the sets
    // come to hold.
    if (settings.wide && !reopen(&startError, seed))
        startError = QStringLiteral("reading the first project with kept numbers failed: %1").arg(startError);
}

void Fixture::addWide(quint64 seed)
{
    // Drawn apart, so that the rest of the project is the one every run
    // of the seed starts from.
    Random random(seed * 0x9E3779B97F4A7C15ull + 13);
    // Ten tiles, fewer than the sixteen of the first set, so the draws for this set's map use
    // below(10).
    tiles2 = project->createTileSet(QStringLiteral("Tiles2"), palette->id(), 10);
    for (int i = 0; i < tiles2->tileCount(); ++i) {
        // Pattern numbers from 40 up give these tiles other seeds than the first set's 0 to 15.
        tiles2->tile(i)->setImage(patternTile(40 + i, palette->colourTable()));
        tiles2->tile(i)->setPaletteOffset((i + 1) % 4);
    }
    bank2 = project->createSpriteBank(Quorvane::EightBit, QStringLiteral("Foe"), palette->id());
    for (int i = 1; i < 4; ++i)
        bank2->addSprite(false);
    for (int i = 0; i < 4; ++i)
        bank2->setImage(i, patternSprite(20 + i));
    // A map on the second set, with sprites of both banks.
    Map* map = Editors::makeMap(*this, QSize(random.between(5, 7), random.between(4, 5)), tiles2);
    const QSize size = map->tileMap()->size();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (random.chance(85))
                map->tileMap()->setCell(QPoint(x, y),
                                        Editors::paintData(map, random.below(10), random.below(8), true));
        }
    }
    // At least one sprite and at most three.
    for (int s = 1 + random.below(3); s > 0; --s) {
        // The two banks differ in size, so the sprite number below is drawn from the count of the
        // bank chosen here.
        const SpriteBank* from = random.chance(50) ? bank2.data() : bank.data();
        map->sprites().append(
            Editors::placedSprite(from, nullptr, random.below(from->spriteCount()),
                                  QPoint(random.below(size.width() * 8), random.below(size.height() * 8)),
                                  random.below(8), random.below(4)));
    }
    // And sprites of the second bank on the other maps.
    for (const QPointer<Map>& other : std::as_const(maps)) {
        // The new map is already in the list and is skipped. Positions below 32 by 24 lie inside
        // even the smallest map, which is 40 by 32 pixels.
        if (other != map && random.chance(50))
            other->sprites().append(Editors::placedSprite(bank2, nullptr, random.below(4),
                                                          QPoint(random.below(32), random.below(24)),
                                                          random.below(8), 0));
    }
    // A block list on a tile set of its own, with one block.
    tiles3 = project->createTileSet(QStringLiteral("Tiles3"), palette->id(), 4);
    for (int i = 0; i < tiles3->tileCount(); ++i)
        tiles3->tile(i)->setImage(patternTile(60 + i, palette->colourTable()));
    props = project->createBlockList(QStringLiteral("Props"), tiles3->id());
    // This block is not added to blockList, which holds only blocks of the first list; reopen
    // looks its entries up there.
    QPointer<TileAnimation> crate = props->createTileAnimation(QStringLiteral("Crate"));
    crate->setTileSet(tiles3);
    crate->setSize(QSize(1, 1));
    crate->addFrame()->setCell(0, 0, frameCell(crate, 1, 0));
}

// Changes the packed bytes only, while the live project supplies the counts. It must therefore run
// before the project is closed.
void Fixture::keepNumbers(QMap<QString, QByteArray>& entries, quint64 seed) const
{
    Random random(seed * 0xD1B54A32D192ED03ull + 29);
    for (const QPointer<Map>& map : maps) {
        const TileSet* tileSet = map ? map->tileSet() : nullptr;
        // A null map looks up a null id here, but the test below skips it because it has no tile
        // set.
        const auto found = entries.find(ProjectFile::tileMapEntryName(map ? map->id() : QUuid()));
        if (!tileSet || found == entries.end())
            continue;
        QByteArray& bytes = found.value();
        if (bytes.size() < TileMap::StreamHeaderBytes)
            continue;
        // The stream opens with the row count and then the column count, both 32 bits and
        // big-endian. Widening them to 64 bits keeps the product from overflowing.
        const qint64 rows = qFromBigEndian<qint32>(bytes.constData());
        const qint64 columns = qFromBigEndian<qint32>(bytes.constData() + 4);
        // Takes the smaller of the cells promised and the records really present, so no write
        // lands past the end of the entry.
        const qint64 cells = std::min<qint64>(rows * columns,
                                              (bytes.size() - TileMap::StreamHeaderBytes) / TileMap::CellRecordBytes);
        // One to four draws, which may hit the same cell twice; a map without cells gets none.
        for (int k = 1 + random.below(4); k > 0 && cells > 0; --k) {
            const qint64 at = TileMap::StreamHeaderBytes + random.below(int(cells)) * TileMap::CellRecordBytes;
            // For a set of 16 tiles this writes a number from 16 to 23, always past the last tile,
            // which is 15.
            qToBigEndian<qint32>(tileSet->tileCount() + random.below(8), bytes.data() + at);
            bytes[at + 4] = 1; // shown
        }
    }
    const QString documentName = QString::fromLatin1(ProjectFile::DocumentEntry);
    QJsonObject document = QJsonDocument::fromJson(entries.value(documentName)).object();
    // The frames of every block list and sprite bank: some cells name a
    // number up to 8 past the tiles or sprites of their list's set or bank.
    const auto keepInFrames = [&](const QString& lists, const QString& cellsKey,
                                  const std::function<int(const QUuid&)>& countOf) {
        // Qt's JSON containers are values, so each level taken out below is a copy. Each changed
        // copy is put back into its parent on the way out; leaving out one of those steps would
        // lose the changes beneath it.
        QJsonArray all = document.value(lists).toArray();
        for (QJsonValueRef listValue : all) {
            QJsonObject list = listValue.toObject();
            const int count = countOf(QUuid(list.value(QStringLiteral("id")).toString()));
            // The callbacks return -1 when there is no count to go past, and such a list is left
            // as it is.
            if (count < 0)
                continue;
            QJsonArray animations = list.value(QStringLiteral("animations")).toArray();
            for (QJsonValueRef animationValue : animations) {
                QJsonObject animation = animationValue.toObject();
                QJsonArray frames = animation.value(QStringLiteral("frames")).toArray();
                for (QJsonValueRef frameValue : frames) {
                    QJsonObject frame = frameValue.toObject();
                    QJsonArray cells = frame.value(cellsKey).toArray();
                    for (QJsonValueRef cellValue : cells) {
                        if (!random.chance(35))
                            continue;
                        QJsonObject cell = cellValue.toObject();
                        // insert replaces the number the cell had under this key and keeps its
                        // other fields.
                        cell.insert(QStringLiteral("index"), count + random.below(8));
                        // The loop variable is a reference into the array, so this assignment
                        // stores the cell in `cells`.
                        cellValue = cell;
                    }
                    frame.insert(cellsKey, cells);
                    frameValue = frame;
                }
                animation.insert(QStringLiteral("frames"), frames);
                animationValue = animation;
            }
            list.insert(QStringLiteral("animations"), animations);
            listValue = list;
        }
        document.insert(lists, all);
    };
    keepInFrames(QStringLiteral("mapObjects"), QStringLiteral("tileData"), [this](const QUuid& id) {
        // The count comes from the list's own tile set, so the props are measured against their
        // four tiles and not the first set's sixteen.
        const MapObjects* list = project->blocks(id);
        return list && list->tileSet() ? list->tileSet()->tileCount() : -1;
    });
    keepInFrames(QStringLiteral("sprites"), QStringLiteral("anim"), [this](const QUuid& id) {
        const SpriteBank* found = project->spriteBank(id);
        return found ? found->spriteCount() : -1;
    });
    entries.insert(documentName, QJsonDocument(document).toJson(QJsonDocument::Indented));
}

void Fixture::makeTilesElsewhere(int count)
{
    // Belongs to no project and is destroyed when the function returns.
    TileSet elsewhere(count, nullptr);
}

// On failure the result is false and `error`, which must not be null, says why. A failed save
// leaves the fixture unchanged; a later failure comes after the old project is gone and leaves no
// recorder.
bool Fixture::reopen(QString* error, std::optional<quint64> keptNumbers)
{
    bool ok = false;
    QString failed;
    ProjectFile::Entries entries = ProjectFile::pack(project.get(), true, &ok, &failed);
    if (!ok) {
        *error = QStringLiteral("saving failed at %1").arg(failed);
        return false;
    }
    // Done while the old project is still open, because keepNumbers reads its maps and counts.
    if (keptNumbers)
        keepNumbers(entries, *keptNumbers);
    // As ProjectStore::save, then close: the recorder, the stacks, the project.
    const QUuid paletteId = palette->id();
    const QUuid tilesId = tiles->id();
    const QUuid blocksId = blocks->id();
    const QUuid bankId = bank->id();
    QList<QUuid> animationIds;
    // Entries are used without a null check here and in the loops below, so whoever deletes an
    // object must take it out of its list first.
    for (const QPointer<SpriteAnim>& made : animations)
        animationIds.append(made->id());
    // A null id stands for a document that was already gone, or never made, before the save.
    const QUuid tiles2Id = tiles2 ? tiles2->id() : QUuid();
    const QUuid bank2Id = bank2 ? bank2->id() : QUuid();
    const QUuid tiles3Id = tiles3 ? tiles3->id() : QUuid();
    const QUuid propsId = props ? props->id() : QUuid();
    QList<QUuid> blockIds;
    for (const QPointer<TileAnimation>& block : blockList)
        blockIds.append(block->id());
    QList<QUuid> mapIds;
    for (const QPointer<Map>& map : maps)
        mapIds.append(map->id());
    // The recorder and the stacks go before the project they refer to. The undo history does not
    // survive a reopen.
    recorder.reset();
    provider.clear();
    project.reset();
    project = std::make_unique<Project>();
    // An entry that is not in the map is handed over as an empty byte array.
    if (!ProjectFile::unpack(
            project.get(), [&entries](const QString& name) { return entries.value(name); }, error))
        return false;
    palette = project->palette(paletteId);
    tiles = project->tileSet(tilesId);
    blocks = project->blocks(blocksId);
    bank = project->spriteBank(bankId);
    blockList.clear();
    maps.clear();
    animations.clear();
    // An id that is not found gives a null entry, which the check below looks for.
    for (const QUuid& id : animationIds)
        animations.append(bank ? bank->animations().value(id) : nullptr);
    // A deleted document stays deleted.
    tiles2 = tiles2Id.isNull() ? nullptr : project->tileSet(tiles2Id);
    bank2 = bank2Id.isNull() ? nullptr : project->spriteBank(bank2Id);
    tiles3 = tiles3Id.isNull() ? nullptr : project->tileSet(tiles3Id);
    props = propsId.isNull() ? nullptr : project->blocks(propsId);
    // The four main documents must be back in any case; the wide ones only if they had an id
    // before.
    if (!palette || !tiles || !blocks || !bank || animations.contains(nullptr)
        || (!tiles2Id.isNull() && !tiles2) || (!bank2Id.isNull() && !bank2) || (!tiles3Id.isNull() && !tiles3)
        || (!propsId.isNull() && !props)) {
        *error = QStringLiteral("a document did not come back");
        return false;
    }
    animation = animations.first();
    // Looking the ids up in the saved order keeps every list index pointing at the same block as
    // before.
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
    // Made last, on the finished project. The front needs no repair because it is an id and not a
    // pointer.
    makeRecorder();
    return true;
}

} // namespace History
