/*
 * Opens maps in the shell and checks what the map view, tool bar, docks and undo stacks take over
 * from them. The fixture supplies a project with a palette and a tile set for new maps; activation
 * then makes a tab or brings the existing one forward and connects tool bar, picker and block
 * selector to that view. Later tests save and reopen projects to check that tab order and size
 * text survive. One compares a map whose tab opened in the background with the same map opened in
 * front, by picture and by edit.
 */
#include "common/hangdeadline.h"
#include "mapeditor/view.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/documents/documenttype.h"
#include "shell/support/documentfixture.h"
#include "shell/support/shelltestsupport.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QUndoGroup>

#include "model/tile.h"

namespace {

struct Fixture : DocumentFixture
{
    QPointer<Palette> colours;
    QPointer<TileSet> tileSet;

    // The order is fixed: the tile set is created with the palette's id and newMap uses the tile
    // set's id, so the project comes first, then the palette, then the tile set.
    Fixture()
    {
        projects.newProject("p");
        colours = project()->createPalette(CreateAction::DefaultPalette, "colours");
        tileSet = project()->createTileSet("tiles", colours->id());
    }

    QPointer<Map> newMap(const QString& name)
    {
        return project()->createMap(name, tileSet->id(), QSize(40, 32));
    }

    // Null both for an id without a tab and for a tab that holds another kind of editor, since the
    // cast then fails.
    MapEditor::View* viewOf(const QUuid& id)
    {
        const int index = tabs.findTab(id);
        return index < 0 ? nullptr : qobject_cast<MapEditor::View*>(tabs.widget(index));
    }
};

// The view's picture once its window is active, so that two windows' views
// are drawn in the same palette group, and once the window's pending events
// (layouts, queued calls) are delivered. The grid prints how many
// milliseconds its paint took, which differs from paint to paint: that text
// is blanked. Null when the window does not turn active.
QImage settledPicture(QWidget* window, MapEditor::View* view)
{
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return QImage();
    QCoreApplication::sendPostedEvents();
    QImage picture = view->grab().toImage();
    const MapEditor::MapGrid& grid = view->_mapGrid;
    const QPoint hover = grid.hoverCell();
    // Eight digits and spare blanks make this wider than the text of a usual paint, so the blanked
    // area stays the same from picture to picture while the number's length varies.
    const QString widest = QStringLiteral("  [%1:%2] 99999999ms  ").arg(hover.x()).arg(hover.y());
    // Drawn with its baseline at (10, 10); a margin for smoothed edges.
    const QRect text = QFontMetrics(grid.font()).boundingRect(widest).translated(10, 10).adjusted(-2, -2, 2, 2);
    QPainter painter(&picture);
    // The text sits at a fixed place in the grid, so its rectangle is moved by the grid's corner
    // within the view. Cutting it to the grid's own area keeps the fill off neighbouring widgets,
    // whose pixels are still to be compared.
    const QPoint corner = grid.mapTo(view, QPoint());
    painter.fillRect(text.translated(corner) & QRect(corner, grid.size()), Qt::magenta);
    return picture;
}

} // namespace

