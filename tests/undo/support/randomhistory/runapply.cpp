// An undo or redo of one step: what it may change, and what it must put back.

#include "undo/support/randomhistory/run.h"

#include <QRegularExpression>
#include <QUndoStack>

#include <algorithm>

#include "undo/support/randomhistory/runsettings.h"

namespace History {

namespace {

QString shown(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("nothing") : value;
}

// Whether a placed sprite (placedItem) lies off the map.
bool offMap(const QString& item, const MapView& map)
{
    static const QRegularExpression at(QStringLiteral(" at \\((-?\\d+),(-?\\d+)\\)"));
    const QRegularExpressionMatch found = at.match(item);
    if (!found.hasMatch())
        return false;
    const QPoint pixel
        = QPoint(found.captured(1).toInt(), found.captured(2).toInt()) + map.origin * TileMap::CellPixels;
    return !QRect(QPoint(), map.layerSize[0] * TileMap::CellPixels).contains(pixel);
}

// Whether a place value names a tile or sprite key the view no longer has.
// Keys the step itself adds or removes (when given) do not count.
bool namesGone(const QString& value, const View& view, const Step* step = nullptr)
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
bool placedBy(const View& view, const Place& place, const QSet<QUuid>& blocks)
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

// The keys before and after `key` in `order`, 0 for the front or the end.
QPair<quint32, quint32> neighbours(const QList<quint32>& order, quint32 key)
{
    const qsizetype at = order.indexOf(key);
    return { at > 0 ? order.at(at - 1) : 0u, at + 1 < order.size() ? order.at(at + 1) : 0u };
}

// Whether `after` directly follows `before` in `order` (0 standing for the
// front or the end, both 0 for an empty order).
bool sideBySide(const QList<quint32>& order, quint32 before, quint32 after)
{
    if (before == 0)
        return after == 0 ? order.isEmpty() : order.value(0) == after;
    const qsizetype at = order.indexOf(before);
    return at >= 0 && (after == 0 ? at == order.size() - 1 : order.value(at + 1) == after);
}

const QList<quint32>& orderOf(const View& view, const Place& place)
{
    return place.kind == TileOrder ? view.tileKeys : view.spriteKeys;
}

} // namespace

bool Run::excused(const Step& step, const Change& change, const View& before, const View& after) const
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
    const auto cut = step.cutAway.constFind(change.place);
    if (cut != step.cutAway.cend() && change.before == cut->second && change.after == cut->first)
        return true;
    // An apply draws every placed block's first frame as it is now: an
    // object cell may come to name the tile a block's frame names now in
    // place of one deleted since, which it showed already as its stand-in.
    if (change.place.kind == MapCell && change.place.layer == 1 && showsPlacedFrame(after, change.place, change.after))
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

bool Run::showsPlacedFrame(const Place& place, const QString& value) const
{
    return showsPlacedFrame(_now, place, value);
}

bool Run::showsPlacedFrame(const View& view, const Place& place, const QString& value)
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
        // A map cell naming a tile deleted since shows its stand-in, as
        // the frame cell does.
        const CellView* mapCell = map->placeCell(place.layer, place.x, place.y);
        if (mapCell && cellValue(*mapCell, true) == value) {
            CellView shown = *mapCell;
            shown.key = shown.shownKey;
            if (cellValue(shown, true) == cellValue(cell, true))
                return true;
        }
    }
    return false;
}

