/*
 * Exercises the map grid widget one behaviour at a time, from its meta-object and unbound state
 * through layout, zoom, scrolling and current choices to undo and layer visibility. Most tests
 * build a Fixture, which supplies a project, tile set, map, undo stack and a grid bound to that
 * map, then call the grid's slots and read back its metrics, its signals or the map's layers.
 * Table-driven tests get their rows from the matching _data method. Each test builds its own
 * objects, so no state passes between them. The last tests cover the tool base class and tile
 * blocks without relying on grid input.
 */
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "mapeditor/gridpainter.h"
#include "mapeditor/maptool.h"
#include "mapeditor/usableblock.h"
#include "model/animatedblocks.h"
#include "model/numbering.h"
#include "model/tileanimation.h"
#include "support/mapfixture.h"

using MapEditor::MapGrid;
using MapTest::Fixture;

// Qt Test runs the private slots in declaration order and treats a slot with the _data suffix as
// the row table of the slot it is named after, so the two names must stay in step.
class TestMapGrid : public QObject
{
    Q_OBJECT

private slots:
    void metaObjectOrder();
    void construction();
    void bindingClearsTilesUnderPlacedBlocks();
    void bindingNothingDisables();
    void geometry_data();
    void geometry();
    void fitThenZoomIn();
    void fitMapWithoutColumns();
    void zoomLimits_data();
    void zoomLimits();
    void scrollSignals_data();
    void scrollSignals();
    void scrollMovesTheRubberBand();
    void currentChoices();
    void spriteAtTakesTheLaterSprite();
    void restoredClipsTheSelection();
    void layerSwitches();
    void bareToolDefaults();
    void usableBlock_data();
    void usableBlock();
    void blockRunTimeState();
};

// Pins the grid's own signals and slots by index as well as by signature. Adding, removing or
// reordering one in the class fails here until the list is changed to match.
void TestMapGrid::metaObjectOrder()
{
    // The signatures are in moc's normalised form, without spaces or parameter names. fitTo
    // appears twice because moc registers a second entry for a call that leaves out a defaulted
    // argument.
    const QStringList expected {
        "scrollDeltaChanged(int,int)",
        "scrollPositionChanged(QPoint)",
        "mapResized(QSize)",
        "tilePicked(TileMap::TileData,int)",
        "modeChanged(Quorvane::Ui::ToolButton)",
        "selectedSpriteChanged(int)",
        "spriteClicked(int)",
        "createMapFromSelection(QUuid,QSize)",
        "setViewPort(bool,QSize)",
        "setCurrentTileIndex(int)",
        "setCurrentTileAnimation(QPointer<TileAnimation>)",
        "setCurrentSpriteAnimation(QPointer<SpriteAnim>)",
        "setCurrentSprite(QUuid,int)",
        "setGridVisible(bool)",
        "zoomIn()",
        "zoomOut()",
        "fitTo(bool)",
        "fitTo()",
        "scrollRight()",
        "scrollLeft()",
        "scrollUp()",
        "scrollDown()",
        "setHorizontalScrollPosition(int)",
        "setVerticalScrollPosition(int)",
        "addRows(Quorvane::Position,int)",
        "addColumns(Quorvane::Position,int)",
        "removeRows(Quorvane::Position,int)",
        "removeColumns(Quorvane::Position,int)",
        "resizeMap(QSize,Qt::Alignment)",
        "setTransparencyIndex(int)",
        "setBackgroundTileIndex(int)",
        "setSnapToSize(int)",
        "setSpriteBanks(QList<QPointer<SpriteBank>>)",
        "setSpriteTicks(qlonglong)",
        "setMapVisibility(bool)",
        "setObjectVisibility(bool)",
        "setSpriteVisibility(bool)",
        "tileMapChanged()",
        "copyAsImage()",
        "mapFromSelection()",
    };
    const QMetaObject& meta = MapGrid::staticMetaObject;
    // methodOffset skips the methods inherited from the base classes, so only the grid's own
    // entries are counted. Checking the count first also keeps the loop below from passing over an
    // extra method at the end.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        QCOMPARE(QString::fromLatin1(method.methodSignature()), expected.at(i));
        // moc places signals before slots. Indexes 0 to 7 are the eight signals, 8 to 36 the
        // public slots, and 37 to 39 the private ones, from tileMapChanged to mapFromSelection. A
        // new signal or public slot moves these limits.
        const QMetaMethod::MethodType type = i < 8 ? QMetaMethod::Signal : QMetaMethod::Slot;
        QCOMPARE(method.methodType(), type);
        if (i >= 8)
            QCOMPARE(method.access(), i >= 37 ? QMetaMethod::Private : QMetaMethod::Public);
    }
}

