// The map import's cutting against a straightforward reference written here:
// whole-image orientations with exact byte keys, a new tile entering all its
// orientations in code order so that the later of two equal ones stands.

#include "common/slicepictures.h"
#include "model/nximage.h"
#include "model/project.h"
#include "model/tilemap.h"
#include "shell/project/imagemapimport.h"
#include "shell/support/shelltestsupport.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>

namespace {

// The shared pictures and helpers, by their short names.
const auto colourOf = &SlicePictures::colourOf;
const auto oriented = &SlicePictures::oriented;
const auto bytesOf = &SlicePictures::bytesOf;
const auto symmetricPicture = &SlicePictures::symmetricPicture;
const auto randomPicture = &SlicePictures::randomPicture;

// A block's place in the cut: which tile it shows, and the orientation that turns that stored tile
// into the block.
struct Cell
{
    int index = 0;
    int transform = 0;
};

// The index in a cell is a position in tiles. Cells run row by row from the top left, one for each
// whole block.
struct ReferenceCut
{
    // Each distinct tile's colours, pixel by pixel.
    QList<QImage> tiles;
    QList<Cell> cells;
};

ReferenceCut referenceCut(const QImage& picture)
{
    NxImage next;
    next.setImage(picture);
    // The whole picture is converted once before it is cut, so blocks from different places share
    // one colour table and their bytes can be compared.
    const QImage indexed = next.toIndexed();
    QHash<QByteArray, Cell> ids;
    ReferenceCut cut;
    // Only whole blocks satisfy the bounds: 43 x 29 pixels give 5 x 3 = 15 cells, and the last 3
    // columns and 5 rows are left out.
    for (int by = 0; by + 8 <= indexed.height(); by += 8) {
        for (int bx = 0; bx + 8 <= indexed.width(); bx += 8) {
            const QImage block = indexed.copy(bx, by, 8, 8);
            const auto hit = ids.constFind(bytesOf(block));
            if (hit != ids.constEnd()) {
                cut.cells << hit.value();
                continue;
            }
            const int index = int(cut.tiles.size());
            // Inserting a key again replaces its cell, so t must count upwards. In a block of one
            // colour all eight orientations have the same bytes: the entry ends as t = 7, and each
            // repeat gets transform 7 while the first block keeps 0.
            for (int t = 0; t < 8; ++t)
                ids.insert(bytesOf(oriented(block, t)), Cell { index, t });
            // Colours are kept instead of indexes because the import may number its palette
            // differently. RGB32 also makes each pixel opaque, so the later comparison rests on
            // colour alone.
            cut.tiles << block.convertToFormat(QImage::Format_RGB32);
            cut.cells << Cell { index, 0 };
        }
    }
    return cut;
}

} // namespace

class TestImageMapImportReference : public QObject
{
    Q_OBJECT

private slots:
    void cutMatchesReference_data();
    void cutMatchesReference();
};

void TestImageMapImportReference::cutMatchesReference_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::newRow("symmetric blocks in every orientation") << symmetricPicture();
    QTest::newRow("half repeated") << randomPicture(96, 80, 4, 50, 1);
    QTest::newRow("mostly repeated") << randomPicture(128, 96, 3, 95, 2);
    QTest::newRow("two colours") << randomPicture(64, 64, 2, 20, 3);
    QTest::newRow("odd size, partial blocks dropped") << randomPicture(43, 29, 5, 30, 4);
    // 256 x 160 pixels are 32 x 20 = 640 blocks, which leaves room to pass the limit even when
    // some repeat.
    QTest::newRow("more tiles than a tile set holds") << randomPicture(256, 160, 6, 10, 5);
}

void TestImageMapImportReference::cutMatchesReference()
{
    QFETCH(QImage, picture);
    const ReferenceCut expected = referenceCut(picture);

    Project project;
    const MapImportResult result = ImageMapImport(&project).run(picture, QStringLiteral("cut"));
    if (expected.tiles.size() > ImageMapImport::MaxTiles) {
        // The import stops at the first tile past the limit.
        QCOMPARE(result.reason,
                 QStringLiteral("Cannot import the image as it would need more than 512 tiles\n"
                                "%1 required")
                     .arg(ImageMapImport::MaxTiles + 1));
        // The checks below read the result's map, tile set and palette, so a refused picture has
        // to end here.
        return;
    }
    QVERIFY2(result.succeeded(), qPrintable(result.reason));

    const TileMap* layer = result.map->tileMap();
    // Rounds down like the cutting loop. With 5 cells across, cell 7 is column 2 of row 1; tiles()
    // takes the row first, numberAt() the column.
    const int across = picture.width() / 8;
    QCOMPARE(layer->width() * layer->height(), int(expected.cells.size()));
    for (int c = 0; c < expected.cells.size(); ++c) {
        const TileMap::TileData cell = layer->tiles()[c / across][c % across];
        QCOMPARE(layer->numberAt(c % across, c / across), expected.cells[c].index);
        QCOMPARE(cell.key, result.tileSet->keyFor(expected.cells[c].index));
        // The transform is a set of bits: 4 rotates, 2 mirrors, 1 flips. A transform of 5
        // therefore expects rotate and flip without mirror.
        QCOMPARE(cell.rotate, (expected.cells[c].transform & 4) != 0);
        QCOMPARE(cell.flip, (expected.cells[c].transform & 1) != 0);
        QCOMPARE(cell.mirror, (expected.cells[c].transform & 2) != 0);
    }
    // The stored tiles, in order, show the reference's tiles in their colours.
    for (int i = 0; i < expected.tiles.size(); ++i) {
        // Drawn unturned, a stored tile must match the block that first introduced it. Its own
        // palette offset is passed so that the drawn indexes can be looked up directly in the
        // palette.
        const QImage drawn
            = result.tileSet->tileImage(i, false, false, false, result.tileSet->tilePaletteOffset(i));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                QCOMPARE(result.palette->colour(drawn.pixelIndex(x, y)).rgb(), expected.tiles[i].pixel(x, y));
    }
}

QUORVANE_SHELL_TEST_MAIN(TestImageMapImportReference)
#include "tst_imagemapimportreference.moc"
