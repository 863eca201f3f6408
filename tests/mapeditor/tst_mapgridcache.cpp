// The map grid paints its cells from a kept picture; after every kind of
// change the shown pixels must equal a fresh render of the layers.
#include <QFontMetrics>
#include <QPainter>
#include <QTest>

#include "mapeditor/mapanimator.h"
#include "mapeditor/mapgridcache.h"
#include "model/animatedblocks.h"
#include "model/palette.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tileset.h"
#include "support/mapfixture.h"

using MapEditor::MapGrid;
using MapEditor::MapGridCache;
using MapTest::Fixture;

namespace {

// Tile numbers used in the steps below, such as 3, 5, 6 and 9, must stay under this count.
constexpr int Tiles = 16;

// The map area as the grid's paint drew it before it kept a picture: black
// and the background tile where the tile layer may let it through, then
// each shown layer's scaled render over it.
QImage freshMapArea(MapGrid& grid, Map& map, int transparency, int backgroundTile)
{
    // Size and cell range come from the grid's own metrics, so this checks the picture's content
    // and not the layout.
    const MapEditor::GridMetrics& metrics = grid.metrics();
    QImage image(metrics.mapRect.size(), QImage::Format_RGB32);
    // No area should keep this colour. If the layers and the background leave a gap, it shows up
    // as a difference instead of passing for black.
    image.fill(Qt::magenta);
    QPainter painter(&image);
    const TileMap* tiles = map.tileMap();
    const bool transparent = transparency >= 0 && transparency <= 15;
    // A visible tile layer without a transparent colour covers the whole area, so nothing beneath
    // it needs painting. If the layer is absent, hidden or has a transparent colour from 0 to 15,
    // the background can show through.
    if (!(tiles && tiles->visible && !transparent)) {
        painter.fillRect(image.rect(), Qt::black);
        const TileSet* tileSet = map.tileSet();
        if (backgroundTile >= 0 && backgroundTile < tileSet->tileCount()) {
            const QImage scaled = tileSet->tile(backgroundTile)
                                      ->image()
                                      ->scaled(metrics.cellSize, metrics.cellSize, Qt::IgnoreAspectRatio,
                                               Qt::FastTransformation);
            // The brush repeats from the image's corner. That corner is also the corner of the
            // first shown cell, so each copy of the tile lines up with a cell.
            painter.fillRect(image.rect(), QBrush(QPixmap::fromImage(scaled)));
        }
    }
    // The order matters: objects are drawn over the tiles.
    for (TileMap* layer : { map.tileMap(), map.objectMap() }) {
        if (layer && layer->visible)
            painter.drawImage(0, 0,
                              layer->renderArea(metrics.visibleCells(), metrics.cellSize, transparency));
    }
    return image;
}

// Where the grid writes its status text.
QRect statusText(const QWidget& grid)
{
    const QFontMetrics font(grid.font());
    return QRect(0, 0, 10 + font.horizontalAdvance(QStringLiteral("  [00000:00000] 000000ms  ")),
                 10 + font.descent() + 2);
}

// The first map-area pixel where the grid differs from a fresh render, the
// status text aside; empty when none does.
QString firstDifference(Fixture& f, int transparency, int backgroundTile)
{
    // grab makes the grid paint itself, so this goes through the kept picture. Both images are
    // RGB32, which lets their pixels be compared as plain numbers.
    const QImage shown = f.grid->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area = f.grid->metrics().mapRect;
    const QImage fresh = freshMapArea(*f.grid, *f.map, transparency, backgroundTile);
    const QRect text = statusText(*f.grid);
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            // The grab covers the whole widget while the fresh render starts at the map's corner,
            // so the shown pixel needs the offset and the fresh one does not.
            const QPoint at = area.topLeft() + QPoint(x, y);
            if (text.contains(at))
                continue;
            if (shown.pixel(at) != fresh.pixel(x, y))
                return QStringLiteral("(%1, %2): shown %3, fresh %4")
                    .arg(at.x())
                    .arg(at.y())
                    .arg(shown.pixel(at), 8, 16)
                    .arg(fresh.pixel(x, y), 8, 16);
        }
    }
    // Returning text instead of a bool lets QCOMPARE against an empty string print the place and
    // both colours of a failure.
    return QString();
}

// A 2 x 2 block of two frames that changes every tick.
QPointer<TileAnimation> animatedBlock(Fixture& f)
{
    QPointer<TileAnimation> block = f.makeBlock(QSize(2, 2), 2);
    block->setDelay(1);
    return block;
}

