#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

// Timing, sizes and reporting shared by the benchmarks.
//
// Every benchmark takes the sizes it measures as arguments ("256", "640x256",
// or "256 512 1024" for several), runs its defaults when given none, and
// prints one line per case and size: our time, the floor and their ratio.
namespace BenchTimer {

// The middle value (the mean of the two middle ones); 0 for none.
double median(std::vector<double> times);
// The shortest of `runs` runs of the work, in milliseconds.
double bestMs(int runs, const std::function<void()>& work);
// One run of the work, in milliseconds.
double onceMs(const std::function<void()>& work);
// One run of the work, in milliseconds of this thread's processor time (its
// own and the kernel's on its behalf, page faults included): the time a
// loaded machine's scheduler keeps it waiting is not counted. For work that
// waits on nothing, such as one cut in a child process.
double onceCpuMs(const std::function<void()>& work);

// One run of the work, in milliseconds of the whole process's processor
// time (every thread's, the kernel's on their behalf included): the work
// done, which the time a loaded machine keeps the process waiting does not
// move, and work handed to a pool of threads still counts.
double onceProcessCpuMs(const std::function<void()>& work);

// What a run's time is: the time on the wall, or the process's processor
// time (onceProcessCpuMs).
enum class Clock { Wall, ProcessCpu };

// The shortest of `runs` runs of each, ours and the floor taking turns, so
// that both meet the same load, and going first in every other turn;
// `prepareOurs` and `prepareFloor`, when given, run untimed before each run
// of their side. Work whose state carries from one run to the next (a
// counter, a toggle) must not rely on which side ran last.
struct Pair
{
    double ours;
    double floor;
    // Every run's time added up, for a mean beside the best.
    double oursTotal = 0;
    double floorTotal = 0;
    // The middle run's time (the mean of the two there for an even count),
    // which one run that happened to meet an idle machine does not move.
    double oursMedian = 0;
    double floorMedian = 0;
    // The middle of the turns' own ratios, ours over the floor's run beside
    // it: a slower spell of the machine lengthens both runs of a turn and
    // leaves their ratio, where it moves the two medians apart.
    double ratioMedian = 0;
};
Pair bestInTurn(int runs, const std::function<void()>& ours, const std::function<void()>& floor,
                const std::function<void()>& prepareOurs = {}, const std::function<void()>& prepareFloor = {},
                Clock clock = Clock::Wall);

// One line "name  ours ms  floor ms  ratio", the name padded to `width`.
void report(const char* name, double ours, double floor, int width = 46);
void report(const QString& name, double ours, double floor, int width = 46);
// The same line with the goal beside the ratio: "goal: within 3x (met)";
// whether it is met.
bool reportGoal(const QString& name, double ours, double floor, double goal, int width = 46);
// The line of reportGoal for runs taken in turn: the two medians, and the
// goal judged on the median of the turns' ratios (Pair::ratioMedian), which
// the line shows as its ratio.
bool reportGoalInTurn(const QString& name, const Pair& times, double goal, int width = 46);
// A line against a reference that is not the least work for the same answer
// (a part of ours, another way of doing it): labelled so, with no goal.
void reportReference(const QString& name, double ours, double reference, int width = 46);

// The sizes given on the command line: every argument "N" (N x N, or N x
// heightWhenOmitted when that is given) or "WxH"; the defaults when there are
// none. A malformed or non-positive argument prints the usage line and ends
// the process with status 2.
QList<QSize> sizes(int argc, char** argv, const QList<QSize>& defaults, const char* usage = "[N | WxH ...]",
                   int heightWhenOmitted = 0);
// The same for plain counts: every argument "N".
QList<int> counts(int argc, char** argv, const QList<int>& defaults, const char* usage = "[N ...]");

// What the process holds: the peak resident set so far and the bytes the
// allocator has handed out and not taken back, for memory figures beside the
// times.
qint64 peakResidentBytes();
qint64 allocatedBytes();

// Goals met in this process: reportGoal notes each of its own; a goal a
// benchmark prints itself is noted by noteGoal. goalsStatus is the exit
// status that says so: 0 when every noted goal was met, else 1, so that a
// script running the benchmarks sees a "NOT met".
void noteGoal(bool met);
int goalsStatus();

} // namespace BenchTimer
