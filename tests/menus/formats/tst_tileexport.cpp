/*
 * Checks the export of tile graphics at two levels: TileBinFile::encode for the bytes of the 8-bit
 * form, and TileExport::exportTiles for the choice of format, the refusals and the effect on disk.
 * Tile ranges are passed as first and last numbers counted from 1, both included, while
 * expectedBin takes indexes from 0 with an excluded end. That helper recomputes the 8-bit bytes
 * independently, and the 4-bit form is compared with what TileSet::exportNxt writes. File cases
 * put earlier contents or a directory in the way to show what a failed or refused export leaves
 * behind.
 */
#include "common/testfiles.h"
#include "menus/formats/tilebinfile.h"
#include "menus/formats/tileexport.h"
#include "model/tile.h"
#include "model/tileset.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A tile set whose pixel (x, y) of tile t is seed(t, x, y), with full bytes
// (high nibbles set) so that the export has to drop them.
std::unique_ptr<TileSet> makeTiles(int count, int offset)
{
    auto tiles = std::make_unique<TileSet>(count, nullptr);
    for (int t = 0; t < count; ++t) {
        Tile* tile = tiles->tile(t);
        // Neighbouring tiles get different offsets, so bytes taken from the wrong tile show up.
        // Callers that export 8-bit files must keep offset + t within 0 to 15 or the export is
        // refused.
        tile->setPaletteOffset(offset + t);
        // Pixel (0, 0) of tile 0 is 0x90 and pixel (1, 0) is 0x90 + 37 = 0xB5. As 37 is odd, no
        // value repeats within a tile, and the mask keeps each one a valid 8-bit colour index.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile->image()->setPixel(x, y, uint((t * 64 + y * 8 + x) * 37 + 0x90) & 0xFFu);
    }
    return tiles;
}

// The 8-bit tile bytes worked out pixel by pixel from their definition.
QByteArray expectedBin(const TileSet& tiles, int firstIndex, int endIndex, bool rotate)
{
    QByteArray bytes;
    for (int t = firstIndex; t < endIndex; ++t) {
        const Tile* tile = tiles.tile(t);
        for (int i = 0; i < 64; ++i) {
            // Byte 1 is pixel (1, 0) in plain order and (0, 1) when rotated; byte 8 is the
            // reverse.
            const int x = rotate ? i / 8 : i % 8;
            const int y = rotate ? i % 8 : i / 8;
            const int pixel = tile->image()->pixelIndex(x, y);
            // The low four bits pick the colour and the offset fills the high four: pixel 0x13
            // with offset 2 gives 3 + 32 = 0x23.
            bytes.append(char(((pixel & 0x0F) + 16 * tile->paletteOffset()) & 0xFF));
        }
    }
    return bytes;
}

} // namespace

class TestTileExport : public QObject
{
    Q_OBJECT

private slots:
    void pixelBytes_data();
    void pixelBytes();
    void rotatedOrder();
    void range_data();
    void range();
    void suffixes_data();
    void suffixes();
    void failedWrite();
    void refusedOffsets_data();
    void refusedOffsets();
    void noTileSet();
};

void TestTileExport::pixelBytes_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("pixel");
    QTest::addColumn<int>("expected");
    QTest::newRow("offset 2, pixel 0x13") << 2 << 0x13 << 0x23;
    QTest::newRow("offset 15, pixel 0x0F") << 15 << 0x0F << 0xFF;
    // The high nibble of the pixel is dropped and not added to the offset.
    QTest::newRow("offset 0, pixel 0xF7") << 0 << 0xF7 << 0x07;
    // 16 x 16 = 256 leaves nothing in the low byte, so only the pixel's 5 remains. The encoder
    // wraps silently; exportTiles is what refuses such an offset.
    QTest::newRow("offset 16 wraps") << 16 << 0x05 << 0x05;
}

void TestTileExport::pixelBytes()
{
    QFETCH(int, offset);
    QFETCH(int, pixel);
    QFETCH(int, expected);
    TileSet tiles(1, nullptr);
    tiles.tile(0)->setPaletteOffset(offset);
    tiles.tile(0)->image()->fill(uint(pixel));
    const QByteArray bytes = TileBinFile::encode(tiles, 1, 1, false);
    QCOMPARE(bytes.size(), 64);
    QCOMPARE(bytes, QByteArray(64, char(expected)));
}

