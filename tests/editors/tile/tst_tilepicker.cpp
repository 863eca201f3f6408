/*
 * Tests the tile picker at three levels: the cell arithmetic, the grid widget that selects, drags,
 * edits and paints tiles, and the dock that wraps the grid in a scroll area. Most grid tests go
 * through Picker, which shows a grid of known size so that a tile index converts to a click
 * position, and StructureLog, which notes the tile set's signals in order. Expected positions rest
 * on a cell being 8 times the zoom wide, with its last pixel row and column left as a gap.
 */
#include "editors/tile/tilepickergeometry.h"
#include "editors/tile/tilepickergrid.h"
#include "editors/tile/tilepickertool.h"

#include "common/shownpicture.h"
#include "editors/canvas/payloads.h"
#include "editors/support/editortestsupport.h"
#include "model/tile.h"
#include "model/tileset.h"

#include <QAction>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

using Geometry = TilePickerGeometry::Grid;

// Tile i is filled with index i % 16 in bank i % 16, so every tile of a
// small set can be told apart by its pixels and its offset.
std::unique_ptr<TileSet> makeTiles(int count)
{
    // No palette is attached, so the images keep the colour table indexedImage() makes up, until a
    // test sets a palette.
    auto tiles = std::make_unique<TileSet>(count, nullptr);
    for (int i = 0; i < count; ++i) {
        tiles->tile(i)->setImage(EditorTest::indexedImage(QSize(8, 8), i % 16));
        tiles->tile(i)->setPaletteOffset(i % 16);
    }
    return tiles;
}

// A shown grid 200 pixels wide at zoom 6: 4 columns of 48-pixel cells.
struct Picker
{
    // Declared before grid, so the grid is destroyed while its tiles still exist, and before
    // original, whose initialiser reads it.
    std::unique_ptr<TileSet> tiles;
    TilePickerGrid grid;
    QList<Tile*> original;

    explicit Picker(int count = 40)
        : tiles(makeTiles(count))
        , original(tiles->tiles())
    {
        grid.setTileSet(tiles.get());
        // Width 200 holds four whole 48-pixel cells and leaves the strip from x = 192 empty;
        // several tests click there to miss the tiles.
        grid.resize(200, grid.heightForWidth(200));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }

    // Holds just for the initial width and zoom, as 4 and 48 are fixed here. Index 6 is column 2,
    // row 1: its cell starts at (96, 48) and its centre is (119, 71).
    QPoint centre(int index) const { return TilePickerGeometry::cellRect(index, 4, 48).center(); }
    // The original numbers of the tiles in their current order.
    QList<int> order() const
    {
        QList<int> numbers;
        for (Tile* tile : tiles->tiles())
            numbers << int(original.indexOf(tile));
        // Tiles are identified by pointer, so a move shows up as a changed order while a copy of
        // pixels does not. A tile inserted later is not in original and gives -1.
        return numbers;
    }

    // The click alone does not wait for the menu; choose() does that, so the two are used as a
    // pair.
    void rightClick(int index) { QTest::mouseClick(&grid, Qt::RightButton, {}, centre(index)); }
    // Triggers a context-menu action by clicking it in the open menu.
    void choose(const QString& text)
    {
        QMenu& menu = grid.contextMenu();
        // The menu may open after the click has returned, so this polls while events run instead
        // of checking once.
        QTRY_VERIFY(menu.isVisible());
        QAction* chosen = nullptr;
        for (QAction* action : menu.actions())
            if (action->text() == text)
                chosen = action;
        QVERIFY2(chosen, qPrintable(text));
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(chosen).center());
        // Waits for the menu to close, so that the next right click of a test does not meet an
        // open popup.
        QTRY_VERIFY(!menu.isVisible());
    }

    // A drag of this grid's tile payload over target and dropped there, after
    // a press on source.
    void drop(int source, int target, Qt::KeyboardModifiers modifiers)
    {
        QTest::mousePress(&grid, Qt::LeftButton, {}, centre(source));
        // The caller owns the data. The events below hold a bare pointer to it, so it has to live
        // until the last of them is handled.
        std::unique_ptr<QMimeData> data(grid.dragData(source));
        const QPointF at = centre(target);
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(&grid, &enter);
        // The enter event is accepted whatever the modifiers are; with Control the later drop is
        // accepted too, yet changes nothing.
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(&grid, &move);
        // While the drag hovers, the grid keeps the tile under it as the drop index; the drop
        // below has to put it back to -1.
        QCOMPARE(grid.dropIndex(), target);
        QDropEvent dropped(at, Qt::MoveAction, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(&grid, &dropped);
        QVERIFY(dropped.isAccepted());
        QCOMPARE(grid.dropIndex(), -1);
    }
};

// Every structure, swap and move signal of a tile set, in order.
struct StructureLog
{
    // Receiver of the four connections: when the log is destroyed they end with it, so a tile set
    // that lives longer does not call into a dead log.
    QObject context;
    QStringList entries;

