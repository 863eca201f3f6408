/*
 * Drives a map grid with mode calls and synthetic key, mouse and wheel events, then checks its
 * mode, selection, hover cell, zoom, scroll position and undo stack. Tests that send pointer
 * events work on a shown grid from shownFixture(); those that just call setters build a bare
 * Fixture. Spies are created after the set-up calls, so they record what the tested step emits.
 * Every test builds its own fixture, which leaves the clipboard as the state that could pass from
 * one test to the next.
 */
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include "mapeditor/maptool.h"
#include "support/mapfixture.h"

using MapEditor::MapGrid;
using MapTest::Fixture;
using Quorvane::Ui::ToolButton;

namespace {

// A map of the given size in a shown 640 x 480 grid, the pointer moved to a
// point no test uses (the platform drops a move to where it already is).
std::unique_ptr<Fixture> shownFixture(QSize mapSize = QSize(10, 8))
{
    auto f = std::make_unique<Fixture>(mapSize, 16, QSize(640, 480), true);
    // Null tells the caller that the window did not appear in time. The caller has to check it
    // with QVERIFY, which can end the test function only from inside it.
    if (!QTest::qWaitForWindowExposed(f->grid.get()))
        return nullptr;
    // For the 10 x 8 map this point is off the map area, which ends at y 367.
    QTest::mouseMove(f->grid.get(), QPoint(2, 478));
    return f;
}

// Turns the recorded emissions into one list in the order they came, so a single comparison checks
// the count, the order and the values.
QList<int> modes(const QSignalSpy& spy)
{
    QList<int> result;
    for (const QList<QVariant>& arguments : spy)
        result.append(arguments.at(0).value<ToolButton>());
    return result;
}

} // namespace

// Qt Test runs the private slots as tests in the order declared. A slot ending in _data fills the
// table for the slot it is named after, which then runs once per row.
class TestMapGridInput : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void setModeSequences_data();
    void setModeSequences();
    void unknownModeIsLogged();
    void refusingToolAfterPasteStays();
    void shiftPress_data();
    void shiftPress();
    void middlePick_data();
    void middlePick();
    void releaseClosesOpenEdits();
    void dragOffTheMap();
    void wheel_data();
    void wheel();
    void leaveClearsTheHoverCell();
    void selectedSpriteClearedByModes();
};

// Qt Test calls this after each test function and each data row. Without it, cells copied by one
// test could make Paste acceptable in a later one that expects a refusal.
void TestMapGridInput::cleanup()
{
    QGuiApplication::clipboard()->clear();
}

void TestMapGridInput::setModeSequences_data()
{
    // The calls are made in turn; emitted lists the modeChanged arguments they cause, and the last
    // two columns give the state at the end.
    QTest::addColumn<QList<int>>("calls");
    QTest::addColumn<QList<int>>("emitted");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("previous");

    using namespace Quorvane::Ui;
    QTest::newRow("draw to select") << QList<int> { Select } << QList<int> { Select } << int(Select)
                                    << int(Draw);
    // Setting the current mode again reports nothing and leaves the previous mode alone.
    QTest::newRow("draw again") << QList<int> { Draw } << QList<int> {} << int(Draw) << int(Draw);
    QTest::newRow("select, pick") << QList<int> { Select, Pick } << QList<int> { Select, Pick } << int(Pick)
                                  << int(Select);
    // With an empty clipboard the grid falls back to the mode before. The one signal carries that
    // mode, not Paste, yet Paste is what previousMode() returns afterwards.
    QTest::newRow("paste refused from draw")
        << QList<int> { Paste } << QList<int> { Draw } << int(Draw) << int(Paste);
    // The first Select comes from the accepted call, the second from the fall-back after Paste is
    // refused.
    QTest::newRow("paste refused from select")
        << QList<int> { Select, Paste } << QList<int> { Select, Select } << int(Select) << int(Paste);
}

void TestMapGridInput::setModeSequences()
{
    QFETCH(QList<int>, calls);
    QFETCH(QList<int>, emitted);
    QFETCH(int, mode);
    QFETCH(int, previous);

    Fixture f;
    QSignalSpy spy(f.grid.get(), &MapGrid::modeChanged);
    for (int call : calls)
        f.grid->setMode(ToolButton(call));
    QCOMPARE(modes(spy), emitted);
    QCOMPARE(int(f.grid->mode()), mode);
    QCOMPARE(int(f.grid->previousMode()), previous);
    // The mode and the active tool can differ, as unknownModeIsLogged() shows, so both are
    // checked.
    QCOMPARE(int(f.grid->currentTool()->toolId()), mode);
}