// Covers the state of a grid that has never been given a map, which is why it builds a bare
// MapGrid instead of a Fixture.
void TestMapGrid::construction()
{
    MapGrid grid;
    QVERIFY(!grid.isEnabled());
    QVERIFY(grid.testAttribute(Qt::WA_OpaquePaintEvent));
    QVERIFY(grid.hasMouseTracking());
    QVERIFY(grid.rubberBand()->isHidden());
    QCOMPARE(grid.mode(), Quorvane::Ui::Draw);
    QCOMPARE(grid.currentTool()->toolId(), Quorvane::Ui::Draw);
    QCOMPARE(grid.metrics().zoom, 4);
    // The cell size is the zoom times the base cell size: 4 x 8 = 32.
    QCOMPARE(grid.metrics().cellSize, 32);
    QCOMPARE(grid.metrics().baseCellSize, 8);
    QCOMPARE(grid.metrics().snap, 1);
    // (-1, -1) stands for no cell under the mouse, just as -1 stands for no transparent colour and
    // no background tile below. The current tile is different and starts at 0, a real tile.
    QCOMPARE(grid.hoverCell(), QPoint(-1, -1));
    QCOMPARE(grid.tileIndex(), 0);
    QCOMPARE(grid.transparencyIndex(), -1);
    QCOMPARE(grid.backgroundTileIndex(), -1);
    QVERIFY(grid.selection().isEmpty());

    // The menu must be flat and in this order. Checking the shortcuts inside the loop makes sure
    // that no entry of the menu claims a key of its own.
    QStringList actions;
    for (QAction* action : grid.contextMenu()->actions()) {
        QVERIFY(!action->isSeparator());
        QVERIFY(action->shortcut().isEmpty());
        actions.append(action->text());
    }
    QCOMPARE(actions, (QStringList { "Cut", "Copy", "Copy to new map", "Copy as Image", "Fill" }));
}

// Binding a map rewrites the cells under each placed block to plain tile 0 and leaves the others
// as they were. The placement has only an area and no block id, so the area alone decides which
// cells are cleared.
void TestMapGrid::bindingClearsTilesUnderPlacedBlocks()
{
    Fixture f;
    f.map->gridVisible = true;
    AnimationProperties::State placement;
    // Both corners belong to the rectangle, so it spans columns 2 to 3 and rows 1 to 3, six cells
    // in all.
    placement.area = QRect(QPoint(2, 1), QPoint(3, 3));
    f.map->addAnimation(placement);

    // The fixture's own grid was bound before the placement existed. A second grid is needed so
    // that a binding happens with the placement already on the map.
    MapGrid grid;
    grid.setMap(f.map);
    QVERIFY(grid.isEnabled());
    QVERIFY(grid.gridVisible());
    TileMap::TileData cleared;
    cleared.key = f.tiles->keyFor(0);
    cleared.visible = true;
    cleared.paletteOffset = f.tiles->tilePaletteOffset(0);
    for (int y = 0; y < f.layer()->height(); ++y) {
        for (int x = 0; x < f.layer()->width(); ++x) {
            const TileMap::TileData expected
                = placement.area.contains(QPoint(x, y)) ? cleared : MapTest::fixtureCell(x, y, f.tiles);
            QCOMPARE(f.layer()->tiles().at(y).at(x), expected);
        }
    }
}

