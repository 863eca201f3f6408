/*
 * Times work against a floor, prints both with their ratio, and keeps one verdict for the process
 * over the goals reported. bestInTurn runs the two sides in alternating order and fills a Pair,
 * whose median ratio reportGoalInTurn judges; reportGoal judges two plain times. Both hand their
 * result to noteGoal, and goalsStatus turns the collected verdict into an exit status, so it has
 * to be read after the last report. The remaining functions parse sizes and counts from the
 * command line and read the process's memory use.
 */
#include "common/benchtimer.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <malloc.h>
#include <vector>

namespace BenchTimer {

namespace {

// One run of the work in milliseconds of the clock's processor time.
double cpuMs(clockid_t clock, const std::function<void()>& work)
{
    timespec start {};
    timespec end {};
    clock_gettime(clock, &start);
    work();
    clock_gettime(clock, &end);
    // The nanosecond difference may be negative and still adds up: from 1 s 900000000 ns to 2 s
    // 100000000 ns is 1000 - 800 = 200 ms.
    return double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
}

} // namespace

// Takes a copy to sort, so the caller's runs stay in turn order, which bestInTurn needs
// afterwards. An even count averages the middle two: 1, 2, 4, 9 gives 3.
double median(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

double bestMs(int runs, const std::function<void()>& work)
{
    double best = std::numeric_limits<double>::max();
    for (int run = 0; run < runs; ++run)
        best = std::min(best, onceMs(work));
    return best;
}

// Elapsed time, so waiting and being scheduled out count too.
double onceMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Sums the processor time of every thread in the process, so parallel work can exceed the elapsed
// time.
double onceProcessCpuMs(const std::function<void()>& work)
{
    return cpuMs(CLOCK_PROCESS_CPUTIME_ID, work);
}

Pair bestInTurn(int runs, const std::function<void()>& ours, const std::function<void()>& floor,
                const std::function<void()>& prepareOurs, const std::function<void()>& prepareFloor,
                Clock clock)
{
    Pair best { std::numeric_limits<double>::max(), std::numeric_limits<double>::max() };
    std::vector<double> oursRuns;
    std::vector<double> floorRuns;
    const auto timed = [clock](const std::function<void()>& work) {
        return clock == Clock::ProcessCpu ? onceProcessCpuMs(work) : onceMs(work);
    };
    const auto runOurs = [&] {
        // Preparation stays outside the timed span. The test is needed because calling an empty
        // std::function throws.
        if (prepareOurs)
            prepareOurs();
        const double ms = timed(ours);
        best.ours = std::min(best.ours, ms);
        best.oursTotal += ms;
        oursRuns.push_back(ms);
    };
    const auto runFloor = [&] {
        if (prepareFloor)
            prepareFloor();
        const double ms = timed(floor);
        best.floor = std::min(best.floor, ms);
        best.floorTotal += ms;
        floorRuns.push_back(ms);
    };
    // Each side goes first in every other turn, so that neither always runs
    // on the caches and the clock speed the other leaves behind.
    for (int run = 0; run < runs; ++run) {
        if (run % 2 == 0) {
            runOurs();
            runFloor();
        } else {
            runFloor();
            runOurs();
        }
    }
    best.oursMedian = median(oursRuns);
    best.floorMedian = median(floorRuns);
    std::vector<double> ratios;
    // Each turn appends one time to each list, so equal indexes belong to the same turn. Ours 10,
    // 30, 12 over floors 5, 10, 12 gives 2, 3, 1 and a median of 2, where the medians alone would
    // give 1.2. The lower bound avoids dividing by a zero floor.
    for (size_t turn = 0; turn < oursRuns.size(); ++turn)
        ratios.push_back(oursRuns[turn] / std::max(floorRuns[turn], 1e-9));
    best.ratioMedian = median(ratios);
    return best;
}

// Counts the calling thread only; work handed to other threads is missed.
double onceCpuMs(const std::function<void()>& work)
{
    return cpuMs(CLOCK_THREAD_CPUTIME_ID, work);
}

void report(const char* name, double ours, double floor, int width)
{
    std::printf("%-*s %9.3f ms   floor %9.3f ms   ratio %6.2f\n", width, name, ours, floor, ours / floor);
    std::fflush(stdout);
}

void report(const QString& name, double ours, double floor, int width)
{
    report(name.toLocal8Bit().constData(), ours, floor, width);
}

bool reportGoal(const QString& name, double ours, double floor, double goal, int width)
{
    // A time exactly at the goal passes: 4 ms meets 2x of a 2 ms floor.
    const bool met = ours <= goal * floor;
    std::printf("%-*s %9.3f ms   floor %9.3f ms   ratio %6.2f   goal: within %gx (%s)\n", width,
                name.toLocal8Bit().constData(), ours, floor, ours / floor, goal, met ? "met" : "NOT met");
    std::fflush(stdout);
    noteGoal(met);
    return met;
}

bool reportGoalInTurn(const QString& name, const Pair& times, double goal, int width)
{
    const bool met = times.ratioMedian <= goal;
    // The printed ratio is the median over turns, so it need not equal the quotient of the two
    // printed medians.
    std::printf("%-*s %9.3f ms   floor %9.3f ms   ratio %6.2f   goal: within %gx (%s)\n", width,
                name.toLocal8Bit().constData(), times.oursMedian, times.floorMedian, times.ratioMedian, goal,
                met ? "met" : "NOT met");
    std::fflush(stdout);
    noteGoal(met);
    return met;
}

// Leaves the verdict alone, so it cannot change the exit status.
void reportReference(const QString& name, double ours, double reference, int width)
{
    std::printf("%-*s %9.3f ms   reference %9.3f ms   ratio %6.2f (a reference, not a floor; no goal)\n", width,
                name.toLocal8Bit().constData(), ours, reference, ours / reference);
    std::fflush(stdout);
}

namespace {

[[noreturn]] void usageExit(const char* program, const char* usage, const char* bad)
{
    std::fprintf(stderr, "%s: not a size: %s\nusage: %s %s\n", program, bad, program, usage);
    std::exit(2);
}

} // namespace

// "640x256" gives both sides; "512" gives 512x512, or 512 by heightWhenOmitted if that is
// positive. One bad argument ends the process.
QList<QSize> sizes(int argc, char** argv, const QList<QSize>& defaults, const char* usage,
                   int heightWhenOmitted)
{
    QList<QSize> result;
    for (int i = 1; i < argc; ++i) {
        const QString text = QString::fromLocal8Bit(argv[i]);
        const QStringList parts = text.split(QLatin1Char('x'));
        bool okWidth = false;
        bool okHeight = true;
        const int width = parts.value(0).toInt(&okWidth);
        const int height = parts.size() == 2 ? parts.at(1).toInt(&okHeight)
                                             : (heightWhenOmitted > 0 ? heightWhenOmitted : width);
        if (parts.size() > 2 || !okWidth || !okHeight || width <= 0 || height <= 0)
            usageExit(argv[0], usage, argv[i]);
        result.append(QSize(width, height));
    }
    return result.isEmpty() ? defaults : result;
}

QList<int> counts(int argc, char** argv, const QList<int>& defaults, const char* usage)
{
    QList<int> result;
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        const int count = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || count <= 0)
            usageExit(argv[0], usage, argv[i]);
        result.append(count);
    }
    return result.isEmpty() ? defaults : result;
}

qint64 peakResidentBytes()
{
    // stdio, since /proc files report a size of 0 and QFile sees their end at
    // once.
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    qint64 kilobytes = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            // strtoll skips the padding and stops at the unit: "VmHWM: 2048 kB" yields 2048,
            // returned as 2097152 bytes. This peak never falls while the process runs, so cases
            // sharing a process share it.
            kilobytes = std::strtoll(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kilobytes * 1024;
}

qint64 allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps separately appear only in hblkhd, hence the sum.
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

namespace {

bool everyGoalMet = true;

} // namespace

void noteGoal(bool met)
{
    // One missed goal keeps the verdict false for good. A forked child changes only its own copy.
    everyGoalMet = everyGoalMet && met;
}

int goalsStatus()
{
    return everyGoalMet ? 0 : 1;
}

} // namespace BenchTimer
