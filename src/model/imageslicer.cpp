#include "model/imageslicer.h"

#include "model/nximage.h"

#include <QHashSeed>
#include <QtDebug>

#include <QtEndian>

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr int Side = ImageSlicer::BlockSize;

// Left-right: each row's bytes in reverse order.
ImageSlicer::BlockKey mirrored(const ImageSlicer::BlockKey& key)
{
    ImageSlicer::BlockKey result;
    for (size_t y = 0; y < Side; ++y)
        result.rows[y] = qbswap(key.rows[y]);
    return result;
}

// Top-bottom: the rows in reverse order.
ImageSlicer::BlockKey flipped(const ImageSlicer::BlockKey& key)
{
    ImageSlicer::BlockKey result;
    for (size_t y = 0; y < Side; ++y)
        result.rows[y] = key.rows[Side - 1 - y];
    return result;
}

// Pixel (x, y) to (y, x), as three rounds of swapping the off-diagonal
// quarters of ever smaller squares: 4x4, then 2x2, then single pixels.
ImageSlicer::BlockKey transposed(const ImageSlicer::BlockKey& key)
{
    ImageSlicer::BlockKey result = key;
    const quint64 masks[3] = { 0x00000000FFFFFFFFull, 0x0000FFFF0000FFFFull, 0x00FF00FF00FF00FFull };
    int round = 0;
    for (size_t half = 4; half > 0; half /= 2, ++round) {
        const int shift = int(half * 8);
        for (size_t top = 0; top < Side; ++top) {
            if ((top & half) != 0)
                continue;
            quint64& upper = result.rows[top];
            quint64& lower = result.rows[top + half];
            const quint64 swap = ((upper >> shift) ^ lower) & masks[round];
            upper ^= swap << shift;
            lower ^= swap;
        }
    }
    return result;
}

// A quarter turn clockwise: the pixel at (x, y) moves to (7 - y, x).
ImageSlicer::BlockKey turned(const ImageSlicer::BlockKey& key)
{
    return mirrored(transposed(key));
}

