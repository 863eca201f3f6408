// Edit recorder: what tile set and sprite bank structure steps share: the
// order a side puts back, and the block and sprite animation frame cells a
// step gave number 0 because their tile or sprite went, found and given back.
#include "undo/editrecorder.h"

#include <QPointer>

#include <algorithm>
#include <cstring>
#include <functional>

#include "model/animation.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/project.h"
#include "model/tileset.h"

namespace {

using ForcedCell = EditRecorder::ForcedCell;

// A block cell in the shape of a map cell, and back.
TileMap::TileData asMapCell(const AnimationFrame::Cell& cell)
{
    // Hidden: a frame cell is compared only with frame cells.
    TileMap::TileData data = Map::blockCell(cell);
    data.visible = false;
    return data;
}
// Copies the five fields back and leaves visible behind, since asMapCell gave that a fixed value.
// The index is copied as it stands, so it must already be a tile number and not a key.
void writeCell(const TileMap::TileData& data, AnimationFrame::Cell& cell)
{
    cell.index = data.index;
    cell.offset = data.paletteOffset;
    cell.flip = data.flip;
    cell.mirror = data.mirror;
    cell.rotate = data.rotate;
}

} // namespace

// The key a cell's number names in the numbering; 0, which no tile has, for
// a number past it.
quint32 EditRecorder::keyOf(const Numbering& numbering, int number)
{
    // The range is checked before at(), which needs a valid index. A negative number gives 0 too:
    // with three keys, number 2 gives the third key, while 3 and -1 both give 0.
    return number >= 0 && number < numbering.size() ? numbering.keys().at(number) : 0;
}

bool EditRecorder::samePixels(const QImage& a, const QImage& b)
{
    // Rows can only be compared byte by byte when size and format agree; otherwise memcmp could
    // read past the shorter row or match bytes that mean different pixels.
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    // Copies sharing one picture, as a tile and its record mostly are.
    if (a.constBits() == b.constBits())
        return true;
    // Only the bytes that hold pixels are compared. QImage pads each scan line to a multiple of
    // four bytes, and the padding may differ between equal pictures: a row 6 pixels wide at 8 bits
    // takes 6 bytes of an 8 byte line.
    const qsizetype bytes = qsizetype(a.width()) * a.depth() / 8;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(bytes)) != 0)
            return false;
    }
    return true;
}

namespace {

// Appends an entry for each cell whose number is marked in `gone`, which is indexed by the numbers
// of `numbering`. Both sides of the entry start as the cell's present look and differ only in the
// index: `was` gets the key of the tile that goes, `now` gets `first`.
template<typename Cell>
void appendForced(const QList<QList<Cell>>& rows, const std::vector<bool>& gone, const Numbering& numbering,
                  quint32 first, const QUuid& owner, const QUuid& frame, QList<ForcedCell>& into)
{
    const int limit = int(gone.size());
    for (qsizetype y = 0; y < rows.size(); ++y) {
        const QList<Cell>& row = rows.at(y);
        for (qsizetype x = 0; x < row.size(); ++x) {
            const int index = row.at(x).index;
            // A number outside `gone` names no tile that goes, and the test must come before the
            // lookup, as vector's operator[] checks nothing.
            if (index < 0 || index >= limit || !gone[size_t(index)])
                continue;
            ForcedCell cell { owner, frame, int(x), int(y), asMapCell(row.at(x)), asMapCell(row.at(x)) };
            // From here on the index fields hold keys, cast to the signed type of a cell's index.
            // Code that reads an entry must cast back to quint32 and must not take the value for a
            // tile number.
            cell.was.index = qint32(EditRecorder::keyOf(numbering, index));
            cell.now.index = qint32(first);
            into.append(cell);
        }
    }
}

// Where a cell lies, without what it shows, so that entries noted at different times can be
// matched. Owner and frame are ids, so a Place holds no pointer that could dangle.
struct Place
{
    QUuid owner;
    QUuid frame;
    int x;
    int y;
    bool operator==(const Place& other) const
    {
        return owner == other.owner && frame == other.frame && x == other.x
            && y == other.y;
    }
};

// Must mix the same four fields that operator== compares, or equal places could land in different
// buckets and not be found.
size_t qHash(const Place& place, size_t seed = 0)
{
    return qHashMulti(seed, place.owner, place.frame, place.x, place.y);
}

Place placeOf(const ForcedCell& cell)
{
    return { cell.owner, cell.frame, cell.x, cell.y };
}

QSet<Place> placesOf(const QList<ForcedCell>& cells)
{
    QSet<Place> places;
    for (const ForcedCell& cell : cells)
        places.insert(placeOf(cell));
    return places;
}

} // namespace

