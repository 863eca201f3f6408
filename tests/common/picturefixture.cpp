#include "common/picturefixture.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>

#include "common/forgedpng.h"
#include "model/palette.h"

namespace {

constexpr int Side = 16;

// Black, red, green and blue: Next colours, index 0 the one a cleared
// picture shows.
const QList<QRgb> Colours = { qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255) };

int patternIndex(int x, int y)
{
    return (x / 3 + (y / 5) * 2 + (x == y ? 1 : 0)) % 4;
}

// The 16 x 16 pattern in four colours of the table.
QImage indexedPicture(const QList<QRgb>& table = Colours)
{
    QImage picture(Side, Side, QImage::Format_Indexed8);
    picture.setColorTable(table);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            picture.setPixel(x, y, uint(patternIndex(x, y)));
    return picture;
}

QImage argb(const QImage& picture)
{
    return picture.convertToFormat(QImage::Format_ARGB32);
}

QByteArray encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

void le16(QByteArray& bytes, int value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
}

void le32(QByteArray& bytes, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// A BMP file: the two headers (Windows 3 form), the colour table and the
// pixel data as given.
QByteArray bmpFile(int width, int height, int bits, int compression, const QList<QRgb>& table,
                   const QByteArray& pixels)
{
    const int offset = 14 + 40 + int(table.size()) * 4;
    QByteArray bytes("BM");
    le32(bytes, quint32(offset + pixels.size()));
    le32(bytes, 0);
    le32(bytes, quint32(offset));
    le32(bytes, 40);
    le32(bytes, quint32(width));
    le32(bytes, quint32(height));
    le16(bytes, 1);
    le16(bytes, bits);
    le32(bytes, quint32(compression));
    le32(bytes, quint32(pixels.size()));
    le32(bytes, 2835);
    le32(bytes, 2835);
    le32(bytes, quint32(table.size()));
    le32(bytes, 0);
    for (const QRgb colour : table) {
        bytes.append(char(qBlue(colour)));
        bytes.append(char(qGreen(colour)));
        bytes.append(char(qRed(colour)));
        bytes.append('\0');
    }
    return bytes + pixels;
}

// Lines bottom up, as BMP stores them.
QByteArray bmp8(const QImage& indexed)
{
    QByteArray pixels;
    for (int y = Side - 1; y >= 0; --y)
        pixels.append(reinterpret_cast<const char*>(indexed.constScanLine(y)), Side);
    return bmpFile(Side, Side, 8, 0, indexed.colorTable(), pixels);
}

QByteArray bmp24(const QImage& picture)
{
    QByteArray pixels;
    for (int y = Side - 1; y >= 0; --y) {
        for (int x = 0; x < Side; ++x) {
            const QRgb colour = picture.pixel(x, y);
            pixels.append(char(qBlue(colour)));
            pixels.append(char(qGreen(colour)));
            pixels.append(char(qRed(colour)));
        }
    }
    return bmpFile(Side, Side, 24, 0, {}, pixels);
}

// An 8-bit run-length BMP that sets pixels by runs, as they are, and skips
// some with a move and with early ends of line and of bitmap; the picture
// it makes, the skipped pixels cleared to colour 0. That is blue here, so
// that no stray index, which a picture shows as black, passes for it.
std::pair<QByteArray, QImage> bmpRunLength()
{
    const QList<QRgb> table = { Colours[3], Colours[1], Colours[2], Colours[0] };
    QByteArray data;
    QImage expected(Side, Side, QImage::Format_ARGB32);
    expected.fill(table[0]);
    int x = 0;
    int line = 0; // from the bottom
    const auto set = [&](int index) {
        expected.setPixel(x++, Side - 1 - line, table[index]);
    };
    const auto run = [&](int count, int index) {
        data.append(char(count));
        data.append(char(index));
        for (int i = 0; i < count; ++i)
            set(index);
    };
    const auto asTheyAre = [&](const QList<int>& indexes) {
        data.append('\0');
        data.append(char(indexes.size()));
        for (const int index : indexes) {
            data.append(char(index));
            set(index);
        }
        if (indexes.size() % 2)
            data.append('\0');
    };
    const auto move = [&](int right, int up) {
        data.append('\0');
        data.append('\2');
        data.append(char(right));
        data.append(char(up));
        x += right;
        line += up;
    };
    const auto endOfLine = [&] {
        data.append('\0');
        data.append('\0');
        x = 0;
        ++line;
    };
    run(16, 1);
    endOfLine();
    run(5, 2);
    asTheyAre({ 3, 1, 2 });
    move(4, 1);
    run(4, 3);
    endOfLine();
    asTheyAre({ 1, 2, 3, 1, 2, 3 });
    endOfLine();
    move(3, 10);
    run(2, 1);
    data.append('\0');
    data.append('\1'); // end of bitmap: the lines above stay cleared
    return { bmpFile(Side, Side, 8, 1, table, data), expected };
}

// A GIF of the four colours, its logical screen of the given size (a side
// of 0 taken from the frame), one frame over `frame` whose pixels are
// `indexes`, row by row. Each pixel is coded after a clear code, so codes
// stay three bits wide.
QByteArray gifFile(const QSize& screen, const QRect& frame, int background, const QList<int>& indexes)
{
    QByteArray bytes("GIF89a");
    le16(bytes, screen.width());
    le16(bytes, screen.height());
    bytes.append(char(0x81)); // a global table of four colours
    bytes.append(char(background));
    bytes.append('\0');
    for (const QRgb colour : Colours) {
        bytes.append(char(qRed(colour)));
        bytes.append(char(qGreen(colour)));
        bytes.append(char(qBlue(colour)));
    }
    bytes.append(',');
    le16(bytes, frame.x());
    le16(bytes, frame.y());
    le16(bytes, frame.width());
    le16(bytes, frame.height());
    bytes.append('\0');
    bytes.append('\2'); // code size
    QByteArray codes;
    quint32 pending = 0;
    int bits = 0;
    const auto put = [&](int code) {
        pending |= quint32(code) << bits;
        bits += 3;
        for (; bits >= 8; bits -= 8, pending >>= 8)
            codes.append(char(pending & 0xFF));
    };
    for (const int index : indexes) {
        put(4);
        put(index);
    }
    put(5);
    if (bits > 0)
        codes.append(char(pending & 0xFF));
    for (int at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        bytes.append(char(block.size()));
        bytes.append(block);
    }
    bytes.append('\0');
    bytes.append(';');
    return bytes;
}

QList<int> patternIndexes(const QRect& frame)
{
    QList<int> indexes;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            indexes.append(patternIndex(x, y));
    return indexes;
}

// An icon whose one directory entry gives the size `listed` (0 for 256)
// and holds `png`.
QByteArray iconHolding(const QByteArray& png, int listed)
{
    QByteArray bytes;
    le16(bytes, 0);
    le16(bytes, 1);
    le16(bytes, 1);
    bytes.append(char(listed));
    bytes.append(char(listed));
    bytes.append('\0');
    bytes.append('\0');
    le16(bytes, 1);
    le16(bytes, 32);
    le32(bytes, quint32(png.size()));
    le32(bytes, 22);
    return bytes + png;
}

QByteArray ppm(const QImage& picture)
{
    QByteArray bytes("P6\n16 16\n255\n");
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const QRgb colour = picture.pixel(x, y);
            bytes.append(char(qRed(colour)));
            bytes.append(char(qGreen(colour)));
            bytes.append(char(qBlue(colour)));
        }
    }
    return bytes;
}

