#include "menus/menubar.h"
#include "model/project.h"

#include <QMainWindow>
#include <QtTest>

#include <memory>

namespace {

// What the user can use: "Menu/Entry" for every enabled, visible entry of
// every enabled menu, in bar order, with the entries of submenus as
// "Menu/Submenu/Entry".
void addUsable(const QMenu& menu, const QString& path, QStringList& entries)
{
    if (!menu.isEnabled())
        return;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isEnabled() || !action->isVisible())
            continue;
        if (const QMenu* sub = action->menu())
            addUsable(*sub, path + sub->title() + "/", entries);
        else
            entries << path + action->text();
    }
}

QStringList usable(const MenuBar& bar)
{
    QStringList entries;
    for (const QAction* item : bar.actions()) {
        if (const QMenu* menu = item->menu())
            addUsable(*menu, menu->title() + "/", entries);
    }
    return entries;
}

// The recent list is empty in these tests: "Recent" holds only its
// disabled "None".

// A project with one of each item the menus care about.
struct FullProject
{
    FullProject()
    {
        palette = project.createPalette(CreateAction::DefaultPalette, "Colours");
        tiles = project.createTileSet("Tiles", palette->id(), 256);
        map = project.createMap("Level", tiles->id(), QSize(40, 32));
        sprites = project.createSpriteBank(Quorvane::EightBit, "Hero", palette->id());
    }

    Project project;
    QPointer<Palette> palette;
    QPointer<TileSet> tiles;
    QPointer<Map> map;
    QPointer<SpriteBank> sprites;
};

const QStringList AlwaysUsable = {
    "File/New",
    "File/Open",
    "File/Preferences",
    "File/Quit",
};
const QStringList ViewAndHelp = {
    "View/Window/Scratch Image Editor", "View/Reset Layout", "View/Status Bar",
    "Help/Check for Updates\u2026",     "Help/About",
};

// The entries usable with a project open and nothing active in it.
QStringList openProjectEntries()
{
    return QStringList { "File/New",       "File/Open",          "File/Save",      "File/Save As",
                         "File/Close",     "File/Preferences",   "File/Quit",      "Palette/New Palette",
                         "Palette/Import", "Tiles/New Tile Set", "Map/New Map",    "Map/Import",
                         "Sprites/New",    "Sprites/Import",     "Image/New Image" }
    + ViewAndHelp;
}

} // namespace

class TestMenuBar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void barOrder();
    void startUp();
    void projectOpened();
    void reopeningForgetsTheActiveItems();
    void deletedProjectCountsAsNone();

private:
    // Does what the main window does at the end of its constructor.
    void startAsTheWindowDoes(MenuBar& bar);

    std::unique_ptr<QMainWindow> _window;
};

void TestMenuBar::init()
{
    _window = std::make_unique<QMainWindow>();
}

void TestMenuBar::cleanup()
{
    _window.reset();
}

void TestMenuBar::startAsTheWindowDoes(MenuBar& bar)
{
    bar.tileMenu().setEnabled(false);
    bar.spriteMenu().setEnabled(false);
    bar.setProject(nullptr);
}

// The bar shows the menus in its own order; each menu belongs to the window.
void TestMenuBar::barOrder()
{
    auto* bar = new MenuBar(_window.get());
    _window->setMenuBar(bar);
    QStringList titles;
    for (const QAction* item : bar->actions()) {
        QVERIFY(item->menu());
        QCOMPARE(item->menu()->parent(), _window.get());
        titles << item->menu()->title();
    }
    QCOMPARE(titles,
             (QStringList { "File", "Edit", "Palette", "Tiles", "Map", "Sprites", "Image", "View", "Help" }));
    QCOMPARE(bar->actions().at(3)->menu(), &bar->tileMenu());
    QCOMPARE(bar->actions().at(5)->menu(), &bar->spriteMenu());
    QCOMPARE(bar->actions().at(6)->menu(), &bar->imageMenu());

    // The bar shown with the window, and a menu opened through it.
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().at(0)).center());
    QTRY_VERIFY(bar->fileMenu().isVisible());
    QTest::keyClick(&bar->fileMenu(), Qt::Key_Escape);
    QTRY_VERIFY(!bar->fileMenu().isVisible());
}

void TestMenuBar::startUp()
{
    MenuBar bar(_window.get());
    // Before the window's first call only File, Edit, View and Help can be
    // used, the Edit entries disabled; Tiles waits for the window.
    QVERIFY(!bar.paletteMenu().isEnabled());
    QVERIFY(!bar.mapMenu().isEnabled());
    QVERIFY(!bar.spriteMenu().isEnabled());
    QVERIFY(!bar.imageMenu().isEnabled());
    QVERIFY(!bar.paletteMenu().currentPaletteAction()->isVisible());
    QVERIFY(!bar.paletteMenu().exportAction()->isEnabled());
    QVERIFY(bar.fileMenu().saveAction()->isEnabled());

    startAsTheWindowDoes(bar);
    QCOMPARE(usable(bar), AlwaysUsable + ViewAndHelp);
    for (QAction* action : bar.editMenu().actions())
        QVERIFY(action->isSeparator() || !action->isEnabled());
}

