// Every undo and redo changes exactly what its step changed, whatever other
// documents did since: structure edits of the tile set and the sprite bank
// made with one document in front, map paints, tile drawings, block frame
// edits and copied cells, each followed by steps in other tabs and undone or
// redone out of order, as a person does through the window. What every
// document shows is compared picture by picture, never by number, and once
// more after saving and reopening the project.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoGroup>
#include <QUndoStack>

#include <memory>

#include "common/hangdeadline.h"
#include "common/warninglog.h"
#include "editors/block/blockeditorview.h"
#include "editors/canvas/canvas.h"
#include "editors/tile/tilepickergrid.h"
#include "mapeditor/mapgrid.h"
#include "mapeditor/view.h"
#include "model/map.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/mainwindow.h"
#include "shell/support/maptoolkeys.h"
#include "shell/support/quietconfig.h"
#include "shell/support/seenpictures.h"
#include "shell/support/shelltestsupport.h"
#include "shell/support/undoexactsteps/exactfixture.h"
#include "shell/support/windowinput.h"
#include "storage/projectstore.h"
#include "widgets/toolpalette.h"

using namespace ExactFixture;
using Seen = SeenPictures;

class TestUndoExactSteps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stepsChangeWhatTheyChanged_data();
    void stepsChangeWhatTheyChanged();

private:
    using Notes = QHash<QString, Seen>;

    Project* project() const { return _window->_projects.project(); }
    QUndoStack* activeStack() const { return _window->_documents.undoGroup()->activeStack(); }
    void openWindow();
    // One step of a row's script; see the data function for the words.
    void run(const QString& step);
    // What the row's documents show now.
    Notes seenNow() const;
    void expect(const Notes& expected, const QString& step);
    void expectPlacedBlock(const QString& step);
    void expectNoTilePastTheSet(const QString& step);
    // The pointer drawn across the stroke in the tile editor: one step on
    // the tile set's stack.
    void drawStroke();
    // The tile editor given the keyboard focus, so that Edit > Undo and
    // Redo work on the tile set's stack.
    void focusTileEditor();
    // A tile dragged from the picker onto a cell of Row's first frame in the
    // block list's tab.
    void dropTileOnBlock(int tile, const QPoint& cell);
    // The Place Sprite tool chosen on the map in front, whose view it
    // returns (null when that failed); then the placed sprite under the
    // pointer deleted with the Delete key, or dragged to another pixel: one
    // step on the map's stack.
    MapEditor::View* placeSpriteToolInFront();
    void deletePlacedSprite(const QPoint& pixel);
    void dragPlacedSprite(const QPoint& from, const QPoint& to);
    void selectAndCopy(const QPoint& from, const QPoint& to);
    void pasteAt(const QPoint& cell);
    // File > Close, then File > Open of the same file, unsaved.
    void reopen();
    // A closed menu or dialog hands the activation back to its window.
    void activateWindow();

    QTemporaryDir _folder;
    QString _fixture;
    std::unique_ptr<MainWindow> _window;
    QStringList _documents;
    QHash<QString, Notes> _notes;
    // What the copied cells showed, by their place in the copy.
    QList<QImage> _copied;
    QSize _copiedSize;
};

void TestUndoExactSteps::initTestCase()
{
    QVERIFY(_folder.isValid());
    _fixture = _folder.filePath("fixture.quorvane");
    QVERIFY(writeFixture(_fixture));
}

void TestUndoExactSteps::init()
{
    ShellTest::freshQuietConfig();
    _notes.clear();
    _copied.clear();
}

void TestUndoExactSteps::cleanup()
{
    _window.reset();
}

void TestUndoExactSteps::openWindow()
{
    const QString path = _folder.filePath("exact.quorvane");
    QFile::remove(path);
    QVERIFY(QFile::copy(_fixture, path));
    _window = std::make_unique<MainWindow>();
    _window->resize(1400, 1000);
    // The tile editor and the sprite dock beside each other rather than
    // behind each other's tabs, as a person may drag them.
    _window->splitDockWidget(&_window->_paletteWindow, &_window->_tileWindow, Qt::Horizontal);
    _window->splitDockWidget(&_window->_tileWindow, &_window->_spriteWindow, Qt::Horizontal);
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    _window->_projects._askSaveChanges = [](const QString&) {
        return ProjectController::Discard;
    };
    emit _window->_menuBar.fileMenu().openProject(path);
    QVERIFY(project());
    QCOMPARE(_window->_tabs.count(), Maps.size() + 2);
    activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(_window->_tilePicker.grid().isVisible() && _window->_spriteWindow.isVisible()
                                 && _window->_tileWindow.canvas()->isVisible(),
                             HangDeadline::Milliseconds);
}

