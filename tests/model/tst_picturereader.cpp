#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

#include "common/forgedpng.h"
#include "common/gifcodes.h"
#include "common/picturefixture.h"
#include "common/testfiles.h"
#include "model/picturelayout.h"
#include "model/picturereader.h"

Q_DECLARE_METATYPE(PictureFixture)

#if defined(__SANITIZE_ADDRESS__)
#define PICTURE_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PICTURE_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// Given as the first argument, makes the program read the picture files
// that follow and write what each read gave to its standard output.
constexpr char ReadPicturesArgument[] = "--read-pictures";
// Given as the first argument, makes the program read the one picture file
// that follows and write how far that took its peak memory up, in kB, and
// the refusal.
constexpr char PeakGrowthArgument[] = "--peak-growth";

// What a child process made of each file: the refusal, its message and the
// picture, in the order of the files.
struct Read
{
    int refusal = 0;
    QString message;
    QImage picture;
};

int readPictures(const QStringList& files)
{
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    QDataStream stream(&out);
    // A fresh allocation's first byte, which tells that the fill holds.
    const std::unique_ptr<uchar[]> fresh(new uchar[64]);
    stream << int(fresh[0]);
    for (const QString& file : files) {
        PictureReader reader(file);
        const QImage picture = reader.read();
        stream << int(reader.refusal()) << reader.message() << picture;
    }
    return 0;
}

long peakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int readWithPeak(const QString& file)
{
    const long before = peakKilobytes();
    PictureReader reader(file);
    const QImage picture = reader.read();
    std::printf("%ld %d\n", peakKilobytes() - before, int(reader.refusal()));
    return picture.isNull() ? 0 : 1;
}

QString suffixOf(const QByteArray& bytes)
{
    switch (PictureLayout::of(bytes, QSize()).kind()) {
    case PictureLayout::Png:
        return ".png";
    case PictureLayout::Bmp:
        return ".bmp";
    case PictureLayout::Gif:
        return ".gif";
    case PictureLayout::Jpeg:
        return ".jpg";
    case PictureLayout::Icon:
        return ".ico";
    case PictureLayout::Pnm:
        return ".ppm";
    case PictureLayout::Xbm:
        return ".xbm";
    case PictureLayout::Other:
        break;
    }
    return ".dat";
}

// A random X bitmap and the picture its values give: its values written in
// either case, any white space between them, on lines of any length (the
// reader reads a line 299 bytes at a time), and now and then a comment
// before the header, with a brace and a value or of the // kind, a 0x in a
// comment before the opening brace or among the values, a value whose
// digits are none, or the file cut before its end.
std::pair<QByteArray, QImage> randomXbm(QRandomGenerator& random)
{
    const int width = 1 + random.bounded(40);
    const int height = 1 + random.bounded(30);
    QImage picture(width, height, QImage::Format_MonoLSB);
    picture.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    const QList<QByteArray> leading = { "/* {0x33, 0x44} */\n", "// 0x21 {\n" };
    QByteArray bytes = random.bounded(8) == 0 ? leading.at(random.bounded(int(leading.size()))) : QByteArray();
    bytes += QStringLiteral("#define a_width %1\n#define a_height %2\n").arg(width).arg(height).toLatin1();
    if (random.bounded(10) == 0)
        bytes += "/* 0x5a */\n";
    bytes += "static unsigned char a_bits[] = {\n";
    // All on one line in some files.
    const QList<QByteArray> separators = random.bounded(4) == 0
        ? QList<QByteArray> { ",", ", ", ",\t", ",      " }
        : QList<QByteArray> { ",", ", ", ",\n", ",\n   ", ",\t", ",      " };
    const int lineBytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < lineBytes; ++x) {
            const uchar value = uchar(random.bounded(256));
            picture.scanLine(y)[x] = value;
            QByteArray digits = QByteArray::number(value, 16).rightJustified(2, '0');
            if (random.bounded(2))
                digits = digits.toUpper();
            if (random.bounded(300) == 0)
                digits[1] = 'g';
            bytes += "0x" + digits + separators.at(random.bounded(int(separators.size())));
            if (random.bounded(100) == 0)
                bytes += "/* 0x5a, */ ";
        }
    }
    bytes += "};\n";
    if (random.bounded(20) == 0)
        bytes.chop(random.bounded(int(bytes.size())));
    return { bytes, picture.convertToFormat(QImage::Format_ARGB32) };
}

// Where two layouts differ in anything they tell; empty where they do not.
QString layoutDifference(const PictureLayout& expected, const PictureLayout& actual)
{
    const PictureLayout::Pixels& a = expected.pixels();
    const PictureLayout::Pixels& b = actual.pixels();
    const QList<std::pair<const char*, bool>> fields = {
        { "kind", expected.kind() == actual.kind() },
        { "size", expected.decodedSize() == actual.decodedSize() },
        { "format", expected.decodedFormat() == actual.decodedFormat() },
        { "whole", expected.whole() == actual.whole() },
        { "skips pixels", expected.skipsPixels() == actual.skipsPixels() },
        { "readable", expected.readable() == actual.readable() },
        { "holds no picture", expected.holdsNoPicture() == actual.holdsNoPicture() },
        { "given part",
          expected.givesPart() == actual.givesPart() && expected.givenRect() == actual.givenRect() },
        { "PNG entry",
          expected.pngStart() == actual.pngStart() && expected.pngLength() == actual.pngLength() },
        { "sets every pixel", expected.readerSetsEveryPixel() == actual.readerSetsEveryPixel() },
        { "writes whole lines", expected.readerWritesWholeLines() == actual.readerWritesWholeLines() },
        { "pixels' form", a.form == b.form },
        { "pixels' place",
          a.bits == b.bits && a.start == b.start && a.stride == b.stride && a.bottomUp == b.bottomUp },
        { "pixels' picture",
          a.size == b.size && a.format == b.format && a.bgr == b.bgr && a.flipped == b.flipped },
        { "pixels' colours", a.colours == b.colours },
        { "pixels' resolution", a.dotsPerMeterX == b.dotsPerMeterX && a.dotsPerMeterY == b.dotsPerMeterY },
        { "pixels' picture made", a.picture == b.picture },
    };
    for (const auto& [name, same] : fields)
        if (!same)
            return QString::fromLatin1(name);
    return QString();
}

QByteArray encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// A picture of `format` whose pixels all differ from their neighbours, so
// that no encoding shrinks it much.
QImage noise(const QSize& size, QImage::Format format)
{
    QRandomGenerator random(7);
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, random.generate() | 0xFF000000u);
    return picture.convertToFormat(format);
}

