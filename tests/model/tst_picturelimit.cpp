#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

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
};

void TestPictureLimit::initTestCase()
{
    // The table's sizes are chosen around this limit.
    QImageReader::setAllocationLimit(128);
}

void TestPictureLimit::refusesWhatTheReaderWouldNotAllocate_data()
{
    QTest::addColumn<QImage::Format>("format"); // of the picture whose header is forged
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("refusal"); // %1: the file; empty when it fits

    const QString tooLarge(
        "The image %1 is too large: its %2 pixels need %3 MB, more than the 128 MB a picture "
        "may take.");
    // 5792 x 5792 x 4 bytes is just under 128 MB, one more row and column
    // just over it.
    QTest::newRow("24-bit 8000 x 8000")
        << QImage::Format_RGB32 << QSize(8000, 8000) << tooLarge.arg("%1", "8000 x 8000", "245");
    QTest::newRow("24-bit at the limit") << QImage::Format_RGB32 << QSize(5792, 5792) << QString();
    QTest::newRow("24-bit one past") << QImage::Format_RGB32 << QSize(5793, 5793)
                                     << tooLarge.arg("%1", "5793 x 5793", "129");
    QTest::newRow("with alpha 8000 x 8000")
        << QImage::Format_ARGB32 << QSize(8000, 8000) << tooLarge.arg("%1", "8000 x 8000", "245");
    // One byte a pixel.
    QTest::newRow("indexed 8000 x 8000") << QImage::Format_Indexed8 << QSize(8000, 8000) << QString();
    QTest::newRow("indexed 12000 x 12000")
        << QImage::Format_Indexed8 << QSize(12000, 12000) << tooLarge.arg("%1", "12000 x 12000", "138");
}

void TestPictureLimit::refusesWhatTheReaderWouldNotAllocate()
{
    QFETCH(QImage::Format, format);
    QFETCH(QSize, size);
    QFETCH(QString, refusal);
    QImage picture(16, 16, format);
    if (format == QImage::Format_Indexed8) {
        // A full table, so the file keeps 8 bits a pixel.
        QList<QRgb> greys;
        for (int i = 0; i < 256; ++i)
            greys.append(qRgb(i, i, i));
        picture.setColorTable(greys);
    }
    picture.fill(1);
    QTemporaryDir dir;
    const QString file = dir.filePath("picture.png");
    QVERIFY(writeBytes(file, pngAnnouncing(picture, size.width(), size.height())));

    QImageReader reader(file);
    QCOMPARE(reader.size(), size);
    QCOMPARE(PictureLimit::refusal(reader),
             refusal.isEmpty() ? refusal : refusal.arg(QDir::toNativeSeparators(file)));
    if (refusal.isEmpty())
        return;
    // The reader itself refuses it, before it allocates anything.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("allocation limit"));
    QImageReader again(file);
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
}

QTEST_MAIN(TestPictureLimit)
#include "tst_picturelimit.moc"