class TestMapActivation : public QObject
{
    Q_OBJECT

private slots:
    void newViewTakesMapStackAndPreferences()
    {
        Fixture f;
        // The preferences are changed before activation, because a view takes them when it is
        // made; an existing tab keeps its own settings.
        f.preferences.mapEditor.overlayGrid = false;
        f.preferences.mapEditor.gridSize = 16;
        f.preferences.mapEditor.defaultZoom = 2;
        QPointer<Map> map = f.newMap("level");
        map->tileTransparencyIndex = 3;
        map->backgroundTileIndex = 5;

        emit f.tree.selectedMapChanged(map->id());
        MapEditor::View* view = f.viewOf(map->id());
        QVERIFY(view);
        QCOMPARE(f.tabs.count(), 1);
        QCOMPARE(f.tabs.currentWidget(), view);
        QCOMPARE(f.tabs.tabText(0), QString("level"));
        QCOMPARE(view->property(DocumentProperty::Type).toInt(), 0);
        QCOMPARE(view->_map, map);
        QCOMPARE(view->_mapGrid.transparencyIndex(), 3);
        QCOMPARE(view->_mapGrid.backgroundTileIndex(), 5);
        QCOMPARE(view->_mapGrid.undoStack(), f.stackOf(map->id()));
        QCOMPARE(view->_mapGrid.metrics().baseCellSize, 16);
        QCOMPARE(view->_mapGrid.metrics().zoom, 2);
        QVERIFY(!view->_mapGrid.gridVisible());
        // The first tab turns current inside addTab: its stack is active at once.
        QCOMPARE(f.active(), f.stackOf(map->id()));
        QVERIFY(f.edit().cutAction()->isEnabled());
        QVERIFY(f.mapToolBar.isEnabled());
        QCOMPARE(view->_toolBar.data(), &f.mapToolBar);
        QCOMPARE(f.tiles.tileSet(), f.tileSet);
        QCOMPARE(f.picker.tileSet(), f.tileSet);
        QCOMPARE(f.menus.tileMenu().activeTileSet(), f.tileSet->id());
        QVERIFY(f.menus.mapMenu().isEnabled());
    }

    void existingTabKeepsItsSettings()
    {
        Fixture f;
        QPointer<Map> map = f.newMap("level");
        f.documents->setActiveMap(map->id());
        MapEditor::View* view = f.viewOf(map->id());
        // The view's zoom of 7 differs from the preference of 1, so a second activation that
        // applied the preferences again would show as 1.
        view->_mapGrid.setZoom(7);
        f.preferences.mapEditor.defaultZoom = 1;
        f.tabs.setScratchEditorVisible(true);

        f.documents->setActiveMap(map->id());
        QCOMPARE(f.tabs.count(), 2);
        QCOMPARE(f.tabs.currentWidget(), view);
        QCOMPARE(view->_mapGrid.metrics().zoom, 7);
    }

    void pickerFeedsTheActivatedMap()
    {
        Fixture f;
        QPointer<Map> map = f.newMap("level");
        f.documents->setActiveMap(map->id());
        // The repeat takes the path that finds the tab already open, so the picker has to work
        // after a return as well.
        f.documents->setActiveMap(map->id());
        MapEditor::View* view = f.viewOf(map->id());
        emit f.picker.selectedTileChanged(9);
        QCOMPARE(view->_mapGrid.tileIndex(), 9);
        emit f.picker.tileDoubleClicked(4);
        QCOMPARE(f.tiles.currentNumber(), 4);
    }

    void blockChoiceReachesOnlyTheLastMap()
    {
        Fixture f;
        QPointer<Map> a = f.newMap("a");
        QPointer<Map> b = f.newMap("b");
        QPointer<MapObjects> blocks = f.project()->createBlockList("blocks", f.tileSet->id());
        QPointer<TileAnimation> block = blocks->createTileAnimation("block");
        QVERIFY(block);

        f.documents->setActiveMap(a->id());
        f.documents->setActiveMap(b->id());
        MapEditor::View* viewA = f.viewOf(a->id());
        MapEditor::View* viewB = f.viewOf(b->id());
        // Saved before the signal, because what counts is that the mode of the view behind does
        // not change, whatever it was.
        const auto modeA = viewA->_mapGrid.mode();
        emit f.blockSelector.selectedItemChanged(block);
        QCOMPARE(viewB->_mapGrid.mode(), Quorvane::Ui::PlaceAnim);
        QCOMPARE(viewA->_mapGrid.mode(), modeA);
    }

