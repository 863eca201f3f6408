// The map import's cutting against a straightforward reference written here:
// whole-image orientations with exact byte keys, a new tile entering all its
// orientations in code order so that the later of two equal ones stands.

#include "model/nximage.h"
#include "model/project.h"
#include "model/tilemap.h"
#include "shell/project/imagemapimport.h"
#include "shell/support/shelltestsupport.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>

namespace {

QImage oriented(const QImage& image, int t)
{
    return NxImage::transformed(image, (t & 4) != 0, (t & 1) != 0, (t & 2) != 0);
}

QByteArray bytesOf(const QImage& block)
{
    QByteArray bytes;
    for (int y = 0; y < block.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(block.constScanLine(y)), block.width());
    return bytes;
}

struct Cell
{
    int index = 0;
    int transform = 0;
};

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
    const QImage indexed = next.toIndexed();
    QHash<QByteArray, Cell> ids;
    ReferenceCut cut;
    for (int by = 0; by + 8 <= indexed.height(); by += 8) {
        for (int bx = 0; bx + 8 <= indexed.width(); bx += 8) {
            const QImage block = indexed.copy(bx, by, 8, 8);
            const auto hit = ids.constFind(bytesOf(block));
            if (hit != ids.constEnd()) {
                cut.cells << hit.value();
                continue;
            }
            const int index = int(cut.tiles.size());
            for (int t = 0; t < 8; ++t)
                ids.insert(bytesOf(oriented(block, t)), Cell { index, t });
            cut.tiles << block.convertToFormat(QImage::Format_RGB32);
            cut.cells << Cell { index, 0 };
        }
    }
    return cut;
}

QRgb colourOf(int n)
{
    return qRgb((n * 37 + 5) & 0xFF, (n * 91 + 16) & 0xFF, (n * 53 + 32) & 0xFF);
}

// Blocks drawn from shapes (symmetric ones among them), each in every
// orientation.
QImage symmetricPicture()
{
    const QList<std::function<int(int, int)>> shapes {
        [](int, int) { return 0; },
        [](int x, int y) { return qMin(x, 7 - x) + y; },
        [](int x, int y) { return x + qMin(y, 7 - y); },
        [](int x, int y) { return qMin(x, 7 - x) + qMin(y, 7 - y); },
        [](int x, int y) { return x == y ? 1 : (x < y ? 2 : 3); },
        [](int x, int y) { return (x * 3 + y * 5) % 4; },
        [](int x, int y) { // the same after a quarter turn, but not mirrored
            int least = x + 8 * y;
            for (int k = 0, px = x, py = y; k < 3; ++k) {
                const int turnedX = 7 - py;
                py = px;
                px = turnedX;
                least = qMin(least, px + 8 * py);
            }
            return least;
        },
    };
    QImage picture(8 * 8, 8 * int(shapes.size()), QImage::Format_RGB32);
    for (int s = 0; s < shapes.size(); ++s) {
        QImage block(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                block.setPixel(x, y, colourOf(shapes[s](x, y) % 5));
        for (int t = 0; t < 8; ++t) {
            const QImage shown = oriented(block, (t * 3 + s) % 8);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    picture.setPixel(t * 8 + x, s * 8 + y, shown.pixel(x, y));
        }
    }
    return picture;
}

// Random blocks over a few colours, some repeating an earlier block in any
// orientation.
QImage randomPicture(int width, int height, int colours, int repeatPercent, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, colourOf(int(random.bounded(colours))));
    const int across = width / 8;
    for (int cell = 1; cell < across * (height / 8); ++cell) {
        if (int(random.bounded(100)) >= repeatPercent)
            continue;
        const int earlier = int(random.bounded(cell));
        const QImage block = oriented(picture.copy((earlier % across) * 8, (earlier / across) * 8, 8, 8),
                                      int(random.bounded(8)));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                picture.setPixel((cell % across) * 8 + x, (cell / across) * 8 + y, block.pixel(x, y));
    }
    return picture;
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
    QTest::newRow("more tiles than a tile set holds") << randomPicture(256, 160, 6, 10, 5);
}

void TestImageMapImportReference::cutMatchesReference()
{
    QFETCH(QImage, picture);
    const ReferenceCut expected = referenceCut(picture);

    Project project;
    const MapImportResult result = ImageMapImport(&project).run(picture, QStringLiteral("cut"));
    if (expected.tiles.size() > ImageMapImport::MaxTiles) {
        QCOMPARE(result.reason,
                 QStringLiteral("Cannot import the image as it would need more than 512 tiles\n"
                                "%1 required")
                     .arg(expected.tiles.size()));
        return;
    }
    QVERIFY2(result.succeeded(), qPrintable(result.reason));

    const TileMap* layer = result.map->tileMap();
    const int across = picture.width() / 8;
    QCOMPARE(layer->width() * layer->height(), int(expected.cells.size()));
    for (int c = 0; c < expected.cells.size(); ++c) {
        const TileMap::TileData cell = layer->tiles()[c / across][c % across];
        QCOMPARE(cell.index, expected.cells[c].index);
        QCOMPARE(cell.rotate, (expected.cells[c].transform & 4) != 0);
        QCOMPARE(cell.flip, (expected.cells[c].transform & 1) != 0);
        QCOMPARE(cell.mirror, (expected.cells[c].transform & 2) != 0);
    }
    // The stored tiles, in order, show the reference's tiles in their colours.
    for (int i = 0; i < expected.tiles.size(); ++i) {
        const QImage drawn
            = result.tileSet->tileImage(i, false, false, false, result.tileSet->tilePaletteOffset(i));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                QCOMPARE(result.palette->colour(drawn.pixelIndex(x, y)).rgb(), expected.tiles[i].pixel(x, y));
    }
}

QUORVANE_SHELL_TEST_MAIN(TestImageMapImportReference)
#include "tst_imagemapimportreference.moc"
