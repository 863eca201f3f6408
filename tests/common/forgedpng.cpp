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
