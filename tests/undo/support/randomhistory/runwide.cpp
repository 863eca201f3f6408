// A wide run's checks: what undo promises a user (see run.h), after every
// edit, undo and redo.

#include "undo/support/randomhistory/run.h"

#include <QUndoStack>

#include <algorithm>

#include "undo/support/randomhistory/pictures.h"
#include "undo/support/randomhistory/runsettings.h"

namespace History {

namespace {

// The true matches the map cells compared in mapFromStart; framesFromStart passes false to
// cellValue for the cells of frames.
QString cellText(const CellView& cell)
{
    return cellValue(cell, true);
}

// A placed sprite by what it names, and apart by where and how it lies.
QString placedNames(const PlacedView& placed)
{
    // A null animation id means the placement names a sprite. The key comes from the captured
    // view, which fills it for a hidden sprite too, so the text stays the same while the sprite is
    // deleted.
    const Map::PlacedSprite& s = placed.sprite;
    return s.animation.isNull() ? QStringLiteral("sprite key %1").arg(placed.shown.key)
                                : QStringLiteral("animation %1").arg(s.animation.toString());
}

QString placedWhere(const PlacedView& placed)
{
    const Map::PlacedSprite& s = placed.sprite;
    // The name goes in by the last call, together with the bank: text put in by that call is not
    // searched again, so a name holding "%9" does not swallow the bank. What the sprite shows is
    // left out on purpose, as a change of pixels is no change of the placement.
    return QStringLiteral("at (%1,%2)%3 offset %4 delays %5/%6 start %7 '%8' of %9")
        .arg(s.x)
        .arg(s.y)
        .arg(turnsText(turnsOf(s.rotate, s.flip, s.mirror)))
        .arg(s.paletteOffset)
        .arg(s.initialDelay)
        .arg(s.repeatDelay)
        .arg(s.startFrame)
        .arg(s.name, s.bank.toString());
}

// Takes x and y in layer cells, as the areas of the placements are. Overlapping placements count
// once, and a map without placements gives false.
bool underPlacement(const MapView& map, int x, int y)
{
    for (const PlacementView& placement : map.placements) {
        if (placement.area.contains(x, y))
            return true;
    }
    return false;
}

// One text for each placement, sorted, so that two maps compare alike whatever order their
// placements are held in. Equal placements stay as separate entries: two alike against one still
// differ.
QStringList placementTexts(const MapView& map)
{
    QStringList out;
    for (const PlacementView& p : map.placements)
        out << QStringLiteral("%1 %2,%3 %4x%5 %6/%7/%8")
                   .arg(p.block.toString())
                   .arg(p.area.x())
                   .arg(p.area.y())
                   .arg(p.area.width())
                   .arg(p.area.height())
                   .arg(p.initialDelay)
                   .arg(p.repeatDelay)
                   .arg(p.startFrame);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Looks in the orders of both tile sets and both banks, as picturesFromStart keeps tile and sprite
// keys in one set. This works while no tile and sprite share a key.
bool Run::keyLive(quint32 key) const
{
    return _now.tileKeys.contains(key) || _now.tileKeys2.contains(key) || _now.spriteKeys.contains(key)
        || _now.spriteKeys2.contains(key);
}

// Gives the stack of the document that the operation would write to, for the kinds listed here,
// and null for other kinds. It has to pick the document as the operation itself does, or the
// caller looks at the top of another stack.
QUndoStack* Run::mergeTarget(const Op& op) const
{
    const bool second = op.bits & 0x4000;
    switch (op.kind) {
    case OpKind::ScrollTile:
        return _f.stackOf(_f.tileSetFor(second)->id());
    case OpKind::ScrollSprite:
        return _f.stackOf(_f.bankFor(second)->id());
    // A colour edit can be made from any document, so op.front chooses among them, brought into
    // the range of the list by wrap.
    case OpKind::Colour: {
        const QList<QUuid> documents = _f.documents();
        return _f.stackOf(documents[wrap(op.front, int(documents.size()))]);
    }
    default:
        return nullptr;
    }
}

// Notes which documents have changed the pixels of a tile or sprite, or a colour, by comparing the
// view before with _now; so _now must be captured first. With several stacks given, each is noted
// for each change, as the views cannot tell which one made it. picturesFromStart reads the result.
void Run::notePixelSteps(const View& before, const QList<QUuid>& stacks)
{
    if (stacks.isEmpty())
        return;
    // A key missing before is skipped: a tile just made or brought back has no earlier picture to
    // differ from. A tile's picture holds its palette offset as well, so a change of that counts
    // too.
    for (auto it = _now.tilePictures.cbegin(); it != _now.tilePictures.cend(); ++it) {
        const auto was = before.tilePictures.constFind(it.key());
        if (was != before.tilePictures.cend() && *was != *it)
            _pixelsBy[it.key()] += QSet<QUuid>(stacks.cbegin(), stacks.cend());
    }
    for (auto it = _now.spritePictures.cbegin(); it != _now.spritePictures.cend(); ++it) {
        const auto was = before.spritePictures.constFind(it.key());
        if (was != before.spritePictures.cend() && *was != *it)
            _pixelsBy[it.key()] += QSet<QUuid>(stacks.cbegin(), stacks.cend());
    }
    // Going to the shorter size covers a view captured without a palette, whose list is empty.
    for (int i = 0; i < std::min(before.palette.size(), _now.palette.size()); ++i) {
        if (before.palette[i] != _now.palette[i])
            _coloursBy[i] += QSet<QUuid>(stacks.cbegin(), stacks.cend());
    }
}

// Compares the order of the keys, which the pictures cannot show, as a view holds them by key.
// Expected 5 6 and now 6 5 gives "the Tiles order (keys) is 6 5 instead of 5 6", though both tiles
// look as before. Empty when the four orders agree.
QString Run::orderDifferences(const View& expected, const View& now)
{
    QStringList out;
    const auto order = [&out](const char* what, const QList<quint32>& a, const QList<quint32>& b) {
        // Element by element: an empty list may have no data at all.
        if (std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend()))
            return;
        QStringList was;
        QStringList is;
        for (const quint32 key : a)
            was << QString::number(key);
        for (const quint32 key : b)
            is << QString::number(key);
        out << QStringLiteral("the %1 order (keys) is %2 instead of %3")
                   .arg(QLatin1String(what), is.join(' '), was.join(' '));
    };
    order("Tiles", expected.tileKeys, now.tileKeys);
    order("Tiles2", expected.tileKeys2, now.tileKeys2);
    order("Hero sprite", expected.spriteKeys, now.spriteKeys);
    order("Foe sprite", expected.spriteKeys2, now.spriteKeys2);
    return out.join(QStringLiteral("; "));
}

// Returns the first difference between the map at the start and now, or an empty string. It looks
// at what the map's own steps write: sizes, origin, placements, the keys cells name and the placed
// sprites. Pictures are left out, as steps in other documents change them. The caller makes sure
// the map was there at the start.
QString Run::mapFromStart(const QUuid& id, bool allUndone) const
{
    const MapView& was = _first.maps[id];
    const MapView& is = _now.maps[id];
    const QString name = _nameOf(id);
    // Sizes come first: the loops over the cells walk the first size and read both views with it,
    // so a smaller layer now would be read outside its cells.
    for (int l = 0; l < 2; ++l) {
        if (was.layerSize[l] != is.layerSize[l])
            return QStringLiteral("%1 %2 layer is %3x%4 instead of %5x%6")
                .arg(name, l == 0 ? "tile" : "object")
                .arg(is.layerSize[l].width())
                .arg(is.layerSize[l].height())
                .arg(was.layerSize[l].width())
                .arg(was.layerSize[l].height());
    }
    if (was.origin != is.origin)
        return QStringLiteral("%1 lies from (%2,%3) instead of (%4,%5)")
            .arg(name)
            .arg(is.origin.x())
            .arg(is.origin.y())
            .arg(was.origin.x())
            .arg(was.origin.y());
    if (placementTexts(was) != placementTexts(is))
        return QStringLiteral("%1 has other placed blocks").arg(name);
    for (int l = 0; l < 2; ++l) {
        for (int y = 0; y < was.layerSize[l].height(); ++y) {
            for (int x = 0; x < was.layerSize[l].width(); ++x) {
                // The object layer under a placement is its block's first
                // frame: the block list's, while that is not at its start.
                // Under none whose block is there still, it shows nothing,
                // as the first pictures have it since the delete.
                if (l == 1 && underPlacement(was, x, y)) {
                    // One block still there is enough to skip the cell, even when another
                    // placement over it has lost its block. With allUndone the block list is at
                    // its start as well, so the cell is compared after all.
                    bool blockThere = false;
                    for (const PlacementView& placement : was.placements)
                        blockThere = blockThere
                            || (placement.area.contains(x, y) && _now.blocks.contains(placement.block));
                    if (!allUndone && blockThere)
                        continue;
                }
                // The number is compared just for a cell out of range, which has no tile to name
                // by key. In range, the key decides: a tile with key 7 moved from number 3 to 5 by
                // a step of the tile set still passes, while key 8 in its place does not.
                const CellView& p = *was.cell(l, x, y);
                const CellView& q = *is.cell(l, x, y);
                const QString where = QStringLiteral("%1 %2 layer cell (%3,%4)")
                                          .arg(name, l == 0 ? "tile" : "object")
                                          .arg(x)
                                          .arg(y);
                // A cell hidden at the start has to be hidden now and no more: the tile it names
                // underneath is not compared.
                if (!p.visible) {
                    if (q.visible)
                        return QStringLiteral("%1 shows %2 instead of being hidden").arg(where, cellText(q));
                    continue;
                }
                // Cells name their tiles by key: one of a tile deleted now
                // names it still, and shows its stand-in.
                if (!q.visible || q.key != p.key || q.inRange != p.inRange
                    || (!p.inRange && q.number != p.number) || q.offset != p.offset || q.turns != p.turns)
                    return QStringLiteral("%1 names %2 instead of %3").arg(where, cellText(q), cellText(p));
            }
        }
    }
    // Placed sprites name their sprite by key, or their animation: all are
    // back, those of one deleted now too (hidden, or showing nothing).
    QHash<QString, int> wanted;
    // Counted by text, so the order of the sprites does not matter but their number does: two
    // sprites alike in all that is written give a count of 2.
    for (const PlacedView& placed : was.sprites)
        ++wanted[placedNames(placed) + QLatin1Char(' ') + placedWhere(placed)];
    QHash<QString, int> found;
    for (const PlacedView& placed : is.sprites)
        ++found[placedNames(placed) + QLatin1Char(' ') + placedWhere(placed)];
    // Finds sprites missing or held too often; a text not found counts as 0. With A wanted twice
    // and found once, the message says 1 instead of 2.
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (found.value(it.key()) != *it)
            return QStringLiteral("%1 holds %2 placed %3 instead of %4")
                .arg(name)
                .arg(found.value(it.key()))
                .arg(it.key())
                .arg(*it);
    }
    // The loop above asks just for texts that were wanted, so a sprite with a new text would pass
    // it. This one catches those.
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (!wanted.contains(it.key()))
            return QStringLiteral("%1 holds a placed %2 it did not hold").arg(name, it.key());
    }
    return {};
}

