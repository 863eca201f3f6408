#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "common/picturefixture.h"
#include "common/testfiles.h"
#include "model/picturelayout.h"
#include "model/picturereader.h"
#include "model/rawpicture.h"

namespace {

constexpr int Cases = 150;

using PictureBytes::le16;
using PictureBytes::le32;

QByteArray randomBytes(QRandomGenerator& random, qint64 count)
{
    QByteArray bytes(count, '\0');
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

int oneOf(QRandomGenerator& random, const QList<int>& values)
{
    return values.at(random.bounded(int(values.size())));
}

// An uncompressed BMP of `bits` bits a pixel: any of the header forms the
// reader takes (and one it does not know, read as the oldest), lines either
// way up, any colour count the reader allows, any resolution, the pixels at
// the offset named or after a gap, and random bytes wherever the reader
// reads nothing of meaning.
QByteArray randomBmp(QRandomGenerator& random, int bits, const QSize& largest = QSize(70, 40))
{
    const int infoSize = oneOf(random, { 12, 40, 40, 64, 108, 124, 116 });
    const bool windows = infoSize != 12 && infoSize != 116;
    const int width = 1 + random.bounded(largest.width());
    const int height = (1 + random.bounded(largest.height())) * (random.bounded(3) == 0 ? -1 : 1);
    const int coloursUsed
        = bits > 8 || !windows || random.bounded(2) ? 0 : 1 + random.bounded(bits == 1 ? 4 : 256);
    const int colours = bits > 8 ? 0 : coloursUsed ? coloursUsed : 1 << bits;
    const int entryBytes = infoSize == 12 ? 3 : 4;

    QByteArray info;
    le32(info, quint32(infoSize));
    if (windows) {
        le32(info, quint32(width));
        le32(info, quint32(height));
        le16(info, 1);
        le16(info, bits);
        le32(info, 0);
        le32(info, random.generate()); // the size of the pixels, not read
        le32(info, random.bounded(3) ? random.generate() : 0); // resolution
        le32(info, random.bounded(3) ? random.generate() : 0);
        le32(info, quint32(coloursUsed));
        le32(info, random.generate()); // important colours, not read
        // Masks, colour space and intent of the later forms.
        info += randomBytes(random, infoSize - 40);
        if (infoSize == 124 && random.bounded(2))
            info.replace(120, 4, QByteArray(4, '\0'));
    } else {
        le16(info, width);
        le16(info, height);
        le16(info, 1);
        le16(info, bits);
        info += randomBytes(random, infoSize - 12);
    }
    const QByteArray table = randomBytes(random, qint64(colours) * entryBytes);
    const int gap = random.bounded(3) == 0 ? random.bounded(9) : 0;
    const qint64 offset = 14 + info.size() + table.size() + gap;
    const qint64 stride = ((qint64(width) * bits + 31) / 32) * 4;
    const QByteArray pixels = randomBytes(random, stride * qAbs(height));

    QByteArray bytes("BM");
    le32(bytes, quint32(offset + pixels.size()));
    le32(bytes, random.generate()); // reserved
    // An offset inside the headers stands for the pixels after them.
    le32(bytes, gap == 0 && random.bounded(4) == 0 ? 0 : quint32(offset));
    return bytes + info + table + randomBytes(random, gap) + pixels + randomBytes(random, random.bounded(5));
}

// A raw PBM, PGM or PPM: white space and comments of any kind between the
// numbers of its header, one white space character after the last, samples
// to 255 mostly and to any other maximum now and then.
QByteArray randomPnm(QRandomGenerator& random, char type, const QSize& largest = QSize(70, 40))
{
    const auto space = [&] {
        QByteArray text;
        for (int i = random.bounded(3); i >= 0; --i) {
            if (random.bounded(4) == 0)
                text += "# a comment " + QByteArray::number(random.bounded(1000)) + '\n';
            else
                text += " \t\n\r"[random.bounded(4)];
        }
        return text;
    };
    const int width = 1 + random.bounded(largest.width());
    const int height = 1 + random.bounded(largest.height());
    const int maximum = type == '4' ? 1 : random.bounded(4) ? 255 : 1 + random.bounded(65535);
    QByteArray bytes = QByteArray("P") + type + " \t\n\r"[random.bounded(4)] + space()
        + QByteArray::number(width) + space() + QByteArray::number(height);
    if (type != '4')
        bytes += space() + QByteArray::number(maximum);
    bytes += " \t\n\r"[random.bounded(4)];
    const qint64 sample = maximum > 255 ? 2 : 1;
    const qint64 line = type == '4' ? (width + 7) / 8 : width * sample * (type == '6' ? 3 : 1);
    return bytes + randomBytes(random, line * height + random.bounded(5));
}

// A text PBM, PGM or PPM as most writers make them, which the reader reads
// right: numbers apart, one or more white space characters or a comment
// between them, samples to 255 mostly, now and then to another maximum, in
// some files one sample past it, and a PBM's digits apart too.
QByteArray randomTextPnm(QRandomGenerator& random, char type, const QSize& largest = QSize(70, 40))
{
    const auto space = [&] {
        if (random.bounded(40) == 0)
            return QByteArray(" # a comment\n");
        return QByteArray(1 + random.bounded(2), " \t\n\r"[random.bounded(4)]);
    };
    const int width = 1 + random.bounded(largest.width());
    const int height = 1 + random.bounded(largest.height());
    const int maximum = type == '1' ? 1 : random.bounded(4) ? 255 : 1 + random.bounded(1000);
    QByteArray bytes
        = QByteArray("P") + type + '\n' + QByteArray::number(width) + ' ' + QByteArray::number(height) + '\n';
    if (type != '1')
        bytes += QByteArray::number(maximum) + '\n';
    const qint64 samples = qint64(width) * height * (type == '3' ? 3 : 1);
    // In some files one sample past the maximum.
    const qint64 past = random.bounded(8) == 0 ? random.bounded(samples) : -1;
    for (qint64 i = 0; i < samples; ++i) {
        const int value = i == past ? maximum + 1 : random.bounded(maximum + 1);
        bytes += QByteArray::number(type == '1' ? value & 1 : value) + space();
    }
    return bytes;
}

// A two-colour BMP of one bit a pixel and of the size given, its pixels a
// pattern.
QByteArray plainBmp(int width, int height)
{
    const qint64 stride = ((qint64(width) + 31) / 32) * 4;
    const QByteArray pixels(stride * height, '\x5a');
    QByteArray bytes("BM");
    le32(bytes, quint32(14 + 40 + 8 + pixels.size()));
    le32(bytes, 0);
    le32(bytes, 14 + 40 + 8);
    le32(bytes, 40);
    le32(bytes, quint32(width));
    le32(bytes, quint32(height));
    le16(bytes, 1);
    le16(bytes, 1);
    for (int i = 0; i < 6; ++i)
        le32(bytes, 0);
    le32(bytes, 0x000000);
    le32(bytes, 0xffffff);
    return bytes + pixels;
}

// A raw PBM, PGM or PPM of 8-bit samples, of the size given.
QByteArray plainPnm(char type, int width, int height)
{
    const qint64 line = type == '4' ? (width + 7) / 8 : qint64(width) * (type == '6' ? 3 : 1);
    QByteArray bytes = QByteArray("P") + type + '\n' + QByteArray::number(width) + ' '
        + QByteArray::number(height) + (type == '4' ? "\n" : "\n255\n");
    return bytes + QByteArray(line * height, '\x5a');
}

// Where two pictures differ in their format, size, colour table,
// resolution or any pixel's bits; empty where they do not.
QString difference(const QImage& expected, const QImage& actual)
{
    if (expected.isNull() || actual.isNull())
        return expected.isNull() == actual.isNull() ? QString()
                                                    : QStringLiteral("null: %1").arg(actual.isNull());
    if (expected.format() != actual.format() || expected.size() != actual.size())
        return QStringLiteral("format %1, %2 x %3; expected %4, %5 x %6")
            .arg(actual.format())
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.format())
            .arg(expected.width())
            .arg(expected.height());
    if (expected.colorTable() != actual.colorTable())
        return QStringLiteral("colour table of %1, expected %2")
            .arg(actual.colorCount())
            .arg(expected.colorCount());
    if (expected.dotsPerMeterX() != actual.dotsPerMeterX()
        || expected.dotsPerMeterY() != actual.dotsPerMeterY())
        return QStringLiteral("resolution %1 x %2, expected %3 x %4")
            .arg(actual.dotsPerMeterX())
            .arg(actual.dotsPerMeterY())
            .arg(expected.dotsPerMeterX())
            .arg(expected.dotsPerMeterY());
    // The bits a line pads its last byte with show nothing.
    const qint64 bits = qint64(expected.width()) * expected.depth();
    const int rest = int(bits % 8);
    const uchar mask = uchar(0xFF00 >> rest);
    for (int y = 0; y < expected.height(); ++y) {
        const uchar* want = expected.constScanLine(y);
        const uchar* got = actual.constScanLine(y);
        if (std::memcmp(want, got, size_t(bits / 8)) != 0
            || (rest && ((want[bits / 8] ^ got[bits / 8]) & mask)))
            return QStringLiteral("line %1").arg(y);
    }
    return QString();
}

} // namespace

