// The reader plugins below are linked in, not loaded, and the program loads
// no other: they are the readers of every GIF, JPEG, PGM, PBM and XPM here.
#define QT_STATICPLUGIN

#include <QBuffer>
#include <QCoreApplication>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include "common/picturefixture.h"
#include "common/pictureforms.h"
#include "common/testfiles.h"
#include "model/picturelayout.h"
#include "model/picturereader.h"

// A handler that announces a picture of `size` and `format` and reads one
// of its own making, for a format name it takes as its own.
class AnnouncingHandler : public QImageIOHandler
{
public:
    AnnouncingHandler(const QByteArray& name, const QSize& size, QImage::Format format)
        : _name(name)
        , _size(size)
        , _format(format)
    { }
    bool canRead() const override
    {
        setFormat(_name);
        return true;
    }
    bool supportsOption(ImageOption option) const override { return option == Size || option == ImageFormat; }
    QVariant option(ImageOption option) const override
    {
        if (option == Size)
            return _size;
        if (option == ImageFormat)
            return int(_format);
        return QVariant();
    }

private:
    QByteArray _name;
    QSize _size;
    QImage::Format _format;
};

// Reads any GIF as a picture of its own, 16 x 8, though its header
// announces 16 x 16: a reader that decodes another size than it announces,
// which the size the picture is checked against for its limit would not
// hold.
class SizeShiftHandler : public AnnouncingHandler
{
public:
    SizeShiftHandler()
        : AnnouncingHandler("gif", QSize(16, 16), QImage::Format_ARGB32)
    { }
    bool read(QImage* image) override
    {
        *image = QImage(16, 8, QImage::Format_ARGB32);
        image->fill(Qt::red);
        return true;
    }
};

// Reads a JPEG as a picture of 8 x 4 opaque pixels, written into the
// picture it is given, line by line from the top: as many lines as the
// scan's one data byte says, the rest left as they were.
class LinesHandler : public AnnouncingHandler
{
public:
    LinesHandler()
        : AnnouncingHandler("jpeg", QSize(8, 4), QImage::Format_RGB32)
    { }
    bool read(QImage* image) override
    {
        const QByteArray bytes = device()->readAll();
        const int lines = bytes.size() > 6 ? bytes.at(6) : 0;
        if (image->size() != QSize(8, 4) || image->format() != QImage::Format_RGB32)
            *image = QImage(8, 4, QImage::Format_RGB32);
        for (int y = 0; y < lines && y < 4; ++y)
            std::fill_n(reinterpret_cast<QRgb*>(image->scanLine(y)), 8, qRgb(10, 20, 30));
        return true;
    }
};

// Reads a PGM as 8-bit grey, a text PBM as one bit a pixel and an XPM as
// 8-bit indexed colours, or, of many colours, as opaque or transparent
// 32-bit pixels whose format its header does not name, as the reader of an
// XPM of more than 256 colours does; at the size the header gives, written
// into the picture it is given where that is of the size and format, line
// by line from the top, as the reader of such files does. The comment that
// opens the header says how much: "# N M", the first N bytes of pixels, a
// line's after another's; where M is 1, every line starting and ending with
// the bytes the reader marks a line's ends with, where 2, holding 0xA5, the
// value the reader fills other pictures with, between its ends. Each read
// counted.
class PartHandler : public QImageIOHandler
{
public:
    static int reads;
    // The first line of an XPM's header; of one of many colours, opaque
    // or with a transparent one.
    static const QByteArray Xpm;
    static const QByteArray OpaqueXpm;
    static const QByteArray TransparentXpm;

    bool canRead() const override { return true; }
    bool supportsOption(ImageOption option) const override { return option == Size || option == ImageFormat; }
    QVariant option(ImageOption option) const override
    {
        const Header header = headerOf(device()->peek(64));
        if (option == Size)
            return header.size;
        if (option == ImageFormat && !header.named)
            return QVariant();
        if (option == ImageFormat)
            return int(header.format);
        return QVariant();
    }
    bool read(QImage* image) override
    {
        ++reads;
        const Header header = headerOf(device()->readAll());
        if (image->size() != header.size || image->format() != header.format)
            *image = QImage(header.size, header.format);
        const int lineBytes = (header.size.width() * image->depth() + 7) / 8;
        for (int at = 0; at < header.written && at < lineBytes * header.size.height(); ++at)
            image->scanLine(at / lineBytes)[at % lineBytes]
                = byteAt(at / lineBytes, at % lineBytes, lineBytes, header.mode);
        image->setColorTable(colours(header.format));
        return true;
    }

