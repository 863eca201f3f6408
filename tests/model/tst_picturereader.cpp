#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include "common/picturefixture.h"
#include "common/testfiles.h"
#include "model/picturelayout.h"
#include "model/picturereader.h"

Q_DECLARE_METATYPE(PictureFixture)

namespace {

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
    void jpegEndsAtItsEndMarker_data();
    void jpegEndsAtItsEndMarker();
    void unreadableFileHasNoMessage();

private:
    QTemporaryDir _dir;
};

void TestPictureReader::readsOrRefuses_data()
{
    QTest::addColumn<PictureFixture>("fixture");
    QTest::addColumn<QString>("suffix");
    for (const PictureFixture& fixture : pictureFixtures()) {
        // Read by content, under the format's own suffix or another one.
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

QTEST_MAIN(TestPictureReader)
#include "tst_picturereader.moc"
