// Map: what a tile set or sprite bank structure step puts back, merged with later edits.
#include <QHashFunctions>

#include <functional>

#include "model/keyedmerge.h"
#include "model/map.h"
#include "model/spritebank.h"
#include "model/tileset.h"

namespace {

// A placed sprite as the sprite it shows: a single sprite of a bank read
// through a numbering by its key, any other by its number.
struct ShownSprite
{
    Map::PlacedSprite sprite; // number 0 when keyed
    qint64 key = -1;

    bool operator==(const ShownSprite& other) const { return key == other.key && sprite == other.sprite; }
};

struct ShownSpriteHash
{
    size_t operator()(const ShownSprite& shown) const
    {
        const Map::PlacedSprite& s = shown.sprite;
        return qHashMulti(0, s.bank, s.animation, s.sprite, s.x, s.y, shown.key);
    }
};

struct PlacementHash
{
    size_t operator()(const AnimationProperties::State& placement) const
    {
        return qHashMulti(0, placement.id, placement.area.x(), placement.area.y(), placement.startFrame);
    }
};

QList<ShownSprite> shown(const QList<Map::PlacedSprite>& sprites,
                         const std::function<const Numbering*(const QUuid&)>& numberingOf)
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

} // namespace

Map::State Map::merged(const State& replaced, const State& state) const
{
    applyPendingSwaps();
    const Numbering live = _tileSet ? _tileSet->numbering() : Numbering();
    const KeyedMerge::Translation replacedToLive(
        replaced.tileNumbering.translationTo(live, KeyedMerge::NoMatch));
    const KeyedMerge::Translation liveToResult(live.translationTo(state.tileNumbering, 0));

    State result;
    result.tileNumbering = state.tileNumbering;
    if (_tileMap)
        result.tiles
            = KeyedMerge::cells(_tileMap->tiles(), liveToResult, replaced.tiles, replacedToLive, state.tiles);
    if (_objectMap) {
        result.objects = KeyedMerge::cells(_objectMap->tiles(), liveToResult, replaced.objects,
                                           replacedToLive, state.objects);
    }
    QList<AnimationProperties::State> placements;
    for (const QPointer<AnimationProperties>& placement : _animatedBlocks->animations()) {
        if (placement)
            placements.append(placement->state());
    }
    result.animations = KeyedMerge::list(placements, replaced.animations, state.animations, PlacementHash());
    result.sprites = mergedSprites(replaced.sprites, replaced.spriteNumberings, state.sprites,
                                   state.spriteNumberings, &result.spriteNumberings);
    return result;
}

QList<Map::PlacedSprite> Map::mergedSprites(const QList<PlacedSprite>& replaced,
                                            const QHash<QUuid, Numbering>& replacedNumberings,
                                            const QList<PlacedSprite>& state,
                                            const QHash<QUuid, Numbering>& stateNumberings,
                                            QHash<QUuid, Numbering>* resultNumberings) const
{
    // Only banks the recorded lists were read through are read by key live;
    // the live numbering of each is taken once.
    QHash<QUuid, Numbering> live;
    const auto liveNumbering = [&](const QUuid& bank) -> const Numbering* {
        if (!replacedNumberings.contains(bank) && !stateNumberings.contains(bank))
            return nullptr;
        auto found = live.find(bank);
        if (found == live.end()) {
            const SpriteBank* owner = spriteBank(bank);
            found = live.insert(bank, owner ? owner->numbering() : Numbering());
        }
        return found->isEmpty() ? nullptr : &found.value();
    };
    const auto in = [](const QHash<QUuid, Numbering>& numberings) {
        return [numberings = &numberings](const QUuid& bank) -> const Numbering* {
            const auto found = numberings->constFind(bank);
            return found == numberings->cend() || found->isEmpty() ? nullptr : &found.value();
        };
    };
    const QList<ShownSprite> merged
        = KeyedMerge::list(shown(_sprites, liveNumbering), shown(replaced, in(replacedNumberings)),
                           shown(state, in(stateNumberings)), ShownSpriteHash());

    // Back to numbers: those of state, or the live ones for a bank state has
    // none of. A sprite no longer there is dropped, as a delete does.
    QHash<QUuid, QHash<quint32, int>> numberOf;
    QList<PlacedSprite> result;
    result.reserve(merged.size());
    for (const ShownSprite& item : merged) {
        if (item.key < 0) {
            result.append(item.sprite);
            continue;
        }
        const QUuid& bank = item.sprite.bank;
        auto numbers = numberOf.find(bank);
        if (numbers == numberOf.end()) {
            const Numbering* numbering = in(stateNumberings)(bank);
            if (!numbering)
                numbering = liveNumbering(bank);
            if (resultNumberings && numbering)
                resultNumberings->insert(bank, *numbering);
            QHash<quint32, int> table;
            for (int number = 0; numbering && number < numbering->size(); ++number)
                table.insert(numbering->keys().at(number), number);
            numbers = numberOf.insert(bank, table);
        }
        const auto number = numbers->constFind(quint32(item.key));
        if (number == numbers->cend())
            continue;
        PlacedSprite sprite = item.sprite;
        sprite.sprite = number.value();
        result.append(sprite);
    }
    return result;
}