void TestUndoExactSteps::activateWindow()
{
    _window->activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), _window.get(), HangDeadline::Milliseconds);
}

TestUndoExactSteps::Notes TestUndoExactSteps::seenNow() const
{
    Notes seen;
    for (const QString& document : _documents)
        seen.insert(document, Seen::of(project(), document));
    return seen;
}

void TestUndoExactSteps::expect(const Notes& expected, const QString& step)
{
    const Notes now = seenNow();
    for (const QString& document : _documents) {
        QVERIFY2(now.value(document) == expected.value(document),
                 qPrintable(QStringLiteral("%1: %2 shows another picture at %3")
                                .arg(step, document,
                                     now.value(document).firstDifference(expected.value(document)))));
    }
}

void TestUndoExactSteps::expectPlacedBlock(const QString& step)
{
    const int column = placedBlockDiffers(project());
    QVERIFY2(column < 0,
             qPrintable(QStringLiteral(
                            "%1: the block placed on Level shows another tile than its frame in column %2")
                            .arg(step)
                            .arg(column)));
}

void TestUndoExactSteps::expectNoTilePastTheSet(const QString& step)
{
    // Every cell of every document drawn from the tile set, which reports a
    // number it does not have.
    const WarningLog log({ QtInfoMsg, QtWarningMsg });
    for (const QString& document : QStringList { "Blocks", "Tiles" } + Maps)
        Seen::of(project(), document);
    const QStringList past = log.messages().filter("index out of range");
    QVERIFY2(past.isEmpty(), qPrintable(step + ": " + past.join("; ")));
}

void TestUndoExactSteps::drawStroke()
{
    Canvas* canvas = _window->_tileWindow.canvas();
    QVERIFY(canvas->isVisible());
    const QPoint first = WindowInput::pixelCentre(canvas, Stroke.first());
    QTest::mouseMove(canvas, first);
    QTest::mousePress(canvas, Qt::LeftButton, {}, first);
    for (const QPoint& pixel : Stroke.mid(1))
        QTest::mouseMove(canvas, WindowInput::pixelCentre(canvas, pixel));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, WindowInput::pixelCentre(canvas, Stroke.last()));
}

void TestUndoExactSteps::focusTileEditor()
{
    // A click on the tool in use, which changes nothing but the focus.
    ToolPalette* tools = _window->_tileWindow.toolPalette();
    QToolButton* draw = nullptr;
    for (QToolButton* button : tools->findChildren<QToolButton*>())
        draw = button->defaultAction() == tools->action(Quorvane::Ui::Draw) ? button : draw;
    QVERIFY(draw && draw->isVisible());
    QTest::mouseClick(draw, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(activeStack(),
                              _window->_documents.undoStackFor(_window->_tileWindow.tileSet()->id()),
                              HangDeadline::Milliseconds);
}

void TestUndoExactSteps::dropTileOnBlock(int tile, const QPoint& cell)
{
    WindowInput::dropTileOnBlock(*_window, "Row", tile, cell);
    if (QTest::currentTestFailed())
        return;
    auto* view = qobject_cast<BlockEditor::View*>(_window->_tabs.currentWidget());
    QCOMPARE(view->editor()->frameEditor().selectedPosition(), cell);
}

MapEditor::View* TestUndoExactSteps::placeSpriteToolInFront()
{
    auto* view = qobject_cast<MapEditor::View*>(_window->_tabs.currentWidget());
    QToolButton* tool = view ? view->_toolPalette.button(Quorvane::Ui::PlaceSprite) : nullptr;
    if (tool)
        QTest::mouseClick(tool, Qt::LeftButton);
    return tool && view->_mapGrid.mode() == Quorvane::Ui::PlaceSprite ? view : nullptr;
}

void TestUndoExactSteps::deletePlacedSprite(const QPoint& pixel)
{
    QUndoStack* stack = activeStack();
    const int steps = stack->count();
    MapEditor::View* view = placeSpriteToolInFront();
    QVERIFY(view);
    const qsizetype placed = view->_map->sprites().size();
    MapEditor::MapGrid& grid = view->_mapGrid;
    QTest::mouseMove(&grid, grid.metrics().mapPixelToWidget(pixel) + QPoint(2, 2));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(view->_map->sprites().size(), placed - 1);
    QCOMPARE(stack->count(), steps + 1);
}

void TestUndoExactSteps::dragPlacedSprite(const QPoint& from, const QPoint& to)
{
    QUndoStack* stack = activeStack();
    const int steps = stack->count();
    MapEditor::View* view = placeSpriteToolInFront();
    QVERIFY(view);
    MapEditor::MapGrid& grid = view->_mapGrid;
    const QPoint grab(1, 1);
    const QPoint press = grid.metrics().mapPixelToWidget(from + grab) + QPoint(1, 1);
    const QPoint release = grid.metrics().mapPixelToWidget(to + grab) + QPoint(1, 1);
    QTest::mouseMove(&grid, press);
    QTest::mousePress(&grid, Qt::LeftButton, {}, press);
    QTest::mouseMove(&grid, release);
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, release);
    const Map::PlacedSprite& moved = view->_map->sprites().last();
    QCOMPARE(QPoint(moved.x, moved.y), to);
    QCOMPARE(stack->count(), steps + 1);
}

