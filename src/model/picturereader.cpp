#include "model/picturereader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "model/picturelayout.h"
#include "model/picturelimit.h"
#include "model/rawpicture.h"

namespace {

// What a picture holds before the reader writes into it: every byte one
// value. A pixel the reader leaves keeps it in one read and its complement in
// another, so it differs in every byte. The value is one no decoder writes
// into the picture, or seldom: 0 in a 32-bit picture without alpha, whose
// every written pixel is opaque, and which comes already cleared from the
// system at no cost; else 0xA5, alpha 0xA5 in 32 bits a pixel.
constexpr uchar Pattern = 0xA5;

// Files up to this size are read whole.
constexpr qint64 ReadWholeBytes = 64 * 1024;
// Of a larger file, the first bytes kept, which name a format's variant.
constexpr qint64 HeadBytes = 16;

bool opaque32(QImage::Format format)
{
    return format == QImage::Format_RGB32;
}

// The byte a picture of this format is filled with for a check.
uchar fillFor(QImage::Format format)
{
    return opaque32(format) ? 0 : Pattern;
}

int bytesPerPixel(const QImage& picture)
{
    return std::max(1, picture.depth() / 8);
}

QImage prepared(const QSize& size, QImage::Format format, uchar fill)
{
    if (format == QImage::Format_Invalid || size.isEmpty())
        return QImage();
    if (fill == 0) {
        // A large cleared allocation is mapped, not written: the decoder
        // pays for the pages as it would in a picture of its own.
        const int depth = QImage::toPixelFormat(format).bitsPerPixel();
        const qsizetype bytesPerLine = ((qsizetype(size.width()) * depth + 31) >> 5) << 2;
        void* data = std::calloc(size_t(bytesPerLine), size_t(size.height()));
        if (!data)
            return QImage();
        return QImage(
            static_cast<uchar*>(data), size.width(), size.height(), bytesPerLine, format,
            [](void* bytes) { std::free(bytes); }, data);
    }
    QImage picture(size, format);
    if (!picture.isNull())
        std::memset(picture.bits(), fill, size_t(picture.sizeInBytes()));
    return picture;
}

// The bytes of a line that hold its pixels, without the padding to 32 bits
// after them, which no reader writes.
qsizetype pixelBytes(const QImage& picture)
{
    return (qsizetype(picture.width()) * picture.depth() + 7) / 8;
}

// Four bytes written at both ends of every line, where a reader that
// writes each line whole, or leaves it, writes them too. In an opaque
// 32-bit picture 0, a pixel no such reader writes; else bytes a written
// line holds at both of its ends seldom, and only where one line matches
// the file's content byte for byte.
using Mark = std::array<uchar, 4>;

Mark markFor(QImage::Format format)
{
    return opaque32(format) ? Mark { 0, 0, 0, 0 } : Mark { Pattern, uchar(~Pattern), 0xC3, 0x3C };
}

Mark complement(Mark mark)
{
    for (uchar& byte : mark)
        byte = uchar(~byte);
    return mark;
}

// The ends of a line: its first and last bytes, as many as the mark has
// and the line holds.
size_t markLength(const QImage& picture)
{
    return size_t(std::min<qsizetype>(qsizetype(std::tuple_size_v<Mark>), pixelBytes(picture)));
}

// A picture whose every line holds the mark at both ends. Below 32 bits a
// pixel it is cleared first: the padding after a line's pixels, which the
// reader never writes, and a line that a reader left but then corrected
// as values out of its range (its marks with them) hold no leftover
// memory. At 32 bits and more a line has no padding, and a reader that
// writes lines whole leaves no other byte unset.
QImage marked(const QSize& size, QImage::Format format, const Mark& mark)
{
    if (format == QImage::Format_Invalid || size.isEmpty())
        return QImage();
    QImage picture = QImage::toPixelFormat(format).bitsPerPixel() < 32 ? prepared(size, format, 0)
                                                                       : QImage(size, format);
    if (picture.isNull())
        return picture;
    const size_t length = markLength(picture);
    const size_t tail = size_t(pixelBytes(picture)) - length;
    for (int y = 0; y < picture.height(); ++y) {
        uchar* line = picture.scanLine(y);
        std::memcpy(line, mark.data(), length);
        std::memcpy(line + tail, mark.data(), length);
    }
    return picture;
}

// Whether a line may be unwritten: either end of it still holds the mark.
// A line the reader left has both, and so has every line after the one it
// stopped in, but for the last line it writes, the first or the last of the
// picture: that one still holds at least the mark's last byte.
bool endsHoldMark(const QImage& picture, const Mark& mark)
{
    const size_t length = markLength(picture);
    const size_t last = size_t(pixelBytes(picture)) - 1;
    const size_t tail = last + 1 - length;
    const uchar lastByte = mark[length - 1];
    if (picture.constScanLine(0)[last] == lastByte
        || picture.constScanLine(picture.height() - 1)[last] == lastByte)
        return true;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* line = picture.constScanLine(y);
        if (std::memcmp(line, mark.data(), length) == 0 || std::memcmp(line + tail, mark.data(), length) == 0)
            return true;
    }
    return false;
}