    // A file of the type its first line names, of `size`, of which the
    // handler writes `written` bytes of pixels in `mode`.
    static QByteArray file(const QByteArray& type, const QSize& size, int written, int mode)
    {
        return type + "\n# " + QByteArray::number(written) + ' ' + QByteArray::number(mode) + "\n"
            + QByteArray::number(size.width()) + ' ' + QByteArray::number(size.height()) + "\n";
    }

    // The picture the handler writes whole.
    static QImage picture(const QSize& size, QImage::Format format, int mode)
    {
        QImage picture(size, format);
        picture.setColorTable(colours(format));
        const int lineBytes = (size.width() * picture.depth() + 7) / 8;
        for (int y = 0; y < size.height(); ++y)
            for (int at = 0; at < lineBytes; ++at)
                picture.scanLine(y)[at] = byteAt(y, at, lineBytes, mode);
        return picture;
    }

    // The byte the handler writes at `at` of line y.
    static uchar byteAt(int y, int at, int lineBytes, int mode)
    {
        static const uchar mark[] = { 0xA5, 0x5A, 0xC3, 0x3C };
        const int fromEnd = lineBytes - 1 - at;
        if (mode == 1 && at < 4)
            return mark[at];
        if (mode == 1 && fromEnd < 4)
            return mark[3 - fromEnd];
        if (mode == 2 && at > 0 && fromEnd > 0)
            return 0xA5;
        return uchar(y * 37 + at * 11 + 1);
    }

private:
    static QList<QRgb> colours(QImage::Format format)
    {
        QList<QRgb> colours;
        if (format == QImage::Format_Mono)
            colours = { qRgb(255, 255, 255), qRgb(0, 0, 0) };
        for (int i = 0; format == QImage::Format_Indexed8 && i < 256; ++i)
            colours.append(qRgb(i, 255 - i, i / 2));
        return colours;
    }

    struct Header
    {
        QSize size;
        QImage::Format format = QImage::Format_Invalid;
        // Whether the header names the format.
        bool named = true;
        int written = 0;
        int mode = 0;
    };
    static Header headerOf(const QByteArray& bytes)
    {
        const QList<QByteArray> lines = bytes.split('\n');
        if (lines.size() < 3)
            return Header();
        const QList<QByteArray> counts = lines.at(1).mid(2).split(' ');
        const QList<QByteArray> sides = lines.at(2).split(' ');
        Header header;
        header.size = QSize(sides.value(0).toInt(), sides.value(1).toInt());
        header.format = lines.at(0) == "P1" ? QImage::Format_Mono
            : lines.at(0) == Xpm            ? QImage::Format_Indexed8
            : lines.at(0) == OpaqueXpm      ? QImage::Format_RGB32
            : lines.at(0) == TransparentXpm ? QImage::Format_ARGB32
                                            : QImage::Format_Grayscale8;
        header.named = lines.at(0) != OpaqueXpm && lines.at(0) != TransparentXpm;
        header.written = counts.value(0).toInt();
        header.mode = counts.value(1).toInt();
        return header;
    }
};

int PartHandler::reads = 0;
const QByteArray PartHandler::Xpm = "/* XPM */";
const QByteArray PartHandler::OpaqueXpm = "/* XPM of many colours */";
const QByteArray PartHandler::TransparentXpm = "/* XPM of many colours, one none */";

namespace {

// A file the part handler reads refused as misread where `reads` is
// negative, else read `reads` times into exactly the picture expected.
void readsAsWritten(const QString& file, int reads, const QImage& expected)
{
    PartHandler::reads = 0;
    PictureReader reader(file);
    const QImage picture = reader.read();
    if (reads < 0) {
        QVERIFY(picture.isNull());
        QCOMPARE(reader.refusal(), PictureReader::Misread);
        return;
    }
    QCOMPARE(reader.refusal(), PictureReader::None);
    QCOMPARE(PartHandler::reads, reads);
    QCOMPARE(picture.format(), expected.format());
    const QString difference = pixelDifference(expected, picture);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

} // namespace

// A plugin that reads the formats it is made with by handlers of type H.
template<typename H> class FormatsPlugin : public QImageIOPlugin
{
public:
    explicit FormatsPlugin(const QList<QByteArray>& formats)
        : _formats(formats)
    { }
    Capabilities capabilities(QIODevice*, const QByteArray& format) const override
    {
        return _formats.contains(format) ? CanRead : Capabilities();
    }
    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override
    {
        auto* handler = new H;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }

private:
    QList<QByteArray> _formats;
};

class SizeShiftPlugin : public FormatsPlugin<SizeShiftHandler>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "sizeshiftplugin.json")

