/*
 * Drives the map grid's tools with real mouse, key and wheel events and compares the resulting
 * map, undo stack, mode and cursor with what each tool should leave. Each test builds a shown
 * fixture whose tile layer starts with a known pattern, so painted or pasted cells are found by
 * comparing with that pattern. Edits are checked through the undo stack as well: one stroke, block
 * or paste is one step, and a refused action leaves none. Copy and paste go through the
 * application's clipboard, which is shared by all the tests and is therefore cleared after each
 * one.
 */
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "common/shownpicture.h"
#include "editors/canvas/tools/pixelgeometry.h"
#include "mapeditor/maptool.h"
#include "model/animatedblocks.h"
#include "model/animationframe.h"
#include "model/tileanimation.h"
#include "model/tileset.h"
#include "support/mapfixture.h"

using MapEditor::MapGrid;
using MapTest::Fixture;
using Quorvane::Ui::ToolButton;

namespace {

// A 40 x 30 map filling a shown 640 x 480 grid at cell 32.
std::unique_ptr<Fixture> shownFixture()
{
    // At 32 pixels a cell the grid shows 20 x 15 of the 40 x 30 cells, so there is room to scroll
    // both ways. A null result means that the window was not exposed in time, and callers check
    // for it with QVERIFY before using the fixture.
    auto f = std::make_unique<Fixture>(QSize(40, 30), 16, QSize(640, 480), true);
    if (!QTest::qWaitForWindowExposed(f->grid.get()))
        return nullptr;
    // The platform drops a move to where the pointer already is, which may
    // be where an earlier test left it; start from a point no test uses.
    QTest::mouseMove(f->grid.get(), QPoint(3, 477));
    return f;
}

// Whether the screen shows the grid as a whole repaint draws it, below the
// status text (which carries the paint time).
bool showsWholePicture(Fixture& f)
{
    // Compares what is on screen after partial updates with a full painting. A region that a tool
    // forgot to repaint shows up as a difference.
    const QRect below = MapTest::belowStatusText(f.grid.get());
    return ShownPicture::of(f.grid.get(), below) == ShownPicture::painted(f.grid.get(), below);
}

void drag(Fixture& f, Qt::MouseButton button, const QList<QPoint>& cells)
{
    // Presses at the first cell, moves once to each further one and releases at the last. A list
    // of one cell is a plain click, since mid(1) is then empty. The list must not be empty.
    QTest::mousePress(f.grid.get(), button, Qt::NoModifier, f.centre(cells.first()));
    for (const QPoint& cell : cells.mid(1))
        QTest::mouseMove(f.grid.get(), f.centre(cell));
    QTest::mouseRelease(f.grid.get(), button, Qt::NoModifier, f.centre(cells.last()));
}

// Every cell of the tile layer that differs from the fixture's, row by row.
QList<QPoint> changedCells(const Fixture& f)
{
    // The comparison covers the whole cell data, so a change of visibility alone counts too. A
    // cell painted with exactly what it held before is not listed.
    QList<QPoint> changed;
    for (int y = 0; y < f.layer()->height(); ++y)
        for (int x = 0; x < f.layer()->width(); ++x)
            if (f.layer()->tiles().at(y).at(x) != MapTest::fixtureCell(x, y, f.tiles))
                changed.append(QPoint(x, y));
    return changed;
}

// Row by row, as changedCells lists them.
QList<QPoint> sorted(QList<QPoint> cells)
{
    // Orders by y first and then x, so (5, 1) comes before (0, 2). Lets a test write its expected
    // cells in the order of the stroke.
    std::sort(cells.begin(), cells.end(), [](const QPoint& a, const QPoint& b) {
        return std::make_pair(a.y(), a.x()) < std::make_pair(b.y(), b.x());
    });
    return cells;
}

// The cells the pixel editors' line covers between each two successive
// cells of a path, on the grid of `snap` cells the path's cells lie on.
QList<QPoint> lineCells(const QList<QPoint>& path, int snap)
{
    // Works in snap steps: with snap 4 the cells (8, 0) and (12, 8) become (2, 0) and (3, 2), the
    // line is taken between those, and its points are scaled back by 4. The division is exact
    // because the path's cells are multiples of the snap.
    QList<QPoint> cells;
    for (int i = 0; i < path.size(); ++i) {
        // The first cell is joined with itself, so that it goes through the same code as the
        // others.
        const QPoint from = path.at(i == 0 ? 0 : i - 1) / snap;
        for (const QPoint& point : PixelGeometry::linePoints(from, path.at(i) / snap))
            if (!cells.contains(point * snap))
                cells.append(point * snap);
    }
    return cells;
}

// The modes a modeChanged spy recorded, oldest first, as plain ints that QCOMPARE can print.
QList<int> modes(const QSignalSpy& spy)
{
    QList<int> result;
    for (const QList<QVariant>& arguments : spy)
        result.append(arguments.at(0).value<ToolButton>());
    return result;
}

} // namespace

// Most tests follow one pattern: build the fixture, choose a tool, send the events, then compare
// the map and the undo stack with the state before.
class TestMapTools : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void drawDrag_data();
    void drawDrag();
    void drawWithSnap();
    void quickDragPaintsTheLine_data();
    void quickDragPaintsTheLine();
    void dragOffTheMapStartsAgain();
    void pressAfterAZoomStartsThere();
    void viewChangeMidDragStartsAgain_data();
    void viewChangeMidDragStartsAgain();
    void drawOnHiddenLayer();
    void pressOnPlacedBlockChangesNothing();
    void middleDragChangesNothing();
    void placeBlock();
    void unusableBlockPlacesNothing_data();
    void unusableBlockPlacesNothing();
    void select_data();
    void select();
    void contextMenuCopyStaysInSelect();
    void rightPressWithoutSelection();
    void shiftSelectThenCopyReturnsToDraw();
    void pick_data();
    void pick();
    void pastePlacement_data();
    void pastePlacement();
    void pasteRefusals_data();
    void pasteRefusals();
    void pasteClipboardChangedBetweenPresses();
    void pasteSizeChangedBetweenPresses();
    void toolCursors();
};

