/*
 * Runs ImageMapImport on generated pictures and picture files, and checks either the palette, tile
 * set and map it makes or the reason it gives for refusing. Most pictures are put together from 8
 * x 8 tiles, so a test knows which cells repeat a tile and in which orientation. Successful
 * imports are largely judged by verifyRendersThePicture(), which draws the map back and compares
 * it with the source. Refused ones must leave the project without new items. The tests that need a
 * file write it to one temporary directory held by the test object, while each builds a Project of
 * its own.
 */
#include "common/forgedpng.h"
#include "common/picturefixture.h"
#include "common/testfiles.h"
#include "model/nximage.h"
#include "model/imageslicer.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "shell/project/imagemapimport.h"
#include "shell/support/shelltestsupport.h"
#include "undo/editrecorder.h"

#include <QImageReader>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <functional>

namespace {

// The index is read as three octal digits: the lowest is the red level, the next green, the
// highest blue. Index 200 is 0310 in octal, giving levels 0, 1 and 3. Indices 0 to 511 give
// different triples; 512 wraps round to the triple of 0.
QRgb nextColour(int index)
{
    return qRgb(Palette::levelToChannel(index & 7), Palette::levelToChannel((index >> 3) & 7),
                Palette::levelToChannel((index >> 6) & 7));
}

// Tile i of the list at cell i, row by row; cells past the list repeat tile 0.
QImage picture(const QList<QImage>& tiles, int across, int down)
{
    QImage result(across * 8, down * 8, QImage::Format_RGB32);
    for (int cell = 0; cell < across * down; ++cell) {
        // The list must hold at least one tile, since tile 0 is the filler.
        const QImage& tile = tiles[cell < tiles.size() ? cell : 0];
        // With 32 tiles across, cell 33 is column 1, row 1, and its top left pixel goes to (8, 8).
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                result.setPixel((cell % across) * 8 + x, (cell / across) * 8 + y, tile.pixel(x, y));
    }
    return result;
}

// Random tiles over the given colours; with 64 random pixels no two are the
// same in any orientation.
QList<QImage> randomTiles(int count, const QList<QRgb>& colours, quint32 seed)
{
    // A fixed seed gives the same tiles on each run, so a failure can be repeated.
    QRandomGenerator random(seed);
    QList<QImage> tiles;
    for (int i = 0; i < count; ++i) {
        QImage tile(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile.setPixel(x, y, colours[int(random.bounded(int(colours.size())))]);
        tiles << tile;
    }
    return tiles;
}

// A tile whose eight orientations all differ: an L of four pixels in a
// corner.
QImage cornerL()
{
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(nextColour(0));
    for (const QPoint& p : { QPoint(0, 0), QPoint(1, 0), QPoint(2, 0), QPoint(0, 1) })
        tile.setPixel(p, nextColour(200));
    return tile;
}

// Values 0 to 7 cover every combination of the three switches. A transform of 2 sets only the last
// one, which mirroredHalvesShareOneTile() expects to find as the cell's mirror flag.
QImage oriented(const QImage& image, int transform)
{
    return NxImage::transformed(image, transform & 4, transform & 1, transform & 2);
}

// The map drawn cell by cell through its tile set and palette equals the
// picture snapped to Next colours, pixel for pixel.
void verifyRendersThePicture(const MapImportResult& result, const QImage& source)
{
    // The source passes through NxImage first because an imported colour is a snapped one: a pixel
    // such as (250, 10, 130) would not equal its raw value.
    NxImage next;
    next.setImage(source);
    const QImage expected = next.image();
    const TileMap* layer = result.map->tileMap();
    QCOMPARE(layer->size(), QSize(source.width() / 8, source.height() / 8));
    for (int row = 0; row < layer->height(); ++row) {
        for (int column = 0; column < layer->width(); ++column) {
            const TileMap::TileData cell = layer->tiles()[row][column];
            QVERIFY(cell.visible);
            const int number = layer->numberAt(column, row);
            // The cell's own key and palette offset must agree with what the tile set holds under
            // the same number; drawing alone would not show a key that differs.
            QCOMPARE(cell.key, result.tileSet->keyFor(number));
            QCOMPARE(cell.paletteOffset, result.tileSet->tilePaletteOffset(number));
            // The drawn tile is an indexed image whose pixel values are looked up in the whole
            // palette, so a wrong bank shows up as a wrong colour, and a wrong orientation as a
            // misplaced pixel.
            const QImage drawn
                = result.tileSet->tileImage(number, cell.rotate, cell.flip, cell.mirror, cell.paletteOffset);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    QCOMPARE(result.palette->colour(drawn.pixelIndex(x, y)).rgb(),
                             expected.pixel(column * 8 + x, row * 8 + y));
        }
    }
}

struct Counts
{
    int palettes = 0;
    int tileSets = 0;
    int maps = 0;
};

Counts counts(const Project& project)
{
    return { int(project.palettes().size()), int(project.tileSets().size()), int(project.maps().size()) };
}

// A PNG of 24-bit colour whose header announces the given size; its pixels
// are not there to read.
QByteArray pngHeaderOnly(int width, int height)
{
    QImage colours(8, 8, QImage::Format_RGB32);
    colours.fill(Qt::red);
    return pngAnnouncing(colours, width, height);
}

using Writer = std::function<void(const QString& path)>;

// The image is captured by value because the writer is stored in the data table and called later,
// when the local image it came from is gone. A failed QVERIFY leaves only the lambda, so the
// caller has to ask whether the test has failed.
Writer saving(const QImage& image)
{
    return [image](const QString& path) {
        QVERIFY(image.save(path, "PNG"));
    };
}

} // namespace

// QTest can store and fetch a column of a custom type only once it is known to the meta-type
// system.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(PictureFixture)

class TestImageMapImport : public QObject
{
    Q_OBJECT

private slots:
    void mirroredHalvesShareOneTile();
    void uniformPictureKeepsTheLastOrientation();
    void picturesWithBanksAndOrientationsRenderAgain();
    void exactlyTheTileLimitIsImported();
    void refusals_data();
    void refusals();
    void pictureFiles_data();
    void pictureFiles();
    void cuttingStopsPastTheTileLimit_data();
    void cuttingStopsPastTheTileLimit();
    void itemsAreNamedByTheBaseName();
    void reportsProgressPerCell();
    void importedColoursAreNoEditToUndo();

private:
    // Shared by the tests that write files, so their file names must not clash; the directory is
    // removed with the test object.
    QTemporaryDir _dir;
};

void TestImageMapImport::mirroredHalvesShareOneTile()
{
    const QImage tile = cornerL();
    // The right half is the left one mirrored, so the second cell should refer to tile 0 with the
    // mirror flag instead of adding tile 1.
    const QImage source = picture({ tile, oriented(tile, 2) }, 2, 1);
    Project project;
    const MapImportResult result = ImageMapImport(&project).run(source, QStringLiteral("halves"));

    QVERIFY2(result.succeeded(), qPrintable(result.reason));
    const TileMap::Rows cells = result.map->tileMap()->tiles();
    QCOMPARE(cells.size(), 1);
    QCOMPARE(cells[0].size(), 2);
    QCOMPARE(result.map->tileMap()->numberAt(0, 0), 0);
    QVERIFY(!cells[0][0].rotate && !cells[0][0].flip && !cells[0][0].mirror);
    QCOMPARE(result.map->tileMap()->numberAt(1, 0), 0);
    QVERIFY(!cells[0][1].rotate && !cells[0][1].flip && cells[0][1].mirror);
    verifyRendersThePicture(result, source);
    // One tile used; the rest of the tile set is blank.
    QCOMPARE(result.tileSet->tileCount(), 512);
    // Tile 1 is the first one the picture does not need, and index 0 throughout is what blank
    // means here.
    const QImage* blank = result.tileSet->tile(1)->image();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            QCOMPARE(blank->pixelIndex(x, y), 0);
}

void TestImageMapImport::uniformPictureKeepsTheLastOrientation()
{
    // 24 x 16 pixels make 3 x 2 cells, all of one colour.
    QImage source(24, 16, QImage::Format_RGB32);
    source.fill(qRgb(250, 10, 130));
    Project project;
    const MapImportResult result = ImageMapImport(&project).run(source, QStringLiteral("plain"));

    QVERIFY2(result.succeeded(), qPrintable(result.reason));
    const TileMap::Rows cells = result.map->tileMap()->tiles();
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const TileMap::TileData& cell = cells[row][column];
            // The first cell creates tile 0 and uses it as it is. A uniform tile matches in all
            // eight orientations, and each later cell is expected to carry the last of them, with
            // all three flags set.
            const bool first = row == 0 && column == 0;
            QCOMPARE(result.map->tileMap()->numberAt(column, row), 0);
            QCOMPARE(cell.rotate, !first);
            QCOMPARE(cell.flip, !first);
            QCOMPARE(cell.mirror, !first);
        }
    }
    verifyRendersThePicture(result, source);
    // With a single colour in use, its snapped value must be the first palette entry.
    QCOMPARE(result.palette->colour(0).rgb(), Palette::nearestColour(QColor(250, 10, 130)).rgb());
}

