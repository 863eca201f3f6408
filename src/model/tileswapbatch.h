#pragma once

#include <vector>

#include "model/tilemap.h"

// Tile swaps of one structure edit gathered into one permutation of tile
// numbers, so the cells are renumbered in one pass however many swaps the
// edit makes. Keeps the permutation (number before the batch -> number now)
// and its inverse, so each new swap is one step whatever came before.
class TileSwapBatch
{
public:
    // Swaps of larger numbers (only a damaged signal could bring them) are
    // not batched; whoever gets one applies it at once.
    static constexpr int MaxTile = 1 << 16;
    static bool fits(int first, int second);

    // Adds a swap of two different numbers that fit: cells that now show
    // first come to show second and the other way round.
    void swap(int first, int second);
    // Adds a move of a tile (TileSet::moveTile) between numbers that fit: its
    // exchanges of neighbours, one step each.
    void move(int from, int to);
    bool isEmpty() const { return !_pending; }

    // The number a cell that showed `tile` before the batch shows now, and
    // the other way round.
    int after(int tile) const;
    int before(int tile) const;

    // The permutation (number before -> number after; numbers past its end
    // stay), leaving the batch empty.
    std::vector<int> take();

    // Renumbers every cell by the permutation; rows whose cells all keep
    // their numbers are not touched, so snapshots sharing them stay shared.
    // Returns whether any cell changed.
    static bool renumber(TileMap::Rows& rows, const std::vector<int>& to);

    // The permutation TileSet::moveTile(from, to) makes of tile numbers: from
    // becomes to and the numbers between shift by one toward from; numbers
    // past its end stay. Empty (no number changes) for a negative place.
    static std::vector<int> moveRenumbering(int from, int to);

private:
    bool _pending = false;
    std::vector<int> _to;
    std::vector<int> _from;
};