// Qt Test calls this after each test and each data row, also after a failed one. Without it cells
// copied by one test would still be there for the next, and the "no data" row of pasteRefusals
// would find something to paste.
void TestMapTools::cleanup()
{
    QGuiApplication::clipboard()->clear();
}

void TestMapTools::drawDrag_data()
{
    // Held as an int in the table and turned back into a Qt::MouseButton for the drag.
    QTest::addColumn<int>("button");
    QTest::addColumn<QList<QPoint>>("cells");
    // The cells expected to change, which may be more than the pointer visited. "Right drag hides
    // the skipped cells too" visits (7, 1) and (7, 4) and expects the two between them as well.
    QTest::addColumn<QList<QPoint>>("painted");
    QTest::addColumn<bool>("visible");

    // The pointer skips (4, 5), which the line between its moves covers.
    QTest::newRow("left drag") << int(Qt::LeftButton)
                               << QList<QPoint> { QPoint(2, 5), QPoint(3, 5), QPoint(5, 6) }
                               << QList<QPoint> { QPoint(2, 5), QPoint(3, 5), QPoint(4, 5), QPoint(5, 6) }
                               << true;
    QTest::newRow("right drag hides") << int(Qt::RightButton) << QList<QPoint> { QPoint(7, 1), QPoint(7, 2) }
                                      << QList<QPoint> { QPoint(7, 1), QPoint(7, 2) } << false;
    QTest::newRow("right drag hides the skipped cells too")
        << int(Qt::RightButton) << QList<QPoint> { QPoint(7, 1), QPoint(7, 4) }
        << QList<QPoint> { QPoint(7, 1), QPoint(7, 2), QPoint(7, 3), QPoint(7, 4) } << false;
    QTest::newRow("a click") << int(Qt::LeftButton) << QList<QPoint> { QPoint(0, 0) }
                             << QList<QPoint> { QPoint(0, 0) } << true;
}

void TestMapTools::drawDrag()
{
    QFETCH(int, button);
    QFETCH(QList<QPoint>, cells);
    QFETCH(QList<QPoint>, painted);
    QFETCH(bool, visible);

    auto f = shownFixture();
    QVERIFY(f);
    // A tile and a flip other than the defaults, so that the brush's own settings can be
    // recognised in the painted cells.
    f->grid->setCurrentTileIndex(13);
    f->grid->setFlip(true);
    const Map::State before = f->map->state();
    drag(*f, Qt::MouseButton(button), cells);

    // What each painted cell must hold: key, flip and palette offset come from the current tile
    // with either button. The button decides the visibility alone, so the right button hides a
    // cell but still writes the brush's tile into it.
    TileMap::TileData brush;
    brush.key = f->tiles->keyFor(13);
    brush.flip = true;
    brush.paletteOffset = f->tiles->tilePaletteOffset(13);
    brush.visible = visible;
    QCOMPARE(changedCells(*f), sorted(painted));
    for (const QPoint& cell : painted)
        QCOMPARE(f->layer()->tiles().at(cell.y()).at(cell.x()), brush);
    // The press opens the step and the release closes it, however many moves lie between. An edit
    // depth other than 0 would mean that the stroke is still open.
    QCOMPARE(MapTest::texts(f->stack), QStringList { "Paint" });
    QCOMPARE(f->grid->editDepth(), 0);
    f->stack.undo();
    // One undo must bring back the whole map and not just the tile layer.
    QVERIFY(f->map->state() == before);
}

void TestMapTools::drawWithSnap()
{
    auto f = shownFixture();
    QVERIFY(f);
    f->grid->setSnapToSize(4);
    f->grid->setCurrentTileIndex(2);
    // Snap 4 rounds each coordinate down to a multiple of 4: (5, 2) becomes (4, 0), (6, 6) becomes
    // (4, 4), (9, 3) becomes (8, 0) and (13, 9) becomes (12, 8).
    const QList<QPoint> pointer { QPoint(1, 1), QPoint(5, 2), QPoint(6, 6), QPoint(9, 3), QPoint(13, 9) };
    QTest::mousePress(f->grid.get(), Qt::LeftButton, Qt::NoModifier, f->centre(pointer.first()));
    // Read after each event, because the hover cell follows the pointer and only its latest value
    // is kept.
    QList<QPoint> hovered { f->grid->hoverCell() };
    for (const QPoint& cell : pointer.mid(1)) {
        QTest::mouseMove(f->grid.get(), f->centre(cell));
        hovered.append(f->grid->hoverCell());
    }
    QTest::mouseRelease(f->grid.get(), Qt::LeftButton, Qt::NoModifier, f->centre(pointer.last()));
    QCOMPARE(hovered,
             (QList<QPoint> { QPoint(0, 0), QPoint(4, 0), QPoint(4, 4), QPoint(8, 0), QPoint(12, 8) }));
    // The snapped cells, which the preview follows, joined by lines in steps
    // of four cells: (8, 4) lies between (8, 0) and (12, 8).
    QCOMPARE(changedCells(*f),
             (QList<QPoint> { QPoint(0, 0), QPoint(4, 0), QPoint(8, 0), QPoint(4, 4), QPoint(8, 4),
                              QPoint(12, 8) }));
}

void TestMapTools::quickDragPaintsTheLine_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("snap");
    QTest::addColumn<int>("button");
    // Far apart, steep and shallow, both ways along each axis.
    const QList<QPoint> path { QPoint(1, 1), QPoint(12, 5), QPoint(4, 13), QPoint(3, 2), QPoint(17, 0) };
    QTest::addColumn<QList<QPoint>>("path");
    // Two zooms with four variants each give eight rows, all on the same path.
    for (const int zoom : { 4, 1 }) {
        QTest::addRow("zoom %d, draw", zoom) << zoom << 1 << int(Qt::LeftButton) << path;
        QTest::addRow("zoom %d, erase", zoom) << zoom << 1 << int(Qt::RightButton) << path;
        QTest::addRow("zoom %d, snap 2", zoom) << zoom << 2 << int(Qt::LeftButton) << path;
        QTest::addRow("zoom %d, snap 3, erase", zoom) << zoom << 3 << int(Qt::RightButton) << path;
    }
}

