#include "common/testfiles.h"
#include "model/palette.h"
#include "model/tile.h"
#include "model/tileset.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <unistd.h>

namespace {

QList<int> pixelsOf(const QImage& image)
{
    QList<int> result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            result.append(image.pixelIndex(x, y));
    }
    return result;
}

// One .nxt record whose pixel at (x, y) is (x + 2 * y + seed) & 15.
QByteArray nxtRecord(int seed)
{
    QByteArray record;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; x += 2)
            record.append(char((((x + 2 * y + seed) & 15) << 4) | ((x + 1 + 2 * y + seed) & 15)));
    }
    return record;
}

QList<int> recordPixels(int seed)
{
    QList<int> result;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            result.append((x + 2 * y + seed) & 15);
    }
    return result;
}

QList<int> tileChanges(TileSet* tiles, const std::function<void()>& action)
{
    QList<int> changed;
    auto connection
        = QObject::connect(tiles, &TileSet::tileChanged, [&changed](int index) { changed.append(index); });
    action();
    QObject::disconnect(connection);
    return changed;
}

} // namespace

class TestTileSetFiles : public QObject
{
    Q_OBJECT

private slots:
    void exportBytes()
    {
        QTemporaryDir dir;
        TileSet tiles(2, nullptr);
        QImage image = *tiles.tile(0)->image();
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, 0, uint(x + 1));
        image.setPixel(0, 1, 0x1A);
        image.setPixel(1, 1, 0x2B);
        tiles.tile(0)->setImage(image);
        tiles.tile(0)->setPaletteOffset(5); // not part of the file
        tiles.tile(1)->setImage(image.transformed(QTransform()));
        const QString fileName = dir.filePath("tiles.nxt");
        QVERIFY(tiles.exportNxt(fileName));
        const QByteArray data = fileBytes(fileName);
        QCOMPARE(data.size(), 64);
        QCOMPARE(data.left(5), QByteArray("\x12\x34\x56\x78\xAB", 5));
        QCOMPARE(data.mid(5, 27), QByteArray(27, '\0'));
    }

    void exportSizes_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("default") << 512;
        QTest::newRow("one") << 1;
        QTest::newRow("none") << 0;
    }

    void exportSizes()
    {
        QFETCH(int, count);
        QTemporaryDir dir;
        TileSet tiles(count, nullptr);
        const QString fileName = dir.filePath("tiles.nxt");
        QVERIFY(tiles.exportNxt(fileName));
        QVERIFY(QFile::exists(fileName));
        QCOMPARE(fileBytes(fileName).size(), 32 * count);
    }

    void exportFailure()
    {
        QTemporaryDir dir;
        TileSet tiles(3, nullptr);
        QVERIFY(!tiles.exportNxt(dir.filePath("no/such/folder/tiles.nxt")));
    }

    // The old file is replaced, never truncated in place: a second link to it
    // keeps the old content.
    void exportReplacesWhole()
    {
        QTemporaryDir dir;
        const QString fileName = dir.filePath("tiles.nxt");
        const QString otherLink = dir.filePath("kept.nxt");
        const QByteArray old(96, '\x33');
        QVERIFY(writeBytes(fileName, old));
        QCOMPARE(::link(QFile::encodeName(fileName).constData(), QFile::encodeName(otherLink).constData()),
                 0);
        TileSet tiles(1, nullptr);
        QVERIFY(tiles.exportNxt(fileName));
        QCOMPARE(fileBytes(otherLink), old);
        QCOMPARE(fileBytes(fileName), QByteArray(32, '\0'));
    }

    void roundTrip()
    {
        QTemporaryDir dir;
        TileSet source(20, nullptr);
        for (int i = 0; i < 20; ++i) {
            QImage image = *source.tile(i)->image();
            for (int p = 0; p < 64; ++p)
                image.setPixel(p % 8, p / 8, uint((p * 7 + i * 3) & 0xFF)); // high nibbles are dropped
            source.tile(i)->setImage(image);
        }
        const QString fileName = dir.filePath("tiles.nxt");
        QVERIFY(source.exportNxt(fileName));
        TileSet target(20, nullptr);
        QVERIFY(target.importNxt(fileName));
        for (int i = 0; i < 20; ++i) {
            QList<int> expected = pixelsOf(*source.tile(i)->image());
            for (int& p : expected)
                p &= 0x0F;
            QCOMPARE(pixelsOf(*target.tile(i)->image()), expected);
        }
    }

    void importNxt_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("extraBytes");
        QTest::addColumn<int>("tileCount");
        QTest::addColumn<int>("filled");
        QTest::newRow("40 bytes") << 1 << 8 << 512 << 1;
        QTest::newRow("600 records into 512") << 600 << 0 << 512 << 512;
        QTest::newRow("exact") << 4 << 0 << 4 << 4;
        QTest::newRow("shorter than the set") << 3 << 31 << 10 << 3;
        QTest::newRow("empty") << 0 << 0 << 8 << 0;
        QTest::newRow("partial record only") << 0 << 31 << 8 << 0;
        QTest::newRow("no tiles") << 2 << 0 << 0 << 0;
    }

    void importNxt()
    {
        QFETCH(int, records);
        QFETCH(int, extraBytes);
        QFETCH(int, tileCount);
        QFETCH(int, filled);
        QTemporaryDir dir;
        QByteArray data;
        for (int i = 0; i < records; ++i)
            data.append(nxtRecord(i));
        data.append(QByteArray(extraBytes, '\x5A'));
        const QString fileName = dir.filePath("tiles.nxt");
        QVERIFY(writeBytes(fileName, data));

        Palette palette;
        palette.setEntries(Palette::defaultEntries());
        TileSet tiles(tileCount, nullptr);
        tiles.setPalette(&palette);
        for (Tile* tile : tiles.tiles()) {
            tile->setPaletteOffset(3);
            tile->setImage(QImage(8, 8, QImage::Format_Indexed8));
            tile->image()->setColorTable(Tile::blankColourTable());
            tile->image()->fill(9);
        }
        QSignalSpy spy(&tiles, &TileSet::tileChanged);
        QSignalSpy about(&tiles, &TileSet::structureAboutToChange);
        QVERIFY(tiles.importNxt(fileName));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(about.count(), 0);
        QCOMPARE(tiles.tileCount(), tileCount);
        for (int i = 0; i < tileCount; ++i) {
            const Tile* tile = tiles.tile(i);
            if (i < filled) {
                QCOMPARE(tile->paletteOffset(), 0);
                QCOMPARE(pixelsOf(*tile->image()), recordPixels(i));
                QCOMPARE(tile->image()->colorTable(), palette.colourTable());
            } else {
                QCOMPARE(tile->paletteOffset(), 3);
                QCOMPARE(pixelsOf(*tile->image()), QList<int>(64, 9));
            }
        }
    }

    void importNxtMissing()
    {
        QTemporaryDir dir;
        TileSet tiles(2, nullptr);
        tiles.tile(0)->setPaletteOffset(4);
        QVERIFY(!tiles.importNxt(dir.filePath("missing.nxt")));
        QCOMPARE(tiles.tile(0)->paletteOffset(), 4);
    }

    void importNxtWithoutPalette()
    {
        QTemporaryDir dir;
        const QString fileName = dir.filePath("tiles.nxt");
        QVERIFY(writeBytes(fileName, nxtRecord(2)));
        TileSet tiles(1, nullptr);
        QVERIFY(tiles.importNxt(fileName));
        QCOMPARE(pixelsOf(*tiles.tile(0)->image()), recordPixels(2));
        QCOMPARE(tiles.tile(0)->image()->colorTable(), Tile::blankColourTable());
    }

    void zxFontBits_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("byte");
        QTest::addColumn<QList<int>>("inkColumns");
        QTest::newRow("0x80 leftmost") << 0 << 0x80 << QList<int>({ 0 });
        QTest::newRow("0x01 rightmost") << 0 << 0x01 << QList<int>({ 7 });
        QTest::newRow("0xA5 in row 6") << 6 << 0xA5 << QList<int>({ 0, 2, 5, 7 });
        QTest::newRow("0xFF in row 7") << 7 << 0xFF << QList<int>({ 0, 1, 2, 3, 4, 5, 6, 7 });
    }

    void zxFontBits()
    {
        QFETCH(int, row);
        QFETCH(int, byte);
        QFETCH(QList<int>, inkColumns);
        QTemporaryDir dir;
        QByteArray data(8, '\0');
        data[row] = char(byte);
        const QString fileName = dir.filePath("font.ch8");
        QVERIFY(writeBytes(fileName, data));
        TileSet tiles(4, nullptr);
        QVERIFY(tiles.importZXFont(2, 200, 17, 6, fileName));
        const Tile* tile = tiles.tile(2);
        QCOMPARE(tile->paletteOffset(), 6);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool ink = y == row && inkColumns.contains(x);
                QCOMPARE(tile->image()->pixelIndex(x, y), ink ? 200 : 17);
            }
        }
        QCOMPARE(tiles.tile(1)->image()->pixelIndex(0, 0), 0);
        QCOMPARE(tiles.tile(3)->image()->pixelIndex(0, 0), 0);
    }

    void zxFontFile_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("tileCount");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("imported"); // characters
        QTest::newRow("96 characters from 32") << 768 << 32 << 256 << true << 96;
        // The whole characters before a cut-off one stay imported.
        QTest::newRow("partial character") << 20 << 0 << 256 << false << 2;
        QTest::newRow("partial at the last tile") << 20 << 7 << 10 << false << 2;
        QTest::newRow("runs out of tiles") << 768 << 250 << 256 << true << 6;
        QTest::newRow("start past the end") << 16 << 256 << 256 << true << 0;
        QTest::newRow("empty file") << 0 << 0 << 256 << true << 0;
        QTest::newRow("partial only") << 5 << 3 << 10 << false << 0;
        QTest::newRow("partial after the tiles end") << 20 << 8 << 10 << true << 2;
    }

    void zxFontFile()
    {
        QFETCH(int, bytes);
        QFETCH(int, start);
        QFETCH(int, tileCount);
        QFETCH(bool, result);
        QFETCH(int, imported);
        QTemporaryDir dir;
        QByteArray data;
        for (int i = 0; i < bytes; ++i)
            data.append(char(i / 8 + 1)); // character n has every row n + 1
        const QString fileName = dir.filePath("font.bin");
        QVERIFY(writeBytes(fileName, data));

        Palette palette;
        TileSet tiles(tileCount, nullptr);
        tiles.setPalette(&palette);
        palette.setEntries(Palette::defaultEntries());
        const QList<int> changed
            = tileChanges(&tiles, [&] { QCOMPARE(tiles.importZXFont(start, 1, 2, 9, fileName), result); });
        QList<int> expected;
        for (int i = 0; i < imported; ++i)
            expected.append(start + i);
        QCOMPARE(changed, expected);
        for (int i = 0; i < tileCount; ++i) {
            const Tile* tile = tiles.tile(i);
            const int character = i - start;
            if (character >= 0 && character < imported) {
                QCOMPARE(tile->paletteOffset(), 9);
                QCOMPARE(tile->image()->colorTable(), palette.colourTable());
                const int bits = character + 1;
                for (int x = 0; x < 8; ++x)
                    QCOMPARE(tile->image()->pixelIndex(x, 3), (bits & (0x80 >> x)) ? 1 : 2);
            } else {
                QCOMPARE(tile->paletteOffset(), 0);
                QCOMPARE(pixelsOf(*tile->image()), QList<int>(64, 0));
            }
        }
    }

    void zxFontRefused()
    {
        QTemporaryDir dir;
        const QString fileName = dir.filePath("font.bin");
        QVERIFY(writeBytes(fileName, QByteArray(8, '\xFF')));
        TileSet tiles(4, nullptr);
        QSignalSpy spy(&tiles, &TileSet::tileChanged);
        QVERIFY(!tiles.importZXFont(0, 1, 0, 0, dir.filePath("missing.bin")));
        QVERIFY(!tiles.importZXFont(-1, 1, 0, 0, fileName));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(pixelsOf(*tiles.tile(0)->image()), QList<int>(64, 0));
    }
};

QTEST_GUILESS_MAIN(TestTileSetFiles)
#include "tst_tilesetfiles.moc"
