#include "model/picturelimit.h"

#include <QDir>
#include <QImage>
#include <QImageReader>

namespace {

constexpr qint64 MegaByte = qint64(1) << 20;

// Whole megabytes, rounded up, so a picture just over the limit never reads
// as the limit itself.
qint64 megabytes(qint64 bytes)
{
    return (bytes + MegaByte - 1) / MegaByte;
}

} // namespace

qint64 PictureLimit::decodedBytes(QImageReader& reader)
{
    const QSize size = reader.size();
    if (!size.isValid())
        return 0;
    QImage::Format format = reader.imageFormat();
    if (format == QImage::Format_Invalid)
        format = QImage::Format_ARGB32;
    // Lines padded to 32 bits, as QImage lays them out.
    const qint64 bitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytesPerLine = ((qint64(size.width()) * bitsPerPixel + 31) >> 5) << 2;
    return bytesPerLine * size.height();
}

qint64 PictureLimit::limitBytes()
{
    return qint64(QImageReader::allocationLimit()) * MegaByte;
}

QString PictureLimit::refusal(QImageReader& reader)
{
    const qint64 limit = limitBytes();
    const qint64 needed = decodedBytes(reader);
    if (limit <= 0 || needed <= limit)
        return QString();
    const QSize size = reader.size();
    return tr("The image %1 is too large: its %2 x %3 pixels need %4 MB, more than the %5 MB a picture may "
              "take.")
        .arg(QDir::toNativeSeparators(reader.fileName()))
        .arg(size.width())
        .arg(size.height())
        .arg(megabytes(needed))
        .arg(megabytes(limit));
}