// A drag of which the grid sees only a few far-apart moves paints the cells
// of the pixel editors' line between each two of them, zoomed in or out and
// on the snap grid, and is still one "Paint".
void TestMapTools::quickDragPaintsTheLine()
{
    QFETCH(int, zoom);
    QFETCH(int, snap);
    QFETCH(int, button);
    QFETCH(QList<QPoint>, path);

    auto f = shownFixture();
    QVERIFY(f);
    f->grid->setZoom(zoom);
    f->grid->setSnapToSize(snap);
    f->grid->setCurrentTileIndex(13);
    // Taken after the zoom and the snap are set and before the press, so the undo at the end is
    // compared with the map as the stroke found it.
    const Map::State before = f->map->state();
    QList<QPoint> hovered;
    QTest::mousePress(f->grid.get(), Qt::MouseButton(button), Qt::NoModifier, f->centre(path.first()));
    hovered.append(f->grid->hoverCell());
    for (const QPoint& cell : path.mid(1)) {
        QTest::mouseMove(f->grid.get(), f->centre(cell));
        // What the grid made of the move. With snap 3 the pointer at (17, 0) counts as (15, 0), so
        // the expected line has to start from these cells and not from the path.
        hovered.append(f->grid->hoverCell());
        // A move repaints only what it changed: the line and both previews.
        QVERIFY2(showsWholePicture(*f), qPrintable(QStringLiteral("after the move to (%1, %2)")
                                                       .arg(cell.x())
                                                       .arg(cell.y())));
    }
    QTest::mouseRelease(f->grid.get(), Qt::MouseButton(button), Qt::NoModifier, f->centre(path.last()));

    // Makes sure that the division in lineCells() is exact. A hover cell off the snap grid would
    // otherwise give a wrong expectation and a confusing failure further down.
    for (const QPoint& cell : hovered) {
        QCOMPARE(cell.x() % snap, 0);
        QCOMPARE(cell.y() % snap, 0);
    }
    const QList<QPoint> line = lineCells(hovered, snap);
    // More cells than the pointer was seen over: the moves skipped some.
    QVERIFY(line.size() > path.size());
    // lineCells() lists the cells in the order of the stroke and changedCells() row by row, so the
    // line is sorted first.
    QCOMPARE(changedCells(*f), sorted(line));
    TileMap::TileData brush;
    brush.key = f->tiles->keyFor(13);
    brush.paletteOffset = f->tiles->tilePaletteOffset(13);
    brush.visible = button == Qt::LeftButton;
    for (const QPoint& cell : line)
        QCOMPARE(f->layer()->tiles().at(cell.y()).at(cell.x()), brush);
    QCOMPARE(MapTest::texts(f->stack), QStringList { "Paint" });
    f->stack.undo();
    QVERIFY(f->map->state() == before);
}

// The grid loses the hover cell where the pointer leaves the shown map: the
// line does not cross cells the pointer never went over, it starts again
// where the pointer comes back.
void TestMapTools::dragOffTheMapStartsAgain()
{
    auto f = shownFixture();
    QVERIFY(f);
    // Zoomed out this far the map is narrower than the grid and leaves a margin for the pointer to
    // go into. At zoom 4 the map fills the grid, and there would be nothing to leave it by.
    f->grid->setZoom(1);
    f->grid->setCurrentTileIndex(4);
    const QRect shown = f->grid->metrics().mapRect;
    QVERIFY(shown.left() > 0);
    QTest::mousePress(f->grid.get(), Qt::LeftButton, Qt::NoModifier, f->centre(QPoint(2, 2)));
    QTest::mouseMove(f->grid.get(), f->centre(QPoint(5, 2)));
    // Two pixels left of the map, but still over the widget, so the grid does receive this move.
    QTest::mouseMove(f->grid.get(), QPoint(shown.left() - 2, shown.top() + 20));
    // This is the value for no hover cell, and it is what breaks the line.
    QCOMPARE(f->grid->hoverCell(), QPoint(-1, -1));
    QTest::mouseMove(f->grid.get(), f->centre(QPoint(5, 9)));
    QTest::mouseMove(f->grid.get(), f->centre(QPoint(5, 11)));
    QTest::mouseRelease(f->grid.get(), Qt::LeftButton, Qt::NoModifier, f->centre(QPoint(5, 11)));
    // The stroke paints (2, 2) to (5, 2) and then (5, 9) to (5, 11). Had the line gone on from (5,
    // 2), the cells (5, 3) to (5, 8) would be painted too.
    QCOMPARE(changedCells(*f),
             (QList<QPoint> { QPoint(2, 2), QPoint(3, 2), QPoint(4, 2), QPoint(5, 2), QPoint(5, 9),
                              QPoint(5, 10), QPoint(5, 11) }));
    // Leaving the map breaks the line but not the step: the button was held throughout, so a
    // single undo takes back both parts.
    QCOMPARE(MapTest::texts(f->stack), QStringList { "Paint" });
}

void TestMapTools::drawOnHiddenLayer()
{
    auto f = shownFixture();
    QVERIFY(f);
    f->grid->setCurrentTileIndex(2);
    f->grid->setMapVisibility(false);
    // The cursor warns as soon as the layer is hidden, before a press is made.
    QCOMPARE(f->grid->cursor().shape(), Qt::ForbiddenCursor);
    drag(*f, Qt::LeftButton, { QPoint(1, 1), QPoint(2, 1) });
    QVERIFY(changedCells(*f).isEmpty());
    // No step at all: an empty one would give the user an undo that does nothing.
    QCOMPARE(f->stack.count(), 0);
}