// Binding null must leave the grid usable as an object but disabled, with its map-only slots
// turned into no-ops.
void TestMapGrid::bindingNothingDisables()
{
    Fixture f;
    QVERIFY(f.grid->isEnabled());
    f.grid->setMap(nullptr);
    QVERIFY(!f.grid->isEnabled());
    QVERIFY(!f.grid->map());
    // Without a map the map-only operations do nothing.
    f.grid->setMapVisibility(false);
    f.grid->scrollRight();
    f.grid->fitTo();
    // The fixture's map still exists and was only unbound, so its tile layer must not have been
    // touched by setMapVisibility(false) above.
    QVERIFY(f.layer()->visible);
}

// Each row gives the expected map rectangle inside the widget and the scroll delta, which is the
// number of columns and rows that do not fit.
void TestMapGrid::geometry_data()
{
    QTest::addColumn<QSize>("mapSize");
    QTest::addColumn<QSize>("gridSize");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("viewPort");
    QTest::addColumn<QSize>("viewPortSize");
    QTest::addColumn<QRect>("mapRect");
    QTest::addColumn<QPoint>("scrollDelta");

    // At 32 pixels a cell the widget shows 640 / 32 = 20 columns and 480 / 32 = 15 rows, which
    // leaves 100 - 20 = 80 and 50 - 15 = 35 to scroll.
    QTest::newRow("100x50 at zoom 4") << QSize(100, 50) << QSize(640, 480) << 4 << false << QSize()
                                      << QRect(0, 0, 640, 480) << QPoint(80, 35);
    // The map takes 10 x 32 = 320 by 5 x 32 = 160 pixels. Half of what is left on each axis, (640
    // - 320) / 2 and (480 - 160) / 2, gives 160 both times.
    QTest::newRow("10x5 centred") << QSize(10, 5) << QSize(640, 480) << 4 << false << QSize()
                                  << QRect(160, 160, 320, 160) << QPoint(0, 0);
    // The view port limits the shown part to 40 x 32 cells, or 1280 x 1024 pixels, although the
    // widget has room for more. The offsets are (2000 - 1280) / 2 = 360 and (1500 - 1024) / 2 =
    // 238, and the deltas 100 - 40 and 100 - 32.
    QTest::newRow("view port 40x32") << QSize(100, 100) << QSize(2000, 1500) << 4 << true << QSize(40, 32)
                                     << QRect(360, 238, 1280, 1024) << QPoint(60, 68);
    // With cells of 8 pixels the two axes differ: 80 of 100 columns fit, so 20 remain to scroll,
    // while all 50 rows fit in 400 pixels and are centred with 40 above.
    QTest::newRow("zoom 1") << QSize(100, 50) << QSize(640, 480) << 1 << false << QSize()
                            << QRect(0, 40, 640, 400) << QPoint(20, 0);
}

void TestMapGrid::geometry()
{
    QFETCH(QSize, mapSize);
    QFETCH(QSize, gridSize);
    QFETCH(int, zoom);
    QFETCH(bool, viewPort);
    QFETCH(QSize, viewPortSize);
    QFETCH(QRect, mapRect);
    QFETCH(QPoint, scrollDelta);

    Fixture f(mapSize, 16, gridSize);
    QSignalSpy deltas(f.grid.get(), &MapGrid::scrollDeltaChanged);
    f.grid->setZoom(zoom);
    f.grid->setViewPort(viewPort, viewPortSize);
    QCOMPARE(f.grid->metrics().mapRect, mapRect);
    // last() below needs at least one signal. Only the final one is compared, because setZoom and
    // setViewPort may each lay the map out.
    QVERIFY(!deltas.isEmpty());
    QCOMPARE(deltas.last().at(0).toInt(), scrollDelta.x());
    QCOMPARE(deltas.last().at(1).toInt(), scrollDelta.y());

    // A widget resize lays the map out again.
    f.grid->resize(gridSize / 2);
    // Qt holds back the resize event of a hidden widget until it is shown, so the new layout is
    // awaited with QTRY_COMPARE instead of being read at once.
    f.grid->show();
    QTRY_COMPARE(f.grid->metrics().mapRect,
                 MapEditor::layoutGrid(f.grid->metrics(), mapSize, gridSize / 2).mapRect);
}

