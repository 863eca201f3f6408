/*
 * Draws each tile variant once into a large block of 64-byte slots and hands out pointers to them
 * on later renders. beginRender has to come first: it sizes the storage to the tile set and
 * advances the render number that marks earlier checks as stale. After that, pixels checks a tile
 * on its first use in the render, draws the variant if its bit is unset, and returns the slot.
 * Cells that have no slot go into a hash emptied at each render.
 */
#include "model/tileimagecache.h"

#include <algorithm>
#include <cstring>

#include "model/tile.h"
#include "model/tileset.h"

namespace {

constexpr int Cell = TileImageCache::Cell;

bool isPlainTileImage(const QImage& image)
{
    return image.format() == QImage::Format_Indexed8 && image.width() == Cell && image.height() == Cell;
}

} // namespace

TileImageCache::TileImageCache() = default;

TileImageCache::~TileImageCache() = default;

void TileImageCache::copyTileImage(const QImage& image, uchar* out)
{
    // Zeroed first, so the early return and any rows or columns the image lacks leave 0 behind.
    std::memset(out, 0, CellBytes);
    if (image.isNull() || image.depth() != 8)
        return;
    const int width = std::min(image.width(), Cell);
    const int height = std::min(image.height(), Cell);
    for (int y = 0; y < height; ++y)
        std::memcpy(out + y * Cell, image.constScanLine(y), size_t(width));
}

void TileImageCache::clear()
{
    _blocks.reset();
    // Capacity 0 makes the next beginRender with a positive tile count allocate afresh.
    _capacity = 0;
    _present = {};
    _checked = {};
    _sources = {};
    _others.clear();
}

void TileImageCache::recheck(int index)
{
    // With the tile pointer nulled, check cannot take its early return; the pixel comparison then
    // decides, so unchanged plain tiles keep their images.
    if (index >= 0 && size_t(index) < _sources.size())
        _sources[size_t(index)].tile = nullptr;
}

void TileImageCache::beginRender(const TileSet* tiles)
{
    ++_render;
    // These images have no source record to check, so they cannot outlive a render.
    _others.clear();
    _tileSet = tiles;
    const int count = tiles->tileCount();
    _tileCount = unsigned(std::max(count, 0));
    // Another set with the same count also keeps the storage, since check compares every used tile
    // with its recorded source.
    if (count == _capacity)
        return;
    clear();
    if (count > 0) {
        // The memory starts uninitialised; a slot may be read only once its bit in _present is
        // set.
        _blocks.reset(static_cast<uchar*>(::operator new(size_t(count) * Variants * CellBytes, Alignment)));
        _present.assign((size_t(count) * Variants + 63) / 64, 0);
        _checked.assign(size_t(count), 0);
        _sources.resize(size_t(count));
    }
    _capacity = count;
}

// The view points into the live arrays, so images that pixels adds later in the same render are
// found through it too.
TileImageCache::Kept TileImageCache::kept() const
{
    Kept kept;
    kept._tileCount = _tileCount;
    kept._capacity = size_t(_capacity);
    kept._render = _render;
    kept._blocks = _blocks.get();
    kept._checked = _checked.data();
    kept._present = _present.data();
    return kept;
}

void TileImageCache::fetch(qint32 number, const TileMap::TileData& cell, uchar* out) const
{
    // A plain tile image is drawn straight from its pixels; anything odd
    // takes the tile set's general route.
    const Tile* tile = _tileSet->tile(number);
    if (tile && isPlainTileImage(*tile->image())) {
        PixelBlock pixels;
        for (int y = 0; y < Cell; ++y)
            std::memcpy(pixels.data() + y * Cell, tile->image()->constScanLine(y), Cell);
        TileSet::drawTilePixels(pixels.data(), cell.rotate, cell.flip, cell.mirror, cell.paletteOffset, out);
        return;
    }
    copyTileImage(_tileSet->tileImage(number, cell.rotate, cell.flip, cell.mirror, cell.paletteOffset),
                  out);
}

void TileImageCache::check(unsigned index)
{
    _checked[index] = _render;
    Source& source = _sources[index];
    const Tile* tile = _tileSet->tile(int(index));
    const QImage* image = tile ? tile->image() : nullptr;
    const qint64 key = image ? image->cacheKey() : 0;
    if (tile && source.tile == tile && source.imageKey == key)
        return;
    const bool plain = image && isPlainTileImage(*image);
    PixelBlock pixels {};
    if (plain) {
        for (int y = 0; y < Cell; ++y)
            std::memcpy(pixels.data() + y * Cell, image->constScanLine(y), Cell);
    }
    // A tile that is not plain has no recorded pixels to compare, so its images go whenever the
    // early return above is not taken.
    if (source.kept && !(plain && source.plain && pixels == source.pixels)) {
        source.kept = false;
        for (size_t variant = 0; variant < Variants; ++variant) {
            const size_t slot = variant * size_t(_capacity) + index;
            // Clearing the bit is enough: the old bytes stay until pixels draws over them.
            _present[slot >> 6] &= ~(quint64(1) << (slot & 63));
        }
    }
    source.tile = tile;
    source.imageKey = key;
    source.plain = plain;
    source.pixels = pixels;
}

const uchar* TileImageCache::pixels(qint32 number, const TileMap::TileData& cell)
{
    const int transform = transformOf(cell);
    // A negative number wraps to a huge unsigned value and fails the range test below, as a
    // negative offset does.
    const unsigned index = unsigned(number);
    const unsigned offset = unsigned(cell.paletteOffset);
    if (index < _tileCount && offset < 16) {
        // This precedes the test of the present bit because check may clear that bit.
        if (_checked[index] != _render)
            check(index);
        // With 100 tiles, tile 7 at offset 2, rotated and mirrored (transform 5), is variant 21
        // and slot 2107: bit 59 of word 32.
        const size_t slot = size_t((offset << 3) | unsigned(transform)) * size_t(_capacity) + index;
        uchar* block = _blocks.get() + slot * CellBytes;
        quint64& word = _present[slot >> 6];
        const quint64 bit = quint64(1) << (slot & 63);
        if (!(word & bit)) {
            // The check above has just copied a plain tile's pixels.
            Source& source = _sources[index];
            // Tells a later check that this tile has bits to clear.
            source.kept = true;
            if (source.plain)
                TileSet::drawTilePixels(source.pixels.data(), cell.rotate, cell.flip, cell.mirror,
                                        cell.paletteOffset, block);
            else
                fetch(number, cell, block);
            word |= bit;
        }
        return block;
    }
    const Key key { number, cell.paletteOffset, transform };
    auto it = _others.find(key);
    if (it == _others.end()) {
        PixelBlock pixels;
        fetch(number, cell, pixels.data());
        it = _others.insert(key, pixels);
    }
    // Points into the hash, so a later insertion may move it; the pixels are to be copied before
    // the next call.
    return it->data();
}