void TestImageMapImport::picturesWithBanksAndOrientationsRenderAgain()
{
    // Five groups of tiles, each over twelve colours of its own, so that the
    // tiles spread over several banks; every other cell repeats an earlier
    // tile in some orientation.
    QList<QImage> tiles;
    QRandomGenerator random(11);
    for (int i = 0; i < 60; ++i) {
        // Odd positions reuse a tile already in the list, which may itself be a turned copy.
        // Position 0 is even, so there is a tile to choose from by then.
        if (i % 2 && !tiles.isEmpty()) {
            tiles << oriented(tiles[int(random.bounded(int(tiles.size())))], int(random.bounded(8)));
            continue;
        }
        QList<QRgb> group;
        for (int c = 0; c < 12; ++c)
            group << nextColour((i % 5) * 12 + c + 1);
        tiles << randomTiles(1, group, quint32(i)).first();
    }
    const QImage source = picture(tiles, 10, 6);
    Project project;
    const MapImportResult result = ImageMapImport(&project).run(source, QStringLiteral("rich"));

    QVERIFY2(result.succeeded(), qPrintable(result.reason));
    verifyRendersThePicture(result, source);
    QSet<int> banks;
    int transformed = 0;
    for (const QList<TileMap::TileData>& row : result.map->tileMap()->tiles()) {
        for (const TileMap::TileData& cell : row) {
            banks.insert(cell.paletteOffset);
            transformed += cell.rotate || cell.flip || cell.mirror ? 1 : 0;
        }
    }
    // These two checks guard the test itself: with a single bank or no turned cell, the comparison
    // above would pass without having tried either.
    QVERIFY(banks.size() > 1);
    QVERIFY(transformed > 0);
}

