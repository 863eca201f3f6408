// The Next colour rules as the colour floors of the model benchmarks need
// them, written apart from the product's conversion (header only: each
// benchmark is one executable). The eight channel levels come from Palette.
#pragma once

#include <QRgb>

#include <array>
#include <limits>

#include "model/palette.h"

namespace ColourFloor {

// Per channel value: the Next level it snaps to and the snapped value; per
// snapped value its level.
struct Channels
{
    std::array<uchar, 256> level {};
    std::array<uchar, 256> snapped {};
    std::array<uchar, 256> levelOfSnapped {};

    Channels()
    {
        for (int v = 0; v < 256; ++v) {
            level[size_t(v)] = uchar(Palette::nearestLevel(v));
            snapped[size_t(v)] = uchar(Palette::levelToChannel(level[size_t(v)]));
        }
        for (int k = 0; k < 8; ++k)
            levelOfSnapped[size_t(Palette::levelToChannel(k))] = uchar(k);
    }

    int key(QRgb snappedPixel) const
    {
        return (levelOfSnapped[qRed(snappedPixel)] << 6) | (levelOfSnapped[qGreen(snappedPixel)] << 3)
            | levelOfSnapped[qBlue(snappedPixel)];
    }
};

using Entries = std::array<QRgb, Palette::EntryCount>;

// The palette's colours as a remap compares them (alpha 0 on the transparent
// entry).
inline Entries entriesOf(const Palette& palette)
{
    Entries entries {};
    for (int i = 0; i < Palette::EntryCount; ++i)
        entries[size_t(i)] = palette.colour(i).rgba();
    return entries;
}

// The palette entry equal to the colour, else the nearest, the first on ties.
inline int nearestEntry(const Entries& entries, QRgb colour)
{
    const QRgb opaque = colour | 0xFF000000u;
    for (int i = 0; i < Palette::EntryCount; ++i) {
        if (entries[size_t(i)] == opaque)
            return i;
    }
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < Palette::EntryCount; ++i) {
        const QRgb e = entries[size_t(i)];
        const int distance = (qRed(e) - qRed(colour)) * (qRed(e) - qRed(colour))
            + (qGreen(e) - qGreen(colour)) * (qGreen(e) - qGreen(colour))
            + (qBlue(e) - qBlue(colour)) * (qBlue(e) - qBlue(colour));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

} // namespace ColourFloor
