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

// Whether a place lies within what cellPlace can note.
bool notable(qsizetype x, qsizetype y)
{
    return x >= -PlaceBias && x < PlaceBias && y >= -PlaceBias && y < PlaceBias;
}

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

// Whether (x, y) is a cell of rows.
bool inside(const TileMap::Rows& rows, qsizetype x, qsizetype y)
{
    return y >= 0 && y < rows.size() && x >= 0 && x < rows.at(y).size();
}

// The cell a GoneCell notes, in live numbers: the stand-in (read through its
// successors, as its tile may have gone since), or with `tile` that tile;
// false when either is not there.
bool liveCell(const Map::GoneCell& note, const QHash<quint32, int>& numberOf, bool tile,
              TileMap::TileData* cell)
{
    const auto number
        = numberOf.constFind(tile ? note.key : Numbering::latest(quint32(note.shown.index), numberOf));
    if (number == numberOf.cend())
        return false;
    *cell = note.shown;
    cell->index = number.value();
    return true;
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
    applyPendingSwaps();
    keySprites();
    const Numbering live = _tileSet ? _tileSet->numbering() : Numbering();
    const KeyedMerge::Translation replacedToLive(
        replaced.tileNumbering.sharedTranslationTo(live, KeyedMerge::NoMatch));
    const KeyedMerge::Translation stateToLive(
        state.tileNumbering.sharedTranslationTo(live, KeyedMerge::NoMatch));
    // The keys of the tiles gone since that a stand-in shows, by number of
    // the state.
    const std::vector<quint32> goneKeys = state.tileNumbering.standInsIn(live);
    const std::vector<quint32> replacedGone = replaced.tileNumbering.standInsIn(live);
    std::optional<StepRows> ownRows;
    const StepRows& stepDiffers = rowsBetween(state, replaced, applied ? applied->rows : ownRows.emplace());
    // The common step, cells and nothing else to merge: only the rows it
    // changed are read.
    if (!stepDiffers.reshapes && replacedToLive == stateToLive && goneKeys.empty() && replacedGone.empty()
        && onlyCells(state, replaced, applied)) {
        putBackCells(state, replaced, replacedToLive, stateToLive, stepDiffers, applied);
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
    // The cells as the opposite apply brings back those it takes away: one
    // showing what the step holds there, a tile gone since read as the one
    // that stands in for it, as that tile, to show it once it is back.
    TileMap::Rows taken[2] = { foundTiles, foundObjects };
    const Numbering takenNumbering = reshapes && applied
        ? namingGoneTiles(taken, { &replaced.tiles, &replaced.objects }, replaced.tileNumbering, live)
        : live;
    // The shape the step puts back moves the cells it keeps as its resize
    // did, and the map's origin and notes with them.
    const QPoint foundOrigin = _origin;
    const QPoint stateAt = reshapes && KeyedMerge::sameShape(foundTiles, replaced.tiles)
        ? replaced.origin - state.origin
        : QPoint();
    _origin -= stateAt;
    moveNotedCells(-stateAt);
    const bool bringBack = applied && applied->seen && !applied->found.tiles.isEmpty();
    const KeyedMerge::Translation takenToLive(
        bringBack ? applied->found.tileNumbering.sharedTranslationTo(live, KeyedMerge::NoMatch) : nullptr);
    const auto broughtBack = [&](int index, const TileMap::Rows& now, TileMap::Rows& result) {
        if (!bringBack)
            return;
        const TileMap::Rows& taken = index == 0 ? applied->found.tiles : applied->found.objects;
        if (!KeyedMerge::sameShape(now, index == 0 ? applied->left.tiles : applied->left.objects))
            return;
        const QHash<quint32, int> numberOf = live.numbers();
        const QList<quint32>& takenKeys = applied->found.tileNumbering.keys();
        for (qsizetype y = 0; y < result.size() && y < taken.size(); ++y) {
            const qsizetype nowY = y + stateAt.y();
            const qsizetype width = nowY >= 0 && nowY < now.size() ? now.at(nowY).size() : 0;
            for (qsizetype x = 0; x < result.at(y).size() && x < taken.at(y).size(); ++x) {
                if (x + stateAt.x() >= 0 && x + stateAt.x() < width)
                    continue; // not taken away
                TileMap::TileData cell = taken.at(y).at(x);
                const quint32 key
                    = cell.index >= 0 && cell.index < takenKeys.size() ? takenKeys.at(cell.index) : 0;
                cell.index = takenToLive(cell.index);
                if (cell.index == KeyedMerge::NoMatch || cell == result.at(y).at(x))
                    continue;
                result[y][x] = cell;
                const quint64 place = cellPlace(index, x, y);
                // One that shows another tile for a gone one is noted so.
                if (key == 0 || numberOf.contains(key) || cell.index < 0 || cell.index >= live.size()) {
                    _goneCells.remove(place);
                    continue;
                }
                GoneCell gone { key, cell };
                gone.shown.index = qint32(live.keys().at(cell.index));
                _goneCells.insert(place, gone);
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
    // Owed tiles: those given by the last apply, and those still owed.
    const QHash<quint32, int> numberOf = _owedTiles.isEmpty() && !(applied && !applied->paid.isEmpty())
        ? QHash<quint32, int>()
        : live.numbers();
    QHash<quint64, GoneCell> paid;
    // Where the cells the last apply gave an owed tile lie now: the map's
    // origin may have moved since.
    const QPoint paidAt = applied && applied->seen ? foundOrigin - applied->left.origin : QPoint();
    // Nothing to put back but the rows the step changed, read alike on both
    // sides: no cell is owed, paid, gone or brought back.
    const bool rowsOnly = !reshapes && replacedToLive == stateToLive && goneKeys.empty()
        && _goneCells.isEmpty() && _owedTiles.isEmpty() && !bringBack
        && !(applied && (!applied->paid.isEmpty() || !applied->foundAsLeft.empty()));
    // Cells this apply finds already as it leaves them, and those the last
    // one found so that still show what it left: they stay.
    std::vector<CellSpot> foundAsLeft;
    const auto noteFound = [&](int index, const TileMap::Rows& live, const TileMap::Rows& was,
                               const TileMap::Rows& now) {
        if (applied && !reshapes)
            noteFoundAsLeft(index, live, was, replacedToLive, now, stateToLive, stepDiffers.differ[index],
                            foundAsLeft);
    };
    const auto keepFound = [&](int index, const TileMap::Rows& live, const TileMap::Rows& was,
                               TileMap::Rows& result) {
        if (applied && applied->seen && !reshapes)
            keepFoundAsLeft(index, live, was, replacedToLive, applied->foundAsLeft, result);
    };
    const auto layer = [&](int index, TileMap* cells, const TileMap::Rows& was, const TileMap::Rows& now) {
        if (!cells)
            return;
        noteFound(index, cells->tiles(), was, now);
        if (rowsOnly
            && (index == 0 || !applied || !applied->seen || applied->unchangedUnderBlocks.isEmpty())) {
            changed = putBackRows(cells, was, replacedToLive, now, stateToLive, stepDiffers.differ[index])
                || changed;
            return;
        }
        const TileMap::Rows seen = asWritten(index, cells->tiles(), applied, numberOf, paidAt);
        TileMap::Rows result = KeyedMerge::applied(seen, was, replacedToLive, now, stateToLive, stateAt);
        keepFound(index, cells->tiles(), was, result);
        keepPaid(index, cells->tiles(), seen, result, applied, paid, paidAt, stateAt);
        if (index == 1)
            keepUnderBlocks(cells->tiles(), result);
        noteGoneCells(index, cells->tiles(), result, now, goneKeys, stateAt);
        noteSwappedStandIns(index, result, was, now, { &replacedGone, &goneKeys }, replacedToLive);
        broughtBack(index, cells->tiles(), result);
        payOwed(index, seen, result, numberOf, paid, stateAt);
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
        const TileMap::Rows seen = asWritten(1, _objectMap->tiles(), applied, numberOf, paidAt);
        TileMap::Rows was = KeyedMerge::renumbered(replaced.objects, replacedToLive, -1);
        for (const QPointer<AnimationProperties>& placement : _animatedBlocks->animations()) {
            if (!placement || !replaced.animations.contains(placement->state()))
                continue;
            for (const QPointer<TileAnimation>& block : blocks.value(placement->id())) {
                if (block)
                    drawFirstFrame(block, placement->area().topLeft(), seen, was);
            }
        }
        noteFound(1, _objectMap->tiles(), replaced.objects, state.objects);
        TileMap::Rows result
            = KeyedMerge::applied(seen, was, KeyedMerge::Translation(), state.objects, stateToLive, stateAt);
        keepFound(1, _objectMap->tiles(), replaced.objects, result);
        keepPaid(1, _objectMap->tiles(), seen, result, applied, paid, paidAt, stateAt);
        keepUnderBlocks(_objectMap->tiles(), result);
        noteGoneCells(1, _objectMap->tiles(), result, state.objects, goneKeys, stateAt);
        broughtBack(1, _objectMap->tiles(), result);
        payOwed(1, seen, result, numberOf, paid, stateAt);
        if (result != _objectMap->tiles()) {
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
        applied->paid = std::move(paid);
        if (reshapes) {
            applied->found.tiles = taken[0];
            applied->found.objects = taken[1];
            applied->found.tileNumbering = takenNumbering;
            applied->left.tiles = _tileMap ? _tileMap->tiles() : TileMap::Rows();
            applied->left.objects = _objectMap ? _objectMap->tiles() : TileMap::Rows();
        }
    }
    if (changed)
        emit restored();
}

void Map::noteGoneCells(int layer, const TileMap::Rows& live, const TileMap::Rows& result,
                        const TileMap::Rows& state, const std::vector<quint32>& goneKeys, const QPoint& at)
{
    if (goneKeys.empty() && _goneCells.isEmpty())
        return;
    const Numbering numbering = _tileSet ? _tileSet->numbering() : Numbering();
    for (qsizetype y = 0; y < result.size(); ++y) {
        const QList<TileMap::TileData>& row = result.at(y);
        const qsizetype liveY = y + at.y();
        const QList<TileMap::TileData>* had = liveY >= 0 && liveY < live.size() ? &live.at(liveY) : nullptr;
        if (had && at.x() == 0 && row.constData() == had->constData())
            continue;
        for (qsizetype x = 0; x < row.size(); ++x) {
            const qsizetype liveX = x + at.x();
            if (had && liveX >= 0 && liveX < had->size() && row.at(x) == had->at(liveX))
                continue;
            // Written: what was noted of the cell no longer holds.
            const quint64 place = cellPlace(layer, x, y);
            _goneCells.remove(place);
            if (y >= state.size() || x >= state.at(y).size())
                continue;
            const int number = state.at(y).at(x).index;
            if (number >= 0 && size_t(number) < goneKeys.size() && goneKeys[size_t(number)] != 0)
                noteGone(place, goneKeys[size_t(number)], row.at(x), numbering);
        }
    }
}

void Map::noteSwappedStandIns(int layer, const TileMap::Rows& result, const TileMap::Rows& replaced,
                              const TileMap::Rows& state,
                              const std::array<const std::vector<quint32>*, 2>& gone,
                              const KeyedMerge::Translation& replacedToLive)
{
    if ((gone[0]->empty() && gone[1]->empty()) || !_tileSet || !KeyedMerge::sameShape(result, replaced)
        || !KeyedMerge::sameShape(result, state))
        return;
    const auto goneAt = [](const std::vector<quint32>& keys, int number) {
        return number >= 0 && size_t(number) < keys.size() ? keys[size_t(number)] : 0;
    };
    const Numbering live = _tileSet->numbering();
    for (qsizetype y = 0; y < result.size(); ++y) {
        for (qsizetype x = 0; x < result.at(y).size(); ++x) {
            const quint32 took = goneAt(*gone[0], replaced.at(y).at(x).index);
            const quint32 gives = goneAt(*gone[1], state.at(y).at(x).index);
            TileMap::TileData was = replaced.at(y).at(x);
            was.index = replacedToLive(was.index);
            if (took == gives || result.at(y).at(x) != was)
                continue;
            const quint64 place = cellPlace(layer, x, y);
            _goneCells.remove(place);
            if (gives != 0)
                noteGone(place, gives, was, live);
        }
    }
}

void Map::nameNotedGoneTiles(State& state) const
{
    if (_goneCells.isEmpty())
        return;
    const QHash<quint32, int> numberOf = state.tileNumbering.numbers();
    QList<quint32> keys = state.tileNumbering.keys();
    QHash<quint32, int> named;
    for (auto it = _goneCells.cbegin(); it != _goneCells.cend(); ++it) {
        const auto [layer, x, y] = cellAt(it.key());
        TileMap::Rows& rows = layer == 0 ? state.tiles : state.objects;
        if (numberOf.contains(it->key) || !inside(rows, x, y)
            || !showsAsNoted(it.value(), rows.at(y).at(x), state.tileNumbering, numberOf))
            continue;
        auto number = named.constFind(it->key);
        if (number == named.cend()) {
            number = named.insert(it->key, int(keys.size()));
            keys.append(it->key);
        }
        rows[y][x].index = number.value();
    }
    if (!named.isEmpty())
        state.tileNumbering = Numbering(std::move(keys));
}

void Map::pasteCells(const QPoint& position, const QMimeData* data)
{
    TileMap* cells = tileMap();
    if (!cells)
        return;
    QList<TileMap::StandIn> standIns;
    cells->paste(position, data, &standIns);
    if (standIns.isEmpty() || !_tileSet)
        return;
    const Numbering live = _tileSet->numbering();
    for (const TileMap::StandIn& standIn : standIns) {
        noteGone(cellPlace(0, standIn.cell.x(), standIn.cell.y()), standIn.key,
                 cells->tiles().at(standIn.cell.y()).at(standIn.cell.x()), live);
    }
}

void Map::noteGone(quint64 place, quint32 key, const TileMap::TileData& cell, const Numbering& live)
{
    if (cell.index < 0 || cell.index >= live.size())
        return;
    GoneCell gone { key, cell };
    gone.shown.index = qint32(live.keys().at(cell.index));
    _goneCells.insert(place, gone);
}

bool Map::showReturnedTiles()
{
    if (_goneCells.isEmpty() || !_tileSet)
        return false;
    applyPendingSwaps();
    const Numbering live = _tileSet->numbering();
    const QHash<quint32, int> numberOf = live.numbers();
    TileMap* cells[] = { _tileMap, _objectMap };
    TileMap::Rows rows[2];
    bool changed[2] = { false, false };
    for (auto it = _goneCells.begin(); it != _goneCells.end();) {
        const auto number = numberOf.constFind(it->key);
        if (number == numberOf.cend()) {
            ++it;
            continue;
        }
        const auto [layer, x, y] = cellAt(it.key());
        if (cells[layer] && !changed[layer])
            rows[layer] = cells[layer]->tiles();
        if (cells[layer] && inside(rows[layer], x, y)
            && showsAsNoted(it.value(), rows[layer].at(y).at(x), live, numberOf)) {
            rows[layer][y][x].index = number.value();
            changed[layer] = true;
        }
        it = _goneCells.erase(it);
    }
    for (int layer = 0; layer < 2; ++layer) {
        if (changed[layer])
            cells[layer]->setTiles(rows[layer]);
    }
    return changed[0] || changed[1];
}

void Map::oweTile(int layer, const QPoint& cell, quint32 key, const TileMap::TileData& shown)
{
    // A cell a resize took away is owed nothing: the resize's undo brings
    // it back as it took it.
    const TileMap* cells = layer == 0 ? tileMap() : objectMap();
    if (cells && inside(cells->tiles(), cell.x(), cell.y()))
        _owedTiles.insert(cellPlace(layer, cell.x(), cell.y()), { key, shown });
}

void Map::tileGivenBack(int layer, const QPoint& cell, quint32 key)
{
    const auto owed = _owedTiles.constFind(cellPlace(layer, cell.x(), cell.y()));
    if (owed != _owedTiles.cend() && owed->key == key)
        _owedTiles.erase(owed);
}

TileMap::Rows Map::asWritten(int layer, const TileMap::Rows& live, const Applied* applied,
                             const QHash<quint32, int>& numberOf, const QPoint& paidAt) const
{
    TileMap::Rows seen = live;
    if (!applied)
        return seen;
    for (auto it = applied->paid.cbegin(); it != applied->paid.cend(); ++it) {
        const auto [at, paidX, paidY] = cellAt(it.key());
        const qsizetype x = paidX + paidAt.x();
        const qsizetype y = paidY + paidAt.y();
        TileMap::TileData given;
        TileMap::TileData standIn;
        if (at == layer && inside(live, x, y) && liveCell(it.value(), numberOf, true, &given)
            && liveCell(it.value(), numberOf, false, &standIn) && live.at(y).at(x) == given)
            seen[y][x] = standIn;
    }
    return seen;
}

namespace {

// Whether the apply writes the cell (x, y) of `result`, which lay at `at`
// more in what it saw: it differs from that, or the apply brings it back.
bool writes(const TileMap::Rows& seen, const TileMap::Rows& result, qsizetype x, qsizetype y, const QPoint& at)
{
    return inside(result, x, y)
        && (!inside(seen, x + at.x(), y + at.y()) || result.at(y).at(x) != seen.at(y + at.y()).at(x + at.x()));
}

} // namespace

void Map::keepPaid(int layer, const TileMap::Rows& live, const TileMap::Rows& seen, TileMap::Rows& result,
                   const Applied* applied, QHash<quint64, GoneCell>& paid, const QPoint& paidAt,
                   const QPoint& stateAt)
{
    if (!applied)
        return;
    for (auto it = applied->paid.cbegin(); it != applied->paid.cend(); ++it) {
        const auto [at, paidX, paidY] = cellAt(it.key());
        const qsizetype x = paidX + paidAt.x();
        const qsizetype y = paidY + paidAt.y();
        const qsizetype toX = x - stateAt.x();
        const qsizetype toY = y - stateAt.y();
        if (at != layer || !inside(seen, x, y) || seen.at(y).at(x) == live.at(y).at(x) || !inside(result, toX, toY))
            continue;
        const quint64 place = cellPlace(layer, toX, toY);
        if (writes(seen, result, toX, toY, stateAt)) {
            _owedTiles.insert(place, it.value());
            continue;
        }
        result[toY][toX] = live.at(y).at(x);
        paid.insert(place, it.value());
    }
}

void Map::payOwed(int layer, const TileMap::Rows& seen, TileMap::Rows& result,
                  const QHash<quint32, int>& numberOf, QHash<quint64, GoneCell>& paid, const QPoint& stateAt)
{
    if (_owedTiles.isEmpty())
        return;
    for (auto it = _owedTiles.begin(); it != _owedTiles.end();) {
        const auto [at, x, y] = cellAt(it.key());
        TileMap::TileData standIn;
        TileMap::TileData given;
        if (at != layer || !writes(seen, result, x, y, stateAt) || !liveCell(it.value(), numberOf, false, &standIn)
            || result.at(y).at(x) != standIn || !liveCell(it.value(), numberOf, true, &given)) {
            ++it;
            continue;
        }
        result[y][x] = given;
        paid.insert(it.key(), it.value());
        // The cell shows its own tile now, not one standing in.
        _goneCells.remove(it.key());
        it = _owedTiles.erase(it);
    }
}

bool Map::showsAsNoted(const GoneCell& gone, TileMap::TileData cell, const Numbering& live,
                       const QHash<quint32, int>& numberOf)
{
    // Still as written, the stand-in read as it is now.
    cell.index = cell.index >= 0 && cell.index < live.size() ? qint32(live.keys().at(cell.index)) : 0;
    TileMap::TileData shown = gone.shown;
    shown.index = qint32(Numbering::latest(quint32(shown.index), numberOf));
    return cell == shown;
}

Numbering Map::namingGoneTiles(TileMap::Rows (&layers)[2], const std::array<const TileMap::Rows*, 2>& held,
                                const Numbering& heldNumbering, const Numbering& live)
{
    const std::vector<quint32> gone = heldNumbering.standInsIn(live);
    if (gone.empty())
        return live;
    const KeyedMerge::Translation heldToLive(heldNumbering.sharedTranslationTo(live, KeyedMerge::NoMatch));
    QList<quint32> keys = live.keys();
    QHash<quint32, int> numberOf;
    for (int layer = 0; layer < 2; ++layer) {
        TileMap::Rows& rows = layers[layer];
        const TileMap::Rows& step = *held[layer];
        for (qsizetype y = 0; y < rows.size() && y < step.size(); ++y) {
            for (qsizetype x = 0; x < rows.at(y).size() && x < step.at(y).size(); ++x) {
                TileMap::TileData shown = step.at(y).at(x);
                const int number = shown.index;
                if (number < 0 || size_t(number) >= gone.size() || gone[size_t(number)] == 0)
                    continue;
                shown.index = heldToLive(number);
                if (shown != rows.at(y).at(x))
                    continue;
                auto named = numberOf.find(gone[size_t(number)]);
                if (named == numberOf.end()) {
                    named = numberOf.insert(gone[size_t(number)], int(keys.size()));
                    keys.append(gone[size_t(number)]);
                }
                rows[y][x].index = named.value();
            }
        }
    }
    return keys.size() == live.size() ? live : Numbering(std::move(keys));
}

void Map::moveNotedCells(const QPoint& by)
{
    if (by.isNull())
        return;
    for (QHash<quint64, GoneCell>* notes : { &_goneCells, &_owedTiles }) {
        QHash<quint64, GoneCell> moved;
        moved.reserve(notes->size());
        for (auto it = notes->cbegin(); it != notes->cend(); ++it) {
            const auto [layer, x, y] = cellAt(it.key());
            if (notable(x + by.x(), y + by.y()))
                moved.insert(cellPlace(layer, x + by.x(), y + by.y()), it.value());
        }
        *notes = std::move(moved);
    }
}