void TestMenuBar::projectOpened()
{
    FullProject fixture;
    MenuBar bar(_window.get());
    startAsTheWindowDoes(bar);

    bar.setProject(&fixture.project);
    QCOMPARE(usable(bar), openProjectEntries());
    QCOMPARE(bar.fileMenu().project(), &fixture.project);
    QCOMPARE(bar.paletteMenu().project(), &fixture.project);
    QCOMPARE(bar.mapMenu().project(), &fixture.project);
    QCOMPARE(bar.imageMenu().project(), &fixture.project);
    QCOMPARE(bar.tileMenu().project(), &fixture.project);
    QCOMPARE(bar.spriteMenu().project(), &fixture.project);
    QVERIFY(!bar.tileMenu().tileSetActions()->isEnabled());
    QVERIFY(!bar.spriteMenu().spriteBankActions()->isEnabled());

    // What the document controller does when items become active.
    bar.paletteMenu().setPalette(fixture.palette->id());
    bar.mapMenu().setMap(fixture.map->id());
    bar.tileMenu().setActiveTileSet(fixture.tiles->id());
    bar.tileMenu().tileSetActions()->setEnabled(true);
    bar.spriteMenu().setCurrentSpriteBank(fixture.sprites);
    bar.spriteMenu().spriteBankActions()->setEnabled(true);
    const QStringList active = usable(bar);
    // The current palette is named by a disabled entry.
    QVERIFY(bar.paletteMenu().currentPaletteAction()->isVisible());
    QCOMPARE(bar.paletteMenu().currentPaletteAction()->text(), QStringLiteral("Colours"));
    for (const char* entry :
         { "Palette/Export", "Map/Export", "Tiles/Create Animations", "Tiles/Swap Palette", "Tiles/Export",
           "Tiles/Export Attributes", "Tiles/Import/Spectrum Chars", "Tiles/Next Tile", "Tiles/Previous Tile",
           "Sprites/Swap Palette", "Sprites/Export Data" })
        QVERIFY2(active.contains(QString::fromUtf8(entry)), entry);

    // Closing: the menus that need a project go off, and File's project entries.
    bar.setProject(nullptr);
    QCOMPARE(usable(bar), AlwaysUsable + ViewAndHelp);
    QVERIFY(bar.fileMenu().project().isNull());
    QVERIFY(bar.tileMenu().project().isNull());
    QVERIFY(bar.spriteMenu().project().isNull());
    QVERIFY(!bar.mapMenu().importAction()->isEnabled());
    QVERIFY(!bar.mapMenu().exportAction()->isEnabled());
    QVERIFY(!bar.spriteMenu().spriteBankActions()->isEnabled());
    // Tiles goes off as a whole; its entries are left as they were.
    QVERIFY(bar.tileMenu().tileSetActions()->isEnabled());
}

// Opening another project passes through null: the current palette, map and
// the tile-set and sprite-bank commands of the first are forgotten.
void TestMenuBar::reopeningForgetsTheActiveItems()
{
    FullProject first;
    FullProject second;
    MenuBar bar(_window.get());
    startAsTheWindowDoes(bar);
    bar.setProject(&first.project);
    bar.paletteMenu().setPalette(first.palette->id());
    bar.mapMenu().setMap(first.map->id());
    bar.tileMenu().tileSetActions()->setEnabled(true);
    bar.spriteMenu().spriteBankActions()->setEnabled(true);

    bar.setProject(nullptr);
    bar.tileMenu().setEnabled(false);
    bar.setProject(&second.project);

    QCOMPARE(usable(bar), openProjectEntries());
    QVERIFY(bar.paletteMenu().currentPalette().isNull());
    QVERIFY(bar.mapMenu().currentMap().isNull());
    QCOMPARE(bar.tileMenu().project(), &second.project);
}

// A project deleted behind the pointer is no project for any menu.
void TestMenuBar::deletedProjectCountsAsNone()
{
    auto fixture = std::make_unique<FullProject>();
    MenuBar bar(_window.get());
    startAsTheWindowDoes(bar);
    bar.setProject(&fixture->project);
    bar.paletteMenu().setPalette(fixture->palette->id());
    bar.mapMenu().setMap(fixture->map->id());

    const QPointer<Project> gone(&fixture->project);
    fixture.reset();
    bar.setProject(gone);

    QCOMPARE(usable(bar), AlwaysUsable + ViewAndHelp);
    QVERIFY(bar.paletteMenu().currentPalette().isNull());
    QVERIFY(!bar.paletteMenu().currentPaletteAction()->isVisible());
    QVERIFY(bar.mapMenu().currentMap().isNull());
    QVERIFY(!bar.spriteMenu().spriteBankActions()->isEnabled());
    // The menus hold no pointer to it; their commands open nothing.
    bar.tileMenu().newTileSetAction()->trigger();
    bar.spriteMenu().newAction()->trigger();
    QVERIFY(!bar.tileMenu().tileSetDialog().isVisible());
    QVERIFY(!bar.spriteMenu().spriteDialog().isVisible());
}

QTEST_MAIN(TestMenuBar)
#include "tst_menubar.moc"
