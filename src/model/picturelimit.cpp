#include "model/picturelimit.h"

#include <QDir>
#include <QImageReader>

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 MegaByte = qint64(1) << 20;

// The depth the reader checks its limit at: a palette, grey or one-bit
// picture counts as 32 bits a pixel all the same.
constexpr qint64 LeastCountedDepth = 32;

// Bytes of a line, padded to 32 bits as QImage lays them out: at most
// 2^31 pixels of 64 bits, 2^34 bytes.
qint64 lineBytes(const QSize& size, QImage::Format format)
{
    const qint64 depth = format == QImage::Format_Invalid
        ? LeastCountedDepth
        : std::max<qint64>(QImage::toPixelFormat(format).bitsPerPixel(), LeastCountedDepth);
    return ((qint64(size.width()) * depth + 31) >> 5) << 2;
}

// Whole megabytes, rounded up, so a picture just over the limit never reads
// as the limit itself. Counted a line's whole megabytes and its rest apart,
// so that no product passes 2^51 at any size.
qint64 megabytes(const QSize& size, QImage::Format format)
{
    const qint64 line = lineBytes(size, format);
    const qint64 rest = (line % MegaByte) * size.height();
    return (line / MegaByte) * size.height() + rest / MegaByte + (rest % MegaByte ? 1 : 0);
}

} // namespace

qint64 PictureLimit::decodedBytes(const QSize& size, QImage::Format format)
{
    if (size.isEmpty())
        return 0;
    // Saturated where the product would pass what a qint64 holds: no limit
    // comes near it.
    const qint64 line = lineBytes(size, format);
    if (line > std::numeric_limits<qint64>::max() / size.height())
        return std::numeric_limits<qint64>::max();
    return line * size.height();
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
        .arg(megabytes(size, format))
        .arg(limit / MegaByte);
}

QString PictureLimit::refusal(QImageReader& reader)
{
    return refusal(reader.fileName(), reader.size(), headerFormat(reader));
}
