/*
 * Compares each cell's stored palette offset with the tile set's and writes only those that
 * differ, so the result tells a caller whether the map really changed.
 */
#include "mapeditor/paletteoffsets.h"

#include "model/tileset.h"

namespace MapEditor {

bool matchTilePaletteOffsets(TileMap::Rows& cells, const TileSet& tiles)
{
    bool changed = false;
    const int count = tiles.tileCount();
    for (QList<TileMap::TileData>& row : cells) {
        for (TileMap::TileData& cell : row) {
            const int number = tiles.shownNumberOf(cell.key);
            // The range test runs first, so tilePaletteOffset is asked only for existing tiles.
            const int wanted = number >= 0 && number < count ? tiles.tilePaletteOffset(number) : 0;
            if (cell.paletteOffset == wanted)
                continue;
            cell.paletteOffset = wanted;
            changed = true;
        }
    }
    return changed;
}

} // namespace MapEditor