void TestImageMapImport::exactlyTheTileLimitIsImported()
{
    const QImage source = picture(randomTiles(512, { nextColour(3), nextColour(90) }, 5), 32, 16);
    Project project;
    const MapImportResult result = ImageMapImport(&project).run(source, QStringLiteral("full"));
    QVERIFY2(result.succeeded(), qPrintable(result.reason));
    // 32 x 16 cells hold 512 different tiles. Number 511 in the last cell shows that none was
    // merged with another and that the highest number is usable.
    QCOMPARE(result.map->tileMap()->numberAt(31, 15), 511);
    verifyRendersThePicture(result, source);
}

// Each row pairs a writer, which puts the picture at the path it is given, with the full text of
// the expected refusal. The row's name also becomes the file name, so the name inside the message
// of the last row must match it. That row's 245 MB comes from 8000 x 8000 pixels of 4 bytes:
// 256,000,000 bytes are about 244.1 MB of 1,048,576 bytes, rounded up.
void TestImageMapImport::refusals_data()
{
    QTest::addColumn<Writer>("write");
    QTest::addColumn<QString>("reason");

    const QString unreadable = QStringLiteral("Could not read the image file");
    const QString banks
        = QStringLiteral("Cannot import the image as its colours do not fit in sixteen palette "
                         "banks of 16");
    const QString limit
        = QStringLiteral("A map can be at most 4096 cells wide or high and hold at most 1048576 "
                         "cells");

    QTest::newRow("no image") << Writer([](const QString& path) { QVERIFY(writeBytes(path, "no picture")); })
                              << unreadable;
    // This writer does nothing, so the path names no file when the import runs.
    QTest::newRow("no file") << Writer([](const QString&) {}) << unreadable;
    // Seven pixels are one short of a tile, so the picture holds no whole cell, however high it
    // is.
    QImage narrow(7, 16, QImage::Format_RGB32);
    narrow.fill(Qt::red);
    QTest::newRow("7 pixels wide") << saving(narrow) << unreadable;
    QImage low(64, 7, QImage::Format_RGB32);
    low.fill(Qt::red);
    QTest::newRow("7 pixels high") << saving(low) << unreadable;

    // 32 x 17 makes 544 cells. The 31 past the 513 tiles repeat tile 0 and so do not raise the
    // number required.
    QTest::newRow("513 tiles") << saving(
        picture(randomTiles(513, { nextColour(3), nextColour(90) }, 5), 32,
                17)) << "Cannot import the image as it would need more than 512 tiles\n513 required";

    QImage manyColours(24, 16, QImage::Format_RGB32);
    // Of the 384 pixels the first 257 take colours 0 to 256 and the rest repeat colour 0. That is
    // one more than sixteen banks of 16 can hold, and the message then adds the count.
    for (int i = 0; i < 24 * 16; ++i)
        manyColours.setPixel(i % 24, i / 24, nextColour(i < 257 ? i : 0));
    QTest::newRow("257 colours") << saving(manyColours) << banks + "\n257 colours used";

    // One tile of 17 colours fits no bank of 16.
    QImage crowded(8, 8, QImage::Format_RGB32);
    for (int i = 0; i < 64; ++i)
        crowded.setPixel(i % 8, i / 8, nextColour(i % 17));
    // 17 colours are far fewer than 256, so the reason carries no count; it is the single tile
    // that cannot fit.
    QTest::newRow("tile of 17 colours") << saving(crowded) << banks;

    // One cell past the limit of 4096 in width, while the total of 4097 cells is far below the
    // limit on cells.
    QImage wide(8 * 4097, 8, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    QTest::newRow("4097 tiles wide") << saving(
        wide) << "Cannot import the image as its map would be 4097 x 1 tiles\n" + limit;
    // Refused from the header alone: the pixels are never read.
    QTest::newRow("1025 x 1025 tiles") << Writer([](const QString& path) {
        // 8200 pixels are 1025 tiles. Both sides are under 4096, but 1025 x 1025 is 1,050,625
        // cells, above the 1,048,576 allowed, so this row meets the limit on the total.
        QVERIFY(writeBytes(path, pngHeaderOnly(8200, 8200)));
        // Makes sure that the header can be read and gives the size; otherwise the row would meet
        // the unreadable refusal instead.
        QCOMPARE(QImageReader(path).size(), QSize(8200, 8200));
    }) << "Cannot import the image as its map would be 1025 x 1025 tiles\n" + limit;
    // A map of 1000 x 1000 cells fits, but its picture is past the reader's
    // limit; said so, not "Could not read".
    QTest::newRow("8000 x 8000 pixels")
        << Writer([](const QString& path) { QVERIFY(writeBytes(path, pngHeaderOnly(8000, 8000))); })
        << QStringLiteral(
               "The image %1 is too large: its 8000 x 8000 pixels need 245 MB, more than the %2 MB a "
               "picture may take.")
               .arg(QDir::toNativeSeparators(_dir.filePath(QStringLiteral("8000 x 8000 pixels.png"))))
               .arg(QImageReader::allocationLimit());
}

void TestImageMapImport::refusals()
{
    QFETCH(Writer, write);
    QFETCH(QString, reason);
    const QString path = _dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".png");
    write(path);
    // A failed check inside the writer does not end this function, and importing a file that was
    // not written properly would only add a misleading second failure.
    if (QTest::currentTestFailed())
        return;

    Project project;
    // Declared outside the block so that it outlives the log, whose scope covers just the import.
    MapImportResult result;
    {
        WarningLog quiet; // the slicer logs why the banks are full
        result = ImageMapImport(&project).run(QFileInfo(path));
    }
    QCOMPARE(result.reason, reason);
    QVERIFY(!result.palette && !result.tileSet && !result.map);
    const Counts made = counts(project);
    QCOMPARE(made.palettes + made.tileSets + made.maps, 0);
}

