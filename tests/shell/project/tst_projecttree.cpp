/*
 * Drives a project dock and its tree through real mouse and key input, then compares the visible
 * rows, the dock's signals and the model's names with expected values. A test usually builds a
 * window fixture, fills a project, hands it to the dock and reads the tree back as indented text.
 * Items are matched by the id stored in their row, since names can change or repeat. The integer
 * value of a kind ties the tests together: it is the position of the kind's group under the root
 * and of its signal spy. Tests that send input first wait for the window to become active.
 */
#include "shell/project/projecttree.h"
#include "shell/project/projectwindow.h"
#include "shell/project/treeinput.h"
#include "shell/support/shelltestsupport.h"

#include "model/project.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

#include <array>
#include <memory>

using TreeInput::row;
using TreeInput::shownRows;

namespace {

// The project dock in a shown main window, as the program has it.
struct Fixture
{
    // The window owns both the central widget and the dock, so nothing is deleted by hand. The
    // constructor shows the window but does not wait for it; a test that sends input must call
    // shown() first.
    Fixture()
    {
        window.setCentralWidget(new QWidget(&window));
        dock = new ProjectWindow(&window);
        window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        // The sizes give the rows a real area on screen: clicks go to the centre of a row's
        // rectangle, mapped into window coordinates.
        window.resize(700, 600);
        window.resizeDocks({ dock }, { 350 }, Qt::Horizontal);
        window.show();
    }