void TestUndoExactSteps::selectAndCopy(const QPoint& from, const QPoint& to)
{
    auto* view = qobject_cast<MapEditor::View*>(_window->_tabs.currentWidget());
    QVERIFY(view);
    MapEditor::MapGrid& grid = view->_mapGrid;
    QToolButton* select = view->_toolPalette.button(Quorvane::Ui::Select);
    QVERIFY(select);
    QTest::mouseClick(select, Qt::LeftButton);
    QCOMPARE(grid.mode(), Quorvane::Ui::Select);
    const MapEditor::GridMetrics& metrics = grid.metrics();
    const auto centre = [&](const QPoint& cell) {
        return metrics.cellToWidget(cell) + QPoint(metrics.cellSize / 2, metrics.cellSize / 2);
    };
    QTest::mouseMove(&grid, centre(from));
    QTest::mousePress(&grid, Qt::LeftButton, {}, centre(from));
    QTest::mouseMove(&grid, centre(to));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, centre(to));
    const QRect selection(from, to);
    QCOMPARE(grid.selection(), selection);
    // The keys go to the map's view, which took the focus with the click.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus && (focus == view || view->isAncestorOf(focus)));
    // What the copied cells show, as the user saw them when copying.
    const Seen seen = Seen::of(project(), view->_map->name());
    _copied.clear();
    _copiedSize = selection.size();
    for (int y = selection.top(); y <= selection.bottom(); ++y)
        for (int x = selection.left(); x <= selection.right(); ++x)
            _copied << seen.at(QStringLiteral("tiles cell %1,%2").arg(x).arg(y));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(grid.pasteArea(), selection);
    WindowInput::leaveViews(*_window);
}

void TestUndoExactSteps::pasteAt(const QPoint& cell)
{
    auto* view = qobject_cast<MapEditor::View*>(_window->_tabs.currentWidget());
    QVERIFY(view);
    QVERIFY(!_copied.isEmpty());
    QUndoStack* stack = activeStack();
    const int steps = stack->count();
    const QString name = view->_map->name();
    const Seen before = Seen::of(project(), name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    MapEditor::MapGrid& grid = view->_mapGrid;
    QCOMPARE(grid.mode(), Quorvane::Ui::Paste);
    const MapEditor::GridMetrics& metrics = grid.metrics();
    const QPoint at = metrics.cellToWidget(cell) + QPoint(metrics.cellSize / 2, metrics.cellSize / 2);
    QTest::mouseMove(&grid, at);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, at);
    QCOMPARE(stack->count(), steps + 1);
    // Where the copy went, the copied pictures; elsewhere what was there.
    const QRect area = grid.pasteArea();
    QCOMPARE(area.size(), _copiedSize);
    Seen pasted = before;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const qsizetype place = pasted.places.indexOf(
                QStringLiteral("tiles cell %1,%2").arg(area.left() + x).arg(area.top() + y));
            QVERIFY(place >= 0);
            pasted.pictures[place] = _copied.at(y * area.width() + x);
        }
    }
    Notes expected = seenNow();
    expected.insert(name, pasted);
    _notes.insert("pasted", expected);
    WindowInput::leaveViews(*_window);
}

