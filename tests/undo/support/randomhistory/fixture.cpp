#include "undo/support/randomhistory/fixture.h"

#include <QImage>

#include "storage/projectfile.h"
#include "storage/tilekeys.h"
#include "undo/support/randomhistory/editors.h"
#include "undo/support/randomhistory/random.h"
#include "undo/support/randomhistory/runsettings.h"

namespace History {

namespace {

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

} // namespace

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
            map->sprites().append(
                Editors::placedSprite(bank, animated ? animation.data() : nullptr, random.below(6),
                                      QPoint(random.below(size.width() * 8), random.below(size.height() * 8)),
                                      random.below(8), random.below(4)));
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

} // namespace History
