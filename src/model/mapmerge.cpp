// Map: a step put back over the map as it is now, changing only what the step changed.
#include <QHashFunctions>

#include <array>
#include <optional>
#include <unordered_set>

#include "model/keyedmerge.h"
#include "model/map.h"

namespace {

struct PlacementHash
{
    size_t operator()(const AnimationProperties::State& placement) const
    {
        return qHashMulti(0, placement.id, placement.area.x(), placement.area.y(), placement.startFrame);
    }
};

} // namespace

void Map::apply(const State& state, const State& replaced)
{
    apply(state, replaced, nullptr);
}

Map::State Map::listsState() const
{
    keySprites();
    State lists;
    for (const QPointer<AnimationProperties>& placement : std::as_const(_animatedBlocks->animations())) {
        if (placement)
            lists.animations.append(placement->state());
    }
    lists.sprites = _sprites;
    lists.origin = _origin;
    return lists;
}

void Map::apply(const State& state, const State& replaced, Applied* applied)
{
    emit aboutToApply();
    keySprites();
    std::optional<StepRows> ownRows;
    const StepRows& stepDiffers = rowsBetween(state, replaced, applied ? applied->rows : ownRows.emplace());
    // The common step, cells and nothing else to merge: only the rows it
    // changed are read.
    if (!stepDiffers.reshapes && onlyCells(state, replaced, applied)) {
        putBackCells(state, replaced, stepDiffers, applied);
        return;
    }
    bool changed = false;
    // A resize keeps the cells it found and left for the opposite apply: the
    // cells it took away come back as they were then, however the step
    // found them when it was made.
    const bool reshapes = stepDiffers.reshapes;
    const TileMap::Rows foundTiles = _tileMap && reshapes ? _tileMap->tiles() : TileMap::Rows();
    // The shape the step puts back moves the cells it keeps as its resize
    // did, and the map's origin with them.
    const QPoint foundOrigin = _origin;
    const QPoint stateAt = reshapes && KeyedMerge::sameShape(foundTiles, replaced.tiles)
        ? replaced.origin - state.origin
        : QPoint();
    _origin -= stateAt;
    const bool bringBack = applied && applied->seen && !applied->found.tiles.isEmpty();
    // Nothing to put back but the rows the step changed: no cell is brought
    // back or kept as found.
    const bool rowsOnly = !reshapes && !bringBack && !(applied && !applied->foundAsLeft.empty());
    // Cells this apply finds already as it leaves them, and those the last
    // one found so that still show what it left: they stay.
    std::vector<CellSpot> foundAsLeft;
    if (_tileMap) {
        const TileMap::Rows& live = _tileMap->tiles();
        if (applied && !reshapes)
            noteFoundAsLeft(live, replaced.tiles, state.tiles, stepDiffers.differ, foundAsLeft);
        if (rowsOnly) {
            changed = putBackRows(_tileMap, replaced.tiles, state.tiles, stepDiffers.differ);
        } else {
            TileMap::Rows result = KeyedMerge::applied(live, replaced.tiles, state.tiles, stateAt);
            if (applied && applied->seen && !reshapes)
                keepFoundAsLeft(live, replaced.tiles, applied->foundAsLeft, result);
            // The cells the opposite apply took away come back as it found
            // them.
            if (bringBack && KeyedMerge::sameShape(live, applied->left.tiles)) {
                const TileMap::Rows& taken = applied->found.tiles;
                for (qsizetype y = 0; y < result.size() && y < taken.size(); ++y) {
                    const qsizetype liveY = y + stateAt.y();
                    const qsizetype width = liveY >= 0 && liveY < live.size() ? live.at(liveY).size() : 0;
                    for (qsizetype x = 0; x < result.at(y).size() && x < taken.at(y).size(); ++x) {
                        if (x + stateAt.x() >= 0 && x + stateAt.x() < width)
                            continue; // not taken away
                        if (taken.at(y).at(x) != result.at(y).at(x))
                            result[y][x] = taken.at(y).at(x);
                    }
                }
            }
            if (result != live) {
                _tileMap->setTiles(result);
                changed = true;
            }
        }
    }

    State foundLists = listsState();
    foundLists.origin = foundOrigin;
    const QList<AnimationProperties::State>& placements = foundLists.animations;
    const bool takeBack = applied && applied->seen;
    const QList<AnimationProperties::State> placed = takeBack
        ? KeyedMerge::list(
            KeyedMerge::list(placements, applied->left.animations, applied->found.animations, PlacementHash()),
            replaced.animations, state.animations, PlacementHash(), &applied->left.animations, &placements)
        : KeyedMerge::list(placements, replaced.animations, state.animations, PlacementHash());
    if (placed != placements) {
        const AnimatedBlocks::Placements old = _animatedBlocks->animations();
        _animatedBlocks->animations().clear();
        for (const QPointer<AnimationProperties>& placement : old)
            delete placement.data();
        for (const AnimationProperties::State& placement : placed)
            appendPlacement(placement);
        changed = true;
    }
    // The object layer shows the placements as they are now, each block's
    // first frame as it is now, as it will once the project is opened again.
    changed = followPlacements() || changed;

    // What comes back where the last apply took it goes after what stands
    // before it in the step's own lists too: the last apply found the
    // list without what another document had taken away then.
    SpriteMerge takenBack;
    takenBack.order = &state;
    const SpriteMerge own { takeBack ? &applied->left : nullptr, takeBack ? &_sprites : nullptr, nullptr };
    QList<PlacedSprite> sprites = takeBack
        ? appliedSprites(appliedSprites(_sprites, applied->found, applied->left, takenBack), state, replaced, own)
        : appliedSprites(_sprites, state, replaced, own);
    moveKeptSprites(sprites, -stateAt, state, takeBack ? &applied->found.sprites : nullptr);
    if (!sameSprites(sprites, _sprites)) {
        _sprites = std::move(sprites);
        changed = true;
    }
    if (applied) {
        applied->found = std::move(foundLists);
        applied->left = listsState();
        applied->foundAsLeft = std::move(foundAsLeft);
        applied->seen = true;
        if (reshapes) {
            applied->found.tiles = foundTiles;
            applied->left.tiles = _tileMap ? _tileMap->tiles() : TileMap::Rows();
        }
    }
    if (changed)
        emit restored();
}