    explicit StructureLog(TileSet* tiles)
    {
        QObject::connect(tiles, &TileSet::structureAboutToChange, &context, [this] { entries << "about"; });
        QObject::connect(tiles, &TileSet::tileSwapped, &context,
                         [this](int a, int b) { entries << QString("swap %1 %2").arg(a).arg(b); });
        QObject::connect(tiles, &TileSet::tileMoved, &context,
                         [this](int a, int b) { entries << QString("move %1 %2").arg(a).arg(b); });
        // The signal's text is logged as it comes, so a move reads "about", "move 2 5", "Move
        // Tile" and a copy has no line between the first and the last.
        QObject::connect(tiles, &TileSet::structureChanged, &context,
                         [this](const QString& text) { entries << text; });
    }
};

// Lets a list be written inside QCOMPARE: the preprocessor splits macro arguments at commas within
// bare braces, but not within a call's parentheses.
QList<int> numbers(std::initializer_list<int> list)
{
    return QList<int>(list);
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test itself: it fills the rows for the slot of the same name, which then runs once per row.
class TestTilePicker : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void hits_data();
    void hits();
    void gridHeightFollowsTiles();
    void zoom_data();
    void zoom();
    void wheelWithoutControlLeftToScrollArea();
    void clickSelects();
    void doubleClickGivesNumber();
    void toolTipNamesTile();
    void dragCarriesPayload();
    void drops_data();
    void drops();
    void otherDropsIgnored();
    void menuActions_data();
    void menuActions();
    void pasteNeedsCopy();
    void clearTakesColourTable_data();
    void clearTakesColourTable();
    void rightClickOffTilesOpensNoMenu();
    void paintsTilesAndOverlay();
    void narrowGridDrawsFirstTile();
    void dockWiring();
    void dockShowsEveryChangeOfItsTiles_data();
    void dockShowsEveryChangeOfItsTiles();
};

void TestTilePicker::geometry_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("height");

    // Columns are 200 / 48 = 4. Height is tiles / columns + 1 rows, here 512 / 4 + 1 = 129 rows of
    // 48 pixels, which makes 6192.
    QTest::newRow("200 at zoom 6") << 200 << 6 << 512 << 4 << 6192;
    // The extra row is there even when the last one is full: 8 / 4 + 1 = 3 rows, the same 144 as
    // for 9 tiles in the next case.
    QTest::newRow("full last row adds one") << 192 << 6 << 8 << 4 << 144;
    QTest::newRow("part row") << 200 << 6 << 9 << 4 << 144;
    // No whole cell fits, so the column count is 0 and the height is a single cell; dividing by
    // that count has to be avoided.
    QTest::newRow("narrower than a cell") << 40 << 6 << 512 << 0 << 48;
    QTest::newRow("exactly one cell") << 48 << 6 << 3 << 1 << 192;
    QTest::newRow("zoom 1") << 64 << 1 << 512 << 8 << 520;
    // Cells are 128 pixels wide: 300 / 128 = 2 columns, and 5 / 2 + 1 = 3 rows give 384.
    QTest::newRow("zoom 16") << 300 << 16 << 5 << 2 << 384;
    QTest::newRow("no tiles") << 200 << 6 << 0 << 4 << 48;
}

void TestTilePicker::geometry()
{
    QFETCH(int, width);
    QFETCH(int, zoom);
    QFETCH(int, tiles);
    QFETCH(int, columns);
    QFETCH(int, height);

    const Geometry grid { width, zoom, tiles };
    QCOMPARE(TilePickerGeometry::columns(grid), columns);
    QCOMPARE(TilePickerGeometry::heightForWidth(grid), height);
}

void TestTilePicker::hits_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("index");

    QTest::newRow("first") << 200 << 512 << QPoint(0, 0) << 0;
    QTest::newRow("last pixel of first cell") << 200 << 512 << QPoint(47, 47) << 0;
    QTest::newRow("second column") << 200 << 512 << QPoint(48, 0) << 1;
    QTest::newRow("second row") << 200 << 512 << QPoint(0, 48) << 4;
    // Tile 511 is in row 127, column 3, whose cell covers x from 144 to 191.
    QTest::newRow("last tile") << 200 << 512 << QPoint(150, 127 * 48 + 2) << 511;
    // Row 128 is the spare row that the height always includes, so it lies inside the widget's
    // full height but holds no tile.
    QTest::newRow("empty last row") << 200 << 512 << QPoint(0, 128 * 48) << -1;
    QTest::newRow("right of the columns") << 200 << 512 << QPoint(195, 10) << -1;
    // Negative positions need a check of their own: integer division rounds -1 / 48 to 0, which
    // would name the first column.
    QTest::newRow("left of the widget") << 200 << 512 << QPoint(-1, 10) << -1;
    QTest::newRow("above the widget") << 200 << 512 << QPoint(10, -1) << -1;
    // Column 2 of row 1 is index 6, one past the last of six tiles.
    QTest::newRow("past the count") << 200 << 6 << QPoint(100, 48) << -1;
    // Zero columns count as one for hit testing: y = 100 is in row 2, so the index is 2.
    QTest::newRow("narrow: one column") << 30 << 512 << QPoint(20, 100) << 2;
}