// A fit picks the largest whole cell size that shows the whole map and sets the zoom to 1, so a
// zoom step afterwards starts from 1 and not from the zoom before the fit.
void TestMapGrid::fitThenZoomIn()
{
    Fixture f(QSize(100, 50));
    f.grid->fitTo(true);
    QCOMPARE(f.grid->metrics().zoom, 1);
    // 640 / 100 gives 6 and 480 / 50 gives 9; the smaller one wins. The map is then 600 x 300
    // pixels, centred at (20, 90).
    QCOMPARE(f.grid->metrics().cellSize, 6);
    QCOMPARE(f.grid->metrics().mapRect, QRect(20, 90, 600, 300));
    f.grid->zoomIn();
    QCOMPARE(f.grid->metrics().zoom, 2);
    QCOMPARE(f.grid->metrics().cellSize, 16);

    // Without the event the map rectangle waits for the next layout.
    f.grid->fitTo(false);
    QCOMPARE(f.grid->metrics().cellSize, 6);
    // The cell size is already 6, but the rectangle is still the one laid out at zoom 2, where 640
    // / 16 = 40 columns filled the width.
    QCOMPARE(f.grid->metrics().mapRect.width(), 640);
}

// An empty map, or an empty view port, must not break the fit's arithmetic. The result is 480, the
// smaller side of the 640 x 480 grid, as a single cell would get.
void TestMapGrid::fitMapWithoutColumns()
{
    Fixture f(QSize(0, 0));
    f.grid->fitTo();
    QCOMPARE(f.grid->metrics().cellSize, 480);
    f.grid->setViewPort(true, QSize(0, 0));
    f.grid->fitTo();
    QCOMPARE(f.grid->metrics().cellSize, 480);
}

// Zooms run from 1 to 8. A request outside them keeps the zoom, yet still ends a fit, which shows
// in the cell size going back to a multiple of 8.
void TestMapGrid::zoomLimits_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("cellSize");

    QTest::newRow("in at 8") << 8 << "in" << 8 << 64;
    QTest::newRow("out at 1") << 1 << "out" << 1 << 8;
    QTest::newRow("set 0 keeps the zoom") << 3 << "set0" << 3 << 24;
    QTest::newRow("set 9 keeps the zoom") << 3 << "set9" << 3 << 24;
    // The fit drops the zoom from 8 to 1, so one step in gives 2 and 16-pixel cells, not a zoom
    // held at 8.
    QTest::newRow("in ends a fit at 8") << 8 << "fit-in" << 2 << 16;
    QTest::newRow("out ends a fit at 1") << 1 << "fit-out" << 1 << 8;
    // The zoom is 1 after the fit and stays 1 since 0 is refused, but the cell size moves from the
    // fitted 6 to 1 x 8 = 8.
    QTest::newRow("set 0 ends a fit") << 5 << "fit-set0" << 1 << 8;
}

void TestMapGrid::zoomLimits()
{
    QFETCH(int, start);
    QFETCH(QString, action);
    QFETCH(int, zoom);
    QFETCH(int, cellSize);

    Fixture f(QSize(100, 50));
    f.grid->setZoom(start);
    // The start of the action name decides on the fit and its end on the zoom call, so "fit-in"
    // runs both in that order.
    if (action.startsWith("fit"))
        f.grid->fitTo();
    if (action.endsWith("in"))
        f.grid->zoomIn();
    else if (action.endsWith("out"))
        f.grid->zoomOut();
    else if (action.endsWith("set0"))
        f.grid->setZoom(0);
    else if (action.endsWith("set9"))
        f.grid->setZoom(9);
    QCOMPARE(f.grid->metrics().zoom, zoom);
    QCOMPARE(f.grid->metrics().cellSize, cellSize);
    QCOMPARE(f.grid->metrics().mapRect,
             MapEditor::layoutGrid(f.grid->metrics(), QSize(100, 50), f.grid->size()).mapRect);
}