// A file that holds its pixels as they are is made, without the image
// reader, into exactly the picture the reader decodes from it.
class TestRawPicture : public QObject
{
    Q_OBJECT

private slots:
    void sameAsTheReader_data();
    void sameAsTheReader();
    void nothingPastTheBytes();
    void madeOnlyWhereTheReaderReads_data();
    void madeOnlyWhereTheReaderReads();

private:
    QTemporaryDir _dir;
};

void TestRawPicture::sameAsTheReader_data()
{
    QTest::addColumn<QByteArray>("kind"); // bmp or pnm
    QTest::addColumn<int>("type"); // bits a pixel of a BMP, the digit of a PNM
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QSize>("largest"); // of the pictures
    struct Kind
    {
        const char* name;
        QByteArray kind;
        int type;
    };
    const QList<Kind> kinds = {
        { "BMP, 1-bit", "bmp", 1 }, { "BMP, 8-bit", "bmp", 8 }, { "BMP, 24-bit", "bmp", 24 },
        { "PBM", "pnm", '4' },      { "PGM", "pnm", '5' },      { "PPM", "pnm", '6' },
        { "BMP, 4-bit", "bmp", 4 }, { "PBM, text", "text", '1' }, { "PGM, text", "text", '2' },
        { "PPM, text", "text", '3' },
    };
    // Small, and large enough that a file is read in many blocks of lines.
    quint32 seed = 11;
    for (const QSize& largest : { QSize(70, 40), QSize(3000, 300) }) {
        for (const Kind& kind : kinds)
            QTest::addRow("%s, up to %d x %d", kind.name, largest.width(), largest.height())
                << kind.kind << kind.type << seed++ << largest;
        seed += 14;
    }
}

