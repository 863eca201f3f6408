/*
 * Turns clipboard and drag payloads into bytes and back with QDataStream. Each encoder writes its
 * fields in the order the matching decoder reads them, so the two must change together. Decoders
 * read into a local first and assign the outputs only on success, so a failure leaves the caller's
 * values untouched.
 */
#include "editors/canvas/payloads.h"

#include <QBuffer>
#include <QDataStream>

namespace Payloads {

QByteArray encodeCanvasRecord(const CanvasRecordHeader& header, const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    stream << header.reserved << header.imageType << header.paletteId;
    // The PNG is saved through the same buffer the stream wrote to, so it lands right after the
    // header's 4 + 4 + 16 = 24 bytes.
    if (!image.save(&buffer, "png"))
        return QByteArray();
    return data;
}

bool decodeCanvasRecord(const QByteArray& data, CanvasRecordHeader& header, QByteArray& png)
{
    QDataStream stream(data);
    CanvasRecordHeader read;
    stream >> read.reserved >> read.imageType >> read.paletteId;
    if (stream.status() != QDataStream::Ok || data.size() < CanvasRecordHeaderSize)
        return false;
    header = read;
    // Empty when data is exactly 24 bytes long.
    png = data.mid(CanvasRecordHeaderSize);
    return true;
}

QByteArray encodeTileDrag(const TileDrag& drag)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << drag.index << drag.paletteOffset;
    return data;
}

bool decodeTileDrag(const QByteArray& data, TileDrag& drag)
{
    QDataStream stream(data);
    TileDrag read;
    stream >> read.index >> read.paletteOffset;
    if (stream.status() != QDataStream::Ok)
        return false;
    drag = read;
    return true;
}

QByteArray encodeSpriteDrag(qint32 index)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << index;
    return data;
}

bool decodeSpriteDrag(const QByteArray& data, qint32& index)
{
    QDataStream stream(data);
    qint32 read = 0;
    stream >> read;
    if (stream.status() != QDataStream::Ok)
        return false;
    index = read;
    return true;
}

} // namespace Payloads