void TestTilePicker::hits()
{
    QFETCH(int, width);
    QFETCH(int, tiles);
    QFETCH(QPoint, position);
    QFETCH(int, index);

    QCOMPARE(TilePickerGeometry::indexAt({ width, 6, tiles }, position), index);

    auto tileSet = makeTiles(tiles);
    TilePickerGrid grid;
    // Without a tile set no position hits a tile, not even the corner that is tile 0 later on.
    QCOMPARE(grid.indexAt(QPoint(0, 0)), -1);
    grid.setTileSet(tileSet.get());
    // The height of 100 is far less than the rows need; the index depends on the width and the
    // position, not on whether the point is visible.
    grid.resize(width, 100);
    QCOMPARE(grid.indexAt(position), index);
    if (index != -1) {
        const QRect cell = TilePickerGeometry::cellRect(index, std::max(1, width / 48), 48);
        // A hit may fall in the gap: the clickable cell is 48 pixels, the drawn one 47. Position
        // (47, 47) gives index 0 although its rectangle ends at 46.
        QVERIFY(cell.contains(position) || position.x() % 48 == 47 || position.y() % 48 == 47);
        QCOMPARE(cell.size(), QSize(47, 47));
    }
}

void TestTilePicker::gridHeightFollowsTiles()
{
    TilePickerGrid grid;
    QVERIFY(grid.hasHeightForWidth());
    QVERIFY(grid.sizePolicy().hasHeightForWidth());
    // Without a tile set the grid still asks for 96 pixels, two cells at the default zoom.
    QCOMPARE(grid.heightForWidth(200), 16 * 6);
    auto tiles = makeTiles(512);
    grid.setTileSet(tiles.get());
    grid.resize(200, 10);
    QCOMPARE(grid.heightForWidth(200), 6192);
    QCOMPARE(grid.sizeHint(), QSize(200, 6192));
    // A tile inserted anywhere grows the grid by a row when the last row was
    // full.
    auto small = makeTiles(7);
    grid.setTileSet(small.get());
    // The grid resizes itself when it is given tiles: 7 / 4 + 1 = 2 rows, so the height of 10 set
    // above becomes 96.
    QCOMPARE(grid.height(), 96);
    // The eighth tile fills the second row, which brings the spare third one: 3 * 48 = 144.
    // Deleting a tile takes it away again.
    small->insertTile(3);
    QCOMPARE(grid.height(), 144);
    small->deleteTile(0);
    QCOMPARE(grid.height(), 96);
}

void TestTilePicker::zoom_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("input"); // an action's text, or "wheel up" / "wheel down" with Control
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("checked");

    // No action stands for 7, so none is checked. The rows with a checked text show levels 1, 2,
    // 4, 8 and 16, while the steps go one at a time between 1 and 16.
    QTest::newRow("zoom in") << 6 << "Zoom In" << 7 << "";
    QTest::newRow("zoom in to 8") << 7 << "Zoom In" << 8 << "8x";
    QTest::newRow("zoom in at 16") << 16 << "Zoom In" << 16 << "16x";
    QTest::newRow("zoom out") << 5 << "Zoom Out" << 4 << "4x";
    QTest::newRow("zoom out at 1") << 1 << "Zoom Out" << 1 << "1x";
    QTest::newRow("level 2") << 6 << "2x" << 2 << "2x";
    QTest::newRow("level 16") << 3 << "16x" << 16 << "16x";
    QTest::newRow("wheel up") << 3 << "wheel up" << 4 << "4x";
    QTest::newRow("wheel up at 16") << 16 << "wheel up" << 16 << "16x";
    QTest::newRow("wheel down") << 9 << "wheel down" << 8 << "8x";
    QTest::newRow("wheel down at 1") << 1 << "wheel down" << 1 << "1x";
    QTest::newRow("wheel down to 3") << 4 << "wheel down" << 3 << "";
}

void TestTilePicker::zoom()
{
    QFETCH(int, start);
    QFETCH(QString, input);
    QFETCH(int, zoom);
    QFETCH(QString, checked);

    Picker picker;
    picker.grid.setZoom(start);
    if (input.startsWith("wheel")) {
        const QPoint at(10, 10);
        // An angle delta of 120 is one notch of an ordinary wheel. Control is what makes it a zoom
        // instead of a scroll.
        QWheelEvent wheel(at, picker.grid.mapToGlobal(at), QPoint(),
                          QPoint(0, input.endsWith("up") ? 120 : -120), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&picker.grid, &wheel);
        // Accepted also at the limits of 1 and 16, where the zoom stays as it is.
        QVERIFY(wheel.isAccepted());
    } else {
        // Through the context menu, where the shell's Tiles menu has them too.
        QTest::mouseClick(&picker.grid, Qt::RightButton, {}, QPoint(2, 2));
        picker.choose(input);
    }
    QCOMPARE(picker.grid.zoom(), zoom);
    QStringList checkedTexts;
    for (QAction* action : picker.grid.zoomActions())
        if (action->isChecked())
            checkedTexts << action->text();
    QCOMPARE(checkedTexts.join(","), checked);
    // Shows that the layout follows the new zoom, not just the stored number. At zoom 16 a width
    // of 400 has 3 columns, so 40 tiles take 14 rows of 128 pixels.
    QCOMPARE(picker.grid.heightForWidth(400), TilePickerGeometry::heightForWidth({ 400, zoom, 40 }));
}