void TestImageMapImport::pictureFiles_data()
{
    QTest::addColumn<PictureFixture>("fixture");
    // The name goes through "%s" because addRow() takes a format string, and a percent sign in a
    // name would otherwise be read as a placeholder.
    for (const PictureFixture& fixture : pictureFixtures())
        QTest::addRow("%s", fixture.name.constData()) << fixture;
}

// Every picture file, under the suffix the dialog offers: a map that draws
// exactly the file's pixels, or the reason it is refused and nothing made.
void TestImageMapImport::pictureFiles()
{
    QFETCH(PictureFixture, fixture);
    const QString path = fixture.fileIn(_dir.path(), "picture", ".png");
    QVERIFY(writeBytes(path, fixture.bytes));

    Project project;
    const MapImportResult result = ImageMapImport(&project).run(QFileInfo(path));

    if (fixture.outcome == PictureFixture::Imports) {
        QVERIFY2(result.succeeded(), qPrintable(result.reason));
        verifyRendersThePicture(result, fixture.pixels);
        return;
    }
    // A picture too large for a map is refused as such before its size is
    // weighed against the reader's limit.
    const QString mapRefusal = fixture.outcome == PictureFixture::TooLarge
        ? ImageMapImport::sizeRefusal(
            QSize(fixture.size.width() / ImageSlicer::BlockSize, fixture.size.height() / ImageSlicer::BlockSize))
        : QString();
    // An empty map refusal means that the outcome is not TooLarge, or that the map would fit and
    // only the reader's limit stands in the way. In both cases the fixture's own reason is
    // expected.
    QCOMPARE(result.reason, mapRefusal.isEmpty() ? fixture.refusal(path) : mapRefusal);
    QVERIFY(!result.palette && !result.tileSet && !result.map);
    const Counts made = counts(project);
    QCOMPARE(made.palettes + made.tileSets + made.maps, 0);
}

