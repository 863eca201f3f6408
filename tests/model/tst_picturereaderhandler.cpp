// The reader plugin below is linked in, not loaded, and the program loads
// no other: it is the reader of every GIF here.
#define QT_STATICPLUGIN

#include <QCoreApplication>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include "common/testfiles.h"
#include "model/picturelayout.h"
#include "model/picturereader.h"

// Reads any GIF as a picture of its own, 16 x 8, though its header
// announces 16 x 16: a reader that decodes another size than it announces,
// which the size the picture is checked against for its limit would not
// hold.
class SizeShiftHandler : public QImageIOHandler
{
public:
    bool canRead() const override
    {
        setFormat("gif");
        return true;
    }
    bool read(QImage* image) override
    {
        *image = QImage(16, 8, QImage::Format_ARGB32);
        image->fill(Qt::red);
        return true;
    }
    bool supportsOption(ImageOption option) const override { return option == Size || option == ImageFormat; }
    QVariant option(ImageOption option) const override
    {
        if (option == Size)
            return QSize(16, 16);
        if (option == ImageFormat)
            return int(QImage::Format_ARGB32);
        return QVariant();
    }
};

class SizeShiftPlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "sizeshiftplugin.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override
    {
        Q_UNUSED(device);
        return format == "gif" ? CanRead : Capabilities();
    }
    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override
    {
        auto* handler = new SizeShiftHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};

Q_IMPORT_PLUGIN(SizeShiftPlugin)

// What the reader's own handler gives is checked as any other's.
class TestPictureReaderHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusesAPictureOfAnotherSize();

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

QTEST_GUILESS_MAIN(TestPictureReaderHandler)

#include "tst_picturereaderhandler.moc"