    void toolBarDrivesOnlyTheCurrentMap()
    {
        Fixture f;
        QPointer<Map> a = f.newMap("a");
        QPointer<Map> b = f.newMap("b");
        f.documents->setActiveMap(a->id());
        f.documents->setActiveMap(b->id());
        MapEditor::View* viewA = f.viewOf(a->id());
        MapEditor::View* viewB = f.viewOf(b->id());
        // The tool bar is shared by the open maps. A view holds seven connections to it while its
        // tab is current and none otherwise; connections left on a view behind would write one
        // map's settings into another.
        QCOMPARE(viewA->_toolBarConnections.size(), 0);
        QCOMPARE(viewB->_toolBarConnections.size(), 7);

        // A 6 set with b in front goes to b while a keeps -1; the 2 set later with a in front goes
        // to a while b keeps 6.
        f.mapToolBar.transparency()->setValue(6);
        QCOMPARE(b->tileTransparencyIndex, 6);
        QCOMPARE(viewB->_mapGrid.transparencyIndex(), 6);
        QCOMPARE(a->tileTransparencyIndex, -1);

        f.tabs.setCurrentWidget(viewA);
        QCOMPARE(viewB->_toolBarConnections.size(), 0);
        QCOMPARE(viewA->_toolBarConnections.size(), 7);
        f.mapToolBar.transparency()->setValue(2);
        QCOMPARE(a->tileTransparencyIndex, 2);
        QCOMPARE(b->tileTransparencyIndex, 6);

        f.tabs.setScratchEditorVisible(true);
        QVERIFY(!f.mapToolBar.isEnabled());
        QCOMPARE(viewA->_toolBarConnections.size(), 0);
    }

    void shownDockSwitchesTheMapMode()
    {
        Fixture f;
        QPointer<Map> map = f.newMap("level");
        QPointer<SpriteBank> bank
            = f.project()->createSpriteBank(Quorvane::Sprite::FourBit, "bank", f.colours->id());
        f.documents->setActiveMap(map->id());
        MapEditor::View* view = f.viewOf(map->id());
        // The place-sprite tool refuses to start without a sprite to place.
        view->_mapGrid.setCurrentSprite(bank->id(), 0);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QAction* toggle = f.mapSprites.toggleViewAction();
        // Hides the dock first, so that the next trigger is a real change from hidden to shown.
        // The mode is put to Draw in between, as the switch to PlaceSprite could not be seen
        // otherwise.
        toggle->trigger();
        QTRY_VERIFY(f.mapSprites.isHidden());
        view->_mapGrid.setMode(Quorvane::Ui::Draw);
        QSignalSpy shown(&f.mapSprites, &QDockWidget::visibilityChanged);
        toggle->trigger();
        QTRY_VERIFY(!shown.isEmpty());
        QTRY_COMPARE(view->_mapGrid.mode(), Quorvane::Ui::PlaceSprite);

        // On another kind of tab nothing switches.
        f.tabs.setScratchEditorVisible(true);
        view->_mapGrid.setMode(Quorvane::Ui::Draw);
        // Two triggers flip the dock and flip it back, so one of them shows it whatever its state
        // was.
        f.blockSelector.toggleViewAction()->trigger();
        f.blockSelector.toggleViewAction()->trigger();
        // That nothing happens cannot be waited for, so queued calls get a short time to run
        // before the mode is checked.
        QTest::qWait(20);
        QCOMPARE(view->_mapGrid.mode(), Quorvane::Ui::Draw);
    }

    void mapSpritesShowsPlaceholderWithoutBanks()
    {
        Fixture f;
        QPointer<Map> map = f.newMap("level");
        f.documents->setActiveMap(map->id());
        QCOMPARE(f.mapSprites._stack->currentIndex(), 0);
        f.project()->createSpriteBank(Quorvane::Sprite::FourBit, "bank", f.colours->id());
        // Activated again because the dock's page is checked after an activation: index 0 is the
        // placeholder for a project without banks, 1 the page used once there is one.
        f.documents->setActiveMap(map->id());
        QCOMPARE(f.mapSprites._stack->currentIndex(), 1);
    }

    void mapWithoutTileSetStillOpens()
    {
        Fixture f;
        QPointer<Map> map = f.newMap("orphan");
        map->setTileSet(nullptr);
        f.documents->setActiveMap(map->id());
        QVERIFY(f.viewOf(map->id()));
        QVERIFY(!f.tiles.tileSet());
        f.documents->setActiveMap(QUuid::createUuid());
        QCOMPARE(f.tabs.count(), 1);
    }