// A GIF of four colours whose frame, over `frame` of a screen of `screen`,
// in a table of its own where `ownTable`, holds a pattern, coded pixel by
// pixel.
QByteArray largeGif(const QSize& screen, const QRect& frame, bool ownTable)
{
    using PictureBytes::le16;
    QByteArray bytes("GIF89a");
    le16(bytes, screen.width());
    le16(bytes, screen.height());
    bytes += QByteArray("\x81\0\0", 3);
    const QByteArray table("\0\0\0\xFF\0\0\0\xFF\0\0\0\xFF", 12);
    bytes += table + ',';
    for (const int value : { frame.x(), frame.y(), frame.width(), frame.height() })
        le16(bytes, value);
    bytes += ownTable ? QByteArray("\x81") + table : QByteArray(1, '\0');
    bytes += '\2';
    QList<int> indexes;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            indexes.append((x / 7 + y / 5) % 4);
    const QByteArray codes = GifCodes::pixelByPixel(indexes);
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        bytes += char(block.size()) + block;
    }
    return bytes + QByteArray("\0;", 2);
}

// An 8-bit run-length BMP of four colours, every line in runs of three
// pixels but its last four, which are as they are in some lines and a run
// in the others; no pixel skipped, which the reader would leave as the
// memory was.
QByteArray largeRunLengthBmp(int width, int height)
{
    using PictureBytes::le16;
    using PictureBytes::le32;
    QByteArray data;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x + 3 <= width - 4; x += 3)
            data += QByteArray(1, '\3') + char((x / 3 + y) % 4);
        data += y % 7 == 0 ? QByteArray("\0\4\1\2\3\0", 6) : QByteArray("\4\2", 2);
        data += QByteArray(2, '\0');
    }
    data += QByteArray("\0\1", 2);
    QByteArray bytes("BM");
    le32(bytes, quint32(14 + 40 + 16 + data.size()));
    le32(bytes, 0);
    le32(bytes, 14 + 40 + 16);
    le32(bytes, 40);
    le32(bytes, quint32(width));
    le32(bytes, quint32(height));
    le16(bytes, 1);
    le16(bytes, 8);
    le32(bytes, 1);
    le32(bytes, quint32(data.size()));
    for (const quint32 value : { 2835u, 2835u, 4u, 0u })
        le32(bytes, value);
    bytes += QByteArray("\0\0\0\0\0\0\xFF\0\0\xFF\0\0\xFF\0\0\0", 16);
    return bytes + data;
}

// A text PGM of the grey picture's samples.
QByteArray textPgm(const QImage& grey)
{
    QByteArray bytes
        = "P2\n" + QByteArray::number(grey.width()) + ' ' + QByteArray::number(grey.height()) + "\n255\n";
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x)
            bytes += QByteArray::number(grey.constScanLine(y)[x]) + ' ';
        bytes += '\n';
    }
    return bytes;
}

// A device's bytes are read a window of 64 kB at a time, from where the
// bytes first asked for lie; the first window from the file's start.
constexpr qint64 Window = 64 * 1024;

// A JPEG whose end marker opens the second window: a comment after its
// start marker moves the rest along.
QByteArray jpegEndingAtTheWindow()
{
    const QByteArray jpeg = encoded(noise(QSize(16, 16), QImage::Format_RGB32), "JPG");
    const qint64 comment = Window - (jpeg.size() - 2) - 2;
    QByteArray segment("\xFF\xFE", 2);
    segment += char((comment + 2) >> 8);
    segment += char((comment + 2) & 0xFF);
    segment += QByteArray(comment - 2, 'c');
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// A PNG whose image data chunk opens two bytes before the first window
// ends, so that its length lies across the two: a private chunk before it
// moves it along, its check value left 0, which no layout reads.
QByteArray pngAcrossTheWindow()
{
    const QByteArray png = encoded(noise(QSize(16, 16), QImage::Format_RGB32), "PNG");
    const qsizetype imageData = png.indexOf("IDAT") - 4;
    const qint64 length = Window - 2 - imageData - 12;
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(length), chunk.data());
    chunk += "prVt" + QByteArray(length, 'p') + QByteArray(4, '\0');
    return png.left(imageData) + chunk + png.mid(imageData);
}

// Files too large to be read whole at once, each with the reader's format.
struct LargeFile
{
    QByteArray name;
    QByteArray bytes;
    QByteArray format;
    // Whether its layout is read from the file itself, a window at a time,
    // rather than needing it whole in memory.
    bool readFromFile = false;
    // Whether it reads as the image reader reads it; not where the reader
    // fills a screen from memory.
    bool asTheReaderReads = true;
    // Whether, cut in its pixels, it is refused as cut short, not left to
    // the image reader to refuse.
    bool cutShort = true;
};

QList<LargeFile> largeFiles()
{
    const QImage png = noise(QSize(260, 260), QImage::Format_RGB32);
    QByteArray iconOfPng;
    for (const int value : { 0, 1, 1 })
        PictureBytes::le16(iconOfPng, value);
    iconOfPng += QByteArray(4, '\0'); // 256 x 256, the PNG's own size read
    PictureBytes::le16(iconOfPng, 1);
    PictureBytes::le16(iconOfPng, 32);
    const QByteArray pngBytes = encoded(png, "PNG");
    PictureBytes::le32(iconOfPng, quint32(pngBytes.size()));
    PictureBytes::le32(iconOfPng, 22);
    iconOfPng += pngBytes;
    return {
        { "BMP, 1-bit 2400 x 500", encoded(noise(QSize(2400, 500), QImage::Format_Mono), "BMP"), "bmp",
          true },
        { "BMP, 8-bit 400 x 400", encoded(noise(QSize(400, 400), QImage::Format_Indexed8), "BMP"), "bmp",
          true },
        { "BMP, 24-bit 240 x 240", encoded(noise(QSize(240, 240), QImage::Format_RGB32), "BMP"), "bmp",
          true },
        { "BMP, 32-bit 240 x 240", encoded(noise(QSize(240, 240), QImage::Format_ARGB32), "BMP"), "bmp",
          true },
        { "PBM 2400 x 500", encoded(noise(QSize(2400, 500), QImage::Format_Mono), "PBM"), "pbm", true },
        { "PGM 400 x 400", encoded(noise(QSize(400, 400), QImage::Format_Grayscale8), "PGM"), "pgm", true },
        { "PPM 240 x 240", encoded(noise(QSize(240, 240), QImage::Format_RGB32), "PPM"), "ppm", true },
        { "icon, 32-bit bitmap 256 x 256", encoded(noise(QSize(256, 256), QImage::Format_ARGB32), "ICO"),
          "ico", true },
        { "icon holding a PNG 260 x 260", iconOfPng, "ico", false },
        { "PNG 260 x 260", pngBytes, "png", true },
        { "XBM 1200 x 500", encoded(noise(QSize(1200, 500), QImage::Format_Mono), "XBM"), "xbm", false },
        { "JPEG 600 x 600", encoded(noise(QSize(600, 600), QImage::Format_RGB32), "JPG"), "jpeg", true },
        { "GIF 600 x 400", largeGif(QSize(600, 400), QRect(0, 0, 600, 400), false), "gif", true },
        { "GIF, a frame in its own table on a larger screen",
          largeGif(QSize(640, 420), QRect(30, 10, 600, 400), true), "gif", true, false },
        { "BMP, run-length 703 x 300", largeRunLengthBmp(703, 300), "bmp", true },
        { "PGM, text 200 x 200", textPgm(noise(QSize(200, 200), QImage::Format_Grayscale8)), "pgm", true,
          true, false },
    };
}