    ProjectTree& tree() { return *dock->tree(); }
    // Returns false when the window does not become active before the wait times out, so callers
    // wrap it in QVERIFY. Typing into the in-place editor depends on the window having focus.
    bool shown()
    {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    QMainWindow window;
    // A child of the window, deleted with it. Tests declare their project after the fixture, so
    // the project is destroyed first, while the dock still exists.
    ProjectWindow* dock = nullptr;
};

// Gives a null id for a null item and also for a row that carries no id. Two null ids compare
// equal, so a test comparing ids should also know that one of them is not null.
QUuid idOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toUuid() : QUuid();
}

// One item of every kind; palettes "Colours" and "Greys", tile set "Tiles"
// with the block list "Blocks", maps "World" and "Zone", sprite bank
// "Heroes" and image "Title".
std::unique_ptr<Project> sampleProject()
{
    // The order matters: the tile set and sprite bank take the palette's id, and the block list
    // and maps take the tile set's id, so each owner is made before its users.
    auto project = std::make_unique<Project>();
    project->setName("Demo");
    const QUuid colours = project->createPalette(CreateAction::DefaultPalette, "Colours")->id();
    project->createPalette(CreateAction::BlankPalette, "Greys");
    const QUuid tiles = project->createTileSet("Tiles", colours)->id();
    project->createBlockList("Blocks", tiles);
    project->createMap("World", tiles, QSize(40, 32));
    project->createMap("Zone", tiles, QSize(40, 32));
    project->createSpriteBank(Quorvane::EightBit, "Heroes", colours);
    project->createImage(Quorvane::Layer2_256x192, "Title", colours);
    return project;
}

// Neither palette appears, because their group is hidden. "Blocks" stands under its tile set
// instead of in a group of its own, which is why it is indented by six spaces, three levels below
// the root.
const QStringList SampleRows { "Demo",      "  Tile Sets", "    Tiles", "      Blocks",
                               "  Sprites", "    Heroes",  "  Maps",    "    World",
                               "    Zone",  "  Images",    "    Title" };

// The single palette is the baseline for the palette counts in itemsListed_data: 1 means that
// nothing was added to it.
std::unique_ptr<Project> projectWithPalette()
{
    auto project = std::make_unique<Project>();
    project->setName("Demo");
    project->createPalette(CreateAction::DefaultPalette, "Colours");
    return project;
}

// Returns the first match, or a null id when no palette has the name. A null id is not harmless to
// pass on: a tile set created with one brings its own palette, as the table in itemsListed_data
// expects.
QUuid paletteNamed(const Project& project, const QString& name)
{
    for (const QPointer<Palette>& palette : project.palettes()) {
        if (palette && palette->name() == name)
            return palette->id();
    }
    return QUuid();
}

// Makes the items of one table row; map and block list get their tile set.
void createItems(Project& project, const QString& what)
{
    // The conditions are separate tests rather than a chain, since some names match two of them.
    // "map" first creates "Tiles" and then the map that uses it. The project must already hold the
    // palette "Colours".
    const QUuid colours = paletteNamed(project, "Colours");
    if (what == "palette")
        project.createPalette(CreateAction::BlankPalette, "Second");
    if (what == "tile set with its own palette")
        project.createTileSet("Tiles", QUuid());
    if (what == "tile set" || what == "block list" || what == "map")
        project.createTileSet("Tiles", colours);
    // The tile set made just above is the only one in the project, so the first key is its id. On
    // an empty table first() would be invalid.
    if (what == "block list")
        project.createBlockList("Blocks", project.tileSets().keys().first());
    // A fresh random id belongs to no tile set, which leaves the block list without an owner.
    if (what == "block list without tile set")
        project.createBlockList("Blocks", QUuid::createUuid());
    if (what == "map")
        project.createMap("World", project.tileSets().keys().first(), QSize(40, 32));
    if (what == "sprite bank")
        project.createSpriteBank(Quorvane::FourBit, "Heroes", colours);
    if (what == "image")
        project.createImage(Quorvane::LoRes_128x96, "Title", colours);
}

// Rows without a kind, such as the root and the groups, add no id, but their children are still
// visited. Hidden rows are not skipped here, unlike in shownRows.
void collectRowIds(const QTreeWidgetItem* item, QStringList& ids)
{
    if (ProjectTree::nodeOf(item))
        ids.append(item->data(0, Qt::UserRole).toUuid().toString());
    for (int i = 0; i < item->childCount(); ++i)
        collectRowIds(item->child(i), ids);
}

// The ids every item row carries, hidden rows included, sorted.
QStringList rowIds(const QTreeWidget& tree)
{
    QStringList ids;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        collectRowIds(tree.topLevelItem(i), ids);
    // The tree is ordered by name and the project's tables by their keys, so both sides are sorted
    // before they are compared. Duplicates are kept: an item listed in two rows makes the lists
    // differ.
    ids.sort();
    return ids;
}

// A template because the tables hold different item types; it needs only iterators that offer
// key().
template<typename Table> void appendIds(const Table& table, QStringList& ids)
{
    for (auto it = table.begin(); it != table.end(); ++it)
        ids.append(it.key().toString());
}

// The ids of every item the tree lists: all but block lists without a tile set.
QStringList listedIds(const Project& project)
{
    QStringList ids;
    appendIds(project.palettes(), ids);
    appendIds(project.tileSets(), ids);
    appendIds(project.maps(), ids);
    appendIds(project.spriteBanks(), ids);
    appendIds(project.images(), ids);
    for (const QPointer<MapObjects>& blocks : project.blockLists()) {
        if (blocks->tileSet())
            ids.append(blocks->id().toString());
    }
    ids.sort();
    return ids;
}

// The six selected-item signals of the dock, in the order of the kinds.
struct SelectionSpies
{
    // Each spy sits behind a pointer because QSignalSpy cannot be copied or moved. The order must
    // match the kind values, since tests use a kind as an index: 1 is the tile set signal, 4 the
    // map signal. Spies record only from their construction, so they are created after the setup
    // and before the input under test.
    explicit SelectionSpies(ProjectWindow* dock)
        : spies { std::make_unique<QSignalSpy>(dock, &ProjectWindow::selectedPaletteChanged),
                  std::make_unique<QSignalSpy>(dock, &ProjectWindow::selectedTileSetChanged),
                  std::make_unique<QSignalSpy>(dock, &ProjectWindow::selectedBlocksChanged),
                  std::make_unique<QSignalSpy>(dock, &ProjectWindow::selectedSpritesChanged),
                  std::make_unique<QSignalSpy>(dock, &ProjectWindow::selectedMapChanged),
                  std::make_unique<QSignalSpy>(dock, &ProjectWindow::selectedImageChanged) }
    { }

    // How often each signal came, in the order of the kinds.
    QList<int> counts() const
    {
        QList<int> result;
        for (const auto& spy : spies)
            result.append(int(spy->count()));
        return result;
    }