// Gives the file's own template a way in for frame cells. Entries are added behind what `into`
// already holds, so one list can gather several frames.
void EditRecorder::forcedCells(const AnimationFrame::Cells& cells, const std::vector<bool>& gone,
                               const Numbering& numbering, quint32 first, const QUuid& owner, const QUuid& frame,
                               QList<ForcedCell>& into)
{
    appendForced(cells, gone, numbering, first, owner, frame, into);
}

// Collects the block cells of the set that show a marked tile, without changing them. The key
// passed for `now` is 0, so only the `was` side of these entries names a tile.
QList<ForcedCell> EditRecorder::cellsShowing(const TileSet* tileSet, const std::vector<bool>& gone,
                                             const Numbering& numbering) const
{
    QList<ForcedCell> cells;
    forEachBlock(tileSet, [&](TileAnimation* block) {
        for (const QPointer<AnimationFrame>& frame : block->frames()) {
            if (frame)
                forcedCells(frame->cells(), gone, numbering, 0, block->id(), frame->id(), cells);
        }
    });
    return cells;
}

// Puts `was` back into each cell that still looks as `now` says, and marks the entry as given so
// that a later call passes over it. With `write` false the entries are only marked and no frame is
// touched. Owners for which animationOf yields nothing are skipped and their entries stay open.
void EditRecorder::giveBack(const Numbering& live, QList<ForcedCell>& cells, const AnimationOf& animationOf,
                            bool write)
{
    if (cells.isEmpty())
        return;
    const QHash<quint32, int> numberOf = live.numbers();
    // A cell still as the force left it, read as keys, gets its tile back;
    // the tile it was given, gone since, reads as the one its cells show.
    const auto givenBack = [&](const ForcedCell& forced, TileMap::TileData now, TileMap::TileData* result) {
        // The live cell holds a number and the entry holds keys, so the number is turned into a
        // key first. Comparing the raw values would fail as soon as tiles were inserted or removed
        // before this one.
        now.index = qint32(keyOf(live, now.index));
        TileMap::TileData left = forced.now;
        left.index = qint32(Numbering::latest(quint32(left.index), numberOf));
        // The whole cell is compared, not just the tile: one whose palette offset, flip, mirror or
        // rotation was edited since keeps that edit.
        if (now != left)
            return false;
        if (!write)
            return true;
        // A tile that is not in the live numbering cannot be shown. The entry stays unmarked, so a
        // later call can still give it back.
        const auto number = numberOf.constFind(quint32(forced.was.index));
        if (number == numberOf.cend())
            return false;
        *result = forced.was;
        // Back from key to number: if key 12 is now sixth in the order, the cell gets index 5.
        result->index = number.value();
        return true;
    };

    // Grouped so that each animation is looked up once. The pointers lead into `cells`, which must
    // not grow or shrink until the loop below is done.
    QHash<QUuid, QList<ForcedCell*>> byOwner;
    for (ForcedCell& cell : cells) {
        if (!cell.given)
            byOwner[cell.owner].append(&cell);
    }
    for (auto it = byOwner.cbegin(); it != byOwner.cend(); ++it) {
        Animation* animation = animationOf ? animationOf(it.key()) : nullptr;
        if (!animation)
            continue;
        bool changed = false;
        for (const QPointer<AnimationFrame>& frame : animation->frames()) {
            if (!frame)
                continue;
            for (ForcedCell* cell : it.value()) {
                // The frame may have been made smaller since the entry was noted. The row is
                // checked before the column because at(cell->y) needs a valid row.
                if (cell->frame != frame->id() || cell->y >= frame->cells().size()
                    || cell->x >= frame->cells().at(cell->y).size())
                    continue;
                TileMap::TileData given;
                if (givenBack(*cell, asMapCell(frame->cell(cell->y, cell->x)), &given)) {
                    cell->given = true;
                    if (!write)
                        continue;
                    AnimationFrame::Cell target;
                    writeCell(given, target);
                    frame->setCell(cell->y, cell->x, target);
                    changed = true;
                }
            }
        }
        // Sent once per animation, after its last frame, so listeners see all cells in place. A
        // call that only marks entries sends nothing.
        if (changed)
            emit animation->contentChanged();
    }
}

