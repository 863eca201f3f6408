/*
 * Drives a map view through its own widgets, tool buttons, keys and mouse, and compares the map,
 * undo stack and labels with what the action should leave. Most tests get a view from shownView(),
 * which builds a fixture, hands its map to the view's parts through bind() and waits until the
 * window is exposed. Tests place sprites and blocks, clear the undo stack where setup has filled
 * it, act, and then read the names of the steps left on the stack. The test for the tab text and
 * part of the one for a new view use views that are not shown. Views share nothing between tests
 * except the system clipboard, which is emptied after every test.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "common/hangdeadline.h"
#include "common/modalanswerer.h"
#include "common/scrollhandle.h"
#include "mapeditor/gridmetrics.h"
#include "mapeditor/maptool.h"
#include "mapeditor/support/mapfixture.h"
#include "mapeditor/toolbar.h"
#include "mapeditor/view.h"
#include "model/animatedblocks.h"
#include "model/palette.h"
#include "model/spritebank.h"
#include "model/tileset.h"

using MapEditor::View;
using MapTest::Fixture;
using Quorvane::Ui::ToolButton;

namespace {

// A map view bound to the fixture's map as the document controller binds it.
struct Shown
{
    explicit Shown(QSize mapSize)
        : f(mapSize)
    { }
    // Declared before the view, so it is destroyed after it: the map and undo stack still exist
    // while the view is torn down.
    Fixture f;
    View view;
};

// Hands the same map to the view, its grid and its animator, and the fixture's stack to the grid,
// so that an edit made through one part shows in the others. The map must have its final flags and
// size by now, since the indexes, the grid flag and the size text are read here once.
void bind(View& view, Fixture& f)
{
    view._map = f.map;
    view._mapGrid.setMap(f.map);
    view._mapGrid.setUndoStack(&f.stack);
    view._animator.setMap(f.map);
    view._mapGrid.setTransparencyIndex(f.map->tileTransparencyIndex);
    view._mapGrid.setBackgroundTileIndex(f.map->backgroundTileIndex);
    // Passes the map's flag on through the button; newViewState checks that the grid ends up with
    // the same value.
    view._toolPalette.setActionChecked(Quorvane::Ui::Grid, f.map->gridVisible);
    view.updateSizeLabel();
}

// Returns null when the window is not exposed in time, so callers check the pointer before using
// it. The view is activated and focused because several tests send it keys.
std::unique_ptr<Shown> shownView(QSize mapSize = QSize(10, 8), bool gridFlag = false)
{
    auto s = std::make_unique<Shown>(mapSize);
    // Set before bind(), which reads the flag to set the Grid button.
    s->f.map->gridVisible = gridFlag;
    bind(s->view, s->f);
    s->view.resize(800, 600);
    s->view.show();
    if (!QTest::qWaitForWindowExposed(&s->view))
        return nullptr;
    s->view.activateWindow();
    s->view.setFocus();
    // The platform drops a move to where the pointer already is.
    QTest::mouseMove(&s->view._mapGrid, QPoint(1, 1));
    return s;
}

// Presses the real button, so the path from the tool column to the view is tested too. A failed
// QVERIFY here returns from this helper alone; the calling test goes on, although it is marked as
// failed.
void click(View& view, ToolButton id)
{
    QToolButton* button = view._toolPalette.button(id);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Widget position of the middle of a cell, from the grid's metrics at the moment of the call: with
// a cell size of 16 it adds (8, 8) to the cell's corner. A point worked out before a zoom or
// scroll no longer fits afterwards.
QPoint cellCentre(const View& view, const QPoint& cell)
{
    const MapEditor::GridMetrics& m = view._mapGrid.metrics();
    return m.cellToWidget(cell) + QPoint(m.cellSize / 2, m.cellSize / 2);
}

// A bank whose two sprites are filled, given to the view's grid.
QPointer<SpriteBank> makeBank(Shown& s)
{
    // The QPointer does not own the bank; it turns null if the bank is deleted.
    QPointer<SpriteBank> bank
        = s.f.project->createSpriteBank(Quorvane::EightBit, QStringLiteral("bank"), s.f.palette->id());
    for (int value : { 200, 17 }) {
        bank->addSprite();
        QImage image(16, 16, QImage::Format_Indexed8);
        image.setColorTable(s.f.palette->colourTable());
        image.fill(uint(value));
        // The sprite just added is the last one, so its index is the count less one.
        bank->setImage(bank->spriteCount() - 1, image);
    }
    s.view._mapGrid.setSpriteBanks({ bank });
    return bank;
}

// Appends straight to the map's list and leaves no undo step, so the stack shows just what the
// view did. The position is in map pixels, and the order of the calls fixes the sprite's index:
// the first one placed is 0.
void placeSprite(Shown& s, const SpriteBank* bank, const QPoint& pixel, const QString& name)
{
    Map::PlacedSprite record;
    record.bank = bank->id();
    record.x = pixel.x();
    record.y = pixel.y();
    record.name = name;
    s.f.map->sprites().append(record);
}

// Sprite names in list order, so that one comparison shows both which sprites are left and whether
// their order was kept.
QStringList names(const Map& map)
{
    QStringList result;
    for (const Map::PlacedSprite& sprite : map.sprites())
        result.append(sprite.name);
    return result;
}

// States that probe() can read. The data table of switchButtons carries them as int, and the test
// casts them back.
enum Probe { GridFlag, Rotate, Flip, Mirror, ViewPort, Animating };

// Reads a switch from where it takes effect, the grid or the animator, and not from the button, so
// a button that is checked without doing anything is noticed.
bool probe(const Shown& s, Probe which)
{
    const MapEditor::MapGrid& g = s.view._mapGrid;
    switch (which) {
    case GridFlag:
        return g.gridVisible();
    case Rotate:
        return g.currentTileData(true).rotate;
    case Flip:
        return g.currentTileData(true).flip;
    case Mirror:
        return g.currentTileData(true).mirror;
    case ViewPort:
        // True only if the grid has also taken over the size held by the view; an enabled view
        // port of another size counts as off.
        return g.metrics().viewPortEnabled && g.metrics().viewPortSize == s.view._viewPortSize;
    case Animating:
        return s.view._animator.timer().isActive();
    }
    return false;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row and reads its values with
// QFETCH.
class TestMapView : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void signalsAndSlotsInOrder();
    void newViewState_data();
    void newViewState();
    void shortViewScrollsItsToolColumn();
    void modeButtons_data();
    void modeButtons();
    void switchButtons_data();
    void switchButtons();
    void zoomAndFit();
    void moveButtons_data();
    void moveButtons();
    void scrollHandlesShowTheView();
    void deletePreference_data();
    void deletePreference();
    void deleteStaleBlockClears();
    void deleteWaitsForRelease();
    void escapeClosesPopoverFirst();
    void popoverEditsClickedSprite();
    void editTarget();
    void rowAndColumnButtons_data();
    void rowAndColumnButtons();
    void removalRefusedOnOneColumn();
    void sizeLabelFollowsUndo_data();
    void sizeLabelFollowsUndo();
    void clickWhileAnimatingLeavesNoStep_data();
    void clickWhileAnimatingLeavesNoStep();
    void hideAndShowPauseOnlyRunning_data();
    void hideAndShowPauseOnlyRunning();
    void pickedTileSetsBrushButtons_data();
    void pickedTileSetsBrushButtons();
    void resetOffsetsIsOneStep();
    void resetOffsetsWithoutChange();
    void toolBarLoadedSilently();
    void tabTextFollows();
    void resizeFlow();
    void exportFlow_data();
    void exportFlow();
};

// Qt Test calls this after every test function and every data row. The clipboard is shared by the
// whole application, so cells copied by editTarget would otherwise still be there for the next
// test.
void TestMapView::cleanup()
{
    QApplication::clipboard()->clear();
}

// The shell connects to the view by these signatures.
void TestMapView::signalsAndSlotsInOrder()
{
    const QMetaObject& meta = View::staticMetaObject;
    QStringList methods;
    // Starting at methodOffset() leaves out what View inherits. moc lists signals before slots and
    // keeps the order of declaration within both groups, so moving a declaration in View changes
    // this list as much as renaming it does.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods.append(QString::fromLatin1(meta.method(i).methodSignature()));
    // toolPaletteClicked stands here with and without its bool; resizeFlow and exportFlow invoke
    // the form with one argument by name.
    const QStringList expected {
        "exportTileMap(QString,QUuid)",
        "exportTiles(QString,QUuid)",
        "exportTilePalette(QString,QUuid)",
        "tilePicked(int)",
        "createMapFromSelection(QUuid,QSize)",
        "placeAnimModeEnabled()",
        "placeSpriteModeEnabled()",
        "setTileIndex(int)",
        "setMapObject(QPointer<TileAnimation>)",
        "setSpriteAnimation(QPointer<SpriteAnim>)",
        "setSingleSprite(QUuid,int)",
        "toolPaletteClicked(Quorvane::Ui::ToolButton,bool)",
        "toolPaletteClicked(Quorvane::Ui::ToolButton)",
        "updateScrollValues(int,int)",
        "updateScrollBars(QPoint)",
        "setSelectedTile(TileMap::TileData,int)",
        "addRow(Quorvane::Position)",
        "addColumn(Quorvane::Position)",
        "removeRow(Quorvane::Position)",
        "removeColumn(Quorvane::Position)",
        "updateTabText(QString)",
        "resizeMap()",
    };
    QCOMPARE(methods, expected);
    // The first seven entries, up to placeSpriteModeEnabled(), must be signals; setTileIndex(int)
    // is the first one after them.
    for (int i = 0; i < 7; ++i)
        QCOMPARE(meta.method(meta.methodOffset() + i).methodType(), QMetaMethod::Signal);
}

void TestMapView::newViewState_data()
{
    QTest::addColumn<bool>("gridFlag");
    QTest::newRow("grid off") << false;
    QTest::newRow("grid on") << true;
}

void TestMapView::newViewState()
{
    QFETCH(bool, gridFlag);
    // Not bound to a map, so these are the defaults of the view itself: drawing, grid off, and an
    // animation clock that is set to 20 ms but not started.
    View fresh;
    QVERIFY(fresh._toolPalette.action(Quorvane::Ui::Draw)->isChecked());
    QVERIFY(!fresh._toolPalette.action(Quorvane::Ui::Grid)->isChecked());
    QCOMPARE(fresh._mapGrid.mode(), Quorvane::Ui::Draw);
    QVERIFY(!fresh._animator.timer().isActive());
    QCOMPARE(fresh._animator.timer().interval(), 20);

    auto s = shownView(QSize(10, 8), gridFlag);
    QVERIFY(s);
    // The flag must arrive in the button and the grid, and setting the button must not write a
    // different value back into the map.
    QCOMPARE(s->view._toolPalette.action(Quorvane::Ui::Grid)->isChecked(), gridFlag);
    QCOMPARE(s->view._mapGrid.gridVisible(), gridFlag);
    QCOMPARE(s->f.map->gridVisible, gridFlag);
}

// Resizes one view from tall to short and back, since the width the tool column gains for its
// scroll bar has to go away again.
void TestMapView::shortViewScrollsItsToolColumn()
{
    auto s = shownView();
    QVERIFY(s);
    // The view asks for far less height than its column of buttons.
    const int columnHeight = s->view._toolPalette.sizeHint().height();
    QVERIFY2(s->view.minimumSizeHint().height() < columnHeight / 2,
             qPrintable(QString::number(s->view.minimumSizeHint().height())));
    // A scroll area puts its widget inside a viewport, so the palette's grandparent is the scroll
    // area itself.
    auto* column = qobject_cast<QScrollArea*>(s->view._toolPalette.parentWidget()->parentWidget());
    QVERIFY(column);
    s->view.resize(800, 900);
    // Layout and scroll bar changes arrive through the event loop, so these conditions are retried
    // instead of checked once.
    QTRY_VERIFY(!column->verticalScrollBar()->isVisible());
    QTRY_COMPARE(column->width(), s->view._toolPalette.width());

    // Short: the column scrolls and widens by its bar, so that every button
    // stays whole and can be reached.
    s->view.resize(800, 300);
    QTRY_VERIFY(column->verticalScrollBar()->isVisible());
    // The viewport is compared here, not the column: the bar takes its width out of the column,
    // and the buttons are cut off unless the column grows by as much.
    QTRY_COMPARE(column->viewport()->width(), s->view._toolPalette.width());
    QToolButton* last = s->view._toolPalette.button(Quorvane::Ui::PaintPalette);
    QVERIFY(last);
    column->ensureWidgetVisible(last);
    // Button rectangle in viewport coordinates. contains() demands the whole rectangle, so a
    // button that is partly cut off fails.
    const QRect shown = QRect(last->mapTo(column->viewport(), QPoint()), last->size());
    QVERIFY(column->viewport()->rect().contains(shown));

    s->view.resize(800, 900);
    QTRY_VERIFY(!column->verticalScrollBar()->isVisible());
    QTRY_COMPARE(column->width(), s->view._toolPalette.width());
}

void TestMapView::modeButtons_data()
{
    QTest::addColumn<ToolButton>("tool");
    QTest::newRow("select") << Quorvane::Ui::Select;
    QTest::newRow("pick") << Quorvane::Ui::Pick;
    QTest::newRow("place animations") << Quorvane::Ui::PlaceAnim;
    QTest::newRow("place sprites") << Quorvane::Ui::PlaceSprite;
}

// A mode button must set the grid's mode and its own checked state, and the two placing modes must
// also announce themselves once. Both signals are counted in every row, so select and pick must
// emit neither.
void TestMapView::modeButtons()
{
    QFETCH(ToolButton, tool);
    auto s = shownView();
    QVERIFY(s);
    QSignalSpy anim(&s->view, &View::placeAnimModeEnabled);
    QSignalSpy sprite(&s->view, &View::placeSpriteModeEnabled);

    click(s->view, tool);
    QCOMPARE(s->view._mapGrid.mode(), tool);
    QVERIFY(s->view._toolPalette.action(tool)->isChecked());
    QCOMPARE(anim.count(), tool == Quorvane::Ui::PlaceAnim ? 1 : 0);
    QCOMPARE(sprite.count(), tool == Quorvane::Ui::PlaceSprite ? 1 : 0);

    // Clicking Draw must lead back from whichever mode the row chose.
    click(s->view, Quorvane::Ui::Draw);
    QCOMPARE(s->view._mapGrid.mode(), Quorvane::Ui::Draw);
    QVERIFY(s->view._toolPalette.action(Quorvane::Ui::Draw)->isChecked());
}

void TestMapView::switchButtons_data()
{
    QTest::addColumn<ToolButton>("tool");
    QTest::addColumn<int>("probe");
    QTest::newRow("grid") << Quorvane::Ui::Grid << int(GridFlag);
    QTest::newRow("rotated") << Quorvane::Ui::RotateCW << int(Rotate);
    QTest::newRow("flipped") << Quorvane::Ui::Flip << int(Flip);
    QTest::newRow("mirrored") << Quorvane::Ui::Mirror << int(Mirror);
    QTest::newRow("view port") << Quorvane::Ui::ToggleViewport << int(ViewPort);
    QTest::newRow("play") << Quorvane::Ui::AnimPlay << int(Animating);
}

// Clicks the same button twice and expects the state to go on and then off again, with no undo
// step, because these switches do not edit the map.
void TestMapView::switchButtons()
{
    QFETCH(ToolButton, tool);
    QFETCH(int, probe);
    auto s = shownView(QSize(60, 50));
    QVERIFY(s);
    // Set before the click, so the grid can match this size only if the view passes it on.
    s->view._viewPortSize = QSize(12, 9);
    // The leading :: is needed because QFETCH declares a local variable named probe, which hides
    // the function.
    QVERIFY(!::probe(*s, Probe(probe)));
    click(s->view, tool);
    QVERIFY(::probe(*s, Probe(probe)));
    // Checked for every button: Grid must write its state to the map, and the others must not make
    // the map and the grid disagree.
    QCOMPARE(s->f.map->gridVisible, s->view._mapGrid.gridVisible());
    click(s->view, tool);
    QVERIFY(!::probe(*s, Probe(probe)));
    QCOMPARE(s->f.map->gridVisible, s->view._mapGrid.gridVisible());
    QCOMPARE(s->f.stack.count(), 0);
}

// One step in and two steps out end one below the start, so the opening zoom needs a free step on
// both sides.
void TestMapView::zoomAndFit()
{
    auto s = shownView(QSize(60, 50));
    QVERIFY(s);
    const MapEditor::MapGrid& g = s->view._mapGrid;
    const int zoom = g.metrics().zoom;
    click(s->view, Quorvane::Ui::ZoomIn);
    QCOMPARE(g.metrics().zoom, zoom + 1);
    click(s->view, Quorvane::Ui::ZoomOut);
    click(s->view, Quorvane::Ui::ZoomOut);
    QCOMPARE(g.metrics().zoom, zoom - 1);

    click(s->view, Quorvane::Ui::ExpandToFit);
    // Works out the expected cell size from a copy of the metrics with zoom 1, using the map's 60
    // by 50 cells and the grid's widget size. The zoom is compared separately, because the copy
    // would hide a wrong one.
    MapEditor::GridMetrics fitted = g.metrics();
    fitted.zoom = 1;
    QCOMPARE(g.metrics().zoom, 1);
    QCOMPARE(g.metrics().cellSize, MapEditor::fitCellSize(fitted, QSize(60, 50), g.size()));
}

void TestMapView::moveButtons_data()
{
    QTest::addColumn<ToolButton>("tool");
    QTest::addColumn<QPoint>("step");
    QTest::newRow("up") << Quorvane::Ui::MoveUp << QPoint(0, -1);
    QTest::newRow("down") << Quorvane::Ui::MoveDown << QPoint(0, 1);
    QTest::newRow("left") << Quorvane::Ui::MoveLeft << QPoint(-1, 0);
    QTest::newRow("right") << Quorvane::Ui::MoveRight << QPoint(1, 0);
}

void TestMapView::moveButtons()
{
    QFETCH(ToolButton, tool);
    QFETCH(QPoint, step);
    auto s = shownView(QSize(200, 200));
    QVERIFY(s);
    View& v = s->view;
    // Starting at 10 leaves room in all four directions. The comparison below shows that moving
    // the bars has scrolled the grid as well.
    v._horizontalScrollBar._scrollBar->setValue(10);
    v._verticalScrollBar._scrollBar->setValue(10);
    const QPoint start = v._mapGrid.metrics().scrollPosition;
    QCOMPARE(start, QPoint(10, 10));

    click(v, tool);
    const QPoint moved = v._mapGrid.metrics().scrollPosition;
    QCOMPARE(moved, start + step);
    // The other direction: a button that scrolls the grid must move the bars with it. With "up",
    // both sides go from (10, 10) to (10, 9).
    QCOMPARE(v._horizontalScrollBar._scrollBar->value(), moved.x());
    QCOMPARE(v._verticalScrollBar._scrollBar->value(), moved.y());
}

// At every zoom each scroll bar's handle is as long over its track as the
// cells in view are over the map, placed where they lie: at the end of the
// track the last rows or columns are in view.
void TestMapView::scrollHandlesShowTheView()
{
    auto s = shownView(QSize(150, 110));
    QVERIFY(s);
    View& v = s->view;
    MapEditor::MapGrid& grid = v._mapGrid;
    // Returns an empty string when both bars are right, otherwise what is wrong with the first bad
    // one. The loop below retries it, because the bars may settle late after a zoom.
    const auto barsShowTheView = [&]() -> QString {
        for (QScrollBar* bar :
             { v._horizontalScrollBar._scrollBar.data(), v._verticalScrollBar._scrollBar.data() }) {
            const bool rows = bar->orientation() == Qt::Vertical;
            const MapEditor::GridMetrics& m = grid.metrics();
            const int whole = rows ? 110 : 150;
            // Whole cells in view; the division drops a cell that is cut off at the edge. A map
            // area 500 pixels high with cells of 16 gives 31 rows, not 31 and a quarter.
            const int inView = (rows ? m.mapRect.height() : m.mapRect.width()) / m.cellSize;
            // Counts as a failure: a bar with nothing to scroll has no handle to measure, so the
            // map has to stay larger than the view at every zoom.
            if (inView >= whole)
                return QStringLiteral("the whole map is in view");
            // The scroll position goes in as a callback, so that it can be read again during the
            // check instead of being fixed beforehand.
            const QString wrong = ScrollHandle::walk(
                bar, [&] { return rows ? m.scrollPosition.y() : m.scrollPosition.x(); }, inView, whole);
            if (!wrong.isEmpty())
                return wrong;
        }
        return QString();
    };
    for (int zoom = MapEditor::GridMetrics::MinZoom; zoom <= MapEditor::GridMetrics::MaxZoom; ++zoom) {
        grid.setZoom(zoom);
        QString failure;
        // The condition stores its result in failure, so the message names the last thing that was
        // wrong, together with the zoom.
        QTRY_VERIFY2_WITH_TIMEOUT((failure = barsShowTheView()).isEmpty(),
                                  qPrintable(QStringLiteral("zoom %1: %2").arg(zoom).arg(failure)),
                                  HangDeadline::Milliseconds);
    }
}

// What Delete acts on when several things qualify: a hovered sprite or block comes before the
// selection, and the selection comes last. The reported column lists the values
// selectedSpriteChanged must carry, and an empty step means nothing may reach the undo stack.
void TestMapView::deletePreference_data()
{
    QTest::addColumn<QString>("hover");
    QTest::addColumn<int>("selectedSprite");
    QTest::addColumn<bool>("withSelection");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QList<int>>("reported");
    QTest::addColumn<QStringList>("spritesLeft");

    const QStringList all { "a", "b", "c" };
    QTest::newRow("hovered sprite is the selected one")
        << "sprite b" << 1 << true << "Delete Sprite" << QList<int> { -1 } << QStringList { "a", "c" };
    // Removing index 0 moves the selected sprite c from 2 to 1, so the selection must be reported
    // as 1 to stay on the same sprite.
    QTest::newRow("hovered sprite before the selected one")
        << "sprite a" << 2 << false << "Delete Sprite" << QList<int> { 1 } << QStringList { "b", "c" };
    // Sprite a at index 0 is not moved by removing index 2, so no change may be reported.
    QTest::newRow("hovered sprite after the selected one")
        << "sprite c" << 0 << false << "Delete Sprite" << QList<int> {} << QStringList { "a", "b" };
    QTest::newRow("hovered block") << "block" << -1 << true << "Remove Animation" << QList<int> {} << all;
    QTest::newRow("a selection") << "nothing" << -1 << true << "Clear" << QList<int> {} << all;
    QTest::newRow("nothing") << "nothing" << -1 << false << QString() << QList<int> {} << all;
}

// Lays out three sprites and a block, brings the pointer and selections into the state the row
// asks for, and presses Delete once. The result is read from the stack, the signals, the sprite
// list and both tile layers, and one undo must then restore the sprites and the tile layer.
void TestMapView::deletePreference()
{
    QFETCH(QString, hover);
    QFETCH(int, selectedSprite);
    QFETCH(bool, withSelection);
    QFETCH(QString, step);
    QFETCH(QList<int>, reported);
    QFETCH(QStringList, spritesLeft);

    auto s = shownView();
    QVERIFY(s);
    View& v = s->view;
    MapEditor::MapGrid& g = v._mapGrid;
    const QPointer<SpriteBank> bank = makeBank(*s);
    // Three sprites in cells (1, 1), (4, 1) and (7, 1), apart from the block
    // at cell (3, 5).
    placeSprite(*s, bank, QPoint(8, 8), QStringLiteral("a"));
    placeSprite(*s, bank, QPoint(32, 8), QStringLiteral("b"));
    placeSprite(*s, bank, QPoint(56, 8), QStringLiteral("c"));
    const QPointer<TileAnimation> block = s->f.makeBlock(QSize(2, 2));
    v.setMapObject(block);
    QTest::mouseClick(&g, Qt::LeftButton, {}, cellCentre(v, QPoint(3, 5)));
    // Placing the block went through the grid; without this its step would stand in front of the
    // one from Delete.
    s->f.stack.clear();
    const TileMap::Rows objectsBefore = s->f.objects()->tiles();
    // Covers columns 3 and 4 in rows 5 and 6.
    const QRect blockArea(3, 5, 2, 2);
    QVERIFY(s->f.map->animatedBlocks()->find(blockArea));

    const TileMap::Rows tilesBefore = s->f.layer()->tiles();

    click(v, Quorvane::Ui::PlaceSprite);
    g.setSelectedSprite(selectedSprite);
    // Each point lies 4 pixels inside its sprite's corner: b starts at (32, 8) and is 16 pixels
    // wide, so (36, 12) is on it.
    const QHash<QString, QPoint> targets { { "sprite a", QPoint(12, 12) },
                                           { "sprite b", QPoint(36, 12) },
                                           { "sprite c", QPoint(60, 12) } };
    if (hover == "block") {
        click(v, Quorvane::Ui::Draw);
        // The far corner of the block, so it must be found from any of its cells and not just from
        // its origin.
        QTest::mouseMove(&g, cellCentre(v, QPoint(4, 6)));
    } else if (targets.contains(hover)) {
        QTest::mouseMove(&g, g.metrics().mapPixelToWidget(targets.value(hover)));
    } else {
        click(v, Quorvane::Ui::Draw);
        // Cell (9, 0) is clear of the sprites, the block and the selected area.
        QTest::mouseMove(&g, cellCentre(v, QPoint(9, 0)));
    }
    // Set again because the click on Draw came after the first call.
    if (hover == "nothing" || hover == "block")
        g.setSelectedSprite(selectedSprite);

    // Columns 0 and 1 of rows 6 and 7, clear of the block, so that clearing the selection and
    // removing the block cannot be mistaken for each other.
    if (withSelection)
        g.setSelection(QRect(0, 6, 2, 2));
    // Created after the setup, so it records just the changes that Delete causes.
    QSignalSpy selected(&g, &MapEditor::MapGrid::selectedSpriteChanged);
    v.setFocus();
    QTest::keyClick(&v, Qt::Key_Delete);

    QCOMPARE(MapTest::texts(s->f.stack), step.isEmpty() ? QStringList() : QStringList { step });
    QList<int> got;
    for (const QList<QVariant>& arguments : selected)
        got.append(arguments.at(0).toInt());
    QCOMPARE(got, reported);
    QCOMPARE(names(*s->f.map), spritesLeft);
    if (step == "Remove Animation") {
        QVERIFY(!s->f.map->animatedBlocks()->find(blockArea));
        // Opposite corners of the block. Removing the animation must empty its cells in the tile
        // layer as well as in the objects layer.
        for (const QPoint& cell : { QPoint(3, 5), QPoint(4, 6) }) {
            const TileMap::TileData tile = s->f.layer()->tiles().at(cell.y()).at(cell.x());
            const TileMap::TileData object = s->f.objects()->tiles().at(cell.y()).at(cell.x());
            QCOMPARE(s->f.layer()->numberAt(cell.x(), cell.y()), 0);
            QVERIFY(!tile.visible);
            // Nothing placed there any more: empty, as in a new map.
            QCOMPARE(s->f.objects()->numberAt(cell.x(), cell.y()), 0);
            QVERIFY(!object.visible);
        }
    } else {
        // Whatever else Delete did, the block and the objects layer must be as they were.
        QVERIFY(s->f.map->animatedBlocks()->find(blockArea));
        QCOMPARE(s->f.objects()->tiles(), objectsBefore);
    }
    if (step == "Clear") {
        for (int y = 6; y < 8; ++y) {
            for (int x = 0; x < 2; ++x)
                QCOMPARE(s->f.layer()->numberAt(x, y), 0);
        }
    } else if (step != "Remove Animation") {
        // Deleting a sprite, or nothing, must leave the tile layer alone.
        QCOMPARE(s->f.layer()->tiles(), tilesBefore);
    }
    if (!step.isEmpty()) {
        s->f.stack.undo();
        QCOMPARE(names(*s->f.map), QStringList({ "a", "b", "c" }));
        QCOMPARE(s->f.layer()->tiles(), tilesBefore);
    }
}

// The grid remembers the block under the pointer. If that placement is gone by the time Delete
// runs, the action must turn to the selection instead of doing nothing or emptying the block's
// former cells.
void TestMapView::deleteStaleBlockClears()
{
    auto s = shownView();
    QVERIFY(s);
    View& v = s->view;
    MapEditor::MapGrid& g = v._mapGrid;
    v.setMapObject(s->f.makeBlock(QSize(2, 2)));
    QTest::mouseClick(&g, Qt::LeftButton, {}, cellCentre(v, QPoint(3, 5)));
    click(v, Quorvane::Ui::Draw);
    // Makes the grid find the placement before it is removed below.
    QTest::mouseMove(&g, cellCentre(v, QPoint(3, 5)));
    s->f.stack.clear();
    // The placement the pointer found goes away under it.
    s->f.map->animatedBlocks()->remove(QRect(3, 5, 2, 2));
    g.setSelection(QRect(6, 0, 2, 1));

    v.deleteAction()->trigger();
    QCOMPARE(MapTest::texts(s->f.stack), QStringList { "Clear" });
    QCOMPARE(s->f.layer()->numberAt(6, 0), 0);
    // Rows come first, so this is cell (3, 5), the former block's corner. It was outside the
    // selection and must still be visible.
    QVERIFY(s->f.layer()->tiles().at(5).at(3).visible);
}

void TestMapView::deleteWaitsForRelease()
{
    auto s = shownView();
    QVERIFY(s);
    View& v = s->view;
    MapEditor::MapGrid& g = v._mapGrid;
    const QPointer<SpriteBank> bank = makeBank(*s);
    placeSprite(*s, bank, QPoint(8, 8), QStringLiteral("a"));
    placeSprite(*s, bank, QPoint(32, 8), QStringLiteral("b"));
    click(v, Quorvane::Ui::PlaceSprite);
    v.setFocus();

    // Sprite a is dragged; Delete pressed meanwhile must neither remove it
    // nor let the drag move sprite b, which would take its index.
    const QPoint press = g.metrics().mapPixelToWidget(QPoint(12, 12));
    // Map pixel (20, 40) is (8, 28) away from the press at (12, 12).
    const QPoint further = g.metrics().mapPixelToWidget(QPoint(20, 40));
    QTest::mousePress(&g, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(&g, g.metrics().mapPixelToWidget(QPoint(16, 30)));
    QTest::keyClick(&v, Qt::Key_Delete);
    QTest::mouseMove(&g, further);
    QTest::mouseRelease(&g, Qt::LeftButton, Qt::NoModifier, further);

    QCOMPARE(names(*s->f.map), QStringList({ "a", "b" }));
    // The drag moved a by (8, 28), from (8, 8) to (16, 36). Delete pressed halfway must not have
    // cut it short.
    QCOMPARE(QPoint(s->f.map->sprites().at(0).x, s->f.map->sprites().at(0).y), QPoint(16, 36));
    QCOMPARE(QPoint(s->f.map->sprites().at(1).x, s->f.map->sprites().at(1).y), QPoint(32, 8));
    QCOMPARE(MapTest::texts(s->f.stack), QStringList { "Move Sprite" });

    // Once released, Delete removes the hovered sprite as one step.
    QTest::keyClick(&v, Qt::Key_Delete);
    QCOMPARE(names(*s->f.map), QStringList { "b" });
    QCOMPARE(MapTest::texts(s->f.stack), QStringList({ "Move Sprite", "Delete Sprite" }));
}

// Escape works in two stages: the first press closes the popover and nothing else, the second
// leaves the mode. Otherwise closing a popover would also throw away the placing mode.
void TestMapView::escapeClosesPopoverFirst()
{
    auto s = shownView();
    QVERIFY(s);
    View& v = s->view;
    MapEditor::MapGrid& g = v._mapGrid;
    const QPointer<SpriteBank> bank = makeBank(*s);
    placeSprite(*s, bank, QPoint(8, 8), QStringLiteral("a"));
    click(v, Quorvane::Ui::PlaceSprite);

    QTest::mouseClick(&g, Qt::LeftButton, {}, g.metrics().mapPixelToWidget(QPoint(12, 12)));
    QTRY_VERIFY(v.spritePopover().isVisible());
    QCOMPARE(v.spritePopover().properties()->sprite().name, QStringLiteral("a"));

    // The popover has just opened, so the view is made active again and the test waits for the
    // focus before it sends keys.
    v.activateWindow();
    v.setFocus();
    QTRY_VERIFY(v.hasFocus());
    // A visible band shows how far an Escape reached: it must survive the first press and be gone
    // after the second.
    g.rubberBand()->setGeometry(0, 0, 40, 40);
    g.rubberBand()->show();
    QTest::keyClick(&v, Qt::Key_Escape);
    QVERIFY(!v.spritePopover().isVisible());
    QCOMPARE(g.mode(), Quorvane::Ui::PlaceSprite);
    QVERIFY(g.rubberBand()->isVisible());

    QTest::keyClick(&v, Qt::Key_Escape);
    QCOMPARE(g.mode(), Quorvane::Ui::Draw);
    QVERIFY(v._toolPalette.action(Quorvane::Ui::Draw)->isChecked());
    QVERIFY(!g.rubberBand()->isVisible());
}

void TestMapView::popoverEditsClickedSprite()
{
    auto s = shownView();
    QVERIFY(s);
    View& v = s->view;
    MapEditor::MapGrid& g = v._mapGrid;
    const QPointer<SpriteBank> bank = makeBank(*s);
    placeSprite(*s, bank, QPoint(8, 8), QStringLiteral("a"));
    placeSprite(*s, bank, QPoint(40, 24), QStringLiteral("b"));
    click(v, Quorvane::Ui::PlaceSprite);
    // Map pixel (44, 28) is 4 pixels inside b, which starts at (40, 24) and has index 1.
    const QPoint onB = g.metrics().mapPixelToWidget(QPoint(44, 28));
    QTest::mouseClick(&g, Qt::LeftButton, {}, onB);
    QTRY_VERIFY(v.spritePopover().isVisible());
    QCOMPARE(g.selectedSprite(), 1);

    auto* name = v.spritePopover().findChild<QLineEdit*>(QStringLiteral("name"));
    QVERIFY(name);
    name->setText(QStringLiteral("renamed"));
    // setText() does not emit editingFinished(), the signal that stands for the user finishing the
    // field, so it is emitted by hand.
    emit name->editingFinished();
    QCOMPARE(names(*s->f.map), QStringList({ "a", "renamed" }));
    QCOMPARE(MapTest::texts(s->f.stack), QStringList { "Sprite Properties" });

    // Deleting the sprite under the pointer drops the selection and the
    // popover with it.
    QTest::mouseMove(&g, onB + QPoint(1, 1));
    v.deleteAction()->trigger();
    QCOMPARE(names(*s->f.map), QStringList { "a" });
    QCOMPARE(g.selectedSprite(), -1);
    QVERIFY(!v.spritePopover().isVisible());
}

// Runs the edit commands through the EditTarget interface instead of through View, so the cast has
// to find it on the view.
void TestMapView::editTarget()
{
    auto s = shownView();
    QVERIFY(s);
    View& v = s->view;
    MapEditor::MapGrid& g = v._mapGrid;
    EditTarget* target = qobject_cast<EditTarget*>(&v);
    QVERIFY(target == &v);
    const TileMap::Rows before = s->f.layer()->tiles();
    const QRect area(2, 1, 3, 2);

    target->selectAll();
    QCOMPARE(g.mode(), Quorvane::Ui::Select);
    QCOMPARE(g.selection(), QRect(0, 0, 10, 8));

    g.setSelection(area);
    g.rubberBand()->show();
    // Hides the band but keeps the rectangle: selection() still returns the old area afterwards.
    target->selectNone();
    QVERIFY(!g.rubberBand()->isVisible());
    QCOMPARE(g.selection(), area);

    // Taken before the cut empties these cells; copy and cut must both put exactly these bytes on
    // the clipboard.
    const QByteArray cells = MapTest::expectedStream(s->f.layer(), area);
    target->copy();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied);
    QCOMPARE(copied->data(TileMap::MimeType), cells);
    QCOMPARE(s->f.stack.count(), 0);

    // Without this the data left by copy() would let a cut that writes nothing pass.
    QApplication::clipboard()->clear();
    g.setSelection(area);
    target->cut();
    QCOMPARE(MapTest::texts(s->f.stack), QStringList { "Cut" });
    QCOMPARE(QApplication::clipboard()->mimeData()->data(TileMap::MimeType), cells);
    // QRect's bottom() and right() are the last cells inside, hence <=. The area covers rows 1 and
    // 2 and columns 2 to 4.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            QCOMPARE(s->f.layer()->numberAt(x, y), 0);
    }
    QVERIFY(g.selection().isEmpty());
    s->f.stack.undo();
    QCOMPARE(s->f.layer()->tiles(), before);

    // Uses the cells the cut left on the clipboard. Undo restores the map but is not expected to
    // paste anything; this command just enters Paste mode.
    target->paste();
    QCOMPARE(g.mode(), Quorvane::Ui::Paste);
}

void TestMapView::rowAndColumnButtons_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("step");
    // 0: add at the beginning, 1: add at the end, 2, 3: remove; even rows
    // work on the vertical bar.
    QTest::newRow("row at the beginning") << 0 << QSize(40, 33) << "Add Rows";
    QTest::newRow("row at the end") << 1 << QSize(40, 33) << "Add Rows";
    QTest::newRow("remove row") << 2 << QSize(40, 31) << "Remove Rows";
    QTest::newRow("column at the end") << 11 << QSize(41, 32) << "Add Columns";
    QTest::newRow("remove column") << 13 << QSize(39, 32) << "Remove Columns";
}

void TestMapView::rowAndColumnButtons()
{
    QFETCH(int, which);
    QFETCH(QSize, size);
    QFETCH(QString, step);
    auto s = shownView(QSize(40, 32));
    QVERIFY(s);
    View& v = s->view;
    MapEditor::ToolBar toolBar;
    v._toolBar = &toolBar;
    // The tool bar was attached after bind() had set the size text, so the label has to be filled
    // once more. 40 x 32 cells at 2 bytes each give 2560.
    v.updateSizeLabel();
    QCOMPARE(toolBar.sizeLabel()->text(), QStringLiteral("40x32 (2560 bytes)"));

    // The number holds three choices: 10 or more takes the horizontal bar, the remainder by 2 is
    // the position, and a last digit below 2 adds while 2 or 3 removes. So 13 is the horizontal
    // bar, position 1, remove.
    ScrollBar& bar = which >= 10 ? v._horizontalScrollBar : v._verticalScrollBar;
    const auto where = Quorvane::Position(which % 2);
    if ((which % 10) < 2)
        emit bar.add(where);
    else
        emit bar.remove(where);

    QCOMPARE(s->f.layer()->size(), size);
    const QString expected = QStringLiteral("%1x%2 (%3 bytes)")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(size.width() * size.height() * 2);
    QCOMPARE(v._sizeText, expected);
    QCOMPARE(toolBar.sizeLabel()->text(), expected);
    QCOMPARE(MapTest::texts(s->f.stack), QStringList { step });
}

// A map keeps at least one column. Removing it from either end must be refused without a step and
// without touching the size text.
void TestMapView::removalRefusedOnOneColumn()
{
    auto s = shownView(QSize(1, 5));
    QVERIFY(s);
    View& v = s->view;
    const QString label = v._sizeText;
    QCOMPARE(label, QStringLiteral("1x5 (10 bytes)"));
    emit v._horizontalScrollBar.remove(Quorvane::End);
    emit v._horizontalScrollBar.remove(Quorvane::Begin);
    QCOMPARE(s->f.layer()->size(), QSize(1, 5));
    QCOMPARE(s->f.stack.count(), 0);
    QCOMPARE(v._sizeText, label);
}

void TestMapView::sizeLabelFollowsUndo_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QSize>("changed");
    // 0: a row added at the beginning, 1: a column removed at the end, 2: a
    // resize through the grid.
    QTest::newRow("add row") << 0 << QSize(40, 33);
    QTest::newRow("remove column") << 1 << QSize(39, 32);
    QTest::newRow("resize") << 2 << QSize(12, 7);
}

// Changes the size in three ways and then undoes and redoes it. After the change the test does not
// call updateSizeLabel() itself, so the view must notice undo and redo on its own.
void TestMapView::sizeLabelFollowsUndo()
{
    QFETCH(int, which);
    QFETCH(QSize, changed);
    auto s = shownView(QSize(40, 32));
    QVERIFY(s);
    View& v = s->view;
    MapEditor::ToolBar toolBar;
    v._toolBar = &toolBar;
    v.updateSizeLabel();
    if (which == 0)
        emit v._verticalScrollBar.add(Quorvane::Begin);
    else if (which == 1)
        emit v._horizontalScrollBar.remove(Quorvane::End);
    else
        v._mapGrid.resizeMap(changed, Qt::AlignLeft | Qt::AlignTop);
    QCOMPARE(s->f.layer()->size(), changed);
    QCOMPARE(s->f.stack.count(), 1);

    // Two bytes per cell: 12x7 gives "12x7 (168 bytes)".
    const auto label = [](const QSize& size) {
        return QStringLiteral("%1x%2 (%3 bytes)")
            .arg(size.width())
            .arg(size.height())
            .arg(size.width() * size.height() * 2);
    };
    QCOMPARE(toolBar.sizeLabel()->text(), label(changed));
    s->f.stack.undo();
    QCOMPARE(s->f.layer()->size(), QSize(40, 32));
    QCOMPARE(v._sizeText, label(QSize(40, 32)));
    QCOMPARE(toolBar.sizeLabel()->text(), label(QSize(40, 32)));
    s->f.stack.redo();
    QCOMPARE(toolBar.sizeLabel()->text(), label(changed));
}

void TestMapView::clickWhileAnimatingLeavesNoStep_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("clicked");
    // Draw paints the cell's own tile again; Place Sprite clicks a placed
    // sprite without dragging it.
    QTest::newRow("draw") << int(Quorvane::Ui::Draw) << 0;
    QTest::newRow("place sprite") << int(Quorvane::Ui::PlaceSprite) << 1;
}

// Clicks without changing anything while a block animates. Frames written during the click would
// look like part of the edit and leave a step, so the clock has to stand still from press to
// release.
void TestMapView::clickWhileAnimatingLeavesNoStep()
{
    QFETCH(int, mode);
    QFETCH(int, clicked);
    auto s = shownView(QSize(10, 8));
    QVERIFY(s);
    View& v = s->view;
    MapEditor::MapGrid& g = v._mapGrid;
    const QPointer<SpriteBank> bank = makeBank(*s);
    placeSprite(*s, bank, QPoint(40, 40), QStringLiteral("a"));
    // A block of two frames that changes every tick, placed at (0, 0).
    const QPointer<TileAnimation> block = s->f.makeBlock(QSize(2, 2), 2);
    block->setDelay(1);
    AnimationProperties::State placement;
    placement.id = block->id();
    placement.area = QRect(0, 0, 2, 2);
    // Put into the map directly, so the stack stays empty for the counts below.
    s->f.map->addAnimation(placement);
    v._animator.tick();

    g.setMode(Quorvane::Ui::ToolButton(mode));
    // The cell (5, 5) holds the sprite's top-left map pixel (40, 40).
    const QPoint cell(5, 5);
    g.setCurrentTileIndex(3);
    // The cell already holds what the brush paints, so painting it again changes nothing.
    s->f.layer()->setCell(cell, g.currentTileData(true));
    QSignalSpy clicks(&g, &MapEditor::MapGrid::spriteClicked);
    const QPoint at = cellCentre(v, cell);
    QTest::mousePress(&g, Qt::LeftButton, Qt::NoModifier, at);
    // Read after the press, when the edit is open, as the state that the ticks must not change.
    const TileMap::Rows during = s->f.objects()->tiles();
    // An odd number on purpose: with two frames changing on every tick, two ticks would end on the
    // same frame and hide a clock that was not held.
    for (int i = 0; i < 3; ++i)
        v._animator.tick();
    QTest::mouseRelease(&g, Qt::LeftButton, Qt::NoModifier, at);

    QCOMPARE(s->f.stack.count(), 0);
    QCOMPARE(clicks.count(), clicked);
    // The clock was held while the edit was open.
    QCOMPARE(s->f.objects()->tiles(), during);
    // Once the edit is closed the clock goes on writing frames.
    v._animator.tick();
    // The animation's own writes change the objects layer but must not show up as undo steps.
    QVERIFY(s->f.objects()->tiles() != during);
    QCOMPARE(s->f.stack.count(), 0);
}

void TestMapView::hideAndShowPauseOnlyRunning_data()
{
    QTest::addColumn<bool>("playing");
    QTest::newRow("running") << true;
    QTest::newRow("stopped") << false;
}

// Hiding the view stops the clock, and showing it starts the clock only if it was running before.
// The Play button keeps its state while the view is hidden, so a stopped animation must not start
// by itself.
void TestMapView::hideAndShowPauseOnlyRunning()
{
    QFETCH(bool, playing);
    auto s = shownView();
    QVERIFY(s);
    View& v = s->view;
    if (playing)
        click(v, Quorvane::Ui::AnimPlay);
    QCOMPARE(v._animator.timer().isActive(), playing);

    v.hide();
    QVERIFY(!v._animator.timer().isActive());
    QCOMPARE(v._toolPalette.action(Quorvane::Ui::AnimPlay)->isChecked(), playing);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QCOMPARE(v._animator.timer().isActive(), playing);
    QCOMPARE(v._toolPalette.action(Quorvane::Ui::AnimPlay)->isChecked(), playing);

    if (playing) {
        // Ticks reach the grid's sprite clock once the map has a sprite.
        const QPointer<SpriteBank> bank = makeBank(*s);
        placeSprite(*s, bank, QPoint(0, 0), QString());
        QTRY_VERIFY(v._mapGrid.spriteTicks() > 0);
        // Ticks from before the sprite was placed need not count for the grid, so its number may
        // be lower but not higher.
        QVERIFY(v._mapGrid.spriteTicks() <= v._animator.ticks());
    }
}

void TestMapView::pickedTileSetsBrushButtons_data()
{
    QTest::addColumn<bool>("moved");
    QTest::addColumn<int>("shown");
    QTest::newRow("as written") << false << 7;
    // The cell follows its tile; the pick takes the number it shows now.
    QTest::newRow("its tile moved since") << true << 2;
}

// Picks a cell with the middle button and paints with the result. The cell stores the tile's key,
// so after the tile has moved the number differs while the key stays the same.
void TestMapView::pickedTileSetsBrushButtons()
{
    QFETCH(bool, moved);
    QFETCH(int, shown);
    auto s = shownView();
    QVERIFY(s);
    View& v = s->view;
    MapEditor::MapGrid& g = v._mapGrid;
    // Switched on first, because the picked cell is not mirrored and the pick must switch the
    // button off again.
    click(v, Quorvane::Ui::Mirror);
    TileMap::TileData wanted;
    wanted.key = s->f.tiles->keyFor(7);
    wanted.rotate = true;
    wanted.flip = true;
    wanted.mirror = false;
    wanted.paletteOffset = 3;
    wanted.visible = true;
    s->f.layer()->setCell(QPoint(2, 2), wanted);
    if (moved)
        s->f.tiles->moveTile(7, 2);
    QCOMPARE(s->f.layer()->numberAt(2, 2), shown);
    QSignalSpy picked(&v, &View::tilePicked);

    QTest::mouseClick(&g, Qt::MiddleButton, {}, cellCentre(v, QPoint(2, 2)));
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).toInt(), shown);
    QCOMPARE(g.tileIndex(), shown);
    QVERIFY(v._toolPalette.action(Quorvane::Ui::RotateCW)->isChecked());
    QVERIFY(v._toolPalette.action(Quorvane::Ui::Flip)->isChecked());
    QVERIFY(!v._toolPalette.action(Quorvane::Ui::Mirror)->isChecked());

    QTest::mouseClick(&g, Qt::LeftButton, {}, cellCentre(v, QPoint(5, 4)));
    // Rows come first: at(4).at(5) is the cell (5, 4) that was clicked.
    const TileMap::TileData painted = s->f.layer()->tiles().at(4).at(5);
    QCOMPARE(s->f.layer()->numberAt(5, 4), shown);
    // The tile of the picked cell.
    QCOMPARE(painted.key, wanted.key);
    QVERIFY(painted.rotate);
    QVERIFY(painted.flip);
    QVERIFY(!painted.mirror);
}

void TestMapView::resetOffsetsIsOneStep()
{
    auto s = shownView();
    QVERIFY(s);
    View& v = s->view;
    TileMap* layer = s->f.layer();
    // An earlier step leaves cells whose offsets differ from their tiles'.
    v._mapGrid.beginEdit();
    for (int x = 0; x < 4; ++x) {
        TileMap::TileData cell = layer->tiles().at(1).at(x);
        cell.paletteOffset = 9;
        layer->setCell(QPoint(x, 1), cell);
    }
    v._mapGrid.endEdit(QStringLiteral("Earlier"));
    const TileMap::Rows offset = layer->tiles();
    (void)layer->render(layer->rect());

    click(v, Quorvane::Ui::PaintPalette);
    QCOMPARE(MapTest::texts(s->f.stack), QStringList({ "Earlier", "Reset Palette Offsets" }));
    for (int y = 0; y < layer->height(); ++y) {
        for (int x = 0; x < layer->width(); ++x) {
            const TileMap::TileData& cell = layer->tiles().at(y).at(x);
            // The offset must equal the tile's own in every cell, not just in the four changed
            // above.
            QCOMPARE(cell.paletteOffset, s->f.tiles->tilePaletteOffset(layer->numberAt(x, y)));
        }
    }
    const TileMap::Rows reset = layer->tiles();

    s->f.stack.undo();
    QCOMPARE(layer->tiles(), offset);
    s->f.stack.redo();
    QCOMPARE(layer->tiles(), reset);
    // Two undos and one redo stop between the two steps. The offsets of 9 must be back there, so
    // the reset must not have altered what the earlier step stored.
    s->f.stack.undo();
    s->f.stack.undo();
    s->f.stack.redo();
    QCOMPARE(layer->tiles(), offset);
}

// In a new map the offsets already match the tiles, so the button must not leave an empty step.
void TestMapView::resetOffsetsWithoutChange()
{
    auto s = shownView();
    QVERIFY(s);
    const TileMap::Rows before = s->f.layer()->tiles();
    click(s->view, Quorvane::Ui::PaintPalette);
    QCOMPARE(s->f.stack.count(), 0);
    QCOMPARE(s->f.layer()->tiles(), before);
}

// Loading the tool bar from the map must not look like input by the user; its change signals would
// otherwise be taken as edits. Every value is set to something that differs from its neighbours',
// so mixed-up fields show.
void TestMapView::toolBarLoadedSilently()
{
    auto s = shownView(QSize(12, 7));
    QVERIFY(s);
    View& v = s->view;
    MapEditor::ToolBar toolBar;
    QSignalSpy transparency(&toolBar, &MapEditor::ToolBar::transparencyIndexChanged);
    QSignalSpy background(&toolBar, &MapEditor::ToolBar::backgroundTileIndexChanged);
    QSignalSpy viewPort(&toolBar, &MapEditor::ToolBar::viewPortChanged);
    QSignalSpy snap(&toolBar, &MapEditor::ToolBar::snapToValueChanged);
    s->f.map->tileTransparencyIndex = 5;
    s->f.map->backgroundTileIndex = 3;
    s->f.layer()->visible = false;
    s->f.map->spriteLayerVisible = false;
    v._viewPortSize = QSize(20, 16);
    v._snapSize = 4;

    // No tool bar is attached yet, so the call must be harmless and leave this one at its initial
    // -1.
    v.updateToolBar();
    QCOMPARE(toolBar.transparency()->value(), -1);
    v._toolBar = &toolBar;
    v.updateSizeLabel();
    v.updateToolBar();
    QCOMPARE(toolBar.transparency()->value(), 5);
    QCOMPARE(toolBar.background()->value(), 3);
    QVERIFY(!toolBar.tilesAction()->isChecked());
    // The objects layer was not hidden above, so its action alone stays checked.
    QVERIFY(toolBar.objectsAction()->isChecked());
    QVERIFY(!toolBar.spritesAction()->isChecked());
    QCOMPARE(toolBar.viewPortWidth()->value(), 20);
    QCOMPARE(toolBar.viewPortHeight()->value(), 16);
    QCOMPARE(toolBar.snap()->value(), 4);
    QCOMPARE(toolBar.sizeLabel()->text(), QStringLiteral("12x7 (168 bytes)"));
    QCOMPARE(transparency.count() + background.count() + viewPort.count() + snap.count(), 0);
    // If signals are blocked during loading, they must be let through again afterwards, or the
    // tool bar would stay mute.
    QVERIFY(!toolBar.signalsBlocked());
}

void TestMapView::tabTextFollows()
{
    Fixture f;
    QTabWidget tabs;
    // The tab widget takes ownership in addTab(), so the view is not deleted here. The fixture is
    // declared before the tabs and therefore outlives the view.
    auto* view = new View;
    bind(*view, f);
    tabs.addTab(new QWidget, QStringLiteral("other"));
    tabs.addTab(view, QStringLiteral("map"));
    connect(f.map, &Map::nameChanged, view, [view](const QString& name) {
        // Invoked by name, which needs the slot to be known to the meta-object under exactly this
        // spelling; a mismatch appears at run time, not when compiling.
        QMetaObject::invokeMethod(view, "updateTabText", Q_ARG(QString, name));
    });
    f.map->setName(QStringLiteral("renamed"));
    QCOMPARE(tabs.tabText(1), QStringLiteral("renamed"));
    QCOMPARE(tabs.tabText(0), QStringLiteral("other"));

    // A view outside a tab widget has no tab to rename, and the call must still go through.
    View loose;
    QVERIFY(QMetaObject::invokeMethod(&loose, "updateTabText", Q_ARG(QString, QStringLiteral("x"))));
}

void TestMapView::resizeFlow()
{
    auto s = shownView(QSize(10, 8));
    QVERIFY(s);
    View& v = s->view;
    QVERIFY(QMetaObject::invokeMethod(&v, "toolPaletteClicked",
                                      Q_ARG(Quorvane::Ui::ToolButton, Quorvane::Ui::Resize)));
    // The call has already returned, so the dialog does not block; the rest of the flow runs when
    // it is accepted.
    QTRY_VERIFY(v.resizeDialog().isVisible());
    QCOMPARE(v.resizeDialog()._currentWidth->text(), QStringLiteral("10"));
    QCOMPARE(v.resizeDialog()._currentHeight->text(), QStringLiteral("8"));
    QCOMPARE(v.resizeDialog()._width->value(), 10);
    QCOMPARE(v.resizeDialog()._height->value(), 8);
    // Fits the rule that a map cannot lose its last column.
    QCOMPARE(v.resizeDialog()._width->minimum(), 1);

    // Accepting the same size changes nothing.
    v.resizeDialog().accept();
    QCOMPARE(s->f.stack.count(), 0);

    QVERIFY(QMetaObject::invokeMethod(&v, "toolPaletteClicked",
                                      Q_ARG(Quorvane::Ui::ToolButton, Quorvane::Ui::Resize)));
    QTRY_VERIFY(v.resizeDialog().isVisible());
    v.resizeDialog()._width->setValue(14);
    v.resizeDialog()._height->setValue(6);
    v.resizeDialog().accept();
    // 14 x 6 cells at 2 bytes each give the 168 bytes in the size text below.
    QCOMPARE(s->f.layer()->size(), QSize(14, 6));
    QCOMPARE(MapTest::texts(s->f.stack), QStringList { "Resize Map" });
    QCOMPARE(v._sizeText, QStringLiteral("14x6 (168 bytes)"));
}

void TestMapView::exportFlow_data()
{
    QTest::addColumn<bool>("mapData");
    QTest::addColumn<bool>("tileData");
    QTest::addColumn<bool>("paletteData");
    QTest::addColumn<bool>("chooseFolder");
    QTest::newRow("all three") << true << true << true << true;
    QTest::newRow("map only") << true << false << false << true;
    QTest::newRow("tiles and palette") << false << true << true << true;
    QTest::newRow("folder cancelled") << true << true << true << false;
}

// Answers two modal dialogs in turn, the choice of what to export and the choice of folder, and
// records the signals in the order they arrive: map, tiles, palette.
void TestMapView::exportFlow()
{
    QFETCH(bool, mapData);
    QFETCH(bool, tileData);
    QFETCH(bool, paletteData);
    QFETCH(bool, chooseFolder);
    auto s = shownView();
    QVERIFY(s);
    View& v = s->view;
    QList<QPair<QString, QUuid>> emitted;
    connect(&v, &View::exportTileMap, &v, [&](const QString& dir, const QUuid& id) {
        emitted.append({ "map " + dir, id });
    });
    connect(&v, &View::exportTiles, &v, [&](const QString& dir, const QUuid& id) {
        emitted.append({ "tiles " + dir, id });
    });
    connect(&v, &View::exportTilePalette, &v, [&](const QString& dir, const QUuid& id) {
        emitted.append({ "palette " + dir, id });
    });
    const QString folder = QDir::tempPath();

    ModalAnswerer answerer;
    // Registered before the button is invoked, because a modal dialog keeps that call from
    // returning until somebody answers it.
    answerer.onNext<QDialog>([=, &answerer](QDialog* dialog) {
        const QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>();
        for (QCheckBox* box : boxes) {
            // A box with neither of the first two texts is taken as the one for the palette.
            const bool want = box->text() == "Export Map Data" ? mapData
                : box->text() == "Export Tile Data"            ? tileData
                                                               : paletteData;
            box->setChecked(want);
        }
        // Must be registered before the first dialog is accepted, since accepting it is what opens
        // the folder dialog.
        answerer.onNext<QFileDialog>([=](QFileDialog* files) {
            QCOMPARE(files->windowTitle(), QStringLiteral("Choose a directory to export anim into"));
            QCOMPARE(files->fileMode(), QFileDialog::Directory);
            QVERIFY(files->testOption(QFileDialog::ShowDirsOnly));
            if (!chooseFolder) {
                files->reject();
                return;
            }
            files->setDirectory(folder);
            files->selectFile(folder);
            // QFileDialog declares accept() protected, while it is public in QDialog. The call is
            // virtual, so QFileDialog's own version still runs.
            static_cast<QDialog*>(files)->accept();
        });
        dialog->accept();
    });
    QVERIFY(QMetaObject::invokeMethod(&v, "toolPaletteClicked",
                                      Q_ARG(Quorvane::Ui::ToolButton, Quorvane::Ui::Save)));
    // A cancelled folder dialog counts as answered too, so the number is 2 in every row.
    QCOMPARE(answerer.answered(), 2);

    // Stays empty when the folder is cancelled: whatever was ticked, no signal may then be sent.
    QList<QPair<QString, QUuid>> expected;
    if (chooseFolder && mapData)
        expected.append({ "map " + folder, s->f.map->id() });
    if (chooseFolder && tileData)
        expected.append({ "tiles " + folder, s->f.tiles->id() });
    if (chooseFolder && paletteData)
        expected.append({ "palette " + folder, s->f.palette->id() });
    QCOMPARE(emitted, expected);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the test class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestMapView)
#include "tst_mapview.moc"
#include "widgets/quorvaneui.h"
