#pragma once

#include <QtGlobal>

namespace MapEditor {

// The frame a placed sprite animation shows at an animation tick: from its
// start frame (held through the initial delay) one frame every `delay`
// ticks, the last one held through the repeat delay, then round again. A
// delay of 0 shows the start frame; no frames give 0.
int placedSpriteFrame(int frames, int delay, int initialDelay, int repeatDelay, int startFrame, qint64 ticks);

} // namespace MapEditor
