// The Tiles picker is shared by every map: whichever map is in front paints
// with the tile the picker shows selected, when its tab comes to the front,
// when it is made or opened, after the picker showed another tile set, and
// when the selected tile is clicked again, also after tiles were moved,
// inserted or deleted with another map in front. A block of cells copied
// from a map of another tile set is not pasted, and the status bar says why.
#include <QAbstractButton>
#include <QListWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <QUndoGroup>
#include <QUndoStack>

#include "common/hangdeadline.h"
#include "editors/tile/tilepickergrid.h"
#include "mapeditor/docks/mapspriteswindow.h"
#include "mapeditor/docks/spriteanimselector.h"
#include "mapeditor/mapgrid.h"
#include "mapeditor/view.h"
#include "model/map.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/mainwindow.h"
#include "shell/project/treeinput.h"
#include "shell/support/maptoolkeys.h"
#include "shell/support/newprojectwindow.h"
#include "shell/support/shelltestsupport.h"
#include "shell/support/windowinput.h"

namespace {

// Tiles told apart by their pixels: the first ten pixels hold the tile's
// index in binary, the rest its index modulo 16.
constexpr int DistinctTiles = 32;

void drawDistinctTiles(TileSet* tiles)
{
    for (int index = 0; index < DistinctTiles; ++index) {
        QImage image = *tiles->tile(index)->image();
        for (int pixel = 0; pixel < 64; ++pixel)
            image.setPixel(pixel % 8, pixel / 8, pixel < 10 ? (index >> pixel) & 1 : index % 16);
        tiles->tile(index)->setImage(image);
    }
}

// A tile's colour indices: QImage's own comparison looks at the colours,
// and a new tile set's palette is black throughout.
QList<uint> picture(const TileSet* tiles, int index)
{
    QList<uint> pixels;
    if (index < 0 || index >= tiles->tileCount())
        return pixels;
    const QImage& image = *tiles->tile(index)->image();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels << uint(image.pixelIndex(x, y));
    return pixels;
}

QList<QPoint> cellsOf(const QStringList& words)
{
    QList<QPoint> cells;
    for (const QString& word : words) {
        const QStringList xy = word.split(',');
        cells << QPoint(xy.at(0).toInt(), xy.at(1).toInt());
    }
    return cells;
}

} // namespace

class TestPaintedTile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mapPaintsThePickersTile_data();
    void mapPaintsThePickersTile();
    void pasteOfAnotherTileSetIsRefused();

private:
    Project* project() const { return _window->_projects.project(); }
    MapEditor::View* mapInFront() const;
    void run(const QString& step);
    // The steps in order, up to the first that fails.
    void runSteps(const QStringList& steps);
    // A stroke of the Draw tool through the cells of the map in front; each
    // must show the tile the picker shows selected.
    void paint(const QList<QPoint>& cells);
    void clickTool(Quorvane::Ui::ToolButton tool);
    // The document tab's own close button clicked.
    void closeTab(const QString& text);
    // The Project dock's item of that kind double-clicked, as a person opens
    // a map or shows a tile set in its own dock.
    void openItem(ProjectTree::ProjectNode kind, const QString& text);
    // The sprite clicked in the "Map Sprites" dock, for the map in front to
    // place.
    void chooseSprite(int index);

    std::unique_ptr<MainWindow> _window;
    QPointer<TileSet> _tiles;
};

// File > New, a tile set of told-apart tiles and a map "Level" in front.
void TestPaintedTile::init()
{
    _window = ShellTest::newProjectWindow("Game");
    QVERIFY(_window);
    QVERIFY(project());
    _tiles = ShellTest::newTileSetThroughTheDialog(*_window, "Tiles");
    QVERIFY(_tiles);
    drawDistinctTiles(_tiles);
    MapEditor::View* level = nullptr;
    newMapThroughTheDialog(*_window, "Level", &level);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(level->_map->tileSet(), _tiles.data());
    QCOMPARE(_window->_tilePicker.tileSet(), _tiles);
}

