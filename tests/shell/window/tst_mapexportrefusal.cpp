// Map > Export of a map holding a tile the tile map file cannot keep names
// that tile as the tile editor dock shows it: the user picks the tile on the
// map, the dock opens it, and the refusal names the number the dock shows,
// with the tiles the file keeps counted the same way.
#include "common/hangdeadline.h"
#include "common/modalanswerer.h"
#include "editors/tile/tilewindow.h"
#include "mapeditor/mapgrid.h"
#include "mapeditor/view.h"
#include "menus/mapmenu.h"
#include "menus/tilemenu.h"
#include "model/map.h"
#include "model/project.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/mainwindow.h"
#include "shell/support/maptoolkeys.h"
#include "shell/support/newprojectwindow.h"
#include "shell/support/shelltestsupport.h"
#include "shell/support/windowinput.h"
#include "widgets/dialogs/tilesetdialog.h"
#include "widgets/numberrange.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Where the tile lies on the map.
const QPoint Cell(5, 3);

} // namespace

class TestMapExportRefusal : public QObject
{
    Q_OBJECT

private slots:
    void namesTheTileTheDockShows();
};

void TestMapExportRefusal::namesTheTileTheDockShows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::unique_ptr<MainWindow> window = ShellTest::newProjectWindow("Game");
    QVERIFY(window);

    // Tiles > New Tile Set of 512 tiles, as many as the file keeps.
    TileMenu& tileMenu = window->_menuBar.tileMenu();
    tileMenu.newTileSetAction()->trigger();
    TileSetDialog& setDialog = tileMenu.tileSetDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&setDialog));
    QTest::keyClicks(setDialog._name, "Tiles");
    QTest::mouseClick(setDialog._count512, Qt::LeftButton);
    QTest::mouseClick(WindowInput::button(&setDialog, "Ok"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!setDialog.isVisible(), HangDeadline::Milliseconds);
    QPointer<TileSet> tiles;
    for (const QPointer<TileSet>& made : window->_projects.project()->tileSets())
        tiles = made && made->name() == QStringLiteral("Tiles") ? made : tiles;
    QVERIFY(tiles);
    QCOMPARE(tiles->tileCount(), 512);

    // The last tile painted on the map, then a tile inserted before it: the
    // cell now holds the 513th tile, which the file cannot keep.
    MapEditor::View* view = nullptr;
    newMapThroughTheDialog(*window, "Level", &view);
    if (QTest::currentTestFailed())
        return;
    TileMap* layer = view->_map->tileMap();
    TileMap::TileData data;
    data.visible = true;
    QVERIFY(layer->setCell(Cell, layer->withTile(data, 511)));
    tiles->insertTile(0);
    QCOMPARE(layer->numberAt(Cell.x(), Cell.y()), 512);

    // Picked on the map with the middle button, the tile opens in the dock.
    MapEditor::MapGrid& grid = view->_mapGrid;
    QTRY_VERIFY_WITH_TIMEOUT(grid.isVisible(), HangDeadline::Milliseconds);
    const MapEditor::GridMetrics& metrics = grid.metrics();
    const QPoint at = metrics.cellToWidget(Cell) + QPoint(metrics.cellSize / 2, metrics.cellSize / 2);
    QTest::mouseMove(&grid, at);
    QTest::mouseClick(&grid, Qt::MiddleButton, {}, at);
    TileWindow& dock = window->_tileWindow;
    QCOMPARE(dock.tileSet(), tiles);
    const int shown = dock.currentNumber();
    QCOMPARE(shown, 513);
    QCOMPARE(dock.tileNumber()->_edit->placeholderText(), QStringLiteral("%1 / 513").arg(shown));

    // Map > Export, a name typed and Return pressed: the refusal names the
    // tile the dock shows.
    MapMenu& mapMenu = window->_menuBar.mapMenu();
    QFileDialog& exportDialog = mapMenu.exportDialog();
    exportDialog.setOption(QFileDialog::DontUseNativeDialog);
    exportDialog.setDirectory(dir.path());
    ModalAnswerer answerer;
    mapMenu.exportAction()->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&exportDialog));
    auto* name = exportDialog.findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(name);
    QTest::keyClicks(name, "level");
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(answerer.waitForAnswers(1));
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(
        answerer.boxes().first().text,
        QStringLiteral("Tile %1 at column %2, row %3 does not fit the tile map file, which keeps tiles 1 to "
                       "512. Nothing was exported.")
            .arg(shown)
            .arg(Cell.x())
            .arg(Cell.y()));
    QTRY_VERIFY_WITH_TIMEOUT(!exportDialog.isVisible(), HangDeadline::Milliseconds);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

QUORVANE_SHELL_TEST_MAIN(TestMapExportRefusal)
#include "tst_mapexportrefusal.moc"
