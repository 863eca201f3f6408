#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>

#include "common/forgedpng.h"
#include "common/testfiles.h"
#include "model/picturelimit.h"

// The picture limit refuses exactly the pictures the image reader would
// refuse to allocate, and says why in numbers.
class TestPictureLimit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusesWhatTheReaderWouldNotAllocate_data();
    void refusesWhatTheReaderWouldNotAllocate();
    void noHeaderNoRefusal();
    void hugeSizesCountWithoutOverflow_data();
    void hugeSizesCountWithoutOverflow();
};

void TestPictureLimit::initTestCase()
{
    // The table's sizes are chosen around this limit: 4 MB are 1024 x 1024
    // pixels of 32 bits.
    QImageReader::setAllocationLimit(4);
}

void TestPictureLimit::refusesWhatTheReaderWouldNotAllocate_data()
{
    QTest::addColumn<QImage::Format>("format"); // of the picture
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("refusal"); // %1: the file; empty when it fits

    const QString tooLarge(
        "The image %1 is too large: its %2 pixels need %3 MB, more than the 4 MB a picture may "
        "take.");
    // One more column than 1024 x 1024 pixels of 32 bits is just over 4 MB.
    QTest::newRow("24-bit 8000 x 8000")
        << QImage::Format_RGB32 << QSize(8000, 8000) << tooLarge.arg("%1", "8000 x 8000", "245");
    QTest::newRow("24-bit at the limit") << QImage::Format_RGB32 << QSize(1024, 1024) << QString();
    QTest::newRow("24-bit one past") << QImage::Format_RGB32 << QSize(1025, 1024)
                                     << tooLarge.arg("%1", "1025 x 1024", "5");
    QTest::newRow("with alpha 8000 x 8000")
        << QImage::Format_ARGB32 << QSize(8000, 8000) << tooLarge.arg("%1", "8000 x 8000", "245");
    // The reader counts a palette, grey or one-bit picture at 32 bits a
    // pixel all the same.
    QTest::newRow("indexed 8000 x 8000")
        << QImage::Format_Indexed8 << QSize(8000, 8000) << tooLarge.arg("%1", "8000 x 8000", "245");
    QTest::newRow("indexed at the limit") << QImage::Format_Indexed8 << QSize(1024, 1024) << QString();
    QTest::newRow("indexed one past")
        << QImage::Format_Indexed8 << QSize(1025, 1024) << tooLarge.arg("%1", "1025 x 1024", "5");
    QTest::newRow("indexed 12000 x 12000")
        << QImage::Format_Indexed8 << QSize(12000, 12000) << tooLarge.arg("%1", "12000 x 12000", "550");
    QTest::newRow("grey at the limit") << QImage::Format_Grayscale8 << QSize(1024, 1024) << QString();
    QTest::newRow("grey one past") << QImage::Format_Grayscale8 << QSize(1025, 1024)
                                   << tooLarge.arg("%1", "1025 x 1024", "5");
    QTest::newRow("one-bit at the limit") << QImage::Format_Mono << QSize(1024, 1024) << QString();
    QTest::newRow("one-bit one past")
        << QImage::Format_Mono << QSize(1025, 1024) << tooLarge.arg("%1", "1025 x 1024", "5");
    // Sixteen bits a channel decode into 64 bits a pixel.
    QTest::newRow("16-bit channels at the limit") << QImage::Format_RGBA64 << QSize(512, 1024) << QString();
    QTest::newRow("16-bit channels one past")
        << QImage::Format_RGBA64 << QSize(513, 1024) << tooLarge.arg("%1", "513 x 1024", "5");
}