void TestPaintedTile::cleanup()
{
    _window.reset();
}

MapEditor::View* TestPaintedTile::mapInFront() const
{
    return qobject_cast<MapEditor::View*>(_window->_tabs.currentWidget());
}

void TestPaintedTile::clickTool(Quorvane::Ui::ToolButton tool)
{
    MapEditor::View* view = mapInFront();
    QVERIFY(view);
    QToolButton* button = view->_toolPalette.button(tool);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(view->_mapGrid.mode(), tool);
}

void TestPaintedTile::paint(const QList<QPoint>& cells)
{
    MapEditor::View* view = mapInFront();
    QVERIFY(view);
    MapEditor::MapGrid& grid = view->_mapGrid;
    QTRY_VERIFY_WITH_TIMEOUT(grid.isVisible(), HangDeadline::Milliseconds);
    const MapEditor::GridMetrics& metrics = grid.metrics();
    const auto centre = [&](const QPoint& cell) {
        return metrics.cellToWidget(cell) + QPoint(metrics.cellSize / 2, metrics.cellSize / 2);
    };
    QTest::mouseMove(&grid, centre(cells.first()));
    QTest::mousePress(&grid, Qt::LeftButton, {}, centre(cells.first()));
    for (const QPoint& cell : cells.mid(1))
        QTest::mouseMove(&grid, centre(cell));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, centre(cells.last()));

    const int selected = _window->_tilePicker.grid().selectedIndex();
    QVERIFY2(selected >= 0, "the picker shows no tile selected");
    for (const QPoint& cell : cells) {
        const TileMap::TileData painted = view->_map->tileMap()->tiles().at(cell.y()).at(cell.x());
        const int number = view->_map->tileMap()->numberAt(cell.x(), cell.y());
        QVERIFY2(painted.visible, "nothing was painted");
        QVERIFY2(picture(_tiles, number) == picture(_tiles, selected),
                 qPrintable(QStringLiteral("%1 (%2, %3) holds tile %4, the picker shows tile %5 selected")
                                .arg(view->_map->name())
                                .arg(cell.x())
                                .arg(cell.y())
                                .arg(number)
                                .arg(selected)));
    }
    WindowInput::leaveViews(*_window);
}

void TestPaintedTile::closeTab(const QString& text)
{
    QTabBar* bar = _window->_tabs.tabBar();
    int index = 0;
    while (index < bar->count() && bar->tabText(index) != text)
        ++index;
    QVERIFY2(index < bar->count(), qPrintable("no tab " + text));
    auto* close = qobject_cast<QAbstractButton*>(bar->tabButton(index, QTabBar::RightSide));
    QVERIFY(close);
    QTRY_VERIFY_WITH_TIMEOUT(close->isVisible(), HangDeadline::Milliseconds);
    QTest::mouseClick(close, Qt::LeftButton);
    for (index = 0; index < bar->count(); ++index)
        QVERIFY2(bar->tabText(index) != text, qPrintable("the tab " + text + " is still open"));
    WindowInput::leaveViews(*_window);
}

void TestPaintedTile::openItem(ProjectTree::ProjectNode kind, const QString& text)
{
    ProjectTree& tree = *_window->_projectWindow.tree();
    // A tile set made through its dialog has a palette of the same name.
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItem* candidate : tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive)) {
        if (ProjectTree::nodeOf(candidate) == kind)
            item = candidate;
    }
    QVERIFY2(item, qPrintable("no project item " + text));
    tree.scrollToItem(item);
    QTRY_VERIFY_WITH_TIMEOUT(!tree.visualItemRect(item).isEmpty(), HangDeadline::Milliseconds);
    TreeInput::doubleClick(tree, item);
    WindowInput::leaveViews(*_window);
}