// The X bitmap with the x of some of its 0x written as capitals, as C
// takes them too, the others left.
QByteArray withSomeCapitalXs(QByteArray bytes, QRandomGenerator& random)
{
    for (qsizetype at = bytes.indexOf("0x"); at >= 0; at = bytes.indexOf("0x", at + 2))
        if (random.bounded(2))
            bytes[at + 1] = 'X';
    return bytes;
}

QByteArray jpeg(const QImage& picture, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
    return bytes;
}

// Colour `index` of a run-length BMP's table: no two alike.
QRgb runLengthColour(int index)
{
    return qRgb(index, 255 - index, (index * 37) & 255);
}

// A run-length BMP's data decoded as the format lays it out: line after line
// from the bottom, each pixel where the runs and moves before it put it,
// the pixels no run gives 0. The format ends the data at the end of the
// bitmap or of the last line; it gives no meaning to a run or a move past
// the end of its line or of the picture.
struct RunLengthDecoding
{
    enum End { Whole, Cut, PastTheLine };
    End end = Whole;
    QImage indexes;
};

RunLengthDecoding decodeRunLength(const QByteArray& data, int width, int height, int bits)
{
    RunLengthDecoding decoding;
    decoding.indexes = QImage(width, height, QImage::Format_Indexed8);
    decoding.indexes.fill(0);
    const auto byte = [&](qsizetype at) {
        return uchar(data.at(at));
    };
    // The pixel of a run at `i` from two values (4 bits) or one (8 bits).
    const auto nibble = [&](uchar value, int i) {
        return bits == 8 ? value : i % 2 == 0 ? value >> 4 : value & 15;
    };
    int x = 0;
    int line = 0;
    qsizetype at = 0;
    for (;;) {
        if (line >= height)
            return decoding;
        if (at + 2 > data.size()) {
            decoding.end = RunLengthDecoding::Cut;
            return decoding;
        }
        const int count = byte(at);
        const int code = byte(at + 1);
        at += 2;
        uchar* pixels = decoding.indexes.scanLine(height - 1 - line);
        if (count > 0) {
            if (x + count > width) {
                decoding.end = RunLengthDecoding::PastTheLine;
                return decoding;
            }
            for (int i = 0; i < count; ++i)
                pixels[x++] = uchar(nibble(uchar(code), i));
        } else if (code == 0) {
            x = 0;
            ++line;
        } else if (code == 1) {
            return decoding;
        } else if (code == 2) {
            if (at + 2 > data.size()) {
                decoding.end = RunLengthDecoding::Cut;
                return decoding;
            }
            x += byte(at);
            line += byte(at + 1);
            at += 2;
            if (x >= width || line >= height) {
                decoding.end = RunLengthDecoding::PastTheLine;
                return decoding;
            }
        } else {
            const qsizetype length = bits == 8 ? code : (code + 1) / 2;
            if (x + code > width) {
                decoding.end = RunLengthDecoding::PastTheLine;
                return decoding;
            }
            if (at + length + length % 2 > data.size()) {
                decoding.end = RunLengthDecoding::Cut;
                return decoding;
            }
            for (int i = 0; i < code; ++i)
                pixels[x++] = uchar(nibble(byte(at + (bits == 8 ? i : i / 2)), i));
            at += length + length % 2;
        }
    }
}

// A random run-length stream of a picture of `width` x `height` at `bits`
// a pixel, line by line: runs of one value and runs of pixels as they are,
// of odd and even lengths, ending before, at or past the end of their line
// (in some streams none past it); now and then a move, a line or the bitmap
// ended early. The pixels of a run as they are often small values, which
// read as codes form escapes. Some streams are cut anywhere, some followed
// by a stray byte.
QByteArray randomRunLength(QRandomGenerator& random, int width, int height, int bits)
{
    QByteArray data;
    // In eighths, how often a run passes the end of its line: never in a
    // third of the streams.
    const int past = random.bounded(3) == 0 ? 0 : 1 + random.bounded(4);
    const auto value = [&] {
        return random.bounded(2) ? char(random.bounded(3)) : char(random.bounded(256));
    };
    for (int line = 0; line < height; ++line) {
        int x = 0;
        bool endedEarly = false;
        while (x < width && !endedEarly) {
            const int left = width - x;
            const int kind = random.bounded(20);
            if (kind == 0) {
                endedEarly = true;
                continue;
            }
            if (kind == 1 && line + 1 < height) {
                const int right = random.bounded(left);
                const int up = random.bounded(height - line);
                data.append("\0\2", 2);
                data.append(char(right));
                data.append(char(up));
                x += right;
                line += up;
                continue;
            }
            // Past the end of the line, before it or at it.
            const int length = random.bounded(8) < past ? std::min(255, left + 1 + random.bounded(40))
                : random.bounded(2) && left > 1         ? 1 + random.bounded(left - 1)
                                                        : left;
            if (kind < 10 || length < 3) {
                data.append(char(length));
                data.append(value());
            } else {
                data.append('\0');
                data.append(char(length));
                const int bytes = bits == 8 ? length : (length + 1) / 2;
                for (int i = 0; i < bytes + bytes % 2; ++i)
                    data.append(value());
            }
            x += length;
        }
        if (random.bounded(40) == 0)
            break;
        data.append(line + 1 < height || random.bounded(2) ? QByteArray("\0\0", 2) : QByteArray("\0\1", 2));
    }
    if (random.bounded(6) == 0)
        data.chop(random.bounded(int(data.size()) + 1));
    else if (random.bounded(6) == 0)
        data.append(value());
    return data;
}

// A BMP of the run-length data, its colour table of 16 or 256 colours, no
// two alike.
QByteArray runLengthBmp(int width, int height, int bits, const QByteArray& data)
{
    using PictureBytes::le16;
    using PictureBytes::le32;
    const int colours = 1 << bits;
    QByteArray bytes("BM");
    le32(bytes, quint32(14 + 40 + colours * 4 + data.size()));
    le32(bytes, 0);
    le32(bytes, quint32(14 + 40 + colours * 4));
    le32(bytes, 40);
    le32(bytes, quint32(width));
    le32(bytes, quint32(height));
    le16(bytes, 1);
    le16(bytes, bits);
    le32(bytes, bits == 8 ? 1 : 2);
    le32(bytes, quint32(data.size()));
    for (const quint32 value : { 2835u, 2835u, quint32(colours), 0u })
        le32(bytes, value);
    for (int i = 0; i < colours; ++i) {
        const QRgb colour = runLengthColour(i);
        bytes.append(char(qBlue(colour)));
        bytes.append(char(qGreen(colour)));
        bytes.append(char(qRed(colour)));
        bytes.append('\0');
    }
    return bytes + data;
}