// A zoom forgets the hover cell the pointer was over before it; a press that
// follows with the pointer held still starts the drag at the cell now under
// it, joined to nothing.
void TestMapTools::pressAfterAZoomStartsThere()
{
    auto f = shownFixture();
    QVERIFY(f);
    f->grid->setCurrentTileIndex(4);
    // The centre of (9, 9) at 32 pixels a cell is pixel 304 both ways. At zoom 2 the cells have 16
    // pixels, and 304 / 16 gives cell 19.
    const QPoint point = f->centre(QPoint(9, 9));
    QTest::mouseMove(f->grid.get(), point);
    QCOMPARE(f->grid->hoverCell(), QPoint(9, 9));
    f->grid->setZoom(2);
    // Nothing has moved the pointer since the zoom, so the press below finds no hover cell and
    // must work out the cell from its own position.
    QCOMPARE(f->grid->hoverCell(), QPoint(-1, -1));
    const QPoint under = f->grid->metrics().cellAt(point);
    QCOMPARE(under, QPoint(19, 19));
    QTest::mousePress(f->grid.get(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(f->grid.get(), Qt::LeftButton, Qt::NoModifier, point);
    // A single cell. A line from the cell hovered before the zoom would have painted those between
    // (9, 9) and (19, 19) as well.
    QCOMPARE(changedCells(*f), QList<QPoint> { under });
    QCOMPARE(MapTest::texts(f->stack), QStringList { "Paint" });
}

void TestMapTools::viewChangeMidDragStartsAgain_data()
{
    QTest::addColumn<QString>("change");
    // The cell under the pointer after the change, one pixel on from the
    // centre of (12, 10) at zoom 4 (cells of 32 pixels).
    QTest::addColumn<QPoint>("under");
    // The pointer ends at pixel (401, 336). With cells of 40 pixels that is cell (10, 8), and with
    // cells of 24 pixels it is (16, 14).
    QTest::newRow("zoomed in with the wheel") << "ctrl wheel up" << QPoint(10, 8);
    QTest::newRow("zoomed out with the wheel") << "ctrl wheel down" << QPoint(16, 14);
    // The test turns the wheel three times, and each turn scrolls one row: 10 + 3 = 13.
    QTest::newRow("scrolled with the wheel") << "wheel down" << QPoint(12, 13);
    // The bars are set to 5 rows and to 4 columns, which gives 10 + 5 = 15 in the one row and 12 +
    // 4 = 16 in the other.
    QTest::newRow("vertical scroll bar moved") << "vertical bar" << QPoint(12, 15);
    QTest::newRow("horizontal scroll bar moved") << "horizontal bar" << QPoint(16, 10);
}

// The cells move under a held pointer during a drag: the next move paints
// the cell then under the pointer and none of the cells between it and the
// cell the pointer was over before, which the pointer never crossed. The
// stroke is still one "Paint".
void TestMapTools::viewChangeMidDragStartsAgain()
{
    QFETCH(QString, change);
    QFETCH(QPoint, under);

    auto f = shownFixture();
    QVERIFY(f);
    // The expected cells in the table are worked out from this cell size, so a changed default
    // fails here first.
    QCOMPARE(f->grid->metrics().cellSize, 32);
    f->grid->setCurrentTileIndex(4);
    QTest::mousePress(f->grid.get(), Qt::LeftButton, Qt::NoModifier, f->centre(QPoint(10, 10)));
    QTest::mouseMove(f->grid.get(), f->centre(QPoint(12, 10)));
    // Taken before the change and kept as a pixel position, since the pointer stays put while the
    // cells move under it.
    const QPoint pointer = f->centre(QPoint(12, 10));

    if (change.startsWith("ctrl")) {
        QTest::keyPress(f->grid.get(), Qt::Key_Control, Qt::ControlModifier);
        // The wheel turns with the left button reported as held, as it is during a real drag. The
        // Control key is pressed around it to make it a zoom.
        MapTest::turnWheel(f->grid.get(), change.endsWith("up") ? 120 : -120, Qt::LeftButton);
        QTest::keyRelease(f->grid.get(), Qt::Key_Control, Qt::NoModifier);
    } else if (change == "wheel down") {
        for (int turn = 0; turn < 3; ++turn)
            MapTest::turnWheel(f->grid.get(), -120, Qt::LeftButton);
    } else if (change == "vertical bar") {
        // What the view's scroll bars call as their value changes.
        f->grid->setVerticalScrollPosition(5);
    } else {
        f->grid->setHorizontalScrollPosition(4);
    }
    // Checks the table itself against the grid before the stroke goes on, so a wrong expectation
    // is not taken for a fault in the tool.
    QCOMPARE(f->grid->metrics().cellAt(pointer + QPoint(1, 0)), under);

    // One pixel further, because a move to where the pointer already is would be dropped and the
    // tool would hear nothing.
    QTest::mouseMove(f->grid.get(), pointer + QPoint(1, 0));
    QCOMPARE(f->grid->hoverCell(), under);
    QTest::mouseRelease(f->grid.get(), Qt::LeftButton, Qt::NoModifier, pointer + QPoint(1, 0));
    // The three cells from before the change and the one now under the pointer. Sorting is needed
    // because that cell may lie above row 10, as (10, 8) does, or below it.
    QCOMPARE(changedCells(*f), sorted({ QPoint(10, 10), QPoint(11, 10), QPoint(12, 10), under }));
    QCOMPARE(MapTest::texts(f->stack), QStringList { "Paint" });
}

void TestMapTools::pressOnPlacedBlockChangesNothing()
{
    auto f = shownFixture();
    QVERIFY(f);
    AnimationProperties::State placement;
    // Covers (3, 3) to (4, 4), so the press at (4, 4) hits the block's last cell.
    placement.area = QRect(3, 3, 2, 2);
    // Put into the map directly, which leaves the undo stack empty and keeps the count below
    // meaningful.
    f->map->addAnimation(placement);
    f->grid->setCurrentTileIndex(6);
    QTest::mouseMove(f->grid.get(), f->centre(QPoint(4, 4)));
    QCOMPARE(f->grid->cursor().shape(), Qt::SizeAllCursor);
    const Map::State before = f->map->state();
    // The drag ends well outside the block. What was pressed decides the whole drag, so the cells
    // beyond the block are not painted either.
    drag(*f, Qt::LeftButton, { QPoint(4, 4), QPoint(5, 5), QPoint(8, 8) });
    QVERIFY(f->map->state() == before);
    QCOMPARE(f->stack.count(), 0);
    // Hovering off the block brings the tool's cursor back.
    QTest::mouseMove(f->grid.get(), f->centre(QPoint(10, 10)));
    QCOMPARE(f->grid->cursor().shape(), Qt::ArrowCursor);
}

void TestMapTools::middleDragChangesNothing()
{
    auto f = shownFixture();
    QVERIFY(f);
    f->grid->setCurrentTileIndex(6);
    QTest::mousePress(f->grid.get(), Qt::MiddleButton, Qt::NoModifier, f->centre(QPoint(1, 1)));
    QTest::mouseMove(f->grid.get(), f->centre(QPoint(2, 2)));
    QTest::mouseMove(f->grid.get(), f->centre(QPoint(3, 3)));
    // Looked at while the button is still down and again after the release, so a stroke that was
    // painted and then taken back would be noticed too.
    QVERIFY(changedCells(*f).isEmpty());
    QTest::mouseRelease(f->grid.get(), Qt::MiddleButton, Qt::NoModifier, f->centre(QPoint(3, 3)));
    QVERIFY(changedCells(*f).isEmpty());
    QCOMPARE(f->stack.count(), 0);
}

void TestMapTools::placeBlock()
{
    auto f = shownFixture();
    QVERIFY(f);
    // Two cells wide, three high and with two frames, so swapped rows and columns would show in
    // the result.
    const QPointer<TileAnimation> block = f->makeBlock(QSize(2, 3), 2);
    f->grid->setCurrentTileAnimation(block);
    // Choosing a block switches to the tool that places it, with no setMode() call.
    QCOMPARE(f->grid->mode(), Quorvane::Ui::PlaceAnim);
    QCOMPARE(f->grid->cursor().shape(), Qt::OpenHandCursor);
    const Map::State before = f->map->state();
    // The press places the block. The moves to (6, 7) and (9, 9) must neither place another nor
    // shift the first.
    drag(*f, Qt::LeftButton, { QPoint(5, 7), QPoint(6, 7), QPoint(9, 9) });

    // QRect counts both corners in: columns 5 and 6, rows 7 to 9.
    const QRect area(QPoint(5, 7), QPoint(6, 9));
    // Under the block the tile layer is set to tile 0 and stays visible, while the block's picture
    // goes into the object layer.
    TileMap::TileData cleared;
    cleared.key = f->tiles->keyFor(0);
    cleared.paletteOffset = f->tiles->tilePaletteOffset(0);
    cleared.visible = true;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool inside = area.contains(QPoint(x, y));
            QCOMPARE(f->layer()->tiles().at(y).at(x),
                     inside ? cleared : MapTest::fixtureCell(x, y, f->tiles));
            // The empty cell of the object layer, expected everywhere outside the block.
            TileMap::TileData object = f->objects()->withTile(TileMap::TileData(), 0);
            if (inside) {
                // The cell is looked up by row and then column, so map cell (6, 9) is row 2,
                // column 1 of the block. The first frame is the one shown.
                const AnimationFrame::Cell cell = block->frame(0)->cell(y - 7, x - 5);
                object.key = cell.key;
                object.paletteOffset = cell.offset;
                object.visible = true;
            }
            QCOMPARE(f->objects()->tiles().at(y).at(x), object);
        }
    }
    QCOMPARE(f->map->animatedBlocks()->animations().size(), 1);
    // The placement starts with the block's id, the area and no delays, beginning at frame 0.
    const AnimationProperties::State placed = f->map->animatedBlocks()->animations().first()->state();
    QCOMPARE(placed.id, block->id());
    QCOMPARE(placed.area, area);
    QCOMPARE(placed.initialDelay, 0);
    QCOMPARE(placed.repeatDelay, 0);
    QCOMPARE(placed.startFrame, 0);
    // Clearing the tiles, drawing the objects and adding the placement form one step, and the undo
    // below has to take back all three.
    QCOMPARE(MapTest::texts(f->stack), QStringList { "Place Animation" });
    f->stack.undo();
    QVERIFY(f->map->state() == before);
}

