#pragma once

// What the slicing floors share: the picture's pixels turned into indexes of
// Next colours, test pictures of repeated 8x8 blocks, and blocks as eight
// words (pixel x of a row in bits 8x to 8x + 7) with their hash and their
// eight orientations worked on the words.

#include "model/nximage.h"
#include "model/palette.h"

#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QSize>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <vector>

namespace BenchBlocks {

// The Next's channel levels: the level of every 8-bit value and the value
// of every level, read off the palette once, outside the timing.
struct Levels
{
    std::array<uchar, 256> level;
    std::array<uchar, 8> channel;
};

inline Levels nextLevels()
{
    Levels levels;
    for (int v = 0; v < 256; ++v)
        levels.level[size_t(v)] = uchar(Palette::nearestLevel(v));
    for (int l = 0; l < 8; ++l)
        levels.channel[size_t(l)] = uchar(Palette::levelToChannel(l));
    return levels;
}

// Pixels turned into indexes of Next colours: every channel goes to its
// nearest level, and every colour takes the next index on its first
// appearance in any line given so far. A colour past the 256th is still
// numbered, so colours() tells that there are too many, but its pixels are
// written as 0.
class NextColours
{
public:
    explicit NextColours(const Levels& levels)
        : _levels(levels)
    {
        _indexOfKey.fill(-1);
    }

    void indexLine(const QRgb* in, uchar* out, int width)
    {
        // Locals, so that the byte stores below cannot make the compiler
        // read the members again for every pixel.
        const Levels& levels = _levels;
        int* indexOfKey = _indexOfKey.data();
        for (int x = 0; x < width; ++x) {
            const QRgb p = in[x];
            const int r = levels.level[size_t(qRed(p))];
            const int g = levels.level[size_t(qGreen(p))];
            const int b = levels.level[size_t(qBlue(p))];
            int& index = indexOfKey[size_t(r * 64 + g * 8 + b)];
            if (index < 0) {
                index = int(_colours.size());
                _colours.push_back(
                    qRgb(levels.channel[size_t(r)], levels.channel[size_t(g)], levels.channel[size_t(b)]));
            }
            out[x] = index < 256 ? uchar(index) : 0;
        }
    }

    // The colours in order of first appearance.
    const std::vector<QRgb>& colours() const { return _colours; }

private:
    const Levels& _levels;
    std::array<int, 512> _indexOfKey;
    std::vector<QRgb> _colours;
};

// A picture of whole 8x8 blocks over 16 colours: the given share of the
// blocks repeats an earlier block, in any of its orientations; the others are
// random and so distinct.
inline QImage repeatPicture(const QSize& size, int repeatPercent)
{
    QList<QRgb> colours;
    for (int i = 0; i < 16; ++i)
        colours << qRgb(i * 16, 240 - i * 16, (i % 4) * 64);
    QRandomGenerator random(7);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colours[0]);
    QList<QImage> uniques;
    for (int by = 0; by < size.height() / 8; ++by) {
        for (int bx = 0; bx < size.width() / 8; ++bx) {
            QImage block(8, 8, QImage::Format_RGB32);
            if (!uniques.isEmpty() && int(random.bounded(100)) < repeatPercent) {
                const int t = int(random.bounded(8));
                block = NxImage::transformed(uniques[int(random.bounded(int(uniques.size())))], t & 4, t & 1,
                                             t & 2);
            } else {
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        block.setPixel(x, y, colours[int(random.bounded(16))]);
                uniques << block;
            }
            for (int y = 0; y < 8; ++y)
                std::copy_n(reinterpret_cast<const QRgb*>(block.constScanLine(y)), 8,
                            reinterpret_cast<QRgb*>(picture.scanLine(by * 8 + y)) + bx * 8);
        }
    }
    return picture;
}

// A block's 64 pixel indexes, one row of eight to a word.
using Block = std::array<quint64, 8>;

inline quint64 mix(const Block& block)
{
    quint64 h = 0;
    for (quint64 w : block)
        h = (h ^ w) * 0x9E3779B97F4A7C15ull + (h >> 29);
    return h ^ (h >> 31);
}

inline bool equal(const Block& a, const Block& b)
{
    quint64 diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= a[i] ^ b[i];
    return diff == 0;
}

// Swaps, between rows i and i + gap of each pair, the bytes that mirror
// across the diagonal: the three steps transpose 4x4, 2x2 and 1x1 blocks.
inline void swapAcross(Block& block, size_t gap, quint64 mask)
{
    const int shift = int(gap * 8);
    for (size_t i = 0; i < 8; ++i) {
        if (i & gap)
            continue;
        const quint64 t = ((block[i] >> shift) ^ block[i + gap]) & mask;
        block[i] ^= t << shift;
        block[i + gap] ^= t;
    }
}

// Left-right on every row; top-bottom on the row order.
inline Block mirror(const Block& in)
{
    Block out;
    for (size_t y = 0; y < 8; ++y)
        out[y] = qbswap(in[y]);
    return out;
}

inline Block flip(const Block& in)
{
    return Block { in[7], in[6], in[5], in[4], in[3], in[2], in[1], in[0] };
}

// A quarter turn clockwise: the transpose mirrored left-right.
inline Block turn(const Block& in)
{
    Block out = in;
    swapAcross(out, 4, 0x00000000FFFFFFFFull);
    swapAcross(out, 2, 0x0000FFFF0000FFFFull);
    swapAcross(out, 1, 0x00FF00FF00FF00FFull);
    return mirror(out);
}

// Transform code t: bit 2 a quarter turn clockwise first, then bit 1
// left-right and bit 0 top-bottom.
inline std::array<Block, 8> orientationsOf(const Block& block)
{
    std::array<Block, 8> all;
    all[0] = block;
    all[4] = turn(block);
    for (size_t base : { size_t(0), size_t(4) }) {
        all[base + 1] = flip(all[base]);
        all[base + 2] = mirror(all[base]);
        all[base + 3] = flip(all[base + 2]);
    }
    return all;
}

} // namespace BenchBlocks
