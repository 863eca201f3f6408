// A tile set deleted in the project tree, or a palette deleted as the
// tree's menu asks, takes its steps with it, also those made with another
// document's tab in front, which lie on that document's stack: the tab's
// Edit > Undo and Redo offer only its own steps, each changing what the
// file holds of the document.
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "common/hangdeadline.h"
#include "editors/block/blockeditorview.h"
#include "editors/tile/tilepickergrid.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/mainwindow.h"
#include "shell/project/treeinput.h"
#include "shell/support/fixturepictures.h"
#include "shell/support/quietconfig.h"
#include "shell/support/seenpictures.h"
#include "shell/support/shelltestsupport.h"
#include "shell/support/windowinput.h"
#include "storage/projectfile.h"
#include "storage/projectstore.h"
#include "widgets/colour/palettewindow.h"

namespace {

constexpr int TileCount = 8;

// A map on one tile set, a block list with one block on a second set that
// no map uses, and a palette nothing uses, so that the set and the palette
// can be deleted.
bool writeFixture(const QString& path)
{
    ProjectStore store;
    Project* project = store.createProject("Deleting");
    if (!project)
        return false;
    const QPointer<Palette> colours = project->createPalette(CreateAction::BlankPalette, "Colours");
    colours->setEntries(FixturePictures::coloursFrom(0));
    // The scratch image's, which may not be deleted.
    project->setScratchPaletteId(colours->id());
    const QPointer<TileSet> tiles = project->createTileSet("Tiles", colours->id(), TileCount);
    const QPointer<TileSet> spare = project->createTileSet("Spare", colours->id(), TileCount);
    for (int i = 0; i < TileCount; ++i) {
        tiles->writeTileImage(i, FixturePictures::tilePicture(i));
        spare->writeTileImage(i, FixturePictures::tilePicture(TileCount - 1 - i));
    }
    const QPointer<Palette> spareColours = project->createPalette(CreateAction::BlankPalette, "Spare colours");
    spareColours->setEntries(FixturePictures::coloursFrom(60));
    const QPointer<Map> level = project->createMap("Level", tiles->id(), QSize(4, 4));
    const QPointer<MapObjects> props = project->createBlockList("Props", spare->id());
    const QPointer<TileAnimation> crate = props->createTileAnimation("Crate");
    crate->setTileSet(spare);
    crate->setSize(QSize(2, 1));
    AnimationFrame* frame = crate->addFrame();
    for (int column = 0; column < 2; ++column) {
        AnimationFrame::Cell cell;
        cell.key = crate->keyAt(5 + column);
        if (!frame->setCell(0, column, cell))
            return false;
    }
    project->setOpenDocuments({ level->id().toString(), props->id().toString() });
    store.setFilePath(path);
    return store.save(false);
}

} // namespace

class TestUndoAfterDeleting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { ShellTest::freshQuietConfig(); }
    void cleanup() { _window.reset(); }
    void deletedTileSetStepsLeaveTheBlockList_data();
    void deletedTileSetStepsLeaveTheBlockList();
    void deletedPaletteStepsLeaveTheMap_data();
    void deletedPaletteStepsLeaveTheMap();

private:
    Project* project() const { return _window->_projects.project(); }
    // What the project file holds of the block's frames.
    QByteArray savedCrate() const;
    // A row of the project tree, by its text.
    QTreeWidgetItem* treeRow(const QString& text) const;
    // The block list opened from the project tree: its tab in front, the
    // tile picker on its tile set.
    void openProps();
    // "Delete" chosen on the row of the project tree.
    void deleteRow(const QString& text);
    // Each Undo the Edit menu offers, then each Redo, changes what `saved`
    // gives; as many as told are offered, none names `gone`, and the Undos
    // end at `first`.
    void undoAndRedoAll(const std::function<QByteArray()>& saved, const QByteArray& first, const QString& gone,
                        int undos, int redos);

    QTemporaryDir _folder;
    QString _fixture;
    std::unique_ptr<MainWindow> _window;
};

void TestUndoAfterDeleting::initTestCase()
{
    QVERIFY(_folder.isValid());
    _fixture = _folder.filePath("fixture.quorvane");
    QVERIFY(writeFixture(_fixture));
}

