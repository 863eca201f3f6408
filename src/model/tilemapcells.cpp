// Tile map: the cell stream of the clipboard and the project file, and the
// paste of copied cells.
#include "model/tilemap.h"

#include <QHash>
#include <QMimeData>
#include <QtDebug>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>

#include "model/tile.h"
#include "model/tileset.h"

namespace {

// The largest stream this program writes or reads: one that a QByteArray of
// int size can hold. Counts that promise more cells than that cannot come from
// a real map.
constexpr qint64 MaxStreamBytes = INT_MAX;

qint64 streamBytes(qint64 records)
{
    return TileMap::StreamHeaderBytes + TileMap::CellRecordBytes * records + TileMap::StreamTrailerBytes;
}

// Whether a block of rows x columns cells (each at most INT_MAX) needs a
// longer stream than the largest one.
bool tooLarge(qint64 rows, qint64 columns)
{
    return rows > 0 && columns > 0
        && rows * columns > (MaxStreamBytes - streamBytes(0)) / TileMap::CellRecordBytes;
}

} // namespace

char* TileMap::writeCellRecord(char* out, const TileData& cell, qint32 number)
{
    // Built whole and stored at once: the compiler keeps it in registers.
    char record[TileMap::CellRecordBytes];
    qToBigEndian<qint32>(number, record);
    record[4] = cell.visible ? 1 : 0;
    qToBigEndian<qint32>(cell.paletteOffset, record + 5);
    record[9] = cell.rotate ? 1 : 0;
    record[10] = cell.flip ? 1 : 0;
    record[11] = cell.mirror ? 1 : 0;
    std::memcpy(out, record, sizeof record);
    return out + TileMap::CellRecordBytes;
}

QByteArray TileMap::cellData(const QRect& area) const
{
    return cellData(_cells, numbers(), _width, _tiles ? _tiles->id() : QUuid(), area);
}

QByteArray TileMap::cellData(const Rows& cells, const QList<qint32>& numbers, int width, const QUuid& tileSetId,
                             const QRect& area)
{
    const qint64 rows = qint64(area.bottom()) - area.top() + 1;
    const qint64 columns = qint64(area.right()) - area.left() + 1;
    if (rows > INT_MAX || columns > INT_MAX || rows < INT_MIN || columns < INT_MIN)
        return QByteArray();
    if (tooLarge(rows, columns)) {
        qWarning() << "Map cell stream too large:" << rows << "x" << columns << "cells";
        return QByteArray();
    }
    const qint64 records = rows > 0 && columns > 0 ? rows * columns : 0;
    QByteArray bytes(streamBytes(records), Qt::Uninitialized);
    char* out = bytes.data();
    qToBigEndian<qint32>(qint32(rows), out);
    qToBigEndian<qint32>(qint32(columns), out + 4);
    out += StreamHeaderBytes;
    if (records > 0) {
        static const TileData zero;
        for (qint64 y = area.top(); y <= area.bottom(); ++y) {
            const QList<TileData>* row = y >= 0 && y < cells.size() ? &cells.at(y) : nullptr;
            // Cells of the row inside the map, written without a test each.
            const qint64 end
                = row ? std::min<qint64>(std::min<qint64>(width, row->size()), qint64(area.right()) + 1) : 0;
            const qint64 first = std::max<qint64>(area.left(), 0);
            qint64 x = area.left();
            for (; x < std::min<qint64>(first, qint64(area.right()) + 1); ++x)
                out = writeCellRecord(out, zero, 0);
            if (row && x < end) {
                const TileData* cell = row->constData();
                const qint64 line = y * qint64(width);
                for (; x < end; ++x) {
                    const qint64 at = line + x;
                    out = writeCellRecord(out, cell[x], at < numbers.size() ? numbers.at(at) : 0);
                }
            }
            for (; x <= area.right(); ++x)
                out = writeCellRecord(out, zero, 0);
        }
    }
    const QByteArray id = tileSetId.toRfc4122();
    std::memcpy(out, id.constData(), StreamTrailerBytes);
    return bytes;
}

namespace {

// Keys are only given within one run of the program.
const QUuid& runId()
{
    static const QUuid id = QUuid::createUuid();
    return id;
}

constexpr int KeysHeaderBytes = 32;
// A tile on the clipboard: its key and its 8x8 pixel indexes.
constexpr int TilePixelBytes = 64;
constexpr int KeyedTileBytes = 4 + TilePixelBytes;

void appendPixels(QByteArray& bytes, const QImage& image)
{
    // A tile's picture is 8x8 indexes a byte each: its rows as they lie.
    if (image.format() == QImage::Format_Indexed8 && image.width() >= 8 && image.height() >= 8) {
        for (int y = 0; y < 8; ++y)
            bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), 8);
        return;
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            bytes.append(char(x < image.width() && y < image.height() ? image.pixelIndex(x, y) : 0));
    }
}