    std::array<std::unique_ptr<QSignalSpy>, 6> spies;
};

// The expected counts when one signal came once and the others not at all: onlyAt(4) gives 0, 0,
// 0, 0, 1, 0. The index must lie between 0 and 5.
QList<int> onlyAt(int index)
{
    QList<int> counts(6, 0);
    counts[index] = 1;
    return counts;
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data: these fill the table for
// the slot with the same base name, which then runs once per row. Every test builds its own
// fixture, so none depends on what another left behind.
class TestProjectTree : public QObject
{
    Q_OBJECT

private slots:
    void placeholderUntilProject();
    void newProjectShowsOnlyRoot();
    void itemsListed_data();
    void itemsListed();
    void wholeProjectListed();
    void rowsSortedCaseSensitively();
    void followsOnlyTheProjectShown();
    void doubleClickSelects_data();
    void doubleClickSelects();
    void paletteSelectionSignal();
    void rootAndGroupRowsDoNothing();
    void contextMenuRequests_data();
    void contextMenuRequests();
    void renameByKind_data();
    void renameByKind();
    void paletteRenameThroughRow();
    void renameAfterProjectDeleted();
    void removeItem_data();
    void removeItem();
    void removeBeforeAnyProject();
    void blockListWithoutTileSetRow();
};

void TestProjectTree::placeholderUntilProject()
{
    Fixture f;
    QVERIFY(f.shown());
    QCOMPARE(f.dock->windowTitle(), QString("Project"));
    // Page 0 of the stack is the placeholder and page 1 the tree.
    QCOMPARE(f.dock->_stack->currentIndex(), 0);
    QCOMPARE(f.dock->_placeholder->text(), QString("No project loaded"));
    // The cast gives both sides the same type, which QCOMPARE requires.
    QCOMPARE(f.dock->_scrollArea->widget(), static_cast<QWidget*>(&f.tree()));

    // A null project changes nothing.
    f.dock->setProject(nullptr);
    QCOMPARE(f.dock->_stack->currentIndex(), 0);
    QCOMPARE(f.tree().topLevelItemCount(), 0);
}

void TestProjectTree::newProjectShowsOnlyRoot()
{
    Fixture f;
    QVERIFY(f.shown());
    Project project;
    project.setName("Fresh");
    f.dock->setProject(&project);
    QCOMPARE(f.dock->_stack->currentIndex(), 1);
    // Hidden rows are left out of this picture, so a single line means that all the groups are
    // hidden. The child count below still includes them.
    QCOMPARE(shownRows(f.tree()), QStringList { "Fresh" });
    // The six groups are there, in the order of the kinds, waiting for rows.
    QCOMPARE(f.tree().root()->childCount(), 6);
    // The position of a label is the value of its kind. "Objects" is kept in the sequence although
    // block lists are placed under tile sets, so the later groups keep their index.
    const QStringList labels { "Palettes", "Tile Sets", "Objects", "Sprites", "Maps", "Images" };
    for (int node = 0; node < labels.size(); ++node)
        QCOMPARE(f.tree().root()->child(node)->text(0), labels.at(node));

    // newProject starts over with the given name.
    f.dock->newProject("Other");
    QCOMPARE(shownRows(f.tree()), QStringList { "Other" });
    QCOMPARE(f.dock->_stack->currentIndex(), 1);
}

void TestProjectTree::itemsListed_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("beforeShown");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("paletteRows");

    // Each case holds the item to create, the visible rows and the number of palette rows. The
    // count includes "Colours", so adding a palette gives 1 + 1 = 2, and so does a tile set
    // created with a null palette id.
    const QList<std::tuple<QString, QStringList, int>> cases {
        { "palette", { "Demo" }, 2 },
        { "tile set", { "Demo", "  Tile Sets", "    Tiles" }, 1 },
        { "tile set with its own palette", { "Demo", "  Tile Sets", "    Tiles" }, 2 },
        { "block list", { "Demo", "  Tile Sets", "    Tiles", "      Blocks" }, 1 },
        { "block list without tile set", { "Demo" }, 1 },
        { "map", { "Demo", "  Tile Sets", "    Tiles", "  Maps", "    World" }, 1 },
        { "sprite bank", { "Demo", "  Sprites", "    Heroes" }, 1 },
        { "image", { "Demo", "  Images", "    Title" }, 1 },
    };
    // Each case runs twice, 16 rows from 8 cases, because rows arrive by two routes: read from the
    // project when it is set, or added as the shown project announces a new item. Both must end in
    // the same tree.
    for (const auto& [what, rows, paletteRows] : cases) {
        QTest::addRow("%s, made before", qPrintable(what)) << what << true << rows << paletteRows;
        QTest::addRow("%s, made while shown", qPrintable(what)) << what << false << rows << paletteRows;
    }
}

void TestProjectTree::itemsListed()
{
    QFETCH(QString, what);
    QFETCH(bool, beforeShown);
    QFETCH(QStringList, rows);
    QFETCH(int, paletteRows);

    Fixture f;
    QVERIFY(f.shown());
    auto project = projectWithPalette();
    if (beforeShown)
        createItems(*project, what);
    f.dock->setProject(project.get());
    if (!beforeShown)
        createItems(*project, what);

    QCOMPARE(shownRows(f.tree()), rows);
    // Palette rows are kept, out of sight.
    QTreeWidgetItem* palettes = f.tree().group(ProjectTree::Palette);
    // Counted on the group itself, because shownRows says nothing about hidden rows.
    QCOMPARE(palettes->childCount(), paletteRows);
    QVERIFY(palettes->isHidden());
    // One row for each listed item, carrying its id.
    QCOMPARE(rowIds(f.tree()), listedIds(*project));
}

void TestProjectTree::wholeProjectListed()
{
    Fixture f;
    QVERIFY(f.shown());
    auto project = sampleProject();
    f.dock->setProject(project.get());
    QCOMPARE(shownRows(f.tree()), SampleRows);
    QCOMPARE(rowIds(f.tree()), listedIds(*project));
    // The project does have a block list, but its row is under "Tiles", so this group stays empty
    // and hidden.
    QVERIFY(f.tree().group(ProjectTree::MapObjects)->isHidden());
    QCOMPARE(f.tree().group(ProjectTree::MapObjects)->childCount(), 0);
}

void TestProjectTree::rowsSortedCaseSensitively()
{
    Fixture f;
    QVERIFY(f.shown());
    auto project = projectWithPalette();
    const QUuid colours = paletteNamed(*project, "Colours");
    const QUuid tiles = project->createTileSet("tiles", colours)->id();
    // Two maps exist before the project is shown and two are added after, so the order is checked
    // both for the first fill and for later insertions.
    project->createMap("b", tiles, QSize(40, 32));
    project->createMap("A", tiles, QSize(40, 32));
    f.dock->setProject(project.get());
    project->createMap("a", tiles, QSize(40, 32));
    project->createMap("B", tiles, QSize(40, 32));
    project->createBlockList("walls", tiles);
    project->createBlockList("Doors", tiles);
    // Added last but sorted ahead of "tiles", whose two block lists must stay under their own tile
    // set.
    project->createTileSet("Fonts", colours);

    // Capitals come before small letters. The maps prove it: ignoring case would put "a" before
    // "B".
    const QStringList expected { "Demo",        "  Tile Sets", "    Fonts", "    tiles",
                                 "      Doors", "      walls", "  Maps",    "    A",
                                 "    B",       "    a",       "    b" };
    QCOMPARE(shownRows(f.tree()), expected);
}

void TestProjectTree::followsOnlyTheProjectShown()
{
    Fixture f;
    QVERIFY(f.shown());
    auto first = projectWithPalette();
    auto second = projectWithPalette();
    second->setName("Second");
    f.dock->setProject(first.get());
    // Switching must drop the connection to the first project, or "Old" below would turn up among
    // the rows of the second.
    f.dock->setProject(second.get());

    first->createSpriteBank(Quorvane::EightBit, "Old", QUuid());
    second->createSpriteBank(Quorvane::EightBit, "New", QUuid());
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the list at its commas into further macro arguments.
    QCOMPARE(shownRows(f.tree()), (QStringList { "Second", "  Sprites", "    New" }));

    // A null project leaves the rows but stops following the project.
    f.dock->setProject(nullptr);
    second->createImage(Quorvane::Layer2_320x256, "Later", QUuid());
    QCOMPARE(shownRows(f.tree()), (QStringList { "Second", "  Sprites", "    New" }));
    // Unlike a null project at the start, this one leaves the tree page in front.
    QCOMPARE(f.dock->_stack->currentIndex(), 1);

    // Shown again, the first project is listed afresh; the second stays dropped.
    f.dock->setProject(first.get());
    second->createSpriteBank(Quorvane::EightBit, "Ignored", QUuid());
    // "Old" was created while its project was not shown, so it can only appear because setProject
    // reads the whole project again.
    QCOMPARE(shownRows(f.tree()), (QStringList { "Demo", "  Sprites", "    Old" }));
}

void TestProjectTree::doubleClickSelects_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("signal");