// A mode without a tool of its own is still stored and reported, while the tool active before,
// here Draw, stays in place.
void TestMapGridInput::unknownModeIsLogged()
{
    Fixture f;
    QSignalSpy spy(f.grid.get(), &MapGrid::modeChanged);
    // Has to come before the call that logs. The test also fails if this exact text is not logged.
    QTest::ignoreMessage(QtInfoMsg, "MapWidget::setMode( Quorvane::Ui::Resize ) Unhandled switch case");
    f.grid->setMode(Quorvane::Ui::Resize);
    QCOMPARE(modes(spy), QList<int> { Quorvane::Ui::Resize });
    QCOMPARE(f.grid->mode(), Quorvane::Ui::Resize);
    QCOMPARE(f.grid->currentTool()->toolId(), Quorvane::Ui::Draw);
}

void TestMapGridInput::refusingToolAfterPasteStays()
{
    Fixture f;
    // Copying a selection fills the clipboard, which is what lets the first Paste be accepted.
    f.grid->setSelection(QRect(0, 0, 2, 2));
    f.grid->copySelection();
    f.grid->setMode(Quorvane::Ui::Paste);
    QCOMPARE(f.grid->mode(), Quorvane::Ui::Paste);
    // The clipboard empties; Paste chosen again refuses, and with Paste the
    // previous mode it stays current.
    QGuiApplication::clipboard()->clear();
    QSignalSpy spy(f.grid.get(), &MapGrid::modeChanged);
    f.grid->setMode(Quorvane::Ui::Paste);
    QCOMPARE(f.grid->mode(), Quorvane::Ui::Paste);
    QCOMPARE(f.grid->currentTool()->toolId(), Quorvane::Ui::Paste);
    QVERIFY(spy.isEmpty());
}

void TestMapGridInput::shiftPress_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("emitted");

    // The spy covers both the key press and the mouse press, so starting in Draw reports Select
    // twice and starting in Select reports it once.
    QTest::newRow("in draw") << int(Quorvane::Ui::Draw)
                             << QList<int> { Quorvane::Ui::Select, Quorvane::Ui::Select };
    QTest::newRow("in select") << int(Quorvane::Ui::Select) << QList<int> { Quorvane::Ui::Select };
}

void TestMapGridInput::shiftPress()
{
    QFETCH(int, start);
    QFETCH(QList<int>, emitted);

    auto f = shownFixture();
    QVERIFY(f);
    f->grid->setMode(ToolButton(start));
    QSignalSpy spy(f->grid.get(), &MapGrid::modeChanged);
    QTest::keyPress(f->grid.get(), Qt::Key_Shift, Qt::ShiftModifier);
    QTest::mousePress(f->grid.get(), Qt::LeftButton, Qt::ShiftModifier, f->centre(QPoint(1, 1)));
    QCOMPARE(modes(spy), emitted);
    QCOMPARE(f->grid->mode(), Quorvane::Ui::Select);
    // The press reached no tool: the selection starts on the next move.
    QVERIFY(f->grid->selection().isEmpty());
    // The selection still starts from the pressed cell (1, 1), although that press was not passed
    // on to a tool.
    QTest::mouseMove(f->grid.get(), f->centre(QPoint(3, 2)));
    QTest::mouseRelease(f->grid.get(), Qt::LeftButton, Qt::ShiftModifier, f->centre(QPoint(3, 2)));
    QTest::keyRelease(f->grid.get(), Qt::Key_Shift);
    // A QRect made from two points includes both, so this is 3 x 2 cells.
    QCOMPARE(f->grid->selection(), QRect(QPoint(1, 1), QPoint(3, 2)));
    QCOMPARE(f->stack.count(), 0);
}

void TestMapGridInput::middlePick_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QPoint>("cell");

    // The 10 x 8 map lies at (160, 112) in the grid, 32 pixels a cell.
    QTest::newRow("inside") << QPoint(160 + 4 * 32 + 3, 112 + 5 * 32 + 30) << QPoint(4, 5);
    // x 150 is 10 pixels left of the map's edge at 160 and still counts as column 0. x 120 is 40
    // pixels away, more than a cell, and hits no cell.
    QTest::newRow("a few pixels left of the map") << QPoint(150, 112 + 2 * 32) << QPoint(0, 2);
    QTest::newRow("a cell left of the map") << QPoint(120, 112 + 2 * 32) << QPoint(-1, -1);
    QTest::newRow("below the map") << QPoint(300, 470) << QPoint(-1, -1);
}