// Seeded random files of the kind: wherever the layout finds the pixels as
// they are, the reader reads the file and the picture made of them is the
// reader's, and a whole import gives the reader's picture, made or read,
// every time.
void TestRawPicture::sameAsTheReader()
{
    QFETCH(QByteArray, kind);
    QFETCH(int, type);
    QFETCH(quint32, seed);
    QFETCH(QSize, largest);
    QRandomGenerator random(seed);
    int made = 0;
    const int cases = largest.width() > 100 ? Cases / 10 : Cases;
    for (int i = 0; i < cases; ++i) {
        const QByteArray bytes = kind == "bmp" ? randomBmp(random, type, largest)
            : kind == "pnm"                    ? randomPnm(random, char(type), largest)
                                               : randomTextPnm(random, char(type), largest);
        const QString file = _dir.filePath(QStringLiteral("case%1.%2").arg(i).arg(QString::fromLatin1(kind)));
        QVERIFY(writeBytes(file, bytes));
        const QImage expected = QImageReader(file).read();

        const PictureLayout::Pixels pixels = PictureLayout::of(bytes).pixels();
        if (pixels.form != PictureLayout::Pixels::None) {
            // The picture is made without asking the reader: it must read
            // every such file, and to the same picture.
            QVERIFY2(!expected.isNull(), qPrintable(QStringLiteral("case %1, unread").arg(i)));
            const QString fromBytes = difference(expected, RawPicture::of(bytes, pixels));
            QVERIFY2(fromBytes.isEmpty(),
                     qPrintable(QStringLiteral("case %1, made: %2").arg(i).arg(fromBytes)));
            QBuffer device;
            device.setData(bytes);
            QVERIFY(device.open(QIODevice::ReadOnly));
            const QString fromDevice = difference(expected, RawPicture::read(&device, pixels));
            QVERIFY2(fromDevice.isEmpty(),
                     qPrintable(QStringLiteral("case %1, read: %2").arg(i).arg(fromDevice)));
            ++made;
        }
        PictureReader reader(file);
        const QString read = difference(expected, reader.read());
        QVERIFY2(read.isEmpty(), qPrintable(QStringLiteral("case %1, imported: %2").arg(i).arg(read)));
        QCOMPARE(reader.refusal(), PictureReader::None);
    }
    // Most of the files are ones whose pixels are made, not read.
    QVERIFY2(made >= cases / 2, qPrintable(QString::number(made)));
}