void TestImageMapImport::itemsAreNamedByTheBaseName()
{
    // The name has two dots to show where it is cut: the base name ends at the first one, giving
    // "forest" and not "forest.map".
    const QString path = _dir.filePath(QStringLiteral("forest.map.png"));
    QVERIFY(picture({ cornerL() }, 2, 2).save(path, "PNG"));
    Project project;
    // The spies must be in place before the import; each then sees exactly one item created.
    QSignalSpy palettes(&project, &Project::paletteCreated);
    QSignalSpy tileSets(&project, &Project::tilesetCreated);
    QSignalSpy maps(&project, &Project::mapCreated);
    const MapImportResult result = ImageMapImport(&project).run(QFileInfo(path));

    QVERIFY2(result.succeeded(), qPrintable(result.reason));
    QCOMPARE(result.palette->name(), QStringLiteral("forest"));
    QCOMPARE(result.tileSet->name(), QStringLiteral("forest"));
    QCOMPARE(result.map->name(), QStringLiteral("forest"));
    QCOMPARE(result.tileSet->palette(), result.palette);
    QCOMPARE(result.map->tileSet(), result.tileSet.data());
    QCOMPARE(palettes.size(), 1);
    QCOMPARE(tileSets.size(), 1);
    QCOMPARE(maps.size(), 1);
}