void TestTilePicker::wheelWithoutControlLeftToScrollArea()
{
    TilePickerTool dock;
    auto tiles = makeTiles(512);
    dock.setTileSet(tiles.get());
    dock.resize(260, 300);
    dock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dock));
    // A scroll area puts its widget into a viewport, so the area is the grid's grandparent.
    auto* area = qobject_cast<QScrollArea*>(dock.grid().parentWidget()->parentWidget());
    QVERIFY(area);
    // The range is set once the layout has run. Without something to scroll, the case would not be
    // the one meant here.
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
    const QPoint at(10, 10);
    QWheelEvent wheel(at, dock.grid().mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event starts out accepted, so the check below passes only if it is ignored explicitly.
    wheel.setAccepted(true);
    QApplication::sendEvent(&dock.grid(), &wheel);
    // Left to the scroll area around the grid.
    QVERIFY(!wheel.isAccepted());
    QCOMPARE(dock.grid().zoom(), TilePickerGrid::DefaultZoom);
}

void TestTilePicker::clickSelects()
{
    Picker picker;
    QSignalSpy spy(&picker.grid, &TilePickerGrid::selectedIndexChanged);
    QSignalSpy again(&picker.grid, &TilePickerGrid::selectedIndexClicked);
    QTest::mouseClick(&picker.grid, Qt::LeftButton, {}, picker.centre(6));
    QCOMPARE(picker.grid.selectedIndex(), 6);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 6);
    // The click that changes the selection emits the changed signal alone; a click on the tile
    // already selected emits the clicked signal alone.
    QCOMPARE(again.count(), 0);
    // The selected tile clicked again is chosen again, not changed.
    QTest::mouseClick(&picker.grid, Qt::LeftButton, {}, picker.centre(6));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(again.count(), 1);
    QCOMPARE(again.at(0).at(0).toInt(), 6);

    // A press that moves less than the drag distance still selects at the
    // release.
    QTest::mousePress(&picker.grid, Qt::LeftButton, {}, picker.centre(9));
    // One pixel is below the drag distance, so the press stays a click and tile 9 is selected by
    // the release.
    QTest::mouseMove(&picker.grid, picker.centre(9) + QPoint(1, 0));
    QTest::mouseRelease(&picker.grid, Qt::LeftButton, {}, picker.centre(9) + QPoint(1, 0));
    QCOMPARE(picker.grid.selectedIndex(), 9);
    QCOMPARE(spy.count(), 2);

    // A release off the tiles selects nothing.
    QTest::mouseClick(&picker.grid, Qt::LeftButton, {}, QPoint(196, 5));
    QCOMPARE(picker.grid.selectedIndex(), 9);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(again.count(), 1);
}