// Rotated, the columns come one after the other: the second byte is pixel
// (0, 1), not pixel (1, 0).
void TestTileExport::rotatedOrder()
{
    TileSet tiles(1, nullptr);
    // With offset 0 each byte equals its pixel, so the three marked pixels can be found by value
    // alone.
    tiles.tile(0)->setPaletteOffset(0);
    tiles.tile(0)->image()->fill(0);
    tiles.tile(0)->image()->setPixel(0, 1, 1);
    tiles.tile(0)->image()->setPixel(1, 0, 2);
    tiles.tile(0)->image()->setPixel(7, 0, 3);
    const QByteArray plain = TileBinFile::encode(tiles, 1, 1, false);
    const QByteArray rotated = TileBinFile::encode(tiles, 1, 1, true);
    QCOMPARE(int(plain.at(1)), 2);
    QCOMPARE(int(plain.at(8)), 1);
    QCOMPARE(int(rotated.at(1)), 1);
    QCOMPARE(int(rotated.at(8)), 2);
    // Column 7 starts after seven columns of eight pixels, at byte 56.
    QCOMPARE(int(rotated.at(56)), 3);
}

void TestTileExport::range_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("rotate");
    QTest::addColumn<int>("firstIndex");
    QTest::addColumn<int>("endIndex");
    QTest::newRow("all") << 1 << 5 << false << 0 << 5;
    QTest::newRow("all rotated") << 1 << 5 << true << 0 << 5;
    // Tiles 2 to 4 are indexes 1, 2 and 3, so the excluded end index equals the last tile number.
    QTest::newRow("middle") << 2 << 4 << false << 1 << 4;
    QTest::newRow("one tile rotated") << 3 << 3 << true << 2 << 3;
    // A first number below 1 is treated as 1, and a last number past the five tiles stops at the
    // fifth.
    QTest::newRow("first 0") << 0 << 2 << false << 0 << 2;
    QTest::newRow("first negative") << -7 << 1 << true << 0 << 1;
    QTest::newRow("last past the count") << 4 << 99 << false << 3 << 5;
    // A range that holds no tile is no error; it encodes to no bytes. The 0 and 0 here just make
    // expectedBin return nothing.
    QTest::newRow("empty past the end") << 6 << 9 << false << 0 << 0;
    QTest::newRow("empty, last 0") << 0 << 0 << true << 0 << 0;
}

void TestTileExport::range()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, rotate);
    QFETCH(int, firstIndex);
    QFETCH(int, endIndex);
    const auto tiles = makeTiles(5, 3);
    QCOMPARE(TileBinFile::encode(*tiles, first, last, rotate),
             expectedBin(*tiles, firstIndex, endIndex, rotate));
}

void TestTileExport::suffixes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    // The second column names the format that should be written; an empty one means the export has
    // to fail.
    QTest::newRow("bin") << "tiles.bin"
                         << "bin";
    QTest::newRow("BIN") << "TILES.BIN"
                         << "bin";
    QTest::newRow("NXT") << "tiles.NXT"
                         << "nxt";
    // Only the part after the last dot counts.
    QTest::newRow("double suffix") << "tiles.nxt.bin"
                                   << "bin";
    QTest::newRow("txt") << "tiles.txt"
                         << "";
    QTest::newRow("none") << "tiles"
                          << "";
}

// The suffix alone picks the format; a name of any other suffix is reported
// as a failed export and leaves a file of that name as it was.
void TestTileExport::suffixes()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    const QByteArray before("previous contents");
    QVERIFY(writeBytes(path, before));
    const auto tiles = makeTiles(4, 1);

    // A partial range with rotation separates the two formats: the 8-bit file must follow both
    // settings and the 4-bit file must ignore them.
    const FileResult result = TileExport::exportTiles(tiles.get(), path, 2, 3, true);

    if (written.isEmpty()) {
        QCOMPARE(result.outcome(), FileResult::ExportFailed);
        QCOMPARE(result.title(), QString("Save Error"));
        QCOMPARE(result.text(), QString("There was a problem exporting data"));
        QCOMPARE(fileBytes(path), before);
        return;
    }
    QCOMPARE(result.outcome(), FileResult::Done);
    QVERIFY(!result.failed());
    QVERIFY(result.text().isEmpty());
    if (written == "bin") {
        QCOMPARE(fileBytes(path), expectedBin(*tiles, 1, 3, true));
    } else {
        // The whole tile set as 4-bit tiles, whatever the range and rotation.
        const QString reference = dir.filePath("reference.nxt");
        QVERIFY(tiles->exportNxt(reference));
        // All four tiles are present although only two were asked for.
        QCOMPARE(fileBytes(path).size(), 4 * TileSet::NxtBytesPerTile);
        QCOMPARE(fileBytes(path), fileBytes(reference));
    }
}

