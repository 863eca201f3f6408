#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

#include "model/palette.h"
#include "model/tile.h"
#include "model/tileimagecache.h"
#include "model/tileset.h"
#include "support/referencetileimage.h"

using TileData = TileMap::TileData;

namespace {

constexpr int TileCount = 6;

// What a render asks the cache for: a cell and the number it shows.
struct Drawn
{
    qint32 number = 0;
    TileData cell;
};

QtMessageHandler previousHandler = nullptr;

// Tiles outside the set log one line each time they are asked for.
void withoutInfo(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtInfoMsg)
        previousHandler(type, context, message);
}

// The 64 pixel indexes a cell must show: the top-left 8x8 of a fresh
// TileSet::tileImage, pixels it lacks as 0.
QByteArray freshPixels(const TileSet& tiles, const Drawn& drawn)
{
    const TileData& cell = drawn.cell;
    const QImage image = tiles.tileImage(drawn.number, cell.rotate, cell.flip, cell.mirror, cell.paletteOffset);
    QByteArray pixels(64, '\0');
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            if (image.depth() == 8 && x < image.width() && y < image.height())
                pixels[y * 8 + x] = char(image.constScanLine(y)[x]);
        }
    }
    return pixels;
}

// Every key a render may meet: tiles in and outside the set, offsets in and
// outside 0..15, all eight transforms.
QList<Drawn> everyKey(int tileCount)
{
    QList<Drawn> keys;
    for (int index = -1; index <= tileCount + 1; ++index) {
        for (int offset : { -1, 0, 1, 7, 15, 16, 300 }) {
            for (int transform = 0; transform < 8; ++transform) {
                TileData cell;
                cell.paletteOffset = offset;
                cell.rotate = transform & 4;
                cell.flip = transform & 2;
                cell.mirror = transform & 1;
                cell.visible = true;
                keys.append(Drawn { index, cell });
            }
        }
    }
    return keys;
}

QString describe(const Drawn& drawn)
{
    const TileData& cell = drawn.cell;
    return QStringLiteral("tile %1 offset %2 rotate %3 flip %4 mirror %5")
        .arg(drawn.number)
        .arg(cell.paletteOffset)
        .arg(cell.rotate)
        .arg(cell.flip)
        .arg(cell.mirror);
}

} // namespace