void TestTilePicker::doubleClickGivesNumber()
{
    TilePickerTool dock;
    auto tiles = makeTiles(40);
    dock.setTileSet(tiles.get());
    dock.resize(260, 300);
    dock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dock));
    QSignalSpy grid(&dock.grid(), &TilePickerGrid::itemDoubleClicked);
    QSignalSpy numbers(&dock, &TilePickerTool::tileDoubleClicked);
    for (int index : { 0, 5 }) {
        // The scroll area decides the grid's width, so the columns are worked out from the width
        // it really has.
        const QPoint at = TilePickerGeometry::cellRect(index, dock.grid().width() / 48, 48).center();
        QTest::mouseDClick(&dock.grid(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(&dock.grid(), Qt::LeftButton, {}, at);
    }
    // The rightmost pixel is past the last whole cell unless the width is a multiple of 48: at 244
    // the columns end at 239 and x is 243. This double click adds nothing to either count.
    QTest::mouseDClick(&dock.grid(), Qt::LeftButton, {}, QPoint(dock.grid().width() - 1, 2));
    QTest::mouseRelease(&dock.grid(), Qt::LeftButton, {}, QPoint(dock.grid().width() - 1, 2));
    QCOMPARE(numbers.count(), 2);
    // The grid works with indices from 0, while the dock reports tile numbers from 1: indices 0
    // and 5 arrive as 1 and 6.
    QCOMPARE(numbers.at(0).at(0).toInt(), 1);
    QCOMPARE(numbers.at(1).at(0).toInt(), 6);
    QCOMPARE(grid.count(), 2);
}

void TestTilePicker::toolTipNamesTile()
{
    Picker picker;
    // Moves only count where the pointer was not already.
    QTest::mouseMove(&picker.grid, picker.centre(4));
    QTest::mouseMove(&picker.grid, picker.centre(5));
    QCOMPARE(picker.grid.hoverIndex(), 5);
    QCOMPARE(picker.grid.toolTip(), QString("Index: 5\nPalette Offset: 5"));
    // Tile 12 starts with offset 12, so the 3 in the tool tip shows that the offset is read from
    // the tile and not taken from the index.
    picker.tiles->tile(12)->setPaletteOffset(3);
    QTest::mouseMove(&picker.grid, picker.centre(12));
    QCOMPARE(picker.grid.toolTip(), QString("Index: 12\nPalette Offset: 3"));
    // x = 197 is right of the four columns, so both the hover index and the tool tip are cleared.
    QTest::mouseMove(&picker.grid, QPoint(197, 3));
    QCOMPARE(picker.grid.hoverIndex(), -1);
    QCOMPARE(picker.grid.toolTip(), QString());
}

void TestTilePicker::dragCarriesPayload()
{
    Picker picker;
    picker.tiles->tile(5)->setPaletteOffset(3);
    QTest::mousePress(&picker.grid, Qt::LeftButton, {}, picker.centre(5));
    // One pixel short of the platform's drag distance: no drag may exist yet. The next move covers
    // the full distance and starts it.
    QTest::mouseMove(&picker.grid, picker.centre(5) + QPoint(QApplication::startDragDistance() - 1, 0));
    QVERIFY(!picker.grid.findChild<QDrag*>());
    QTest::mouseMove(&picker.grid, picker.centre(5) + QPoint(QApplication::startDragDistance(), 0));
    // Without a window system the drag ends at once; its object lives on
    // until the event loop runs.
    const QList<QDrag*> drags = picker.grid.findChildren<QDrag*>();
    QCOMPARE(drags.size(), 1);
    QCOMPARE(drags.first()->mimeData()->formats(), QStringList({ "quorvane/tile-drag-anim" }));
    // The payload is two 32-bit big-endian numbers, the tile index and then its palette offset:
    // 00000005 and 00000003.
    QCOMPARE(drags.first()->mimeData()->data(Payloads::TileDragMimeType),
             QByteArray::fromHex("0000000500000003"));
    QCOMPARE(drags.first()->pixmap().size(), QSize(48, 48));
    // Starting the drag ends the hover, so no tile stays marked under the pointer meanwhile.
    QCOMPARE(picker.grid.hoverIndex(), -1);
    QTest::mouseRelease(&picker.grid, Qt::LeftButton, {}, picker.centre(5) + QPoint(10, 0));
    // The release after a drag that was dropped nowhere leaves the tiles in order.
    QCOMPARE(picker.order().mid(0, 8), numbers({ 0, 1, 2, 3, 4, 5, 6, 7 }));

    std::unique_ptr<QMimeData> data(picker.grid.dragData(17));
    QCOMPARE(data->formats(), QStringList({ "quorvane/tile-drag-anim" }));
    // Index 17 is 0x11, and makeTiles() gave that tile offset 17 % 16 = 1.
    QCOMPARE(data->data("quorvane/tile-drag-anim"), QByteArray::fromHex("0000001100000001"));
}

void TestTilePicker::drops_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QStringList>("log");

    // The target is the index the tile has afterwards, in both directions. Taking 2 out and
    // putting it at index 5 shifts 3, 4 and 5 down by one; in the next row 5 lands at 2 and shifts
    // the others up.
    QTest::newRow("2 on 5") << 2 << 5 << int(Qt::NoModifier) << numbers({ 0, 1, 3, 4, 5, 2, 6, 7 })
                            << QStringList { "about", "move 2 5", "Move Tile" };
    QTest::newRow("5 on 2") << 5 << 2 << int(Qt::NoModifier) << numbers({ 0, 1, 5, 2, 3, 4, 6, 7 })
                            << QStringList { "about", "move 5 2", "Move Tile" };
    QTest::newRow("next one") << 0 << 1 << int(Qt::NoModifier) << numbers({ 1, 0, 2, 3, 4, 5, 6, 7 })
                              << QStringList { "about", "move 0 1", "Move Tile" };
    // A drop on the source itself sends no signal at all, not even the one announcing a change, so
    // it cannot leave an empty undo step.
    QTest::newRow("on itself") << 4 << 4 << int(Qt::NoModifier) << numbers({ 0, 1, 2, 3, 4, 5, 6, 7 })
                               << QStringList {};
    // Shift writes over the target and moves nothing, so the order stays and no move signal
    // appears.
    QTest::newRow("shift copies") << 2 << 5 << int(Qt::ShiftModifier) << numbers({ 0, 1, 2, 3, 4, 5, 6, 7 })
                                  << QStringList { "about", "Copy Tile" };
    QTest::newRow("shift on itself") << 3 << 3 << int(Qt::ShiftModifier)
                                     << numbers({ 0, 1, 2, 3, 4, 5, 6, 7 }) << QStringList {};
    QTest::newRow("control") << 2 << 5 << int(Qt::ControlModifier) << numbers({ 0, 1, 2, 3, 4, 5, 6, 7 })
                             << QStringList {};
    // Shift has to be the sole modifier: together with Control it neither copies nor moves.
    QTest::newRow("shift and control") << 2 << 5 << int(Qt::ShiftModifier | Qt::ControlModifier)
                                       << numbers({ 0, 1, 2, 3, 4, 5, 6, 7 }) << QStringList {};
}

