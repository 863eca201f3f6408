#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <utility>

class TileSet;

// The Next 8-bit tile file (".bin"): no header, 64 bytes a tile, one palette
// index a byte: the pixel's low four bits plus 16 x the tile's palette offset.
class TileBinFile
{
    Q_DECLARE_TR_FUNCTIONS(TileBinFile)

public:
    static constexpr int BytesPerTile = 64;

    // The tiles numbered first to last (1-based, both included), cut to the
    // tiles that exist: a first of 0 or less counts as 1, a last past the
    // count as the last tile. Rows top to bottom, or with rotate the tile
    // reflected on its main diagonal (byte 8 x + y holds pixel (x, y)).
    static QByteArray encode(const TileSet& tileSet, int first, int last, bool rotate);
    // Why the file cannot hold the same tiles: the first of them whose
    // palette offset a pixel byte does not keep (0 to 15). Empty when all fit.
    static QString refusal(const TileSet& tileSet, int first, int last);

private:
    // The 0-based indexes [begin, end) of the tiles numbered first to last.
    static std::pair<int, int> range(const TileSet& tileSet, int first, int last);
};
