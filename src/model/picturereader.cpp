#include "model/picturereader.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>

#include "model/picturelayout.h"
#include "model/picturelimit.h"

namespace {

// What a picture holds before the reader writes into it: every byte the
// pattern, or its complement. A pixel the reader leaves keeps the pattern
// in one read and the complement in another, so it differs in every byte;
// the pattern, a colour of alpha 0xA5 in 32 bits a pixel that no decoder
// writes into a picture without alpha, seldom stands for a real pixel.
enum class Fill { Zero, Pattern, Complement };

constexpr uchar Pattern = 0xA5;

int bytesPerPixel(const QImage& picture)
{
    return std::max(1, picture.depth() / 8);
}

QImage prepared(const QSize& size, QImage::Format format, Fill fill)
{
    if (format == QImage::Format_Invalid || size.isEmpty())
        return QImage();
    QImage picture(size, format);
    if (!picture.isNull())
        std::memset(picture.bits(), fill == Fill::Zero ? 0 : fill == Fill::Pattern ? Pattern : uchar(~Pattern),
                    size_t(picture.sizeInBytes()));
    return picture;
}

// Pixels of the line equal to the pattern's, counted without a branch so
// that the compiler may take many at once.
template<typename T>
int patternPixels(const uchar* line, int width)
{
    T value;
    std::memset(&value, Pattern, sizeof value);
    const T* pixels = reinterpret_cast<const T*>(line);
    int count = 0;
    for (int x = 0; x < width; ++x)
        count += pixels[x] == value;
    return count;
}

// Whether a pixel still holds the pattern: left by the reader, or written
// with that very value. Below 8 bits a pixel any value is the pattern's.
bool holdsPattern(const QImage& picture)
{
    int (*count)(const uchar*, int) = nullptr;
    switch (picture.depth()) {
    case 8:
        count = patternPixels<quint8>;
        break;
    case 16:
        count = patternPixels<quint16>;
        break;
    case 32:
        count = patternPixels<quint32>;
        break;
    case 64:
        count = patternPixels<quint64>;
        break;
    default:
        return true;
    }
    for (int y = 0; y < picture.height(); ++y)
        if (count(picture.constScanLine(y), picture.width()) > 0)
            return true;
    return false;
}

// The pixels of two pictures of one size and format compared, the bits a
// line pads its last byte with left out.
bool samePixels(const QImage& a, const QImage& b)
{
    const qint64 bits = qint64(a.width()) * a.depth();
    const size_t whole = size_t(bits / 8);
    const int rest = int(bits % 8);
    const uchar mask = a.format() == QImage::Format_MonoLSB ? uchar((1 << rest) - 1) : uchar(0xFF00 >> rest);
    for (int y = 0; y < a.height(); ++y) {
        const uchar* left = a.constScanLine(y);
        const uchar* right = b.constScanLine(y);
        if (std::memcmp(left, right, whole) != 0)
            return false;
        if (rest && ((left[whole] ^ right[whole]) & mask))
            return false;
    }
    return true;
}

// Every pixel outside `given` set to 0.
void clearAround(QImage& picture, const QRect& given)
{
    const QRect kept = given & picture.rect();
    const int pixel = bytesPerPixel(picture);
    for (int y = 0; y < picture.height(); ++y) {
        uchar* line = picture.scanLine(y);
        if (y < kept.top() || y > kept.bottom() || kept.isEmpty()) {
            std::memset(line, 0, size_t(picture.width()) * pixel);
            continue;
        }
        std::memset(line, 0, size_t(kept.left()) * pixel);
        std::memset(line + size_t(kept.right() + 1) * pixel, 0,
                    size_t(picture.width() - kept.right() - 1) * pixel);
    }
}

} // namespace

PictureReader::PictureReader(const QString& fileName)
    : _fileName(fileName)
    , _reader(fileName)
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
    // A file the reader would decode as another format than its content
    // shows (a .gif that is no GIF) is read by no structure checked here.
    const PictureLayout::Kind readerKind = PictureLayout::kindOfFormat(_reader.format());
    if (!layout.readable() || (readerKind != PictureLayout::Other && readerKind != layout.kind())) {
        refuseAsMisread();
        return;
    }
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
    _given = layout.givenRect();

    _message = PictureLimit::refusal(fileName, _size, _format);
    if (!_message.isEmpty()) {
        _refusal = TooLarge;
    } else if (!layout.whole()) {
        _refusal = CutShort;
        _message = tr("The image %1 is cut short: the file ends before all of its pixels.")
                       .arg(QDir::toNativeSeparators(fileName));
    } else {
        // The exact format the reader decodes to, for a picture it may
        // write into rather than allocate.
        _readFormat = PictureLimit::headerFormat(_reader);
    }
}

void PictureReader::refuseAsMisread()
{
    _size = QSize();
    _refusal = Misread;
    _message = tr("The image %1 cannot be read faithfully: the image reader would not give exactly the "
                  "pixels the file holds.")
                   .arg(QDir::toNativeSeparators(_fileName));
}

QImage PictureReader::read()
{
    if (_refusal != None)
        return QImage();
    // Most readers write into a picture of the size and format they decode
    // to when they are given one. Some leave pixels unset, damaged files or
    // not; those are found as the pattern, and only then is the file read
    // again over the complement to tell a pixel that holds the pattern's
    // value from one left unset. A run-length BMP skips pixels that are
    // meant to stay cleared.
    QImage picture = prepared(_size, _readFormat, _clearFirst ? Fill::Zero : Fill::Pattern);
    if (_clearFirst && picture.isNull())
        return QImage();
    const uchar* given = picture.constBits();
    // A failed read may still leave part of a picture behind; none of it is
    // kept.
    if (!_reader.read(&picture))
        return QImage();
    if (picture.size() != _size) {
        refuseAsMisread();
        return QImage();
    }
    const bool reused = given && picture.constBits() == given;
    if (_clearFirst && !reused)
        return QImage();
    if (reused && !_clearFirst && holdsPattern(picture)) {
        QImageReader again(_fileName);
        QImage second = prepared(_size, _readFormat, Fill::Complement);
        const uchar* secondGiven = second.constBits();
        if (!again.read(&second) || second.constBits() != secondGiven || !samePixels(picture, second)) {
            refuseAsMisread();
            return QImage();
        }
    }
    // Readers that allocate their picture themselves clear it first, but
    // for what a GIF's reader fills from memory.
    if (!_given.isNull())
        clearAround(picture, _given);
    return picture;
}