void TestMapTools::unusableBlockPlacesNothing_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("frames");

    // Each row breaks one condition alone: a proper size without frames, and a frame without a
    // size.
    QTest::newRow("no frames") << QSize(2, 2) << 0;
    QTest::newRow("0 x 0") << QSize(0, 0) << 1;
}

void TestMapTools::unusableBlockPlacesNothing()
{
    QFETCH(QSize, size);
    QFETCH(int, frames);

    auto f = shownFixture();
    QVERIFY(f);
    f->grid->setCurrentTileAnimation(f->makeBlock(size, frames));
    // Taken after the block is chosen, so the comparison covers the drag and not the making of the
    // block.
    const Map::State before = f->map->state();
    drag(*f, Qt::LeftButton, { QPoint(5, 7), QPoint(8, 8) });
    QVERIFY(f->map->state() == before);
    QCOMPARE(f->stack.count(), 0);
}

void TestMapTools::select_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    // The same rectangle for the first three rows: whichever corner the drag starts from, the
    // selection runs from top left to bottom right.
    QTest::addColumn<QRect>("selection");

    QTest::newRow("down and right") << QPoint(2, 3) << QPoint(5, 4) << QRect(QPoint(2, 3), QPoint(5, 4));
    QTest::newRow("up and left") << QPoint(5, 4) << QPoint(2, 3) << QRect(QPoint(2, 3), QPoint(5, 4));
    QTest::newRow("up and right") << QPoint(2, 4) << QPoint(5, 3) << QRect(QPoint(2, 3), QPoint(5, 4));
    QTest::newRow("a click") << QPoint(7, 7) << QPoint(7, 7) << QRect(7, 7, 1, 1);
}

void TestMapTools::select()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, selection);

    auto f = shownFixture();
    QVERIFY(f);
    // Scrolled so that cells on screen and cells of the map differ: the top row shown is row 2 of
    // the map.
    f->grid->setVerticalScrollPosition(2);
    f->grid->setMode(Quorvane::Ui::Select);
    QCOMPARE(f->grid->cursor().shape(), Qt::CrossCursor);
    // Cells on screen; the scroll position adds two rows.
    QTest::mousePress(f->grid.get(), Qt::LeftButton, Qt::NoModifier, f->centre(from));
    QTest::mouseMove(f->grid.get(), f->centre(to));
    // The selection already follows the move, before the button is released, and it counts in
    // cells on screen without the scroll position.
    QCOMPARE(f->grid->selection(), selection);
    QTest::mouseRelease(f->grid.get(), Qt::LeftButton, Qt::NoModifier, f->centre(to));
    QCOMPARE(f->grid->selection(), selection);
    // The scroll position is kept apart from the selection, and whoever reads the selection has to
    // add it.
    QCOMPARE(f->grid->metrics().scrollPosition, QPoint(0, 2));
    // The band is only an aid during the drag and must be gone after it. Selecting changes nothing
    // in the map, so there is no step either.
    QVERIFY(f->grid->rubberBand()->isHidden());
    QCOMPARE(f->stack.count(), 0);
}

