// The edits a run makes through the editors' entry points, and the copy and
// paste of map cells.

#include "undo/support/randomhistory/run.h"

#include <QUndoStack>

#include <algorithm>

#include "model/animatedblocks.h"
#include "model/animationproperties.h"
#include "model/tilemap.h"
#include "undo/palettecolourcommand.h"
#include "undo/support/randomhistory/editors.h"
#include "undo/support/randomhistory/pictures.h"
#include "undo/support/randomhistory/runsettings.h"
#include "undo/undostep.h"

namespace History {

namespace {

// An edit of a placed sprite as the log names it; `what` takes its index.
QString placedSpriteText(const Map* map, const QString& what, int index, const Map::PlacedSprite& placed)
{
    // The three texts go in through one arg call, so a marker such as %2 inside a map's name is
    // not taken for a place to fill. The result reads like "Map: delete placed sprite 2 (sprite 5
    // at (12,8))".
    return QStringLiteral("%1: %2 (%3 at (%4,%5))")
        .arg(map->name(), what.arg(index),
             placed.animation.isNull() ? QStringLiteral("sprite %1").arg(map->spriteNumber(placed))
                                       : QStringLiteral("animation"))
        .arg(placed.x)
        .arg(placed.y);
}

// The first pictures of a map's object layer once a block is deleted: each
// cell under a placement of it shows the first frame of the last placement
// over it whose block is there still, or nothing.
void withoutBlock(MapView& map, const QUuid& deleted, const QHash<QUuid, AnimationView>& blocks)
{
    // Layer 1 is the object layer, its cells stored row by row, so cell (x,y) lies at y * width +
    // x. The caller must have taken the deleted block out of blocks before this runs, or its own
    // placements would be found again below and drawn back in.
    const QSize size = map.layerSize[1];
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Only cells the deleted block covered are worked out anew; the others keep the first
            // picture they have, as their topmost block has not changed.
            const bool under = std::any_of(
                map.placements.cbegin(), map.placements.cend(), [&](const PlacementView& placement) {
                    return placement.block == deleted && placement.area.contains(x, y);
                });
            if (!under)
                continue;
            // Starts as an empty cell and stays so when no remaining block covers it. The loop
            // does not stop at the first hit: a later placement overwrites an earlier one, which
            // makes the last in the list the one on top.
            CellView shown;
            for (const PlacementView& placement : std::as_const(map.placements)) {
                // Placements outlive their blocks, so the lookup also fails for blocks deleted
                // earlier, and those are passed over in the same way.
                const auto block = blocks.constFind(placement.block);
                if (!placement.area.contains(x, y) || block == blocks.cend() || block->frames.isEmpty()
                    || block->frameSizes.isEmpty())
                    continue;
                // The placement's area and the size of the first frame are separate values. For an
                // area at (4,2), cell (5,3) is column 1, row 1, and in a frame two cells wide that
                // is index 1 * 2 + 1 = 3. A cell beyond the frame is skipped, which also keeps the
                // index inside its row.
                const QSize frame = block->frameSizes.first();
                const int column = x - placement.area.x();
                const int row = y - placement.area.y();
                if (column >= frame.width() || row >= frame.height())
                    continue;
                shown = block->frames.first().at(row * frame.width() + column);
                // Set whatever the frame's own cell says, so a cell under a remaining block counts
                // as visible.
                shown.visible = true;
            }
            map.layers[1][y * size.width() + x] = shown;
        }
    }
}

} // namespace