    // The number is both the item's kind and the index of the one spy expected to fire. Palettes
    // are missing because they have no visible row to click.
    QTest::newRow("tile set") << "Tiles" << int(ProjectTree::TileSet);
    QTest::newRow("block list under its tile set") << "Blocks" << int(ProjectTree::MapObjects);
    QTest::newRow("sprite bank") << "Heroes" << int(ProjectTree::SpriteBank);
    QTest::newRow("map") << "Zone" << int(ProjectTree::Map);
    QTest::newRow("image") << "Title" << int(ProjectTree::Image);
}

void TestProjectTree::doubleClickSelects()
{
    QFETCH(QString, name);
    QFETCH(int, signal);

    Fixture f;
    QVERIFY(f.shown());
    auto project = sampleProject();
    f.dock->setProject(project.get());
    QTreeWidgetItem* item = row(f.tree(), name);
    QVERIFY(item);
    // Created after the project is set, so that only signals caused by the double-click count.
    SelectionSpies spies(f.dock);

    TreeInput::doubleClick(f.tree(), item);
    QCOMPARE(spies.counts(), onlyAt(signal));
    // The first emission's first argument is the id of the selected item.
    QCOMPARE(spies.spies.at(size_t(signal))->first().first().toUuid(), idOf(item));
    // Without this the comparison above could pass with two null ids.
    QVERIFY(!idOf(item).isNull());
    // A double-click selects and must not open the in-place editor as well.
    QVERIFY(!TreeInput::editor(f.tree()));
}

