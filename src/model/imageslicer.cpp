#include "model/imageslicer.h"

#include "model/blockstore.h"
#include "model/nximage.h"

#include <QtEndian>

#include <algorithm>
#include <array>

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

// Swaps, in each pair of rows `half` apart, the bytes that mirror across the
// diagonal of their square.
template<int Half> void swapAcross(ImageSlicer::BlockKey& key, quint64 mask)
{
    for (size_t top = 0; top < Side; ++top) {
        if ((top & Half) != 0)
            continue;
        quint64& upper = key.rows[top];
        quint64& lower = key.rows[top + Half];
        const quint64 swap = ((upper >> (Half * 8)) ^ lower) & mask;
        upper ^= swap << (Half * 8);
        lower ^= swap;
    }
}

// Pixel (x, y) to (y, x), as three rounds of swapping the off-diagonal
// quarters of ever smaller squares: 4x4, then 2x2, then single pixels.
ImageSlicer::BlockKey transposed(const ImageSlicer::BlockKey& key)
{
    ImageSlicer::BlockKey result = key;
    swapAcross<4>(result, 0x00000000FFFFFFFFull);
    swapAcross<2>(result, 0x0000FFFF0000FFFFull);
    swapAcross<1>(result, 0x00FF00FF00FF00FFull);
    return result;
}

// A quarter turn clockwise: the pixel at (x, y) moves to (7 - y, x).
ImageSlicer::BlockKey turned(const ImageSlicer::BlockKey& key)
{
    return mirrored(transposed(key));
}

// The high and low halves of a full 64 x 64-bit product, folded.
quint64 folded(quint64 a, quint64 b)
{
#ifdef __SIZEOF_INT128__
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return quint64(product >> 64) ^ quint64(product);
#else
    const quint64 low = a * b;
    return low ^ (low >> 32) ^ ((a >> 32) * (b >> 32));
#endif
}

// Four independent products over pairs of rows, then one to mix them: every
// pixel reaches every bit of the result in a few multiplies' time.
quint64 rowsHash(const ImageSlicer::BlockKey& key, quint64 seed)
{
    const quint64 s = seed ^ 0x9E3779B97F4A7C15ull;
    const quint64 a = folded(key.rows[0] ^ s, key.rows[1] ^ 0xA0761D6478BD642Full);
    const quint64 b = folded(key.rows[2] ^ 0xE7037ED1A0B428DBull, key.rows[3] ^ 0x8EBC6AF09C88C6E3ull);
    const quint64 c = folded(key.rows[4] ^ 0x589965CC75374CC3ull, key.rows[5] ^ 0x1D8E4E27C47D124Full);
    const quint64 d = folded(key.rows[6] ^ 0xFF51AFD7ED558CCDull, key.rows[7] ^ 0xC4CEB9FE1A85EC53ull);
    return folded(a ^ c ^ 0x9E3779B97F4A7C15ull, b ^ d ^ s);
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

ImageSlicer::BlockKey ImageSlicer::oriented(const BlockKey& key, int transform)
{
    BlockKey result = (transform & 4) != 0 ? turned(key) : key;
    if ((transform & 2) != 0)
        result = mirrored(result);
    if ((transform & 1) != 0)
        result = flipped(result);
    return result;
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
    BlockStore stored;
    int handled = 0;
    for (int row = 0; row < down; ++row) {
        for (int column = 0; column < across; ++column) {
            const BlockKey key = blockKey(indexed, column * BlockSize, row * BlockSize);
            TileRef ref { stored.find(key), 0 };
            if (ref.index >= 0) {
                ref.transform = stored.code(ref.index, key, BlockStore::Keep::Lowest);
            } else {
                ref.index = stored.size();
                stored.add(key);
                _distinctTiles.append(Tile { ownColours(key, table), 0 });
            }
            _cells.append(ref);
            emit processed(handled++);
        }
    }
    stored.enterOrientations(_tileIds, BlockStore::Keep::Lowest);
}