// Records the area on the map under the block's id and then places the block at the same corner.
// The area must have the block's size, 2 x 2 for animatedBlock.
void placeBlock(Fixture& f, TileAnimation* block, const QRect& area)
{
    AnimationProperties::State placement;
    placement.id = block->id();
    placement.area = area;
    f.map->addAnimation(placement);
    f.map->placeAnimation(block, area.topLeft());
}

// A Draw stroke with the left button along a row of cells, then the mouse
// off the map so that no hover preview is drawn; whether it got there.
bool drawStroke(Fixture& f, const QPoint& from, int cells)
{
    // From (1, 2) with four cells the stroke presses on (1, 2), moves over (2, 2) and (3, 2) to
    // (4, 2), and releases there.
    MapGrid* grid = f.grid.get();
    QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, f.centre(from));
    for (int i = 1; i < cells; ++i)
        QTest::mouseMove(grid, f.centre(from + QPoint(i, 0)));
    QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, f.centre(from + QPoint(cells - 1, 0)));
    // Two points, since a move to where the pointer already is (as after
    // an earlier stroke) is not delivered.
    QTest::mouseMove(grid, QPoint(3, grid->height() / 2));
    // Both points must lie left of the map. At zoom 3 the 26 columns take 624 of 640 pixels, so x
    // = 3 and x = 2 fall in the 8-pixel margin. With no margin the hover cell would stay set and
    // the function would return false.
    QTest::mouseMove(grid, QPoint(2, grid->height() / 2));
    return grid->hoverCell() == QPoint(-1, -1);
}

} // namespace

// pictureFollowsChanges compares the pixels of a whole grid after a list of steps, while
// composesOnlyWhatChanged drives the cache directly and counts the cells it redraws. The first
// would also pass for a cache that redraws everything each time, and the second guards against
// that.
class TestMapGridCache : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pictureFollowsChanges_data();
    void pictureFollowsChanges();
    void composesOnlyWhatChanged_data();
    void composesOnlyWhatChanged();
};

// Runs before every test row. A fixed style keeps the widget's drawing from depending on the
// platform the test runs on.
void TestMapGridCache::init()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
}

void TestMapGridCache::pictureFollowsChanges_data()
{
    QTest::addColumn<QStringList>("steps");

    // Every list runs on a 40 x 30 map in a 640 x 480 grid at zoom 3 (26 x
    // 20 cells shown, an 8-pixel margin left and right), colour 0
    // transparent, an animated block placed at (4, 4); the grid is painted
    // after every step and compared after the last.
    QTest::newRow("still") << QStringList {};
    QTest::newRow("Draw stroke") << QStringList { "draw" };
    QTest::newRow("Draw stroke, undo") << QStringList { "draw", "undo" };
    QTest::newRow("Draw stroke, undo, redo") << QStringList { "draw", "undo", "redo" };
    QTest::newRow("scroll right") << QStringList { "right" };
    QTest::newRow("scroll down, right, up, left") << QStringList { "down", "right", "up", "left" };
    QTest::newRow("jump far right") << QStringList { "far right" };
    QTest::newRow("scroll, draw in the new column, scroll back")
        << QStringList { "right", "draw at the right edge", "left" };
    // Column 38 is out of view at first, as columns 0 to 25 are shown. The written cell must still
    // be right when the scroll brings it in.
    QTest::newRow("edit out of view, scroll to it") << QStringList { "write at the far right", "far right" };
    QTest::newRow("zoom in") << QStringList { "zoom in" };
    QTest::newRow("zoom out") << QStringList { "zoom out" };
    QTest::newRow("fit (cell not a multiple of 8)") << QStringList { "fit" };
    QTest::newRow("fit, draw") << QStringList { "fit", "write" };
    QTest::newRow("cell 18") << QStringList { "cell 18" };
    QTest::newRow("cell 18, write, scroll") << QStringList { "cell 18", "write", "right", "tick" };
    QTest::newRow("animator ticks") << QStringList { "tick", "tick", "tick" };
    QTest::newRow("animator ticks while scrolled") << QStringList { "right", "tick", "left", "tick" };
    QTest::newRow("tile image changed") << QStringList { "tile image" };
    QTest::newRow("palette colour changed") << QStringList { "palette" };
    QTest::newRow("map made smaller") << QStringList { "far right", "shrink" };
    QTest::newRow("map made larger") << QStringList { "grow" };
    QTest::newRow("rows added") << QStringList { "add rows" };
    QTest::newRow("transparency off") << QStringList { "opaque" };
    QTest::newRow("background tile under a hidden tile layer") << QStringList { "hide tiles", "background" };
    QTest::newRow("background tile image changed")
        << QStringList { "hide tiles", "background", "background image" };
    // The stroke changes tiles while the objects are hidden, so showing them again has to combine
    // the old objects with the new tiles.
    QTest::newRow("object layer hidden and shown") << QStringList { "hide objects", "draw", "show objects" };
    QTest::newRow("fill the selection") << QStringList { "fill" };
    // The undo changes cells that now lie one row higher in the picture than when they were drawn.
    QTest::newRow("undo after scrolling") << QStringList { "draw", "down", "undo" };
}