// A file's bytes for the image reader to read, unbuffered, that tell
// whether it ever asked for a byte past their end.
class WatchedBytes : public QIODevice
{
public:
    explicit WatchedBytes(const QByteArray& bytes)
        : _bytes(bytes)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return _bytes.size(); }
    bool askedPastTheEnd() const { return _askedPastTheEnd; }

protected:
    qint64 readData(char* data, qint64 length) override
    {
        const qint64 from = pos();
        const qint64 given = std::clamp<qint64>(_bytes.size() - from, 0, length);
        _askedPastTheEnd = _askedPastTheEnd || given < length;
        std::memcpy(data, _bytes.constData() + from, size_t(given));
        return given;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray _bytes;
    bool _askedPastTheEnd = false;
};

// What the image reader makes of a run-length BMP, read into a cleared
// picture as the picture reader reads one, and whether it asked for a byte
// past the file's end.
std::pair<QImage, bool> readWatched(const QByteArray& bytes, const QSize& size)
{
    QImage picture(size, QImage::Format_Indexed8);
    picture.fill(0);
    WatchedBytes device(bytes);
    QImageReader reader(&device, "bmp");
    const bool read = reader.read(&picture);
    return { read ? picture.convertToFormat(QImage::Format_ARGB32) : QImage(), device.askedPastTheEnd() };
}

} // namespace

// A picture is read whole and as it is, or refused before it is decoded:
// too large at the size and format the image reader really decodes, or cut
// short when its data ends early.
class TestPictureReader : public QObject
{
    Q_OBJECT

private slots:
    void readsOrRefuses_data();
    void readsOrRefuses();
    void noPixelComesFromACutFile_data();
    void noPixelComesFromACutFile();
    void damagedFileMakesNoPictureOfItsSize_data();
    void damagedFileMakesNoPictureOfItsSize();
    void jpegEndsAtItsEndMarker_data();
    void jpegEndsAtItsEndMarker();
    void unreadableFileHasNoMessage();
    void countsTheFormatTheReaderDecodes_data();
    void countsTheFormatTheReaderDecodes();
    void samePixelsWhateverTheMemoryHeld();
    void xbmReadsAsItsValuesOrNotAtAll_data();
    void xbmReadsAsItsValuesOrNotAtAll();
    void xbmSizeComesFromItsHeader_data();
    void xbmSizeComesFromItsHeader();
    void xbmTakesValuesWrittenEitherWay_data();
    void xbmTakesValuesWrittenEitherWay();
    void bmpLastLineNeedsNoPadding_data();
    void bmpLastLineNeedsNoPadding();
    void deviceGivesTheFilesLayout_data();
    void deviceGivesTheFilesLayout();
    void deviceReadsAcrossItsWindows_data();
    void deviceReadsAcrossItsWindows();
    void largeFileReadsAsASmallOne_data();
    void largeFileReadsAsASmallOne();
    void runLengthReadsAsTheFormatOrFromTheFileAlone_data();
    void runLengthReadsAsTheFormatOrFromTheFileAlone();
    void fileChangedAfterItsCheckReadsAsChecked_data();
    void fileChangedAfterItsCheckReadsAsChecked();

private:
    // What a child process reading the files, every new allocation in it
    // filled with `fill`, made of each; empty when the child failed.
    QList<Read> readInChild(const QStringList& files, int fill);

    QTemporaryDir _dir;
};

void TestPictureReader::readsOrRefuses_data()
{
    QTest::addColumn<PictureFixture>("fixture");
    QTest::addColumn<QString>("suffix");
    for (const PictureFixture& fixture : pictureFixtures()) {
        // Read by content, under the format's own suffix or another one,
        // unless the file must have its own.
        if (!fixture.suffix.isEmpty()) {
            QTest::addRow("%s", fixture.name.constData()) << fixture << fixture.suffix;
            continue;
        }
        QTest::addRow("%s", fixture.name.constData()) << fixture << suffixOf(fixture.bytes);
        QTest::addRow("%s, named .png", fixture.name.constData()) << fixture << QStringLiteral(".png");
    }
}

void TestPictureReader::readsOrRefuses()
{
    QFETCH(PictureFixture, fixture);
    QFETCH(QString, suffix);
    const QString file = _dir.filePath("picture" + suffix);
    QVERIFY(writeBytes(file, fixture.bytes));

    PictureReader reader(file);
    const QImage picture = reader.read();

    QCOMPARE(reader.message(), fixture.refusal(file));
    switch (fixture.outcome) {
    case PictureFixture::Imports: {
        QCOMPARE(reader.refusal(), PictureReader::None);
        QCOMPARE(reader.size(), fixture.pixels.size());
        const QString difference = pixelDifference(fixture.pixels, picture);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        break;
    }
    case PictureFixture::CutShort:
        QCOMPARE(reader.refusal(), PictureReader::CutShort);
        QVERIFY(picture.isNull());
        break;
    case PictureFixture::TooLarge:
        QCOMPARE(reader.refusal(), PictureReader::TooLarge);
        QCOMPARE(reader.size(), fixture.size);
        QVERIFY(picture.isNull());
        break;
    case PictureFixture::Misread:
        QCOMPARE(reader.refusal(), PictureReader::Misread);
        QVERIFY(picture.isNull());
        break;
    case PictureFixture::NoPicture:
        QCOMPARE(reader.refusal(), PictureReader::NoPicture);
        QVERIFY(!reader.size().isValid());
        QVERIFY(picture.isNull());
        break;
    case PictureFixture::Damaged:
    case PictureFixture::HeaderRefused:
        QCOMPARE(reader.refusal(), PictureReader::Damaged);
        QVERIFY(!reader.size().isValid());
        QVERIFY(picture.isNull());
        break;
    }
}

void TestPictureReader::noPixelComesFromACutFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("pixels");
    for (const PictureFixture& fixture : pictureFixtures())
        if (fixture.outcome == PictureFixture::Imports)
            QTest::addRow("%s", fixture.name.constData()) << fixture.bytes << fixture.pixels;
}

// The file cut at every length: refused, unreadable, or, where all of its
// pixels are there still, the whole picture; never anything else.
void TestPictureReader::noPixelComesFromACutFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, pixels);
    const QString file = _dir.filePath("cut" + suffixOf(bytes));
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        QVERIFY(writeBytes(file, bytes.left(length)));
        PictureReader reader(file);
        const QImage picture = reader.read();
        if (picture.isNull())
            continue;
        const QString difference = pixelDifference(pixels, picture);
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("cut to %1 bytes: %2").arg(length).arg(difference)));
    }
}

