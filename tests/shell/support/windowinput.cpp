/*
 * Drives a main window as a user would, with mouse, drag and menu events, and in places through
 * signals, slots and setters. A test starts from openedCopy and brings a document to the front
 * with showTab, because painting, placing and resizing act on the current tab, and the first two
 * count steps on the active undo stack. Click points are worked out from the widget's geometry at
 * the time of the call, so width and zoom may change between calls. A failed check returns only
 * from the function it stands in, so callers that go on must ask whether the test has failed.
 */
#include "shell/support/windowinput.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUndoGroup>
#include <QUndoStack>

#include "common/hangdeadline.h"
#include "editors/animation/frameeditorwidget.h"
#include "editors/block/blockeditorview.h"
#include "editors/canvas/canvas.h"
#include "editors/sprite/spritelist.h"
#include "editors/sprite/spritelistgeometry.h"
#include "editors/tile/tilepickergeometry.h"
#include "editors/tile/tilepickergrid.h"
#include "mapeditor/mapgrid.h"
#include "mapeditor/view.h"
#include "model/map.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/documents/documenttype.h"
#include "shell/mainwindow.h"
#include "storage/projectstore.h"
#include "widgets/dialogs/resizemapdialog.h"

namespace WindowInput {

namespace {

// The drag's enter, move and drop of `data` at `at` on `target`, each
// accepted (a real drag would block in its own loop).
void dropOn(QWidget* target, const QPoint& at, const QMimeData* data, Qt::DropAction action)
{
    QDragEnterEvent enter(at, action, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    // A refused enter ends the drag here, with no move or drop sent, as a widget that refuses a
    // real drag gets no drop.
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, action, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), action, data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

QPoint tileCentre(TilePickerGrid& grid, int index)
{
    // The number of columns follows from the grid's width, zoom and tile count, so it is worked
    // out afresh for each click.
    const int columns
        = TilePickerGeometry::columns({ grid.width(), grid.zoom(), grid.tileSet()->tileCount() });
    return TilePickerGeometry::cellRect(index, columns, TilePickerGeometry::cellSize(grid.zoom())).center();
}

void clickMenuEntry(QMenu& menu, const QString& text)
{
    // Callers send the right click first and come here once it has returned, so the menu must open
    // without a blocking loop of its own.
    QTRY_VERIFY_WITH_TIMEOUT(menu.isVisible(), HangDeadline::Milliseconds);
    QAction* entry = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            entry = action;
    }
    // When the entry is missing, the menu is closed before the check fails, so that no open popup
    // is left to catch the input of later steps.
    if (entry)
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(entry).center());
    else
        menu.close();
    QVERIFY2(entry, qPrintable("no menu entry " + text));
    QTRY_VERIFY_WITH_TIMEOUT(!menu.isVisible(), HangDeadline::Milliseconds);
    // The menu's showing and hiding reach the window system as queued
    // activations; once they are through, the activation goes back to the
    // window that opened the menu, as a window manager hands it back.
    QCoreApplication::processEvents();
    // A menu without a parent has no window to hand the activation back to, and the wait is
    // skipped.
    QWidget* window = menu.parentWidget() ? menu.parentWidget()->window() : nullptr;
    if (window && QApplication::activeWindow() != window) {
        window->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), window, HangDeadline::Milliseconds);
    }
}

MapEditor::View* mapInFront(MainWindow& window)
{
    // Null when the front tab is no map, which callers check before use.
    return qobject_cast<MapEditor::View*>(window._tabs.currentWidget());
}

} // namespace

QPushButton* button(QWidget* dialog, const QString& text)
{
    for (QPushButton* candidate : dialog->findChildren<QPushButton*>()) {
        // The text is a copy, so taking out the mnemonic leaves the button as it was: "&Save" is
        // found as "Save".
        if (candidate->text().remove('&') == text)
            return candidate;
    }
    return nullptr;
}