// Carries out one operation on the fixture as it is now and returns the text that names it. An
// empty text means that nothing was done: the operation did not fit the present state, would have
// changed nothing, or was turned down. The operands are raw numbers, cut down to the counts found
// at this moment, so the same operation can act on another tile or map once the earlier history
// differs.
QString Run::edit(const Op& op)
{
    Fixture& f = _f;
    const QList<QUuid> documents = f.documents();
    const QUuid front = documents[wrap(op.front, int(documents.size()))];
    // Maps are counted from document 3 here: document 3 gives index 0, document 4 index 1. Other
    // values are wrapped onto the maps there are, so a map is chosen even for operations that do
    // not use it, and the list must not be empty.
    Map* map = f.maps[wrap(op.document - 3, int(f.maps.size()))];
    const QString frontText = QStringLiteral(" with %1 in front").arg(f.nameOf(front));
    // A wide run's tile set and bank operations work on either set or bank.
    const bool second = settings.wide && (op.bits & 0x4000);
    TileSet* tileSet = f.tileSetFor(second);
    SpriteBank* bank = f.bankFor(second);
    // Empty for the first set, so the texts of tile operations name a set only when it is the
    // second one.
    const QString setText = tileSet == f.tiles ? QString() : QStringLiteral("Tiles2 ");
    const QString bankText = f.nameOf(bank->id());
    // Both counts are taken before the edit and bound the operands below; they are out of date
    // once a tile or sprite has been added or deleted.
    const int tileCount = tileSet->tileCount();
    const int spriteCount = bank->spriteCount();
    const QSize size = map->tileMap()->size();
    switch (op.kind) {
    case OpKind::Paint: {
        // Counted on the map's own tile set and not on the one chosen above, as the map may be on
        // the other set and the number has to exist in its own.
        const int tile = wrap(op.a, map->tileSet()->tileCount());
        const bool visible = op.bits & 8;
        // The corner is inside the map but the area, one to three cells wide and one or two high,
        // may reach over the right or bottom edge: x 5 with width 3 on a map six wide runs to
        // column 7.
        const QRect area(wrap(op.b, size.width()), wrap(op.c, size.height()), 1 + (op.d % 3), 1 + (op.e % 2));
        // The low three bits are the turns and bit 3 tells painting from erasing: bits 13 paint
        // with turns 5, bits 5 erase.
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
        // The block selector offers the blocks of the map's own tile set.
        if (map->tileSet() != f.blocks->tileSet())
            return {};
        TileAnimation* block = f.blockList[wrap(op.a, int(f.blockList.size()))];
        // The added one lets the block touch the far edge: a block two wide on a map six wide can
        // start at 0 to 4. A block larger than the map would give a count of zero or less, so max
        // holds the range at one position, 0.
        const QPoint at(wrap(op.b, std::max(1, size.width() - block->width() + 1)),
                        wrap(op.c, std::max(1, size.height() - block->height() + 1)));
        // A press on a placed block grabs it: blocks are placed apart.
        for (const QPointer<AnimationProperties>& placed : map->animatedBlocks()->animations()) {
            // A placement that is gone leaves a null pointer in the list and blocks nothing.
            if (placed && placed->area().intersects(QRect(at, block->size())))
                return {};
        }
        if (!Editors::mapEdit(f, map, QStringLiteral("Place Animation"),
                              [&] { Editors::placeBlock(map, block, at); }))
            return {};
        return QStringLiteral("%1: place block %2 at (%3,%4)")
            .arg(map->name(), block->name())
            .arg(at.x())
            .arg(at.y());
    }
    case OpKind::RemoveBlock: {
        const AnimatedBlocks::Placements& placements = map->animatedBlocks()->animations();
        if (placements.isEmpty())
            return {};
        // The list is a reference to the map's live one, and the placement may be gone after the
        // edit. The area and name are therefore read first: the area tells removeBlock which one
        // is meant, and both go into the text.
        const QPointer<AnimationProperties> placement = placements[wrap(op.a, int(placements.size()))];
        const QRect area = placement->area();
        const QString name = f.nameOf(placement->id());
        if (!Editors::mapEdit(f, map, QStringLiteral("Remove Animation"),
                              [&] { Editors::removeBlock(map, area); }))
            return {};
        return QStringLiteral("%1: remove block %2 at (%3,%4)")
            .arg(map->name(), name)
            .arg(area.x())
            .arg(area.y());
    }
    case OpKind::PlaceSprite: {
        // One value of bits in four places an animation, and only for the first bank, as the
        // fixture's animations are not used with the second one.
        const bool animated = op.bits % 4 == 0 && !second;
        const int sprite = wrap(op.a, spriteCount);
        // Placed sprites stand at pixels, eight to a cell, so a map six cells wide gives x from 0
        // to 47. The corner is always on the map, though the sprite may reach over the edge.
        const QPoint at(wrap(op.b, size.width() * 8), wrap(op.c, size.height() * 8));
        // A wide run places any animation of the bank.
        SpriteAnim* animation
            = settings.wide ? f.animations[wrap(op.e, int(f.animations.size()))].data() : f.animation.data();
        // The field from bits 2 to 4 lies above the two bits that decide on an animation, so each
        // of its eight values can occur with either kind. Bits 4, for example, place an animation
        // with the value 1.
        const Map::PlacedSprite placed = Editors::placedSprite(bank, animated ? animation : nullptr, sprite,
                                                               at, (op.bits >> 2) & 7, op.d % 4);
        if (!Editors::mapEdit(f, map, QStringLiteral("Place Sprite"), [&] { map->sprites().append(placed); }))
            return {};
        return QStringLiteral("%1: place %2 at (%3,%4)")
            .arg(map->name(),
                 animated ? QStringLiteral("animation %1").arg(animation->name())
                          : QStringLiteral("%1sprite %2")
                                .arg(second ? bankText + QLatin1Char(' ') : QString())
                                .arg(sprite))
            .arg(at.x())
            .arg(at.y());
    }
    case OpKind::RemovePlacedSprite: {
        if (map->sprites().isEmpty())
            return {};
        const int index = wrap(op.a, int(map->sprites().size()));
        // A copy, as the text still describes the sprite after it has left the list.
        const Map::PlacedSprite placed = map->sprites().at(index);
        if (!Editors::mapEdit(f, map, QStringLiteral("Delete Sprite"),
                              [&] { map->sprites().removeAt(index); }))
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
        // The remainder by three picks the column and the quotient the row, in the same order as
        // the names: anchor 5 gives across[2] and down[1], which is right and vertically centred,
        // named "right".
        const int anchor = op.bits % 9;
        // Three to nine cells wide and three to seven high, so the map can grow or shrink on
        // either side but never vanishes.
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
        // Maps are made up to a fixed number; beyond it the operation does nothing.
        if (f.maps.size() >= kMaxMaps)
            return {};
        Map* made = Editors::makeMap(f, QSize(4 + op.a % 6, 3 + op.b % 5), second ? tileSet : nullptr);
        // A new map is part of the first pictures as it was made.
        const View view = captureNow();
        _first.mapIds.append(made->id());
        // A copy of the captured view, so it can be corrected below before it joins the first
        // pictures.
        MapView first = view.maps.value(made->id());
        if (settings.wide) {
            // The capture shows the tiles as they are drawn now. In a wide run these are exchanged
            // for the pictures the tiles had first, since a tile drawn on before the map was made
            // would otherwise bring its later picture into the first view.
            for (QList<CellView>& layer : first.layers)
                firstPictures(layer, true);
        }
        _first.maps.insert(made->id(), first);
        return QStringLiteral("make %1 (%2x%3)%4")
            .arg(made->name())
            .arg(made->tileMap()->width())
            .arg(made->tileMap()->height())
            .arg(second ? QStringLiteral(" on Tiles2") : QString());
    }
    case OpKind::BlockFrame: {
        TileAnimation* block = f.blockList[wrap(op.a, int(f.blockList.size()))];
        const int frame = wrap(op.b, block->frameCount());
        const int row = wrap(op.c, block->height());
        const int column = wrap(op.d, block->width());
        // Counted on the first tile set whichever one the operation chose, as this edit goes to
        // the fixture's one list of blocks and not to tileSet.
        const int tile = wrap(op.e, f.tiles->tileCount());
        const AnimationFrame::Cell cell = frameCell(block, tile, op.bits & 31);
        // Writing the cell that is there already would change nothing, so the operation counts as
        // not done.
        if (block->frame(frame)->cell(row, column) == cell)
            return {};
        Editors::writeFrameCell(f, f.blocks->id(), block, frame, row, column, cell);
        // The text gives the column first, as x before y, while cell() and writeFrameCell take the
        // row first.
        return QStringLiteral("Blocks: %1 frame %2 cell (%3,%4) = tile %5%6")
            .arg(block->name())
            .arg(frame)
            .arg(column)
            .arg(row)
            .arg(tile)
            .arg(turnsText(op.bits & 7));
    }
    case OpKind::AnimationFrame: {
        // Always the fixture's one animation and the first bank, also when the operation chose the
        // second. The row is fixed at 0, so only the column varies.
        SpriteAnim* animation = f.animation;
        const int frame = wrap(op.b, animation->frameCount());
        const int column = wrap(op.d, animation->width());
        const int sprite = wrap(op.e, f.bank->spriteCount());
        const AnimationFrame::Cell cell = frameCell(animation, sprite, op.bits & 31);
        if (animation->frame(frame)->cell(0, column) == cell)
            return {};
        Editors::writeFrameCell(f, f.bank->id(), animation, frame, 0, column, cell);
        return QStringLiteral("Hero: Walk frame %1 cell %2 = sprite %3%4")
            .arg(frame)
            .arg(column)
            .arg(sprite)
            .arg(turnsText(op.bits & 7));
    }
    case OpKind::TilePixels: {
        const int index = wrap(op.a, tileCount);
        // Drawn on as a copy: the tile keeps its old picture until tilePixels is handed the new
        // one.
        QImage image = tileSet->tile(index)->image()->copy();
        const QRect area(op.b % 8, op.c % 8, 1 + op.d % 4, 1 + op.e % 4);
        // The area may start at any pixel of the 8x8 tile, so its end is cut at 7; without that
        // the loops would write past the row or the last line.
        for (int y = area.top(); y <= std::min(7, area.bottom()); ++y) {
            // Each pixel goes up by 1 to 15 and is kept to four bits, so a value from 0 to 15
            // always changes: 14 raised by 3 is 17, which becomes 1. The edit therefore never
            // leaves the picture as it was.
            for (int x = area.left(); x <= std::min(7, area.right()); ++x)
                image.scanLine(y)[x] = uchar((image.scanLine(y)[x] + 1 + op.bits % 15) & 15);
        }
        Editors::tilePixels(f, index, image, tileSet);
        return QStringLiteral("%1: draw on tile %2").arg(f.nameOf(tileSet->id())).arg(index);
    }
    case OpKind::SpritePixels: {
        const int index = wrap(op.a, spriteCount);
        // QImage shares its data until it is written to, and scanLine detaches it, so the drawing
        // below does not reach into any other holder of the picture.
        QImage image = bank->sprite(index);
        const QRect area(op.b % 16, op.c % 16, 1 + op.d % 6, 1 + op.e % 6);
        for (int y = area.top(); y <= std::min(15, area.bottom()); ++y) {
            // Sprite pixels use the whole byte, unlike the four bits of a tile. A rise of 1 to 200
            // wraps at 256 and so always changes the value: 250 raised by 10 becomes 4.
            for (int x = area.left(); x <= std::min(15, area.right()); ++x)
                image.scanLine(y)[x] = uchar(image.scanLine(y)[x] + 1 + op.bits % 200);
        }
        Editors::spritePixels(f, index, image, bank);
        return QStringLiteral("%1: draw on sprite %2").arg(bankText).arg(index);
    }
    case OpKind::MoveTile: {
        const int from = wrap(op.a, tileCount);
        const int to = wrap(op.b, tileCount);
        // A tile moved onto its own place is no edit, so no text claims one.
        if (from == to)
            return {};
        Editors::moveTile(f, front, from, to, tileSet);
        return QStringLiteral("%1move tile %2 to %3%4").arg(setText).arg(from).arg(to).arg(frontText);
    }
    case OpKind::InsertTile: {
        // One more place than there are tiles, as a tile can also be inserted after the last.
        const int at = wrap(op.a, tileCount + 1);
        Editors::insertTile(f, front, at, tileSet);
        return QStringLiteral("%1insert tile at %2%3").arg(setText).arg(at).arg(frontText);
    }
    case OpKind::DeleteTile: {
        // The last tile stays: the other operations pick a tile out of the count, which must not
        // be zero.
        if (tileCount <= 1)
            return {};
        const int at = wrap(op.a, tileCount);
        Editors::deleteTile(f, front, at, tileSet);
        return QStringLiteral("%1delete tile %2%3").arg(setText).arg(at).arg(frontText);
    }
    case OpKind::CopyTile: {
        const int from = wrap(op.a, tileCount);
        const int to = wrap(op.b, tileCount);
        if (from == to)
            return {};
        Editors::copyTile(f, front, from, to, tileSet);
        return QStringLiteral("%1copy tile %2 onto %3%4").arg(setText).arg(from).arg(to).arg(frontText);
    }
    case OpKind::MoveSprite: {
        const int from = wrap(op.a, spriteCount);
        const int to = wrap(op.b, spriteCount);
        if (from == to)
            return {};
        Editors::moveSprite(f, from, to, bank);
        return QStringLiteral("%1: move sprite %2 to %3").arg(bankText).arg(from).arg(to);
    }
    case OpKind::DeleteSprite: {
        // As with tiles, one sprite is always left to pick from.
        if (spriteCount <= 1)
            return {};
        const int at = wrap(op.a, spriteCount);
        Editors::deleteSprite(f, at, bank);
        return QStringLiteral("%1: delete sprite %2").arg(bankText).arg(at);
    }
    case OpKind::AddSprite:
        Editors::addSprite(f, bank);
        return QStringLiteral("%1: add sprite").arg(bankText);
    case OpKind::PlaceEqualSprite: {
        // The same sprite again at the same pixel with the same flips.
        if (map->sprites().isEmpty())
            return {};
        const int index = wrap(op.a, int(map->sprites().size()));
        // Taken by value before the list grows, so the new entry and the text both describe the
        // sprite as it stood.
        const Map::PlacedSprite placed = map->sprites().at(index);
        if (!Editors::mapEdit(f, map, QStringLiteral("Place Sprite"), [&] { map->sprites().append(placed); }))
            return {};
        return placedSpriteText(map, QStringLiteral("place placed sprite %1 again"), index, placed);
    }
    case OpKind::PasteCells: {
        // PasteTool: the block's top left cell anywhere it still
        // touches the map.
        if (!_copied.data)
            return {};
        // A wide run pastes only onto a map on the tile set the cells were
        // copied from: across sets the cells keep their numbers, which may
        // lie past the end of the other set (a fault apart from undo).
        if (settings.wide && _copied.tileSet != map->tileSet()->id())
            return {};
        // The range lets the block hang over any edge while at least one cell meets the map. A
        // block three wide on a map six wide has 6 + 3 - 1 = 8 places, moved down by 2 to give x
        // from -2 to 5.
        const QSize block = _copied.size;
        const QPoint at(wrap(op.b, size.width() + block.width() - 1) - block.width() + 1,
                        wrap(op.c, size.height() + block.height() - 1) - block.height() + 1);
        // Leaves word for checkPasted, which compares the map from this corner with the copied
        // cells and then clears it.
        _pasted = { map->id(), at };
        if (!Editors::mapEdit(f, map, QStringLiteral("Paste"),
                              [&] { map->tileMap()->paste(at, _copied.data.get()); }))
            return {};
        return QStringLiteral("%1: paste at (%2,%3)").arg(map->name()).arg(at.x()).arg(at.y());
    }
    case OpKind::Colour:
    case OpKind::AddBlock:
    case OpKind::DeleteBlock:
    case OpKind::AddAnimation:
    case OpKind::DeleteAnimation:
    case OpKind::DeleteMap:
    case OpKind::DeleteSpriteBank:
    case OpKind::DeleteBlockList:
    case OpKind::ScrollTile:
    case OpKind::ScrollSprite:
    case OpKind::CopySprite:
    case OpKind::ClearSprite:
        // The tile set and bank chosen above are handed on, so both functions work on the same one
        // for an operation.
        return wideEdit(op, front, map, tileSet, bank);
    case OpKind::TilesElsewhere: {
        const int count = 4096 + op.a % 1024;
        Fixture::makeTilesElsewhere(count);
        return QStringLiteral("%1 tiles made and dropped elsewhere").arg(count);
    }
    // These kinds make no edit here and give an empty text. They are listed in place of a default,
    // so a compiler that checks switches over enums can point out a kind added later.
    case OpKind::CopyCells:
    case OpKind::Reopen:
    case OpKind::ReopenKept:
    case OpKind::Undo:
    case OpKind::Redo:
        break;
    }
    return {};
}