void TestPictureReader::damagedFileMakesNoPictureOfItsSize_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("refusal");
    const int damaged = PictureReader::Damaged;
    QTest::newRow("PNG of 68 bytes, depth and colour type out of range")
        << pngDamagedHeader(true, false) << ".png" << damaged;
    QTest::newRow("PNG of 68 bytes, header failing its check")
        << pngDamagedHeader(false, false) << ".png" << damaged;
    QTest::newRow("PNG, depth and colour type out of range, data enough")
        << pngDamagedHeader(true, true) << ".png" << damaged;
    QTest::newRow("PNG, header failing its check, data enough")
        << pngDamagedHeader(false, true) << ".png" << damaged;
    QTest::newRow("112 bytes named .gif, no GIF") << notAGif() << ".gif" << int(PictureReader::Misread);
}

// A damaged file announcing a picture just under the limit is refused at
// the cost of a read that fails: in a process of its own, its peak memory
// grows by far less than that picture, which neither this reader nor the
// image reader makes.
void TestPictureReader::damagedFileMakesNoPictureOfItsSize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    QFETCH(int, refusal);
    const QString file = _dir.filePath("damaged" + suffix);
    QVERIFY(writeBytes(file, bytes));
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { PeakGrowthArgument, file });
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    QCOMPARE(fields.size(), 2);
    constexpr long AnnouncedKilobytes = 1024L * 32767 * 4 / 1024;
    const long growth = fields.at(0).toLong();
    QVERIFY2(growth < AnnouncedKilobytes / 4,
             qPrintable(QStringLiteral("peak memory up by %1 kB for a picture of %2 kB")
                            .arg(growth)
                            .arg(AnnouncedKilobytes)));
    QCOMPARE(fields.at(1).toInt(), refusal);
}

void TestPictureReader::jpegEndsAtItsEndMarker_data()
{
    QTest::addColumn<bool>("progressive");
    QTest::newRow("baseline") << false;
    QTest::newRow("progressive, scan after scan") << true;
}

// The decoder makes up the pixels of a JPEG cut short and says only that
// the data ended early; the file is whole only up to its end marker.
void TestPictureReader::jpegEndsAtItsEndMarker()
{
    QFETCH(bool, progressive);
    QImage picture(40, 24, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 10, (x * y) % 256));
    const QByteArray bytes = jpeg(picture, progressive);
    QVERIFY(bytes.endsWith("\xFF\xD9"));
    QVERIFY(PictureLayout::of(bytes, picture.size()).whole());
    // From its first marker on: shorter, it is no JPEG at all.
    for (qsizetype length = 2; length < bytes.size(); ++length)
        QVERIFY2(!PictureLayout::of(bytes.left(length), picture.size()).whole(),
                 qPrintable(QString::number(length)));
}

// A file the reader cannot read is no refusal of this reader: the importer
// says so in its own words.
void TestPictureReader::unreadableFileHasNoMessage()
{
    const QString text = _dir.filePath("text.png");
    QVERIFY(writeBytes(text, "not a picture at all"));
    for (const QString& file : { text, _dir.filePath("missing.png") }) {
        PictureReader reader(file);
        QVERIFY(reader.read().isNull());
        QCOMPARE(reader.refusal(), PictureReader::None);
        QCOMPARE(reader.message(), QString());
    }
}

void TestPictureReader::countsTheFormatTheReaderDecodes_data()
{
    QTest::addColumn<QImage::Format>("format"); // 16-bit grey or colour, written as 16-bit PNG
    QTest::addColumn<QByteArray>("transparency"); // the chunk's data; empty for none
    QTest::addColumn<bool>("reads"); // or too large, at 64 bits a pixel
    QTest::newRow("grey") << QImage::Format_Grayscale16 << QByteArray() << true;
    QTest::newRow("grey, transparent") << QImage::Format_Grayscale16 << QByteArray(2, '\0') << false;
    QTest::newRow("grey, its transparency too long")
        << QImage::Format_Grayscale16 << QByteArray(4, '\0') << true;
    QTest::newRow("grey, its transparency too short")
        << QImage::Format_Grayscale16 << QByteArray(1, '\0') << true;
    QTest::newRow("colour") << QImage::Format_RGBX64 << QByteArray() << false;
    QTest::newRow("colour, its transparency too short")
        << QImage::Format_RGBX64 << QByteArray(2, '\0') << false;
}

// A 16-bit PNG decodes to 64 bits a pixel where it has colour or a
// transparency chunk the decoder takes, to 16-bit grey otherwise: under a
// limit of 1 MB a 512 x 512 picture reads only as grey, counted at 32 bits.
void TestPictureReader::countsTheFormatTheReaderDecodes()
{
    QFETCH(QImage::Format, format);
    QFETCH(QByteArray, transparency);
    QFETCH(bool, reads);
    const int limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
    QImage picture(512, 512, format);
    picture.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(picture.save(&buffer, "PNG"));
    if (!transparency.isEmpty())
        bytes = pngWithChunk(bytes, "tRNS", transparency);
    const QString file = _dir.filePath("sixteen.png");
    QVERIFY(writeBytes(file, bytes));

    PictureReader reader(file);
    const QImage read = reader.read();
    if (reads) {
        QCOMPARE(reader.refusal(), PictureReader::None);
        QCOMPARE(read.size(), picture.size());
        QCOMPARE(read.pixel(511, 511), picture.pixel(511, 511));
        return;
    }
    QCOMPARE(reader.refusal(), PictureReader::TooLarge);
    QCOMPARE(reader.message(),
             QStringLiteral("The image %1 is too large: its 512 x 512 pixels need 2 MB, more than the 1 MB a "
                            "picture may take.")
                 .arg(QDir::toNativeSeparators(file)));
    QVERIFY(read.isNull());
}

#ifdef PICTURE_TEST_ADDRESS_SANITIZER
QList<Read> TestPictureReader::readInChild(const QStringList& files, int fill)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       options + (options.isEmpty() ? "" : ":")
                           + QStringLiteral("malloc_fill_byte=%1:max_malloc_fill_size=2147483647").arg(fill));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList(ReadPicturesArgument) + files);
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qWarning("%s", child.readAllStandardError().constData());
        return {};
    }
    QByteArray output = child.readAllStandardOutput();
    QDataStream stream(&output, QIODevice::ReadOnly);
    int freshByte = -1;
    stream >> freshByte;
    if (freshByte != fill)
        return {};
    QList<Read> reads;
    for (qsizetype i = 0; i < files.size(); ++i) {
        Read read;
        stream >> read.refusal >> read.message >> read.picture;
        reads.append(read);
    }
    return stream.status() == QDataStream::Ok ? reads : QList<Read>();
}
#endif