QPoint pixelCentre(const Canvas* canvas, QPoint pixel)
{
    // Width and height are scaled apart, as a canvas pixel need not be square. With a scroll of 2
    // and a zoom of 8, pixel column 5 lies (5 - 2) * 8 + 4 = 28 points right of the area's left
    // edge.
    return canvas->area().topLeft()
        + QPoint((pixel.x() - canvas->scroll().x()) * canvas->zoom() + canvas->zoom() / 2,
                 (pixel.y() - canvas->scroll().y()) * canvas->pixelHeight() + canvas->pixelHeight() / 2);
}

void clickTab(QTabWidget* tabs, const QString& text)
{
    QTabBar* bar = tabs->tabBar();
    // The search does not stop at the first match: of several tabs with the same text, the last
    // one clicked ends up in front. No match means no click and no failure, so showTab checks the
    // result itself.
    for (int index = 0; index < bar->count(); ++index) {
        if (bar->tabText(index) == text)
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
}

void leaveViews(MainWindow& window)
{
    QTest::mouseMove(window.statusBar(), QPoint(2, 2));
    window.statusBar()->setFocus();
}

void showTab(MainWindow& window, const QString& text)
{
    clickTab(&window._tabs, text);
    QCOMPARE(window._tabs.tabText(window._tabs.currentIndex()), text);
    // Edit > Undo works on the document shown, whichever editor had the focus.
    const QUuid id = window._tabs.currentWidget()->property(DocumentProperty::Id).toUuid();
    // Later helpers take the active stack to be that of the document in front, so a group that did
    // not follow the tab must fail here.
    QCOMPARE(window._documents.undoGroup()->activeStack(), window._documents.undoStackFor(id));
    leaveViews(window);
}

void undoOrRedo(MainWindow& window, bool undo)
{
    EditMenu& edit = window._menuBar.editMenu();
    QAction* action = undo ? edit.undoAction() : edit.redoAction();
    // Triggering a disabled action does nothing, so without this check a missing step would go
    // unnoticed.
    QVERIFY2(action->isEnabled(), undo ? "nothing to undo" : "nothing to redo");
    action->trigger();
    leaveViews(window);
}

void dragTile(MainWindow& window, int from, int to)
{
    TilePickerGrid& grid = window._tilePicker.grid();
    const QPoint source = tileCentre(grid, from);
    const QPoint target = tileCentre(grid, to);
    QTest::mousePress(&grid, Qt::LeftButton, {}, source);
    // The data comes straight from the grid and is owned here; it has to outlive the three events,
    // which only point to it.
    std::unique_ptr<QMimeData> data(grid.dragData(from));
    dropOn(&grid, target, data.get(), Qt::MoveAction);
    // The checks in dropOn return from dropOn alone, so the failure has to be asked for before
    // going on to the release.
    if (QTest::currentTestFailed())
        return;
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, target);
}

void dropTileOnBlock(MainWindow& window, const QString& block, int tile, const QPoint& cell)
{
    auto* view = qobject_cast<BlockEditor::View*>(window._tabs.currentWidget());
    QVERIFY(view);
    QListWidget* list = view->list().list();
    QListWidgetItem* row = nullptr;
    // Of several rows with the same text the last one is taken.
    for (int i = 0; i < list->count(); ++i)
        row = list->item(i)->text() == block ? list->item(i) : row;
    QVERIFY2(row, qPrintable(block));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    AnimationEditor::FrameEditorWidget& frames = view->editor()->frameEditor();
    // Choosing the row is what gives the frame editor its animation, so the cell size is read only
    // after the editor shows one.
    QTRY_VERIFY_WITH_TIMEOUT(frames.isVisible() && frames.animation(), HangDeadline::Milliseconds);
    const int edge = frames.cellSize();
    // The middle of the cell: with an edge of 16, cell (2, 0) is hit at (40, 8).
    const QPoint at(cell.x() * edge + edge / 2, cell.y() * edge + edge / 2);
    std::unique_ptr<QMimeData> data(window._tilePicker.grid().dragData(tile));
    dropOn(&frames, at, data.get(), Qt::CopyAction);
}

