// Map: the placed sprites a step puts back over the map as it is now, and
// the numbers of their sprites.
#include <QHashFunctions>

#include <algorithm>
#include <functional>

#include "model/keyedmerge.h"
#include "model/map.h"
#include "model/project.h"
#include "model/spritebank.h"

namespace {

// A placed sprite as one item of the merge: two placed alike stay two, told
// apart by their keys.
struct ShownSprite
{
    Map::PlacedSprite sprite;

    bool operator==(const ShownSprite& other) const
    {
        return sprite.key == other.sprite.key && sprite == other.sprite;
    }
};

struct ShownSpriteHash
{
    size_t operator()(const ShownSprite& shown) const
    {
        const Map::PlacedSprite& s = shown.sprite;
        return qHashMulti(0, s.bank, s.animation, s.sprite, s.spriteKey, s.x, s.y, s.key);
    }
};

QList<ShownSprite> shown(const QList<Map::PlacedSprite>& sprites)
{
    QList<ShownSprite> result;
    result.reserve(sprites.size());
    for (const Map::PlacedSprite& sprite : sprites)
        result.append({ sprite });
    return result;
}

} // namespace

// The placed sprites the step puts back: what it removed goes, what it added
// comes back. A single sprite names its sprite by key, so whatever its bank
// did since, the step puts back what it held; one of a sprite deleted since
// stays hidden until the delete is undone.
QList<Map::PlacedSprite> Map::appliedSprites(const QList<PlacedSprite>& sprites, const State& state,
                                             const State& replaced, const SpriteMerge& merge) const
{
    if (sprites.isEmpty() && state.sprites.isEmpty() && replaced.sprites.isEmpty())
        return {};
    const bool followsLast = merge.since && merge.found;
    QList<ShownSprite> sinceShown;
    QList<ShownSprite> foundShown;
    if (followsLast) {
        sinceShown = shown(merge.since->sprites);
        foundShown = shown(*merge.found);
    }
    QList<ShownSprite> orderShown;
    if (merge.order)
        orderShown = shown(merge.order->sprites);
    const QList<ShownSprite> merged = KeyedMerge::list(
        shown(sprites), shown(replaced.sprites), shown(state.sprites), ShownSpriteHash(),
        followsLast ? &sinceShown : nullptr, followsLast ? &foundShown : nullptr,
        merge.order ? &orderShown : nullptr);
    QList<PlacedSprite> result;
    result.reserve(merged.size());
    for (const ShownSprite& item : merged)
        result.append(item.sprite);
    return result;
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

int Map::spriteNumber(const PlacedSprite& sprite, const SpriteBank* bank)
{
    if (!sprite.animation.isNull())
        return sprite.sprite;
    if (bank)
        return bank->isHidden(sprite.spriteKey) ? -1 : bank->shownNumberOf(sprite.spriteKey);
    return Numbering::isNumberKey(sprite.spriteKey) ? Numbering::keptNumber(sprite.spriteKey) : -1;
}

int Map::spriteNumber(const PlacedSprite& sprite) const
{
    const SpriteBank* bank = spriteBank(sprite.bank);
    if (!bank && sprite.animation.isNull() && !Numbering::isNumberKey(sprite.spriteKey)) {
        // Of a bank deleted since: the number its sprite had then.
        const auto* project = qobject_cast<const Project*>(parent());
        return project ? project->deletedSpriteNumber(sprite.bank, sprite.spriteKey) : -1;
    }
    return spriteNumber(sprite, bank);
}

bool Map::isHidden(const PlacedSprite& sprite, const SpriteBank* bank)
{
    // A number kept from the file is shown and saved whatever it is.
    return sprite.animation.isNull() && !Numbering::isNumberKey(sprite.spriteKey)
        && spriteNumber(sprite, bank) < 0;
}

bool Map::isHidden(const PlacedSprite& sprite) const
{
    return sprite.animation.isNull() && !Numbering::isNumberKey(sprite.spriteKey) && spriteNumber(sprite) < 0;
}

Map::PlacedSprite Map::singleSprite(const SpriteBank* bank, const QUuid& bankId, int number)
{
    PlacedSprite sprite;
    sprite.bank = bankId;
    sprite.spriteKey = bank ? bank->keyFor(number) : Numbering::numberKey(number);
    return sprite;
}

Map::PlacedSprite Map::namedByKey(PlacedSprite sprite) const
{
    if (sprite.animation.isNull() && Numbering::isNumberKey(sprite.spriteKey)) {
        if (const SpriteBank* bank = spriteBank(sprite.bank))
            sprite.spriteKey = bank->keyFor(Numbering::keptNumber(sprite.spriteKey));
    }
    return sprite;
}

void Map::nameSpritesByKey()
{
    for (PlacedSprite& sprite : _sprites)
        sprite = namedByKey(sprite);
}