void TestMapTools::contextMenuCopyStaysInSelect()
{
    auto f = shownFixture();
    QVERIFY(f);
    f->grid->setMode(Quorvane::Ui::Select);
    drag(*f, Qt::LeftButton, { QPoint(1, 1), QPoint(3, 2) });
    const QRect selection(QPoint(1, 1), QPoint(3, 2));
    QCOMPARE(f->grid->selection(), selection);

    bool shown = false;
    // Queued before the press so that it fires while the menu is open. It triggers the entry and
    // closes the menu, without which the test would wait for a user.
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        shown = menu == f->grid->contextMenu();
        if (menu)
            menu->actions().at(1)->trigger(); // Copy
        if (menu)
            menu->close();
    });
    // With Shift held the right press still opens the menu.
    QTest::keyPress(f->grid.get(), Qt::Key_Shift, Qt::ShiftModifier);
    QTest::mousePress(f->grid.get(), Qt::RightButton, Qt::ShiftModifier, f->centre(QPoint(10, 10)));
    QTest::mouseRelease(f->grid.get(), Qt::RightButton, Qt::ShiftModifier, f->centre(QPoint(10, 10)));
    QTest::keyRelease(f->grid.get(), Qt::Key_Shift);
    // The lambda sets this only if the open popup is the grid's own menu. It also proves that the
    // timer ran at all.
    QVERIFY(shown);
    // Select was chosen by mode here and not by holding Shift, so the copy does not switch back to
    // Draw.
    QCOMPARE(f->grid->mode(), Quorvane::Ui::Select);
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data("quorvane-map-toNextData"),
             MapTest::expectedStream(f->layer(), selection));
    // Select's activation cleared the selection; the paste area keeps it.
    QVERIFY(f->grid->selection().isEmpty());
    QCOMPARE(f->grid->pasteArea(), selection);
}

void TestMapTools::rightPressWithoutSelection()
{
    auto f = shownFixture();
    QVERIFY(f);
    f->grid->setMode(Quorvane::Ui::Select);
    bool opened = false;
    // Notes any popup and closes it, so an unwanted menu makes the test fail instead of hang.
    QTimer::singleShot(0, this, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            opened = true;
            popup->close();
        }
    });
    QTest::mouseClick(f->grid.get(), Qt::RightButton, Qt::NoModifier, f->centre(QPoint(2, 2)));
    // Gives the timer time to run before the flag is read, as no menu keeps an event loop going
    // here.
    QTest::qWait(10);
    QVERIFY(!opened);
    // A one-cell selection is enough.
    f->grid->setSelection(QRect(4, 4, 1, 1));
    QTimer::singleShot(0, this, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            opened = true;
            popup->close();
        }
    });
    // The click at (2, 2) lies outside the selected cell (4, 4). That there is a selection is
    // enough, wherever the click falls.
    QTest::mouseClick(f->grid.get(), Qt::RightButton, Qt::NoModifier, f->centre(QPoint(2, 2)));
    QVERIFY(opened);
}

void TestMapTools::shiftSelectThenCopyReturnsToDraw()
{
    auto f = shownFixture();
    QVERIFY(f);
    // Made before the tile is chosen, so the comparison below also shows that choosing a tile
    // while drawing reports no mode.
    QSignalSpy modeSpy(f->grid.get(), &MapGrid::modeChanged);
    f->grid->setCurrentTileIndex(4);
    // Shift is pressed as a key and given with the mouse events too, as both arrive when a user
    // holds it.
    QTest::keyPress(f->grid.get(), Qt::Key_Shift, Qt::ShiftModifier);
    QTest::mousePress(f->grid.get(), Qt::LeftButton, Qt::ShiftModifier, f->centre(QPoint(2, 2)));
    QTest::mouseMove(f->grid.get(), f->centre(QPoint(4, 3)));
    QTest::mouseRelease(f->grid.get(), Qt::LeftButton, Qt::ShiftModifier, f->centre(QPoint(4, 3)));
    QTest::keyRelease(f->grid.get(), Qt::Key_Shift);
    // Select is reported twice and Draw not at all: letting go of Shift does not leave the mode,
    // so the selection lives on until it is copied.
    QCOMPARE(modes(modeSpy), (QList<int> { Quorvane::Ui::Select, Quorvane::Ui::Select }));
    QCOMPARE(f->grid->selection(), QRect(QPoint(2, 2), QPoint(4, 3)));
    // The Draw tool got no press: nothing painted, no step.
    QVERIFY(changedCells(*f).isEmpty());
    QCOMPARE(f->stack.count(), 0);

    f->grid->copySelection();
    // Holding Shift only borrowed Select, so the copy hands the mode back to the tool in use
    // before.
    QCOMPARE(f->grid->mode(), Quorvane::Ui::Draw);
    QCOMPARE(modes(modeSpy).last(), int(Quorvane::Ui::Draw));
}

void TestMapTools::pick_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<bool>("inside");

    // Pixel (197, 126) lies in column 197 / 32 = 6 and row 126 / 32 = 3.
    QTest::newRow("a cell") << QPoint(6 * 32 + 5, 3 * 32 + 30) << true;
    // The last pixel of the grid shows column 19. Scrolled by 30 that is column 49, beyond the
    // map's 40 columns.
    QTest::newRow("scrolled away from the map") << QPoint(639, 479) << false;
}