// The limits are those of the 100 x 50 map at zoom 4: 80 columns and 35 rows. A scroll that is
// stopped by a limit must send no signal.
void TestMapGrid::scrollSignals_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QPoint>("result");
    QTest::addColumn<bool>("signalled");

    QTest::newRow("right") << QPoint(0, 0) << "scrollRight" << QPoint(1, 0) << true;
    QTest::newRow("right at the end") << QPoint(80, 0) << "scrollRight" << QPoint(80, 0) << false;
    QTest::newRow("left at 0") << QPoint(0, 4) << "scrollLeft" << QPoint(0, 4) << false;
    QTest::newRow("left") << QPoint(3, 4) << "scrollLeft" << QPoint(2, 4) << true;
    QTest::newRow("up") << QPoint(3, 4) << "scrollUp" << QPoint(3, 3) << true;
    QTest::newRow("down") << QPoint(3, 4) << "scrollDown" << QPoint(3, 5) << true;
    QTest::newRow("down at the end") << QPoint(3, 35) << "scrollDown" << QPoint(3, 35) << false;
}

void TestMapGrid::scrollSignals()
{
    QFETCH(QPoint, position);
    QFETCH(QString, slot);
    QFETCH(QPoint, result);
    QFETCH(bool, signalled);

    Fixture f(QSize(100, 50));
    f.grid->setHorizontalScrollPosition(position.x());
    f.grid->setVerticalScrollPosition(position.y());
    // The spy is made after the starting position is set, so that it counts only the signal from
    // the slot under test.
    QSignalSpy moved(f.grid.get(), &MapGrid::scrollPositionChanged);
    QVERIFY(QMetaObject::invokeMethod(f.grid.get(), slot.toLatin1().constData()));
    QCOMPARE(f.grid->metrics().scrollPosition, result);
    QCOMPARE(moved.size(), signalled ? 1 : 0);
    if (signalled)
        QCOMPARE(moved.first().at(0).toPoint(), result);
}

// The rubber band is in widget pixels and has to stay over the same cells. Scrolling down one row
// moves the picture up by a cell, so the top goes from 100 to 100 - 32 = 68.
void TestMapGrid::scrollMovesTheRubberBand()
{
    Fixture f(QSize(100, 50), 16, QSize(640, 480), true);
    QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
    f.grid->rubberBand()->setGeometry(QRect(100, 100, 50, 40));
    f.grid->rubberBand()->show();
    f.grid->scrollDown();
    QCOMPARE(f.grid->rubberBand()->geometry(), QRect(100, 68, 50, 40));
    QCOMPARE(f.grid->hoverCell(), QPoint(-1, -1));
}

// The current tile, sprite and block exclude one another: choosing a block or clearing the sprite
// sets the tile index to -1. Only choosing the block changes the mode here, and it signals that
// once.
void TestMapGrid::currentChoices()
{
    Fixture f;
    QSignalSpy modes(f.grid.get(), &MapGrid::modeChanged);
    f.grid->setCurrentTileIndex(5);
    QCOMPARE(f.grid->tileIndex(), 5);
    QVERIFY(modes.isEmpty());

    // A sprite index of -1 clears the choice and the tile, and keeps the mode.
    f.grid->setCurrentSprite(QUuid::createUuid(), -1);
    QCOMPARE(f.grid->tileIndex(), -1);
    QCOMPARE(f.grid->mode(), Quorvane::Ui::Draw);
    QVERIFY(modes.isEmpty());

    const QPointer<TileAnimation> block = f.makeBlock(QSize(2, 2));
    f.grid->setCurrentTileIndex(3);
    f.grid->setCurrentTileAnimation(block);
    QCOMPARE(f.grid->tileIndex(), -1);
    QCOMPARE(f.grid->mode(), Quorvane::Ui::PlaceAnim);
    QCOMPARE(modes.size(), 1);

    // The current tile for painting takes its tile's palette offset, or 0
    // outside the tile set.
    f.grid->setCurrentTileIndex(7);
    f.grid->setRotate(true);
    f.grid->setMirror(true);
    TileMap::TileData expected;
    expected.key = f.tiles->keyFor(7);
    expected.rotate = true;
    expected.mirror = true;
    expected.paletteOffset = 3;
    expected.visible = true;
    // The argument becomes the visible flag of the result, as the second call with false shows,
    // while rotate and mirror come from the grid's own switches.
    QCOMPARE(f.grid->currentTileData(true), expected);
    f.grid->setCurrentTileIndex(99);
    QCOMPARE(f.grid->currentTileData(false).paletteOffset, 0);
    // A number past the tile set is kept as it is.
    QCOMPARE(f.grid->currentTileData(false).key, Numbering::numberKey(99));
    QCOMPARE(f.grid->currentTileData(false).visible, false);
}