// Serves the blocks, with tiles true, and the sprite animations, with tiles false, and returns the
// first difference or an empty string. It goes through those of the start, so one added since is
// not looked at.
QString Run::framesFromStart(const QHash<QUuid, AnimationView>& first, const QHash<QUuid, AnimationView>& now,
                             bool tiles) const
{
    for (auto it = first.cbegin(); it != first.cend(); ++it) {
        const auto found = now.constFind(it.key());
        if (found == now.cend())
            continue; // deleted, as no undo brings back
        const AnimationView& x = *it;
        const AnimationView& y = *found;
        const QString name = _nameOf(it.key());
        // Must come before the cells: frames and frameSizes are filled together, width times
        // height cells to a frame, so equal frameSizes mean that the indexes used below for x fit
        // y too.
        if (x.size != y.size || x.delay != y.delay || x.type != y.type || x.frameSizes != y.frameSizes)
            return QStringLiteral("%1: size, delay, type or frames differ").arg(name);
        for (int f = 0; f < x.frames.size(); ++f) {
            for (int i = 0; i < x.frames[f].size(); ++i) {
                // Visibility is not compared, as the capture marks each frame cell visible.
                const CellView& p = x.frames[f][i];
                const CellView& q = y.frames[f][i];
                // Named by key: one of a tile or sprite deleted now names
                // it still, and shows its stand-in.
                if (q.key != p.key || q.inRange != p.inRange || (!p.inRange && q.number != p.number)
                    || q.offset != p.offset || q.turns != p.turns) {
                    // Cells lie row by row, so in a frame 3 wide the index 7 is cell (1,2). The
                    // lower bound of 1 keeps the divisions from meeting a zero width.
                    const int w = std::max(1, x.frameSizes[f].width());
                    return QStringLiteral("%1 frame %2 cell (%3,%4) names %5 %6 instead of %7")
                        .arg(name)
                        .arg(f)
                        .arg(i % w)
                        .arg(i / w)
                        .arg(tiles ? "tile" : "sprite", cellValue(q, false), cellValue(p, false));
                }
            }
        }
    }
    return {};
}