void TestMapGridInput::middlePick()
{
    QFETCH(QPoint, position);
    QFETCH(QPoint, cell);

    auto f = shownFixture();
    QVERIFY(f);
    f->grid->setMode(Quorvane::Ui::Select);
    // Gives the reactivated Select tool something to clear, which the end of the test looks for.
    f->grid->setSelection(QRect(0, 0, 2, 2));
    QSignalSpy picked(f->grid.get(), &MapGrid::tilePicked);
    QTest::mouseClick(f->grid.get(), Qt::MiddleButton, Qt::NoModifier, position);
    QCOMPARE(picked.size(), 1);
    const TileMap::TileData data = picked.first().at(0).value<TileMap::TileData>();
    // A pick off the map still emits the signal once, with default tile data and the number 0.
    QCOMPARE(data, cell.x() >= 0 ? MapTest::fixtureCell(cell.x(), cell.y(), f->tiles) : TileMap::TileData());
    // The number of the tile the cell shows.
    QCOMPARE(picked.first().at(1).toInt(),
             cell.x() >= 0 ? MapTest::fixtureNumber(cell.x(), cell.y(), 16) : 0);
    // The tool of the press is activated again (Select clears its selection).
    QCOMPARE(f->grid->mode(), Quorvane::Ui::Select);
    QVERIFY(f->grid->selection().isEmpty());
    QCOMPARE(f->stack.count(), 0);
}

void TestMapGridInput::releaseClosesOpenEdits()
{
    auto f = shownFixture();
    QVERIFY(f);
    // The Select tool closes nothing; an edit opened under it is closed by
    // the release as one step "Edit".
    f->grid->setMode(Quorvane::Ui::Select);
    QTest::mousePress(f->grid.get(), Qt::LeftButton, Qt::NoModifier, f->centre(QPoint(1, 1)));
    // Opened three deep, so the release has to close all levels, not just one.
    f->grid->beginEdit();
    f->grid->beginEdit();
    f->grid->beginEdit();
    TileMap::TileData cell;
    f->layer()->setCell(QPoint(2, 2), f->layer()->withTile(cell, 15));
    QTest::mouseRelease(f->grid.get(), Qt::LeftButton, Qt::NoModifier, f->centre(QPoint(1, 1)));
    QCOMPARE(MapTest::texts(f->stack), QStringList { "Edit" });
    QCOMPARE(f->grid->editDepth(), 0);
}

void TestMapGridInput::dragOffTheMap()
{
    auto f = shownFixture();
    QVERIFY(f);
    f->grid->setCurrentTileIndex(12);
    // From cell (8, 3) right, off the map's right edge at x 480.
    QTest::mousePress(f->grid.get(), Qt::LeftButton, Qt::NoModifier, f->centre(QPoint(8, 3)));
    QTest::mouseMove(f->grid.get(), f->centre(QPoint(9, 3)));
    // y is 3 * 32 + 120 = 216, inside row 3, which spans 208 to 239. The pointer leaves the map
    // sideways only, 20 pixels past the edge.
    QTest::mouseMove(f->grid.get(), QPoint(500, 3 * 32 + 120));
    QCOMPARE(f->grid->hoverCell(), QPoint(-1, -1));
    QTest::mouseMove(f->grid.get(), QPoint(600, 3 * 32 + 120));
    QTest::mouseRelease(f->grid.get(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 3 * 32 + 120));
    // The stroke is closed as a single step even though the button is released off the map.
    QCOMPARE(MapTest::texts(f->stack), QStringList { "Paint" });
    QCOMPARE(f->grid->editDepth(), 0);
    int painted = 0;
    // Compares the whole layer with the fixture's starting content, so a stray cell painted
    // anywhere would be counted too. The two expected are (8, 3) and (9, 3).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            painted += f->layer()->tiles().at(y).at(x) != MapTest::fixtureCell(x, y, f->tiles) ? 1 : 0;
    QCOMPARE(painted, 2);
    QCOMPARE(f->layer()->numberAt(9, 3), 12);
}

