#pragma once

#include "model/tilemap.h"

class TileSet;

namespace MapEditor {

// Gives every cell its tile's own palette offset (0 for an index outside the
// tile set); whether any cell changed.
bool matchTilePaletteOffsets(TileMap::Rows& cells, const TileSet& tiles);

} // namespace MapEditor