public:
    SizeShiftPlugin()
        : FormatsPlugin({ "gif" })
    { }
};

class LinesPlugin : public FormatsPlugin<LinesHandler>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "linesplugin.json")

public:
    LinesPlugin()
        : FormatsPlugin({ "jpeg", "jpg" })
    { }
};

class PartPlugin : public FormatsPlugin<PartHandler>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "partplugin.json")

public:
    PartPlugin()
        : FormatsPlugin({ "pgm", "pbm", "xpm" })
    { }
};

Q_IMPORT_PLUGIN(SizeShiftPlugin)
Q_IMPORT_PLUGIN(LinesPlugin)
Q_IMPORT_PLUGIN(PartPlugin)

// What the reader's own handler gives is checked as any other's.
class TestPictureReaderHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusesAPictureOfAnotherSize();
    void refusesLinesLeftUnwritten_data();
    void refusesLinesLeftUnwritten();
    void readsAgainOnlyWhereALineMayBeLeft_data();
    void readsAgainOnlyWhereALineMayBeLeft();
    void refusesPixelsLeftUnwritten_data();
    void refusesPixelsLeftUnwritten();
    void readsByContentWhateverTheName_data();
    void readsByContentWhateverTheName();
    void readsOnceAnOpaquePictureOfNoFormatNamed_data();
    void readsOnceAnOpaquePictureOfNoFormatNamed();

private:
    QTemporaryDir _dir;
};

void TestPictureReaderHandler::initTestCase()
{
    // Before the reader first looks for plugins: none is loaded from disk.
    QCoreApplication::setLibraryPaths({});
}

// A reader that allocates its picture itself, as a GIF's does, at another
// size than the file's structure gives: the limit was checked at the size
// given, so the picture is refused.
void TestPictureReaderHandler::refusesAPictureOfAnotherSize()
{
    QByteArray bytes("GIF89a");
    bytes.append("\x10\0\x10\0\0\0\0", 7); // a 16 x 16 screen without a table
    bytes.append(",\0\0\0\0\x10\0\x10\0\0\x02\x01\x00\0;", 15); // one frame of one code, then the end
    const QString file = _dir.filePath("shifted.gif");
    QVERIFY(writeBytes(file, bytes));
    QCOMPARE(QImageReader(file).read().size(), QSize(16, 8));
    QCOMPARE(PictureLayout::of(bytes).decodedSize(), QSize(16, 16));

    PictureReader reader(file);
    QVERIFY(reader.read().isNull());
    QCOMPARE(reader.refusal(), PictureReader::Misread);
}

void TestPictureReaderHandler::refusesLinesLeftUnwritten_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("every line") << 4;
    QTest::newRow("all but the last") << 3;
    QTest::newRow("none") << 0;
}

// A JPEG's reader writes lines whole: one it leaves unwritten, its pixels as
// the memory was, refuses the picture.
void TestPictureReaderHandler::refusesLinesLeftUnwritten()
{
    QFETCH(int, lines);
    // Start of image, a scan of one data byte, end of image.
    QByteArray bytes("\xFF\xD8\xFF\xDA\x00\x02", 6);
    bytes.append(char(lines));
    bytes.append("\xFF\xD9", 2);
    const QString file = _dir.filePath(QStringLiteral("lines%1.jpg").arg(lines));
    QVERIFY(writeBytes(file, bytes));

    PictureReader reader(file);
    const QImage picture = reader.read();
    if (lines == 4) {
        QCOMPARE(reader.refusal(), PictureReader::None);
        QImage expected(8, 4, QImage::Format_RGB32);
        expected.fill(qRgb(10, 20, 30));
        QCOMPARE(picture, expected);
    } else {
        QVERIFY(picture.isNull());
        QCOMPARE(reader.refusal(), PictureReader::Misread);
    }
}

