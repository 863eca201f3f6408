/*
 * Takes value snapshots of a project that undo tests compare before and after steps, along with
 * the clock and small images those tests use. capture reads the live model into a World keyed by
 * document ids, and comparing two Worlds runs down to a pixel check for tiles and sprite sheets.
 * The fake time is one variable shared by the whole program, so two FakeClock objects alive
 * together would move the same time.
 */
#include "undotestsupport.h"

#include <QUndoStack>

#include <cstring>

#include "model/mapobjects.h"
#include "model/project.h"
#include "model/tile.h"
#include "undo/undoclock.h"

namespace UndoTest {

namespace {
qint64 fakeNow = 1'000'000;
qint64 readFake()
{
    return fakeNow;
}
} // namespace

FakeClock::FakeClock()
{
    // Set before the source is switched, so each new clock starts from the same time whatever an
    // earlier test left.
    fakeNow = 1'000'000;
    UndoClock::setSource(&readFake);
}

FakeClock::~FakeClock()
{
    UndoClock::setSource(nullptr);
}

void FakeClock::set(qint64 ms)
{
    fakeNow = ms;
}

void FakeClock::advance(qint64 ms)
{
    fakeNow += ms;
}

bool sameImage(const QImage& a, const QImage& b)
{
    // QImage's own comparison looks at colours, not at indexes.
    if (a.size() != b.size() || a.format() != b.format() || a.colorTable() != b.colorTable())
        return false;
    // Only the bytes holding pixels are compared: scan lines are padded to 4 bytes, so a 10 pixel
    // wide 8-bit row takes 12 bytes, of which 10 count.
    const int bytes = a.width() * a.depth() / 8;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(bytes)) != 0)
            return false;
    }
    return true;
}

bool TileRecord::operator==(const TileRecord& other) const
{
    return sameImage(image, other.image) && paletteOffset == other.paletteOffset
        && attributes == other.attributes && value == other.value;
}

bool sameBankState(const SpriteBank::State& a, const SpriteBank::State& b)
{
    return sameImage(a.sheet, b.sheet) && a.animations == b.animations;
}

bool World::operator==(const World& other) const
{
    // With equal counts, finding each id of this World in the other is enough to show that neither
    // has an extra bank.
    if (banks.size() != other.banks.size())
        return false;
    for (auto it = banks.cbegin(); it != banks.cend(); ++it) {
        const auto found = other.banks.constFind(it.key());
        if (found == other.banks.cend() || !sameBankState(it.value(), found.value()))
            return false;
    }
    // The tiles are a list, so their order counts; the hashes compare by id only.
    return tiles == other.tiles && maps == other.maps && blocks == other.blocks && palettes == other.palettes;
}

World capture(Project* project, TileSet* tileSet)
{
    World world;
    if (tileSet) {
        for (const Tile* tile : tileSet->tiles())
            world.tiles.append(
                { tile->image()->copy(), tile->paletteOffset(), tile->attributes(), tile->value() });
    }
    for (const QPointer<Map>& map : std::as_const(project->maps())) {
        // A QPointer turns null once its object is deleted, so a deleted map is simply absent from
        // the snapshot.
        if (map)
            world.maps.insert(map->id(), map->state());
    }
    for (const QPointer<MapObjects>& list : std::as_const(project->blockLists())) {
        if (!list)
            continue;
        for (const QPointer<TileAnimation>& block : std::as_const(list->animations())) {
            if (block)
                world.blocks.insert(block->id(), block->tileState());
        }
    }
    for (const QPointer<SpriteBank>& bank : std::as_const(project->spriteBanks())) {
        if (bank)
            world.banks.insert(bank->id(), bank->state());
    }
    for (const QPointer<Palette>& palette : std::as_const(project->palettes())) {
        if (palette)
            world.palettes.insert(palette->id(),
                                  QList<ushort>(palette->entries().cbegin(), palette->entries().cend()));
    }
    return world;
}

QStringList texts(const QUndoStack* stack)
{
    QStringList result;
    // A null stack gives an empty list.
    for (int i = 0; stack && i < stack->count(); ++i)
        result << stack->text(i);
    return result;
}

QImage tileImage(int index, const QList<QRgb>& colours)
{
    QImage image(8, 8, QImage::Format_Indexed8);
    image.setColorTable(colours);
    // At 8 bits per pixel, fill writes the number itself as the index, not a colour: 3 gives 64
    // pixels of index 3.
    image.fill(uint(index));
    return image;
}

QImage spriteImage(int index)
{
    QImage image(16, 16, QImage::Format_Indexed8);
    image.setColorTable(Tile::blankColourTable());
    image.fill(uint(index));
    return image;
}

} // namespace UndoTest