// Every picture file read in two processes whose new memory is filled two
// different ways: the same refusal or the same pixels both times, so no
// pixel comes from what the memory held.
void TestPictureReader::samePixelsWhateverTheMemoryHeld()
{
#ifndef PICTURE_TEST_ADDRESS_SANITIZER
    QSKIP("Needs AddressSanitizer, which fills new memory with a byte the test chooses; "
          "this build has none.");
#else
    const QList<PictureFixture> fixtures = pictureFixtures();
    QStringList files;
    for (const PictureFixture& fixture : fixtures) {
        const QString suffix = fixture.suffix.isEmpty() ? suffixOf(fixture.bytes) : fixture.suffix;
        files.append(_dir.filePath(QStringLiteral("memory%1%2").arg(files.size()).arg(suffix)));
        QVERIFY(writeBytes(files.last(), fixture.bytes));
    }
    const QList<Read> zeros = readInChild(files, 0x00);
    const QList<Read> ones = readInChild(files, 0xFF);
    QCOMPARE(zeros.size(), files.size());
    QCOMPARE(ones.size(), files.size());
    QStringList differing;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Read& a = zeros.at(i);
        const Read& b = ones.at(i);
        const QString difference = a.picture.isNull() || b.picture.isNull()
            ? QString(a.picture.isNull() == b.picture.isNull() ? "" : "read once only")
            : pixelDifference(a.picture.convertToFormat(QImage::Format_ARGB32),
                              b.picture.convertToFormat(QImage::Format_ARGB32));
        if (!difference.isEmpty() || a.refusal != b.refusal || a.message != b.message)
            differing.append(QStringLiteral("%1: %2").arg(QString::fromLatin1(fixtures.at(i).name),
                                                          difference.isEmpty() ? "refused otherwise" : difference));
    }
    QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QStringLiteral("; "))));
    // The files were read at all: the pictures that import, and only they.
    for (qsizetype i = 0; i < files.size(); ++i)
        QVERIFY2(zeros.at(i).picture.isNull() != (fixtures.at(i).outcome == PictureFixture::Imports),
                 fixtures.at(i).name.constData());
#endif
}

void TestPictureReader::xbmReadsAsItsValuesOrNotAtAll_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("capitals"); // some values written 0X
    QTest::newRow("seed 1") << 1u << false;
    QTest::newRow("seed 2") << 2u << false;
    QTest::newRow("seed 3, some values written 0X") << 3u << true;
    QTest::newRow("seed 4, some values written 0X") << 4u << true;
}

// Seeded random X bitmaps, some with values written 0X: each imports with
// exactly the pixels its values give or not at all, and whenever the
// reader reads it right, it imports.
void TestPictureReader::xbmReadsAsItsValuesOrNotAtAll()
{
    QFETCH(quint32, seed);
    QFETCH(bool, capitals);
    QRandomGenerator random(seed);
    QRandomGenerator capitalRandom(seed);
    const QString file = _dir.filePath(QStringLiteral("random.xbm"));
    int imported = 0;
    constexpr int Cases = 200;
    for (int i = 0; i < Cases; ++i) {
        const auto [written, pixels] = randomXbm(random);
        const QByteArray bytes = capitals ? withSomeCapitalXs(written, capitalRandom) : written;
        QVERIFY(writeBytes(file, bytes));
        PictureReader reader(file);
        const QImage picture = reader.read();
        if (!picture.isNull()) {
            const QString difference = pixelDifference(pixels, picture);
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("case %1: %2").arg(i).arg(difference)));
            ++imported;
        } else {
            const QImage plain = QImageReader(file).read();
            QVERIFY2(
                plain.isNull() || !pixelDifference(pixels, plain).isEmpty(),
                qPrintable(
                    QStringLiteral("case %1 reads right, but is refused: %2").arg(i).arg(reader.message())));
        }
    }
    QVERIFY2(imported >= Cases / 2, qPrintable(QString::number(imported)));
}

void TestPictureReader::xbmSizeComesFromItsHeader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    for (const PictureFixture& fixture : pictureFixtures()) {
        if (PictureLayout::kindOf(fixture.bytes) != PictureLayout::Xbm)
            continue;
        if (fixture.outcome == PictureFixture::Imports)
            QTest::addRow("%s", fixture.name.constData()) << fixture.bytes << fixture.pixels.size();
        else if (fixture.outcome == PictureFixture::TooLarge)
            QTest::addRow("%s", fixture.name.constData()) << fixture.bytes << fixture.size;
    }
}

// An X bitmap's layout gives its size from its own header, with no size
// announced by the reader, whose header is read only by decoding the
// whole picture when it is not told the format.
void TestPictureReader::xbmSizeComesFromItsHeader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QCOMPARE(PictureLayout::of(bytes).decodedSize(), size);
    QCOMPARE(PictureLayout::of(bytes, QSize(3, 2)).decodedSize(), size);
}

void TestPictureReader::xbmTakesValuesWrittenEitherWay_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("prefixes"); // of the values in turn
    for (const QSize& size : { QSize(8, 1), QSize(16, 1), QSize(24, 3), QSize(40, 5) }) {
        for (const QByteArray& prefixes :
             { QByteArray("x"), QByteArray("X"), QByteArray("xX"), QByteArray("Xx") })
            QTest::addRow("%d x %d, 0%s", size.width(), size.height(), prefixes.constData())
                << size << prefixes;
    }
}

// An X bitmap's values are taken written 0x or 0X, as C takes them, from
// its first to the last, which ends the array without a separator.
void TestPictureReader::xbmTakesValuesWrittenEitherWay()
{
    QFETCH(QSize, size);
    QFETCH(QByteArray, prefixes);
    QImage expected(size, QImage::Format_MonoLSB);
    expected.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    QByteArray bytes
        = QStringLiteral("#define v_width %1\n#define v_height %2\nstatic unsigned char v_bits[] = {")
              .arg(size.width())
              .arg(size.height())
              .toLatin1();
    int count = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width() / 8; ++x, ++count) {
            const uchar value = uchar(count * 37 + 11);
            expected.scanLine(y)[x] = value;
            bytes += (count ? ", 0" : "0") + prefixes.mid(count % prefixes.size(), 1)
                + QByteArray::number(value, 16).rightJustified(2, '0');
        }
    }
    bytes += "};\n";
    const QString file = _dir.filePath(QStringLiteral("either.xbm"));
    QVERIFY(writeBytes(file, bytes));

    PictureReader reader(file);
    const QImage picture = reader.read();
    QCOMPARE(reader.refusal(), PictureReader::None);
    const QString difference = pixelDifference(expected.convertToFormat(QImage::Format_ARGB32), picture);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestPictureReader::bmpLastLineNeedsNoPadding_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<int>("width");
    QTest::newRow("8-bit, 13 wide") << QImage::Format_Indexed8 << 13;
    QTest::newRow("8-bit, 2 wide") << QImage::Format_Indexed8 << 2;
    QTest::newRow("1-bit, 13 wide") << QImage::Format_Mono << 13;
    QTest::newRow("1-bit, 40 wide") << QImage::Format_Mono << 40;
}

