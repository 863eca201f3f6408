#include "menus/formats/tilebinfile.h"

#include "model/tile.h"
#include "model/tileset.h"

#include <QImage>

#include <algorithm>

namespace {

constexpr int Size = TileSet::TileSize;
// A pixel byte is its low four bits plus 16 x the offset: offsets from 16 on
// would wrap into another bank's colours.
constexpr int OffsetLimit = 16;

// One tile's 64 bytes, row by row; pixels a damaged image lacks are 0.
void appendTile(QByteArray& bytes, const QImage& image)
{
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const bool inside = x < image.width() && y < image.height();
            bytes.append(char(inside ? image.pixelIndex(x, y) : 0));
        }
    }
}

} // namespace

std::pair<int, int> TileBinFile::range(const TileSet& tileSet, int first, int last)
{
    return { std::max(first, 1) - 1, std::min(last, tileSet.tileCount()) };
}

QString TileBinFile::refusal(const TileSet& tileSet, int first, int last)
{
    const auto [begin, end] = range(tileSet, first, last);
    for (int index = begin; index < end; ++index) {
        const int offset = tileSet.tile(index)->paletteOffset();
        if (offset < 0 || offset >= OffsetLimit) {
            return tr("Tile %1 has palette offset %2, which does not fit the 8-bit tile file (offsets 0 "
                      "to %3). Nothing was exported.")
                .arg(index + 1)
                .arg(offset)
                .arg(OffsetLimit - 1);
        }
    }
    return QString();
}

QByteArray TileBinFile::encode(const TileSet& tileSet, int first, int last, bool rotate)
{
    const auto [begin, end] = range(tileSet, first, last);
    QByteArray bytes;
    if (end <= begin)
        return bytes;
    bytes.reserve(qsizetype(end - begin) * BytesPerTile);
    for (int index = begin; index < end; ++index) {
        // A quarter turn clockwise followed by a mirror reflects the tile on
        // its diagonal, so the columns come out one after the other.
        const Tile* tile = tileSet.tile(index);
        appendTile(bytes, tileSet.tileImage(index, rotate, false, rotate, tile->paletteOffset()));
    }
    return bytes;
}