// Bytes that end before the last line the layout gives make no picture,
// in memory or read from a device; some files read in many blocks of lines.
void TestRawPicture::nothingPastTheBytes()
{
    QRandomGenerator random(21);
    int made = 0;
    const auto read = [](const QByteArray& bytes, const PictureLayout::Pixels& pixels) {
        QBuffer device;
        device.setData(bytes);
        device.open(QIODevice::ReadOnly);
        return RawPicture::read(&device, pixels);
    };
    for (int i = 0; i < Cases; ++i) {
        const QSize largest = i % 10 == 0 ? QSize(3000, 300) : QSize(70, 40);
        const QByteArray bytes = randomBmp(random, oneOf(random, { 1, 8, 24 }), largest);
        const PictureLayout::Pixels pixels = PictureLayout::of(bytes).pixels();
        if (pixels.form != PictureLayout::Pixels::Raw)
            continue;
        ++made;
        const qint64 end = pixels.start + pixels.stride * (pixels.size.height() - 1)
            + (qint64(pixels.size.width()) * pixels.bits + 7) / 8;
        QVERIFY(!RawPicture::of(bytes.first(end), pixels).isNull());
        QVERIFY(RawPicture::of(bytes.first(end - 1), pixels).isNull());
        QVERIFY(!read(bytes.first(end), pixels).isNull());
        QVERIFY(read(bytes.first(end - 1), pixels).isNull());
    }
    QVERIFY2(made >= Cases / 2, qPrintable(QString::number(made)));
}

void TestRawPicture::madeOnlyWhereTheReaderReads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("PBM, 32767 wide") << plainPnm('4', 32767, 1);
    QTest::newRow("PBM, 32768 wide") << plainPnm('4', 32768, 1);
    QTest::newRow("PGM, 32767 high") << plainPnm('5', 1, 32767);
    QTest::newRow("PGM, 32768 high") << plainPnm('5', 1, 32768);
    QTest::newRow("PPM, 32768 wide") << plainPnm('6', 32768, 1);
    QTest::newRow("BMP, 70000 x 1") << plainBmp(70000, 1);
    QTest::newRow("BMP, 16384 x 16384") << plainBmp(16384, 16384);
    QTest::newRow("BMP, 16385 x 16384") << plainBmp(16385, 16384);
}

// Pixels are made from the bytes only where the reader itself reads the
// file, whatever the limit on its pictures: at and past the sizes it takes.
void TestRawPicture::madeOnlyWhereTheReaderReads()
{
    QFETCH(QByteArray, bytes);
    const int limit = QImageReader::allocationLimit();
    const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
    QImageReader::setAllocationLimit(0);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage expected = QImageReader(&buffer).read();

    const PictureLayout::Pixels pixels = PictureLayout::of(bytes).pixels();
    QCOMPARE(pixels.form == PictureLayout::Pixels::Raw, !expected.isNull());
    if (!expected.isNull()) {
        const QString made = difference(expected, RawPicture::of(bytes, pixels));
        QVERIFY2(made.isEmpty(), qPrintable(made));
    }
}

QTEST_MAIN(TestRawPicture)

#include "tst_rawpicture.moc"