void TestMapTools::pick()
{
    QFETCH(QPoint, position);
    QFETCH(bool, inside);

    auto f = shownFixture();
    QVERIFY(f);
    if (!inside) {
        // The last visible cell lies outside the map once scrolled past it.
        f->grid->setHorizontalScrollPosition(30);
    }
    f->grid->setMode(Quorvane::Ui::Select);
    f->grid->setMode(Quorvane::Ui::Pick);
    // Choosing Pick while it is already the mode must not record Pick as the mode to return to, or
    // the tool would never be left after a pick.
    f->grid->setMode(Quorvane::Ui::Pick); // the previous mode stays Select
    QSignalSpy picked(f->grid.get(), &MapGrid::tilePicked);
    QTest::mouseClick(f->grid.get(), Qt::LeftButton, Qt::NoModifier, position);
    QCOMPARE(picked.size(), 1);
    const TileMap::TileData data = picked.first().at(0).value<TileMap::TileData>();
    // Outside the map the pick still reports, but with an empty cell and the number 0.
    QCOMPARE(data, inside ? MapTest::fixtureCell(6, 3, f->tiles) : TileMap::TileData());
    // The number of the tile the cell shows.
    QCOMPARE(picked.first().at(1).toInt(), inside ? MapTest::fixtureNumber(6, 3, 16) : 0);
    // One pick is enough: the tool goes back to the mode before it by itself.
    QCOMPARE(f->grid->mode(), Quorvane::Ui::Select);
    QVERIFY(changedCells(*f).isEmpty());
}

void TestMapTools::pastePlacement_data()
{
    QTest::addColumn<QRect>("copied");
    QTest::addColumn<QPoint>("pointer");
    // The pointer's cell less half the size, rounded down: for 3 x 2 at (10, 10) that is (10 - 1,
    // 10 - 1) = (9, 9), and for 4 x 4 at (0, 1) it is (0 - 2, 1 - 2) = (-2, -1).
    QTest::addColumn<QPoint>("topLeft");
    // Whether the pointer moves to the cell before the click; without, the
    // click alone says where.
    QTest::addColumn<bool>("movedFirst");

    QTest::newRow("3 x 2 centred") << QRect(20, 20, 3, 2) << QPoint(10, 10) << QPoint(9, 9) << true;
    QTest::newRow("1 x 1 at the pointer") << QRect(20, 20, 1, 1) << QPoint(10, 10) << QPoint(10, 10) << true;
    QTest::newRow("4 x 4 sticks out") << QRect(20, 20, 4, 4) << QPoint(0, 1) << QPoint(-2, -1) << true;
    QTest::newRow("3 x 2 clicked with no move") << QRect(20, 20, 3, 2) << QPoint(10, 10) << QPoint(9, 9) << false;
}

void TestMapTools::pastePlacement()
{
    QFETCH(QRect, copied);
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, topLeft);
    QFETCH(bool, movedFirst);

    auto f = shownFixture();
    QVERIFY(f);
    f->grid->setSelection(copied);
    f->grid->copySelection();
    // The mode can be entered only with usable cells on the clipboard, so the copy has to come
    // first.
    f->grid->setMode(Quorvane::Ui::Paste);
    QCOMPARE(f->grid->mode(), Quorvane::Ui::Paste);
    // Until the pointer gives a position the area has the copied size but lies at the origin.
    QCOMPARE(f->grid->pasteArea(), QRect(QPoint(0, 0), copied.size()));
    if (movedFirst) {
        QTest::mouseMove(f->grid.get(), f->centre(pointer));
        QCOMPARE(f->grid->pasteArea(), QRect(topLeft, copied.size()));
    }
    QTest::mouseClick(f->grid.get(), Qt::LeftButton, Qt::NoModifier, f->centre(pointer));
    // In the row without a move the area is still at the origin when the click comes, so the click
    // has to place it before pasting.
    QCOMPARE(f->grid->pasteArea(), QRect(topLeft, copied.size()));

    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const QPoint cell(x, y);
            const bool pasted = QRect(topLeft, copied.size()).contains(cell);
            // Maps a cell back to where it was copied from. For the 4 x 4 block at (-2, -1), cell
            // (0, 0) takes its tile from (22, 21), and only columns 0 and 1 of rows 0 to 2 fall on
            // the map.
            const QPoint source = cell - topLeft + copied.topLeft();
            QCOMPARE(f->layer()->tiles().at(y).at(x),
                     pasted ? MapTest::fixtureCell(source.x(), source.y(), f->tiles)
                            : MapTest::fixtureCell(x, y, f->tiles));
        }
    }
    QCOMPARE(MapTest::texts(f->stack), QStringList { "Paste" });
    // The tool stays; a second click is a second step.
    QCOMPARE(f->grid->mode(), Quorvane::Ui::Paste);
    QTest::mouseMove(f->grid.get(), f->centre(QPoint(15, 12)));
    QTest::mouseClick(f->grid.get(), Qt::LeftButton, Qt::NoModifier, f->centre(QPoint(15, 12)));
    QCOMPARE(MapTest::texts(f->stack), (QStringList { "Paste", "Paste" }));
}

void TestMapTools::pasteRefusals_data()
{
    QTest::addColumn<QString>("clipboard");

    // Each row names a state of the clipboard that the test builds. The last three carry the right
    // tile set, so only their shape can be the reason for refusing them.
    QTest::newRow("no data") << "none";
    QTest::newRow("other data") << "text";
    QTest::newRow("another tile set") << "other";
    QTest::newRow("a wrong length") << "long";
    QTest::newRow("no rows") << "rows0";
    QTest::newRow("negative counts") << "negative";
}

void TestMapTools::pasteRefusals()
{
    QFETCH(QString, clipboard);

    auto f = shownFixture();
    QVERIFY(f);
    // The id that makes a stream belong to this map's tile set. For the negative row note that -2
    // times -3 is 6, the same as for a proper 2 x 3 block, so checking the product of the counts
    // alone would let it through.
    const QUuid id = f->tiles->id();
    if (clipboard == "text")
        QGuiApplication::clipboard()->setText(QStringLiteral("3 x 2"));
    else if (clipboard == "other")
        MapTest::putCells(MapTest::cellStream(2, 3, QUuid::createUuid()));
    else if (clipboard == "long")
        MapTest::putCells(MapTest::cellStream(2, 3, id) + QByteArray(12, '\0'));
    else if (clipboard == "rows0")
        MapTest::putCells(MapTest::cellStream(0, 3, id));
    else if (clipboard == "negative")
        MapTest::putCells(MapTest::cellStream(-2, -3, id, 24 + 72));

    QSignalSpy modeSpy(f->grid.get(), &MapGrid::modeChanged);
    f->grid->setMode(Quorvane::Ui::Paste);
    QCOMPARE(f->grid->mode(), Quorvane::Ui::Draw);
    QCOMPARE(f->grid->currentTool()->toolId(), Quorvane::Ui::Draw);
    // A single report, of the mode fallen back to. Paste itself is never announced, so a palette
    // listening to this signal does not show it as chosen.
    QCOMPARE(modes(modeSpy), QList<int> { Quorvane::Ui::Draw });
    // Clicking tests the tool actually at work and not just the mode the grid claims to be in.
    QTest::mouseClick(f->grid.get(), Qt::LeftButton, Qt::NoModifier, f->centre(QPoint(3, 3)));
    // The click painted with Draw: no paste happened.
    QCOMPARE(MapTest::texts(f->stack), QStringList { "Paint" });
}