void TestUndoExactSteps::reopen()
{
    WindowInput::closeAndOpen(*_window);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(_window->_tabs.count(), Maps.size() + 2);
    activateWindow();
}

void TestUndoExactSteps::run(const QString& step)
{
    const QStringList words = step.split(' ');
    const QString& verb = words.at(0);
    TileSet* tiles = SeenPictures::named(project()->tileSets(), "Tiles");
    if (verb == "in") {
        WindowInput::showTab(*_window, step.mid(3));
    } else if (verb == "note") {
        _notes.insert(words.at(1), seenNow());
    } else if (verb == "expect" && words.at(1) == "Row") {
        expectPlacedBlock(step);
    } else if (verb == "expect" && words.at(1) == "no") {
        expectNoTilePastTheSet(step);
    } else if (verb == "expect" && words.size() == 2) {
        QVERIFY2(_notes.contains(words.at(1)), qPrintable("nothing noted as " + words.at(1)));
        expect(_notes.value(words.at(1)), step);
    } else if (verb == "expect") {
        // "expect A with B to C": what A shows with the change from B to C
        // made on top.
        QCOMPARE(words.size(), 6);
        for (const int name : { 1, 3, 5 })
            QVERIFY2(_notes.contains(words.at(name)), qPrintable("nothing noted as " + words.at(name)));
        Notes expected;
        for (const QString& document : _documents) {
            expected.insert(document,
                            _notes.value(words.at(1))
                                .value(document)
                                .withChange(_notes.value(words.at(3)).value(document),
                                            _notes.value(words.at(5)).value(document)));
        }
        expect(expected, step);
    } else if (verb == "undo" || verb == "redo") {
        if (words.value(2) == "tile")
            focusTileEditor();
        if (QTest::currentTestFailed())
            return;
        WindowInput::undoOrRedo(*_window, verb == "undo");
    } else if (verb == "move") {
        WindowInput::dragTile(*_window, words.at(2).toInt(), words.at(3).toInt());
    } else if (verb == "insert" || (verb == "delete" && words.at(1) == "tile")) {
        const int count = tiles->tileCount();
        WindowInput::tileMenu(*_window, words.at(2).toInt(), verb == "insert" ? "Insert" : "Delete");
        QCOMPARE(tiles->tileCount(), count + (verb == "insert" ? 1 : -1));
    } else if (verb == "copy" && words.at(1) == "tile") {
        const QImage copied = Seen::tile(tiles, words.at(2).toInt(), false, false, false, 0);
        WindowInput::tileMenu(*_window, words.at(2).toInt(), "Copy Image");
        WindowInput::tileMenu(*_window, words.at(3).toInt(), "Paste Image");
        QCOMPARE(Seen::tile(tiles, words.at(3).toInt(), false, false, false, 0), copied);
    } else if (verb == "delete" && words.at(1) == "placed") {
        deletePlacedSprite(pointOf(words.at(4)));
    } else if (verb == "drag") {
        dragPlacedSprite(pointOf(words.at(4)), pointOf(words.at(6)));
    } else if (verb == "delete") {
        const SpriteBank* bank = SeenPictures::named(project()->spriteBanks(), "Hero");
        const int count = bank->spriteCount();
        WindowInput::spriteMenu(*_window, words.at(2).toInt(), "Delete");
        QCOMPARE(bank->spriteCount(), count - 1);
    } else if (verb == "paint") {
        WindowInput::paintCell(*_window, words.at(1).toInt(), pointOf(words.at(3)));
    } else if (verb == "place") {
        WindowInput::placeSprite(*_window, "Hero", words.at(2).toInt(), pointOf(words.at(4)));
    } else if (verb == "draw") {
        const int tile = words.at(3).toInt();
        WindowInput::pickTile(*_window, tile);
        QCOMPARE(_window->_tileWindow.currentNumber(), tile + 1);
        const QImage before = Seen::tile(tiles, tile, false, false, false, 0);
        drawStroke();
        QVERIFY(Seen::tile(tiles, tile, false, false, false, 0) != before);
        QCOMPARE(activeStack(), _window->_documents.undoStackFor(tiles->id()));
    } else if (verb == "drop") {
        dropTileOnBlock(words.at(2).toInt(), pointOf(words.at(4)));
    } else if (verb == "new") {
        MapEditor::View* made = nullptr;
        newMapThroughTheDialog(*_window, words.at(2), &made);
        QVERIFY(made);
        QCOMPARE(made->_map->tileSet(), tiles);
    } else if (verb == "copy") {
        selectAndCopy(pointOf(words.at(1)), pointOf(words.at(2)));
    } else if (verb == "paste") {
        pasteAt(pointOf(words.at(2)));
    } else if (verb == "resize") {
        const QStringList sides = words.at(2).split('x');
        WindowInput::resizeMap(*_window, QSize(sides.value(0).toInt(), sides.value(1).toInt()));
    } else if (verb == "reopen") {
        reopen();
    } else {
        QFAIL(qPrintable("no such step: " + step));
    }
    if (!QTest::currentTestFailed() && QApplication::activeWindow() != _window.get())
        activateWindow();
    WindowInput::leaveViews(*_window);
}

