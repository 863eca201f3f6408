// Tiles deleted and brought back by the steps of two documents, each on its
// own undo stack, undone and redone in their tabs in any order. Whatever the
// order, an Undo+Redo pair in one tab changes nothing, and once every step
// is undone the tile picker holds the tiles in their first order and every
// map shows its first pictures; saved and opened again, it shows the same.
#include <QTemporaryDir>

#include <memory>

#include "common/hangdeadline.h"
#include "model/map.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/mainwindow.h"
#include "shell/support/fixturepictures.h"
#include "shell/support/quietconfig.h"
#include "shell/support/seenpictures.h"
#include "shell/support/shelltestsupport.h"
#include "shell/support/windowinput.h"
#include "storage/projectstore.h"

namespace {

constexpr QSize MapSize(6, 4);
constexpr int TileCount = 8;
// Every tile but 0 shows on both maps, so a delete forces cells of each.
int mapTile(int x, int y)
{
    return 1 + (x + y) % (TileCount - 1);
}
const QStringList Documents { "Tiles", "Level", "Other" };

bool writeFixture(const QString& path)
{
    ProjectStore store;
    Project* project = store.createProject("Two documents");
    if (!project)
        return false;
    const QPointer<Palette> colours = project->createPalette(CreateAction::BlankPalette, "Colours");
    colours->setEntries(FixturePictures::coloursFrom(0));
    const QPointer<TileSet> tiles = project->createTileSet("Tiles", colours->id(), TileCount);
    for (int i = 0; i < TileCount; ++i)
        tiles->writeTileImage(i, FixturePictures::tilePicture(i));
    QStringList open;
    for (const char* name : { "Level", "Other" }) {
        const QPointer<Map> map = project->createMap(name, tiles->id(), MapSize);
        for (int y = 0; y < MapSize.height(); ++y) {
            for (int x = 0; x < MapSize.width(); ++x) {
                TileMap::TileData cell;
                cell.visible = true;
                map->tileMap()->setCell(QPoint(x, y), map->tileMap()->withTile(cell, mapTile(x, y)));
            }
        }
        open << map->id().toString();
    }
    project->setOpenDocuments(open);
    store.setFilePath(path);
    return store.save(false);
}

} // namespace

class TestUndoTilesAcrossDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stepsInAnyOrder_data();
    void stepsInAnyOrder();

private:
    Project* project() const { return _window->_projects.project(); }
    void openWindow();
    QList<SeenPictures> everySeen(const Project* from) const;
    // One line of a script: "<tab>: delete tile <n>", "<tab>: paint tile <n>
    // at <x> <y>", "<tab>: undo" or "<tab>: redo".
    void perform(const QString& line);
    void performAll(const QStringList& lines);
    // Every document shows what `expected` holds; `when` names the moment.
    void expectSeen(const QList<SeenPictures>& now, const QList<SeenPictures>& expected, const QString& when);

    QTemporaryDir _folder;
    QString _fixture;
    std::unique_ptr<MainWindow> _window;
};

void TestUndoTilesAcrossDocuments::initTestCase()
{
    QVERIFY(_folder.isValid());
    _fixture = _folder.filePath("fixture.quorvane");
    QVERIFY(writeFixture(_fixture));
}

void TestUndoTilesAcrossDocuments::init()
{
    ShellTest::freshQuietConfig();
}

void TestUndoTilesAcrossDocuments::cleanup()
{
    _window.reset();
}

