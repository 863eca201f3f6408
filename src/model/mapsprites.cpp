// Map: the placed sprites a step puts back over the map as it is now.
#include <QHashFunctions>

#include <algorithm>
#include <functional>

#include "model/keyedmerge.h"
#include "model/map.h"
#include "model/spritebank.h"

namespace {

// A placed sprite as the sprite it shows: a single sprite of a bank read
// through a numbering by its key, any other by its number.
struct ShownSprite
{
    Map::PlacedSprite sprite; // number 0 when keyed
    qint64 key = -1;

    bool operator==(const ShownSprite& other) const
    {
        return key == other.key && sprite.key == other.sprite.key && sprite == other.sprite;
    }
};

struct ShownSpriteHash
{
    size_t operator()(const ShownSprite& shown) const
    {
        const Map::PlacedSprite& s = shown.sprite;
        return qHashMulti(0, s.bank, s.animation, s.sprite, s.x, s.y, shown.key, s.key);
    }
};

using NumberingOf = std::function<const Numbering*(const QUuid&)>;

QList<ShownSprite> shown(const QList<Map::PlacedSprite>& sprites, const NumberingOf& numberingOf)
{
    QList<ShownSprite> result;
    result.reserve(sprites.size());
    for (const Map::PlacedSprite& sprite : sprites) {
        ShownSprite item { sprite, -1 };
        const Numbering* numbering = sprite.animation.isNull() ? numberingOf(sprite.bank) : nullptr;
        if (numbering && sprite.sprite >= 0 && sprite.sprite < numbering->size()) {
            item.key = numbering->keys().at(sprite.sprite);
            item.sprite.sprite = 0;
        }
        result.append(item);
    }
    return result;
}

// The single placed sprites the step adds or removes whose sprite is gone
// (numberNow gives no number), each noted once.
void noteOwed(const QList<ShownSprite>& replaced, const QList<ShownSprite>& state,
              const std::function<int(const ShownSprite&)>& numberNow,
              QList<QPair<Map::PlacedSprite, quint32>>& owed)
{
    for (const QList<ShownSprite>* side : { &replaced, &state }) {
        for (const ShownSprite& item : *side) {
            const QPair<Map::PlacedSprite, quint32> sprite { item.sprite, quint32(item.key) };
            const auto same = [&](const QPair<Map::PlacedSprite, quint32>& other) {
                return other == sprite && other.first.key == sprite.first.key;
            };
            if (item.key >= 0 && numberNow(item) < 0 && replaced.count(item) != state.count(item)
                && std::none_of(owed.cbegin(), owed.cend(), same))
                owed.append(sprite);
        }
    }
}

} // namespace

// The placed sprites the step puts back, in the live numbers: what it removed
// goes, what it added comes back, a single sprite compared by the sprite it
// shows. A sprite gone since is not put back, as its delete dropped it; the
// step's placed sprites of a gone sprite are owed.
QList<Map::PlacedSprite> Map::appliedSprites(const QList<PlacedSprite>& sprites, const State& state,
                                             const State& replaced, const SpriteMerge& merge) const
{
    // What comes out is of the live sprites and those the step puts back;
    // only the step's own sprites can be owed.
    if (sprites.isEmpty() && state.sprites.isEmpty() && replaced.sprites.isEmpty())
        return {};
    // Only banks the recorded lists (`order` too) were read through are read
    // by key live; the live numbering of each is taken once.
    QHash<QUuid, Numbering> live;
    const auto liveNumbering = [&](const QUuid& bank) -> const Numbering* {
        if (!replaced.spriteNumberings.contains(bank) && !state.spriteNumberings.contains(bank)
            && !(merge.order && merge.order->spriteNumberings.contains(bank)))
            return nullptr;
        auto found = live.find(bank);
        if (found == live.end()) {
            const SpriteBank* owner = spriteBank(bank);
            found = live.insert(bank, owner ? owner->numbering() : Numbering());
        }
        return found->isEmpty() ? nullptr : &found.value();
    };
    const auto in = [](const QHash<QUuid, Numbering>& numberings) -> NumberingOf {
        return [numberings = &numberings](const QUuid& bank) -> const Numbering* {
            const auto found = numberings->constFind(bank);
            return found == numberings->cend() || found->isEmpty() ? nullptr : &found.value();
        };
    };
    const bool followsLast = merge.since && merge.found;
    QList<ShownSprite> sinceShown;
    QList<ShownSprite> foundShown;
    QList<ShownSprite> owedShown;
    if (followsLast) {
        sinceShown = shown(merge.since->sprites, in(merge.since->spriteNumberings));
        foundShown = shown(*merge.found, liveNumbering);
    }
    if (merge.last) {
        for (const auto& [sprite, key] : merge.last->owedSprites)
            owedShown.append({ sprite, qint64(key) });
    }
    const QList<ShownSprite> replacedShown = shown(replaced.sprites, in(replaced.spriteNumberings));
    const QList<ShownSprite> stateShown = shown(state.sprites, in(state.spriteNumberings));
    QList<ShownSprite> orderShown;
    if (merge.order)
        orderShown = shown(merge.order->sprites, in(merge.order->spriteNumberings));
    const QList<ShownSprite> merged = KeyedMerge::list(
        shown(sprites, liveNumbering), replacedShown, stateShown, ShownSpriteHash(),
        followsLast ? &sinceShown : nullptr, followsLast ? &foundShown : nullptr,
        merge.last ? &owedShown : nullptr, merge.order ? &orderShown : nullptr);

    QHash<QUuid, QHash<quint32, int>> numberOf;
    const auto numberNow = [&](const ShownSprite& item) {
        auto numbers = numberOf.find(item.sprite.bank);
        if (numbers == numberOf.end()) {
            const Numbering* numbering = liveNumbering(item.sprite.bank);
            numbers = numberOf.insert(item.sprite.bank, numbering ? numbering->numbers() : QHash<quint32, int>());
        }
        return numbers->value(quint32(item.key), -1);
    };
    if (merge.owed)
        noteOwed(replacedShown, stateShown, numberNow, *merge.owed);
    QList<PlacedSprite> result;
    result.reserve(merged.size());
    for (const ShownSprite& item : merged) {
        if (item.key < 0) {
            result.append(item.sprite);
            continue;
        }
        const int number = numberNow(item);
        if (number < 0)
            continue;
        PlacedSprite sprite = item.sprite;
        sprite.sprite = number;
        result.append(sprite);
    }
    return result;
}