QByteArray TestUndoAfterDeleting::savedCrate() const
{
    QPointer<TileAnimation> crate;
    for (const QPointer<MapObjects>& list : std::as_const(project()->blockLists())) {
        if (list && list->name() == "Props" && !list->animations().isEmpty())
            crate = *list->animations().cbegin();
    }
    if (!crate)
        return {};
    return QJsonDocument(ProjectFile::framesToJson(crate, "tileData")).toJson(QJsonDocument::Compact);
}

QTreeWidgetItem* TestUndoAfterDeleting::treeRow(const QString& text) const
{
    return TreeInput::row(*_window->_projectWindow.tree(), text);
}

void TestUndoAfterDeleting::openProps()
{
    QTreeWidgetItem* row = treeRow("Props");
    QVERIFY(row);
    TreeInput::doubleClick(*_window->_projectWindow.tree(), row);
    QTRY_COMPARE_WITH_TIMEOUT(_window->_tabs.tabText(_window->_tabs.currentIndex()), QString("Props"),
                              HangDeadline::Milliseconds);
    QTRY_VERIFY_WITH_TIMEOUT(_window->_tilePicker.grid().isVisible(), HangDeadline::Milliseconds);
    QVERIFY(_window->_tilePicker.grid().tileSet());
    QCOMPARE(_window->_tilePicker.grid().tileSet()->name(), QString("Spare"));
    WindowInput::showTab(*_window, "Props");
}

void TestUndoAfterDeleting::deleteRow(const QString& text)
{
    QTreeWidgetItem* row = treeRow(text);
    QVERIFY(row);
    QVERIFY(!TreeInput::chooseFromContextMenu(*_window->_projectWindow.tree(), row, "Delete").isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!treeRow(text), HangDeadline::Milliseconds);
}

void TestUndoAfterDeleting::undoAndRedoAll(const std::function<QByteArray()>& saved, const QByteArray& first,
                                           const QString& gone, int undos, int redos)
{
    for (const bool undoing : { true, false }) {
        QAction* action = undoing ? _window->_menuBar.editMenu().undoAction()
                                  : _window->_menuBar.editMenu().redoAction();
        int offered = 0;
        while (action->isEnabled()) {
            QVERIFY2(offered < 10, "the Edit menu offers steps without end");
            QVERIFY2(!action->text().contains(gone), qPrintable(action->text()));
            const QByteArray before = saved();
            WindowInput::undoOrRedo(*_window, undoing);
            QVERIFY2(saved() != before, qPrintable(action->text() + " changed nothing"));
            ++offered;
        }
        QCOMPARE(offered, undoing ? undos : redos);
        if (undoing)
            QCOMPARE(saved(), first);
    }
}

void TestUndoAfterDeleting::deletedTileSetStepsLeaveTheBlockList_data()
{
    // With the block list's tab in front: m a tile of the set moved in the
    // picker, d a tile dropped on the block (2, then 3, ...), u and r Edit >
    // Undo and Redo; D the set deleted in the project tree.
    QTest::addColumn<QString>("history");
    // The Undos, then the Redos, the list offers after the delete.
    QTest::addColumn<int>("undos");
    QTest::addColumn<int>("redos");

    QTest::newRow("moved, deleted") << "mD" << 0 << 0;
    QTest::newRow("drawn, moved, drawn, deleted") << "dmdD" << 2 << 2;
    QTest::newRow("drawn, moved, both undone, deleted") << "dmuuD" << 0 << 1;
    QTest::newRow("moved, drawn, the drawing undone, deleted") << "mduD" << 0 << 1;
    QTest::newRow("drawn, moved twice, undone, deleted, redone") << "dmdmuuuDr" << 2 << 2;
}

// Once the set is gone, each Undo and Redo the list's tab offers changes
// the block as the file holds it, and undoing every one gives back the
// block as it was opened; none names the move.
void TestUndoAfterDeleting::deletedTileSetStepsLeaveTheBlockList()
{
    QFETCH(QString, history);
    QFETCH(int, undos);
    QFETCH(int, redos);

    _window = WindowInput::openedCopy(_fixture, _folder.filePath("deleting.quorvane"));
    QVERIFY(_window);
    openProps();
    if (QTest::currentTestFailed())
        return;
    const QByteArray first = savedCrate();
    QVERIFY(!first.isEmpty());
    QAction* undo = _window->_menuBar.editMenu().undoAction();

    int drops = 0;
    for (const QChar c : history) {
        switch (c.toLatin1()) {
        case 'm':
            WindowInput::dragTile(*_window, 1, 4);
            QCOMPARE(undo->text(), QString("Undo Move Tile"));
            break;
        case 'd': {
            const QByteArray before = savedCrate();
            WindowInput::dropTileOnBlock(*_window, "Crate", 2 + drops++, QPoint(0, 0));
            QCOMPARE(undo->text(), QString("Undo Edit Frames"));
            QVERIFY(savedCrate() != before);
            break;
        }
        case 'D':
            deleteRow("Spare");
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(project()->tileSets().size(), 1);
            WindowInput::showTab(*_window, "Props");
            break;
        case 'u':
        case 'r':
            WindowInput::undoOrRedo(*_window, c == QLatin1Char('u'));
            break;
        }
        if (QTest::currentTestFailed())
            return;
        WindowInput::leaveViews(*_window);
    }

    undoAndRedoAll([this] { return savedCrate(); }, first, "Move Tile", undos, redos);
}