// An X bitmap: a set bit, least significant first, is black.
std::pair<QByteArray, QImage> xbm()
{
    QImage expected(Side, Side, QImage::Format_ARGB32);
    QByteArray bytes(
        "#define picture_width 16\n#define picture_height 16\nstatic unsigned char picture_bits[] = {\n");
    for (int y = 0; y < Side; ++y) {
        for (int half = 0; half < 2; ++half) {
            int value = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = half * 8 + bit;
                const bool black = patternIndex(x, y) % 2;
                value |= black ? 1 << bit : 0;
                expected.setPixel(x, y, black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
            }
            bytes.append(QStringLiteral(" 0x%1,").arg(value, 2, 16, QLatin1Char('0')).toLatin1());
        }
        bytes.append('\n');
    }
    bytes.append("};\n");
    return { bytes, expected };
}

PictureFixture imports(const char* name, const QByteArray& bytes, const QImage& pixels)
{
    PictureFixture fixture;
    fixture.name = name;
    fixture.bytes = bytes;
    fixture.outcome = PictureFixture::Imports;
    fixture.pixels = argb(pixels);
    return fixture;
}

// The file cut `missing` bytes before its end.
PictureFixture cutShort(const char* name, const QByteArray& bytes, int missing)
{
    PictureFixture fixture;
    fixture.name = name;
    fixture.bytes = bytes.left(bytes.size() - missing);
    fixture.outcome = PictureFixture::CutShort;
    return fixture;
}

PictureFixture tooLarge(const char* name, const QByteArray& bytes, QSize size, int megabytes)
{
    PictureFixture fixture;
    fixture.name = name;
    fixture.bytes = bytes;
    fixture.outcome = PictureFixture::TooLarge;
    fixture.size = size;
    fixture.megabytes = megabytes;
    return fixture;
}

} // namespace

QString PictureFixture::refusal(const QString& fileName) const
{
    const QString file = QDir::toNativeSeparators(fileName);
    switch (outcome) {
    case CutShort:
        return QStringLiteral("The image %1 is cut short: the file ends before all of its pixels.").arg(file);
    case TooLarge:
        // In one pass, so that a file name "%1" stays as it is.
        return QStringLiteral(
                   "The image %1 is too large: its %2 x %3 pixels need %4 MB, more than the %5 MB a "
                   "picture may take.")
            .arg(file, QString::number(size.width()), QString::number(size.height()),
                 QString::number(megabytes), QString::number(QImageReader::allocationLimit()));
    case Imports:
        break;
    }
    return QString();
}

