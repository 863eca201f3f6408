#pragma once

#include <QHash>
#include <QImage>

#include <array>
#include <memory>
#include <new>
#include <vector>

#include "model/tilemap.h"

class Tile;
class TileSet;

// Tile images kept across the renders of one tile map. A render draws each
// distinct (tile index, palette offset, rotate, flip, mirror) once, straight
// from the pixels of a plain 8x8 Indexed8 tile, else through the tile set;
// the answers for offsets 0..15 stay until the tile they came from changes,
// which every render checks once per tile index it uses (same Tile object and
// image, or the same 64 pixel indexes), so a kept image always equals a fresh
// one. Other keys (tiles outside the set, offsets outside 0..15) live for one
// render only.
class TileImageCache
{
public:
    static constexpr int Cell = TileMap::CellPixels;
    static constexpr int CellBytes = Cell * Cell;
    using PixelBlock = std::array<uchar, CellBytes>;

    // Images already kept and checked in the current render, looked up without
    // a call; valid until the next beginRender or clear.
    class Kept
    {
    public:
        // The cell's 64 pixel indexes, or null when pixels() has to answer.
        const uchar* find(qint32 number, const TileMap::TileData& cell) const
        {
            const unsigned index = unsigned(number);
            const unsigned offset = unsigned(cell.paletteOffset);
            if (index >= _tileCount || offset >= 16 || _checked[index] != _render)
                return nullptr;
            const size_t slot = size_t((offset << 3) | unsigned(transformOf(cell))) * _capacity + index;
            if (!((_present[slot >> 6] >> (slot & 63)) & 1))
                return nullptr;
            return _blocks + slot * CellBytes;
        }

    private:
        friend class TileImageCache;
        unsigned _tileCount = 0;
        size_t _capacity = 0;
        quint64 _render = 0;
        const uchar* _blocks = nullptr;
        const quint64* _checked = nullptr;
        const quint64* _present = nullptr;
    };

    TileImageCache();
    ~TileImageCache();

    // Forgets every kept image.
    void clear();
    // The tile set reported a change of the tile: its next check compares the
    // pixels even when the tile and its image look the same, since they may
    // have been written through a pointer taken earlier.
    void recheck(int index);

    // Starts a render from the tile set, which stays alive until the render
    // ends; a different tile count forgets every kept image.
    void beginRender(const TileSet* tiles);
    Kept kept() const;
    // The 64 pixel indexes of the tile image of a cell, kept or fetched.
    const uchar* pixels(qint32 number, const TileMap::TileData& cell);

    // The top-left 8x8 pixels of an answer of TileSet::tileImage; pixels it
    // does not have (a smaller or non-8-bit image) read as 0.
    static void copyTileImage(const QImage& image, uchar* out);
    static int transformOf(const TileMap::TileData& cell)
    {
        return (cell.rotate ? 4 : 0) | (cell.flip ? 2 : 0) | (cell.mirror ? 1 : 0);
    }

private:
    // Palette offsets 0..15 times the eight combinations of the transforms.
    static constexpr int Variants = 16 * 8;
    static constexpr std::align_val_t Alignment { 64 };

    // What a tile's images were made from.
    struct Source
    {
        const Tile* tile = nullptr;
        qint64 imageKey = 0;
        bool plain = false;
        // Some of the tile's images may be kept.
        bool kept = false;
        PixelBlock pixels {};
    };

    struct Key
    {
        qint32 index;
        qint32 paletteOffset;
        int transform;
        bool operator==(const Key& other) const
        {
            return index == other.index && paletteOffset == other.paletteOffset
                && transform == other.transform;
        }
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.index, key.paletteOffset, key.transform);
        }
    };

    struct Release
    {
        void operator()(uchar* block) const { ::operator delete(block, Alignment); }
    };

    void fetch(qint32 number, const TileMap::TileData& cell, uchar* out) const;
    // Forgets the tile's images unless it is the tile, or has the pixels,
    // that they were made from.
    void check(unsigned index);

    // One 64-byte block, a cache line, per (variant, tile), the tiles of one
    // variant side by side: pages are only touched for the variants in use,
    // and the common untransformed bank-0 cells share a few of them.
    std::unique_ptr<uchar, Release> _blocks;
    int _capacity = 0;
    std::vector<quint64> _present; // Variants bits per tile
    std::vector<quint64> _checked; // the render that last checked each tile
    std::vector<Source> _sources;
    QHash<Key, PixelBlock> _others;
    quint64 _render = 0;
    const TileSet* _tileSet = nullptr;
    unsigned _tileCount = 0;
};
