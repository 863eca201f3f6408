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

} // namespace

size_t qHash(const ImageSlicer::BlockKey& key, size_t seed) noexcept
{
    return size_t(rowsHash(key, seed));
}

ImageSlicer::ImageSlicer(QImage image)
    : QObject(nullptr)
    , _blocks(std::make_unique<BlockStore>())
    , _image(std::move(image))
    , _tilesAcross(_image.width() / BlockSize)
    , _tilesDown(_image.height() / BlockSize)
{ }

ImageSlicer::~ImageSlicer() = default;

void ImageSlicer::reset()
{
    _tileIds.clear();
    _blocks = std::make_unique<BlockStore>();
    _ownTiles = OwnTiles();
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

void ImageSlicer::keepBlocks(BlockStore blocks, bool highestCodes)
{
    enterTileIds();
    _blocks = std::make_unique<BlockStore>(std::move(blocks));
    _highestCodes = highestCodes;
}

QHash<ImageSlicer::BlockKey, ImageSlicer::TileRef>& ImageSlicer::tileIds()
{
    enterTileIds();
    return _tileIds;
}

const QHash<ImageSlicer::BlockKey, ImageSlicer::TileRef>& ImageSlicer::tileIds() const
{
    enterTileIds();
    return _tileIds;
}

QList<ImageSlicer::Tile>& ImageSlicer::distinctTiles()
{
    makeTileImages();
    return _distinctTiles;
}

const QList<ImageSlicer::Tile>& ImageSlicer::distinctTiles() const
{
    makeTileImages();
    return _distinctTiles;
}

void ImageSlicer::enterTileIds() const
{
    if (_blocks->size() == 0)
        return;
    _blocks->enterOrientations(_tileIds,
                               _highestCodes ? BlockStore::Keep::Highest : BlockStore::Keep::Lowest);
    _blocks = std::make_unique<BlockStore>();
}

void ImageSlicer::makeTileImages() const
{
    if (_ownTiles.pixels.empty())
        return;
    _distinctTiles.reserve(_distinctTiles.size() + qsizetype(_ownTiles.pixels.size()));
    quint32 first = 0;
    for (size_t t = 0; t < _ownTiles.pixels.size(); ++t) {
        QImage image(BlockSize, BlockSize, QImage::Format_Indexed8);
        for (int y = 0; y < BlockSize; ++y)
            qToLittleEndian(_ownTiles.pixels[t].rows[size_t(y)], image.scanLine(y));
        const quint32 end = _ownTiles.ends[t];
        image.setColorTable(QList<QRgb>(_ownTiles.colours.begin() + first, _ownTiles.colours.begin() + end));
        _distinctTiles.append(Tile { std::move(image), 0 });
        first = end;
    }
    _ownTiles = OwnTiles();
}

// The block re-indexed to a colour table of its own colours, in order of
// first appearance. Pixels whose index lies outside the picture's colour
// table read as its colour 0.
void ImageSlicer::addOwnTile(const BlockKey& key, const QList<QRgb>& table)
{
    std::array<int, 256> slotOf;
    slotOf.fill(-1);
    const size_t first = _ownTiles.colours.size();
    BlockKey own;
    for (int y = 0; y < BlockSize; ++y) {
        quint64 row = 0;
        for (int x = 0; x < BlockSize; ++x) {
            const uchar pixel = key.pixel(x, y);
            const int index = pixel < table.size() ? pixel : 0;
            int& slot = slotOf[size_t(index)];
            if (slot < 0) {
                const QRgb colour = index < table.size() ? table[index] : qRgb(0, 0, 0);
                const auto begin = _ownTiles.colours.begin() + qsizetype(first);
                slot = int(std::find(begin, _ownTiles.colours.end(), colour) - begin);
                if (begin + slot == _ownTiles.colours.end())
                    _ownTiles.colours.push_back(colour);
            }
            row |= quint64(slot) << (8 * x);
        }
        own.rows[size_t(y)] = row;
    }
    _ownTiles.pixels.push_back(own);
    _ownTiles.ends.push_back(quint32(_ownTiles.colours.size()));
}

void ImageSlicer::sliceTiles()
{
    reset();
    _highestCodes = false;
    const QImage picture = _image.format() == QImage::Format_RGB32
        ? _image
        : _image.convertToFormat(QImage::Format_RGB32, Qt::NoFormatConversion);
    const int width = picture.width();
    const int height = picture.height();
    const int across = qMin(_tilesAcross, width / BlockSize);
    const int down = qMin(_tilesDown, height / BlockSize);
    _cells.reserve(qsizetype(across) * down);

    // The picture is read once, eight lines at a time: each band is indexed
    // into Next colours and cut while it is still in the cache, and the
    // lines below the last whole band are indexed only for their colours.
    NxImage::LineIndexer indexer;
    std::vector<uchar> band(size_t(width) * BlockSize);
    // The indexed picture's 256-entry colour table, as far as its indexes
    // reach so far: the entries past the colours found read as transparent
    // black, and no pixel reaches them.
    QList<QRgb> table;
    qsizetype known = 0;
    int handled = 0;
    for (int top = 0; top < height; top += BlockSize) {
        const int lines = qMin(BlockSize, height - top);
        for (int y = 0; y < lines; ++y)
            indexer.index(reinterpret_cast<const QRgb*>(picture.constScanLine(top + y)), width,
                          band.data() + size_t(y) * size_t(width));
        const int row = top / BlockSize;
        if (row >= down)
            continue;
        if (table.isEmpty() || (known < 256 && indexer.colours().size() > known)) {
            known = qMin(indexer.colours().size(), qsizetype(256));
            table = indexer.colours().mid(0, 256);
            table.resize(256, qRgba(0, 0, 0, 0));
        }
        for (int column = 0; column < across; ++column) {
            BlockKey key;
            for (int y = 0; y < BlockSize; ++y)
                key.rows[size_t(y)] = qFromLittleEndian<quint64>(band.data() + size_t(y) * size_t(width)
                                                                 + size_t(column) * BlockSize);
            TileRef ref { _blocks->find(key), 0 };
            if (ref.index >= 0) {
                ref.transform = _blocks->code(ref.index, key, BlockStore::Keep::Lowest);
            } else {
                ref.index = _blocks->size();
                _blocks->add(key);
                addOwnTile(key, table);
            }
            _cells.append(ref);
            emit processed(handled++);
        }
    }
    _colours = indexer.colours();
}
