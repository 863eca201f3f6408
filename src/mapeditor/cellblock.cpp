/*
 * Tests a clipboard block of map cells from its raw bytes, length first and then counts, and keeps
 * just its size and tile set id, not the cells.
 */
#include "mapeditor/cellblock.h"

#include <QMimeData>
#include <QtEndian>

#include "model/map.h"
#include "model/tilemap.h"
#include "model/tileset.h"

namespace MapEditor {

std::optional<CellBlock> CellBlock::read(const QMimeData* data)
{
    if (!data)
        return std::nullopt;
    const QByteArray bytes = data->data(QString::fromLatin1(TileMap::MimeType));
    constexpr qint64 framing = TileMap::StreamHeaderBytes + TileMap::StreamTrailerBytes;
    if (bytes.size() < framing)
        return std::nullopt;
    const qint64 rows = qFromBigEndian<qint32>(bytes.constData());
    const qint64 columns = qFromBigEndian<qint32>(bytes.constData() + 4);
    // The counts are held in 64 bits, so 65536 rows by 65536 columns give 4294967296 here and not
    // the 0 of a wrapped 32-bit product.
    if (rows < 1 || columns < 1 || rows * columns > Map::MaxCells)
        return std::nullopt;
    if (bytes.size() != framing + TileMap::CellRecordBytes * rows * columns)
        return std::nullopt;
    CellBlock block;
    block.rows = int(rows);
    block.columns = int(columns);
    block.tileSetId = QUuid::fromRfc4122(bytes.right(TileMap::StreamTrailerBytes));
    return block;
}

bool CellBlock::isOf(const TileSet* tiles) const
{
    return tiles && tileSetId == tiles->id();
}

} // namespace MapEditor
