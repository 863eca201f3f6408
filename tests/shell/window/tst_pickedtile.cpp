// A tile chosen in the Tiles picker or picked on the map is a tile of the
// set that view shows: when the tile editor was given another set meanwhile
// (Tiles > New Tile Set), it takes the chosen tile's set with the tile, and
// the next stroke changes that tile and no tile of the other set.
#include "editors/canvas/canvas.h"
#include "editors/tile/tilepickergeometry.h"
#include "editors/tile/tilepickergrid.h"
#include "editors/tile/tilewindow.h"
#include "mapeditor/mapgrid.h"
#include "mapeditor/view.h"
#include "model/map.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/mainwindow.h"
#include "shell/support/maptoolkeys.h"
#include "shell/support/shelltestsupport.h"

#include "common/hangdeadline.h"
#include "shell/support/newprojectwindow.h"
#include "shell/support/windowinput.h"

using WindowInput::pixelCentre;

namespace {

// The pixels drawn on, as tile pixels.
const QList<QPoint> Stroke { { 1, 1 }, { 2, 1 }, { 6, 5 } };

// The tile chosen: number 5, index 4.
constexpr int Chosen = 4;

// The pointer as a person moves it: over the pixel first, then a click.
void drawPixels(Canvas* canvas, const QList<QPoint>& pixels)
{
    for (const QPoint& pixel : pixels) {
        const QPoint at = pixelCentre(canvas, pixel);
        QTest::mouseMove(canvas, at);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    }
}

// The colour indices of every tile: QImage's own comparison looks at the
// colours, and a new tile set's palette is black throughout.
QList<QList<uint>> tileIndices(const TileSet* tiles)
{
    QList<QList<uint>> indices;
    for (int index = 0; index < tiles->tileCount(); ++index) {
        const QImage& image = *tiles->tile(index)->image();
        QList<uint> pixels;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                pixels << uint(image.pixelIndex(x, y));
        indices << pixels;
    }
    return indices;
}

} // namespace

class TestPickedTile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void chosenTileIsOfTheViewsSet_data();
    void chosenTileIsOfTheViewsSet();
    void nextTileLeavesTheOtherSetsChoice();

private:
    Project* project() const { return _window->_projects.project(); }
    // TilesA with the map "Level" shown, its first cell holding the chosen
    // tile, then TilesB made: the tile editor on TilesB, the picker on
    // TilesA.
    void twoSets();

    std::unique_ptr<MainWindow> _window;
    QPointer<TileSet> _tilesA;
    QPointer<TileSet> _tilesB;
    MapEditor::View* _map = nullptr;
};

void TestPickedTile::init()
{
    _window = ShellTest::newProjectWindow("Game");
    QVERIFY(_window);
    QVERIFY(project());
}

void TestPickedTile::cleanup()
{
    _window.reset();
}

void TestPickedTile::chosenTileIsOfTheViewsSet_data()
{
    QTest::addColumn<QString>("choice");
    QTest::newRow("double-click in the picker") << "picker";
    QTest::newRow("middle-click pick on the map") << "map";
}

void TestPickedTile::twoSets()
{
    _tilesA = ShellTest::newTileSetThroughTheDialog(*_window, "TilesA");
    QVERIFY(_tilesA);
    newMapThroughTheDialog(*_window, "Level", &_map);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(_map->_map->tileSet(), _tilesA.data());
    TileMap::TileData cell;
    cell.visible = true;
    QVERIFY(_map->_map->tileMap()->setCell(QPoint(0, 0), _map->_map->tileMap()->withTile(cell, Chosen)));

    // The new set goes to the tile editor; the picker keeps the map's.
    _tilesB = ShellTest::newTileSetThroughTheDialog(*_window, "TilesB");
    QVERIFY(_tilesB);
    QCOMPARE(_window->_tileWindow.tileSet(), _tilesB);
    QCOMPARE(_window->_tilePicker.tileSet(), _tilesA);
}

