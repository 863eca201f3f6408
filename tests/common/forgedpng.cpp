#include "common/forgedpng.h"

#include <QBuffer>
#include <QtEndian>

#include "common/checksum.h"

QByteArray pngAnnouncing(const QImage& picture, int width, int height)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Signature (8), chunk length (4), "IHDR" (4), then width and height;
    // the chunk's CRC covers its type and its 13 bytes of data.
    qToBigEndian<quint32>(quint32(width), bytes.data() + 16);
    qToBigEndian<quint32>(quint32(height), bytes.data() + 20);
    qToBigEndian<quint32>(crc32(bytes.mid(12, 17)), bytes.data() + 29);
    return bytes;
}

QByteArray pngWithChunk(const QByteArray& png, const QByteArray& type, const QByteArray& data)
{
    // Signature (8), then the header chunk: length, type, 13 bytes, CRC.
    constexpr int HeaderEnd = 8 + 25;
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(type + data), crc.data());
    return png.left(HeaderEnd) + chunk + crc + png.mid(HeaderEnd);
}
