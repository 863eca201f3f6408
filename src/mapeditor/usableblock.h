#pragma once

class TileAnimation;

namespace MapEditor {

// Whether a block can be drawn, placed or animated on a map: it exists, has
// a first frame and covers at least one cell each way. Blocks read from a
// file or made empty may have no frames or a 0 x 0 size.
bool isUsableBlock(const TileAnimation* block);

} // namespace MapEditor