namespace {

// Notes each key of `live` that goes with the gap it leaves: the keys kept
// right before and after it.
void noteGaps(const QList<quint32>& live, const std::function<bool(quint32)>& goes,
              EditRecorder::LeftFrom* leftFrom)
{
    // Keys that go are held back until the next kept key is known, so a run of them shares one
    // gap. When 2 and 3 go from 1 2 3 4, both are noted with after 1 and before 4.
    QList<quint32> going;
    quint32 after = 0;
    for (const quint32 key : live) {
        if (goes(key)) {
            going.append(key);
            continue;
        }
        for (const quint32 gone : std::as_const(going))
            leftFrom->insert(gone, { after, key });
        going.clear();
        after = key;
    }
    // Keys still held here stood at the end of the list, which `before` 0 stands for.
    for (const quint32 gone : std::as_const(going))
        leftFrom->insert(gone, { after, 0 });
}

} // namespace

// Works in one of two ways. When an exact order applies, that list is returned, less the keys that
// cannot be there. Otherwise the live order is stripped of the keys that go or move, and the
// arriving ones are woven in behind an anchor key each. In both cases leftFrom is filled from the
// live order as it was on entry.
QList<quint32> EditRecorder::orderApplied(const QList<quint32>& live, const Numbering& replaced,
                                          const Numbering& state,
                                          const std::function<bool(quint32)>& canComeBack,
                                          const LeftFrom& cameFrom, LeftFrom* leftFrom,
                                          const QList<quint32>* takenBack)
{
    const QSet<quint32> stateKeys(state.keys().cbegin(), state.keys().cend());
    const QSet<quint32> replacedKeys(replaced.keys().cbegin(), replaced.keys().cend());
    const QSet<quint32> present(live.cbegin(), live.cend());
    // The second of a pair puts back the order the first found; an order as
    // the other side left it becomes this side's exactly.
    if (takenBack || live == replaced.keys()) {
        QList<quint32> exact;
        for (const quint32 key : takenBack ? *takenBack : state.keys()) {
            if (present.contains(key) || canComeBack(key))
                exact.append(key);
        }
        // Any live key outside the exact list leaves, even one that neither side holds, so the
        // gaps are worked out against this list and not against `replaced`.
        const QSet<quint32> staying(exact.cbegin(), exact.cend());
        noteGaps(
            live, [&](quint32 key) { return !staying.contains(key); }, leftFrom);
        return exact;
    }

    // A key the step moved: the one whose place among the keys both sides
    // hold differs (a step moves one at the most).
    QList<quint32> common;
    QList<quint32> commonWas;
    for (const quint32 key : state.keys()) {
        if (replacedKeys.contains(key))
            common.append(key);
    }
    for (const quint32 key : replaced.keys()) {
        if (stateKeys.contains(key))
            commonWas.append(key);
    }
    quint32 moved = 0;
    // Both lists hold the same keys, so they differ only in order. As they do differ, both
    // searches below stop inside the lists and need no bounds check.
    if (common != commonWas) {
        qsizetype first = 0;
        while (common.at(first) == commonWas.at(first))
            ++first;
        qsizetype last = common.size() - 1;
        while (common.at(last) == commonWas.at(last))
            --last;
        // Between the first and last difference the moved key sits at one end in each list. From 1
        // 2 3 4 to 1 3 4 2, the old list's 2 at the first difference is the new list's last, so 2
        // moved. From 1 3 4 2 to 1 2 3 4, the old 3 does not match the new 4, so the new list's 2
        // is taken.
        moved = commonWas.at(first) == common.at(last) ? commonWas.at(first) : common.at(first);
    }

    // The keys that go, and the moved one, are noted with their gap, so that
    // the opposite apply puts them back exactly there.
    const auto goes = [&](quint32 key) {
        // With no moved key, `moved` is 0, which no key equals, so the second test then matches
        // nothing.
        return (replacedKeys.contains(key) && !stateKeys.contains(key)) || key == moved;
    };
    noteGaps(live, goes, leftFrom);
    QList<quint32> kept;
    kept.reserve(live.size());
    for (const quint32 key : live) {
        if (!goes(key))
            kept.append(key);
    }
    const QHash<quint32, int> keptAt = Numbering(kept).numbers();
    const QHash<quint32, int> stateAt = state.numbers();
    // Where a key comes back into its gap: after the keys that came into the
    // gap since and precede it in `state`; 0 for the front.
    const auto inGap = [&](quint32 key, const Gap& gap) {
        int at = gap.after == 0 ? -1 : keptAt.value(gap.after);
        // A key that is no longer kept gives -1, which makes the gap count as closed below; so
        // does a pair whose order has turned round. The key then goes right behind gap.after.
        const int end = gap.before == 0 ? int(kept.size()) : keptAt.value(gap.before, -1);
        if (end <= at)
            return gap.after;
        const int own = stateAt.value(key);
        // A key that `state` does not hold yields `own`, which stops the walk. With `state` 1 2 3
        // 4 and key 3 in the gap between 1 and 4, kept keys 1 2 4 give anchor 2; kept keys 1 9 4
        // give anchor 1, so 3 lands before 9.
        while (at + 1 < end && stateAt.value(kept.at(at + 1), own) < own)
            ++at;
        return at < 0 ? 0 : kept.at(at);
    };
    // Keys that come (back) go where the opposite apply took them from, or
    // right after the key before them in `state` that is there; 0 stands for
    // the front.
    QHash<quint32, QList<quint32>> following;
    QSet<quint32> placed(kept.cbegin(), kept.cend());
    // The last key of `state` passed so far that is, or will be, in the result. It can itself be
    // an arriving key, so arriving keys can hang on one another in a chain.
    quint32 behind = 0;
    for (const quint32 key : state.keys()) {
        // The moved key comes only if it was in the live order. Other keys come only if `replaced`
        // lacks them and they are not there already, which keeps a key from appearing twice.
        const bool comes = (key == moved && present.contains(key))
            || (!replacedKeys.contains(key) && !present.contains(key) && canComeBack(key));
        if (comes) {
            const auto from = cameFrom.constFind(key);
            // The noted gap can be used only while the key before it is still kept, or it was at
            // the front; inGap relies on this when it looks that key up.
            const bool there = from != cameFrom.cend() && (from->after == 0 || keptAt.contains(from->after));
            following[there ? inGap(key, from.value()) : behind].append(key);
            placed.insert(key);
        }
        if (placed.contains(key))
            behind = key;
    }
    QList<quint32> keys;
    keys.reserve(kept.size() + 1);
    // Calls itself because an anchor may be an arriving key. With `state` 1 2 3, `replaced` 1,
    // live order 1 9 and no noted gaps, 2 hangs on 1 and 3 hangs on 2, which gives 1 2 3 9.
    const std::function<void(quint32)> putAfter = [&](quint32 key) {
        for (const quint32 next : following.value(key)) {
            keys.append(next);
            putAfter(next);
        }
    };
    putAfter(0);
    for (const quint32 key : kept) {
        keys.append(key);
        putAfter(key);
    }
    return keys;
}

