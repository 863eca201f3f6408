#include "model/picturelimit.h"

#include <QDir>
#include <QImageReader>

#include <algorithm>

namespace {

constexpr qint64 MegaByte = qint64(1) << 20;

// The depth the reader checks its limit at: a palette, grey or one-bit
// picture counts as 32 bits a pixel all the same.
constexpr qint64 LeastCountedDepth = 32;

// Whole megabytes, rounded up, so a picture just over the limit never reads
// as the limit itself.
qint64 megabytes(qint64 bytes)
{
    return (bytes + MegaByte - 1) / MegaByte;
}

} // namespace

qint64 PictureLimit::decodedBytes(const QSize& size, QImage::Format format)
{
    if (size.isEmpty())
        return 0;
    const qint64 depth = format == QImage::Format_Invalid
        ? LeastCountedDepth
        : std::max<qint64>(QImage::toPixelFormat(format).bitsPerPixel(), LeastCountedDepth);
    // Lines padded to 32 bits, as QImage lays them out.
    const qint64 bytesPerLine = ((qint64(size.width()) * depth + 31) >> 5) << 2;
    return bytesPerLine * size.height();
}

qint64 PictureLimit::decodedBytes(QImageReader& reader)
{
    return decodedBytes(reader.size(), headerFormat(reader));
}

QImage::Format PictureLimit::headerFormat(QImageReader& reader)
{
    const int format = reader.imageFormat();
    return format > QImage::Format_Invalid && format < QImage::NImageFormats ? QImage::Format(format)
                                                                             : QImage::Format_Invalid;
}

qint64 PictureLimit::limitBytes()
{
    return qint64(QImageReader::allocationLimit()) * MegaByte;
}

QString PictureLimit::refusal(const QString& fileName, const QSize& size, QImage::Format format)
{
    const qint64 limit = limitBytes();
    const qint64 needed = decodedBytes(size, format);
    if (limit <= 0 || needed <= limit)
        return QString();
    return tr("The image %1 is too large: its %2 x %3 pixels need %4 MB, more than the %5 MB a picture may "
              "take.")
        .arg(QDir::toNativeSeparators(fileName))
        .arg(size.width())
        .arg(size.height())
        .arg(megabytes(needed))
        .arg(megabytes(limit));
}

QString PictureLimit::refusal(QImageReader& reader)
{
    return refusal(reader.fileName(), reader.size(), headerFormat(reader));
}