void TestProjectTree::paletteSelectionSignal()
{
    // Palette rows are never shown, so no user reaches this; the dock still
    // maps the kind to its signal.
    Fixture f;
    SelectionSpies spies(f.dock);
    const QUuid id = QUuid::createUuid();
    // This is the tree's own signal taking a kind and an id, not the QTreeWidget one taking an
    // item and a column. It is emitted by hand and checked at once without running the event loop,
    // so the dock has to forward it within the call.
    emit f.tree().itemDoubleClicked(ProjectTree::Palette, id);
    QCOMPARE(spies.counts(), onlyAt(ProjectTree::Palette));
    QCOMPARE(spies.spies.at(0)->first().first().toUuid(), id);
}

void TestProjectTree::rootAndGroupRowsDoNothing()
{
    Fixture f;
    QVERIFY(f.shown());
    auto project = sampleProject();
    f.dock->setProject(project.get());
    SelectionSpies spies(f.dock);
    QSignalSpy deletes(f.dock, &ProjectWindow::deleteItemTriggered);
    QSignalSpy copies(f.dock, &ProjectWindow::copyItemTriggered);

    for (const QString name : { "Demo", "Tile Sets", "Maps", "Images" }) {
        QTreeWidgetItem* item = row(f.tree(), name);
        QVERIFY(item);
        TreeInput::doubleClick(f.tree(), item);
        // By default Qt folds an expanded row on a double-click. Here the row must stay open, and
        // the later passes rely on that, since rows under a folded parent could not be clicked.
        QVERIFY2(item->isExpanded(), qPrintable(name));
        // An empty list means that no menu opened; an opened menu would have returned the texts of
        // its actions.
        QCOMPARE(TreeInput::chooseFromContextMenu(f.tree(), item, "Delete"), QStringList());
    }
    QCOMPARE(spies.counts(), QList<int>(6, 0));
    QCOMPARE(deletes.count(), 0);
    QCOMPARE(copies.count(), 0);
    QCOMPARE(shownRows(f.tree()), SampleRows);
}

void TestProjectTree::contextMenuRequests_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("node");

    const QList<std::pair<QString, int>> rows { { "Tiles", ProjectTree::TileSet },
                                                { "Blocks", ProjectTree::MapObjects },
                                                { "Heroes", ProjectTree::SpriteBank },
                                                { "World", ProjectTree::Map },
                                                { "Title", ProjectTree::Image } };
    // Five items with two choices each give ten rows.
    for (const auto& [name, node] : rows) {
        for (const QString choice : { "Delete", "Copy" })
            QTest::addRow("%s %s", qPrintable(choice), qPrintable(name)) << name << choice << node;
    }
}

