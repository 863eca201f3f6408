#pragma once

// The ids by which the undo stack offers one command to merge into another:
// every id in one place, so no two kinds of command share one by accident.
// Commands with NoMerge never merge.
namespace MergeId {

enum : int {
    NoMerge = -1,
    PixelScroll = 1, // the wrap-around moves of a pixel editor
    PaletteColour = 1001,
    BlockFrames = 1002,
    SpriteAnimationFrames = 1003,
};

} // namespace MergeId