// Lets newly forced cells show the tile they were given the time before, if that tile is present.
// It writes to no frame: it alters the entries in `forced` and returns entries in the form
// giveBack takes, which lead from `first` to the earlier tile.
QList<ForcedCell> EditRecorder::forcedAsBefore(QList<ForcedCell>& forced, const QList<ForcedCell>& previous,
                                               quint32 first, const QSet<quint32>& present)
{
    QList<ForcedCell> again;
    if (previous.isEmpty())
        return again;
    QHash<Place, const ForcedCell*> before;
    for (const ForcedCell& cell : previous) {
        // Only entries that were given back count; the cells of the others were not restored in
        // between. The pointers lead into `previous`, which stays unchanged here.
        if (cell.given)
            before.insert(placeOf(cell), &cell);
    }
    for (ForcedCell& cell : forced) {
        const ForcedCell* was = before.value(placeOf(cell));
        // The cell must have looked the same in every field before both forces. An earlier tile
        // equal to `first` needs no change, and one that is not present cannot be shown.
        if (!was || was->was != cell.was || quint32(was->now.index) == first
            || !present.contains(quint32(was->now.index)))
            continue;
        // With tile 7 gone, `first` 1 and earlier tile 3, the returned entry has `was` 3 and `now`
        // 1, while the one in `forced` becomes `was` 7 and `now` 3.
        ForcedCell back = cell;
        back.was.index = was->now.index;
        back.now.index = qint32(first);
        again.append(back);
        cell.now.index = was->now.index;
    }
    return again;
}