// Meant for the moment when every stack is at its start. It asks for the first picture of a key
// that something named at the start, that is still in a set or bank, and that steps of at most one
// document have changed. Palette entries follow the same rule. Returns the first difference, or an
// empty string.
QString Run::picturesFromStart() const
{
    // Every key a cell, frame cell or placed sprite named at the start.
    QSet<quint32> named;
    for (const MapView& map : _first.maps) {
        for (int l = 0; l < 2; ++l) {
            // A key kept for a number counts as in range and gets into the set here too. It is in
            // no tile or sprite order, so keyLive drops it below.
            for (const CellView& cell : map.layers[l]) {
                if (cell.visible && cell.inRange)
                    named.insert(cell.key);
            }
        }
        // A placement of an animation adds nothing itself: the sprites it shows are those of the
        // animation's frames, gathered in the next loop.
        for (const PlacedView& placed : map.sprites) {
            if (placed.sprite.animation.isNull() && placed.shown.inRange)
                named.insert(placed.shown.key);
        }
    }
    for (const auto* animations : { &_first.blocks, &_first.animations }) {
        for (const AnimationView& animation : *animations) {
            for (const QList<CellView>& frame : animation.frames) {
                for (const CellView& cell : frame) {
                    if (cell.inRange)
                        named.insert(cell.key);
                }
            }
        }
    }
    // A QSet has no fixed order. Sorted, the keys give the same message for the same failure, the
    // one for the lowest key that differs.
    QList<quint32> keys(named.cbegin(), named.cend());
    std::sort(keys.begin(), keys.end());
    for (const quint32 key : keys) {
        // With steps of two documents on the same pixels, the order of the undos can decide which
        // picture is left, so no first picture is asked for. A key with no entry in _pixelsBy
        // gives an empty set and is checked: it should not have changed at all.
        if (!keyLive(key) || _pixelsBy.value(key).size() >= 2)
            continue;
        const bool tile = _now.tilePictures.contains(key);
        // A tile or sprite made since, named by a document added since, has
        // no first picture: that document's cells take any (firstPictures).
        if (tile ? !_first.tilePictures.contains(key) : !_first.spritePictures.contains(key))
            continue;
        // For a tile the compared value is the picture number with the palette offset, for a
        // sprite the picture number alone.
        const bool alike = tile ? _first.tilePictures.value(key) == _now.tilePictures.value(key)
                                : _first.spritePictures.value(key) == _now.spritePictures.value(key);
        if (!alike)
            return QStringLiteral("the picture of %1 key %2 is not its first (changed by steps of %3)")
                .arg(tile ? "tile" : "sprite")
                .arg(key)
                .arg(_pixelsBy.value(key).isEmpty() ? QStringLiteral("no document")
                                                    : _nameOf(*_pixelsBy.value(key).cbegin()));
    }
    // An entry changed by steps of two documents is passed over, as with the pixels. Values are
    // written as four hex digits, so 31 reads 001f.
    for (int i = 0; i < std::min(_first.palette.size(), _now.palette.size()); ++i) {
        if (_first.palette[i] != _now.palette[i] && _coloursBy.value(i).size() < 2)
            return QStringLiteral("palette entry %1 is %2 instead of its first %3")
                .arg(i)
                .arg(_now.palette[i], 4, 16, QLatin1Char('0'))
                .arg(_first.palette[i], 4, 16, QLatin1Char('0'));
    }
    return {};
}