void tileMenu(MainWindow& window, int index, const QString& text)
{
    TilePickerGrid& grid = window._tilePicker.grid();
    QTest::mouseClick(&grid, Qt::RightButton, {}, tileCentre(grid, index));
    clickMenuEntry(grid.contextMenu(), text);
}

void dragSprite(MainWindow& window, int from, int to)
{
    SpriteEditor::SpriteList& list = window._spriteWindow.spriteList();
    const SpriteListGeometry geometry(list.width(), list.zoom());
    const auto centre = [&](int index) {
        return geometry.cellOrigin(index) + QPoint(geometry.cell / 2, geometry.cell / 2);
    };
    bool dropped = false;
    // The list runs its drag through this hook, so the enter, move and drop are delivered while
    // the mouse move below is being handled, and the list gets the drop's action back as the
    // drag's result.
    list.execDrag = [&](QDrag* drag, Qt::DropActions) {
        QDragEnterEvent enter(centre(to), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&list, &enter);
        QDragMoveEvent move(centre(to), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&list, &move);
        QDropEvent drop(centre(to), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&list, &drop);
        dropped = drop.isAccepted();
        return drop.dropAction();
    };
    QTest::mousePress(&list, Qt::LeftButton, Qt::NoModifier, centre(from));
    // Half a cell of movement with the button held is meant to start the drag. The hook runs only
    // if it does.
    QTest::mouseMove(&list, centre(from) + QPoint(0, geometry.cell / 2));
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, centre(to));
    // Still false when no drag began as well as when the drop was refused, so both fail here.
    QVERIFY(dropped);
}

void spriteMenu(MainWindow& window, int index, const QString& text)
{
    SpriteEditor::SpriteList& list = window._spriteWindow.spriteList();
    const SpriteListGeometry geometry(list.width(), list.zoom());
    const QPoint at = geometry.cellOrigin(index) + QPoint(geometry.cell / 2, geometry.cell / 2);
    QTest::mouseClick(&list, Qt::RightButton, {}, at);
    clickMenuEntry(list.menu(), text);
}

void clickTile(MainWindow& window, int index)
{
    TilePickerGrid& picker = window._tilePicker.grid();
    QTest::mouseClick(&picker, Qt::LeftButton, {}, tileCentre(picker, index));
}

void pickTile(MainWindow& window, int index)
{
    clickTile(window, index);
    TilePickerGrid& picker = window._tilePicker.grid();
    QTest::mouseDClick(&picker, Qt::LeftButton, {}, tileCentre(picker, index));
}

void paintCell(MainWindow& window, int tile, const QPoint& cell)
{
    QUndoStack* stack = window._documents.undoGroup()->activeStack();
    QVERIFY(stack);
    // The stack and its count are taken before the tile is picked: the new step must land on the
    // stack active at the start, and picking must not add one of its own.
    const int steps = stack->count();
    pickTile(window, tile);
    MapEditor::View* view = mapInFront(window);
    QVERIFY(view);
    MapEditor::MapGrid& grid = view->_mapGrid;
    QTRY_VERIFY_WITH_TIMEOUT(grid.isVisible(), HangDeadline::Milliseconds);
    // Makes sure the pick has reached the map's grid before the click, so that a wrong cell
    // afterwards points to the painting and not to the picking.
    QCOMPARE(grid.tileIndex(), tile);
    const MapEditor::GridMetrics& metrics = grid.metrics();
    const QPoint at = metrics.cellToWidget(cell) + QPoint(metrics.cellSize / 2, metrics.cellSize / 2);
    QTest::mouseMove(&grid, at);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, at);
    QCOMPARE(view->_map->tileMap()->numberAt(cell.x(), cell.y()), tile);
    QCOMPARE(stack->count(), steps + 1);
    leaveViews(window);
}

