/*
 * Checks a cache of PNG bytes, kept by entry name, against the plain encoder. The tests start from
 * the same small indexed picture and ask for it again under a name already used: untouched,
 * rebuilt, altered or null. The entry count shows what the cache still holds after that, and after
 * entries went unused between two drops.
 */
#include <QtTest>

#include "storage/pngentrycache.h"
#include "storage/projectfile.h"

namespace {

// Builds a new image on every call, so two results are equal in content but have different cache
// keys.
QImage sample()
{
    QImage image(16, 8, QImage::Format_Indexed8);
    QList<QRgb> table;
    // Sixteen distinct colours, from (0, 255, 0) to (240, 15, 120), one for each index the pixels
    // use.
    for (int i = 0; i < 16; ++i)
        table.append(qRgb(i * 16, 255 - i * 16, i * 8));
    image.setColorTable(table);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.scanLine(y)[x] = uchar((x + y) % 16);
    }
    return image;
}

} // namespace

// The cache hands out exactly the bytes the encoder would write for the
// image it is given, whatever changed since it was kept.
class TestPngEntryCache : public QObject
{
    Q_OBJECT

private slots:
    void keptBytesForAnImageThatStoresAlike();
    void changes_data();
    void changes();
    void unusedEntriesAreDropped();
    void imageThatCannotBeEncoded();
};

void TestPngEntryCache::keptBytesForAnImageThatStoresAlike()
{
    PngEntryCache cache;
    const QImage image = sample();
    bool ok = false;
    const QByteArray first = cache.encode("a.png", image, &ok);
    QVERIFY(ok);
    QCOMPARE(first, ProjectFile::encodePng(image));
    // The same image, and an equal one made apart (another cache key).
    QCOMPARE(cache.encode("a.png", image, &ok), first);
    QVERIFY(ok);
    const QImage equal = sample();
    // Without differing keys the next call would only repeat the check for the same image.
    QVERIFY(equal.cacheKey() != image.cacheKey());
    QCOMPARE(cache.encode("a.png", equal, &ok), first);
    QVERIFY(ok);
    QCOMPARE(cache.size(), 1);
}

void TestPngEntryCache::changes_data()
{
    QTest::addColumn<std::function<void(QImage&)>>("change");
    // The pixel at (5, 3) goes from index 8 to 9, still inside the colour table.
    QTest::newRow("pixel") << std::function<void(QImage&)>([](QImage& image) { image.scanLine(3)[5] ^= 1; });
    QTest::newRow("colour table") << std::function<void(QImage&)>(
        [](QImage& image) { image.setColor(2, qRgb(1, 2, 3)); });
    QTest::newRow("text") << std::function<void(QImage&)>([](QImage& image) { image.setText("Note", "x"); });
    QTest::newRow("offset") << std::function<void(QImage&)>([](QImage& image) { image.setOffset({ 3, 4 }); });
    QTest::newRow("resolution") << std::function<void(QImage&)>(
        [](QImage& image) { image.setDotsPerMeterX(1000); });
    QTest::newRow("format") << std::function<void(QImage&)>(
        [](QImage& image) { image = image.convertToFormat(QImage::Format_RGB32); });
}

void TestPngEntryCache::changes()
{
    QFETCH(std::function<void(QImage&)>, change);
    PngEntryCache cache;
    QImage image = sample();
    const QByteArray before = cache.encode("a.png", image);
    change(image);
    const QByteArray expected = ProjectFile::encodePng(image);
    // The change must reach the encoded bytes, or a stale entry would pass the comparison below.
    QVERIFY(expected != before);
    bool ok = false;
    QCOMPARE(cache.encode("a.png", image, &ok), expected);
    QVERIFY(ok);
    // The changed image is the one kept now.
    QCOMPARE(cache.encode("a.png", image), expected);
}

void TestPngEntryCache::unusedEntriesAreDropped()
{
    PngEntryCache cache;
    const QImage image = sample();
    cache.encode("a.png", image);
    cache.encode("b.png", image);
    cache.dropUnused();
    QCOMPARE(cache.size(), 2);
    // Only b.png is asked for after the first drop, so the second drop removes a.png; with no
    // request after that, the third empties the cache.
    cache.encode("b.png", image);
    cache.dropUnused();
    QCOMPARE(cache.size(), 1);
    cache.dropUnused();
    QCOMPARE(cache.size(), 0);
}

void TestPngEntryCache::imageThatCannotBeEncoded()
{
    PngEntryCache cache;
    cache.encode("a.png", sample());
    // Starts as true, so that only the failed call can make it false.
    bool ok = true;
    QCOMPARE(cache.encode("a.png", QImage(), &ok), QByteArray());
    QVERIFY(!ok);
    // The failure also removes the entry kept earlier under that name.
    QCOMPARE(cache.size(), 0);
}

QTEST_GUILESS_MAIN(TestPngEntryCache)
#include "tst_pngentrycache.moc"
