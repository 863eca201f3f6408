// Map: the rows a step changed, and its apply when nothing but those cells
// needs merging.
#include "model/keyedmerge.h"
#include "model/map.h"
#include "model/tilemap.h"

// True when a step can be put back as bare cells: no animated blocks or sprites on the live map or
// in either state. With `applied`, its record must hold no lists, tiles or noted cells either,
// since those would need merging.
bool Map::onlyCells(const State& state, const State& replaced, const Applied* applied) const
{
    const auto noLists = [](const State& lists) {
        return lists.animations.isEmpty() && lists.sprites.isEmpty();
    };
    return _animatedBlocks->animations().isEmpty() && _sprites.isEmpty() && noLists(state) && noLists(replaced)
        && (!applied
            || (noLists(applied->found) && noLists(applied->left) && applied->found.tiles.isEmpty()
                && applied->foundAsLeft.empty()));
}

Map::StepRows Map::stepRows(const State& a, const State& b)
{
    // Both sides' rows are kept along with the differences, so that rowsBetween can tell later
    // whether `kept` still belongs to the states it is given.
    StepRows rows;
    rows.found = true;
    rows.reshapes = !KeyedMerge::differingRows(a.tiles, b.tiles, rows.differ);
    rows.between[0] = a.tiles;
    rows.between[1] = b.tiles;
    return rows;
}

const Map::StepRows& Map::rowsBetween(const State& state, const State& replaced, StepRows& kept)
{
    // Compares the buffers, not the cells, which costs the same for a map of any size. Equal rows
    // in separate buffers count as different and are merely compared again.
    const auto same = [](const TileMap::Rows& a, const TileMap::Rows& b) {
        return a.constData() == b.constData() && a.size() == b.size();
    };
    const auto between = [&](const State& first, const State& second) {
        return same(kept.between[0], first.tiles) && same(kept.between[1], second.tiles);
    };
    // Either direction will do, as undo and redo swap the two states while the differing places
    // stay the same.
    if (!kept.found || !(between(state, replaced) || between(replaced, state)))
        kept = stepRows(state, replaced);
    return kept;
}

bool Map::putBackRows(TileMap* cells, const TileMap::Rows& replaced, const TileMap::Rows& state,
                      const KeyedMerge::Differences& rows)
{
    // False, with no signal, when no row differs, there is no map or editCells reports no change.
    if (rows.rows.empty() || !cells || !cells->editCells([&](TileMap::Rows& cellRows) {
            return KeyedMerge::applyRows(cellRows, replaced, state, rows);
        }))
        return false;
    emit cells->tilesChanged();
    return true;
}

void Map::putBackCells(const State& state, const State& replaced, const StepRows& rows, Applied* applied)
{
    std::vector<CellSpot> foundAsLeft;
    // Must run before putBackRows, which overwrites the live cells this compares.
    if (applied && _tileMap)
        noteFoundAsLeft(_tileMap->tiles(), replaced.tiles, state.tiles, rows.differ, foundAsLeft);
    const bool changed = putBackRows(_tileMap, replaced.tiles, state.tiles, rows.differ);
    // Found and left: no list, only the origin. Most often an apply before
    // left it so already, and nothing is written.
    const auto onlyOrigin = [this](const State& lists) {
        return lists.tiles.isEmpty() && lists.objects.isEmpty() && lists.animations.isEmpty()
            && lists.sprites.isEmpty() && lists.origin == _origin;
    };
    if (applied)
        applied->foundAsLeft = std::move(foundAsLeft);
    if (applied && !(applied->seen && onlyOrigin(applied->found) && onlyOrigin(applied->left))) {
        State lists;
        lists.origin = _origin;
        applied->found = lists;
        applied->left = std::move(lists);
        applied->seen = true;
    }
    // Comes last, so listeners find `applied` already filled in.
    if (changed)
        emit restored();
}

void Map::noteFoundAsLeft(const TileMap::Rows& live, const TileMap::Rows& replaced,
                          const TileMap::Rows& state, const KeyedMerge::Differences& differ,
                          std::vector<CellSpot>& found)
{
    size_t begin = 0;
    // `ends[i]` is one past row i's last entry in `columns`. With rows {2, 5} and ends {3, 4}, row
    // 2 owns entries 0 to 2 and row 5 owns entry 3.
    for (size_t i = 0; i < differ.rows.size(); begin = differ.ends[i++]) {
        const qsizetype y = differ.rows[i];
        if (y >= live.size() || y >= replaced.size() || y >= state.size())
            break;
        for (size_t c = begin; c < differ.ends[i]; ++c) {
            const qsizetype x = differ.columns[c];
            if (x >= live.at(y).size() || x >= replaced.at(y).size() || x >= state.at(y).size())
                break;
            const TileMap::TileData& was = replaced.at(y).at(x);
            const TileMap::TileData& now = state.at(y).at(x);
            // Noted when the step changes the cell but the map already held the new value:
            // replaced 3, state 5, live 5.
            if (!KeyedMerge::alike(was, now) && KeyedMerge::alike(live.at(y).at(x), now))
                found.push_back({ x, y });
        }
    }
}

void Map::keepFoundAsLeft(const TileMap::Rows& live, const TileMap::Rows& replaced,
                          const std::vector<CellSpot>& found, TileMap::Rows& result)
{
    // Going the other way, a noted cell keeps its live value. If the step led from 3 to 5 and the
    // cell was 5 beforehand, undoing would merge it to 3; here it stays 5.
    for (const CellSpot& spot : found) {
        const qsizetype x = spot.x;
        const qsizetype y = spot.y;
        // The map may have another size than when the spots were noted, so each list is checked
        // before it is read.
        if (y >= live.size() || x >= live.at(y).size() || y >= replaced.size() || x >= replaced.at(y).size()
            || y >= result.size() || x >= result.at(y).size())
            continue;
        if (KeyedMerge::alike(live.at(y).at(x), replaced.at(y).at(x)) && result.at(y).at(x) != live.at(y).at(x))
            result[y][x] = live.at(y).at(x);
    }
}
