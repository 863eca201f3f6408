#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <limits>

// An image taken as 16x16 sprites in its own Next colours, each piece kept
// once: a piece that repeats an earlier one, or one of its rotations and
// reflections (found by the SHA-1 of the pixel bytes), is dropped.
class ImagePieces
{
public:
    static constexpr int Size = 16;
    static constexpr int PieceBytes = Size * Size;
    static constexpr int MaxColours = 256;
    static constexpr int Orientations = 8;

    // Snaps the image to Next colours, indexes it over its colours in order
    // of first appearance and cuts it into whole pieces, rows from the top,
    // each from the left; pixels right of and below the last whole piece are
    // not used. A null image gives no colours and no pieces. The cutting
    // stops at the first distinct piece past maxSprites: then overflowed()
    // holds and no sprite is kept.
    explicit ImagePieces(const QImage& image, int maxSprites = std::numeric_limits<int>::max());

    // Every distinct Next colour, in order of first appearance.
    const QList<QRgb>& colours() const { return _colours; }
    // The palette the sprites index: the first 256 colours, opaque, padded
    // with black to 256 entries.
    QList<QRgb> colourTable() const;
    int pieceCount() const { return _pieceCount; }
    int spriteCount() const { return int(_sprites.size() / PieceBytes); }
    bool overflowed() const { return _overflowed; }
    // The unique pieces, 256 bytes each, in the order they were found.
    const QByteArray& sprites() const { return _sprites; }

    // The image as indexes into colours(). A colour past the 256th takes the
    // index of the nearest of the first 256 (least squared distance, the
    // first on a tie), so that no pixel is left without one.
    static QImage indexed(const QImage& image, QList<QRgb>* colours);

    // The 256 bytes of a piece turned by orientation k (0-7): a quarter turn
    // clockwise when bit 2 is set, then a left-right mirror for bit 1 and a
    // top-bottom flip for bit 0, as NxImage::transformed does.
    static void orient(const uchar* piece, int k, uchar* out);

private:
    void cut(const QImage& indexed, int maxSprites);

    QList<QRgb> _colours;
    int _pieceCount = 0;
    bool _overflowed = false;
    QByteArray _sprites;
};
