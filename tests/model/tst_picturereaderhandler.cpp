// The reader plugins below are linked in, not loaded, and the program loads
// no other: they are the readers of every GIF, JPEG and PGM here.
#define QT_STATICPLUGIN

#include <QBuffer>
#include <QCoreApplication>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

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
    {
    }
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
    {
    }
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
    {
    }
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

// Reads a PGM as a grey picture of 8 x 4 pixels, written into the picture
// it is given, line by line from the top: as many lines as the first data
// byte says, every pixel of them the second byte, the rest left as they
// were.
class GreyLinesHandler : public AnnouncingHandler
{
public:
    static constexpr int DataStart = 11; // after "P5 8 4 100\n"

    GreyLinesHandler()
        : AnnouncingHandler("pgm", QSize(8, 4), QImage::Format_Grayscale8)
    {
    }
    bool read(QImage* image) override
    {
        const QByteArray bytes = device()->readAll();
        const int lines = bytes.size() > DataStart + 1 ? bytes.at(DataStart) : 0;
        const char value = bytes.size() > DataStart + 1 ? bytes.at(DataStart + 1) : 0;
        if (image->size() != QSize(8, 4) || image->format() != QImage::Format_Grayscale8)
            *image = QImage(8, 4, QImage::Format_Grayscale8);
        for (int y = 0; y < lines && y < 4; ++y)
            std::fill_n(image->scanLine(y), 8, uchar(value));
        return true;
    }
};

// A plugin that takes a file for its handler H's by the format's name
// alone, as a plugin may: any of `names`.
template<typename H> class NamedPlugin : public QImageIOPlugin
{
public:
    explicit NamedPlugin(const QList<QByteArray>& names)
        : _names(names)
    {
    }
    Capabilities capabilities(QIODevice*, const QByteArray& format) const override
    {
        return _names.contains(format) ? CanRead : Capabilities();
    }
    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override
    {
        auto* handler = new H;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }

private:
    QList<QByteArray> _names;
};

class SizeShiftPlugin : public NamedPlugin<SizeShiftHandler>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "sizeshiftplugin.json")

public:
    SizeShiftPlugin()
        : NamedPlugin({ "gif" })
    {
    }
};

class LinesPlugin : public NamedPlugin<LinesHandler>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "linesplugin.json")

public:
    LinesPlugin()
        : NamedPlugin({ "jpeg", "jpg" })
    {
    }
};

class GreyLinesPlugin : public NamedPlugin<GreyLinesHandler>
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "greylinesplugin.json")

public:
    GreyLinesPlugin()
        : NamedPlugin({ "pgm" })
    {
    }
};

Q_IMPORT_PLUGIN(SizeShiftPlugin)
Q_IMPORT_PLUGIN(LinesPlugin)
Q_IMPORT_PLUGIN(GreyLinesPlugin)

// What the reader's own handler gives is checked as any other's.
class TestPictureReaderHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusesAPictureOfAnotherSize();
    void refusesLinesLeftUnwritten_data();
    void refusesLinesLeftUnwritten();
    void refusesGreyPixelsLeftUnwritten_data();
    void refusesGreyPixelsLeftUnwritten();
    void readsByContentWhateverTheName_data();
    void readsByContentWhateverTheName();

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

void TestPictureReaderHandler::refusesGreyPixelsLeftUnwritten_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("value");
    QTest::newRow("every line") << 4 << 10;
    QTest::newRow("all but the last") << 3 << 10;
    QTest::newRow("none") << 0 << 10;
    // Every pixel written with the very value the picture was filled with.
    QTest::newRow("every line, in the fill's value") << 4 << 0xA5;
    QTest::newRow("all but the last, in the fill's value") << 3 << 0xA5;
}

// A grey picture's reader that leaves pixels as they were: found in a
// picture of a byte a pixel as well, whatever value the written ones hold.
void TestPictureReaderHandler::refusesGreyPixelsLeftUnwritten()
{
    QFETCH(int, lines);
    QFETCH(int, value);
    // A PGM of samples to 100, which only the reader reads.
    QByteArray bytes("P5 8 4 100\n");
    QCOMPARE(bytes.size(), GreyLinesHandler::DataStart);
    bytes.append(char(lines));
    bytes.append(char(value));
    bytes.append(QByteArray(30, '\0'));
    const QString file = _dir.filePath(QStringLiteral("grey%1-%2.pgm").arg(lines).arg(value));
    QVERIFY(writeBytes(file, bytes));

    PictureReader reader(file);
    const QImage picture = reader.read();
    if (lines == 4) {
        QCOMPARE(reader.refusal(), PictureReader::None);
        QImage expected(8, 4, QImage::Format_Grayscale8);
        expected.fill(qRgb(value, value, value));
        QCOMPARE(picture, expected);
    } else {
        QVERIFY(picture.isNull());
        QCOMPARE(reader.refusal(), PictureReader::Misread);
    }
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

QTEST_GUILESS_MAIN(TestPictureReaderHandler)

#include "tst_picturereaderhandler.moc"
