// Map: a step put back over the map as it is now, changing only what the step changed.
#include <QHashFunctions>

#include <functional>
#include <unordered_set>

#include "model/keyedmerge.h"
#include "model/map.h"
#include "model/project.h"
#include "model/tileanimation.h"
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

using NumberingOf = std::function<const Numbering*(const QUuid&)>;

quint64 cellPlace(int layer, qsizetype x, qsizetype y)
{
    return quint64(layer) << 62 | quint64(y) << 31 | quint64(x);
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
    return { int(place >> 62), qsizetype(place & 0x7FFFFFFF), qsizetype((place >> 31) & 0x7FFFFFFF) };
}

// The object cells under the placements one list holds and the other does
// not that `left` shows as `found` did, by place: cells an apply placing or
// taking away those blocks found as it left them.
QHash<quint64, TileMap::TileData> unchangedUnder(const QList<AnimationProperties::State>& had,
                                                 const QList<AnimationProperties::State>& has,
                                                 const TileMap::Rows& found, const TileMap::Rows& left)
{
    QHash<quint64, TileMap::TileData> cells;
    if (had == has)
        return cells;
    const auto note = [&](const QRect& area) {
        for (qsizetype y = std::max(0, area.top()); y <= area.bottom() && y < left.size() && y < found.size(); ++y) {
            for (qsizetype x = std::max(0, area.left());
                 x <= area.right() && x < left.at(y).size() && x < found.at(y).size(); ++x) {
                if (left.at(y).at(x) == found.at(y).at(x))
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
    State lists;
    for (const QPointer<AnimationProperties>& placement : _animatedBlocks->animations()) {
        if (placement)
            lists.animations.append(placement->state());
    }
    lists.sprites = _sprites;
    for (const PlacedSprite& sprite : _sprites) {
        if (!sprite.animation.isNull() || lists.spriteNumberings.contains(sprite.bank))
            continue;
        if (const SpriteBank* bank = spriteBank(sprite.bank))
            lists.spriteNumberings.insert(sprite.bank, bank->numbering());
    }
    return lists;
}

void Map::apply(const State& state, const State& replaced, Applied* applied)
{
    emit aboutToApply();
    applyPendingSwaps();
    const Numbering live = _tileSet ? _tileSet->numbering() : Numbering();
    const KeyedMerge::Translation replacedToLive(replaced.tileNumbering.translationTo(live, KeyedMerge::NoMatch));
    const KeyedMerge::Translation stateToLive(state.tileNumbering.translationTo(live, KeyedMerge::NoMatch));
    // The keys of the tiles gone since that a stand-in shows, by number of
    // the state.
    const std::vector<quint32> goneKeys = state.tileNumbering.standInsIn(live);
    const auto* project = qobject_cast<const Project*>(parent());
    const BlocksById blocks = project && !_animatedBlocks->animations().isEmpty()
        ? blocksById(project->blockLists().values())
        : BlocksById();
    bool changed = false;
    // A resize keeps the cells it found and left for the opposite apply: the
    // cells it took away come back as they were then, however the step
    // found them when it was made.
    const bool reshapes = !KeyedMerge::sameShape(state.tiles, replaced.tiles)
        || !KeyedMerge::sameShape(state.objects, replaced.objects);
    const TileMap::Rows foundTiles = _tileMap ? _tileMap->tiles() : TileMap::Rows();
    const TileMap::Rows foundObjects = _objectMap ? _objectMap->tiles() : TileMap::Rows();
    const bool bringBack = applied && applied->seen && !applied->found.tiles.isEmpty();
    const KeyedMerge::Translation takenToLive(
        bringBack ? applied->found.tileNumbering.translationTo(live, KeyedMerge::NoMatch) : std::vector<int>());
    const auto broughtBack = [&](int index, const TileMap::Rows& now, TileMap::Rows& result) {
        if (!bringBack)
            return;
        const TileMap::Rows& taken = index == 0 ? applied->found.tiles : applied->found.objects;
        if (!KeyedMerge::sameShape(now, index == 0 ? applied->left.tiles : applied->left.objects))
            return;
        for (qsizetype y = 0; y < result.size() && y < taken.size(); ++y) {
            const qsizetype from = y < now.size() ? now.at(y).size() : 0;
            for (qsizetype x = from; x < result.at(y).size() && x < taken.at(y).size(); ++x) {
                TileMap::TileData cell = taken.at(y).at(x);
                cell.index = takenToLive(cell.index);
                if (cell.index == KeyedMerge::NoMatch || cell == result.at(y).at(x))
                    continue;
                result[y][x] = cell;
                _goneCells.remove(cellPlace(index, x, y));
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
            if (y < live.size() && y < result.size() && x < live.at(y).size() && x < result.at(y).size()
                && live.at(y).at(x) == it.value())
                result[y][x] = it.value();
        }
    };
    // Owed tiles: those given by the last apply, and those still owed.
    const QHash<quint32, int> numberOf = _owedTiles.isEmpty() && !(applied && !applied->paid.isEmpty())
        ? QHash<quint32, int>()
        : live.numbers();
    QHash<quint64, GoneCell> paid;
    const auto layer = [&](int index, TileMap* cells, const TileMap::Rows& was, const TileMap::Rows& now) {
        if (!cells)
            return;
        const TileMap::Rows seen = asWritten(index, cells->tiles(), applied, numberOf);
        TileMap::Rows result = KeyedMerge::applied(seen, was, replacedToLive, now, stateToLive);
        keepPaid(index, cells->tiles(), seen, result, applied, paid);
        if (index == 1)
            keepUnderBlocks(cells->tiles(), result);
        noteGoneCells(index, cells->tiles(), result, now, goneKeys);
        broughtBack(index, cells->tiles(), result);
        payOwed(index, seen, result, numberOf, paid);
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
        const TileMap::Rows seen = asWritten(1, _objectMap->tiles(), applied, numberOf);
        TileMap::Rows was = KeyedMerge::renumbered(replaced.objects, replacedToLive, -1);
        for (const QPointer<AnimationProperties>& placement : _animatedBlocks->animations()) {
            if (!placement || !replaced.animations.contains(placement->state()))
                continue;
            for (const QPointer<TileAnimation>& block : blocks.value(placement->id())) {
                if (block)
                    drawFirstFrame(block, placement->area().topLeft(), seen, was);
            }
        }
        TileMap::Rows result
            = KeyedMerge::applied(seen, was, KeyedMerge::Translation(), state.objects, stateToLive);
        keepPaid(1, _objectMap->tiles(), seen, result, applied, paid);
        keepUnderBlocks(_objectMap->tiles(), result);
        noteGoneCells(1, _objectMap->tiles(), result, state.objects, goneKeys);
        broughtBack(1, _objectMap->tiles(), result);
        payOwed(1, seen, result, numberOf, paid);
        if (result != _objectMap->tiles()) {
            _objectMap->setTiles(result);
            changed = true;
        }
    }

    State found = listsState();
    const QList<AnimationProperties::State>& placements = found.animations;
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
    if (changed && _objectMap && project) {
        const BlocksById now = blocks.isEmpty() ? blocksById(project->blockLists().values()) : blocks;
        for (const QPointer<AnimationProperties>& placement : _animatedBlocks->animations()) {
            for (const QPointer<TileAnimation>& block : now.value(placement ? placement->id() : QUuid())) {
                if (block)
                    placeAnimation(block, placement->area().topLeft());
            }
        }
    }

    QList<PlacedSprite> sprites = takeBack
        ? appliedSprites(appliedSprites(_sprites, applied->found, applied->left), state, replaced, &applied->left,
                         &_sprites)
        : appliedSprites(_sprites, state, replaced);
    if (sprites != _sprites) {
        _sprites = std::move(sprites);
        changed = true;
    }
    if (applied) {
        State now = listsState();
        // A block drawn as it is now, under the placements this apply took
        // away or put back, may show what the step recorded otherwise.
        applied->unchangedUnderBlocks = _objectMap
            ? unchangedUnder(found.animations, now.animations, foundObjects, _objectMap->tiles())
            : QHash<quint64, TileMap::TileData>();
        applied->found = std::move(found);
        applied->left = std::move(now);
        applied->seen = true;
        applied->paid = std::move(paid);
        if (reshapes) {
            applied->found.tiles = foundTiles;
            applied->found.objects = foundObjects;
            applied->found.tileNumbering = live;
            applied->left.tiles = _tileMap ? _tileMap->tiles() : TileMap::Rows();
            applied->left.objects = _objectMap ? _objectMap->tiles() : TileMap::Rows();
        }
    }
    if (changed)
        emit restored();
}


void Map::noteGoneCells(int layer, const TileMap::Rows& live, const TileMap::Rows& result,
                        const TileMap::Rows& state, const std::vector<quint32>& goneKeys)
{
    if (goneKeys.empty() && _goneCells.isEmpty())
        return;
    const Numbering numbering = _tileSet ? _tileSet->numbering() : Numbering();
    for (qsizetype y = 0; y < result.size(); ++y) {
        const QList<TileMap::TileData>& row = result.at(y);
        const bool hadRow = y < live.size();
        if (hadRow && row.constData() == live.at(y).constData())
            continue;
        for (qsizetype x = 0; x < row.size(); ++x) {
            if (hadRow && x < live.at(y).size() && row.at(x) == live.at(y).at(x))
                continue;
            // Written: what was noted of the cell no longer holds.
            const quint64 place = cellPlace(layer, x, y);
            _goneCells.remove(place);
            if (y >= state.size() || x >= state.at(y).size())
                continue;
            const int number = state.at(y).at(x).index;
            const TileMap::TileData& cell = row.at(x);
            if (number < 0 || size_t(number) >= goneKeys.size() || goneKeys[size_t(number)] == 0 || cell.index < 0
                || cell.index >= numbering.size())
                continue;
            GoneCell gone { goneKeys[size_t(number)], cell };
            gone.shown.index = qint32(numbering.keys().at(cell.index));
            _goneCells.insert(place, gone);
        }
    }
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
        if (cells[layer] && y < rows[layer].size() && x < rows[layer].at(y).size()) {
            // Still as written, the stand-in read as it is now.
            TileMap::TileData now = rows[layer].at(y).at(x);
            now.index = now.index >= 0 && now.index < live.size() ? qint32(live.keys().at(now.index)) : 0;
            TileMap::TileData shown = it->shown;
            shown.index = qint32(Numbering::latest(quint32(shown.index), numberOf));
            if (now == shown) {
                rows[layer][y][x].index = number.value();
                changed[layer] = true;
            }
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
    if (cells && cell.y() < cells->tiles().size() && cell.x() < cells->tiles().at(cell.y()).size())
        _owedTiles.insert(cellPlace(layer, cell.x(), cell.y()), { key, shown });
}

TileMap::Rows Map::asWritten(int layer, const TileMap::Rows& live, const Applied* applied,
                             const QHash<quint32, int>& numberOf) const
{
    TileMap::Rows seen = live;
    if (!applied)
        return seen;
    for (auto it = applied->paid.cbegin(); it != applied->paid.cend(); ++it) {
        const auto [at, x, y] = cellAt(it.key());
        TileMap::TileData given;
        TileMap::TileData standIn;
        if (at == layer && y < live.size() && x < live.at(y).size()
            && liveCell(it.value(), numberOf, true, &given) && liveCell(it.value(), numberOf, false, &standIn)
            && live.at(y).at(x) == given)
            seen[y][x] = standIn;
    }
    return seen;
}

namespace {

// Whether the apply writes the cell: it differs from what the apply saw, or
// the apply brings it back.
bool writes(const TileMap::Rows& seen, const TileMap::Rows& result, qsizetype x, qsizetype y)
{
    return y < result.size() && x < result.at(y).size()
        && (y >= seen.size() || x >= seen.at(y).size() || result.at(y).at(x) != seen.at(y).at(x));
}

} // namespace

void Map::keepPaid(int layer, const TileMap::Rows& live, const TileMap::Rows& seen, TileMap::Rows& result,
                   const Applied* applied, QHash<quint64, GoneCell>& paid)
{
    if (!applied)
        return;
    for (auto it = applied->paid.cbegin(); it != applied->paid.cend(); ++it) {
        const auto [at, x, y] = cellAt(it.key());
        if (at != layer || y >= seen.size() || x >= seen.at(y).size() || seen.at(y).at(x) == live.at(y).at(x)
            || y >= result.size() || x >= result.at(y).size())
            continue;
        if (writes(seen, result, x, y)) {
            _owedTiles.insert(it.key(), it.value());
            continue;
        }
        result[y][x] = live.at(y).at(x);
        paid.insert(it.key(), it.value());
    }
}

void Map::payOwed(int layer, const TileMap::Rows& seen, TileMap::Rows& result,
                  const QHash<quint32, int>& numberOf, QHash<quint64, GoneCell>& paid)
{
    for (auto it = _owedTiles.begin(); it != _owedTiles.end();) {
        const auto [at, x, y] = cellAt(it.key());
        TileMap::TileData standIn;
        TileMap::TileData given;
        if (at != layer || !writes(seen, result, x, y) || !liveCell(it.value(), numberOf, false, &standIn)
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

// Where a cell of `live` shows the block's first frame drawn from topLeft,
// `rows` takes the live cell.
void Map::drawFirstFrame(const TileAnimation* block, const QPoint& topLeft, const TileMap::Rows& live,
                         TileMap::Rows& rows)
{
    const AnimationFrame* frame = block->frame(0);
    if (!frame)
        return;
    const AnimationFrame::Cells& cells = frame->cells();
    for (qsizetype r = 0; r < cells.size(); ++r) {
        const qsizetype y = topLeft.y() + r;
        if (y < 0 || y >= live.size() || y >= rows.size())
            continue;
        for (qsizetype c = 0; c < cells.at(r).size(); ++c) {
            const qsizetype x = topLeft.x() + c;
            if (x < 0 || x >= live.at(y).size() || x >= rows.at(y).size())
                continue;
            if (live.at(y).at(x) == blockCell(cells.at(r).at(c)) && rows.at(y).at(x) != live.at(y).at(x))
                rows[y][x] = live.at(y).at(x);
        }
    }
}

// The placed sprites the step puts back, in the live numbers: what it removed
// goes, what it added comes back, a single sprite compared by the sprite it
// shows. A sprite gone since is not put back, as its delete dropped it.
QList<Map::PlacedSprite> Map::appliedSprites(const QList<PlacedSprite>& sprites, const State& state,
                                             const State& replaced, const State* since,
                                             const QList<PlacedSprite>* found) const
{
    // Only banks the recorded lists were read through are read by key live;
    // the live numbering of each is taken once.
    QHash<QUuid, Numbering> live;
    const auto liveNumbering = [&](const QUuid& bank) -> const Numbering* {
        if (!replaced.spriteNumberings.contains(bank) && !state.spriteNumberings.contains(bank))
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
    QList<ShownSprite> sinceShown;
    QList<ShownSprite> foundShown;
    if (since && found) {
        sinceShown = shown(since->sprites, in(since->spriteNumberings));
        foundShown = shown(*found, liveNumbering);
    }
    const QList<ShownSprite> merged = KeyedMerge::list(
        shown(sprites, liveNumbering), shown(replaced.sprites, in(replaced.spriteNumberings)),
        shown(state.sprites, in(state.spriteNumberings)), ShownSpriteHash(), since && found ? &sinceShown : nullptr,
        since && found ? &foundShown : nullptr);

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
            const Numbering* numbering = liveNumbering(bank);
            numbers = numberOf.insert(bank, numbering ? numbering->numbers() : QHash<quint32, int>());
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
