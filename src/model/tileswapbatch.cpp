/*
 * Folds tile swaps into a permutation table and its inverse, so a cell's final number is one
 * lookup. swap() keeps the two tables in step and move() feeds it neighbouring pairs, while
 * after() and before() read them. take() hands out the forward table in the form renumber() reads,
 * and moveRenumbering() builds such a table for a single move without a batch.
 */
#include "model/tileswapbatch.h"

#include <algorithm>
#include <numeric>
#include <utility>

bool TileSwapBatch::fits(int first, int second)
{
    return first >= 0 && second >= 0 && first < MaxTile && second < MaxTile;
}

void TileSwapBatch::swap(int first, int second)
{
    const size_t needed = size_t(std::max(first, second)) + 1;
    // Both tables grow together, and new entries map to themselves, just as numbers past the end
    // do.
    if (_to.size() < needed) {
        const int from = int(_to.size());
        _to.resize(needed);
        _from.resize(needed);
        for (int i = from; i < int(needed); ++i) {
            _to[size_t(i)] = i;
            _from[size_t(i)] = i;
        }
    }
    // With swap(1, 2) and then swap(2, 3), _from[2] is 1 and _from[3] is 3 here, so _to ends as 0,
    // 3, 1, 2.
    const int originalOfFirst = _from[size_t(first)];
    const int originalOfSecond = _from[size_t(second)];
    _to[size_t(originalOfFirst)] = second;
    _to[size_t(originalOfSecond)] = first;
    _from[size_t(first)] = originalOfSecond;
    _from[size_t(second)] = originalOfFirst;
    _pending = true;
}

void TileSwapBatch::move(int from, int to)
{
    const int step = from < to ? 1 : -1;
    for (int i = from; i != to; i += step)
        swap(i, i + step);
}

int TileSwapBatch::after(int tile) const
{
    return tile >= 0 && size_t(tile) < _to.size() ? _to[size_t(tile)] : tile;
}

int TileSwapBatch::before(int tile) const
{
    return tile >= 0 && size_t(tile) < _from.size() ? _from[size_t(tile)] : tile;
}

std::vector<int> TileSwapBatch::take()
{
    std::vector<int> to = std::move(_to);
    // Both tables are emptied together, since swap() judges the size of the two by _to alone.
    _to.clear();
    _from.clear();
    _pending = false;
    return to;
}

// Aligned to a cache line: the scan of every cell is a tight loop whose
// speed depends on where it falls among the instruction fetch blocks, which
// would otherwise move with whatever code is linked before it.
__attribute__((aligned(64))) bool TileSwapBatch::renumber(TileMap::Rows& rows, const std::vector<int>& to)
{
    const int limit = int(to.size());
    const int* table = to.data();
    return TileMap::renumberCells(
        rows, [limit, table](qint32 index) { return index >= 0 && index < limit ? table[index] : index; });
}

std::vector<int> TileSwapBatch::moveRenumbering(int from, int to)
{
    if (from < 0 || to < 0)
        return {};
    std::vector<int> renumbering(size_t(std::max(from, to)) + 1);
    std::iota(renumbering.begin(), renumbering.end(), 0);
    const int step = from < to ? -1 : 1;
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        renumbering[size_t(i)] = i + step;
    // Overwrites the entry the loop shifted: for a move from 1 to 3 the loop leaves 0, 0, 1, 2 and
    // this makes it 0, 3, 1, 2.
    renumbering[size_t(from)] = to;
    return renumbering;
}