void TestProjectTree::contextMenuRequests()
{
    QFETCH(QString, name);
    QFETCH(QString, choice);
    QFETCH(int, node);

    Fixture f;
    QVERIFY(f.shown());
    auto project = sampleProject();
    f.dock->setProject(project.get());
    QSignalSpy deletes(f.dock, &ProjectWindow::deleteItemTriggered);
    QSignalSpy copies(f.dock, &ProjectWindow::copyItemTriggered);
    QTreeWidgetItem* item = row(f.tree(), name);
    QVERIFY(item);

    const QStringList menu = TreeInput::chooseFromContextMenu(f.tree(), item, choice);
    QCOMPARE(menu, (QStringList { "Rename", "Delete", "Copy" }));
    // The references pick which spy should have fired, so the same checks serve both choices and
    // also catch the wrong request being sent.
    QSignalSpy& chosen = choice == "Delete" ? deletes : copies;
    QSignalSpy& other = choice == "Delete" ? copies : deletes;
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(other.count(), 0);
    // The first argument is unpacked as the enum and then turned into an int to match the type of
    // the table column.
    QCOMPARE(int(chosen.first().at(0).value<ProjectTree::ProjectNode>()), node);
    QCOMPARE(chosen.first().at(1).toUuid(), idOf(item));
    // The request alone removes nothing; the project actions decide.
    QCOMPARE(shownRows(f.tree()), SampleRows);
}

void TestProjectTree::renameByKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    // nameChanged emissions; -1 for kinds without the signal.
    QTest::addColumn<int>("emitted");

    QTest::newRow("tile set") << "Tiles"
                              << "Ground" << 1;
    QTest::newRow("block list") << "Blocks"
                                << "Doors" << 1;
    QTest::newRow("map to a new name") << "World"
                                       << "Level 1" << 1;
    // Committing an unchanged name must not announce a change, hence 0. Empty and duplicate names,
    // in the next two rows, are accepted and announced like others.
    QTest::newRow("map to its own name") << "World"
                                         << "World" << 0;
    QTest::newRow("map to an empty name") << "World"
                                          << "" << 1;
    QTest::newRow("map to another map's name") << "World"
                                               << "Zone" << 1;
    QTest::newRow("sprite bank") << "Heroes"
                                 << "Enemies" << -1;
    QTest::newRow("image") << "Title"
                           << "Splash" << -1;
}

void TestProjectTree::renameByKind()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(int, emitted);

    Fixture f;
    QVERIFY(f.shown());
    auto project = sampleProject();
    f.dock->setProject(project.get());
    QTreeWidgetItem* item = row(f.tree(), name);
    QVERIFY(item);
    // Taken before the rename, so it can be checked afterwards that the row still stands for the
    // same item.
    const QUuid id = idOf(item);
    const auto node = ProjectTree::nodeOf(item);
    QVERIFY(node);

    // The model item behind the row, and its name signal where it has one.
    QObject* target = nullptr;
    // Looks the item up by id on each call, so it reads the name the model has at that moment and
    // not one from before the rename.
    std::function<QString()> modelName;
    switch (*node) {
    case ProjectTree::TileSet:
        target = project->tileSet(id);
        modelName = [&] {
            return project->tileSet(id)->name();
        };
        break;
    case ProjectTree::MapObjects:
        target = project->blocks(id);
        modelName = [&] {
            return project->blocks(id)->name();
        };
        break;
    case ProjectTree::Map:
        target = project->map(id);
        modelName = [&] {
            return project->map(id)->name();
        };
        break;
    case ProjectTree::SpriteBank:
        modelName = [&] {
            return project->spriteBank(id)->name();
        };
        break;
    case ProjectTree::Image:
        modelName = [&] {
            return project->image(id)->name();
        };
        break;
    default:
        // QFAIL returns from the test, so modelName is never called while unset.
        QFAIL("unexpected kind");
    }
    std::unique_ptr<QSignalSpy> renames;
    // The target is held as a plain QObject because three unrelated kinds share this code, so the
    // signal is given as text and found at run time. Sprite banks and images leave the target null
    // and get no spy.
    if (target)
        renames = std::make_unique<QSignalSpy>(target, SIGNAL(nameChanged(QString)));

    // "Rename" opens the editor that the next line types into; typeAndCommit returns false if
    // there is none. The size of 3 confirms that the full menu came up.
    QCOMPARE(TreeInput::chooseFromContextMenu(f.tree(), item, "Rename").size(), 3);
    QVERIFY(TreeInput::typeAndCommit(f.tree(), typed));

    QCOMPARE(modelName(), typed);
    // The item pointer is used again after the re-sort, so the row must be moved and not replaced
    // by a new one.
    QCOMPARE(item->text(0), typed);
    QCOMPARE(idOf(item), id);
    QCOMPARE(renames ? int(renames->count()) : -1, emitted);
    // With no emission the spy is empty and first() would be invalid, so the argument is read only
    // when one is expected.
    if (renames && emitted == 1)
        QCOMPARE(renames->first().first().toString(), typed);
    // The row took its place among the renamed names.
    QStringList siblings;
    for (int i = 0; i < item->parent()->childCount(); ++i)
        siblings.append(item->parent()->child(i)->text(0));
    QStringList sorted = siblings;
    // Compares the rows with a sorted copy of themselves. "World" renamed to "Level 1" stays
    // before "Zone", and an empty name goes to the front.
    sorted.sort(Qt::CaseSensitive);
    QCOMPARE(siblings, sorted);
}