    void savedMapsReopen()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("maps.quorvane");
        Fixture f;
        f.projects._chooseSaveFile = [path] {
            return path;
        };
        QPointer<Map> a = f.newMap("a");
        QPointer<Map> b = f.newMap("b");
        const QUuid idA = a->id();
        const QUuid idB = b->id();
        // The random id in the middle is skipped without leaving a gap: b gets index 0 and a index
        // 1, and the last one opened is current.
        f.project()->setOpenDocuments({ idB.toString(), QUuid::createUuid().toString(), idA.toString() });
        f.projects.save();
        f.projects.close();
        f.projects.openProject(path);
        QCOMPARE(f.tabs.count(), 2);
        QCOMPARE(f.tabs.widget(0)->property(DocumentProperty::Id).toUuid(), idB);
        QCOMPARE(f.tabs.widget(1)->property(DocumentProperty::Id).toUuid(), idA);
        QCOMPARE(f.tabs.currentIndex(), 1);
        QCOMPARE(f.active(), f.stackOf(idA));
    }

    void reopenedMapShowsItsSize()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("size.quorvane");
        Fixture f;
        f.projects._chooseSaveFile = [path] {
            return path;
        };
        QPointer<Map> map = f.newMap("a");
        const QUuid id = map->id();
        f.documents->setActiveMap(id);
        // 40 x 32 gives 1280 cells, and 2560 bytes is two for each cell.
        QCOMPARE(f.mapToolBar.sizeLabel()->text(), QString("40x32 (2560 bytes)"));
        f.project()->setOpenDocuments({ id.toString() });
        f.projects.save();
        f.projects.close();

        f.projects.openProject(path);
        MapEditor::View* view = f.viewOf(id);
        QVERIFY(view);
        QCOMPARE(view->_sizeText, QString("40x32 (2560 bytes)"));
        QCOMPARE(f.mapToolBar.sizeLabel()->text(), QString("40x32 (2560 bytes)"));
    }

    // A map left behind the others on opening makes its tool column only
    // when its tab is first shown, and then shows and edits as the map
    // activated last does.
    void backgroundTabShowsAndEditsAsAnActivatedOne()
    {
        // Declared outside the block below, so the two files outlive the fixture that writes them
        // and can be opened by the two that follow.
        QTemporaryDir folder;
        const QString behind = folder.filePath("behind.quorvane");
        const QString last = folder.filePath("last.quorvane");
        QUuid idA;
        QList<QUuid> behindOrder;
        {
            Fixture f;
            for (int i = 1; i < 4; ++i) {
                // Tiles 1 to 3 get different patterns, so a wrong tile number shows in the
                // picture. For tile 2 the pixel at x 3, y 4 is (3 * 2 + 4) % 16 = 10; the modulo
                // keeps values within 0 to 15. Tile 0 stays as it was made.
                QImage* pixels = f.tileSet->tile(i)->image();
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        pixels->scanLine(y)[x] = uchar((x * i + y) % 16);
            }
            QPointer<Map> a = f.newMap("a");
            QPointer<Map> b = f.newMap("b");
            QPointer<Map> c = f.newMap("c");
            // The rows are a copy, changed here and then set back as a whole. Neighbouring cells
            // differ: at x 3, y 2 the tile is (3 + 2) % 4 = 1 and the flag is set, since 3 % 3 is
            // 0.
            TileMap::Rows rows = a->tileMap()->tiles();
            for (int y = 0; y < rows.size(); ++y)
                for (int x = 0; x < rows[y].size(); ++x)
                    rows[y][x] = a->tileMap()->withTile(
                        TileMap::TileData { false, x % 3 == 0, false, 0, true }, (x + y) % 4);
            a->tileMap()->setTiles(rows);
            idA = a->id();
            // The first tab turns current as it is added: the map behind
            // is the one between.
            behindOrder = { b->id(), idA, c->id() };
            f.project()->setOpenDocuments({ b->id().toString(), idA.toString(), c->id().toString() });
            f.projects._chooseSaveFile = [behind] {
                return behind;
            };
            f.projects.save();
            // The same project is saved twice with a different tab order: in the first file map a
            // lies in the middle and stays behind, in the second it is last and is opened in
            // front.
            f.project()->setOpenDocuments({ b->id().toString(), c->id().toString(), idA.toString() });
            f.projects._chooseSaveFile = [last] {
                return last;
            };
            f.projects.saveAs();
        }

        Fixture reference;
        reference.projects.openProject(last);
        MapEditor::View* shown = reference.viewOf(idA);
        QVERIFY(shown);
        QCOMPARE(reference.tabs.currentWidget(), shown);

        Fixture f;
        f.projects.openProject(behind);
        MapEditor::View* view = f.viewOf(idA);
        QVERIFY(view);
        QCOMPARE(f.tabs.count(), 3);
        for (int index = 0; index < 3; ++index)
            QCOMPARE(f.tabs.widget(index)->property(DocumentProperty::Id).toUuid(), behindOrder.at(index));
        QCOMPARE(f.tabs.currentIndex(), 2);
        QCOMPARE(f.active(), f.stackOf(behindOrder.at(2)));
        QVERIFY(view->findChildren<QScrollArea*>().isEmpty());

        QTabBar* bar = f.tabs.tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(f.tabs.indexOf(view)).center());
        QTRY_COMPARE(f.tabs.currentWidget(), view);
        QCOMPARE(view->findChildren<QScrollArea*>().size(), 1);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QVERIFY(QTest::qWaitForWindowExposed(&reference.window));
        // Pictures of different size could not be equal, so the layouts of both windows have to
        // settle first.
        QTRY_COMPARE_WITH_TIMEOUT(view->size(), shown->size(), HangDeadline::Milliseconds);
        const QImage ours = settledPicture(&f.window, view);
        QVERIFY(!ours.isNull());
        QCOMPARE(ours, settledPicture(&reference.window, shown));

        // The same clicks on both: a tool button, then a cell.
        const TileMap::Rows before = f.project()->map(idA)->tileMap()->tiles();
        for (MapEditor::View* target : { view, shown }) {
            QTest::mouseClick(target->_toolPalette.button(Quorvane::Ui::Flip), Qt::LeftButton);
            QTest::mouseClick(&target->_mapGrid, Qt::LeftButton, {}, QPoint(40, 30));
        }
        // Each project's cells name its own tiles: compared by number, each
        // key replaced by the number the cell shows.
        const auto numbered = [](const TileMap* layer) {
            // Works on a copy, so the projects keep their real keys.
            TileMap::Rows rows = layer->tiles();
            for (int y = 0; y < rows.size(); ++y)
                for (int x = 0; x < rows[y].size(); ++x)
                    rows[y][x].key = quint32(layer->numberAt(x, y));
            return rows;
        };
        const TileMap::Rows edited = f.project()->map(idA)->tileMap()->tiles();
        QCOMPARE(numbered(f.project()->map(idA)->tileMap()),
                 numbered(reference.project()->map(idA)->tileMap()));
        QVERIFY(edited != before);
        // The cell click is one undo step; choosing the tool adds none.
        QCOMPARE(f.stackOf(idA)->count(), 1);
        QCOMPARE(reference.stackOf(idA)->count(), 1);
        QVERIFY(view->_toolPalette.action(Quorvane::Ui::Flip)->isChecked());
        QVERIFY(shown->_toolPalette.action(Quorvane::Ui::Flip)->isChecked());
    }

    void closeProjectDeletesEveryStack()
    {
        Fixture f;
        QPointer<Map> map = f.newMap("level");
        f.documents->setActiveMap(map->id());
        QPointer<QUndoStack> stack = f.stackOf(map->id());
        // The step turns Undo on, so that its being off after the close means something.
        stack->push(new QUndoCommand("step"));
        QVERIFY(f.edit().undoAction()->isEnabled());
        f.projects.close();
        QVERIFY(!stack);
        QVERIFY(!f.edit().undoAction()->isEnabled());
        QVERIFY(!f.edit().redoAction()->isEnabled());
    }
};

QUORVANE_SHELL_TEST_MAIN(TestMapActivation)
#include "tst_mapactivation.moc"
#include "widgets/quorvaneui.h"