// The reader keeps what it reads of a 1- or 8-bit BMP's last line: one
// that lacks only its padding reads whole; one that lacks a byte more is
// cut short.
void TestPictureReader::bmpLastLineNeedsNoPadding()
{
    QFETCH(QImage::Format, format);
    QFETCH(int, width);
    QImage picture(width, 5, format);
    // More than 16 colours, or the writer takes 4 bits a pixel.
    QList<QRgb> table;
    for (int i = 0; i < (format == QImage::Format_Mono ? 2 : 20); ++i)
        table.append(qRgb(255 - i * 12, i * 12, (i * 40) % 256));
    picture.setColorTable(table);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, uint((x + 2 * y) % picture.colorCount()));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(picture.save(&buffer, "BMP"));
    const int bits = picture.depth();
    QCOMPARE(int(bytes.at(28)), bits);
    const int padding = ((width * bits + 31) / 32) * 4 - (width * bits + 7) / 8;
    QVERIFY(padding > 0);
    const QImage expected = QImage::fromData(bytes, "BMP").convertToFormat(QImage::Format_ARGB32);
    const QString file = _dir.filePath("padding.bmp");

    QVERIFY(writeBytes(file, bytes.chopped(padding)));
    PictureReader reader(file);
    const QImage read = reader.read();
    QCOMPARE(reader.refusal(), PictureReader::None);
    const QString difference = pixelDifference(expected, read);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    QVERIFY(writeBytes(file, bytes.chopped(padding + 1)));
    PictureReader cut(file);
    QVERIFY(cut.read().isNull());
    QCOMPARE(cut.refusal(), PictureReader::CutShort);
}

void TestPictureReader::deviceGivesTheFilesLayout_data()
{
    QTest::addColumn<QByteArray>("bytes");
    for (const PictureFixture& fixture : pictureFixtures())
        QTest::addRow("%s", fixture.name.constData()) << fixture.bytes;
    for (const LargeFile& file : largeFiles()) {
        QTest::addRow("%s", file.name.constData()) << file.bytes;
        QTest::addRow("%s, cut in its pixels", file.name.constData())
            << file.bytes.first(file.bytes.size() / 2);
        QTest::addRow("%s, cut a byte short", file.name.constData()) << file.bytes.chopped(1);
    }
}

// The layout read from a file's device, a window at a time, is the one
// found from its bytes in memory, or says that it needs them.
void TestPictureReader::deviceGivesTheFilesLayout()
{
    QFETCH(QByteArray, bytes);
    const PictureLayout inMemory = PictureLayout::of(bytes);
    QVERIFY(!inMemory.needsWholeFile());
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const PictureLayout read = PictureLayout::of(&device);
    if (read.needsWholeFile()) {
        QVERIFY(inMemory.kind() == PictureLayout::Xbm || inMemory.kind() == PictureLayout::Other
                || inMemory.pngLength() > 0);
        return;
    }
    const QString difference = layoutDifference(inMemory, read);
    QVERIFY2(difference.isEmpty(), qPrintable(difference + " differs"));
}

void TestPictureReader::deviceReadsAcrossItsWindows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<QByteArray>("there"); // what the file holds at `at`
    QTest::addColumn<bool>("whole");
    QTest::newRow("JPEG whose end marker opens the second window")
        << jpegEndingAtTheWindow() << Window << QByteArray("\xFF\xD9", 2) << true;
    QTest::newRow("PNG whose image data's length lies across two windows")
        << pngAcrossTheWindow() << Window + 2 << QByteArray("IDAT") << true;
    // Read wrong, the length would lead into the image data, whose bytes no
    // chunk's name, and which the reader takes for damage, not an end.
    QTest::newRow("PNG whose image data's length lies across two windows, its end chunk cut")
        << pngAcrossTheWindow().chopped(12) << Window + 2 << QByteArray("IDAT") << false;
}

// A marker found where a window of the device starts, and a number read
// across two windows, give the layout the bytes in memory give.
void TestPictureReader::deviceReadsAcrossItsWindows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, at);
    QFETCH(QByteArray, there);
    QFETCH(bool, whole);
    QCOMPARE(bytes.mid(at, there.size()), there);
    const PictureLayout inMemory = PictureLayout::of(bytes);
    QVERIFY(inMemory.kind() != PictureLayout::Other);
    QCOMPARE(inMemory.whole(), whole);
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const PictureLayout read = PictureLayout::of(&device);
    QVERIFY(!read.needsWholeFile());
    const QString difference = layoutDifference(inMemory, read);
    QVERIFY2(difference.isEmpty(), qPrintable(difference + " differs"));
}

void TestPictureReader::largeFileReadsAsASmallOne_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("readFromFile");
    QTest::addColumn<bool>("cut");
    for (const LargeFile& file : largeFiles()) {
        if (file.asTheReaderReads)
            QTest::addRow("%s", file.name.constData())
                << file.bytes << file.format << file.readFromFile << false;
        if (file.cutShort)
            QTest::addRow("%s, cut in its pixels", file.name.constData())
                << file.bytes.first(file.bytes.size() / 2) << file.format << file.readFromFile << true;
    }
}

// A file too large to be read whole at once, its layout read from the file
// itself or from all of it in memory: the image reader's picture, or cut
// short.
void TestPictureReader::largeFileReadsAsASmallOne()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    QFETCH(bool, readFromFile);
    QFETCH(bool, cut);
    // More than is read whole at once, and than a window.
    QVERIFY(bytes.size() > 64 * 1024);
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QCOMPARE(!PictureLayout::of(&device).needsWholeFile(), readFromFile);
    const QString file = _dir.filePath("large." + QString::fromLatin1(format));
    QVERIFY(writeBytes(file, bytes));

    PictureReader reader(file);
    const QImage picture = reader.read();
    if (cut) {
        QCOMPARE(reader.refusal(), PictureReader::CutShort);
        QVERIFY(picture.isNull());
        return;
    }
    QCOMPARE(reader.refusal(), PictureReader::None);
    const QImage expected = QImageReader(file, format).read();
    QVERIFY(!expected.isNull());
    const QString difference = pixelDifference(expected.convertToFormat(QImage::Format_ARGB32), picture);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestPictureReader::runLengthReadsAsTheFormatOrFromTheFileAlone_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<quint32>("seed");
    for (const int bits : { 4, 8 })
        for (const quint32 seed : { 1u, 2u })
            QTest::addRow("%d-bit, seed %u", bits, seed) << bits << seed;
}

