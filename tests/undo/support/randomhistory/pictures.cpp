/*
 * Compares two views of a project by what they show and puts the differences into words. Cells,
 * frames and placed sprites are compared by picture number and not by tile or sprite key, so a
 * renumbered tile with the same pixels counts as the same. pictureDifferences() goes through the
 * sets, banks, palette, maps, blocks and animations in turn, with the helpers above it deciding
 * what is alike and wording what is not. Picture numbers are compared across the views, so both
 * views must have been numbered alike. With skipRelaid it leaves out what a save and load does not
 * keep.
 */
#include "undo/support/randomhistory/pictures.h"

#include <algorithm>

namespace History {

namespace {

// A tile picture by the number of the first tile of `view` drawn so.
QString tilePictureText(const View& view, int picture)
{
    // A tile number past the set's end is held as a negative picture, -1 less the number: -31
    // stands for tile 30.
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
    // The special values are tested ahead of the plain negative case, which would take one below
    // zero for a sprite past the bank.
    if (picture == HiddenPicture)
        return QStringLiteral("nothing (its sprite deleted)");
    // A sprite of a deleted bank keeps its number as a distance below DeletedBankPicture: 5 below
    // it is sprite 5. The band is 0x10000 values wide.
    if (picture <= DeletedBankPicture && picture > DeletedBankPicture - 0x10000)
        return QStringLiteral("nothing (its bank deleted; sprite %1 in the file)")
            .arg(DeletedBankPicture - picture);
    if (picture < 0)
        return QStringLiteral("nothing (sprite %1 past the bank)").arg(-1 - picture);
    for (int i = 0; i < view.spriteKeys.size(); ++i) {
        if (view.spritePictures.value(view.spriteKeys.at(i)) == picture)
            return QStringLiteral("the picture of sprite %1").arg(i);
    }
    return QStringLiteral("picture #%1 (no sprite has it now)").arg(picture);
}

bool sameMapCellPicture(const View& a, const CellView* x, const View& b, const CellView* y)
{
    // The order of the tests matters. A missing cell matches only a missing one, and two hidden
    // cells match whatever tile they hold.
    if (!x || !y)
        return !x && !y;
    if (!x->visible || !y->visible)
        return x->visible == y->visible;
    // kAnyPicture matches any visible cell, and its offset and turns are not looked at either. A
    // hidden cell against a visible one has already been told apart above.
    if (x->picture == kAnyPicture || y->picture == kAnyPicture)
        return true;
    return a.tilePicture(*x) == b.tilePicture(*y) && x->offset == y->offset && x->turns == y->turns;
}

bool samePlaced(const View& a, const PlacedView& x, const View& b, const PlacedView& y)
{
    // Copies, so that the sprite number and key can be blanked before the comparison at the end
    // without touching the views.
    Map::PlacedSprite left = x.sprite;
    Map::PlacedSprite right = y.sprite;
    if (left.animation.isNull() && right.animation.isNull()) {
        // One hidden shows nothing; it is the same only as one hidden of
        // the same sprite.
        if (x.hidden || y.hidden) {
            if (x.hidden != y.hidden || x.shown.key != y.shown.key)
                return false;
        } else if (a.spritePicture(x.shown) != b.spritePicture(y.shown)) {
            return false;
        }
        // The picture has settled this part, so number and key must not count again: a sprite
        // moved from place 2 to 3 in the bank still shows the same. If either side plays an
        // animation, they stay in the comparison.
        left.sprite = right.sprite = 0;
        left.spriteKey = right.spriteKey = 0;
    }
    return left == right;
}

QString placedText(const View& view, const PlacedView& placed)
{
    // The sprite is looked up in the view it belongs to, so the number in the text is its place in
    // that view's bank.
    const Map::PlacedSprite& s = placed.sprite;
    const QString what = s.animation.isNull() ? spritePictureText(view, view.spritePicture(placed.shown))
                                              : QStringLiteral("animation Walk");
    return QStringLiteral("[%1 at (%2,%3)%4 offset %5]")
        .arg(what)
        .arg(s.x)
        .arg(s.y)
        .arg(turnsText(turnsOf(s.rotate, s.flip, s.mirror)))
        .arg(s.paletteOffset);
}

// The places a load lays afresh from the placements, whatever the map held:
// the tile layer under a placement (tile 0) and the object layer outside
// every placement (hidden). Editing them is an editor matter, not one of
// undo; they are left out of the save-and-load comparison.
// A placement of a block deleted since (which only a wide run makes) is
// not loaded: the cells under it are laid afresh too.
bool relaidByLoad(const View& view, const MapView& map, int layer, int x, int y)
{
    // With one placement over (2,2) to (3,3), cell (3,3) is laid afresh on the tile layer but not
    // on the object layer; for cell (0,0) it is the other way round.
    bool under = false;
    for (const PlacementView& placement : map.placements) {
        if (!placement.area.contains(x, y))
            continue;
        // Counts for both layers at once, even where a placement of a block that still exists
        // covers the same cell.
        if (!view.blocks.contains(placement.block))
            return true;
        under = true;
    }
    return layer == 0 ? under : !under;
}

// The placements a load keeps: those of blocks the project has.
QList<PlacementView> loadedPlacements(const View& view, const MapView& map)
{
    // Keeps the order of the placements, as the caller compares the two lists place by place.
    QList<PlacementView> kept;
    for (const PlacementView& placement : map.placements) {
        if (view.blocks.contains(placement.block))
            kept.append(placement);
    }
    return kept;
}

// Here x is what was expected and y what is there now, so the text names y's picture first. Only
// the first differing cell is added to out; the others would mostly repeat it.
bool sameFrames(const View& a, const AnimationView& x, const View& b, const AnimationView& y, bool tiles,
                const QString& name, QStringList* out)
{
    // Has to come before the loops: they index y's frames by x's bounds, which holds only when
    // both have the same frames.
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
            // A cell whose picture is not known for certain on either side is passed over, with
            // its offset and turns.
            if (pp == kAnyPicture || qp == kAnyPicture)
                continue;
            if (pp != qp || p.offset != q.offset || p.turns != q.turns) {
                // Cells lie row by row, so in a frame 4 wide, index 6 is cell (2,1). The lower
                // bound of 1 keeps the division from failing on a width of 0.
                const int w = std::max(1, x.frameSizes[f].width());
                *out << QStringLiteral("%1 frame %2 cell (%3,%4): %5%6 instead of %7%8")
                            .arg(name)
                            .arg(f)
                            .arg(i % w)
                            .arg(i / w)
                            .arg(tiles ? tilePictureText(b, qp) : spritePictureText(b, qp),
                                 turnsText(q.turns),
                                 tiles ? tilePictureText(a, pp) : spritePictureText(a, pp),
                                 turnsText(p.turns));
                return false;
            }
        }
    }
    return true;
}

} // namespace