// Holds each document whose stack is at its start to its first state, whatever the other stacks
// have done or undone. It reads _now, so a capture must come first. Stops at the first difference
// and returns what fail gives.
bool Run::checkOwnPlaces(const QString& when)
{
    const QHash<QUuid, QUndoStack*> stacks = _f.provider.stacks();
    // A document without a stack counts as at its start, as no step of it can be done. Index 0 is
    // reached both by a stack with no steps and by one with its steps undone.
    const auto atStart = [&stacks](const QUuid& id) {
        const QUndoStack* stack = stacks.value(id);
        return !stack || stack->index() == 0;
    };
    bool allUndone = true;
    for (const QUndoStack* stack : stacks)
        allUndone = allUndone && stack->index() == 0;
    // A map missing from the first view has nothing to be compared with and is passed over.
    for (const QPointer<Map>& map : _f.maps) {
        if (!atStart(map->id()) || !_first.maps.contains(map->id()))
            continue;
        const QString differs = mapFromStart(map->id(), allUndone);
        if (!differs.isEmpty())
            return fail(QStringLiteral("own places"),
                        QStringLiteral("after %1, with every step of %2 undone: %3")
                            .arg(when, _nameOf(map->id()), differs));
    }
    if (atStart(_f.blocks->id())) {
        const QString differs = framesFromStart(_first.blocks, _now.blocks, true);
        if (!differs.isEmpty())
            return fail(QStringLiteral("own places"),
                        QStringLiteral("after %1, with every step of Blocks undone: %2").arg(when, differs));
    }
    if (atStart(_f.bank->id())) {
        const QString differs = framesFromStart(_first.animations, _now.animations, false);
        if (!differs.isEmpty())
            return fail(QStringLiteral("own places"),
                        QStringLiteral("after %1, with every step of Hero undone: %2").arg(when, differs));
    }
    // Pixels and colours can be changed from several documents, so one stack at its start promises
    // nothing about them. They are checked once no step at all is left done.
    if (allUndone) {
        const QString differs = picturesFromStart();
        if (!differs.isEmpty())
            return fail(
                QStringLiteral("own places, all undone"),
                QStringLiteral("after %1, with every step of every stack undone: %2").arg(when, differs));
    }
    return true;
}