// Joins the new entries with earlier ones still waiting to be given back. Where both have the same
// place the new entry wins, so the two do not compete for one cell; those taken over are marked as
// carried.
QList<ForcedCell> EditRecorder::stillForced(QList<ForcedCell> found, const QList<ForcedCell>& previous)
{
    const QSet<Place> places = placesOf(found);
    for (const ForcedCell& cell : previous) {
        if (cell.given || places.contains(placeOf(cell)))
            continue;
        found.append(cell);
        found.last().carried = true;
    }
    return found;
}

// Gives false, and leaves `now` untouched, for an entry without a frame id, a frame that is not
// found or a position outside its present size. The index it gives is a live tile number, which
// the caller must turn into a key before comparing it with entries.
bool EditRecorder::cellNow(const ForcedCell& cell, const TileSet* tileSet, TileMap::TileData* now) const
{
    // A block frame cell, read in the shape the step noted it in.
    if (!cell.frame.isNull()) {
        const AnimationFrame* found = nullptr;
        forEachBlock(tileSet, [&](TileAnimation* block) {
            // This return only leaves the callback for one block; the walk goes on to the next.
            if (block->id() != cell.owner)
                return;
            for (const QPointer<AnimationFrame>& frame : block->frames()) {
                if (frame && frame->id() == cell.frame)
                    found = frame.data();
            }
        });
        if (!found || cell.y < 0 || cell.y >= found->cells().size() || cell.x < 0
            || cell.x >= found->cells().at(cell.y).size())
            return false;
        *now = asMapCell(found->cell(cell.y, cell.x));
        return true;
    }
    return false;
}

// Reads what the cells of `made` show at present, leaving out the places in `forced` and those
// that no longer exist. `was` is kept from `made`, while `now` is read afresh and stored as a key.
QList<ForcedCell> EditRecorder::unforcedNow(const QList<ForcedCell>& made, const QList<ForcedCell>& forced,
                                            const TileSet* tileSet) const
{
    QList<ForcedCell> cells;
    if (made.isEmpty() || !_project || !tileSet)
        return cells;
    const QSet<Place> places = placesOf(forced);
    const Numbering live = tileSet->numbering();
    for (const ForcedCell& cell : made) {
        ForcedCell now = cell;
        if (places.contains(placeOf(cell))
            || !cellNow(cell, tileSet, &now.now))
            continue;
        now.now.index = qint32(keyOf(live, now.now.index));
        now.given = now.carried = false;
        cells.append(now);
    }
    return cells;
}

QList<ForcedCell> EditRecorder::forcedAsMade(const QList<ForcedCell>& made, const TileSetEdit::Applied& took,
                                             const TileSet* tileSet) const
{
    QHash<Place, TileMap::TileData> left;
    for (const ForcedCell& cell : took.unforced)
        left.insert(placeOf(cell), cell.now);
    QHash<Place, const ForcedCell*> own;
    for (const ForcedCell& cell : made)
        own.insert(placeOf(cell), &cell);
    QList<ForcedCell> cells;
    for (ForcedCell cell : unforcedNow(made, took.forced, tileSet)) {
        const Place place = placeOf(cell);
        const auto was = left.constFind(place);
        // Both sides hold keys, so a mere renumbering of the tiles does not count as a change.
        if (was != left.cend() && was.value() == cell.now)
            continue;
        // The lookup finds an entry for each cell, because unforcedNow returns only places that
        // come from `made`.
        cell.now = own.value(place)->now;
        cells.append(cell);
    }
    return cells;
}

// Turns round those entries of `previous` that were given back, lie at a place in `made`, are not
// forced again and whose tile is not among the removed ones.
QList<ForcedCell> EditRecorder::givenBackSince(const QList<ForcedCell>& previous,
                                               const QList<ForcedCell>& made, const QList<ForcedCell>& forced,
                                               const QHash<quint32, TileSetEdit::TileRecord>& removed)
{
    const QSet<Place> places = placesOf(forced);
    const QSet<Place> own = placesOf(made);
    QList<ForcedCell> cells;
    for (const ForcedCell& cell : previous) {
        const Place place = placeOf(cell);
        if (!cell.given || removed.contains(quint32(cell.was.index)) || places.contains(place)
            || !own.contains(place))
            continue;
        ForcedCell back = cell;
        // An entry leading from tile 3 back to tile 7 becomes one with `was` 3 and `now` 7, so
        // giveBack would turn a cell that shows 7 into 3 again. The marks are cleared because the
        // turned entry has not been given back itself.
        std::swap(back.was, back.now);
        back.given = back.carried = false;
        cells.append(back);
    }
    return cells;
}