// Exchanges the picture in each cell for the one its tile or sprite had first, found by key and
// not by number, as numbers shift when tiles are moved or deleted. A key without a first picture,
// such as that of a tile made later, gets kAnyPicture.
void Run::firstPictures(QList<CellView>& cells, bool tiles) const
{
    for (CellView& cell : cells) {
        // A cell whose number is out of range has no tile or sprite to look up and stays as it was
        // captured.
        if (!cell.inRange)
            continue;
        if (tiles)
            cell.picture = _first.tilePictures.contains(cell.key) ? _first.tilePictures.value(cell.key).first
                                                                  : kAnyPicture;
        else
            cell.picture
                = _first.spritePictures.contains(cell.key) ? _first.spritePictures.value(cell.key) : kAnyPicture;
    }
}

// The operations edit() hands on, with the same rule that an empty text means nothing was done.
// Those that make or delete a map, block, animation or bank also change _first: what is made joins
// it, and what is deleted leaves it, so the first pictures match what the history can still lead
// back to.
QString Run::wideEdit(const Op& op, const QUuid& front, Map* map, TileSet* tileSet, SpriteBank* bank)
{
    Fixture& f = _f;
    const QString frontText = QStringLiteral(" with %1 in front").arg(f.nameOf(front));
    const QString bankText = f.nameOf(bank->id());
    const int spriteCount = bank->spriteCount();
    static const char* const directions[4] = { "up", "down", "left", "right" };
    switch (op.kind) {
    case OpKind::Colour: {
        // Entries the tiles (0..63 through their offsets) and sprites show.
        const int first = wrap(op.a, 64);
        // Nine bits make a colour, three for each channel, scaled from 0..7 to 0..252. The bits 83
        // are 123 in octal and give red 36, green 72 and blue 108.
        const auto colourOf = [](int bits) {
            return QColor(((bits >> 6) & 7) * 36, ((bits >> 3) & 7) * 36, (bits & 7) * 36);
        };
        // Within the merge window of the colour step made last, as a
        // slider let go and taken again at once.
        const bool continuing = op.bits & 4;
        // The clock goes back by 1000 less a quarter of the merge window, so if 1000 have passed
        // since the last colour step, only that quarter is left between them.
        if (continuing)
            UndoTest::FakeClock::advance(-(1000 - PaletteColourCommand::MergeWindow / 4));
        const QString again = continuing ? QStringLiteral(" (at once after the last)") : QString();
        if (op.bits & 2) {
            QList<QColor> colours;
            // Two to four colours, each op.d further on than the one before. colourOf reads only
            // the low nine bits, so the sum needs no limit here: op.c 7 and op.d 8 give 007, 017
            // and 027 in octal.
            for (int i = 0, n = 2 + op.b % 3; i < n; ++i)
                colours << colourOf(op.c + i * op.d);
            Editors::dragColour(f, front, first, colours, 50);
            return QStringLiteral("palette: drag entry %1 through %2 colours%3%4")
                .arg(first)
                .arg(colours.size())
                .arg(frontText, again);
        }
        // One to four entries in a row, cut at the end of the palette.
        const int last = std::min(Palette::EntryCount - 1, first + op.b % 4);
        Editors::writeColours(f, front, first, last, colourOf(op.c), op.d & 1);
        // The low nine bits are written as three octal digits, one for each channel, so the text
        // shows the same values colourOf used.
        return QStringLiteral("palette: entries %1..%2 = #%3%4%5")
            .arg(first)
            .arg(last)
            .arg(op.c & 511, 3, 8, QLatin1Char('0'))
            .arg(frontText, again);
    }
    case OpKind::AddBlock: {
        if (f.blockList.size() >= 5)
            return {};
        TileAnimation* block = Editors::addBlock(f);
        // A new block is part of the first pictures as it was made.
        const View view = captureNow();
        _first.blockIds.append(block->id());
        AnimationView first = view.blocks.value(block->id());
        // The new block's frames may show tiles drawn on since the start, so their pictures are
        // set back to the first ones.
        for (QList<CellView>& frame : first.frames)
            firstPictures(frame, true);
        _first.blocks.insert(block->id(), first);
        return QStringLiteral("Blocks: add block %1").arg(f.nameOf(block->id()));
    }
    case OpKind::DeleteBlock: {
        // One block must remain, as placing a block and changing a frame both pick from this list.
        if (f.blockList.size() <= 1)
            return {};
        TileAnimation* block = f.blockList[wrap(op.a, int(f.blockList.size()))];
        // The name is looked up while the block still exists.
        const QString text = QStringLiteral("Blocks: delete block %1").arg(f.nameOf(block->id()));
        // Its placements stay on the maps, also those an undo puts back
        // later, and show nothing, as once the project is opened again: a
        // first picture under one shows the block placed over it there, if
        // any.
        _first.blockIds.removeAll(block->id());
        // Has to come before withoutBlock, which leaves out exactly the blocks it does not find
        // here.
        _first.blocks.remove(block->id());
        for (MapView& map : _first.maps)
            withoutBlock(map, block->id(), _first.blocks);
        // Last, as the lines above still read the block's id.
        Editors::deleteBlock(f, block);
        return text;
    }
    case OpKind::AddAnimation: {
        if (f.animations.size() >= 4)
            return {};
        SpriteAnim* animation = Editors::addAnimation(f);
        const View view = captureNow();
        _first.animationIds.append(animation->id());
        AnimationView first = view.animations.value(animation->id());
        // False, as the cells of an animation show sprites and not tiles.
        for (QList<CellView>& frame : first.frames)
            firstPictures(frame, false);
        _first.animations.insert(animation->id(), first);
        return QStringLiteral("Hero: add animation %1").arg(f.nameOf(animation->id()));
    }
    case OpKind::DeleteAnimation: {
        // One animation must remain, as a wide run picks from this list when it places a sprite.
        if (f.animations.size() <= 1)
            return {};
        SpriteAnim* animation = f.animations[wrap(op.a, int(f.animations.size()))];
        const QString text = QStringLiteral("Hero: delete animation %1").arg(f.nameOf(animation->id()));
        _first.animationIds.removeAll(animation->id());
        _first.animations.remove(animation->id());
        Editors::deleteAnimation(f, animation);
        return text;
    }
    case OpKind::DeleteMap: {
        // edit() picks a map for every operation, so the last one cannot go.
        if (f.maps.size() <= 1)
            return {};
        const QString text = QStringLiteral("delete %1").arg(map->name());
        _first.mapIds.removeAll(map->id());
        _first.maps.remove(map->id());
        // Kept because the map's own name goes with it, while its id can still turn up later.
        _deletedNames.insert(map->id(), map->name());
        handOnSteps([&] { Editors::deleteMap(f, map); });
        return text;
    }
    case OpKind::DeleteSpriteBank: {
        if (!f.bank2)
            return {};
        _deletedNames.insert(f.bank2->id(), f.nameOf(f.bank2->id()));
        // Must come before the deletion: it reads the bank's id and the numbers its sprites have
        // now.
        forgetSecondBank();
        handOnSteps([&] { Editors::deleteSpriteBank(f, f.bank2); });
        return QStringLiteral("delete Foe");
    }
    case OpKind::DeleteBlockList: {
        if (!f.props)
            return {};
        const QUuid id = f.props->id();
        _deletedNames.insert(id, f.nameOf(id));
        // Deleting the list can be turned down, and the result has to come out of the callback.
        // The steps are handed on in either case, but only a real deletion is reported.
        bool deleted = false;
        handOnSteps([&] { deleted = Editors::deleteBlockList(f, f.props); });
        if (!deleted)
            return {};
        return QStringLiteral("delete Props");
    }
    case OpKind::ScrollTile: {
        const int index = wrap(op.a, tileSet->tileCount());
        const int direction = op.b % 4;
        const int times = 1 + op.c % 3;
        // Each round reads the picture the round before left and makes an edit of its own, so
        // three times scrolls on three times and does not repeat the first shift.
        for (int i = 0; i < times; ++i)
            Editors::tilePixels(f, index, Editors::wrapped(*tileSet->tile(index)->image(), direction),
                                tileSet, QStringLiteral("Scroll"), PixelEditCommand::Scroll);
        return QStringLiteral("%1: scroll tile %2 %3 %4 times")
            .arg(f.nameOf(tileSet->id()))
            .arg(index)
            .arg(QLatin1String(directions[direction]))
            .arg(times);
    }
    case OpKind::ScrollSprite: {
        const int index = wrap(op.a, spriteCount);
        const int direction = op.b % 4;
        const int times = 1 + op.c % 3;
        // As for tiles, the sprite is read again in each round, so the shifts add up.
        for (int i = 0; i < times; ++i)
            Editors::spritePixels(f, index, Editors::wrapped(bank->sprite(index), direction), bank,
                                  QStringLiteral("Scroll"), PixelEditCommand::Scroll);
        return QStringLiteral("%1: scroll sprite %2 %3 %4 times")
            .arg(bankText)
            .arg(index)
            .arg(QLatin1String(directions[direction]))
            .arg(times);
    }
    case OpKind::CopySprite: {
        const int from = wrap(op.a, spriteCount);
        const int to = wrap(op.b, spriteCount);
        if (from == to)
            return {};
        Editors::copySprite(f, from, to, bank);
        return QStringLiteral("%1: copy sprite %2 onto %3").arg(bankText).arg(from).arg(to);
    }
    case OpKind::ClearSprite: {
        const int index = wrap(op.a, spriteCount);
        Editors::clearSprite(f, index, bank);
        return QStringLiteral("%1: clear sprite %2").arg(bankText).arg(index);
    }
    default:
        break;
    }
    return {};
}

