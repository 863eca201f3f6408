/*
 * Lists the places where two views differ, each with its text before and after and the tile or
 * sprite keys concerned. PlaceDiff::run goes from the orders to the images, then the maps, blocks
 * and sprite animations, and each part appends to one shared list through add. Map and frame cells
 * are first compared without text, since there are many of them, and put into words only where
 * that finds a difference. Placed blocks and sprites have no identity of their own and are
 * compared by how many equal ones each view has.
 */
#include "undo/support/randomhistory/placediff.h"

#include <QStringList>

#include <algorithm>

namespace History {

namespace {

// The same text as placeValue gives for the two order places; the two must stay in step to be
// comparable.
QString keyList(const QList<quint32>& keys)
{
    QStringList text;
    for (quint32 key : keys)
        text << QString::number(key);
    return text.join(' ');
}

// Empty for a key the view has no picture for, so an added or removed image shows as a change from
// or to nothing.
QString imageValue(const View& view, quint32 key, bool tiles)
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
bool sameIdentity(const CellView* p, const CellView* q, bool mapCell)
{
    // A null pointer means that there is no cell at that place. Two missing cells are alike, but a
    // missing one differs from a hidden one.
    if (!p || !q)
        return !p && !q;
    // Once either map cell is hidden, only visibility counts: two hidden cells are the same though
    // their keys differ.
    if (mapCell && (!p->visible || !q->visible))
        return p->visible == q->visible;
    // Cells in range are compared by key, so a tile that merely got another number is no
    // difference. Past the end there is no key to go by, and the number decides.
    return p->inRange == q->inRange && (p->inRange ? p->key == q->key : p->number == q->number)
        && p->offset == q->offset && p->turns == q->turns;
}

// The key a cell really shows, as a set of none or one, ready to be united with that of the other
// view's cell.
QSet<quint32> keysOf(const CellView* cell, bool mapCell)
{
    if (!cell || !cell->inRange || (mapCell && !cell->visible))
        return {};
    return { cell->key };
}

// Compares position by position, so the same blocks in another order count as different here. That
// costs only the count in map, which then finds nothing changed.
bool samePlacements(const QList<PlacementView>& a, const QList<PlacementView>& b)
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

bool samePlaced(const QList<PlacedView>& a, const QList<PlacedView>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        // Copies, because the fields that a renumbering changes are cleared before the comparison.
        Map::PlacedSprite x = a[i].sprite;
        Map::PlacedSprite y = b[i].sprite;
        // Which sprite: by the identity of what it shows.
        x.sprite = y.sprite = 0;
        // With number and key cleared, the comparison covers position, turns, delays, name and the
        // other members; the sprite shown is left to sameIdentity.
        x.spriteKey = y.spriteKey = 0;
        if (x != y || !sameIdentity(&a[i].shown, &b[i].shown, false))
            return false;
    }
    return true;
}

// The caller says whether the map is absent, since the size of a default MapView would otherwise
// be written out as if it were real.
QString sizeText(bool absent, const QSize& size)
{
    return absent ? QString() : QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Has to match the text placeValue builds for AnimationShape word for word.
QString shapeText(const AnimationView& a)
{
    return QStringLiteral("%1x%2 delay %3 type %4 frames %5")
        .arg(a.size.width())
        .arg(a.size.height())
        .arg(a.delay)
        .arg(a.type)
        .arg(a.frames.size());
}

} // namespace

// The result gathers in _changes, which is not cleared at the start, so a PlaceDiff serves for one
// run.
QList<Change> PlaceDiff::run()
{
    if (_a.tileKeys != _b.tileKeys)
        add(Place(TileOrder), keyList(_a.tileKeys), keyList(_b.tileKeys), {}, {});
    if (_a.spriteKeys != _b.spriteKeys)
        add(Place(SpriteOrder), keyList(_a.spriteKeys), keyList(_b.spriteKeys), {}, {});
    images(_a.tileKeys, _b.tileKeys, TileImage);
    images(_a.spriteKeys, _b.spriteKeys, SpriteImage);
    // Maps of either view, those of _a first and then the ones only _b has, so created and deleted
    // maps are both compared.
    QList<QUuid> mapIds = _a.mapIds;
    for (const QUuid& id : _b.mapIds) {
        if (!mapIds.contains(id))
            mapIds.append(id);
    }
    for (const QUuid& id : mapIds)
        map(id);
    // value() gives a default AnimationView for an id that _b lacks, so its frames are compared
    // with nothing.
    for (const QUuid& id : _a.blockIds)
        frames(id, _a.blocks.value(id), _b.blocks.value(id), true);
    for (const QUuid& id : _a.animationIds)
        frames(id, _a.animations.value(id), _b.animations.value(id), false);
    return _changes;
}

void PlaceDiff::add(const Place& place, const QString& before, const QString& after,
                    const QSet<quint32>& tileKeys, const QSet<quint32>& spriteKeys)
{
    _changes.append({ place, before, after, tileKeys, spriteKeys });
}

// Compares images by key, not by position. With keys 3 5 before and 5 9 after, 3 changes to
// nothing, 9 from nothing, and 5 is listed only if its own picture differs.
void PlaceDiff::images(const QList<quint32>& a, const QList<quint32>& b, int kind)
{
    const bool tiles = kind == TileImage;
    // The usual case of nothing changed ends here without building sets or texts. Different key
    // lists, even if only in order, go the long way.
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
    // A QSet has no fixed order; sorting gives the changes the same order in each run.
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

void PlaceDiff::map(const QUuid& id)
{
    const auto fa = _a.maps.constFind(id);
    const auto fb = _b.maps.constFind(id);
    // Stands in for a map that one view lacks, so the code below needs no separate case for a
    // created or deleted map.
    const MapView empty;
    const MapView& a = fa == _a.maps.cend() ? empty : fa.value();
    const MapView& b = fb == _b.maps.cend() ? empty : fb.value();
    // Absence is tested besides the size, so that a map which appears or disappears is listed even
    // if its size equals the default one.
    if (a.layerSize[0] != b.layerSize[0] || fa == _a.maps.cend() || fb == _b.maps.cend()) {
        Place place { MapSize, id };
        add(place, sizeText(fa == _a.maps.cend(), a.layerSize[0]),
            sizeText(fb == _b.maps.cend(), b.layerSize[0]), {}, {});
    }
    for (int l = 0; l < 2; ++l) {
        // With equal size and origin, equal indexes mean equal places, and the cells can be walked
        // as plain arrays. Only a layer with a difference goes on to the slower search by place.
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
        // Places are counted from each map's origin, so a cell keeps its place when the map grows
        // to the left. The united rectangle also covers the cells only one of the maps has; for
        // those placeCell's null is turned into an empty text.
        const QRect places = a.placeRect(l).united(b.placeRect(l));
        for (int y = places.top(); y <= places.bottom(); ++y) {
            for (int x = places.left(); x <= places.right(); ++x) {
                const CellView* p = a.placeCell(l, x, y);
                const CellView* q = b.placeCell(l, x, y);
                if (sameIdentity(p, q, true))
                    continue;
                const QString before = p ? cellValue(*p, true) : QString();
                const QString after = q ? cellValue(*q, true) : QString();
                // cellValue names a kept cell by its number alone, so two cells told apart by key
                // or range can still read the same. Those are no change.
                if (before == after)
                    continue;
                Place place { MapCell, id, l, x, y };
                // Both the old and the new tile belong to the change: painting key 7 over key 4
                // gives 4 and 7.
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
    // Remembers which sprite each text stands for, as the key cannot be read back from it in
    // multiset. 0 means none: an animation, or a sprite out of range.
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

// Index 0 of counts is before and 1 is after. If two equal blocks lay there and one was removed,
// the change reads "2 placed" to "1 placed"; an item in only one view has the empty text on the
// other side.
void PlaceDiff::multiset(const QUuid& id, int kind, const QHash<QString, int> counts[2],
                         const QHash<QString, quint32>& shown)
{
    QStringList items = counts[0].keys();
    for (const QString& item : counts[1].keys()) {
        if (!counts[0].contains(item))
            items.append(item);
    }
    // The hashes give their keys in no fixed order, so the items are sorted to keep the list of
    // changes the same from run to run.
    std::sort(items.begin(), items.end());
    for (const QString& item : items) {
        const int before = counts[0].value(item);
        const int after = counts[1].value(item);
        if (before == after)
            continue;
        Place place { kind, id };
        place.item = item;
        // A text missing from shown gives 0 as well, which is how placed blocks, passed with an
        // empty hash, end up without sprite keys.
        const quint32 key = shown.value(item);
        add(place, placedCountText(before), placedCountText(after), {},
            key ? QSet<quint32> { key } : QSet<quint32>());
    }
}

// Serves blocks and sprite animations alike; tiles says to which of the two key sets of a change
// the cells' keys go.
void PlaceDiff::frames(const QUuid& id, const AnimationView& a, const AnimationView& b, bool tiles)
{
    if (a.size != b.size || a.delay != b.delay || a.type != b.type || a.frames.size() != b.frames.size())
        add(Place(AnimationShape, id), shapeText(a), shapeText(b), {}, {});
    const int frameCount = int(std::max(a.frames.size(), b.frames.size()));
    for (int f = 0; f < frameCount; ++f) {
        const QList<CellView> none;
        const QList<CellView>& p = f < a.frames.size() ? a.frames[f] : none;
        const QList<CellView>& q = f < b.frames.size() ? b.frames[f] : none;
        // The width turns an index into x and y and comes from the old frame where there is one.
        // It is at least 1, so a frame without a size cannot cause a division by zero.
        const int width
            = std::max(1, f < a.frameSizes.size() ? a.frameSizes[f].width() : b.frameSizes.value(f).width());
        for (int i = 0; i < std::max(p.size(), q.size()); ++i) {
            if (sameIdentity(i < p.size() ? &p[i] : nullptr, i < q.size() ? &q[i] : nullptr, false))
                continue;
            const QString before = i < p.size() ? cellValue(p[i], false) : QString();
            const QString after = i < q.size() ? cellValue(q[i], false) : QString();
            if (before == after)
                continue;
            // With a width of 4, index 6 becomes x 2, y 1. The frame's index is stored as the
            // layer.
            Place place { FrameCell, id, f, int(i % width), int(i / width) };
            QSet<quint32> keys = keysOf(i < p.size() ? &p[i] : nullptr, false);
            keys.unite(keysOf(i < q.size() ? &q[i] : nullptr, false));
            add(place, before, after, tiles ? keys : QSet<quint32>(), tiles ? QSet<quint32>() : keys);
        }
    }
}

} // namespace History