void TestUndoExactSteps::stepsChangeWhatTheyChanged_data()
{
    // The documents compared, then the steps. A step is one of
    //   in <tab>                       the document's tab clicked
    //   insert tile <n>, delete tile <n>, copy tile <from> <to>
    //                                  the picker's context menu on a tile
    //                                  (Copy Image, then Paste Image)
    //   move tile <from> <to>          a drag in the picker
    //   delete sprite <n>              the sprite dock's context menu
    //   paint <tile> at <x,y>          the tile picked, then painted on the map
    //   place sprite <n> at <x,y>      with the Place Sprite tool
    //   delete placed sprite at <x,y>  the Delete key over it, with that tool
    //   drag placed sprite from <x,y> to <x,y>
    //                                  with that tool
    //   draw on tile <n>               the tile shown in the tile editor, then
    //                                  a stroke drawn on it
    //   drop tile <n> on <x,y>         from the picker onto Row's first frame
    //   new map <name>                 Map > New Map
    //   copy <x,y> <x,y>               cells selected on the map, Ctrl+C
    //   paste at <x,y>                 Ctrl+V, then a click on the map; notes
    //                                  what the map must show as "pasted"
    //   resize to <w>x<h>              the map's Resize Map dialog, anchored
    //                                  at the centre
    //   reopen                         File > Close, then File > Open
    //   undo, redo                     Edit > Undo or Redo for the tab in
    //                                  front; "in tile editor" added: with the
    //                                  tile editor focused
    //   note <name>                    what the documents show, kept
    //   expect <name>                  they show what was noted
    //   expect <a> with <b> to <c>     they show <a> with the change from <b>
    //                                  to <c> made on top
    //   expect Row on Level            the block placed on Level shows Row's
    //                                  first frame
    //   expect no tile past the set    no cell names a tile the set lacks
    // At the end the project is saved and reopened, and shows the same.
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<QStringList>("steps");

    // Blocks follow Insert and Delete Tile as maps do.
    QTest::newRow("blocks follow Insert Tile")
        << QStringList { "Blocks", "Level" }
        << QStringList { "in Blocks", "note start",   "insert tile 1", "expect start", "expect Row on Level",
                         "undo",      "expect start", "redo",          "expect start" };
    QTest::newRow("blocks follow Delete Tile") << QStringList {
        "Blocks", "Level"
    } << QStringList { "in Other",     "note start",          "delete tile 1", "expect no tile past the set",
                       "expect start", "expect Row on Level", "undo",          "expect start",
                       "redo",         "expect start" };

    // A tile drawing undone after the tile moved, with another tab in front.
    QTest::newRow("tile drawing undone after the tile moved")
        << QStringList { "Level" }
        << QStringList { "note start",          "draw on tile 5", "note drawn",          "in Level",
                         "move tile 5 0",       "expect drawn",   "undo in tile editor", "expect start",
                         "redo in tile editor", "expect drawn",   "undo in tile editor", "expect start" };

    // A structure step undone keeps the tile images changed since.
    QTest::newRow("Paste Image undone after another Paste Image")
        << QStringList { "Level", "Tiles" }
        << QStringList { "in Blocks",      "note start",
                         "copy tile 11 7", "note first",
                         "in Level",       "copy tile 13 14",
                         "note both",      "in Blocks",
                         "undo",           "expect both with first to start",
                         "redo",           "expect both" };
    QTest::newRow("Insert Tile undone after a tile drawing")
        << QStringList { "Level" }
        << QStringList { "in Blocks", "insert tile 1", "draw on tile 6", "note drawn",  "in Blocks",
                         "undo",      "expect drawn",  "redo",           "expect drawn" };
    QTest::newRow("Delete Tile undone after a tile drawing")
        << QStringList { "Level" }
        << QStringList { "in Blocks", "delete tile 1", "draw on tile 4", "note drawn",  "in Blocks",
                         "undo",      "expect drawn",  "redo",           "expect drawn" };

    // A structure step undone also renumbers documents made after it.
    QTest::newRow("Insert Tile undone after a new map was painted")
        << QStringList { "New" }
        << QStringList { "in Level", "insert tile 1", "new map New",    "paint 8 at 1,1", "note painted",
                         "in Level", "undo",          "expect painted", "redo",           "expect painted" };
    QTest::newRow("Delete Tile undone after a new map was painted")
        << QStringList { "New" }
        << QStringList { "in Level", "delete tile 1", "new map New",    "paint 8 at 1,1", "note painted",
                         "in Level", "undo",          "expect painted", "redo",           "expect painted" };
    QTest::newRow("Delete Sprite undone after a sprite was placed on a map without sprites")
        << QStringList { "Bare" }
        << QStringList { "in Hero",   "delete sprite 0", "in Bare", "place sprite 1 at 40,16",
                         "note made", "in Hero",         "undo",    "expect made",
                         "redo",      "expect made" };

    // Structure steps undone out of the order they were made, both ways.
    QTest::newRow("two Delete Tiles undone oldest first")
        << QStringList { "Level", "Tiles" }
        << QStringList { "note start", "in Bare", "delete tile 3", "in Level", "delete tile 5",
                         "in Bare",    "undo",    "in Level",      "undo",     "expect start" };
    QTest::newRow("older Delete Tile undone and redone after a newer one")
        << QStringList { "Level", "Tiles" }
        << QStringList { "in Bare", "delete tile 3", "in Level", "delete tile 5", "note both",
                         "in Bare", "undo",          "redo",     "expect both" };

    // A tile gone since stays gone, whatever moved to its number.
    QTest::newRow("paint undone and redone after Delete Tile and a move to slot 0")
        << QStringList { "Level" }
        << QStringList { "in Level",     "note start",     "paint 5 at 0,0",
                         "note painted", "in Other",       "delete tile 14",
                         "in Blocks",    "move tile 14 0", "note moved",
                         "in Level",     "undo",           "expect moved with painted to start",
                         "redo",         "expect moved" };

    // A redone insert gives back the cells painted with the new tile.
    QTest::newRow("Insert Tile undone and redone after a paint with the new tile")
        << QStringList { "Level" }
        << QStringList { "in Blocks",    "insert tile 1", "in Level",     "note start", "paint 1 at 0,0",
                         "note painted", "in Blocks",     "undo",         "redo",       "expect painted",
                         "in Level",     "undo",          "expect start", "redo",       "expect painted" };

    // A map step undone changes its own cells alone.
    QTest::newRow("paint undone after an undone Delete Sprite")
        << QStringList { "Level" }
        << QStringList { "note start", "in Hero", "delete sprite 1", "in Level", "paint 5 at 0,0",
                         "in Hero",    "undo",    "in Level",        "undo",     "expect start" };
    QTest::newRow("paint undone after an undone Delete Tile")
        << QStringList { "Level" }
        << QStringList { "note start", "in Other", "delete tile 9", "in Level", "paint 5 at 0,0",
                         "in Other",   "undo",     "in Level",      "undo",     "expect start" };

    // A redo puts a placed sprite back where its undo took it from, after
    // a sprite put back behind it by another tab.
    QTest::newRow("placed sprite redone after a Delete Sprite undone")
        << QStringList { "Bare" }
        << QStringList { "in Bare",  "place sprite 1 at 8,8", "place sprite 3 at 24,8", "in Hero",
                         "delete sprite 3", "in Bare", "place sprite 2 at 40,16", "in Hero",
                         "undo", "note back", "in Bare", "undo",
                         "redo", "expect back" };

    // A redo that finds its change already made, then its undo, change
    // nothing: the undo takes back only what the redo did.
    QTest::newRow("place sprite redone and undone after the sprite came back")
        << QStringList { "Bare" }
        << QStringList { "in Bare", "place sprite 2 at 40,16", "in Hero", "delete sprite 2",
                         "in Bare", "undo",                    "in Hero", "undo",
                         "note back", "in Bare",               "redo",    "undo",
                         "expect back" };
    // A placed sprite that an undo could not put back, its sprite gone, is
    // put back by a later undo once the sprite is back.
    QTest::newRow("placed sprite deleted, then its sprite, both undone after a pair")
        << QStringList { "Level", "Hero sprites" }
        << QStringList { "note start", "in Level", "delete placed sprite at 36,8", "in Hero", "delete sprite 3",
                         "in Level",   "undo",     "redo",                         "in Hero", "undo",
                         "in Level",   "undo",     "expect start" };
    // Two sprites placed alike are two, and both come back with their sprite.
    QTest::newRow("two placed sprites alike, Delete Sprite undone")
        << QStringList { "Bare", "Hero sprites" }
        << QStringList { "in Bare", "place sprite 2 at 40,16", "place sprite 2 at 64,16",
                         "drag placed sprite from 64,16 to 40,16", "note start", "in Hero", "delete sprite 2",
                         "undo", "expect start" };
    // Undone in the order they were made, the placed sprites come back in
    // their first order, also when one came back through another tab while
    // the other's undo put it back behind nothing.
    QTest::newRow("placed sprites come back in their order after pairs")
        << QStringList { "Level" }
        << QStringList { "note start", "in Level", "delete placed sprite at 36,8", "in Hero", "delete sprite 1",
                         "undo",       "redo",     "in Level",                     "undo",    "redo",
                         "in Hero",    "undo",     "in Level",                     "undo",    "expect start" };
    QTest::newRow("tile drawing redone and undone after its Delete Tile was undone")
        << QStringList { "Tiles", "Level" }
        << QStringList { "draw on tile 5", "in Other", "delete tile 5", "undo in tile editor", "in Other",
                         "undo", "note back", "redo in tile editor", "undo in tile editor", "expect back" };
    QTest::newRow("Paste Image redone and undone after the drawing over it was undone")
        << QStringList { "Tiles", "Level" }
        << QStringList { "in Level", "copy tile 0 5", "draw on tile 5", "in Level", "undo",
                         "undo in tile editor", "note now", "in Level", "redo", "undo",
                         "expect now" };

    // Copied cells paste the pictures that were copied.
    QTest::newRow("cells copied, a tile moved, then pasted")
        << QStringList { "Level2" } << QStringList { "in Level",  "copy 0,1 3,1", "move tile 3 8",
                                                     "in Level2", "paste at 5,3", "expect pasted" };
    QTest::newRow("cells copied, the project opened again, then pasted")
        << QStringList { "Level2" }
        << QStringList { "in Level", "copy 0,1 3,1", "reopen", "in Level2", "paste at 5,3", "expect pasted" };
    // Level's cell 1,1 shows tile 4. Pasted while tile 4 is deleted, its
    // copy shows the stand-in until the delete is undone, then tile 4 again,
    // whenever the paste was undone or redone; no cell where the copy goes
    // shows tile 4 at the start.
    const QStringList pastedWhileDeleted { "in Level",      "note start",   "copy 0,1 3,1", "in Other",
                                           "delete tile 4", "note deleted", "in Level",     "paste at 5,3" };
    QTest::newRow("cells pasted while their tile was deleted, the delete undone")
        << QStringList { "Level", "Tiles" }
        << pastedWhileDeleted
            + QStringList { "in Other",     "undo", "expect pasted with deleted to start", "in Level", "undo",
                            "expect start", "redo", "expect pasted with deleted to start" };
    QTest::newRow("cells pasted while their tile was deleted, redone after the delete was undone")
        << QStringList { "Level", "Tiles" }
        << pastedWhileDeleted + QStringList { "undo",
                                              "in Other",
                                              "undo",
                                              "expect start",
                                              "in Level",
                                              "redo",
                                              "expect pasted with deleted to start" };
    QTest::newRow("cells pasted while their tile was deleted, undone and redone before the delete was undone")
        << QStringList { "Level", "Tiles" }
        << pastedWhileDeleted
            + QStringList { "undo",     "redo", "in Other",    "undo", "expect pasted with deleted to start",
                            "in Level", "undo", "expect start" };

    // Cells a resize cut or moved come back as they were after a Delete
    // Tile undone with another tab in front. Level's bottom row shows tile
    // 10 at 3,5; growing by two each way moves every cell by one.
    QTest::newRow("row cut by a resize comes back after a Delete Tile undone")
        << QStringList { "Level", "Tiles" }
        << QStringList { "in Level", "note start", "resize to 10x5", "in Blocks", "delete tile 10",
                         "in Level", "undo",       "redo",           "in Blocks", "undo",
                         "in Level", "undo",       "expect start" };
    QTest::newRow("row cut by a redone resize comes back after a Delete Tile undone")
        << QStringList { "Level", "Tiles" }
        << QStringList { "in Level", "note start", "resize to 10x5", "undo",      "in Blocks",
                         "delete tile 10", "in Level", "redo",      "in Blocks", "undo",
                         "in Level", "undo",       "expect start" };
    QTest::newRow("Delete Tile undone after a resize that moved the cells")
        << QStringList { "Level", "Tiles" }
        << QStringList { "note start", "in Blocks", "delete tile 10", "in Level", "resize to 12x8",
                         "in Blocks",  "undo",      "in Level",       "undo",     "expect start" };
    QTest::newRow("Delete Tile undone after two resizes, the second undone")
        << QStringList { "Level", "Tiles" }
        << QStringList { "note start",     "in Blocks",       "delete tile 10", "in Level",
                         "resize to 12x8", "resize to 14x10", "undo",           "in Blocks",
                         "undo",           "in Level",        "undo",           "expect start" };
    QTest::newRow("Delete Tile undone after a resize moved a cell a redo showed it in")
        << QStringList { "Level", "Tiles" }
        << QStringList { "in Level",      "note start", "paint 1 at 0,0", "undo",           "in Blocks",
                         "delete tile 1", "in Level",   "redo",           "resize to 12x8", "in Blocks",
                         "undo",          "in Level",   "undo",           "undo",           "expect start" };
    QTest::newRow("Delete Tile undone after a resize undone and redone")
        << QStringList { "Level", "Tiles" }
        << QStringList { "note start",     "in Blocks", "delete tile 10", "in Level",
                         "resize to 12x8", "undo",      "redo",           "in Blocks",
                         "undo",           "in Level",  "undo",           "expect start" };

    // A placed sprite comes back on the cells it stood on, where a resize
    // made while its sprite was deleted moved them.
    QTest::newRow("placed sprite comes back on its cells after a resize")
        << QStringList { "Level" }
        << QStringList { "in Level", "resize to 12x8", "note resized", "undo",     "in Hero",
                         "delete sprite 3", "in Level", "redo",       "in Hero",  "undo",
                         "expect resized" };
    // A tile moved on by another tab stays where that move put it, through
    // an Undo+Redo pair of the first move.
    QTest::newRow("tile moved on by another tab, the first move's pair")
        << QStringList { "Tiles", "Level" }
        << QStringList { "in Level", "move tile 5 1", "in Blocks", "move tile 1 3", "note moved",
                         "in Level", "undo",          "expect moved", "redo",       "expect moved" };

    // A block's frame edit redraws its placements.
    QTest::newRow("tile dropped into a block's frame")
        << QStringList { "Blocks", "Level" } << QStringList { "in Blocks",
                                                              "drop tile 9 on 0,0",
                                                              "expect Row on Level",
                                                              "note dropped",
                                                              "undo",
                                                              "expect Row on Level",
                                                              "redo",
                                                              "expect Row on Level",
                                                              "expect dropped" };
}