// Keeps what _steps knows about each undo step across a deletion that may replace or drop
// commands. The map is keyed by the command's address, which need not survive, so each entry is
// carried over by the step's serial: what was noted for serial 7 is found again under whatever
// command bears serial 7 afterwards.
void Run::handOnSteps(const std::function<void()>& remove)
{
    QHash<quint64, Step> made;
    for (auto it = _steps.cbegin(); it != _steps.cend(); ++it) {
        // Read before the deletion, while the commands the keys point to still exist. A command
        // that is not an UndoStep has no serial and its entry is not carried over.
        if (const auto* step = dynamic_cast<const UndoStep*>(it.key()))
            made.insert(step->serial(), it.value());
    }
    remove();
    // The old keys may point to commands that are gone, so none is looked at again; the map is
    // filled only from the stacks as they are now.
    _steps.clear();
    for (const QUndoStack* stack : _f.provider.stacks()) {
        for (int i = 0; i < stack->count(); ++i) {
            const auto* step = dynamic_cast<const UndoStep*>(stack->command(i));
            // A command of another type ends up at cend, the same as a serial not noted before,
            // and both are left out.
            const auto found = step ? made.constFind(step->serial()) : made.cend();
            if (found != made.cend())
                _steps.insert(step, *found);
        }
    }
}