// Seeded random run-length BMPs. A stream the format gives every pixel of
// imports as the format decodes it; one that ends before its end is cut
// short. The format gives no meaning to a run past the end of its line,
// which the image reader reads in a way of its own: such a picture imports
// exactly where the reader needs no byte past the file's end, and then as
// it reads it, so that no pixel comes from outside the file and no file the
// reader reads whole is refused. Every file reads the same in two
// processes whose new memory is filled two ways.
void TestPictureReader::runLengthReadsAsTheFormatOrFromTheFileAlone()
{
    QFETCH(int, bits);
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QList<QRgb> table;
    for (int index = 0; index < (1 << bits); ++index)
        table.append(runLengthColour(index));
    constexpr int Cases = 160;
    QStringList files;
    QList<QImage> imported;
    int pastTheLineImported = 0;
    int pastTheLineRefused = 0;
    for (int i = 0; i < Cases; ++i) {
        const int width = 1 + random.bounded(24);
        const int height = 1 + random.bounded(6);
        const QByteArray data = randomRunLength(random, width, height, bits);
        const QByteArray bytes = runLengthBmp(width, height, bits, data);
        const RunLengthDecoding decoding = decodeRunLength(data, width, height, bits);
        files.append(_dir.filePath(QStringLiteral("run%1-%2-%3.bmp").arg(bits).arg(seed).arg(i)));
        QVERIFY(writeBytes(files.last(), bytes));
        PictureReader reader(files.last());
        const QImage picture = reader.read();
        imported.append(picture);
        const QString at = QStringLiteral("case %1, %2 x %3, data %4: ")
                               .arg(i)
                               .arg(width)
                               .arg(height)
                               .arg(QString::fromLatin1(data.toHex(' ')));
        switch (decoding.end) {
        case RunLengthDecoding::Whole: {
            QVERIFY2(reader.refusal() == PictureReader::None, qPrintable(at + reader.message()));
            QImage expected = decoding.indexes;
            expected.setColorTable(table);
            const QString difference
                = pixelDifference(expected.convertToFormat(QImage::Format_ARGB32), picture);
            QVERIFY2(difference.isEmpty(), qPrintable(at + difference));
            break;
        }
        case RunLengthDecoding::Cut:
            QVERIFY2(reader.refusal() == PictureReader::CutShort,
                     qPrintable(at + "not refused as cut short"));
            break;
        case RunLengthDecoding::PastTheLine: {
            const auto [read, pastTheEnd] = readWatched(bytes, QSize(width, height));
            QVERIFY2(pastTheEnd == (reader.refusal() == PictureReader::CutShort),
                     qPrintable(at
                                + (pastTheEnd ? "imported, though the reader reads past the file's end"
                                              : "refused, though the reader reads it from the file alone")));
            if (!picture.isNull()) {
                const QString difference = pixelDifference(read, picture);
                QVERIFY2(difference.isEmpty(), qPrintable(at + difference));
            }
            ++(picture.isNull() ? pastTheLineRefused : pastTheLineImported);
            break;
        }
        }
    }
    // Runs past the end of a line both import and are refused.
    QVERIFY2(pastTheLineImported > 0 && pastTheLineRefused > 0,
             qPrintable(
                 QStringLiteral("%1 imported, %2 refused").arg(pastTheLineImported).arg(pastTheLineRefused)));
#ifdef PICTURE_TEST_ADDRESS_SANITIZER
    const QList<Read> zeros = readInChild(files, 0x00);
    const QList<Read> ones = readInChild(files, 0xFF);
    QCOMPARE(zeros.size(), files.size());
    QCOMPARE(ones.size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        for (const Read& read : { zeros.at(i), ones.at(i) }) {
            QVERIFY2(read.picture.isNull() == imported.at(i).isNull(), qPrintable(QString::number(i)));
            if (!read.picture.isNull()) {
                const QString difference = pixelDifference(imported.at(i), read.picture);
                QVERIFY2(difference.isEmpty(),
                         qPrintable(QStringLiteral("case %1: %2").arg(i).arg(difference)));
            }
        }
    }
#endif
}

void TestPictureReader::fileChangedAfterItsCheckReadsAsChecked_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("changed"); // what the file holds after the check
    const QByteArray runLength8 = largeRunLengthBmp(703, 300);
    // A 4-bit one of runs of three pixels, two colours each, in lines of
    // sixteen colours.
    QByteArray data;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 702; x += 3)
            data += QByteArray(1, '\3') + char(((x / 3 + y) % 16) << 4 | (y % 16));
        data += QByteArray("\1\5\0\0", 4);
    }
    data += QByteArray("\0\1", 2);
    const QByteArray runLength4 = runLengthBmp(703, 300, 4, data);
    QVERIFY(runLength4.size() > Window && runLength8.size() > Window);
    // The same runs in other colours: the values of the runs after the
    // colour table turned.
    QByteArray recoloured = runLength8;
    for (qsizetype at = runLength8.size() - 4000; at < runLength8.size() - 2; at += 2)
        if (recoloured[at] == '\3')
            recoloured[at + 1] = char(3 - recoloured[at + 1]);
    const QByteArray gif = largeGif(QSize(600, 400), QRect(0, 0, 600, 400), false);
    QTest::newRow("BMP, 8-bit run-length, cut")
        << runLength8 << ".bmp" << runLength8.left(runLength8.size() / 2);
    QTest::newRow("BMP, 4-bit run-length, cut")
        << runLength4 << ".bmp" << runLength4.left(runLength4.size() / 3);
    QTest::newRow("BMP, 8-bit run-length, other colours in its last lines")
        << runLength8 << ".bmp" << recoloured;
    QTest::newRow("GIF, cut") << gif << ".gif" << gif.left(gif.size() / 2);
}

// A file another program cuts or changes between the reader's check of its
// layout and the read: the read gives the picture of the file as it was
// checked, never one with a part it did not give.
void TestPictureReader::fileChangedAfterItsCheckReadsAsChecked()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, changed);
    const QString file = _dir.filePath("changing" + suffix);
    QVERIFY(writeBytes(file, bytes));
    const QImage checked = PictureReader(file).read();
    QVERIFY(!checked.isNull());

    PictureReader reader(file);
    QFile other(file);
    QVERIFY(other.open(QIODevice::ReadWrite));
    QCOMPARE(other.write(changed), changed.size());
    QVERIFY(other.resize(changed.size()));
    other.close();
    const QImage picture = reader.read();

    QCOMPARE(reader.refusal(), PictureReader::None);
    const QString difference = pixelDifference(checked, picture);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], ReadPicturesArgument) == 0)
        return readPictures(app.arguments().mid(2));
    if (argc == 3 && std::strcmp(argv[1], PeakGrowthArgument) == 0)
        return readWithPeak(app.arguments().at(2));
    TestPictureReader test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_picturereader.moc"