void Map::noteOwedAway(const QList<QPair<PlacedSprite, quint32>>& owed, const State& state,
                       const State& replaced)
{
    if (owed.isEmpty() && _owedAway.isEmpty() && _owedBack.isEmpty())
        return;
    const auto placeIn = [](const QList<PlacedSprite>& sprites, quint64 key) {
        return std::find_if(sprites.cbegin(), sprites.cend(),
                            [key](const PlacedSprite& sprite) { return sprite.key == key; })
            - sprites.cbegin();
    };
    const auto holds = [&](const QList<PlacedSprite>& sprites, quint64 key) {
        return placeIn(sprites, key) < sprites.size();
    };
    // By key: a placed sprite the step moves or changes is neither taken
    // away nor put back.
    const auto putBack = [&](quint64 key) {
        return holds(state.sprites, key) && !holds(replaced.sprites, key);
    };
    const auto takenAway = [&](quint64 key) {
        return holds(replaced.sprites, key) && !holds(state.sprites, key);
    };
    _owedAway.removeIf([&](const QPair<quint64, quint32>& away) { return putBack(away.first); });
    _owedBack.removeIf([&](const OwedSprite& back) { return takenAway(back.sprite.key); });
    for (const auto& [sprite, key] : owed) {
        const QPair<quint64, quint32> away { sprite.key, key };
        if (takenAway(sprite.key) && !_owedAway.contains(away))
            _owedAway.append(away);
        const qsizetype place = placeIn(state.sprites, sprite.key);
        // A lambda captures no structured binding in C++17: capture the key.
        const quint64 spriteKey = sprite.key;
        if (putBack(spriteKey)
            && std::none_of(_owedBack.cbegin(), _owedBack.cend(),
                            [spriteKey](const OwedSprite& back) { return back.sprite.key == spriteKey; }))
            _owedBack.append({ state.sprites.at(place), key, int(place), _origin });
    }
}

void Map::moveKeptSprites(QList<PlacedSprite>& sprites, const QPoint& by, const State& state,
                          const QList<PlacedSprite>* taken) const
{
    if (by.isNull() || sprites.isEmpty())
        return;
    const auto placedBy = [](const QList<PlacedSprite>* list, const PlacedSprite& sprite) {
        return list && std::any_of(list->cbegin(), list->cend(), [&](const PlacedSprite& other) {
                   return other.key == sprite.key && other.x == sprite.x && other.y == sprite.y;
               });
    };
    const QRect onMap(QPoint(), _tileMap ? _tileMap->size() * TileMap::CellPixels : QSize());
    QList<PlacedSprite> moved;
    moved.reserve(sprites.size());
    for (PlacedSprite sprite : std::as_const(sprites)) {
        if (!placedBy(&state.sprites, sprite) && !placedBy(taken, sprite)) {
            sprite.x += by.x() * TileMap::CellPixels;
            sprite.y += by.y() * TileMap::CellPixels;
            if (!onMap.contains(sprite.x, sprite.y))
                continue;
        }
        moved.append(sprite);
    }
    sprites = std::move(moved);
}

bool Map::takeOwedAway(const PlacedSprite& placed, quint32 sprite)
{
    return _owedAway.removeOne(qMakePair(placed.key, sprite));
}

QList<Map::OwedSprite> Map::takeOwedBack(const SpriteBank& bank)
{
    QList<OwedSprite> back;
    const QRect onMap(QPoint(), _tileMap ? _tileMap->size() * TileMap::CellPixels : QSize());
    _owedBack.removeIf([&](const OwedSprite& owed) {
        OwedSprite now = owed;
        now.sprite.sprite = bank.numberOf(owed.key);
        const QPoint moved = (_origin - owed.origin) * TileMap::CellPixels;
        now.sprite.x += moved.x();
        now.sprite.y += moved.y();
        if (owed.sprite.bank != bank.id() || now.sprite.sprite < 0
            || !onMap.contains(now.sprite.x, now.sprite.y))
            return false;
        back.append(now);
        return true;
    });
    return back;
}