// Makes one undo or redo and checks the result; the other functions here change the stacks through
// it. The caller must have asked canUndo or canRedo, as the command is used without a null check.
// Returns false once a check has failed.
bool Run::wideApply(QUndoStack* stack, bool undo, const QString& pair)
{
    // The index counts the steps done: at 3, Undo takes back command 2 and Redo makes command 3.
    // The command is fetched before the call, which moves the index.
    const QUndoCommand* command = stack->command(undo ? stack->index() - 1 : stack->index());
    const auto found = _steps.constFind(command);
    if (found == _steps.cend())
        return fail(
            QStringLiteral("unknown step"),
            QStringLiteral("the stack holds a step no edit of the test made: '%1'").arg(command->text()));
    const QString what = QStringLiteral("%1%2 of %3").arg(pair, undo ? "Undo" : "Redo", found->label);
    if (undo)
        stack->undo();
    else
        stack->redo();
    // Both checks read _now, so it is captured anew between the step and them. When the range
    // check fails, the own places are not looked at.
    _now = captureNow();
    return checkRange(_now, what) && checkOwnPlaces(what);
}

// Tries up to two pairs, Undo then Redo and Redo then Undo, which should leave everything as it
// was. A passed pair puts the stack back at its index, so the run goes on from the same state. A
// pair is skipped when its index is negative or its stack has no such step.
bool Run::widePairs(const Op& op)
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
        // A copy, as both calls of wideApply overwrite _now.
        const View start = _now;
        const QString pair
            = QStringLiteral("%1 pair in %2: ").arg(undoFirst ? "Undo+Redo" : "Redo+Undo", _f.nameOf(id));
        // Read before the pair runs, while the step is still next in the direction undoFirst
        // gives.
        const QString label = labelOf(stack, undoFirst);
        _log << QStringLiteral("  (check: %1%2)").arg(pair, label);
        if (!wideApply(stack, undoFirst, pair) || !wideApply(stack, !undoFirst, pair))
            return false;
        // Both are needed: the pictures, and the key orders that orderDifferences adds. At most
        // four differences reach the message.
        QStringList differences = pictureDifferences(start, _now, _nameOf);
        const QString orders = orderDifferences(start, _now);
        if (!orders.isEmpty())
            differences << orders;
        if (!differences.isEmpty())
            return fail(undoFirst ? QStringLiteral("pairs") : QStringLiteral("pairs, Redo+Undo"),
                        QStringLiteral("%1%2 changed %3")
                            .arg(pair, label, differences.mid(0, 4).join(QStringLiteral("; "))));
    }
    return true;
}