void TestUndoAfterDeleting::deletedPaletteStepsLeaveTheMap_data()
{
    // With the map's tab in front: p a tile painted on the map, c an entry
    // of the palette nothing uses edited in the palette dock; D that
    // palette deleted in the project tree.
    QTest::addColumn<QString>("history");
    QTest::addColumn<int>("undos"); // the map's Undos offered after the delete

    QTest::newRow("edited, deleted") << "cD" << 0;
    QTest::newRow("painted, edited, painted, deleted") << "pcpD" << 2;
}

// Once the palette is gone, the map's tab offers only the map's own steps,
// each changing its cells.
void TestUndoAfterDeleting::deletedPaletteStepsLeaveTheMap()
{
    QFETCH(QString, history);
    QFETCH(int, undos);

    _window = WindowInput::openedCopy(_fixture, _folder.filePath("deleting.quorvane"));
    QVERIFY(_window);
    // The tree keeps palette rows hidden: the palette is chosen and deleted
    // by the tree's own signals, as a row's double-click and menu give them.
    const Palette* spare = SeenPictures::named(project()->palettes(), "Spare colours");
    QVERIFY(spare);
    const QUuid spareId = spare->id();
    emit _window->_projectWindow.selectedPaletteChanged(spareId);
    PaletteWindow& dock = _window->_paletteWindow;
    QTRY_VERIFY_WITH_TIMEOUT(dock.palette() && dock.palette()->name() == "Spare colours",
                             HangDeadline::Milliseconds);
    QTRY_VERIFY_WITH_TIMEOUT(dock._grid.isVisible(), HangDeadline::Milliseconds);
    WindowInput::showTab(*_window, "Level");
    if (QTest::currentTestFailed())
        return;
    const Map* level = SeenPictures::named(project()->maps(), "Level");
    QVERIFY(level);
    const auto cells = [level] { return level->tileMap()->cellData(QRect(0, 0, 4, 4)); };
    const QByteArray first = cells();
    QAction* undo = _window->_menuBar.editMenu().undoAction();

    int paints = 0;
    for (const QChar c : history) {
        switch (c.toLatin1()) {
        case 'p':
            WindowInput::paintCell(*_window, 2 + paints, QPoint(paints, 1));
            ++paints;
            break;
        case 'c': {
            const QPointer<Palette> edited = dock.palette();
            QVERIFY(edited);
            const QColor before = edited->colour(3);
            QTest::mouseClick(&dock._grid, Qt::LeftButton, {}, QPoint(3 * 16 + 8, 8));
            QTest::mouseClick(&dock._lightenButton, Qt::LeftButton);
            if (edited->colour(3) == before && !dock._editor._confirmButton.isEnabled())
                QTest::mouseClick(&dock._darkenButton, Qt::LeftButton);
            QVERIFY(dock._editor._confirmButton.isEnabled());
            QTest::mouseClick(&dock._editor._confirmButton, Qt::LeftButton);
            QVERIFY(edited->colour(3) != before);
            WindowInput::showTab(*_window, "Level");
            QCOMPARE(undo->text(), QString("Undo Colour"));
            break;
        }
        case 'D':
            emit _window->_projectWindow.deleteItemTriggered(ProjectTree::Palette, spareId);
            QVERIFY(!project()->palette(spareId));
            WindowInput::showTab(*_window, "Level");
            break;
        }
        if (QTest::currentTestFailed())
            return;
        WindowInput::leaveViews(*_window);
    }
    undoAndRedoAll(cells, first, "Colour", undos, undos);
}

QUORVANE_SHELL_TEST_MAIN(TestUndoAfterDeleting)
#include "tst_undoafterdeleting.moc"