// Pixels of the line whose every byte is the fill, counted without a branch
// so that the compiler may take many at once.
template<typename T> int filledPixels(const uchar* line, int width, uchar fill)
{
    T value;
    std::memset(&value, fill, sizeof value);
    const T* pixels = reinterpret_cast<const T*>(line);
    int count = 0;
    for (int x = 0; x < width; ++x)
        count += pixels[x] == value;
    return count;
}

// Whether a pixel still holds the fill: left by the reader, or written with
// that very value. Below 8 bits a pixel any value is the fill's.
bool holdsFill(const QImage& picture, uchar fill)
{
    int (*count)(const uchar*, int, uchar) = nullptr;
    switch (picture.depth()) {
    case 8:
        // A byte a pixel: the C library's search is quicker than any count.
        for (int y = 0; y < picture.height(); ++y)
            if (std::memchr(picture.constScanLine(y), fill, size_t(picture.width())))
                return true;
        return false;
    case 16:
        count = filledPixels<quint16>;
        break;
    case 32:
        count = filledPixels<quint32>;
        break;
    case 64:
        count = filledPixels<quint64>;
        break;
    default:
        return true;
    }
    for (int y = 0; y < picture.height(); ++y)
        if (count(picture.constScanLine(y), picture.width(), fill) > 0)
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
{
    _file.setFileName(fileName);
    const bool open = _file.open(QIODevice::ReadOnly);
    PictureLayout layout = open ? layoutOfFile() : PictureLayout::of(_bytes);
    const QByteArrayView bytes = _bytes;
    // A kind followed here is read as what its content shows, whatever the
    // file's name says: the reader is told the format, so that it neither
    // takes another by the name nor probes every plugin for one.
    const QByteArray format = PictureLayout::formatName(layout.kind(), bytes);
    if (!open) {
        _reader.setFileName(fileName);
    } else if (!format.isEmpty() && _allInMemory) {
        // Such a file, all of it in memory already, is read from there
        // rather than from the file once more.
        _inMemory.setData(QByteArray::fromRawData(bytes.data(), bytes.size()));
        _inMemory.open(QIODevice::ReadOnly);
        _reader.setDevice(&_inMemory);
    } else {
        // Any other is read through the same handle rather than opened
        // again; the reader takes the file's suffix from it alike.
        _file.seek(0);
        _reader.setDevice(&_file);
    }
    if (!format.isEmpty())
        _reader.setFormat(format);
    // An X bitmap's header in a form not followed here is read as the
    // reader announces it.
    if (layout.kind() == PictureLayout::Xbm && !layout.decodedSize().isValid())
        layout = PictureLayout::of(bytes, _reader.size());
    // Content of no kind followed here named as a GIF: the reader the name
    // picks decodes it as one all the same, whatever it is, and as it looks
    // into it allocates and clears the screen it announces. Refused as that
    // reader's misreading without a question to it.
    if (open && layout.kind() == PictureLayout::Other
        && PictureLayout::kindOfFormat(QFileInfo(fileName).suffix().toLatin1()) == PictureLayout::Gif) {
        refuseAsMisread();
        return;
    }
    // Content of no kind followed here that the reader would still decode
    // as one of them is read by no structure checked here.
    const bool followed = layout.kind() != PictureLayout::Other
        || PictureLayout::kindOfFormat(_reader.format()) == PictureLayout::Other;
    if (!layout.readable() || !followed) {
        refuseAsMisread();
        return;
    }
    if (layout.holdsNoPicture()) {
        _refusal = NoPicture;
        _message = tr("The image %1 holds no picture: the file lists none.")
                       .arg(QDir::toNativeSeparators(fileName));
        return;
    }
    // Pixels the file holds as they are, or an X bitmap's values, make the
    // picture with no question to the reader: the layout gives its size and
    // format as the reader's header would.
    _pixels = layout.pixels();
    const bool made = _pixels.form != PictureLayout::Pixels::None;
    // The reader's header is asked only where the structure does not tell,
    // and never that of a PNG cut inside its header, which only fills the
    // log with the decoder's complaints.
    if (layout.decodedSize().isValid()) {
        _size = layout.decodedSize();
        _format = layout.decodedFormat();
    } else if (made) {
        _size = _pixels.size;
        _format = _pixels.format;
    } else if (layout.kind() != PictureLayout::Png) {
        _size = _reader.size();
        _format = PictureLimit::headerFormat(_reader);
    }
    _clearFirst = layout.skipsPixels();
    _givesPart = layout.givesPart();
    _given = layout.givenRect();
    _allocatesItself = layout.readerSetsEveryPixel();
    _wholeLines = layout.readerWritesWholeLines();
    // The icon reader decodes a PNG entry into a picture of its own, which
    // no check could see into; the entry is read here as the PNG it is.
    if (layout.pngLength() > 0)
        _png = QByteArray::fromRawData(bytes.data() + layout.pngStart(), layout.pngLength());

    _message = PictureLimit::refusal(fileName, _size, _format);
    if (!_message.isEmpty()) {
        _refusal = TooLarge;
    } else if (!layout.whole()) {
        _refusal = CutShort;
        _message = tr("The image %1 is cut short: the file ends before all of its pixels.")
                       .arg(QDir::toNativeSeparators(fileName));
    } else if (layout.damaged()) {
        refuseAsDamaged(tr("The image %1 is damaged: its data cannot give all of the pixels its header "
                           "announces."));
    } else if (!made && !_allocatesItself) {
        // The exact format the reader decodes to, for a picture it may
        // write into rather than allocate.
        if (!_png.isEmpty()) {
            _pngBuffer.setData(_png);
            _pngBuffer.open(QIODevice::ReadOnly);
            _reader.setDevice(&_pngBuffer);
            _reader.setFormat("png");
        }
        // A PNG's size, which its structure gave, is the reader's only once
        // it has read and accepted the header itself: no picture of that
        // size is made for a header it refuses (a field out of range, a
        // failed check).
        const bool png = layout.kind() == PictureLayout::Png || !_png.isEmpty();
        if (png && _reader.size() != _size) {
            refuseAsDamaged(tr("The image %1 is damaged: the image reader does not accept its header."));
            return;
        }
        _readFormat = PictureLimit::headerFormat(_reader);
        // A header that names no format (an X pixmap's of many colours)
        // gets the one most such pictures decode to: one of them is read
        // once, into it, rather than once into a picture the reader
        // allocates and again into one of that picture's format.
        if (_readFormat == QImage::Format_Invalid)
            _readFormat = QImage::Format_RGB32;
    }
}

PictureLayout PictureReader::layoutOfFile()
{
    // A small file is read whole. A larger one is followed through the
    // file, a window at a time, and read whole only where its layout needs
    // all of it at once, or its reader is checked by nothing after its
    // read.
    const qint64 size = _file.size();
    if (size <= ReadWholeBytes) {
        _copy = _file.read(size);
        _bytes = _copy;
        _allInMemory = true;
        return PictureLayout::of(_bytes);
    }
    const PictureLayout layout = PictureLayout::of(&_file);
    // A reader that leaves pixels cleared where it skips them (a run-length
    // BMP's the layout did not decode itself), or allocates its picture
    // itself, is checked by nothing after its read: it reads the very bytes
    // the layout was found in, read once into memory, so that a file
    // changed or cut by another program in between cannot bring a part it
    // did not give.
    const bool made = layout.pixels().form != PictureLayout::Pixels::None;
    const bool readOnce = !made && (layout.skipsPixels() || layout.readerSetsEveryPixel());
    if (!readOnce && !layout.needsWholeFile()) {
        // Its first bytes, which name a format's variant.
        _file.seek(0);
        _copy = _file.read(HeadBytes);
        _bytes = _copy;
        return layout;
    }
    // Content of no kind known from its first bytes may still be an X
    // bitmap after long comments: only as much of it is looked at as tells,
    // through a mapping, which costs no page past those. Any other is read,
    // not mapped, for its layout to take all of it: a mapping's pages fault
    // in one by one, at a cost that grows with the machine's load where a
    // read's does not, and a file cut by another program while it is
    // mapped ends this process.
    _allInMemory = true;
    if (layout.kind() == PictureLayout::Other) {
        if (const uchar* mapped = _file.map(0, size)) {
            const QByteArrayView bytes(mapped, size);
            if (PictureLayout::kindOf(bytes) == PictureLayout::Other) {
                _bytes = bytes;
                return PictureLayout::of(_bytes);
            }
        }
    }
    _file.seek(0);
    _copy = _file.read(size);
    _bytes = _copy;
    return PictureLayout::of(_bytes);
}

void PictureReader::refuseAsMisread()
{
    _size = QSize();
    _refusal = Misread;
    _message = tr("The image %1 cannot be read faithfully: the image reader would not give exactly the "
                  "pixels the file holds.")
                   .arg(QDir::toNativeSeparators(_fileName));
}

void PictureReader::refuseAsDamaged(const QString& message)
{
    _size = QSize();
    _refusal = Damaged;
    _message = message.arg(QDir::toNativeSeparators(_fileName));
}

bool PictureReader::readInto(QImage* picture, bool first)
{
    if (first)
        return _reader.read(picture);
    // Read as the first read was, whatever the file's name says: from the
    // same bytes in memory, or else from the file.
    QBuffer bytes;
    QImageReader again;
    if (!_png.isEmpty() || _inMemory.isOpen()) {
        bytes.setData(_png.isEmpty() ? _inMemory.data() : _png);
        bytes.open(QIODevice::ReadOnly);
        again.setDevice(&bytes);
    } else {
        again.setFileName(_fileName);
    }
    again.setFormat(_reader.format());
    return again.read(picture);
}

QImage PictureReader::read()
{
    if (_refusal != None)
        return QImage();
    // Where the file holds the pixels as they are, the reader's picture is
    // made here from them, every pixel set from the file. An X bitmap's
    // picture is made from its values as the file writes them, where the
    // reader would split a value between two of its reads of a long line,
    // or take one written before the opening brace.
    if (_pixels.form == PictureLayout::Pixels::Raw && _file.isOpen()) {
        // Read from the file as the reader reads it, rather than through
        // its mapping, page after page.
        return RawPicture::read(&_file, _pixels);
    }
    if (_pixels.form != PictureLayout::Pixels::None) {
        const QImage picture = RawPicture::of(_bytes, _pixels);
        // An X bitmap's picture, made with its layout, is let go here, so
        // that the caller's is its only copy and changes without another.
        _pixels.picture = QImage();
        return picture;
    }
    // Most readers write into a picture of the size and format they decode
    // to when they are given one. Some leave pixels unset, damaged files or
    // not; those are found as the fill, and only then is the file read
    // again over its complement to tell a pixel that holds the fill's value
    // from one left unset. A run-length BMP skips pixels that are meant to
    // stay cleared. Where the reader writes each line whole or leaves it,
    // only the ends of a line tell, marked rather than every pixel filled.
    const bool marksOnly = _wholeLines && !_clearFirst;
    const uchar fill = _clearFirst ? 0 : fillFor(_readFormat);
    const Mark mark = markFor(_readFormat);
    // A reader that always allocates its picture itself is given none: it
    // would never write into one, which would only cost its pages.
    QImage picture;
    if (!_allocatesItself)
        picture = marksOnly ? marked(_size, _readFormat, mark) : prepared(_size, _readFormat, fill);
    if (_clearFirst && picture.isNull())
        return QImage();
    const uchar* given = picture.constBits();
    // A failed read may still leave part of a picture behind; none of it is
    // kept.
    if (!readInto(&picture, !_readAgain))
        return QImage();
    if (picture.size() != _size) {
        refuseAsMisread();
        return QImage();
    }
    const bool reused = given && picture.constBits() == given;
    if (_clearFirst && !reused)
        return QImage();
    // A picture the reader allocated itself passes only where its reader
    // is known to set every pixel of it. One made in another format than
    // its header named (an X pixmap's, which it knows only once it has read
    // the colours; a 32-bit BMP's with an alpha mask) is read once more into
    // a prepared picture of that format, and checked as any other.
    if (!reused && !_allocatesItself) {
        if (!_readAgain && picture.format() != _readFormat) {
            _readAgain = true;
            _readFormat = picture.format();
            return read();
        }
        refuseAsMisread();
        return QImage();
    }
    if (reused && !_clearFirst && (marksOnly ? endsHoldMark(picture, mark) : holdsFill(picture, fill))) {
        QImage second = marksOnly ? marked(_size, _readFormat, complement(mark))
                                  : prepared(_size, _readFormat, uchar(~fill));
        const uchar* secondGiven = second.constBits();
        if (!readInto(&second, false) || second.constBits() != secondGiven || !samePixels(picture, second)) {
            refuseAsMisread();
            return QImage();
        }
    }
    // Readers that allocate their picture themselves clear it first, but
    // for what a GIF's reader fills from memory: all of the picture where
    // the frame it gives is of no pixel.
    if (_givesPart)
        clearAround(picture, _given);
    return picture;
}