// Overlapping sprites resolve to the one later in the list. A sprite whose bank the grid does not
// know is passed over, and a hidden sprite layer gives -1 everywhere.
void TestMapGrid::spriteAtTakesTheLaterSprite()
{
    Fixture f;
    const QPointer<SpriteBank> bank
        = f.project->createSpriteBank(Quorvane::EightBit, QStringLiteral("bank"), f.palette->id());
    bank->addSprite();
    f.grid->setSpriteBanks({ bank });
    for (const QPoint& at : { QPoint(8, 8), QPoint(16, 12) }) {
        Map::PlacedSprite sprite = Map::singleSprite(bank, bank->id(), 1);
        sprite.x = at.x();
        sprite.y = at.y();
        f.map->sprites().append(sprite);
    }
    // This copy lies exactly over the first sprite and is last in the list, so it would win at
    // (10, 10) if its unknown bank did not rule it out.
    Map::PlacedSprite elsewhere = f.map->sprites().first();
    elsewhere.bank = QUuid::createUuid();
    f.map->sprites().append(elsewhere);

    QCOMPARE(f.grid->spriteAt(QPoint(10, 10)), 0);
    QCOMPARE(f.grid->spriteAt(QPoint(20, 20)), 1);
    // The second sprite starts at (16, 12) and covers 16 x 16 pixels, so (31, 27) is its last
    // pixel and (32, 28) is already outside.
    QCOMPARE(f.grid->spriteAt(QPoint(31, 27)), 1);
    QCOMPARE(f.grid->spriteAt(QPoint(32, 28)), -1);
    QCOMPARE(f.grid->spriteAt(QPoint(0, 0)), -1);
    f.grid->setSpriteVisibility(false);
    QVERIFY(!f.map->spriteLayerVisible);
    QCOMPARE(f.grid->spriteAt(QPoint(20, 20)), -1);
}

// Undo and redo change the map's size behind the selection, which must be cut to the cells that
// still exist.
void TestMapGrid::restoredClipsTheSelection()
{
    Fixture f(QSize(10, 8));
    f.grid->resizeMap(QSize(4, 3), Qt::AlignLeft | Qt::AlignTop);
    // The corners reach past the 4 x 3 map on purpose. The undo brings back 10 x 8 cells, where
    // the whole selection fits and is kept.
    f.grid->setSelection(QRect(QPoint(2, 1), QPoint(8, 6)));
    f.stack.undo();
    QCOMPARE(f.layer()->size(), QSize(10, 8));
    QCOMPARE(f.grid->selection(), QRect(QPoint(2, 1), QPoint(8, 6)));

    QSignalSpy resized(f.grid.get(), &MapGrid::mapResized);
    QSignalSpy selected(f.grid.get(), &MapGrid::selectedSpriteChanged);
    f.stack.redo();
    // Redo leaves columns 0 to 3 and rows 0 to 2, so the selection from (2, 1) to (8, 6) is cut at
    // (3, 2).
    QCOMPARE(f.grid->selection(), QRect(QPoint(2, 1), QPoint(3, 2)));
    QCOMPARE(resized.size(), 1);
    QCOMPARE(resized.first().at(0).toSize(), QSize(4, 3));
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().at(0).toInt(), -1);
    QCOMPARE(f.grid->metrics().mapRect.size(), QSize(4 * 32, 3 * 32));
}