void TestProjectTree::paletteRenameThroughRow()
{
    // Palette rows are hidden, but a change of their text still renames.
    Fixture f;
    auto project = sampleProject();
    f.dock->setProject(project.get());
    // row() searches hidden rows too, so the palette is found although no user sees it.
    QTreeWidgetItem* item = row(f.tree(), "Greys");
    QVERIFY(item);
    const QPointer<Palette> palette = project->palette(idOf(item));
    QVERIFY(palette);
    QSignalSpy renames(palette.data(), &Palette::nameChanged);

    // Setting the text raises the tree's item change notification, the same one a committed edit
    // raises, so no menu or shown window is needed.
    item->setText(0, "Blues");
    QCOMPARE(palette->name(), QString("Blues"));
    QCOMPARE(renames.count(), 1);
    // Re-sorted: "Blues" now comes before "Colours".
    QCOMPARE(f.tree().group(ProjectTree::Palette)->child(0), item);
    QVERIFY(f.tree().group(ProjectTree::Palette)->isHidden());
}

void TestProjectTree::renameAfterProjectDeleted()
{
    Fixture f;
    QVERIFY(f.shown());
    auto project = sampleProject();
    f.dock->setProject(project.get());
    // The dock still shows this project when it is destroyed, so the tree must notice that it is
    // gone before a rename tries to reach it.
    project.reset();

    // The rows stay; a rename reaches no model and breaks nothing.
    QCOMPARE(shownRows(f.tree()), SampleRows);
    QTreeWidgetItem* item = row(f.tree(), "Zone");
    QVERIFY(item);
    QCOMPARE(TreeInput::chooseFromContextMenu(f.tree(), item, "Rename").size(), 3);
    QVERIFY(TreeInput::typeAndCommit(f.tree(), "Arena"));
    QCOMPARE(item->text(0), QString("Arena"));
    // Sorted all the same.
    QCOMPARE(item->parent()->child(0), item);
}

