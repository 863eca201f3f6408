/*
 * Cuts a picture into 16 by 16 squares and keeps one copy of each, counting a flipped, mirrored or
 * turned copy as a repeat. The constructor has indexed() turn the picture into palette indexes and
 * fill _colours; cut() then walks the squares row by row, compares them by hash and appends the
 * new ones to _sprites. Too many new squares set _overflowed and leave _sprites empty, while
 * _colours and _pieceCount stay filled.
 */
#include "menus/formats/imagepieces.h"

#include "model/nximage.h"

#include <QCryptographicHash>
#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr int S = ImagePieces::Size;

using OrientationTable = std::array<std::array<quint8, ImagePieces::PieceBytes>, ImagePieces::Orientations>;

// For every orientation, the source byte of each output byte.
const OrientationTable& orientationTable()
{
    // Built on the first call and shared by all later ones.
    static const OrientationTable table = [] {
        OrientationTable t {};
        for (int k = 0; k < ImagePieces::Orientations; ++k) {
            const bool flip = k & 1;
            const bool mirror = k & 2;
            const bool rotate = k & 4;
            for (int y = 0; y < S; ++y) {
                for (int x = 0; x < S; ++x) {
                    // Undo the mirror and flip, then the quarter turn, which
                    // took pixel (x, y) to (15 - y, x).
                    const int tx = mirror ? S - 1 - x : x;
                    const int ty = flip ? S - 1 - y : y;
                    // For k = 4, output byte 0 comes from row 15, column 0, which is byte 240. The
                    // highest source is 15 * 16 + 15 = 255, so it fits a quint8.
                    const int source = rotate ? (S - 1 - tx) * S + ty : ty * S + tx;
                    t[k][y * S + x] = quint8(source);
                }
            }
        }
        return t;
    }();
    return table;
}

// Alpha is left out. The largest result, 3 * 255 * 255 = 195075, fits an int.
int squaredDistance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

// The nearest of the first 256 colours; the first on a tie.
uchar nearestIndex(const QList<QRgb>& colours, QRgb colour)
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    // Colours past the limit are never candidates, even when the list holds them, so the result
    // fits a uchar. An empty list gives 0.
    for (int i = 0; i < ImagePieces::MaxColours && i < colours.size(); ++i) {
        const int distance = squaredDistance(colours.at(i), colour);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return uchar(best);
}

} // namespace

ImagePieces::ImagePieces(const QImage& image, int maxSprites)
{
    cut(indexed(image, &_colours), maxSprites);
}

// The table has MaxColours opaque entries whatever the picture holds: missing ones are black, and
// colours past the limit are dropped.
QList<QRgb> ImagePieces::colourTable() const
{
    QList<QRgb> table;
    table.reserve(MaxColours);
    for (int i = 0; i < MaxColours; ++i)
        table.append(i < _colours.size() ? _colours.at(i) | 0xFF000000u : qRgb(0, 0, 0));
    return table;
}

QImage ImagePieces::indexed(const QImage& image, QList<QRgb>* colours)
{
    NxImage next;
    next.setImage(image);
    if (colours)
        *colours = next.colours();
    QImage result = next.toIndexed();
    // With no more colours than the palette holds, every index is already right.
    if (next.colours().size() <= MaxColours || result.isNull())
        return result;

    // The indexed image gave the later colours no index of their own; give
    // each of their pixels the nearest colour the palette will hold.
    QHash<QRgb, uchar> later;
    for (int i = MaxColours; i < next.colours().size(); ++i)
        later.insert(next.colours().at(i) & 0xFFFFFFu, nearestIndex(next.colours(), next.colours().at(i)));
    const QImage& snapped = next.image();
    for (int y = 0; y < snapped.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(snapped.constScanLine(y));
        uchar* out = result.scanLine(y);
        for (int x = 0; x < snapped.width(); ++x) {
            // Alpha is masked off here as in the keys, so a pixel matches by colour alone. Pixels
            // not found keep the index they have.
            const auto found = later.constFind(in[x] & 0xFFFFFFu);
            if (found != later.cend())
                out[x] = found.value();
        }
    }
    return result;
}

// Both buffers hold PieceBytes bytes and must not overlap, since a turned piece would read bytes
// already overwritten. Only the low three bits of k count.
void ImagePieces::orient(const uchar* piece, int k, uchar* out)
{
    const auto& sources = orientationTable()[size_t(k & 7)];
    for (int i = 0; i < PieceBytes; ++i)
        out[i] = piece[sources[size_t(i)]];
}

void ImagePieces::cut(const QImage& indexed, int maxSprites)
{
    // Whole squares only: a 40 by 20 picture gives 2 * 1 = 2 pieces, and the rest at the right and
    // bottom is ignored. A null picture gives none.
    const int across = indexed.width() / S;
    const int down = indexed.height() / S;
    _pieceCount = across * down;

    // Piece hash -> (unique sprite, orientation), as the repeats are found.
    QHash<QByteArray, std::pair<int, int>> table;
    table.reserve(qsizetype(std::min(_pieceCount, maxSprites)) * Orientations);
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    auto hashOf = [&sha1](const uchar* bytes) {
        // The one hasher serves every piece; without the reset each hash would also cover the
        // bytes before it.
        sha1.reset();
        sha1.addData(QByteArrayView(reinterpret_cast<const char*>(bytes), PieceBytes));
        return sha1.result();
    };

    std::array<uchar, PieceBytes> piece;
    std::array<uchar, PieceBytes> turned;
    std::array<QByteArray, Orientations> hashes;
    for (int r = 0; r < down; ++r) {
        for (int c = 0; c < across; ++c) {
            for (int y = 0; y < S; ++y)
                std::memcpy(piece.data() + y * S, indexed.constScanLine(r * S + y) + c * S, S);
            bool repeat = false;
            // A repeat already matches at k = 0, because every kept piece entered all its
            // orientations in the table. For a new piece the full run leaves all hashes ready for
            // the insert below.
            for (int k = 0; k < Orientations && !repeat; ++k) {
                if (k == 0) {
                    hashes[0] = hashOf(piece.data());
                } else {
                    orient(piece.data(), k, turned.data());
                    hashes[size_t(k)] = hashOf(turned.data());
                }
                repeat = table.contains(hashes[size_t(k)]);
            }
            if (repeat)
                continue;
            const int n = spriteCount();
            // Only a new piece can overflow. With maxSprites 2, the third distinct piece stops the
            // cut, while any number of repeats of the first two passes.
            if (n >= maxSprites) {
                // Cutting on would only spend memory on a refused import.
                _overflowed = true;
                _sprites.clear();
                return;
            }
            // A symmetric piece has equal hashes among its orientations, so it adds fewer keys;
            // one of a single colour adds just one.
            for (int k = 0; k < Orientations; ++k)
                table.insert(hashes[size_t(k)], { n, k });
            _sprites.append(reinterpret_cast<const char*>(piece.data()), PieceBytes);
        }
    }
}
