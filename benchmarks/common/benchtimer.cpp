#include "common/benchtimer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace BenchTimer {

double bestMs(int runs, const std::function<void()>& work)
{
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

void report(const char* name, double ours, double floor, int width)
{
    std::printf("%-*s %9.3f ms   floor %9.3f ms   ratio %6.2f\n", width, name, ours, floor, ours / floor);
}

} // namespace BenchTimer