void TestPaintedTile::chooseSprite(int index)
{
    MapSpritesWindow& dock = _window->_mapSprites;
    dock.show();
    dock.raise();
    QListWidget* list = dock.selector()->spriteList();
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible() && list->count() > index, HangDeadline::Milliseconds);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(index)).center());
    QCOMPARE(mapInFront()->_mapGrid.mode(), Quorvane::Ui::PlaceSprite);
    QCOMPARE(mapInFront()->_mapGrid.tileIndex(), -1);
}

// One step as a person takes it; its first word names it.
void TestPaintedTile::run(const QString& step)
{
    const QStringList words = step.split(' ');
    const QString& verb = words.first();
    const auto number = [&](int at) {
        return words.at(at).toInt();
    };
    if (verb == "map") {
        MapEditor::View* made = nullptr;
        newMapThroughTheDialog(*_window, words.at(1), &made);
    } else if (verb == "tab") {
        WindowInput::showTab(*_window, words.at(1));
    } else if (verb == "close") {
        closeTab(words.at(1));
    } else if (verb == "open-map") {
        openItem(ProjectTree::Map, words.at(1));
        QVERIFY(mapInFront());
        QCOMPARE(mapInFront()->_map->name(), words.at(1));
    } else if (verb == "open-set") {
        openItem(ProjectTree::TileSet, words.at(1));
        // Its own tab, the tile editor dock named after it, and the picker show it.
        QVERIFY(_window->_tileWindow.tileSet() && _window->_tilePicker.tileSet());
        QCOMPARE(_window->_tileWindow.tileSet()->name(), words.at(1));
        QCOMPARE(_window->_tilePicker.tileSet()->name(), words.at(1));
    } else if (verb == "far") {
        // Tile set "Others" and its map "Far", listed in the Project dock
        // and not open.
        const QPointer<TileSet> others = ShellTest::newTileSetThroughTheDialog(*_window, "Others");
        QVERIFY(others);
        drawDistinctTiles(others);
        QVERIFY(project()->createMap("Far", others->id(), QSize(40, 32)));
    } else if (verb == "draw") {
        clickTool(Quorvane::Ui::Draw);
    } else if (verb == "click") {
        WindowInput::clickTile(*_window, number(1));
    } else if (verb == "open") {
        WindowInput::pickTile(*_window, number(1));
    } else if (verb == "again") {
        const int selected = _window->_tilePicker.grid().selectedIndex();
        QVERIFY2(selected >= 0, "the picker shows no tile selected");
        WindowInput::clickTile(*_window, selected);
    } else if (verb == "move") {
        WindowInput::dragTile(*_window, number(1), number(2));
    } else if (verb == "insert") {
        WindowInput::tileMenu(*_window, number(1), "Insert");
    } else if (verb == "delete") {
        WindowInput::tileMenu(*_window, number(1), "Delete");
    } else if (verb == "sprites") {
        // A bank of one sprite, which the maps activated after it offer.
        const QPointer<SpriteBank> bank
            = project()->createSpriteBank(Quorvane::EightBit, "Ships", _tiles->palette()->id());
        QVERIFY(bank);
        bank->addSprite();
    } else if (verb == "sprite") {
        chooseSprite(number(1));
    } else if (verb == "paint") {
        paint(cellsOf(words.mid(1)));
    } else {
        QFAIL(qPrintable("no step " + step));
    }
}