void TestImageMapImport::reportsProgressPerCell()
{
    // Three different tiles fill 3 x 2 cells, the second row repeating tile 0. Six steps are
    // expected, which shows that progress counts cells and not distinct tiles.
    const QImage source = picture(randomTiles(3, { nextColour(1), nextColour(2) }, 9), 3, 2);
    Project project;
    ImageMapImport import(&project);
    QSignalSpy started(&import, &ImageMapImport::started);
    QSignalSpy processed(&import, &ImageMapImport::processed);
    QVERIFY(import.run(source, QStringLiteral("steps")).succeeded());
    QCOMPARE(started.size(), 1);
    QCOMPARE(started[0][0].toInt(), 6);
    QCOMPARE(processed.size(), 6);
    for (int i = 0; i < processed.size(); ++i)
        QCOMPARE(processed[i][0].toInt(), i);
}

void TestImageMapImport::importedColoursAreNoEditToUndo()
{
    Project project;
    QUndoStack stack;
    // The recorder has to watch the project before the import starts, and it is given the same
    // stack for any id, so a recorded edit would show up there. The stack is declared first
    // because the lambda refers to it.
    EditRecorder recorder(&project, [&stack](const QUuid&) { return &stack; });
    const QImage source
        = picture(randomTiles(4, { nextColour(40), nextColour(300), nextColour(7) }, 2), 2, 2);
    const MapImportResult result = ImageMapImport(&project).run(source, QStringLiteral("colours"));
    QVERIFY2(result.succeeded(), qPrintable(result.reason));
    QCOMPARE(stack.count(), 0);
    verifyRendersThePicture(result, source);
}

void TestImageMapImport::cuttingStopsPastTheTileLimit_data()
{
    QTest::addColumn<int>("repeats"); // cells repeating tile 0 before the 513th tile
    QTest::addColumn<int>("later"); // distinct tiles after it
    QTest::newRow("513th tile next") << 0 << 300;
    QTest::newRow("513th tile after repeats") << 200 << 100;
    QTest::newRow("513th tile last") << 50 << 0;
}

// The refusal of a picture of too many tiles comes at the first tile past
// the limit: no cell after it is cut, and nothing is made.
void TestImageMapImport::cuttingStopsPastTheTileLimit()
{
    QFETCH(int, repeats);
    QFETCH(int, later);
    const QList<QImage> distinct = randomTiles(513 + later, { nextColour(3), nextColour(90) }, 9);
    QList<QImage> tiles = distinct.mid(0, 512);
    for (int i = 0; i < repeats; ++i)
        tiles << distinct.first();
    // The order is 512 different tiles, the repeats of tile 0, then the 513th tile and the later
    // ones.
    tiles << distinct.mid(512);
    const int across = 32;
    // Rounded up to whole rows: 563 tiles need 18 rows, or 576 cells. Thus even in the row with no
    // later tiles, 13 filler cells follow the 513th tile and must stay uncut.
    const int down = int((tiles.size() + across - 1) / across);
    Project project;
    ImageMapImport import(&project);
    QSignalSpy processed(&import, &ImageMapImport::processed);

    const MapImportResult result = import.run(picture(tiles, across, down), QStringLiteral("many"));

    QCOMPARE(result.reason,
             QStringLiteral("Cannot import the image as it would need more than 512 tiles\n"
                            "513 required"));
    // The repeats are processed as usual because they need no new tile, and the cell that breaks
    // the limit is counted too. The three rows expect 513, 713 and 563.
    QCOMPARE(processed.count(), 512 + repeats + 1);
    QCOMPARE(project.palettes().size(), 0);
    QCOMPARE(project.tileSets().size(), 0);
}

QUORVANE_SHELL_TEST_MAIN(TestImageMapImport)
#include "tst_imagemapimport.moc"