void placeSprite(MainWindow& window, const QString& bank, int sprite, const QPoint& pixel)
{
    MapEditor::View* view = mapInFront(window);
    QVERIFY(view);
    QUndoStack* stack = window._documents.undoGroup()->activeStack();
    QVERIFY(stack);
    const int steps = stack->count();
    // Both counts are taken before the tool is chosen, so the checks at the end allow exactly one
    // new sprite and one new step for the whole sequence.
    const int placed = int(view->_map->sprites().size());
    QToolButton* tool = view->_toolPalette.button(Quorvane::Ui::PlaceSprite);
    QVERIFY(tool);
    QTest::mouseClick(tool, Qt::LeftButton);
    // As the sprite window names the sprite picked in its strip.
    MapEditor::MapGrid& grid = view->_mapGrid;
    const SpriteBank* sprites = nullptr;
    // The list holds guarded pointers that may have become null, hence the test; of banks with the
    // same name the last is used.
    for (const QPointer<SpriteBank>& candidate : window._projects.project()->spriteBanks()) {
        if (candidate && candidate->name() == bank)
            sprites = candidate;
    }
    QVERIFY(sprites);
    grid.setCurrentSprite(sprites->id(), sprite);
    const QPoint at = grid.metrics().mapPixelToWidget(pixel) + QPoint(1, 1);
    QTest::mouseMove(&grid, at);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, at);
    QCOMPARE(view->_map->sprites().size(), placed + 1);
    QCOMPARE(stack->count(), steps + 1);
    leaveViews(window);
}

std::unique_ptr<MainWindow> openedCopy(const QString& fixture, const QString& path)
{
    // QFile::copy does not overwrite, so a file left at the path by an earlier run would make it
    // fail.
    QFile::remove(path);
    if (!QFile::copy(fixture, path))
        return nullptr;
    auto window = std::make_unique<MainWindow>();
    window->resize(1400, 1000);
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    // Set before the project is opened, so that a later close or open, as in closeAndOpen, drops
    // unsaved changes without waiting for an answer.
    window->_projects._askSaveChanges = [](const QString&) {
        return ProjectController::Discard;
    };
    // The menu's signal is sent with the path in hand. It returns no result, so success is judged
    // by whether the window now has a project.
    emit window->_menuBar.fileMenu().openProject(path);
    return window->_projects.project() ? std::move(window) : nullptr;
}

void resizeMap(MainWindow& window, const QSize& size)
{
    auto* view = qobject_cast<MapEditor::View*>(window._tabs.currentWidget());
    QVERIFY(view);
    // The slot is called by name, so a changed name or argument type shows up as a failed check
    // when the test runs and not when it is built.
    QVERIFY(QMetaObject::invokeMethod(view, "toolPaletteClicked",
                                      Q_ARG(Quorvane::Ui::ToolButton, Quorvane::Ui::Resize)));
    ResizeMapDialog& dialog = view->resizeDialog();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isVisible(), HangDeadline::Milliseconds);
    dialog._width->setValue(size.width());
    dialog._height->setValue(size.height());
    dialog.accept();
    QCOMPARE(view->_map->tileMap()->size(), size);
}

void closeAndOpen(MainWindow& window)
{
    // The path is read while the project is still open, since closing takes the project away.
    const QString path = window._projects._store.filePath();
    window._menuBar.fileMenu().closeAction()->trigger();
    QVERIFY(!window._projects.project());
    emit window._menuBar.fileMenu().openProject(path);
    QVERIFY(window._projects.project());
}

std::unique_ptr<ProjectStore> savedAndReopened(MainWindow& window)
{
    window._menuBar.fileMenu().saveAction()->trigger();
    // The action reports nothing back, so a project still marked as modified is the sign that
    // saving failed.
    if (window._projects.isModified())
        return nullptr;
    auto reopened = std::make_unique<ProjectStore>();
    reopened->createProject("Reopened");
    if (!reopened->load(window._projects._store.filePath()))
        return nullptr;
    return reopened;
}

} // namespace WindowInput