void Run::forgetSecondBank()
{
    // Its sprites keep the numbers they have now; those deleted from it
    // stay hidden, as no step of it is undone any more.
    const QList<quint32>& keys = _now.spriteKeys2;
    // A key's place in the list is the sprite's number: the key at index 4 is noted with number 4.
    for (int number = 0; number < keys.size(); ++number)
        _deletedSpriteNumbers.insert(keys.at(number), number);
    const QUuid id = _f.bank2->id();
    _first.spriteKeys2.clear();
    for (MapView& map : _first.maps) {
        for (PlacedView& placed : map.sprites) {
            // Sprites of other banks, animations and sprites already hidden keep their first
            // picture.
            if (placed.sprite.bank != id || !placed.sprite.animation.isNull() || placed.hidden)
                continue;
            // A key that was never noted gives -1, which marks a sprite deleted from the bank
            // before the bank itself went.
            const int number = _deletedSpriteNumbers.value(placed.shown.key, -1);
            placed.hidden = number < 0;
            placed.shown.number = number;
            // Counting down from DeletedBankPicture gives each number a picture value of its own,
            // so two sprites of the deleted bank are still told apart: number 3 becomes
            // DeletedBankPicture - 3.
            placed.shown.picture = number < 0 ? HiddenPicture : DeletedBankPicture - number;
        }
    }
}