void TestProjectTree::removeItem_data()
{
    QTest::addColumn<int>("node");
    // Names are removed one after another, which lets a row of the table empty a whole group.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("rows");
    // Names no longer in the tree at all, hidden rows included.
    QTest::addColumn<QStringList>("gone");

    QTest::newRow("last tile set takes its block list along")
        << int(ProjectTree::TileSet) << QStringList { "Tiles" }
        << QStringList { "Demo",      "  Sprites", "    Heroes", "  Maps",
                         "    World", "    Zone",  "  Images",   "    Title" }
        << QStringList { "Tiles", "Blocks" };
    QTest::newRow("block list leaves its tile set")
        << int(ProjectTree::MapObjects) << QStringList { "Blocks" }
        << QStringList { "Demo",   "  Tile Sets", "    Tiles", "  Sprites", "    Heroes",
                         "  Maps", "    World",   "    Zone",  "  Images",  "    Title" }
        << QStringList { "Blocks" };
    QTest::newRow("one of two maps keeps the group")
        << int(ProjectTree::Map) << QStringList { "World" }
        << QStringList { "Demo",       "  Tile Sets", "    Tiles", "      Blocks", "  Sprites",
                         "    Heroes", "  Maps",      "    Zone",  "  Images",     "    Title" }
        << QStringList { "World" };
    QTest::newRow("last map hides the group")
        << int(ProjectTree::Map) << QStringList { "World", "Zone" }
        << QStringList { "Demo",      "  Tile Sets", "    Tiles", "      Blocks",
                         "  Sprites", "    Heroes",  "  Images",  "    Title" }
        << QStringList { "World", "Zone" };
    QTest::newRow("last image hides the group")
        << int(ProjectTree::Image) << QStringList { "Title" }
        << QStringList { "Demo",       "  Tile Sets", "    Tiles", "      Blocks", "  Sprites",
                         "    Heroes", "  Maps",      "    World", "    Zone" }
        << QStringList { "Title" };
    // The id exists in the tree, but under another kind. Kind and id must both match before a row
    // is removed.
    QTest::newRow("another kind's id removes nothing")
        << int(ProjectTree::Map) << QStringList { "Heroes" } << SampleRows << QStringList();
    QTest::newRow("a block list's id as a map removes nothing")
        << int(ProjectTree::Map) << QStringList { "Blocks" } << SampleRows << QStringList();
    QTest::newRow("a palette leaves, the others stay out of sight")
        << int(ProjectTree::Palette) << QStringList { "Colours" } << SampleRows << QStringList { "Colours" };
    // The kinds run from 0 to 5, so 6 is the first value outside them.
    QTest::newRow("an unknown kind removes nothing")
        << 6 << QStringList { "World" } << SampleRows << QStringList();
}

void TestProjectTree::removeItem()
{
    QFETCH(int, node);
    QFETCH(QStringList, names);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, gone);

    Fixture f;
    QVERIFY(f.shown());
    auto project = sampleProject();
    f.dock->setProject(project.get());
    // All ids are gathered before the first removal, because removing one row can take others
    // along and a name could then no longer be looked up.
    QList<QUuid> ids;
    for (const QString& name : names) {
        QVERIFY(row(f.tree(), name));
        ids.append(idOf(row(f.tree(), name)));
    }
    for (const QUuid& id : ids)
        f.dock->removeItem(ProjectTree::ProjectNode(node), id);

    QCOMPARE(shownRows(f.tree()), rows);
    // The inequality works as an exclusive or: a name is either found or listed as gone. "Blocks"
    // missing and listed gives false != true and passes; missing but not listed gives false !=
    // false and fails.
    for (const QString name : { "Colours", "Greys", "Tiles", "Blocks", "World", "Zone", "Heroes", "Title" })
        QVERIFY2(bool(row(f.tree(), name)) != gone.contains(name), qPrintable(name));
}

void TestProjectTree::removeBeforeAnyProject()
{
    Fixture f;
    QVERIFY(f.shown());
    f.dock->removeItem(ProjectTree::Map, QUuid::createUuid());
    // Tried separately because block lists are kept under tile sets and not in their own group. At
    // this point the tree has neither a root nor groups.
    f.dock->removeItem(ProjectTree::MapObjects, QUuid::createUuid());
    QCOMPARE(f.tree().topLevelItemCount(), 0);
    QCOMPARE(f.dock->_stack->currentIndex(), 0);
}

void TestProjectTree::blockListWithoutTileSetRow()
{
    Fixture f;
    // Starts a named tree without a project, so the rows are added to the tree directly.
    f.dock->newProject("Loose");
    f.tree().addItem("Tiles", QUuid::createUuid(), ProjectTree::TileSet);
    // Both ids are random and match no row, so there is no tile set to put the block list under,
    // even though "Tiles" is present.
    f.tree().addBlockList("Blocks", QUuid::createUuid(), QUuid::createUuid());
    QCOMPARE(shownRows(f.tree()), (QStringList { "Loose", "  Tile Sets", "    Tiles" }));
    // The picture above would also leave out a hidden row. This search includes hidden rows and so
    // shows that none was made.
    QVERIFY(!row(f.tree(), "Blocks"));
}

// The test class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included at
// the end, after the class definition.
QUORVANE_SHELL_TEST_MAIN(TestProjectTree)
#include "tst_projecttree.moc"