void TestMapTools::pasteClipboardChangedBetweenPresses()
{
    auto f = shownFixture();
    QVERIFY(f);
    f->grid->setSelection(QRect(0, 0, 2, 2));
    f->grid->copySelection();
    // Paste is chosen while Select is the mode.
    f->grid->setMode(Quorvane::Ui::Select);
    // Entered from Select so that the fallback can be told from the default: the mode must return
    // to Select and not to Draw.
    f->grid->setMode(Quorvane::Ui::Paste);
    QTest::mouseMove(f->grid.get(), f->centre(QPoint(10, 10)));
    QTest::mouseClick(f->grid.get(), Qt::LeftButton, Qt::NoModifier, f->centre(QPoint(10, 10)));
    QCOMPARE(f->stack.count(), 1);
    // The map after the first, successful paste. The refused second one must leave exactly this.
    const Map::State pasted = f->map->state();

    // Another program (or map) fills the clipboard meanwhile.
    MapTest::putCells(MapTest::cellStream(2, 2, QUuid::createUuid()));
    QSignalSpy modeSpy(f->grid.get(), &MapGrid::modeChanged);
    QTest::mouseClick(f->grid.get(), Qt::LeftButton, Qt::NoModifier, f->centre(QPoint(20, 12)));
    // The clipboard is read again at each press. Cells kept from the first paste would have been
    // pasted a second time here.
    QVERIFY(f->map->state() == pasted);
    QCOMPARE(f->stack.count(), 1);
    QCOMPARE(f->grid->mode(), Quorvane::Ui::Select);
    QCOMPARE(modes(modeSpy), QList<int> { Quorvane::Ui::Select });
}

void TestMapTools::pasteSizeChangedBetweenPresses()
{
    auto f = shownFixture();
    QVERIFY(f);
    f->grid->setSelection(QRect(0, 0, 3, 3));
    f->grid->copySelection();
    f->grid->setMode(Quorvane::Ui::Paste);
    QTest::mouseMove(f->grid.get(), f->centre(QPoint(10, 10)));
    // Three cells centred on (10, 10) start at 10 - 1 = 9 both ways.
    QCOMPARE(f->grid->pasteArea(), QRect(9, 9, 3, 3));

    // A 1 x 2 block of this tile set replaces it: pasted at its own size.
    MapTest::putCells(MapTest::cellStream(2, 1, f->tiles->id()));
    QTest::mouseClick(f->grid.get(), Qt::LeftButton, Qt::NoModifier, f->centre(QPoint(10, 10)));
    // One column and two rows centred on the same cell: 10 - 0 = 10 across and 10 - 1 = 9 down.
    QCOMPARE(f->grid->pasteArea(), QRect(10, 9, 1, 2));
    // The stream numbers its cells from tile 0, so the upper cell holds tile 0 and the lower one
    // tile 1.
    TileMap::TileData first;
    first.visible = true;
    first.key = f->tiles->keyFor(0);
    TileMap::TileData second = first;
    second.key = f->tiles->keyFor(1);
    // Rows come first in the layer's data: this is column 10, row 9.
    QCOMPARE(f->layer()->tiles().at(9).at(10), first);
    QCOMPARE(f->layer()->tiles().at(10).at(10), second);
    // Just these two, so nothing of the earlier 3 x 3 area was written.
    QCOMPARE(changedCells(*f).size(), 2);
}

void TestMapTools::toolCursors()
{
    auto f = shownFixture();
    QVERIFY(f);
    struct Case
    {
        ToolButton mode;
        Qt::CursorShape shape;
    };
    f->grid->setSelection(QRect(0, 0, 1, 1));
    // Puts a cell on the clipboard, without which Paste would be refused and the loop would see
    // another mode's cursor.
    f->grid->copySelection();
    // Pick stays last because the hot spot below is read from the cursor the loop leaves behind.
    const QList<Case> cases { { Quorvane::Ui::Select, Qt::CrossCursor },
                              { Quorvane::Ui::Draw, Qt::ArrowCursor },
                              { Quorvane::Ui::PlaceAnim, Qt::OpenHandCursor },
                              { Quorvane::Ui::Paste, Qt::ArrowCursor },
                              { Quorvane::Ui::Pick, Qt::BitmapCursor } };
    for (const Case& c : cases) {
        f->grid->setMode(c.mode);
        // Makes sure the mode was accepted before its cursor is judged, as Draw and Paste share
        // the same arrow.
        QCOMPARE(f->grid->mode(), c.mode);
        QCOMPARE(f->grid->cursor().shape(), c.shape);
    }
    // The picker cursor's hot spot.
    QCOMPARE(f->grid->cursor().hotSpot(), QPoint(5, 28));
    // Hidden layers forbid the tools that edit them.
    f->grid->setMode(Quorvane::Ui::Paste);
    f->grid->setMapVisibility(false);
    QCOMPARE(f->grid->cursor().shape(), Qt::ForbiddenCursor);
    // Shown again first, so that the forbidden cursor below can come only from the hidden object
    // layer.
    f->grid->setMapVisibility(true);
    f->grid->setMode(Quorvane::Ui::PlaceAnim);
    f->grid->setObjectVisibility(false);
    QCOMPARE(f->grid->cursor().shape(), Qt::ForbiddenCursor);
}

QTEST_MAIN(TestMapTools)
#include "tst_maptools.moc"
#include "widgets/quorvaneui.h"