// Ends a run by undoing and redoing what is done. In order, the steps go back by age over all
// stacks, which has to give the first view and then the last one again. Otherwise stacks are taken
// at random, and just the promises checked inside wideApply hold.
bool Run::wideFinish()
{
    const View last = _now;
    const QHash<QUuid, QUndoStack*> stacks = _f.provider.stacks();
    if (_inOrder) {
        QList<QPair<int, QUndoStack*>> done;
        for (QUndoStack* stack : stacks) {
            // Goes up to the index, so steps that are undone already are left out and are not
            // redone later either.
            for (int i = 0; i < stack->index(); ++i)
                done.append({ _steps.value(stack->command(i)).serial, stack });
        }
        // Serials 1 and 4 in one stack and 2 and 3 in another give 4, 3, 2, 1. An entry names just
        // the stack, and wideApply undoes the top step there; that is the step meant as long as
        // serials rise within a stack.
        std::sort(done.begin(), done.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        _log << QStringLiteral("-- undo all %1 steps done, newest first").arg(done.size());
        for (const auto& entry : done) {
            if (!wideApply(entry.second, true, QStringLiteral("final ")))
                return false;
        }
        QStringList differences = pictureDifferences(_first, _now, _nameOf);
        if (const QString orders = orderDifferences(_first, _now); !orders.isEmpty())
            differences << orders;
        if (!differences.isEmpty())
            return fail(QStringLiteral("global order, first"),
                        QStringLiteral("undoing every step newest first gives %1")
                            .arg(differences.mid(0, 4).join(QStringLiteral("; "))));
        ++_checkedFirst;
        _log << QStringLiteral("-- redo them all, oldest first");
        // Reversed, the list redoes the oldest first, so each stack meets its own steps in the
        // order they were made.
        std::reverse(done.begin(), done.end());
        for (const auto& entry : done) {
            if (!wideApply(entry.second, false, QStringLiteral("final ")))
                return false;
        }
        // Compared with the view kept on entry, since _now has been captured again after each
        // step.
        differences = pictureDifferences(last, _now, _nameOf);
        if (const QString orders = orderDifferences(last, _now); !orders.isEmpty())
            differences << orders;
        if (!differences.isEmpty())
            return fail(QStringLiteral("global order, last"),
                        QStringLiteral("redoing every step oldest first gives %1")
                            .arg(differences.mid(0, 4).join(QStringLiteral("; "))));
        ++_checkedLast;
        return true;
    }
    // Loose: every stack undone in a random order, the own places checked
    // after each undo and, once all are undone, the first pictures; then
    // all redone in a random order, for what the redos meet.
    const QList<QUuid> documents = _f.documents();
    for (const bool undo : { true, false }) {
        _log << (undo ? QStringLiteral("-- undo every step, stacks taken at random")
                      : QStringLiteral("-- redo every step, stacks taken at random"));
        for (;;) {
            // Gathered anew each round, as a stack drops out when it has no step left in this
            // direction. Each round moves one stack by one step, so the loop comes to an end.
            QList<QUndoStack*> can;
            for (const QUuid& id : documents) {
                QUndoStack* stack = _f.stackOf(id);
                if (stack && (undo ? stack->canUndo() : stack->canRedo()))
                    can.append(stack);
            }
            if (can.isEmpty())
                break;
            QUndoStack* stack = can[_random.below(int(can.size()))];
            // Logged before the step, as labelOf reads the stack where it stands now.
            _log << QStringLiteral("  %1 in %2: %3")
                        .arg(undo ? "Undo" : "Redo", _nameOf(stacks.key(stack)), labelOf(stack, undo));
            if (!wideApply(stack, undo, QStringLiteral("final ")))
                return false;
        }
        // With a step to undo, the last wideApply has already compared the first pictures through
        // checkOwnPlaces, so just the count is left. The redone state is not compared with the
        // last view.
        if (undo)
            ++_checkedFirst;
    }
    ++_checkedLast;
    return true;
}

} // namespace History