void TestMapGridInput::wheel_data()
{
    // In all rows but the start of a fitted one, a cell is 8 pixels times the zoom: zoom 5 gives
    // 40, zoom 3 gives 24.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("fitted");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("cellSize");
    QTest::addColumn<QPoint>("scroll");

    // A 100 x 50 map at zoom 4 scrolled to (5, 5).
    QTest::newRow("up scrolls a row up") << 0 << 120 << false << 4 << 32 << QPoint(5, 4);
    QTest::newRow("down scrolls a row down") << 0 << -120 << false << 4 << 32 << QPoint(5, 6);
    // 960 is eight notches of 120 in one event, yet the map moves a single row.
    QTest::newRow("a long turn is one step") << 0 << -960 << false << 4 << 32 << QPoint(5, 6);
    QTest::newRow("shift up scrolls left")
        << int(Qt::ShiftModifier) << 120 << false << 4 << 32 << QPoint(4, 5);
    QTest::newRow("shift down scrolls right")
        << int(Qt::ShiftModifier) << -120 << false << 4 << 32 << QPoint(6, 5);
    QTest::newRow("ctrl up zooms in") << int(Qt::ControlModifier) << 120 << false << 5 << 40 << QPoint(5, 5);
    // Zoom 8 is the upper limit here: the grid starts there and stays there.
    QTest::newRow("ctrl up at zoom 8") << int(Qt::ControlModifier) << 120 << false << 8 << 64 << QPoint(5, 5);
    QTest::newRow("ctrl down zooms out")
        << int(Qt::ControlModifier) << -120 << false << 3 << 24 << QPoint(5, 5);
    QTest::newRow("ctrl wins over shift")
        << int(Qt::ControlModifier | Qt::ShiftModifier) << 120 << false << 5 << 40 << QPoint(5, 5);
    // The fitted cell of 6 pixels matches no zoom step. Zooming in goes to zoom 2, and zooming out
    // to zoom 1, although its 8 pixels are larger than the fitted cell.
    QTest::newRow("ctrl up after a fit")
        << int(Qt::ControlModifier) << 120 << true << 2 << 16 << QPoint(5, 5);
    QTest::newRow("ctrl down after a fit")
        << int(Qt::ControlModifier) << -120 << true << 1 << 8 << QPoint(5, 5);
}

void TestMapGridInput::wheel()
{
    QFETCH(int, modifiers);
    QFETCH(int, delta);
    QFETCH(bool, fitted);
    QFETCH(int, zoom);
    QFETCH(int, cellSize);
    QFETCH(QPoint, scroll);

    auto f = shownFixture(QSize(100, 50));
    QVERIFY(f);
    // The expected zoom also picks the starting zoom: the row that ends at 8 must begin at 8.
    if (zoom == 8 && !fitted)
        f->grid->setZoom(8);
    f->grid->setHorizontalScrollPosition(5);
    f->grid->setVerticalScrollPosition(5);
    if (fitted) {
        f->grid->fitTo();
        // 640 / 100 allows 6 whole pixels a cell across and 480 / 50 allows 9 down; the smaller
        // one makes the whole map fit.
        QCOMPARE(f->grid->metrics().cellSize, 6);
    }
    const Qt::KeyboardModifiers held(modifiers);
    // turnWheel() is given no modifiers, so the keys are pressed for real and the application's
    // own modifier state is checked before the wheel turns.
    if (held & Qt::ControlModifier)
        QTest::keyPress(f->grid.get(), Qt::Key_Control, held);
    if (held & Qt::ShiftModifier)
        QTest::keyPress(f->grid.get(), Qt::Key_Shift, held);
    QCOMPARE(QGuiApplication::keyboardModifiers(), held);
    MapTest::turnWheel(f->grid.get(), delta);
    // Released before the results are compared, since a failing QCOMPARE returns at once and would
    // leave the key held for the next row.
    if (held & Qt::ShiftModifier)
        QTest::keyRelease(f->grid.get(), Qt::Key_Shift, held & ~Qt::ShiftModifier);
    if (held & Qt::ControlModifier)
        QTest::keyRelease(f->grid.get(), Qt::Key_Control, Qt::NoModifier);
    QCOMPARE(f->grid->metrics().zoom, zoom);
    QCOMPARE(f->grid->metrics().cellSize, cellSize);
    QCOMPARE(f->grid->metrics().scrollPosition, scroll);
}

void TestMapGridInput::leaveClearsTheHoverCell()
{
    auto f = shownFixture();
    QVERIFY(f);
    QTest::mouseMove(f->grid.get(), f->centre(QPoint(2, 2)));
    QCOMPARE(f->grid->hoverCell(), QPoint(2, 2));
    // Sent directly to the widget and handled before sendEvent() returns, so the result can be
    // read at once. The event stays owned by this function.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f->grid.get(), &leave);
    QCOMPARE(f->grid->hoverCell(), QPoint(-1, -1));
}

void TestMapGridInput::selectedSpriteClearedByModes()
{
    Fixture f;
    f.addSprite(0, 0);
    f.grid->setSelectedSprite(0);
    QSignalSpy spy(f.grid.get(), &MapGrid::selectedSpriteChanged);
    f.grid->setMode(Quorvane::Ui::Select);
    QCOMPARE(f.grid->selectedSprite(), -1);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toInt(), -1);
    // Nothing is selected any more, so this second mode change must not report -1 again.
    f.grid->setMode(Quorvane::Ui::Draw);
    QCOMPARE(spy.size(), 1);
}

// The macro supplies main() with a QApplication. The .moc file is included after it because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMapGridInput)
#include "tst_mapgridinput.moc"
#include "widgets/quorvaneui.h"