QList<PictureFixture> pictureFixtures()
{
    const QImage indexed = indexedPicture();
    QList<QRgb> greys;
    for (const int level : { 0, 2, 5, 7 }) {
        const int channel = Palette::levelToChannel(level);
        greys.append(qRgb(channel, channel, channel));
    }
    const QImage grey = indexedPicture(greys).convertToFormat(QImage::Format_Grayscale8);
    const QImage oneBit
        = indexedPicture({ qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 255) })
              .convertToFormat(QImage::Format_Mono);
    const auto [runLength, runLengthPixels] = bmpRunLength();
    const QByteArray png = encoded(indexed, "PNG");
    const QRect whole(0, 0, Side, Side);
    const QByteArray gif = gifFile(whole.size(), whole, 0, patternIndexes(whole));
    // The frame in the middle of a screen twice its size, the rest of the
    // screen in the background colour.
    const QRect middle(4, 4, 8, 8);
    QImage framed(Side, Side, QImage::Format_ARGB32);
    framed.fill(Colours[3]);
    for (int y = 0; y < middle.height(); ++y)
        for (int x = 0; x < middle.width(); ++x)
            framed.setPixel(middle.x() + x, middle.y() + y, Colours[patternIndex(x, y)]);
    const auto [bitmap, bitmapPixels] = xbm();
    QImage rgb(Side, Side, QImage::Format_RGB32);
    rgb.fill(Qt::red);

    return {
        imports("BMP, 8-bit", bmp8(indexed), indexed),
        imports("BMP, 24-bit", bmp24(argb(indexed)), indexed),
        imports("BMP, run-length with skipped pixels", runLength, runLengthPixels),
        imports("PNG, palette", png, indexed),
        imports("PNG, grey", encoded(grey, "PNG"), grey),
        imports("PNG, one-bit", encoded(oneBit, "PNG"), oneBit),
        imports("GIF", gif, indexed),
        imports("GIF, screen larger than its frame", gifFile(whole.size(), middle, 3, patternIndexes(middle)),
                framed),
        imports("icon holding a PNG larger than it lists", iconHolding(png, 1), indexed),
        imports("PPM", ppm(indexed), indexed),
        imports("XBM", bitmap, bitmapPixels),

        cutShort("BMP, 8-bit, cut in its pixels", bmp8(indexed), 100),
        cutShort("BMP, 24-bit, cut in its pixels", bmp24(argb(indexed)), 300),
        cutShort("BMP, run-length, cut before its end", runLength, 3),
        cutShort("PNG, cut in its data", png, 20),
        cutShort("GIF, cut in its frame", gif, 40),
        cutShort("JPEG, cut in its scan", encoded(indexed, "JPG"), 4),
        cutShort("icon, its PNG cut", iconHolding(png, 0), 20),
        cutShort("PPM, cut in its pixels", ppm(indexed), 100),
        cutShort("XBM, cut in its bits", bitmap, 40),

        // 6000 x 5593 takes 129 MB at 32 bits a pixel, over the limit, at
        // 8 bits or one bit a pixel far less.
        tooLarge("PNG, palette 6000 x 5593", pngAnnouncing(indexed, 6000, 5593), QSize(6000, 5593), 129),
        tooLarge("PNG, grey 6000 x 5593", pngAnnouncing(grey, 6000, 5593), QSize(6000, 5593), 129),
        tooLarge("PNG, one-bit 6000 x 5593", pngAnnouncing(oneBit, 6000, 5593), QSize(6000, 5593), 129),
        tooLarge("BMP, 8-bit 6000 x 5593", bmpFile(6000, 5593, 8, 0, Colours, QByteArray()),
                 QSize(6000, 5593), 129),
        // The header says 1 x 8000; the screen is 8000 wide.
        tooLarge("GIF, screen 8000 x 0 over a 1 x 8000 frame",
                 gifFile(QSize(8000, 0), QRect(0, 0, 1, 8000), 0, {}), QSize(8000, 8000), 245),
        // The directory says 256 x 256.
        tooLarge("icon holding an 8000 x 8000 PNG", iconHolding(pngAnnouncing(rgb, 8000, 8000), 0),
                 QSize(8000, 8000), 245),
    };
}

QString pixelDifference(const QImage& expected, const QImage& actual)
{
    if (expected.size() != actual.size())
        return QStringLiteral("size %1 x %2, expected %3 x %4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            const QRgb got = actual.pixel(x, y);
            if (want != got)
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(got, 8, 16, QLatin1Char('0'))
                    .arg(want, 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}