void TestUndoTilesAcrossDocuments::openWindow()
{
    _window = WindowInput::openedCopy(_fixture, _folder.filePath("level.quorvane"));
    QVERIFY(_window);
    QCOMPARE(_window->_tabs.count(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(_window->_tilePicker.grid().isVisible(), HangDeadline::Milliseconds);
}

QList<SeenPictures> TestUndoTilesAcrossDocuments::everySeen(const Project* from) const
{
    QList<SeenPictures> all;
    for (const QString& document : Documents)
        all << SeenPictures::of(from, document);
    return all;
}

void TestUndoTilesAcrossDocuments::perform(const QString& line)
{
    const QString tab = line.section(": ", 0, 0);
    const QStringList words = line.section(": ", 1).split(' ');
    WindowInput::showTab(*_window, tab);
    if (QTest::currentTestFailed())
        return;
    if (words.at(0) == "delete") {
        const TileSet* tiles = SeenPictures::named(project()->tileSets(), "Tiles");
        const int count = tiles->tileCount();
        WindowInput::tileMenu(*_window, words.at(2).toInt(), "Delete");
        QCOMPARE(tiles->tileCount(), count - 1);
    } else if (words.at(0) == "paint") {
        WindowInput::paintCell(*_window, words.at(2).toInt(),
                               QPoint(words.at(4).toInt(), words.at(5).toInt()));
    } else {
        WindowInput::undoOrRedo(*_window, words.at(0) == "undo");
    }
    WindowInput::leaveViews(*_window);
}

void TestUndoTilesAcrossDocuments::performAll(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (QTest::currentTestFailed())
            return;
        perform(line);
    }
}

void TestUndoTilesAcrossDocuments::expectSeen(const QList<SeenPictures>& now,
                                              const QList<SeenPictures>& expected, const QString& when)
{
    for (int d = 0; d < Documents.size(); ++d) {
        QVERIFY2(now.at(d) == expected.at(d),
                 qPrintable(QStringLiteral("%1%2 shows another picture at %3")
                                .arg(when, Documents.at(d), now.at(d).firstDifference(expected.at(d)))));
    }
}

void TestUndoTilesAcrossDocuments::stepsInAnyOrder_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("rest");
    // `steps` must leave every document as it was after `before`; `rest`,
    // when given, undoes every step left, newest first, after which every
    // document shows its first pictures.
    QTest::newRow("a delete undone after its pair, once the neighbour is back")
        << QStringList() << QStringList { "Level: delete tile 4", "Other: delete tile 3", "Level: undo",
                                          "Level: redo",          "Other: undo",          "Level: undo" }
        << QStringList();
    // Cell (1,0) shows tile 2; deleted, tile 0 stands in for it.
    QTest::newRow("a cell painted over a stand-in, both steps undone")
        << QStringList()
        << QStringList { "Other: delete tile 2", "Level: paint tile 4 at 1 0", "Other: undo", "Level: undo" }
        << QStringList();
    QTest::newRow("a cell painted over a stand-in, with an Undo+Redo pair before the last undo")
        << QStringList() << QStringList { "Other: delete tile 2", "Level: paint tile 4 at 1 0",
                                          "Other: undo",          "Level: undo",
                                          "Level: redo",          "Level: undo" }
        << QStringList();
    // Tile 4 deleted in both tabs: Level's redo finds it gone already, and
    // Other's undo brings it back. Level's Undo+Redo pair leaves it in the
    // set, where the tile picker shows it.
    QTest::newRow("a delete redone over the same delete, an Undo+Redo pair once the tile is back")
        << QStringList { "Level: delete tile 4", "Level: undo", "Other: delete tile 4", "Level: redo",
                         "Other: undo" }
        << QStringList { "Level: undo", "Level: redo" } << QStringList { "Level: undo" };
}

void TestUndoTilesAcrossDocuments::stepsInAnyOrder()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, rest);
    openWindow();
    const QList<SeenPictures> first = everySeen(project());
    performAll(before);
    QList<SeenPictures> expected = everySeen(project());
    performAll(steps);
    if (QTest::currentTestFailed())
        return;
    expectSeen(everySeen(project()), expected, QString());
    if (!rest.isEmpty()) {
        performAll(rest);
        if (QTest::currentTestFailed())
            return;
        expectSeen(everySeen(project()), first, "every step undone: ");
        expected = first;
    }
    if (QTest::currentTestFailed())
        return;

    // Saved and opened again, the tiles keep their order and the maps their
    // pictures.
    const std::unique_ptr<ProjectStore> reopened = WindowInput::savedAndReopened(*_window);
    QVERIFY(reopened);
    expectSeen(everySeen(reopened->project()), expected, "reopened: ");
}

QUORVANE_SHELL_TEST_MAIN(TestUndoTilesAcrossDocuments)
#include "tst_undotilesacrossdocuments.moc"
