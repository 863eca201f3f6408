#include "model/blockstore.h"

#include <QHashSeed>

#include <algorithm>
#include <array>

namespace {

using Orientations = std::array<ImageSlicer::BlockKey, 8>;

// Whether orientation t repeats one kept in its place: for the lowest code
// an earlier equal one, for the highest a later one.
bool repeated(const Orientations& keys, int t, BlockStore::Keep keep)
{
    const auto at = keys.begin() + t;
    if (keep == BlockStore::Keep::Lowest)
        return std::find(keys.begin(), at, *at) != at;
    return std::find(at + 1, keys.end(), *at) != keys.end();
}

} // namespace

BlockStore::BlockStore()
    : _seed(QHashSeed::globalSeed())
    , _slots(1024, 0)
{ }

int BlockStore::find(const ImageSlicer::BlockKey& key) const
{
    // A stored block's orientations are all different from every other
    // stored block's, so whichever orientation is found first names it.
    const Orientations keys = ImageSlicer::orientations(key);
    for (const ImageSlicer::BlockKey& oriented : keys) {
        const int index = findExact(oriented);
        if (index >= 0)
            return index;
    }
    return -1;
}

void BlockStore::add(const ImageSlicer::BlockKey& key)
{
    if ((_keys.size() + 1) * 2 > _slots.size())
        grow();
    const size_t hash = qHash(key, _seed);
    place(hash, _keys.size());
    _keys.push_back(key);
    _hashes.push_back(hash);
}

int BlockStore::code(int index, const ImageSlicer::BlockKey& key, Keep keep) const
{
    const Orientations shown = ImageSlicer::orientations(at(index));
    if (keep == Keep::Lowest) {
        const auto found = std::find(shown.begin(), shown.end(), key);
        return found == shown.end() ? -1 : int(found - shown.begin());
    }
    const auto found = std::find(shown.rbegin(), shown.rend(), key);
    return found == shown.rend() ? -1 : int(shown.rend() - found) - 1;
}

// QHash picks an entry's bucket from the low bits of its hash, in spans of
// 128 buckets; entering the entries grouped by span walks the table once
// instead of jumping to a far-apart place for every entry. No two stored
// blocks share an orientation, so the order changes nothing else.
void BlockStore::enterOrientations(QHash<ImageSlicer::BlockKey, ImageSlicer::TileRef>& table, Keep keep) const
{
    std::vector<quint32> entries; // stored block * 8 + transform code
    std::vector<size_t> hashes;
    entries.reserve(_keys.size() * 8);
    hashes.reserve(_keys.size() * 8);
    const size_t seed = QHashSeed::globalSeed();
    for (size_t index = 0; index < _keys.size(); ++index) {
        const Orientations keys = ImageSlicer::orientations(_keys[index]);
        for (int t = 0; t < 8; ++t) {
            if (repeated(keys, t, keep))
                continue;
            entries.push_back(quint32(index * 8) + quint32(t));
            hashes.push_back(qHash(keys[size_t(t)], seed));
        }
    }

    // As many buckets as QHash makes when told the number of entries.
    const size_t buckets = qNextPowerOfTwo(quint64(qMax(entries.size(), size_t(64)) * 2 - 1));
    const auto spanOf = [&](size_t i) {
        return (hashes[i] & (buckets - 1)) / 128;
    };
    std::vector<quint32> firstOfSpan(buckets / 128 + 1, 0);
    for (size_t i = 0; i < entries.size(); ++i)
        ++firstOfSpan[spanOf(i) + 1];
    for (size_t s = 1; s < firstOfSpan.size(); ++s)
        firstOfSpan[s] += firstOfSpan[s - 1];
    std::vector<quint32> ordered(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        ordered[firstOfSpan[spanOf(i)]++] = entries[i];

    table.reserve(table.size() + qsizetype(ordered.size()));
    for (quint32 entry : ordered) {
        const int index = int(entry / 8);
        const int t = int(entry % 8);
        table.insert(ImageSlicer::oriented(at(index), t), ImageSlicer::TileRef { index, t });
    }
}

int BlockStore::findExact(const ImageSlicer::BlockKey& key) const
{
    const size_t hash = qHash(key, _seed);
    const quint64 tag = quint64(hash) >> 32;
    const size_t mask = _slots.size() - 1;
    for (size_t s = hash & mask;; s = (s + 1) & mask) {
        const quint64 slot = _slots[s];
        if (slot == 0)
            return -1;
        const int index = int(quint32(slot)) - 1;
        if ((slot >> 32) == tag && _keys[size_t(index)] == key)
            return index;
    }
}

void BlockStore::place(size_t hash, size_t index)
{
    const size_t mask = _slots.size() - 1;
    size_t s = hash & mask;
    while (_slots[s] != 0)
        s = (s + 1) & mask;
    _slots[s] = (quint64(hash) >> 32 << 32) | quint64(index + 1);
}

void BlockStore::grow()
{
    _slots.assign(_slots.size() * 2, 0);
    for (size_t i = 0; i < _hashes.size(); ++i)
        place(_hashes[i], i);
}