// Copies an area of a map's tile layer twice: as clipboard data for a later paste, and as cells
// that checkPasted compares the result with. It changes no document and always succeeds.
bool Run::copyCells(const Op& op)
{
    Map* map = _f.maps[wrap(op.document - 3, int(_f.maps.size()))];
    const TileMap* layer = map->tileMap();
    // The corner lies on the map and the rest is cut at its edge, so the area is never empty: four
    // cells wide from x 5 on a map six wide leaves one.
    const QRect area
        = QRect(wrap(op.b, layer->width()), wrap(op.c, layer->height()), 1 + op.d % 4, 1 + op.e % 3)
              .intersected(QRect(QPoint(0, 0), layer->size()));
    _copied.data = std::make_unique<QMimeData>();
    _copied.data->setData(QString::fromLatin1(TileMap::MimeType), layer->cellData(area));
    // The tile keys travel with the cells, next to the numbers the cell data is made from.
    _copied.data->setData(QString::fromLatin1(TileMap::KeysMimeType), layer->tileKeyData());
    _copied.size = area.size();
    _copied.tileSet = map->tileSet()->id();
    // A fresh copy belongs to the project as it is open now, so checkPasted may compare by key
    // alone until this is set.
    _copied.reopened = false;
    _copied.cells.clear();
    const MapView& view = _now.maps[map->id()];
    // A number means something only within the map's own set, so the key list has to be that of
    // the same set. The test for null keeps a run without a second set on the first list.
    const QList<quint32>& keys
        = _now.mapTileSet.value(map->id()) == _documents.tileSet2 && !_documents.tileSet2.isNull()
        ? _now.tileKeys2
        : _now.tileKeys;
    // Row by row, the order in which checkPasted turns an index back into a column and row.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // What is copied is the tile shown: a cell of a deleted tile
            // pastes its stand-in.
            CellView cell = *view.cell(0, x, y);
            // The key is taken from the number the cell shows; a number outside the set has none
            // there, and the cell keeps the key it came with.
            if (cell.number >= 0 && cell.number < keys.size())
                cell.key = keys.at(cell.number);
            _copied.cells.append(cell);
        }
    }
    // The pictures as they are at this moment, as tiles may be drawn on between the copy and the
    // paste.
    _copied.tilePictures = _now.tilePictures;
    _log << QStringLiteral("%1: copy (%2,%3) %4x%5")
                .arg(map->name())
                .arg(area.x())
                .arg(area.y())
                .arg(area.width())
                .arg(area.height());
    return true;
}