void TestPictureReaderHandler::readsAgainOnlyWhereALineMayBeLeft_data()
{
    QTest::addColumn<QByteArray>("type"); // P5 (8-bit grey), or P1 (digits the editor reads itself)
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("written"); // bytes of pixels the handler writes
    QTest::addColumn<int>("mode"); // 1: every line's ends hold the marks; 2: 0xA5 between them
    QTest::addColumn<int>("reads"); // -1: refused as misread
    // 8 x 4 grey: 8 bytes a line; 64 x 4 one-bit: 8 bytes a line.
    for (const QByteArray& type : { QByteArray("P5"), QByteArray("P1") }) {
        const QSize size = type == "P5" ? QSize(8, 4) : QSize(64, 4);
        QTest::addRow("%s, every line", type.constData()) << type << size << 32 << 0 << 1;
        QTest::addRow("%s, every line, 0xA5 inside", type.constData()) << type << size << 32 << 2 << 1;
        QTest::addRow("%s, every line, its ends as marked", type.constData()) << type << size << 32 << 1 << 2;
        QTest::addRow("%s, a line left", type.constData()) << type << size << 24 << 0 << -1;
        QTest::addRow("%s, a line left, the others' ends as marked", type.constData())
            << type << size << 24 << 1 << -1;
        QTest::addRow("%s, stopped inside the last line", type.constData()) << type << size << 29 << 0 << -1;
        QTest::addRow("%s, stopped a byte short of the end", type.constData())
            << type << size << 31 << 0 << -1;
        QTest::addRow("%s, stopped after one byte", type.constData()) << type << size << 1 << 0 << -1;
    }
    // Lines shorter than the marks: one byte, or part of one.
    QTest::newRow("P5, 1 x 4, every line") << QByteArray("P5") << QSize(1, 4) << 4 << 0 << 1;
    QTest::newRow("P5, 1 x 4, a line left") << QByteArray("P5") << QSize(1, 4) << 3 << 0 << -1;
    QTest::newRow("P1, 3 x 4, every line") << QByteArray("P1") << QSize(3, 4) << 4 << 0 << 1;
    QTest::newRow("P1, 3 x 4, a line left") << QByteArray("P1") << QSize(3, 4) << 3 << 0 << -1;
}

// A reader that writes each line whole or stops is read once where every
// line's ends were written; a second time only where an end holds what
// the reader marked it with, to tell a line written so from one left. A
// line left, or one it stopped inside, refuses the picture.
void TestPictureReaderHandler::readsAgainOnlyWhereALineMayBeLeft()
{
    QFETCH(QByteArray, type);
    QFETCH(QSize, size);
    QFETCH(int, written);
    QFETCH(int, mode);
    QFETCH(int, reads);
    // Samples of maximum 100, which the reader decodes itself; a text PBM's
    // as numbers.
    QByteArray bytes = PartHandler::file(type, size, written, mode);
    const int samples = size.width() * size.height();
    bytes += type == "P5" ? "100\n" + QByteArray(samples, '\x05') : QByteArray("0 ").repeated(samples);
    const QString file = _dir.filePath(QStringLiteral("part.pnm"));
    QVERIFY(writeBytes(file, bytes));
    const PictureLayout layout = PictureLayout::of(bytes);
    QVERIFY(layout.readable() && layout.whole());
    if (type == "P1") {
        // A text PBM's digits are read by the editor itself: the handler,
        // whatever it would write, is never asked, and the picture is the
        // file's own (every sample 0: white).
        QCOMPARE(layout.pixels().form, PictureLayout::Pixels::Digits);
        PartHandler::reads = 0;
        PictureReader reader(file);
        const QImage picture = reader.read();
        QCOMPARE(reader.refusal(), PictureReader::None);
        QCOMPARE(PartHandler::reads, 0);
        QCOMPARE(picture.size(), size);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(picture.pixelColor(x, y), QColor(Qt::white));
        }
        return;
    }
    QCOMPARE(layout.pixels().form, PictureLayout::Pixels::None);
    readsAsWritten(file, reads, PartHandler::picture(size, QImage::Format_Grayscale8, mode));
}

void TestPictureReaderHandler::refusesPixelsLeftUnwritten_data()
{
    QTest::addColumn<int>("written"); // bytes of pixels the handler writes, of 32
    QTest::addColumn<int>("mode"); // 2: 0xA5, the fill, inside every line
    QTest::addColumn<int>("reads"); // -1: refused as misread
    QTest::newRow("every pixel") << 32 << 0 << 1;
    QTest::newRow("every pixel, the fill's value inside") << 32 << 2 << 2;
    QTest::newRow("the last pixel left") << 31 << 0 << -1;
    QTest::newRow("the last pixel left, the fill's value inside") << 31 << 2 << -1;
    QTest::newRow("a line left") << 24 << 0 << -1;
}