bool Run::apply(QUndoStack* stack, bool undo, const QString& pair, QSet<Place>* changed,
                const QSet<Place>* firstChanged, const View* pairStart)
{
    if (settings.wide)
        return wideApply(stack, undo, pair);
    const QUndoCommand* command = stack->command(undo ? stack->index() - 1 : stack->index());
    const auto found = _steps.constFind(command);
    if (found == _steps.cend())
        return fail(
            QStringLiteral("unknown step"),
            QStringLiteral("the stack holds a step no edit of the test made: '%1'").arg(command->text()));
    const Step step = found.value();
    const QString what = QStringLiteral("%1%2 of %3").arg(pair, undo ? "Undo" : "Redo", step.label);

    const View before = _now;
    if (undo)
        stack->undo();
    else
        stack->redo();
    _now = captureNow();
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
    // Cells name their tiles and sprites by key: what a step wrote there
    // names the same tile or sprite whatever its set did since.
    for (auto it = step.places.cbegin(); it != step.places.cend(); ++it) {
        const Place& place = it.key();
        if (firstChanged && !firstChanged->contains(place))
            continue;
        const QString left = undo ? it.value().second : it.value().first;
        QString wanted = undo ? it.value().first : it.value().second;
        // The second of a pair takes back what the first changed: a cell
        // a resize took away comes back as it was, not as the step found
        // it when it was made.
        if (firstChanged && pairStart)
            wanted = placeValue(*pairStart, place, _nameOf);
        // An order still exactly as the step's last undo or redo left it
        // gets back the order that apply found, so that the two make a
        // pair that changes nothing, even where the order is also as the
        // step itself left it.
        const auto last = step.lastApplied.constFind(place);
        const bool asLastLeft
            = last != step.lastApplied.cend() && last->second == placeValue(before, place, _nameOf);
        if (asLastLeft)
            wanted = last->first;
        // So does a cell the last undo or redo took away, while the map
        // keeps the size it left.
        const auto taken = step.takenAway.constFind(place);
        if (taken != step.takenAway.cend()
            && placeValue(before, Place(MapSize, place.document), _nameOf)
                == step.sizeLeft.value(place.document))
            wanted = *taken;
        const QString is = placeValue(_now, place, _nameOf);
        const QString was = placeValue(before, place, _nameOf);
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
        // place is left alone, as one changed since. Cells and placed
        // sprites name their tiles and sprites by key: their step puts them
        // back, showing the stand-in or hidden while theirs is deleted.
        if (was == left && place.kind != PlacedSprite && place.kind != MapCell && place.kind != FrameCell
            && (namesGone(wanted, _now) || namesGone(place.item, _now, &step))) {
            _conflicted = true;
            if (is != was && !was.isEmpty() && !showsPlacedFrame(place, is))
                return fail(QStringLiteral("exact"),
                            QStringLiteral("%1 changed %2 from %3 to %4, though what it found is gone")
                                .arg(what, describe(place), shown(was), shown(is)));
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
        if (was == left) {
            if (is != wanted && !showsPlacedFrame(place, is))
                return fail(QStringLiteral("exact"),
                            QStringLiteral("%1 left %2 showing %3 instead of %4")
                                .arg(what, describe(place), shown(is), shown(wanted)));
            continue;
        }
        _conflicted = true;
        // A tile or sprite the step's last undo or redo took out comes back
        // where it was taken from: between the two it stood between then,
        // where those still stand side by side.
        if (place.kind == TileOrder || place.kind == SpriteOrder) {
            const QList<quint32>& found = orderOf(before, place);
            const QList<quint32>& now = orderOf(_now, place);
            const QHash<quint32, QPair<quint32, quint32>> gaps = step.takenFrom.value(place);
            for (auto gap = gaps.cbegin(); !asLastLeft && gap != gaps.cend(); ++gap) {
                const auto [after, before] = gap.value();
                if (found.contains(gap.key()) || !now.contains(gap.key())
                    || !sideBySide(found, after, before))
                    continue;
                if (neighbours(now, gap.key()) != gap.value())
                    return fail(QStringLiteral("gap"),
                                QStringLiteral("%1 put key %2 back between keys %3 and %4, not between %5 and "
                                               "%6, where it was taken from")
                                    .arg(what)
                                    .arg(gap.key())
                                    .arg(neighbours(now, gap.key()).first)
                                    .arg(neighbours(now, gap.key()).second)
                                    .arg(after)
                                    .arg(before));
            }
            continue;
        }
        if (is == was)
            continue;
        Change change { place, was, is, {}, {} };
        for (const Change& c : changes) {
            if (c.place == place)
                change = c;
        }
        // A cell the step's resize takes away goes however it was changed.
        const bool resizedAway
            = is.isEmpty() && place.kind == MapCell && step.places.contains(Place(MapSize, place.document));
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
    stored.leftAsFound.clear();
    stored.takenAway.clear();
    stored.sizeLeft.clear();
    stored.lastApplied.clear();
    stored.cutAway.clear();
    for (const Change& change : changes) {
        const Place& place = change.place;
        if (place.kind == PlacedSprite && !step.places.contains(place)
            && step.places.contains(Place(MapSize, place.document))
            && offMap(place.item, _now.maps.value(place.document)))
            stored.cutAway.insert(place, qMakePair(change.before, change.after));
    }
    for (auto it = step.places.cbegin(); it != step.places.cend(); ++it) {
        const QString was = placeValue(before, it.key(), _nameOf);
        const QString is = placeValue(_now, it.key(), _nameOf);
        if (was == is)
            stored.leftAsFound.insert(it.key(), was);
        // A cell taken away is kept as it was.
        if (it.key().kind == MapCell && !was.isEmpty() && is.isEmpty())
            stored.takenAway.insert(it.key(), was);
        if (it.key().kind == MapSize)
            stored.sizeLeft.insert(it.key().document, is);
        if (it.key().kind == TileOrder || it.key().kind == SpriteOrder) {
            stored.lastApplied.insert(it.key(), qMakePair(was, is));
            const QList<quint32>& found = orderOf(before, it.key());
            const QList<quint32>& left = orderOf(_now, it.key());
            QHash<quint32, QPair<quint32, quint32>>& taken = stored.takenFrom[it.key()];
            taken.clear();
            for (const quint32 key : found) {
                if (!left.contains(key))
                    taken.insert(key, neighbours(found, key));
            }
        }
    }
    return true;
}

} // namespace History
