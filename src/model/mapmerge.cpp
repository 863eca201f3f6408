// Map: a step put back over the map as it is now, changing only what the step changed.
#include <QHashFunctions>

#include <array>
#include <optional>
#include <unordered_set>

#include "model/keyedmerge.h"
#include "model/map.h"
#include "model/project.h"
#include "model/tileanimation.h"
#include "model/spritebank.h"
#include "model/tileset.h"

namespace {

struct PlacementHash
{
    size_t operator()(const AnimationProperties::State& placement) const
    {
        return qHashMulti(0, placement.id, placement.area.x(), placement.area.y(), placement.startFrame);
    }
};

// A place is noted also left of or above the map: a cell a resize took away
// there keeps its notes for the resize's undo, which brings it back.
constexpr qsizetype PlaceBias = qsizetype(1) << 30;

quint64 cellPlace(int layer, qsizetype x, qsizetype y)
{
    return quint64(layer) << 62 | quint64(y + PlaceBias) << 31 | quint64(x + PlaceBias);
}

// A cellPlace unpacked.
struct CellAt
{
    int layer;
    qsizetype x;
    qsizetype y;
};

CellAt cellAt(quint64 place)
{
    return { int(place >> 62), qsizetype(place & 0x7FFFFFFF) - PlaceBias,
             qsizetype((place >> 31) & 0x7FFFFFFF) - PlaceBias };
}

// The object cells under the placements one list holds and the other does
// not that `left` shows as `found` did, by place in `left`: cells an apply
// placing or taking away those blocks found as it left them. A cell of
// `left` lay at `at` further on in `found` (a resize moved it), and so did
// the placements of `had`.
QHash<quint64, TileMap::TileData> unchangedUnder(QList<AnimationProperties::State> had,
                                                 const QList<AnimationProperties::State>& has,
                                                 const TileMap::Rows& found, const TileMap::Rows& left,
                                                 const QPoint& at)
{
    QHash<quint64, TileMap::TileData> cells;
    if (!at.isNull()) {
        for (AnimationProperties::State& placement : had)
            placement.area.translate(-at);
    }
    if (had == has)
        return cells;
    const auto note = [&](const QRect& area) {
        for (qsizetype y = std::max(0, area.top()); y <= area.bottom() && y < left.size(); ++y) {
            const qsizetype foundY = y + at.y();
            if (foundY < 0 || foundY >= found.size())
                continue;
            for (qsizetype x = std::max(0, area.left()); x <= area.right() && x < left.at(y).size(); ++x) {
                const qsizetype foundX = x + at.x();
                if (foundX >= 0 && foundX < found.at(foundY).size()
                    && left.at(y).at(x) == found.at(foundY).at(foundX))
                    cells.insert(cellPlace(1, x, y), left.at(y).at(x));
            }
        }
    };
    const std::unordered_set<AnimationProperties::State, PlacementHash> hadSet(had.cbegin(), had.cend());
    const std::unordered_set<AnimationProperties::State, PlacementHash> hasSet(has.cbegin(), has.cend());
    for (const AnimationProperties::State& placement : had) {
        if (!hasSet.count(placement))
            note(placement.area);
    }
    for (const AnimationProperties::State& placement : has) {
        if (!hadSet.count(placement))
            note(placement.area);
    }
    return cells;
}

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
    const auto* project = qobject_cast<const Project*>(parent());
    const BlocksById blocks = project && !_animatedBlocks->animations().isEmpty()
        ? blocksById(project->blockLists().values())
        : BlocksById();
    bool changed = false;
    // A resize keeps the cells it found and left for the opposite apply: the
    // cells it took away come back as they were then, however the step
    // found them when it was made.
    const bool reshapes = stepDiffers.reshapes;
    // The layers as found, where a resize or a block placed or taken away
    // needs them: held otherwise, they would only make the layers copy
    // their lists to be written.
    const bool mayPlace = !_animatedBlocks->animations().isEmpty() || !state.animations.isEmpty()
        || (applied && !applied->found.animations.isEmpty());
    const TileMap::Rows foundTiles = _tileMap && reshapes ? _tileMap->tiles() : TileMap::Rows();
    const TileMap::Rows foundObjects
        = _objectMap && (reshapes || mayPlace) ? _objectMap->tiles() : TileMap::Rows();
    // The shape the step puts back moves the cells it keeps as its resize
    // did, and the map's origin with them.
    const QPoint foundOrigin = _origin;
    const QPoint stateAt = reshapes && KeyedMerge::sameShape(foundTiles, replaced.tiles)
        ? replaced.origin - state.origin
        : QPoint();
    _origin -= stateAt;
    const bool bringBack = applied && applied->seen && !applied->found.tiles.isEmpty();
    // The cells the opposite apply took away come back as it found them.
    const auto broughtBack = [&](int index, const TileMap::Rows& now, TileMap::Rows& result) {
        if (!bringBack)
            return;
        const TileMap::Rows& taken = index == 0 ? applied->found.tiles : applied->found.objects;
        if (!KeyedMerge::sameShape(now, index == 0 ? applied->left.tiles : applied->left.objects))
            return;
        for (qsizetype y = 0; y < result.size() && y < taken.size(); ++y) {
            const qsizetype nowY = y + stateAt.y();
            const qsizetype width = nowY >= 0 && nowY < now.size() ? now.at(nowY).size() : 0;
            for (qsizetype x = 0; x < result.at(y).size() && x < taken.at(y).size(); ++x) {
                if (x + stateAt.x() >= 0 && x + stateAt.x() < width)
                    continue; // not taken away
                if (taken.at(y).at(x) != result.at(y).at(x))
                    result[y][x] = taken.at(y).at(x);
            }
        }
    };
    // Object cells under blocks the last apply found as it left them, still
    // so, stay.
    const auto keepUnderBlocks = [&](const TileMap::Rows& live, TileMap::Rows& result) {
        if (!applied || !applied->seen)
            return;
        for (auto it = applied->unchangedUnderBlocks.cbegin(); it != applied->unchangedUnderBlocks.cend(); ++it) {
            const auto [layer, x, y] = cellAt(it.key());
            const qsizetype toX = x - stateAt.x();
            const qsizetype toY = y - stateAt.y();
            if (y < live.size() && x < live.at(y).size() && toY >= 0 && toY < result.size() && toX >= 0
                && toX < result.at(toY).size() && live.at(y).at(x) == it.value())
                result[toY][toX] = it.value();
        }
    };
    // Nothing to put back but the rows the step changed: no cell is brought
    // back or kept as found.
    const bool rowsOnly = !reshapes && !bringBack && !(applied && !applied->foundAsLeft.empty());
    // Cells this apply finds already as it leaves them, and those the last
    // one found so that still show what it left: they stay.
    std::vector<CellSpot> foundAsLeft;
    const auto noteFound = [&](int index, const TileMap::Rows& live, const TileMap::Rows& was,
                               const TileMap::Rows& now) {
        if (applied && !reshapes)
            noteFoundAsLeft(index, live, was, now, stepDiffers.differ[index], foundAsLeft);
    };
    const auto keepFound = [&](int index, const TileMap::Rows& live, const TileMap::Rows& was,
                               TileMap::Rows& result) {
        if (applied && applied->seen && !reshapes)
            keepFoundAsLeft(index, live, was, applied->foundAsLeft, result);
    };
    const KeyedMerge::Translation same;
    const auto layer = [&](int index, TileMap* cells, const TileMap::Rows& was, const TileMap::Rows& now) {
        if (!cells)
            return;
        noteFound(index, cells->tiles(), was, now);
        if (rowsOnly
            && (index == 0 || !applied || !applied->seen || applied->unchangedUnderBlocks.isEmpty())) {
            changed = putBackRows(cells, was, now, stepDiffers.differ[index]) || changed;
            return;
        }
        TileMap::Rows result = KeyedMerge::applied(cells->tiles(), was, same, now, same, stateAt);
        keepFound(index, cells->tiles(), was, result);
        if (index == 1)
            keepUnderBlocks(cells->tiles(), result);
        broughtBack(index, cells->tiles(), result);
        if (result == cells->tiles())
            return;
        cells->setTiles(result);
        changed = true;
    };
    layer(0, _tileMap, replaced.tiles, state.tiles);
    if (_objectMap && (blocks.isEmpty() || replaced.animations.isEmpty())) {
        layer(1, _objectMap, replaced.objects, state.objects);
    } else if (_objectMap) {
        // Under a block placed then and now, the cells show its first frame,
        // whatever it was then: they go with the placement as the step left
        // them.
        const TileMap::Rows& seen = _objectMap->tiles();
        TileMap::Rows was = replaced.objects;
        for (const QPointer<AnimationProperties>& placement : _animatedBlocks->animations()) {
            if (!placement || !replaced.animations.contains(placement->state()))
                continue;
            for (const QPointer<TileAnimation>& block : blocks.value(placement->id())) {
                if (block)
                    drawFirstFrame(block, placement->area().topLeft(), seen, was);
            }
        }
        noteFound(1, seen, replaced.objects, state.objects);
        TileMap::Rows result = KeyedMerge::applied(seen, was, same, state.objects, same, stateAt);
        keepFound(1, seen, replaced.objects, result);
        keepUnderBlocks(seen, result);
        broughtBack(1, seen, result);
        if (result != seen) {
            _objectMap->setTiles(result);
            changed = true;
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
            addAnimation(placement);
        changed = true;
    }
    // Every placed block shows its first frame as it is now, as it will once
    // the project is opened again: its frames may have changed since.
    if (changed && _objectMap && project && !_animatedBlocks->animations().isEmpty()) {
        const BlocksById now = blocks.isEmpty() ? blocksById(project->blockLists().values()) : blocks;
        for (const QPointer<AnimationProperties>& placement : _animatedBlocks->animations()) {
            for (const QPointer<TileAnimation>& block : now.value(placement ? placement->id() : QUuid())) {
                if (block)
                    placeAnimation(block, placement->area().topLeft());
            }
        }
    }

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
        State now = listsState();
        // A block drawn as it is now, under the placements this apply took
        // away or put back, may show what the step recorded otherwise.
        applied->unchangedUnderBlocks = _objectMap
            ? unchangedUnder(foundLists.animations, now.animations, foundObjects, _objectMap->tiles(),
                             stateAt)
            : QHash<quint64, TileMap::TileData>();
        applied->found = std::move(foundLists);
        applied->left = std::move(now);
        applied->foundAsLeft = std::move(foundAsLeft);
        applied->seen = true;
        if (reshapes) {
            applied->found.tiles = foundTiles;
            applied->found.objects = foundObjects;
            applied->left.tiles = _tileMap ? _tileMap->tiles() : TileMap::Rows();
            applied->left.objects = _objectMap ? _objectMap->tiles() : TileMap::Rows();
        }
    }
    if (changed)
        emit restored();
}