void TestMapGrid::layerSwitches()
{
    Fixture f;
    f.grid->setMapVisibility(false);
    QVERIFY(!f.layer()->visible);
    // The Draw tool works on the tile layer, so hiding that layer shows the forbidden cursor until
    // it is visible again.
    QCOMPARE(f.grid->cursor().shape(), Qt::ForbiddenCursor);
    f.grid->setMapVisibility(true);
    QCOMPARE(f.grid->cursor().shape(), Qt::ArrowCursor);
    f.grid->setObjectVisibility(false);
    QVERIFY(!f.objects()->visible);
}

namespace {

// Overrides just the tool's id and activation, so that every other call in the test below reaches
// the base class.
class BareTool : public MapEditor::MapTool
{
public:
    using MapTool::MapTool;
    Quorvane::Ui::ToolButton toolId() const override { return Quorvane::Ui::Fill; }
    bool activate() override { return true; }
};

} // namespace

// The base class must leave presses unhandled and paint nothing, so that a tool need only override
// what it uses.
void TestMapGrid::bareToolDefaults()
{
    MapGrid grid;
    BareTool tool(&grid);
    QCOMPARE(tool.cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!tool.isLayerHidden());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QVERIFY(!tool.contextPress(&press));
    QVERIFY(!tool.mousePress(&press));

    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    {
        // The painter has to be destroyed before the pixels are read, hence the inner scope. The
        // same press event serves for the move and release too, as the defaults do not depend on
        // its type.
        QPainter painter(&image);
        MapEditor::GridPainter context(painter, &grid, grid.metrics());
        tool.mouseMove(&press);
        tool.mouseRelease(&press);
        tool.paint(context);
        tool.paintOverlay(context);
    }
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            QCOMPARE(image.pixel(x, y), QColor(Qt::blue).rgb());
    }
}

// A block is usable with at least one frame, one column and one row. Each failing row breaks this
// rule in a different way.
void TestMapGrid::usableBlock_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("usable");

    QTest::newRow("1x1, one frame") << QSize(1, 1) << 1 << true;
    QTest::newRow("3x2, two frames") << QSize(3, 2) << 2 << true;
    QTest::newRow("no frames") << QSize(2, 2) << 0 << false;
    QTest::newRow("0x0") << QSize(0, 0) << 1 << false;
    QTest::newRow("no columns") << QSize(0, 3) << 1 << false;
    QTest::newRow("no rows") << QSize(3, 0) << 1 << false;
}

void TestMapGrid::usableBlock()
{
    QFETCH(QSize, size);
    QFETCH(int, frames);
    QFETCH(bool, usable);

    Fixture f;
    const QPointer<TileAnimation> block = f.makeBlock(size, frames);
    // Makes sure the fixture built the requested number of frames, so that the no-frames row
    // really tests an empty block.
    QCOMPARE(block->frameCount(), frames);
    QCOMPARE(MapEditor::isUsableBlock(block), usable);
    QVERIFY(!MapEditor::isUsableBlock(nullptr));
}

// The current frame and last tick change while an animation plays. If they were part of the state,
// playing alone would make a block look edited.
void TestMapGrid::blockRunTimeState()
{
    Fixture f;
    const QPointer<TileAnimation> block = f.makeBlock(QSize(2, 1), 3);
    QCOMPARE(block->currentFrame, 0);
    QCOMPARE(block->lastTick, 0);
    const TileAnimation::State before = block->tileState();
    block->currentFrame = 2;
    // The value is beyond the range of 32 bits.
    block->lastTick = Q_INT64_C(5000000000);
    // Run-time only: no part of the undo state.
    QVERIFY(block->tileState() == before);
}

QTEST_MAIN(TestMapGrid)
#include "tst_mapgrid.moc"
#include "widgets/quorvaneui.h"