void TestPaintedTile::mapPaintsThePickersTile_data()
{
    QTest::addColumn<QStringList>("steps");
    const QStringList otherInFront { "map Other", "tab Level", "click 9", "paint 3,2", "tab Other", "draw" };
    const QStringList bothPainted { "again", "paint 3,2", "tab Level", "again", "paint 4,2" };
    QTest::newRow("a map made, before any tile is clicked") << QStringList { "paint 3,2" };
    QTest::newRow("another map's tab brought to the front")
        << otherInFront + QStringList { "again", "paint 3,2" };
    QTest::newRow("a map made with Map > New Map")
        << QStringList { "click 4", "paint 3,2", "map N2", "again", "paint 3,2" };
    QTest::newRow("the main road: a tile opened, then a new map")
        << QStringList { "open 1", "map Map2", "again", "paint 2,2 3,2 4,2 5,2" };
    QTest::newRow("the selected tile clicked again after a sprite was chosen")
        << QStringList { "sprites", "map Other", "click 9", "sprite 0", "draw", "again", "paint 3,2" };
    QTest::newRow("a tile moved with another map in front")
        << otherInFront + QStringList { "move 12 2" } + bothPainted;
    QTest::newRow("a tile inserted with another map in front")
        << otherInFront + QStringList { "insert 3" } + bothPainted;
    QTest::newRow("a tile deleted with another map in front")
        << otherInFront + QStringList { "delete 3" } + bothPainted;

    // A tile picked, the map brought to the front, and a stroke with no
    // click in the picker between.
    QTest::newRow("picked, then another map's tab")
        << QStringList { "map Other", "tab Level", "click 9", "tab Other", "paint 3,2" };
    QTest::newRow("picked, then a map made") << QStringList { "click 4", "map N2", "paint 3,2 4,2" };
    QTest::newRow("picked, then a map behind opened from the Project dock")
        << QStringList { "map Other", "tab Level", "click 9", "open-map Other", "paint 3,2" };
    QTest::newRow("picked, then a closed map opened from the Project dock")
        << QStringList { "map Other", "close Other", "click 9", "open-map Other", "paint 3,2" };
    QTest::newRow("picked in the tile set's own tab over a map of another set, then back to the map")
        << QStringList { "far", "open-map Far", "open-set Tiles", "click 9", "tab Level", "paint 3,2" };
    QTest::newRow("picked, then a map of another tile set's tab and back")
        << QStringList { "click 9", "far", "open-map Far", "tab Level", "paint 3,2" };
}

void TestPaintedTile::runSteps(const QStringList& steps)
{
    for (const QString& step : steps) {
        run(step);
        if (QTest::currentTestFailed()) {
            qWarning("at the step \"%s\"", qPrintable(step));
            return;
        }
    }
}

void TestPaintedTile::mapPaintsThePickersTile()
{
    QFETCH(QStringList, steps);
    runSteps(steps);
}

void TestPaintedTile::pasteOfAnotherTileSetIsRefused()
{
    // Cells of Level, copied.
    runSteps({ "click 5", "paint 1,1 2,1" });
    if (QTest::currentTestFailed())
        return;
    EditMenu& edit = _window->_menuBar.editMenu();
    edit.selectAllAction()->trigger();
    edit.copyAction()->trigger();
    WindowInput::leaveViews(*_window);

    // A map of another tile set in front, drawn on with the Draw tool.
    const QPointer<TileSet> others = ShellTest::newTileSetThroughTheDialog(*_window, "Others");
    QVERIFY(others);
    const QPointer<Map> far = project()->createMap("Far", others->id(), QSize(8, 6));
    QVERIFY(far);
    _window->_documents.setActiveMap(far->id());
    WindowInput::showTab(*_window, "Far");
    MapEditor::View* view = mapInFront();
    QVERIFY(view);
    QCOMPARE(view->_mapGrid.mode(), Quorvane::Ui::Draw);
    const TileMap::Rows before = far->tileMap()->tiles();
    QUndoStack* stack = _window->_documents.undoGroup()->activeStack();
    QVERIFY(stack);
    const int steps = stack->count();

    QVERIFY(edit.pasteAction()->isEnabled());
    edit.pasteAction()->trigger();
    QCOMPARE(_window->statusBar()->currentMessage(),
             QString("Cannot paste the cells as they were copied from a map of another tile set"));
    QCOMPARE(view->_mapGrid.mode(), Quorvane::Ui::Draw);
    QCOMPARE(far->tileMap()->tiles(), before);
    QCOMPARE(stack->count(), steps);
}

QUORVANE_SHELL_TEST_MAIN(TestPaintedTile)
#include "tst_paintedtile.moc"