// Runs the steps in order on one shown grid. The locals transparency and background repeat what
// the grid was told, because the fresh render has to be given the same values; a step that changes
// one must change both.
void TestMapGridCache::pictureFollowsChanges()
{
    QFETCH(QStringList, steps);

    Fixture f(QSize(40, 30), Tiles, QSize(640, 480), true);
    QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
    MapGrid* grid = f.grid.get();
    grid->setZoom(3);
    int transparency = 0;
    int background = -1;
    grid->setTransparencyIndex(transparency);
    const QPointer<TileAnimation> block = animatedBlock(f);
    placeBlock(f, block, QRect(4, 4, 2, 2));
    MapEditor::MapAnimator animator;
    // The animator is bound after the block is placed, so it starts with the placement on the map.
    animator.setMap(f.map);
    grid->setCurrentTileIndex(5);
    // Checks the starting picture too, so that a failure after the steps can be blamed on them and
    // not on the setup.
    QCOMPARE(firstDifference(f, transparency, background), QString());

    int tickCount = 0;
    for (const QString& step : std::as_const(steps)) {
        if (step == "draw") {
            QVERIFY(drawStroke(f, grid->metrics().scrollPosition + QPoint(1, 2), 4));
        } else if (step == "draw at the right edge") {
            // After one scroll right the view holds columns 1 to 26, so the stroke covers columns
            // 25 and 26. The last one has just come into view, and scrolling back hides it again.
            QVERIFY(drawStroke(f, grid->metrics().visibleCells().topRight() + QPoint(-1, 3), 2));
        } else if (step == "write") {
            // Writes straight to the layer without a tool or the undo stack, so the cache has to
            // notice the change from the layer itself.
            f.layer()->setCell(QPoint(2, 2),
                               f.layer()->withTile(TileMap::TileData { false, false, false, 1, true }, 9));
            grid->repaint();
        } else if (step == "write at the far right") {
            f.layer()->setCell(QPoint(38, 5),
                               f.layer()->withTile(TileMap::TileData { false, false, false, 1, true }, 9));
            grid->repaint();
        } else if (step == "undo") {
            f.stack.undo();
        } else if (step == "redo") {
            f.stack.redo();
        } else if (step == "right") {
            grid->scrollRight();
        } else if (step == "left") {
            grid->scrollLeft();
        } else if (step == "down") {
            grid->scrollDown();
        } else if (step == "up") {
            grid->scrollUp();
        } else if (step == "far right") {
            // 14 is the last position on this map at zoom 3: 40 columns less the 26 shown. The
            // jump leaves 12 of the old columns, 14 to 25, in view.
            grid->setHorizontalScrollPosition(14);
        } else if (step == "zoom in") {
            grid->zoomIn();
        } else if (step == "zoom out") {
            grid->zoomOut();
        } else if (step == "cell 18") {
            // With zoom 3 the cell becomes 3 x 6 = 18 pixels.
            grid->setBaseCellSize(6);
        } else if (step == "fit") {
            grid->fitTo();
        } else if (step == "tick") {
            animator.tick();
            // The count goes up by one per step over the whole list, so a tick that was skipped
            // fails here before any pixels are compared.
            QCOMPARE(animator.ticks(), ++tickCount);
            grid->repaint();
        } else if (step == "tile image") {
            QImage image = *f.tiles->tile(3)->image();
            // The image is copied, changed and set back, then announced with notifyImageChanged.
            // No cell of the map changes, so the picture must follow the tile set as well as the
            // layers.
            image.fill(11u);
            f.tiles->tile(3)->setImage(image);
            f.tiles->notifyImageChanged(3);
        } else if (step == "palette") {
            // Entry 3 + 16 * 3 = 51 is colour 3 of the fourth group of sixteen, and entry 5 lies
            // in the first group. Cells with different palette offsets are therefore affected.
            f.palette->setColour(3 + 16 * 3, QColor(1, 2, 250), false);
            f.palette->setColour(5, QColor(250, 2, 1), false);
        } else if (step == "shrink") {
            // At 24 pixels a cell the new map takes 480 x 432 pixels and fits entirely. The scroll
            // position of 14 from the step before has no place in it any more.
            grid->resizeMap(QSize(20, 18), Qt::AlignLeft | Qt::AlignTop);
        } else if (step == "grow") {
            grid->resizeMap(QSize(50, 40), Qt::AlignCenter);
        } else if (step == "add rows") {
            grid->addRows(Quorvane::Begin, 2);
        } else if (step == "opaque") {
            transparency = -1;
            grid->setTransparencyIndex(transparency);
        } else if (step == "hide tiles") {
            grid->setMapVisibility(false);
        } else if (step == "background") {
            background = 6;
            // In the row lists the tile layer is hidden first, so the background tile is not
            // covered by opaque tile pixels.
            grid->setBackgroundTileIndex(background);
        } else if (step == "background image") {
            QImage image = *f.tiles->tile(background)->image();
            // One pixel is enough: at zoom 3 it becomes a small square repeated in each cell, so
            // an old copy of the background tile would be found.
            image.setPixel(1, 1, 13u);
            f.tiles->tile(background)->setImage(image);
            f.tiles->notifyImageChanged(background);
        } else if (step == "hide objects") {
            grid->setObjectVisibility(false);
        } else if (step == "show objects") {
            grid->setObjectVisibility(true);
        } else if (step == "fill") {
            // Five columns and three rows, counted from the first shown cell so that the filled
            // cells are in view. They are filled with the current choice, tile 5.
            grid->setSelection(QRect(grid->metrics().scrollPosition + QPoint(2, 6), QSize(5, 3)));
            grid->fillSelection();
            // No selection frame over the cells compared.
            grid->setSelection(QRect());
        } else {
            // Stops on a misspelt step, which would otherwise do nothing and let the row pass.
            QFAIL(qPrintable("unknown step " + step));
        }
        // The grid paints after every step, so that the next one starts
        // from a kept picture.
        grid->repaint();
    }
    QCOMPARE(firstDifference(f, transparency, background), QString());
}