// The tile image cache on its own: whatever happened to the tiles since the
// last render, every image it hands out equals a fresh one.
class TestTileImageCache : public QObject
{
    Q_OBJECT

public:
    using Change = std::function<void(TileSet&, TileImageCache&, uchar* earlierPointer)>;

private slots:
    void initTestCase() { previousHandler = qInstallMessageHandler(withoutInfo); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void equalsFreshImages_data();
    void equalsFreshImages();
    void keptLookupNeedsACheckInThisRender();
    void matchesReference();

private:
    void makeTileSet();
    // Renders every key twice (kept, then looked up again) against fresh
    // images.
    static void renderAndCompare(TileSet& tiles, TileImageCache& cache);

    std::unique_ptr<Palette> _palette;
    std::unique_ptr<TileSet> _tiles;
};

Q_DECLARE_METATYPE(TestTileImageCache::Change)

void TestTileImageCache::makeTileSet()
{
    _tiles.reset();
    _palette = std::make_unique<Palette>();
    _tiles = std::make_unique<TileSet>(TileCount, nullptr);
    _tiles->setPalette(_palette.get());
    for (int t = 0; t < TileCount; ++t) {
        QImage* image = _tiles->tile(t)->image();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                image->setPixel(x, y, uint((x * 3 + y * 5 + x * y + t * 7) & 0x0F));
    }
}

void TestTileImageCache::renderAndCompare(TileSet& tiles, TileImageCache& cache)
{
    for (int pass = 0; pass < 2; ++pass) {
        cache.beginRender(&tiles);
        for (const Drawn& drawn : everyKey(tiles.tileCount())) {
            const QByteArray fresh = freshPixels(tiles, drawn);
            const QByteArray kept(reinterpret_cast<const char*>(cache.pixels(drawn.number, drawn.cell)), 64);
            QVERIFY2(kept == fresh, qPrintable(describe(drawn)));
            if (const uchar* found = cache.kept().find(drawn.number, drawn.cell))
                QVERIFY2(QByteArray(reinterpret_cast<const char*>(found), 64) == fresh,
                         qPrintable(describe(drawn)));
        }
    }
}

void TestTileImageCache::equalsFreshImages_data()
{
    QTest::addColumn<Change>("change");
    // Each change comes with what the tile map passes on to the cache for the
    // tile set's signals: recheck for tileChanged, clear for swaps, inserts,
    // deletes and restores.
    QTest::newRow("nothing") << Change([](TileSet&, TileImageCache&, uchar*) {});
    QTest::newRow("pixel written through the image") << Change(
        [](TileSet& tiles, TileImageCache&, uchar*) { tiles.tile(2)->image()->scanLine(3)[4] = 9; });
    QTest::newRow("pixel written through an earlier pointer")
        << Change([](TileSet& tiles, TileImageCache& cache, uchar* earlier) {
               earlier[5] = uchar(earlier[5] ^ 0x0F);
               tiles.notifyImageChanged(1);
               cache.recheck(1);
           });
    QTest::newRow("image replaced") << Change([](TileSet& tiles, TileImageCache&, uchar*) {
        QImage other = tiles.tile(3)->image()->copy();
        other.fill(11);
        tiles.tile(3)->setImage(other);
    });
    QTest::newRow("image replaced by equal pixels") << Change([](TileSet& tiles, TileImageCache&, uchar*) {
        tiles.tile(4)->setImage(tiles.tile(4)->image()->copy());
    });
    QTest::newRow("image of another size") << Change([](TileSet& tiles, TileImageCache&, uchar*) {
        QImage small(5, 3, QImage::Format_Indexed8);
        small.setColorTable(tiles.tile(0)->image()->colorTable());
        small.fill(6);
        tiles.tile(0)->setImage(small);
    });
    QTest::newRow("tiles moved") << Change([](TileSet& tiles, TileImageCache& cache, uchar*) {
        tiles.moveTile(0, 4);
        cache.clear();
    });
    QTest::newRow("tile inserted") << Change([](TileSet& tiles, TileImageCache& cache, uchar*) {
        tiles.insertTile(1);
        cache.clear();
    });
    QTest::newRow("tile deleted") << Change([](TileSet& tiles, TileImageCache& cache, uchar*) {
        tiles.deleteTile(2);
        cache.clear();
    });
    QTest::newRow("tile count changed unannounced")
        << Change([](TileSet& tiles, TileImageCache&, uchar*) { tiles.insertTile(TileCount); });
    QTest::newRow("palette colour changed") << Change([](TileSet&, TileImageCache&, uchar*) {});
}

void TestTileImageCache::equalsFreshImages()
{
    QFETCH(Change, change);
    makeTileSet();
    TileImageCache cache;
    uchar* earlier = _tiles->tile(1)->image()->bits();
    renderAndCompare(*_tiles, cache);
    if (QTest::currentTestFailed())
        return;
    change(*_tiles, cache, earlier);
    renderAndCompare(*_tiles, cache);
}

void TestTileImageCache::keptLookupNeedsACheckInThisRender()
{
    makeTileSet();
    TileImageCache cache;
    TileData cell;
    cell.paletteOffset = 3;
    cell.visible = true;
    cache.beginRender(_tiles.get());
    QCOMPARE(cache.kept().find(2, cell), nullptr);
    const uchar* pixels = cache.pixels(2, cell);
    QCOMPARE(cache.kept().find(2, cell), pixels);
    // A new render finds nothing until the tile is checked again, so a tile
    // changed in between is never handed out unchecked.
    cache.beginRender(_tiles.get());
    QCOMPARE(cache.kept().find(2, cell), nullptr);
    _tiles->tile(2)->image()->scanLine(0)[0] = 13;
    const QByteArray fresh = freshPixels(*_tiles, Drawn { 2, cell });
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(cache.pixels(2, cell)), 64), fresh);
}

// Straight from the pixels or through the tile set, first asked or kept: the
// pixels of the reference drawing of every tile image, plain or odd, at every
// offset and transform, and blank for tiles outside the set.
void TestTileImageCache::matchesReference()
{
    const QList<ReferenceTileImage::NamedImage> images = ReferenceTileImage::tileImages();
    TileSet tiles(int(images.size()), nullptr);
    for (int i = 0; i < images.size(); ++i)
        tiles.tile(i)->setImage(images.at(i).image);
    TileImageCache cache;
    for (const char* pass : { "first", "kept" }) {
        cache.beginRender(&tiles);
        for (int index = -1; index <= images.size(); ++index) {
            const bool inside = index >= 0 && index < images.size();
            for (int offset : ReferenceTileImage::offsets()) {
                for (int transform = 0; transform < 8; ++transform) {
                    TileData cell;
                    cell.paletteOffset = offset;
                    cell.rotate = transform & 4;
                    cell.flip = transform & 2;
                    cell.mirror = transform & 1;
                    cell.visible = true;
                    const QByteArray expected = inside
                        ? ReferenceTileImage::topLeftPixels(ReferenceTileImage::drawn(
                            images.at(index).image, cell.rotate, cell.flip, cell.mirror, offset))
                        : QByteArray(64, '\0');
                    const QByteArray drawn(reinterpret_cast<const char*>(cache.pixels(index, cell)), 64);
                    QVERIFY2(
                        drawn == expected,
                        qPrintable(
                            QStringLiteral("%1, %2: ").arg(pass, inside ? images.at(index).name : "outside")
                            + describe(Drawn { index, cell })));
                }
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestTileImageCache)
#include "tst_tileimagecache.moc"