QString turnsText(int turns)
{
    // Bits 1, 2 and 4 give r, f and m, so 5 gives " rm". The leading space lets the result be put
    // straight after other text, and no turns add nothing.
    QString text;
    if (turns & 1)
        text += QLatin1Char('r');
    if (turns & 2)
        text += QLatin1Char('f');
    if (turns & 4)
        text += QLatin1Char('m');
    return text.isEmpty() ? QString() : QLatin1Char(' ') + text;
}

QString mapCellPicture(const View& view, const CellView* cell)
{
    // A visible cell reads like "the picture of tile 3 offset 1 rm".
    if (!cell)
        return QStringLiteral("no cell");
    if (!cell->visible)
        return QStringLiteral("hidden");
    return QStringLiteral("%1 offset %2%3")
        .arg(tilePictureText(view, view.tilePicture(*cell)))
        .arg(cell->offset)
        .arg(turnsText(cell->turns));
}

// An empty list means the views show the same as far as they are compared. Most parts stop at
// their first difference, since one shifted tile would otherwise give a line for each tile after
// it.
QStringList pictureDifferences(const View& expected, const View& now,
                               const std::function<QString(const QUuid&)>& nameOf, bool skipRelaid)
{
    QStringList out;
    if (expected.tileKeys.size() != now.tileKeys.size())
        out << QStringLiteral("the tile set holds %1 tiles instead of %2")
                   .arg(now.tileKeys.size())
                   .arg(expected.tileKeys.size());
    // Tiles are matched by place in the set and not by key. The shorter length bounds the loop, as
    // a differing count has been noted but does not end the comparison. Both pictures are named by
    // the expected set, so a moved tile shows where it came from.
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
    // A wide run's second tile set and bank, and the palette.
    if (expected.tileKeys2.size() != now.tileKeys2.size())
        out << QStringLiteral("Tiles2 holds %1 tiles instead of %2")
                   .arg(now.tileKeys2.size())
                   .arg(expected.tileKeys2.size());
    // The second set and bank are reported by bare picture numbers, as the text helpers look only
    // through the first set's and bank's keys.
    for (int i = 0; i < std::min(expected.tileKeys2.size(), now.tileKeys2.size()); ++i) {
        if (expected.tilePictures.value(expected.tileKeys2[i]) != now.tilePictures.value(now.tileKeys2[i])) {
            out << QStringLiteral("Tiles2 tile %1 shows picture #%2 instead of #%3")
                       .arg(i)
                       .arg(now.tilePictures.value(now.tileKeys2[i]).first)
                       .arg(expected.tilePictures.value(expected.tileKeys2[i]).first);
            break;
        }
    }
    if (expected.spriteKeys2.size() != now.spriteKeys2.size())
        out << QStringLiteral("Foe holds %1 sprites instead of %2")
                   .arg(now.spriteKeys2.size())
                   .arg(expected.spriteKeys2.size());
    for (int i = 0; i < std::min(expected.spriteKeys2.size(), now.spriteKeys2.size()); ++i) {
        if (expected.spritePictures.value(expected.spriteKeys2[i])
            != now.spritePictures.value(now.spriteKeys2[i])) {
            out << QStringLiteral("Foe sprite %1 shows picture #%2 instead of #%3")
                       .arg(i)
                       .arg(now.spritePictures.value(now.spriteKeys2[i]))
                       .arg(expected.spritePictures.value(expected.spriteKeys2[i]));
            break;
        }
    }
    for (int i = 0; i < std::min(expected.palette.size(), now.palette.size()); ++i) {
        // Entries are written as four hexadecimal digits: 31 becomes 001f.
        if (expected.palette[i] != now.palette[i]) {
            out << QStringLiteral("palette entry %1 is %2 instead of %3")
                       .arg(i)
                       .arg(now.palette[i], 4, 16, QLatin1Char('0'))
                       .arg(expected.palette[i], 4, 16, QLatin1Char('0'));
            break;
        }
    }
    for (const QUuid& id : expected.mapIds) {
        const auto found = now.maps.constFind(id);
        // A missing map has nothing to compare, so its one line stands for all its contents.
        if (found == now.maps.cend()) {
            out << QStringLiteral("%1 is missing").arg(nameOf(id));
            continue;
        }
        const MapView& x = expected.maps[id];
        const MapView& y = found.value();
        // Shared by both layers: once a cell or a size differs, the rest of the map's cells are
        // left alone, but its placements and sprites are still compared.
        bool cellsAlike = true;
        for (int l = 0; l < 2 && cellsAlike; ++l) {
            // The sizes must agree before the cells are walked, since the quick pass below uses
            // one index for both layers.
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
            // A quick pass over the flat arrays, without working out coordinates. When all cells
            // match, the layer is done; otherwise the loop below finds the first difference again
            // to name its place. It cannot serve with skipRelaid, where some cells are allowed to
            // differ.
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
                    // Asked of the expected side, which still has the placements of deleted
                    // blocks; after a load they are gone, and the cells they covered could no
                    // longer be told.
                    if (skipRelaid && relaidByLoad(expected, x, l, xx, yy))
                        continue;
                    const CellView* p = x.cell(l, xx, yy);
                    const CellView* q = y.cell(l, xx, yy);
                    if (!sameMapCellPicture(expected, p, now, q)) {
                        out << QStringLiteral("%1 %2 layer cell (%3,%4) shows %5 instead of %6")
                                   .arg(nameOf(id), l == 0 ? "tile" : "object")
                                   .arg(xx)
                                   .arg(yy)
                                   .arg(mapCellPicture(now, q), mapCellPicture(expected, p));
                        // The break leaves only the row; this flag ends the loops over rows and
                        // layers.
                        cellsAlike = false;
                        break;
                    }
                }
            }
        }
        // Both sides go through the same filter, so the lists can be compared by place.
        const QList<PlacementView> xPlacements = skipRelaid ? loadedPlacements(expected, x) : x.placements;
        const QList<PlacementView> yPlacements = skipRelaid ? loadedPlacements(expected, y) : y.placements;
        bool placementsAlike = xPlacements.size() == yPlacements.size();
        for (int i = 0; placementsAlike && i < xPlacements.size(); ++i) {
            const PlacementView& p = xPlacements[i];
            const PlacementView& q = yPlacements[i];
            placementsAlike = p.block == q.block && p.area == q.area && p.initialDelay == q.initialDelay
                && p.repeatDelay == q.repeatDelay && p.startFrame == q.startFrame;
        }
        if (!placementsAlike)
            out << QStringLiteral("%1 has other placed blocks").arg(nameOf(id));
        // A project saved and loaded again has no placed sprite of a deleted
        // sprite: the file holds none.
        QList<PlacedView> xSprites;
        // Only the expected side is thinned out, so a hidden sprite that is still there after a
        // load shows up as a difference.
        for (const PlacedView& placed : x.sprites) {
            if (!(skipRelaid && placed.hidden))
                xSprites.append(placed);
        }
        bool spritesAlike = xSprites.size() == y.sprites.size();
        // Stays -1 when the counts differ, as no pair is compared then. Otherwise the loop ends
        // right after the first pair that is not alike, so a mismatch at 2 leaves 2 here.
        int differing = -1;
        for (int i = 0; spritesAlike && i < xSprites.size(); ++i) {
            spritesAlike = samePlaced(expected, xSprites[i], now, y.sprites[i]);
            differing = i;
        }
        if (!spritesAlike) {
            // Both lists are written out in full, as a sprite that was added, lost or reordered is
            // easier to see among its neighbours.
            QStringList was;
            QStringList is;
            for (const PlacedView& placed : xSprites)
                was << placedText(expected, placed);
            for (const PlacedView& placed : y.sprites)
                is << placedText(now, placed);
            out << QStringLiteral("%1 placed sprites are %2 instead of %3 (first difference at %4)")
                       .arg(nameOf(id), is.join(' '), was.join(' '))
                       .arg(differing);
        }
    }
    // The loop over the expected maps cannot see a map that only the present view has, so the
    // present ones are gone through as well.
    for (const QUuid& id : now.mapIds) {
        if (!expected.maps.contains(id))
            out << QStringLiteral("%1 is there but was not").arg(nameOf(id));
    }
    for (const QUuid& id : expected.blockIds) {
        // The result of sameFrames() is not needed here, as it adds its own line to out. The true
        // has cells read as tiles; animations below pass false to have them read as sprites.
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

} // namespace History