// The key of the tile each number of the copied tile set named: the key
// itself where this set knows it (copied in this run; a deleted tile's
// cells show its stand-in until it is back), else the tile showing the
// copied pixels, the one at that number first (copied before the project
// was opened again), else the first tile, as for a tile deleted.
QList<quint32> copiedKeys(const TileSet& tiles, const QByteArray& bytes)
{
    const bool thisRun = QUuid::fromRfc4122(bytes.first(16)) == runId();
    const qsizetype count = (bytes.size() - KeysHeaderBytes) / KeyedTileBytes;
    QList<quint32> keys(count, tiles.tileCount() > 0 ? tiles.tile(0)->key() : 0);
    QList<QByteArray> pictures;
    QHash<QByteArray, quint32> firstShowing;
    for (qsizetype number = 0; number < count; ++number) {
        const char* tile = bytes.constData() + KeysHeaderBytes + number * KeyedTileBytes;
        const quint32 key = qFromLittleEndian<quint32>(tile);
        if (thisRun && (tiles.placeOf(key) >= 0 || tiles.hiddenTile(key))) {
            keys[number] = key;
            continue;
        }
        // The set's pictures, read once for every copied tile, with the
        // first tile showing each.
        if (pictures.isEmpty() && tiles.tileCount() > 0) {
            pictures.reserve(tiles.tileCount());
            for (const Tile* other : tiles.tiles()) {
                QByteArray picture;
                picture.reserve(TilePixelBytes);
                appendPixels(picture, *other->image());
                if (!firstShowing.contains(picture))
                    firstShowing.insert(picture, other->key());
                pictures.append(picture);
            }
        }
        const QByteArray pixels = QByteArray::fromRawData(tile + 4, TilePixelBytes);
        if (number < pictures.size() && pictures.at(number) == pixels)
            keys[number] = tiles.tile(int(number))->key();
        else
            keys[number] = firstShowing.value(pixels, keys.at(number));
    }
    return keys;
}

} // namespace

QByteArray TileMap::tileKeyData() const
{
    const TileSet* tiles = tileSet();
    if (!tiles)
        return {};
    QByteArray bytes = runId().toRfc4122() + tiles->id().toRfc4122();
    bytes.reserve(KeysHeaderBytes + tiles->tileCount() * KeyedTileBytes);
    for (const Tile* tile : tiles->tiles()) {
        char word[4];
        qToLittleEndian(tile->key(), word);
        bytes.append(word, 4);
        appendPixels(bytes, *tile->image());
    }
    return bytes;
}

void TileMap::paste(const QPoint& position, const QMimeData* data)
{
    if (!data)
        return;
    const QByteArray bytes = data->data(QString::fromLatin1(MimeType));
    if (bytes.isEmpty())
        return;
    // The tiles the numbers named when copied, where they were copied from
    // this tile set.
    QList<quint32> copied;
    const QByteArray keyBytes = data->data(QString::fromLatin1(KeysMimeType));
    if (const TileSet* tiles = tileSet(); tiles && keyBytes.size() >= KeysHeaderBytes
        && (keyBytes.size() - KeysHeaderBytes) % KeyedTileBytes == 0
        && QUuid::fromRfc4122(keyBytes.mid(16, 16)) == tiles->id())
        copied = copiedKeys(*tiles, keyBytes);
    const qint64 rows = recordInt32(bytes, 0);
    const qint64 columns = recordInt32(bytes, 4);
    if (rows < 1 || columns < 1) {
        dropImage();
        return;
    }
    if (tooLarge(rows, columns)) {
        qWarning() << "Map cell stream refused:" << rows << "x" << columns << "cells";
        return;
    }
    _numbered = false;
    // Only the records whose cells lie in the map are read; a record past the
    // end of the data reads as a zero record. The work is bounded by the part
    // of the block inside the map, whatever the counts say.
    const qint64 firstRow = std::max<qint64>(0, -qint64(position.y()));
    const qint64 endRow = std::min<qint64>(rows, qint64(_height) - position.y());
    const qint64 firstColumn = std::max<qint64>(0, -qint64(position.x()));
    const qint64 endColumn = std::min<qint64>(columns, qint64(_width) - position.x());
    for (qint64 r = firstRow; r < endRow; ++r) {
        if (position.y() + r >= _cells.size())
            break;
        QList<TileData>& row = _cells[qsizetype(position.y() + r)];
        for (qint64 c = firstColumn; c < endColumn; ++c) {
            const qint64 x = position.x() + c;
            if (x >= row.size())
                break;
            TileData cell;
            const qint32 number
                = readCellRecord(bytes, StreamHeaderBytes + (r * columns + c) * CellRecordBytes, cell);
            if (number >= 0 && number < copied.size() && copied.at(number) != 0)
                cell.key = copied.at(number);
            else
                cell = withTile(cell, number);
            row[qsizetype(x)] = cell;
        }
    }
    dropImage();
}
