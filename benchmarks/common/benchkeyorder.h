#pragma once

// What the tile move floors share: the keys of a tile set in their order and
// each key's number in a flat table (keys are small counters of this
// process), moved the least way there is.

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <vector>

class BenchKeyOrder
{
public:
    explicit BenchKeyOrder(const QList<quint32>& keys)
        : _keys(keys.cbegin(), keys.cend())
    {
        const quint32 largest = _keys.empty() ? 0 : *std::max_element(_keys.cbegin(), _keys.cend());
        _numberOf.assign(size_t(largest) + 1, -1);
        for (size_t i = 0; i < _keys.size(); ++i)
            _numberOf[_keys[i]] = int(i);
    }

    // The key at `from` moved to `to`, the others between shifting by one:
    // only their entries in the table are written.
    void move(int from, int to)
    {
        const auto first = _keys.begin() + std::min(from, to);
        const auto last = _keys.begin() + std::max(from, to) + 1;
        if (from < to)
            std::rotate(first, first + 1, last);
        else
            std::rotate(first, last - 1, last);
        for (auto key = first; key != last; ++key)
            _numberOf[*key] = int(key - _keys.begin());
    }

    const std::vector<quint32>& keys() const { return _keys; }
    // The table by key, of limit() entries; -1 for a key no tile has.
    const int* numbers() const { return _numberOf.data(); }
    quint32 limit() const { return quint32(_numberOf.size()); }

private:
    std::vector<quint32> _keys;
    std::vector<int> _numberOf;
};
