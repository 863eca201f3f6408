#pragma once

#include <QtGlobal>

namespace History {

// splitmix64: the same seed gives the same run on every platform.
class Random
{
public:
    explicit Random(quint64 seed)
        : _state(seed)
    { }
    quint64 next()
    {
        quint64 z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int bound) { return bound <= 0 ? 0 : int(next() % quint64(bound)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    quint64 _state;
};

} // namespace History