// Compares the last paste with the copied cells and reports the first that differs. It reads _now,
// which has to show the map after the paste. With no paste waiting there is nothing to compare and
// the check passes.
bool Run::checkPasted()
{
    if (!_pasted)
        return true;
    // Copied out before the reset, so each paste is checked once and not again after later edits
    // have painted over it.
    const auto [id, at] = *_pasted;
    _pasted.reset();
    const MapView& map = _now.maps[id];
    for (int i = 0; i < _copied.cells.size(); ++i) {
        // With a copied width of 3, index 4 is column 1, row 1 of the block, counted from the
        // corner of the paste.
        const QPoint cell = at + QPoint(i % _copied.size.width(), i / _copied.size.width());
        const CellView* is = map.cell(0, cell.x(), cell.y());
        const CellView& was = _copied.cells[i];
        // A tile not in the map's set cannot be shown (a wide run's maps are
        // on either set).
        const QList<quint32>& keys
            = _now.mapTileSet.value(id) == _documents.tileSet2 && !_documents.tileSet2.isNull()
            ? _now.tileKeys2
            : _now.tileKeys;
        // The block may hang over the edge of the map, and the cells out there were not pasted
        // anywhere.
        if (!is)
            continue;
        // Copied before the project was opened again, the cell shows the
        // picture copied, where a tile of the set shows it. A cell naming a
        // number kept from a file had no tile of its own, and no picture.
        const QPair<int, int> picture = _copied.tilePictures.value(was.key);
        // Keys decide as long as the set knows the copied one. The picture takes over only after
        // the project was opened again, for a key the set no longer has, and only when some tile
        // of the set shows that same picture.
        const bool byPicture = was.visible && _copied.reopened && !keys.contains(was.key)
            && _copied.tilePictures.contains(was.key)
            && std::any_of(keys.cbegin(), keys.cend(),
                           [&](quint32 key) { return _now.tilePictures.value(key) == picture; });
        // Neither key nor picture leads to a tile of this set, so there is nothing definite to
        // expect and the cell is not judged.
        if (was.visible && !keys.contains(was.key) && !byPicture)
            continue;
        const bool sameTile = byPicture ? _now.tilePictures.value(is->key) == picture : is->key == was.key;
        // A visible cell must match in tile, offset and turns; for a hidden one it is enough that
        // the cell is hidden, whatever tile it still names.
        const bool alike = was.visible
            ? is->visible && sameTile && is->offset == was.offset && is->turns == was.turns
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

QString Run::copiedText(const CellView& cell) const
{
    if (!cell.visible)
        return QStringLiteral("hidden cell");
    // The number is -1 when the key is not in this list, so the text then reads "now tile -1".
    const int number = int(_now.tileKeys.indexOf(cell.key));
    // Compares the picture kept at the time of copying with the present one, so a failed paste can
    // be told from a tile that was changed in between.
    const bool drawnSince = _copied.tilePictures.value(cell.key) != _now.tilePictures.value(cell.key);
    return QStringLiteral("tile key %1 (now tile %2%3) offset %4%5")
        .arg(cell.key)
        .arg(number)
        .arg(drawnSince ? QStringLiteral(", drawn on since") : QString())
        .arg(cell.offset)
        .arg(turnsText(cell.turns));
}

} // namespace History