// A reader of a kind whose structure is not followed here, writing some
// pixels of an 8-bit picture it is given: one it leaves refuses the
// picture, though it holds what the picture was filled with; one written
// with that very value is told from it by a second read.
void TestPictureReaderHandler::refusesPixelsLeftUnwritten()
{
    QFETCH(int, written);
    QFETCH(int, mode);
    QFETCH(int, reads);
    const QSize size(8, 4);
    const QByteArray bytes = PartHandler::file(PartHandler::Xpm, size, written, mode);
    const QString file = _dir.filePath(QStringLiteral("part.xpm"));
    QVERIFY(writeBytes(file, bytes));
    QCOMPARE(PictureLayout::of(bytes).kind(), PictureLayout::Other);
    readsAsWritten(file, reads, PartHandler::picture(size, QImage::Format_Indexed8, mode));
}

void TestPictureReaderHandler::readsByContentWhateverTheName_data()
{
    QTest::addColumn<QByteArray>("format"); // what the file holds
    QTest::addColumn<QString>("suffix");
    // Each suffix is one a plugin here takes a file for by its name alone.
    QTest::newRow("PNG named .jpg") << QByteArray("PNG") << QStringLiteral(".jpg");
    QTest::newRow("PNG named .gif") << QByteArray("PNG") << QStringLiteral(".gif");
    QTest::newRow("PNG named .pgm") << QByteArray("PNG") << QStringLiteral(".pgm");
    QTest::newRow("BMP of 32 bits named .jpg") << QByteArray("BMP") << QStringLiteral(".jpg");
    QTest::newRow("BMP of 32 bits named .gif") << QByteArray("BMP") << QStringLiteral(".gif");
}

// A picture is read by the reader of what its content shows, not by one
// that takes the file for its own by the name's suffix.
void TestPictureReaderHandler::readsByContentWhateverTheName()
{
    QFETCH(QByteArray, format);
    QFETCH(QString, suffix);
    QImage written(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x)
            written.setPixel(x, y, qRgba(x * 16, y * 16, 128, 255 - x - y));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    // A BMP the reader reads, not one whose pixels are taken as they are.
    if (format == "BMP")
        bytes = PictureForms::bmp32WithAlphaMask(written, 124);
    else
        QVERIFY(written.save(&buffer, format.constData()));
    // As the format's own reader reads it.
    const QImage expected
        = QImage::fromData(bytes, format.constData()).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!expected.isNull());
    const QString file = _dir.filePath("named" + suffix);
    QVERIFY(writeBytes(file, bytes));

    PictureReader reader(file);
    const QImage picture = reader.read();
    QCOMPARE(reader.refusal(), PictureReader::None);
    QCOMPARE(picture.convertToFormat(QImage::Format_ARGB32), expected);
}

void TestPictureReaderHandler::readsOnceAnOpaquePictureOfNoFormatNamed_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<int>("reads");
    QTest::newRow("opaque") << PartHandler::OpaqueXpm << QImage::Format_RGB32 << 1;
    QTest::newRow("with a transparent colour") << PartHandler::TransparentXpm << QImage::Format_ARGB32 << 2;
}

// A reader whose header names no format (an XPM's of many colours) is
// given an opaque 32-bit picture, as most such pictures are: one of them is
// read once, into it. One of another format the reader allocates itself,
// and it is read again into a picture of that format, to be checked.
void TestPictureReaderHandler::readsOnceAnOpaquePictureOfNoFormatNamed()
{
    QFETCH(QByteArray, type);
    QFETCH(QImage::Format, format);
    QFETCH(int, reads);
    const QSize size(8, 4);
    const QByteArray bytes = PartHandler::file(type, size, 8 * 4 * 4, 0);
    const QString file = _dir.filePath(QStringLiteral("many.xpm"));
    QVERIFY(writeBytes(file, bytes));
    QCOMPARE(PictureLayout::of(bytes).kind(), PictureLayout::Other);
    QImageReader header(file);
    QCOMPARE(header.imageFormat(), QImage::Format_Invalid);
    readsAsWritten(file, reads, PartHandler::picture(size, format, 0));
}

QTEST_GUILESS_MAIN(TestPictureReaderHandler)

#include "tst_picturereaderhandler.moc"