void TestUndoExactSteps::stepsChangeWhatTheyChanged()
{
    QFETCH(QStringList, documents);
    QFETCH(QStringList, steps);
    _documents = documents;
    openWindow();
    for (const QString& step : steps) {
        if (QTest::currentTestFailed())
            return;
        run(step);
    }
    if (QTest::currentTestFailed())
        return;

    // Saved and opened again, every document shows the same.
    const Notes now = seenNow();
    const std::unique_ptr<ProjectStore> reopened = WindowInput::savedAndReopened(*_window);
    QVERIFY(reopened);
    for (const QString& document : _documents) {
        const Seen saved = comparable(Seen::of(reopened->project(), document), document);
        const Seen expected = comparable(now.value(document), document);
        QVERIFY2(saved == expected,
                 qPrintable("reopened: " + document + " shows another picture at "
                            + saved.firstDifference(expected)));
    }
    if (_documents.contains("Blocks")) {
        const int column = placedBlockDiffers(reopened->project());
        QVERIFY2(column < 0,
                 qPrintable(QStringLiteral("reopened: the block placed on Level shows another tile than "
                                           "its frame in column %1")
                                .arg(column)));
    }
}

QUORVANE_SHELL_TEST_MAIN(TestUndoExactSteps)
#include "tst_undoexactsteps.moc"
