#include "model/picturereader.h"

#include <QDir>
#include <QFile>

#include "model/picturelayout.h"
#include "model/picturelimit.h"

PictureReader::PictureReader(const QString& fileName)
    : _reader(fileName)
{
    // The whole file, without a copy where it can be mapped.
    QFile file(fileName);
    QByteArray copy;
    QByteArrayView bytes;
    if (file.open(QIODevice::ReadOnly)) {
        const qint64 size = file.size();
        if (const uchar* mapped = size > 0 ? file.map(0, size) : nullptr) {
            bytes = QByteArrayView(mapped, size);
        } else {
            copy = file.read(size);
            bytes = copy;
        }
    }
    const bool bitmap = PictureLayout::kindOf(bytes) == PictureLayout::Xbm;
    const PictureLayout layout = PictureLayout::of(bytes, bitmap ? _reader.size() : QSize());
    // The reader's header is asked only where the structure does not tell,
    // and never that of a PNG cut inside its header, which only fills the
    // log with the decoder's complaints.
    if (layout.decodedSize().isValid()) {
        _size = layout.decodedSize();
        _format = layout.decodedFormat();
    } else if (layout.kind() != PictureLayout::Png) {
        _size = _reader.size();
        _format = PictureLimit::headerFormat(_reader);
    }
    _clearFirst = layout.skipsPixels();

    _message = PictureLimit::refusal(fileName, _size, _format);
    if (!_message.isEmpty()) {
        _refusal = TooLarge;
    } else if (!layout.whole()) {
        _refusal = CutShort;
        _message = tr("The image %1 is cut short: the file ends before all of its pixels.")
                       .arg(QDir::toNativeSeparators(fileName));
    }
}

QImage PictureReader::read()
{
    if (_refusal != None)
        return QImage();
    QImage picture;
    if (_clearFirst) {
        if (_format == QImage::Format_Invalid)
            return QImage();
        picture = QImage(_size, _format);
        if (picture.isNull())
            return QImage();
        picture.fill(0);
    }
    const uchar* cleared = picture.constBits();
    // A failed read may still leave part of a picture behind; none of it is
    // kept.
    if (!_reader.read(&picture))
        return QImage();
    // The reader writes into a picture of the size and format it decodes;
    // one it allocated afresh would hold the skipped pixels as the memory
    // was.
    if (_clearFirst && picture.constBits() != cleared)
        return QImage();
    return picture;
}