void TestPickedTile::chosenTileIsOfTheViewsSet()
{
    QFETCH(QString, choice);
    twoSets();
    if (QTest::currentTestFailed())
        return;
    const QPointer<TileSet> tilesA = _tilesA;
    const QPointer<TileSet> tilesB = _tilesB;
    MapEditor::View* map = _map;
    TileWindow& editor = _window->_tileWindow;
    TilePickerTool& picker = _window->_tilePicker;
    const QList<QList<uint>> beforeA = tileIndices(tilesA);
    const QList<QList<uint>> beforeB = tileIndices(tilesB);

    if (choice == "picker") {
        picker.raise();
        TilePickerGrid& grid = picker.grid();
        QTRY_VERIFY_WITH_TIMEOUT(grid.isVisible(), HangDeadline::Milliseconds);
        const QRect cellRect = TilePickerGeometry::cellRect(
            Chosen, TilePickerGeometry::columns({ grid.width(), grid.zoom(), tilesA->tileCount() }),
            TilePickerGeometry::cellSize(grid.zoom()));
        QCOMPARE(grid.indexAt(cellRect.center()), Chosen);
        QTest::mouseClick(&grid, Qt::LeftButton, {}, cellRect.center());
        QTest::mouseDClick(&grid, Qt::LeftButton, {}, cellRect.center());
    } else {
        MapEditor::MapGrid& grid = map->_mapGrid;
        QCOMPARE(_window->_tabs.currentWidget(), map);
        QTRY_VERIFY_WITH_TIMEOUT(grid.isVisible(), HangDeadline::Milliseconds);
        const MapEditor::GridMetrics& metrics = grid.metrics();
        const QPoint at
            = metrics.cellToWidget(QPoint(0, 0)) + QPoint(metrics.cellSize / 2, metrics.cellSize / 2);
        QTest::mouseMove(&grid, at);
        QTest::mouseClick(&grid, Qt::MiddleButton, {}, at);
    }

    editor.raise();
    Canvas* canvas = editor.canvas();
    QTRY_VERIFY_WITH_TIMEOUT(canvas->isVisible(), HangDeadline::Milliseconds);
    drawPixels(canvas, Stroke);

    QVERIFY2(tileIndices(tilesB) == beforeB, "a tile of the set the choice was not made in changed");
    const QList<QList<uint>> afterA = tileIndices(tilesA);
    for (int index = 0; index < afterA.size(); ++index) {
        if (index == Chosen)
            continue;
        QVERIFY2(afterA.at(index) == beforeA.at(index),
                 qPrintable(QStringLiteral("TilesA tile %1").arg(index)));
    }
    const QImage& chosen = *tilesA->tile(Chosen)->image();
    for (const QPoint& pixel : Stroke)
        QCOMPARE(chosen.pixelIndex(pixel) & 0x0F, 1);

    // The editor, the picker and the Tiles menu are all on the view's set.
    QCOMPARE(editor.tileSet(), tilesA);
    QCOMPARE(editor.currentNumber(), Chosen + 1);
    QCOMPARE(picker.tileSet(), tilesA);
    QCOMPARE(_window->_menuBar.tileMenu().activeTileSet(), tilesA->id());
}

// Tiles > Next Tile steps through the tile editor's set; the picker's
// selection, a tile of the other set and the map's tile to place, stays.
void TestPickedTile::nextTileLeavesTheOtherSetsChoice()
{
    twoSets();
    if (QTest::currentTestFailed())
        return;
    TileWindow& editor = _window->_tileWindow;
    TilePickerGrid& grid = _window->_tilePicker.grid();
    const int number = editor.currentNumber();
    const int selected = grid.selectedIndex();
    const int placed = _map->_mapGrid.tileIndex();
    QAction* next = _window->_menuBar.tileMenu().nextTileAction();
    QVERIFY(next->isEnabled());
    next->trigger();
    QCOMPARE(editor.tileSet(), _tilesB);
    QCOMPARE(editor.currentNumber(), number + 1);
    QCOMPARE(grid.selectedIndex(), selected);
    QCOMPARE(_map->_mapGrid.tileIndex(), placed);
}

QUORVANE_SHELL_TEST_MAIN(TestPickedTile)
#include "tst_pickedtile.moc"
