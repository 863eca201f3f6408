#include "menus/formats/tilebinfile.h"

#include "model/tile.h"
#include "model/tileset.h"

#include <QImage>

#include <algorithm>

namespace {

constexpr int Size = TileSet::TileSize;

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

QByteArray TileBinFile::encode(const TileSet& tileSet, int first, int last, bool rotate)
{
    const int begin = std::max(first, 1) - 1;
    const int end = std::min(last, tileSet.tileCount());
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