void TestPictureLimit::refusesWhatTheReaderWouldNotAllocate()
{
    QFETCH(QImage::Format, format);
    QFETCH(QSize, size);
    QFETCH(QString, refusal);
    // A picture that fits is written whole, to be read; one past the limit
    // only announces its size.
    QImage picture(refusal.isEmpty() ? size : QSize(16, 16), format);
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono) {
        // A full table, so the file keeps the picture's bits a pixel.
        QList<QRgb> greys;
        const int colours = format == QImage::Format_Mono ? 2 : 256;
        for (int i = 0; i < colours; ++i)
            greys.append(qRgb(i * 255 / (colours - 1), i * 255 / (colours - 1), i * 255 / (colours - 1)));
        picture.setColorTable(greys);
    }
    picture.fill(1);
    QTemporaryDir dir;
    const QString file = dir.filePath("picture.png");
    // For a picture written whole the header announces its own size.
    QVERIFY(writeBytes(file, pngAnnouncing(picture, size.width(), size.height())));

    QImageReader reader(file);
    QCOMPARE(reader.size(), size);
    QCOMPARE(PictureLimit::refusal(reader),
             refusal.isEmpty() ? refusal : refusal.arg(QDir::toNativeSeparators(file)));
    QImageReader again(file);
    if (refusal.isEmpty()) {
        // What is let through really reads, at its size.
        const QImage read = again.read();
        QVERIFY2(!read.isNull(), qPrintable(again.errorString()));
        QCOMPARE(read.size(), size);
        return;
    }
    // The reader itself refuses it, before it allocates anything.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("allocation limit"));
    QVERIFY(again.read().isNull());
}

void TestPictureLimit::noHeaderNoRefusal()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("text.png");
    QVERIFY(writeBytes(file, "not a picture"));
    QImageReader text(file);
    QCOMPARE(PictureLimit::refusal(text), QString());
    QImageReader missing(dir.filePath("missing.png"));
    QCOMPARE(PictureLimit::refusal(missing), QString());
    // A JPEG cut inside its header: its reader names a format it never set.
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(picture.save(&buffer, "JPG"));
    const QString cut = dir.filePath("cut.jpg");
    QVERIFY(writeBytes(cut, jpeg.left(20)));
    QImageReader header(cut);
    QCOMPARE(PictureLimit::headerFormat(header), QImage::Format_Invalid);
    QCOMPARE(PictureLimit::refusal(header), QString());
}

void TestPictureLimit::hugeSizesCountWithoutOverflow_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qint64>("megabytes");
    // Lines of 2^33 or 2^34 bytes times 2^31 lines: more than a qint64 holds.
    QTest::newRow("32-bit, both sides 2^31 - 1")
        << QImage::Format_ARGB32 << QSize(INT_MAX, INT_MAX) << Q_INT64_C(17592186028033);
    QTest::newRow("64-bit, both sides 2^31 - 1")
        << QImage::Format_RGBA64 << QSize(INT_MAX, INT_MAX) << Q_INT64_C(35184372056065);
    QTest::newRow("indexed, both sides 2^31 - 1")
        << QImage::Format_Indexed8 << QSize(INT_MAX, INT_MAX) << Q_INT64_C(17592186028033);
    QTest::newRow("32-bit, one line of 2^31 - 1") << QImage::Format_RGB32 << QSize(INT_MAX, 1) << qint64(8192);
}

// The largest sizes a header gives are counted without overflowing, never
// less than any limit, and named with their exact megabytes.
void TestPictureLimit::hugeSizesCountWithoutOverflow()
{
    QFETCH(QImage::Format, format);
    QFETCH(QSize, size);
    QFETCH(qint64, megabytes);
    QVERIFY(PictureLimit::decodedBytes(size, format) > PictureLimit::limitBytes());
    QCOMPARE(PictureLimit::refusal("huge.png", size, format),
             QStringLiteral("The image huge.png is too large: its %1 x %2 pixels need %3 MB, more than the 4 MB a "
                            "picture may take.")
                 .arg(size.width())
                 .arg(size.height())
                 .arg(megabytes));
}

QTEST_MAIN(TestPictureLimit)
#include "tst_picturelimit.moc"