// The expected numbers are cells redrawn by the second update, after the first has filled the
// picture with 20 x 15 = 300.
void TestMapGridCache::composesOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("composed");

    // 20 x 15 cells shown at cell 32.
    QTest::newRow("nothing") << "nothing" << 0;
    QTest::newRow("one cell written") << "one cell" << 1;
    // Column 30 lies outside the shown columns 0 to 19, so the write must cost nothing.
    QTest::newRow("a cell out of view written") << "out of view" << 0;
    // Moving one column keeps 19 of 20 and brings in one new column of 15 cells. A row brings in
    // 20.
    QTest::newRow("one column scrolled") << "column" << 15;
    QTest::newRow("one row scrolled") << "row" << 20;
    // A new transparent colour or palette entry can alter any cell, so the whole picture is
    // composed again.
    QTest::newRow("transparency changed") << "transparency" << 300;
    QTest::newRow("palette changed") << "palette" << 300;
}

void TestMapGridCache::composesOnlyWhatChanged()
{
    QFETCH(QString, change);
    QFETCH(int, composed);

    Fixture f(QSize(40, 30), Tiles);
    // The cache is used without the grid here, because painting a widget could bring updates of
    // its own and spoil the count.
    MapGridCache cache;
    MapGridCache::Scene scene;
    scene.tiles = f.layer();
    scene.objects = f.objects();
    scene.cells = QRect(0, 0, 20, 15);
    scene.cellSize = 32;
    scene.transparencyIndex = 0;
    QVERIFY(!cache.update(scene).isNull());
    // composedCells tells the work of the latest update alone. With no picture to start from that
    // is every shown cell.
    QCOMPARE(cache.composedCells(), 300);

    const TileMap::TileData cell = f.layer()->withTile(TileMap::TileData { false, false, false, 1, true }, 9);
    if (change == "one cell")
        f.layer()->setCell(QPoint(3, 4), cell);
    else if (change == "out of view")
        f.layer()->setCell(QPoint(30, 4), cell);
    else if (change == "column")
        scene.cells.translate(1, 0);
    else if (change == "row")
        scene.cells.translate(0, 1);
    else if (change == "transparency")
        scene.transparencyIndex = 1;
    else if (change == "palette")
        f.palette->setColour(7, QColor(1, 2, 3), false);
    // The same scene is passed again with at most one thing changed, either in the scene or in the
    // model behind it, so the count belongs to that change.
    const QImage picture = cache.update(scene);
    QCOMPARE(cache.composedCells(), composed);

    // The picture equals one composed afresh.
    MapGridCache fresh;
    // A low count alone could come from a cache that missed something. A second cache with nothing
    // kept must compose all of the cells, and its picture must be the same.
    QCOMPARE(picture, fresh.update(scene));
}

QTEST_MAIN(TestMapGridCache)
#include "tst_mapgridcache.moc"