void TestTilePicker::drops()
{
    QFETCH(int, source);
    QFETCH(int, target);
    QFETCH(int, modifiers);
    QFETCH(QList<int>, order);
    QFETCH(QStringList, log);

    Picker picker;
    StructureLog signalsSeen(picker.tiles.get());
    // A deep copy taken before the drop, so that the comparison does not read an image the drop
    // may have changed.
    const QImage sourceImage = picker.tiles->tile(source)->image()->copy();
    picker.drop(source, target, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(picker.order().mid(0, 8), order);
    for (int i = 8; i < picker.tiles->tileCount(); ++i)
        QCOMPARE(picker.order().at(i), i);
    QCOMPARE(signalsSeen.entries, log);
    if (modifiers == Qt::ShiftModifier && source != target) {
        QVERIFY(EditorTest::sameIndexedImage(*picker.tiles->tile(target)->image(), sourceImage));
        // The source indices here are below 16, where makeTiles() sets the offset equal to the
        // index; 2 copied onto 5 gives offset 2.
        QCOMPARE(picker.tiles->tile(target)->paletteOffset(), source);
    }
}

void TestTilePicker::otherDropsIgnored()
{
    Picker picker;
    StructureLog log(picker.tiles.get());
    QTest::mousePress(&picker.grid, Qt::LeftButton, {}, picker.centre(1));
    QMimeData data;
    data.setText("3");
    QDragEnterEvent enter(picker.centre(4), Qt::MoveAction, &data, Qt::LeftButton, {});
    // Refused beforehand, so an accepted event would have to come from the grid itself.
    enter.setAccepted(false);
    QApplication::sendEvent(&picker.grid, &enter);
    QVERIFY(!enter.isAccepted());
    QDropEvent dropped(picker.centre(4), Qt::MoveAction, &data, Qt::LeftButton, {});
    dropped.setAccepted(false);
    QApplication::sendEvent(&picker.grid, &dropped);
    QVERIFY(!dropped.isAccepted());
    QCOMPARE(log.entries, QStringList());

    // A grid without a tile set accepts the format and changes nothing.
    TilePickerGrid empty;
    // Taken from the other grid, so the format is the right one and the absent tile set is all
    // that differs from a working drop.
    std::unique_ptr<QMimeData> tile(picker.grid.dragData(1));
    QDropEvent none(QPointF(5, 5), Qt::MoveAction, tile.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&empty, &none);
    QCOMPARE(picker.order().mid(0, 4), numbers({ 0, 1, 2, 3 }));
}

void TestTilePicker::menuActions_data()
{
    QTest::addColumn<QStringList>("steps"); // "right N" clicks tile N, any other text picks that action
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("changed"); // the tile whose pixels and offset are checked
    QTest::addColumn<int>("pixel");
    QTest::addColumn<int>("offset");

    // Clear sets the pixels to index 0 but keeps the palette offset, here still 7.
    QTest::newRow("clear") << QStringList { "right 7", "Clear" } << 40 << 7 << 0 << 7;
    // Paste carries the offset along with the pixels, so tile 7 ends up with 3 for both.
    QTest::newRow("copy and paste") << QStringList { "right 3", "Copy Image", "right 7", "Paste Image" } << 40
                                    << 7 << 3 << 3;
    // The copy source is remembered after a paste: tile 11 gets the image of tile 2 without a
    // second copy.
    QTest::newRow("paste twice") << QStringList { "right 2",     "Copy Image", "right 9",
                                                  "Paste Image", "right 11",   "Paste Image" }
                                 << 40 << 11 << 2 << 2;
    // The new tile takes place 7 and pushes the old one to 8, where its pixels and offset of 7 are
    // found.
    QTest::newRow("insert") << QStringList { "right 7", "Insert" } << 41 << 8 << 7 << 7;
    // Tile 8 moves down into place 7. The indices stay below 16, so pixel and offset still name
    // the original tile.
    QTest::newRow("delete") << QStringList { "right 7", "Delete" } << 39 << 7 << 8 << 8;
}

void TestTilePicker::menuActions()
{
    QFETCH(QStringList, steps);
    QFETCH(int, count);
    QFETCH(int, changed);
    QFETCH(int, pixel);
    QFETCH(int, offset);

    Picker picker;
    for (const QString& step : steps) {
        // "right " is six characters long, so mid(6) is the tile's number.
        if (step.startsWith("right "))
            picker.rightClick(step.mid(6).toInt());
        else
            picker.choose(step);
    }
    QCOMPARE(picker.tiles->tileCount(), count);
    QCOMPARE(picker.tiles->tile(changed)->image()->pixelIndex(3, 4), pixel);
    QCOMPARE(picker.tiles->tile(changed)->paletteOffset(), offset);
    // The tiles before the one acted on stay where they were.
    QCOMPARE(picker.order().mid(0, 7), numbers({ 0, 1, 2, 3, 4, 5, 6 }));
}

void TestTilePicker::pasteNeedsCopy()
{
    Picker picker;
    StructureLog log(picker.tiles.get());
    picker.rightClick(7);
    picker.choose("Paste Image");
    QCOMPARE(picker.tiles->tile(7)->image()->pixelIndex(0, 0), 7);
    // Pasting without a copy source does not even announce a change, so no undo step could come of
    // it.
    QCOMPARE(log.entries, QStringList());

    // A new tile set forgets the remembered copy source.
    picker.rightClick(1);
    picker.choose("Copy Image");
    auto other = makeTiles(10);
    // The source was tile 1 of the first set. Were it kept, the paste below would put pixel 1, or
    // a tile of another set, where 4 is expected.
    picker.grid.setTileSet(other.get());
    picker.rightClick(4);
    picker.choose("Paste Image");
    QCOMPARE(other->tile(4)->image()->pixelIndex(0, 0), 4);
}

void TestTilePicker::clearTakesColourTable_data()
{
    QTest::addColumn<bool>("withPalette");
    QTest::newRow("palette") << true;
    QTest::newRow("no palette") << false;
}

void TestTilePicker::clearTakesColourTable()
{
    QFETCH(bool, withPalette);
    Picker picker;
    auto palette = EditorTest::distinctPalette();
    if (withPalette)
        picker.tiles->setPalette(palette.get());
    picker.rightClick(3);
    picker.choose("Clear");
    const QImage& cleared = *picker.tiles->tile(3)->image();
    // The tile started with the table made up by indexedImage(), which is neither of these two, so
    // the check shows that Clear replaces the table as well as the pixels.
    QCOMPARE(cleared.colorTable(), withPalette ? palette->colourTable() : Tile::blankColourTable());
    QCOMPARE(cleared.size(), QSize(8, 8));
    QCOMPARE(cleared.pixelIndex(7, 7), 0);
}

void TestTilePicker::rightClickOffTilesOpensNoMenu()
{
    Picker picker(6);
    // Six tiles end at index 5, so cell 9 is past them.
    QTest::mouseClick(&picker.grid, Qt::RightButton, {}, picker.centre(9));
    // The menu may open with a delay; a check straight after the click could pass before it had
    // the chance.
    QTest::qWait(20);
    QVERIFY(!picker.grid.contextMenu().isVisible());
    // A left press followed by a right release is no right click.
    QTest::mousePress(&picker.grid, Qt::LeftButton, {}, picker.centre(2));
    QTest::mouseRelease(&picker.grid, Qt::RightButton, {}, picker.centre(2));
    QTest::qWait(20);
    QVERIFY(!picker.grid.contextMenu().isVisible());
    // The pressed button decides: the left press makes this a selection of tile 2, even though the
    // right button is released.
    QCOMPARE(picker.grid.selectedIndex(), 2);
}

void TestTilePicker::paintsTilesAndOverlay()
{
    auto palette = EditorTest::distinctPalette();
    // Eight tiles more than 512, as tiles from index 512 on are drawn darkened.
    TileSet tiles(520, nullptr);
    for (int i = 0; i < tiles.tileCount(); ++i)
        tiles.tile(i)->setImage(EditorTest::indexedImage(QSize(8, 8), 200, palette.get()));
    TilePickerGrid grid;
    grid.setTileSet(&tiles);
    grid.setZoom(1); // 8-pixel cells
    // 520 / 8 + 1 = 66 rows of 8 pixels: the picture is 528 high and its last row is empty.
    grid.resize(64, grid.heightForWidth(64)); // 8 columns
    grid.setSelectedIndex(2);
    QImage shot(grid.size(), QImage::Format_RGB32);
    grid.render(&shot);

    const QRgb tile = palette->colour(200).rgb();
    // The darkened tiles keep 191/255 of each channel, so a channel of 255 becomes 191. The
    // comparison allows a difference of 2 for rounding in the blend.
    const QRgb dark = qRgb(qRed(tile) * 191 / 255, qGreen(tile) * 191 / 255, qBlue(tile) * 191 / 255);
    // Maps a tile index and an offset within its cell to the picture: index 511 is column 7, row
    // 63, so its cell starts at (56, 504).
    auto at = [&](int index, QPoint offset) {
        return shot.pixel(QPoint((index % 8) * 8, (index / 8) * 8) + offset);
    };
    QVERIFY(EditorTest::closeColour(at(0, QPoint(3, 3)), tile));
    // Tiles 511 and 512 stand on either side of the limit, so an error of one in the comparison
    // would show here.
    QVERIFY(EditorTest::closeColour(at(511, QPoint(3, 3)), tile));
    QVERIFY(EditorTest::closeColour(at(512, QPoint(3, 3)), dark));
    QVERIFY(EditorTest::closeColour(at(519, QPoint(3, 3)), dark));
    // The gap between cells and the empty cells stay black.
    QCOMPARE(at(0, QPoint(7, 3)), qRgb(0, 0, 0));
    // Index 520 is the first cell of the spare row, past the last tile.
    QCOMPARE(at(520, QPoint(3, 3)), qRgb(0, 0, 0));
    // The selection is framed inside its cell.
    QVERIFY(!EditorTest::closeColour(at(2, QPoint(0, 0)), tile));
    // The frame stays at the edge of the cell; the middle of the selected tile keeps its own
    // colour.
    QVERIFY(EditorTest::closeColour(at(2, QPoint(3, 3)), tile));
}

void TestTilePicker::narrowGridDrawsFirstTile()
{
    auto palette = EditorTest::distinctPalette();
    TileSet tiles(4, nullptr);
    for (int i = 0; i < tiles.tileCount(); ++i)
        tiles.tile(i)->setImage(EditorTest::indexedImage(QSize(8, 8), 10 + i, palette.get()));
    TilePickerGrid grid;
    grid.setTileSet(&tiles);
    grid.setZoom(2); // 16-pixel cells
    // 12 pixels are less than one cell, so there are no whole columns.
    grid.resize(12, 64);
    QImage shot(grid.size(), QImage::Format_RGB32);
    grid.render(&shot);
    QVERIFY(EditorTest::closeColour(shot.pixel(5, 5), palette->colour(10).rgb()));
    // Row 1 is black although tile 1 exists: painting stops after the first tile here, while hit
    // testing treats such a grid as one column.
    QCOMPARE(shot.pixel(5, 16 + 5), qRgb(0, 0, 0));
    QCOMPARE(shot.pixel(5, 40), qRgb(0, 0, 0));
}

void TestTilePicker::dockWiring()
{
    TilePickerTool dock;
    QCOMPARE(dock.objectName(), QString("TilePickerTool"));
    QCOMPARE(dock.windowTitle(), QString("Tiles"));
    QCOMPARE(dock._placeholder->text(), QString("No active tile set"));
    // Page 0 of the stack is the placeholder and page 1 the grid; setting or clearing the tile set
    // switches between them.
    QCOMPARE(dock._stack->currentIndex(), 0);
    QCOMPARE(dock.focusPolicy(), Qt::ClickFocus);

    auto tiles = makeTiles(30);
    tiles->setName("Forest");
    dock.setTileSet(tiles.get());
    QCOMPARE(dock.windowTitle(), QString("Tiles: Forest"));
    QCOMPARE(dock._stack->currentIndex(), 1);
    QCOMPARE(dock.grid().tileSet(), QPointer<TileSet>(tiles.get()));
    tiles->setName("Cave");
    // The title is put together when the set is handed over, so a later rename does not reach it.
    QCOMPARE(dock.windowTitle(), QString("Tiles: Forest"));

    QSignalSpy selected(&dock, &TilePickerTool::selectedTileChanged);
    dock.setSelectedTile(4);
    // The second call with the same tile emits nothing, which keeps the count at 1.
    dock.setSelectedTile(4);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toInt(), 4);

    // The zoom survives a new tile set; the selection does not.
    dock.grid().setZoom(9);
    auto other = makeTiles(3);
    dock.setTileSet(other.get());
    QCOMPARE(dock.grid().zoom(), 9);
    // An index into the old set could lie beyond the new one: 4 was selected, and this set has
    // just 3 tiles.
    QCOMPARE(dock.grid().selectedIndex(), -1);

    dock.setTileSet(nullptr);
    QCOMPARE(dock.windowTitle(), QString("Tiles"));
    QCOMPARE(dock._stack->currentIndex(), 0);
    QVERIFY(!dock.grid().tileSet());

    // A deleted tile set leaves an empty grid.
    dock.setTileSet(other.get());
    // The dock does not own the set. Deleting it must clear the grid's pointer, or the hit test
    // below would read freed memory.
    other.reset();
    QVERIFY(!dock.grid().tileSet());
    QCOMPARE(dock.grid().indexAt(QPoint(1, 1)), -1);
}

