/*
 * Maps a tick count to a frame number arithmetically, keeping no state between calls.
 */
#include "mapeditor/spriteframe.h"

#include <algorithm>

namespace MapEditor {

int placedSpriteFrame(int frames, int delay, int initialDelay, int repeatDelay, int startFrame, qint64 ticks)
{
    if (frames <= 0)
        return 0;
    const int start = std::clamp(startFrame, 0, frames - 1);
    if (delay <= 0 || ticks < initialDelay)
        return start;
    const qint64 running = qint64(frames) * delay;
    const qint64 cycle = std::max(repeatDelay, 0) + running;
    const qint64 t = (ticks - initialDelay) % cycle;
    // With 4 frames, delay 5 and repeat delay 10 the cycle is 30 ticks; 22 ticks in, the step
    // stays 3.
    const qint64 step = t < running ? t / delay : frames - 1;
    return int((step + start) % frames);
}

} // namespace MapEditor