// Multiply-and-fold over the eight rows: cheap, and every pixel reaches
// every bit of the result.
quint64 rowsHash(const ImageSlicer::BlockKey& key, quint64 seed)
{
    quint64 h = seed ^ 0x9E3779B97F4A7C15ull;
    for (quint64 row : key.rows) {
        h = (h ^ row) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    return h ^ (h >> 29);
}

// The block re-indexed to a colour table of its own colours, in order of
// first appearance. Pixels whose index lies outside the picture's colour
// table read as its colour 0.
QImage ownColours(const ImageSlicer::BlockKey& key, const QList<QRgb>& table)
{
    std::array<int, 256> slotOf;
    slotOf.fill(-1);
    std::array<QRgb, Side * Side> colours;
    int count = 0;
    QImage result(Side, Side, QImage::Format_Indexed8);
    for (int y = 0; y < Side; ++y) {
        uchar* out = result.scanLine(y);
        for (int x = 0; x < Side; ++x) {
            const uchar pixel = key.pixel(x, y);
            const int index = pixel < table.size() ? pixel : 0;
            int& slot = slotOf[size_t(index)];
            if (slot < 0) {
                const QRgb colour = index < table.size() ? table[index] : qRgb(0, 0, 0);
                slot = int(std::find(colours.begin(), colours.begin() + count, colour) - colours.begin());
                if (slot == count)
                    colours[size_t(count++)] = colour;
            }
            out[x] = uchar(slot);
        }
    }
    result.setColorTable(QList<QRgb>(colours.begin(), colours.begin() + count));
    return result;
}

// The distinct blocks found so far, each as it first stood, in a flat
// open-addressing table that doubles at half full. A block shown in another
// orientation is found by looking up its orientations, so the table holds
// one small entry a block where a table of every orientation holds eight.
class StoredBlocks
{
public:
    StoredBlocks()
        : _seed(QHashSeed::globalSeed())
        , _slots(1024, 0)
    { }

    // The index of the stored block equal to the key, or -1.
    int find(const ImageSlicer::BlockKey& key) const
    {
        const quint64 hash = rowsHash(key, _seed);
        const quint64 tag = hash >> 32;
        const size_t mask = _slots.size() - 1;
        for (size_t s = size_t(hash) & mask;; s = (s + 1) & mask) {
            const quint64 slot = _slots[s];
            if (slot == 0)
                return -1;
            const int index = int(quint32(slot)) - 1;
            if ((slot >> 32) == tag && _keys[size_t(index)] == key)
                return index;
        }
    }

    // Stores a block find() did not find, as the next index.
    void add(const ImageSlicer::BlockKey& key)
    {
        if ((_keys.size() + 1) * 2 > _slots.size())
            grow();
        const quint64 hash = rowsHash(key, _seed);
        place(hash, _keys.size());
        _keys.push_back(key);
        _hashes.push_back(hash);
    }

    const ImageSlicer::BlockKey& at(int index) const { return _keys[size_t(index)]; }
    int size() const { return int(_keys.size()); }

private:
    void place(quint64 hash, size_t index)
    {
        const size_t mask = _slots.size() - 1;
        size_t s = size_t(hash) & mask;
        while (_slots[s] != 0)
            s = (s + 1) & mask;
        _slots[s] = (hash >> 32 << 32) | (index + 1);
    }

    void grow()
    {
        _slots.assign(_slots.size() * 2, 0);
        for (size_t i = 0; i < _hashes.size(); ++i)
            place(_hashes[i], i);
    }

    quint64 _seed;
    std::vector<quint64> _slots; // hash's high half, index + 1; 0 when empty
    std::vector<ImageSlicer::BlockKey> _keys;
    std::vector<quint64> _hashes;
};

// The stored block a block shows and the lowest transform code that shows
// it so; index -1 for a block no stored block shows in any orientation.
ImageSlicer::TileRef shownBlock(const StoredBlocks& stored, const ImageSlicer::BlockKey& key)
{
    // The orientations in code order; the four turned ones only when the
    // four others are all new.
    ImageSlicer::BlockKey base = key;
    for (int t = 0; t < 8; ++t) {
        if (t == 4)
            base = turned(key);
        ImageSlicer::BlockKey seen = (t & 2) != 0 ? mirrored(base) : base;
        if ((t & 1) != 0)
            seen = flipped(seen);
        const int index = stored.find(seen);
        if (index < 0)
            continue;
        const std::array<ImageSlicer::BlockKey, 8> shown = ImageSlicer::orientations(stored.at(index));
        const int code = int(std::find(shown.begin(), shown.end(), key) - shown.begin());
        return ImageSlicer::TileRef { index, code };
    }
    return ImageSlicer::TileRef { -1, 0 };
}

// The block in the orientation a transform code gives.
ImageSlicer::BlockKey oriented(const ImageSlicer::BlockKey& key, int transform)
{
    ImageSlicer::BlockKey result = (transform & 4) != 0 ? turned(key) : key;
    if ((transform & 2) != 0)
        result = mirrored(result);
    if ((transform & 1) != 0)
        result = flipped(result);
    return result;
}

// Enters every orientation of every stored block, the lowest code kept
// where a symmetric block looks the same in several. QHash picks an entry's
// bucket from the low bits of its hash, in spans of 128 buckets; entering
// the entries grouped by span walks the table once instead of jumping to a
// far-apart place for every entry. The order changes nothing else.
void enterOrientations(const StoredBlocks& stored, QHash<ImageSlicer::BlockKey, ImageSlicer::TileRef>* table)
{
    std::vector<quint32> entries; // stored block * 8 + transform code
    std::vector<size_t> hashes;
    entries.reserve(size_t(stored.size()) * 8);
    hashes.reserve(size_t(stored.size()) * 8);
    const size_t seed = QHashSeed::globalSeed();
    for (int index = 0; index < stored.size(); ++index) {
        const std::array<ImageSlicer::BlockKey, 8> keys = ImageSlicer::orientations(stored.at(index));
        for (int t = 0; t < 8; ++t) {
            if (std::find(keys.begin(), keys.begin() + t, keys[size_t(t)]) != keys.begin() + t)
                continue;
            entries.push_back(quint32(index) * 8 + quint32(t));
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

    table->reserve(qsizetype(ordered.size()));
    for (quint32 entry : ordered) {
        const int index = int(entry / 8);
        const int transform = int(entry % 8);
        table->insert(oriented(stored.at(index), transform), ImageSlicer::TileRef { index, transform });
    }
}

} // namespace

size_t qHash(const ImageSlicer::BlockKey& key, size_t seed) noexcept
{
    return size_t(rowsHash(key, seed));
}

ImageSlicer::ImageSlicer(QImage image)
    : QObject(nullptr)
    , _image(std::move(image))
    , _tilesAcross(_image.width() / BlockSize)
    , _tilesDown(_image.height() / BlockSize)
{ }

ImageSlicer::~ImageSlicer() = default;

void ImageSlicer::reset()
{
    _tileIds.clear();
    _distinctTiles.clear();
    _cells.clear();
    _banks.clear();
    for (int b = 0; b < BankCount; ++b) {
        Bank bank;
        bank.used = QBitArray(BankSize, false);
        bank.colours = QList<QRgb>(BankSize, qRgba(0, 0, 0, 255));
        _banks.append(bank);
    }
}

QList<QRgb> ImageSlicer::colourTable() const
{
    QList<QRgb> table;
    table.reserve(_banks.size() * BankSize);
    for (const Bank& bank : _banks)
        table.append(bank.colours);
    return table;
}

ImageSlicer::BlockKey ImageSlicer::blockKey(const QImage& indexed, int x, int y)
{
    BlockKey key;
    for (int row = 0; row < BlockSize; ++row)
        key.rows[size_t(row)] = qFromLittleEndian<quint64>(indexed.constScanLine(y + row) + x);
    return key;
}

std::array<ImageSlicer::BlockKey, 8> ImageSlicer::orientations(const BlockKey& key)
{
    // Bit 2 turns first; bit 1 then mirrors and bit 0 flips.
    std::array<BlockKey, 8> keys;
    keys[0] = key;
    keys[4] = turned(key);
    for (int t : { 0, 4 }) {
        keys[size_t(t + 2)] = mirrored(keys[size_t(t)]);
        keys[size_t(t + 1)] = flipped(keys[size_t(t)]);
        keys[size_t(t + 3)] = flipped(keys[size_t(t + 2)]);
    }
    return keys;
}

void ImageSlicer::sliceTiles()
{
    reset();
    NxImage next;
    next.setImage(_image);
    const QImage indexed = next.toIndexed();
    _colours = next.colours();
    const QList<QRgb> table = indexed.colorTable();

    const int across = qMin(_tilesAcross, indexed.width() / BlockSize);
    const int down = qMin(_tilesDown, indexed.height() / BlockSize);
    _cells.reserve(qsizetype(across) * down);
    StoredBlocks stored;
    int handled = 0;
    for (int row = 0; row < down; ++row) {
        for (int column = 0; column < across; ++column) {
            const BlockKey key = blockKey(indexed, column * BlockSize, row * BlockSize);
            TileRef ref = shownBlock(stored, key);
            if (ref.index < 0) {
                ref = TileRef { stored.size(), 0 };
                stored.add(key);
                _distinctTiles.append(Tile { ownColours(key, table), 0 });
            }
            _cells.append(ref);
            emit processed(handled++);
        }
    }

    enterOrientations(stored, &_tileIds);
}