void TestTilePicker::dockShowsEveryChangeOfItsTiles_data()
{
    QTest::addColumn<QString>("change");
    // Made on the tile set, not through the grid: by the tile editor, the
    // Tiles menu or an undo.
    QTest::newRow("tile moved") << "moved";
    QTest::newRow("tile move undone") << "move undone";
    QTest::newRow("tile drawn") << "drawn";
    QTest::newRow("tile copied") << "copied";
    QTest::newRow("tile inserted") << "inserted";
    QTest::newRow("tile deleted") << "deleted";
}

// The dock on the screen comes to show what a fresh paint of its grid shows
// after a change of its tile set that the grid did not make.
void TestTilePicker::dockShowsEveryChangeOfItsTiles()
{
    QFETCH(QString, change);
    auto tiles = makeTiles(12);
    TilePickerTool dock;
    dock.setTileSet(tiles.get());
    dock.resize(240, 200);
    dock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dock));
    TilePickerGrid& grid = dock.grid();
    QTRY_VERIFY(grid.width() > 0 && grid.height() > 0);
    const QRect whole = grid.rect();
    // Waits until the first paint has reached the screen, so that the picture taken as before is a
    // finished one.
    QTRY_COMPARE(ShownPicture::of(&grid, whole), ShownPicture::painted(&grid, whole));
    const QImage before = ShownPicture::of(&grid, whole);

    if (change == "moved")
        tiles->moveTile(1, 6);
    else if (change == "move undone")
        tiles->restoreMove(6, 1);
    else if (change == "drawn")
        tiles->writeTileImage(2, EditorTest::indexedImage(QSize(8, 8), 9));
    else if (change == "copied")
        tiles->copyTile(3, 8);
    else if (change == "inserted")
        tiles->insertTile(2);
    else
        tiles->deleteTile(2);

    // Painted afresh after the change, and with the current rectangle, since an insertion or
    // deletion can alter the number of rows and so the height.
    const QImage expected = ShownPicture::painted(&grid, grid.rect());
    // Cropped to the old rectangle so that two pictures of one size are compared. Were the change
    // invisible, the final check would pass without a repaint.
    QVERIFY(expected.copy(whole) != before);
    // Gives the grid time to repaint by itself; a signal of the tile set that it did not follow
    // would leave the old picture standing.
    QCOMPARE(ShownPicture::awaited(&grid, grid.rect(), expected), expected);
}

QTEST_MAIN(TestTilePicker)
#include "tst_tilepicker.moc"