// An export that cannot be written says so and leaves what stood there.
void TestTileExport::failedWrite()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A directory under the target's name blocks the write; the other two paths lack their parent
    // folder, once for each format.
    QVERIFY(QDir(dir.path()).mkdir("taken.bin"));
    const auto tiles = makeTiles(2, 0);
    for (const QString& path : { dir.filePath("taken.bin"), dir.filePath("missing/tiles.bin"),
                                 dir.filePath("missing/tiles.nxt") }) {
        const FileResult result = TileExport::exportTiles(tiles.get(), path, 1, 2, false);
        QCOMPARE(result.outcome(), FileResult::ExportFailed);
        QCOMPARE(result.fileName(), path);
    }
    QVERIFY(QFileInfo(dir.filePath("taken.bin")).isDir());

    // An empty range still writes an empty file.
    const QString empty = dir.filePath("empty.bin");
    // Tiles 5 to 9 lie past the two that exist, and the export still counts as done.
    QCOMPARE(TileExport::exportTiles(tiles.get(), empty, 5, 9, false).outcome(), FileResult::Done);
    QVERIFY(QFileInfo::exists(empty));
    QCOMPARE(QFileInfo(empty).size(), 0);
}

void TestTileExport::refusedOffsets_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("refused");
    QTest::newRow("offset 16") << 16 << "tiles.bin" << 3 << true;
    QTest::newRow("offset -1") << -1 << "tiles.BIN" << 3 << true;
    QTest::newRow("offset 200") << 200 << "tiles.bin" << 2 << true;
    // What is not written cannot be lost: a range before the tile, and the
    // 4-bit file, which keeps no offset.
    QTest::newRow("outside the range") << 16 << "tiles.bin" << 1 << false;
    QTest::newRow("4-bit tiles") << 16 << "tiles.nxt" << 3 << false;
}

// An 8-bit tile file keeps 16 x the offset in each pixel byte: a tile whose
// offset would wrap into other colours is named and nothing is written.
void TestTileExport::refusedOffsets()
{
    QFETCH(int, offset);
    QFETCH(QString, name);
    QFETCH(int, last);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto tiles = makeTiles(3, 0);
    // The other two tiles keep offsets 0 and 2, so this one alone can cause a refusal. The message
    // calls it tile 2 because it counts from 1.
    tiles->tile(1)->setPaletteOffset(offset);
    const QString path = dir.filePath(name);
    const QByteArray older("an older tile file");
    QVERIFY(writeBytes(path, older));

    const FileResult result = TileExport::exportTiles(tiles.get(), path, 1, last, false);
    if (refused) {
        QCOMPARE(result.outcome(), FileResult::ExportRefused);
        QCOMPARE(result.title(), QString("Save Error"));
        QCOMPARE(result.text(), QString("Tile 2 has palette offset %1, which does not fit the 8-bit tile file "
                                        "(offsets 0 to 15). Nothing was exported.")
                                    .arg(offset));
        QCOMPARE(fileBytes(path), older);
    } else {
        QCOMPARE(result.outcome(), FileResult::Done);
        // The older contents must be gone, which shows that the accepted export really wrote the
        // file.
        QVERIFY(fileBytes(path) != older);
    }
    // The target is the only file in the folder afterwards, so neither outcome leaves a temporary
    // file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { name });
}

void TestTileExport::noTileSet()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("tiles.bin");
    const FileResult result = TileExport::exportTiles(nullptr, path, 1, 1, false);
    QCOMPARE(result.outcome(), FileResult::NothingToDo);
    QVERIFY(!result.failed());
    // An empty title goes with an outcome that is not a failure: there is nothing to tell the
    // user.
    QVERIFY(result.title().isEmpty());
    QVERIFY(!QFileInfo::exists(path));
}

// A QCoreApplication is enough, since the images used here need no window system.
QTEST_GUILESS_MAIN(TestTileExport)
#include "tst_tileexport.moc"
