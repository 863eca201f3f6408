#pragma once

#include <functional>

// Timing and reporting shared by the benchmarks.
namespace BenchTimer {

// The shortest of `runs` runs of the work, in milliseconds.
double bestMs(int runs, const std::function<void()>& work);

// One line "name  ours ms  floor ms  ratio", the name padded to `width`.
void report(const char* name, double ours, double floor, int width = 46);

} // namespace BenchTimer
