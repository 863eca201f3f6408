#pragma once

#include <QHash>

#include <vector>

#include "model/imageslicer.h"

// The distinct 8x8 blocks of a picture as an importer cuts it: each kept once,
// as it first stood, in a flat open-addressing table of one small entry a
// block. A block shown in another orientation is found by looking up its
// orientations; the importers' table of every orientation of every block is
// entered once the cutting is done.
class BlockStore
{
public:
    // Which code stands where a symmetric block looks the same in several
    // orientations.
    enum class Keep { Lowest, Highest };

    BlockStore();

    // The stored block that shows the key in some orientation, or -1.
    int find(const ImageSlicer::BlockKey& key) const;
    // Stores a block that find() did not find, as the next index.
    void add(const ImageSlicer::BlockKey& key);

    const ImageSlicer::BlockKey& at(int index) const { return _keys[size_t(index)]; }
    int size() const { return int(_keys.size()); }

    // The transform code that shows the stored block as the key (the lowest
    // or the highest of those that do), or -1 when none does.
    int code(int index, const ImageSlicer::BlockKey& key, Keep keep) const;

    // Enters every orientation of every stored block into the table, keyed by
    // the block in that orientation.
    void enterOrientations(QHash<ImageSlicer::BlockKey, ImageSlicer::TileRef>& table, Keep keep) const;

private:
    int findExact(const ImageSlicer::BlockKey& key) const;
    void place(size_t hash, size_t index);
    void grow();

    size_t _seed;
    std::vector<quint64> _slots; // the hash's high half, index + 1; 0 when empty
    std::vector<ImageSlicer::BlockKey> _keys;
    std::vector<size_t> _hashes;
};
