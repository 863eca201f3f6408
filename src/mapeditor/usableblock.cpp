/*
 * Tests for null first, so the frame and size are asked only of an existing block.
 */
#include "mapeditor/usableblock.h"

#include "model/tileanimation.h"

namespace MapEditor {

bool isUsableBlock(const TileAnimation* block)
{
    return block && block->frame(0) && block->width() >= 1 && block->height() >= 1;
}

} // namespace MapEditor
