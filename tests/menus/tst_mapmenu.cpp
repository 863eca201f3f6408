/*
 * Checks what the map menu writes on export, what it refuses, and what it asks for on import and
 * New Map. A fixture makes a project with one map; a test paints cells, gives the menu the project
 * and then the map's id, accepts the export dialog and compares the file with bytes worked out in
 * the test. The order matters, since setProject forgets the current map. Failures are read from
 * the menu's _warning, or in one test from the real message box. Import and New Map end in signals
 * and leave the project's maps as they were.
 */
#include "common/modalanswerer.h"
#include "menus/mapmenu.h"
#include "menus/support/menutestsupport.h"
#include "model/project.h"
#include "model/tileset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QSpinBox>

#include <QTemporaryDir>
#include <QtTest>
#include <tuple>

namespace {

struct Cell
{
    QPoint at;
    TileMap::TileData data;
};

// A visible cell of the layer showing tile `index` now.
TileMap::TileData cellData(const TileMap* layer, int index, int offset, bool mirror, bool flip, bool rotate)
{
    // The flags are set first and withTile adds the index last, so how a tile is stored in a cell
    // is left to the layer. The index counts from 0.
    TileMap::TileData data;
    data.paletteOffset = offset;
    data.mirror = mirror;
    data.flip = flip;
    data.rotate = rotate;
    data.visible = true;
    return layer->withTile(data, index);
}

// A project with one 40 x 32 map on a tile set of 512 tiles.
struct MapProject
{
    MapProject()
    {
        // Each step needs the id of the one before: the tile set takes the palette's, the map the
        // tile set's.
        const QPointer<Palette> palette = project.createPalette(CreateAction::DefaultPalette, "Colours");
        const QPointer<TileSet> tiles = project.createTileSet("Tiles", palette->id());
        map = project.createMap("Level", tiles->id(), QSize(40, 32));
    }

    Project project;
    QPointer<Map> map;
};

// The menu over a shown main window, its export dialog Qt's own and opened
// on a folder, as the user meets it.
struct ShownMenu
{
    ShownMenu(MapProject& fixture, const QString& folder)
        : menu(&window)
    {
        // Shown but not yet exposed when the constructor ends; tests wait for that themselves
        // before they trigger anything.
        window.show();
        menu.setProject(&fixture.project);
        menu.setMap(fixture.map->id());
        dialog().setOption(QFileDialog::DontUseNativeDialog);
        dialog().setDirectory(folder);
    }

    QFileDialog& dialog() { return menu.exportDialog(); }

    // "Export" triggered, the name typed into the dialog and Return pressed;
    // false when the dialog did not open window-modal with its name field.
    bool exportAs(const QString& typed)
    {
        menu.exportAction()->trigger();
        // Failures come back as false because QVERIFY returns from a function without a value and
        // cannot be used in this one.
        if (!QTest::qWaitForWindowExposed(&dialog()) || dialog().windowModality() != Qt::WindowModal)
            return false;
        auto* name = dialog().findChild<QLineEdit*>("fileNameEdit");
        if (!name)
            return false;
        name->clear();
        QTest::keyClicks(name, typed);
        QTest::keyClick(name, Qt::Key_Return);
        // The result says only that the name was entered; whether a file was written is for the
        // caller to check.
        return true;
    }

    // Declared before the menu, which takes its address: members are built in this order and
    // destroyed in reverse, so the menu goes first.
    QMainWindow window;
    MapMenu menu;
};

} // namespace

class TestMapMenu : public QObject
{
    Q_OBJECT

private slots:
    void cellEncoding_data();
    void cellEncoding();
    void wholeMapBytes();
    void unknownMapExportsNothing();
    void exportFailure_data();
    void exportFailure();
    void exportRefused_data();
    void exportRefused();
    void refusalThroughTheShownDialog();
    void importRequest_data();
    void importRequest();
    void enabling();
    void exportThroughTheShownDialog();
    void newMapRequest_data();
    void newMapRequest();

private:
    // Given to the menus of the tests that need no shown window. Those menus are local, so none
    // outlives its test.
    QMainWindow _window;
};

void TestMapMenu::cellEncoding_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<bool>("flip");
    QTest::addColumn<bool>("rotate");
    // The length is given with each value because the bytes can be zero, where a plain C string
    // would end.
    QTest::addColumn<QByteArray>("bytes");

    // Low byte of the index, then offset << 4 | mirror << 3 | flip << 2 |
    // rotate << 1 | bit 8 of the index.
    QTest::newRow("tile 0") << 0 << 0 << false << false << false << QByteArray("\x00\x00", 2);
    QTest::newRow("tile 5") << 5 << 0 << false << false << false << QByteArray("\x05\x00", 2);
    QTest::newRow("tile 255") << 255 << 0 << false << false << false << QByteArray("\xFF\x00", 2);
    // 256 is 0x100: its low byte is 0 and its bit 8 becomes bit 0 of the second byte.
    QTest::newRow("tile 256") << 256 << 0 << false << false << false << QByteArray("\x00\x01", 2);
    QTest::newRow("tile 511") << 511 << 0 << false << false << false << QByteArray("\xFF\x01", 2);
    QTest::newRow("rotate") << 1 << 0 << false << false << true << QByteArray("\x01\x02", 2);
    QTest::newRow("flip") << 2 << 0 << false << true << false << QByteArray("\x02\x04", 2);
    QTest::newRow("mirror") << 3 << 0 << true << false << false << QByteArray("\x03\x08", 2);
    QTest::newRow("offset 1") << 4 << 1 << false << false << false << QByteArray("\x04\x10", 2);
    QTest::newRow("offset 15") << 6 << 15 << false << false << false << QByteArray("\x06\xF0", 2);
    // 0x1AB splits into 0xAB and bit 8. The second byte is 0x90 for offset 9 plus 8, 4, 2 and 1,
    // which makes 0x9F.
    QTest::newRow("everything") << 0x1AB << 9 << true << true << true << QByteArray("\xAB\x9F", 2);
}

// One cell set in the middle of a 40 x 32 map: its two bytes sit at its place
// in row order, every other cell writes as tile 0.
void TestMapMenu::cellEncoding()
{
    QFETCH(int, index);
    QFETCH(int, offset);
    QFETCH(bool, mirror);
    QFETCH(bool, flip);
    QFETCH(bool, rotate);
    QFETCH(QByteArray, bytes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MapProject fixture;
    const QPoint at(17, 9);
    QVERIFY(fixture.map->tileMap()->setCell(
        at, cellData(fixture.map->tileMap(), index, offset, mirror, flip, rotate)));
    MapMenu menu(&_window);
    menu.setProject(&fixture.project);
    menu.setMap(fixture.map->id());

    MenuTest::chooseFile(menu.exportDialog(), dir.path(), "level");

    QCOMPARE(MenuTest::folderEntries(dir.path()), QStringList { "level.map" });
    // 2,560 zero bytes, as tile 0 with no offset and no flags writes as two zeros.
    QByteArray expected(40 * 32 * 2, '\0');
    // Cell (17, 9) is number 9 * 40 + 17 = 377, so its bytes are at 754 and 755.
    expected.replace((at.y() * 40 + at.x()) * 2, 2, bytes);
    QCOMPARE(MenuTest::fileBytes(dir.filePath("level.map")), expected);
}

// Every cell different: the file is the cells row by row, 2,560 bytes for
// 40 x 32, with no header.
void TestMapMenu::wholeMapBytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MapProject fixture;
    QByteArray expected;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The 1,280 cells run through the 512 indexes two and a half times, so both values of
            // bit 8 occur.
            const int index = (y * 40 + x) % 512;
            const int offset = (x + y) % 16;
            const bool mirror = x % 2, flip = y % 2, rotate = (x / 2) % 2;
            fixture.map->tileMap()->setCell(
                QPoint(x, y), cellData(fixture.map->tileMap(), index, offset, mirror, flip, rotate));
            // At x = 3, y = 7 the index is 283, the offset 10 and all three flags are set: the
            // bytes are 27 and 160 + 8 + 4 + 2 + 1 = 175.
            expected.append(char(index & 0xFF));
            expected.append(char(offset * 16 + mirror * 8 + flip * 4 + rotate * 2 + index / 256));
        }
    }
    MapMenu menu(&_window);
    menu.setProject(&fixture.project);
    menu.setMap(fixture.map->id());
    MenuTest::Warnings warnings(menu._warning);

    MenuTest::chooseFile(menu.exportDialog(), dir.path(), "level.map");

    const QByteArray written = MenuTest::fileBytes(dir.filePath("level.map"));
    QCOMPARE(written.size(), 2560);
    QCOMPARE(written, expected);
    QVERIFY(warnings.shown.isEmpty());
}

void TestMapMenu::unknownMapExportsNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MapProject fixture;
    MapMenu menu(&_window);
    menu.setProject(&fixture.project);
    MenuTest::Warnings warnings(menu._warning);

    const QUuid unknown = QUuid::createUuid();
    menu.setMap(unknown);
    // The id is kept as given and Export comes on even though the project has no such map, so it
    // is the export itself that has to find this out.
    QCOMPARE(menu.currentMap(), unknown);
    QVERIFY(menu.exportAction()->isEnabled());

    MenuTest::chooseFile(menu.exportDialog(), dir.path(), "level.map");
    QVERIFY(MenuTest::folderEntries(dir.path()).isEmpty());

    // A map deleted behind the menu's back likewise.
    menu.setMap(fixture.map->id());
    QVERIFY(fixture.project.deleteMap(fixture.map->id()));
    MenuTest::chooseFile(menu.exportDialog(), dir.path(), "level.map");
    QVERIFY(MenuTest::folderEntries(dir.path()).isEmpty());
    // Neither attempt raised a warning: a missing map is passed over in silence.
    QVERIFY(warnings.shown.isEmpty());

    menu.setMap(QUuid());
    QVERIFY(!menu.exportAction()->isEnabled());
}

void TestMapMenu::exportFailure_data()
{
    QTest::addColumn<bool>("directory");
    QTest::newRow("path is a directory") << true;
    QTest::newRow("file size limit") << false;
}

void TestMapMenu::exportFailure()
{
    QFETCH(bool, directory);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath("level.map");
    // 18 bytes 300 times make 5,400, more than the 2,560 of an export, so a file cut short or
    // written over is told from the old one.
    const QByteArray old = QByteArray("an older map file ").repeated(300);
    if (directory)
        QVERIFY(QDir(dir.path()).mkdir("level.map"));
    else
        QVERIFY(MenuTest::writeBytes(target, old));

    MapProject fixture;
    MapMenu menu(&_window);
    menu.setProject(&fixture.project);
    menu.setMap(fixture.map->id());
    MenuTest::Warnings warnings(menu._warning);

    if (directory) {
        // A file dialog enters a folder instead of taking it as a file name, so this row goes
        // through a helper of its own.
        QVERIFY(MenuTest::acceptFolder(menu.exportDialog(), menu, "exportMap", target));
        QVERIFY(QFileInfo(target).isDir());
        QVERIFY(MenuTest::folderEntries(target).isEmpty());
    } else {
        // The limit of 1,000 is below the 2,560 bytes of the export, so writing fails; the older
        // file was written before the limit applied and must be intact.
        MenuTest::withFileSizeLimit(
            1000, [&menu, &dir] { MenuTest::chooseFile(menu.exportDialog(), dir.path(), "level.map"); });
        QCOMPARE(MenuTest::fileBytes(target), old);
    }
    // In both rows nothing else may be left in the folder, such as a half-written temporary file.
    QCOMPARE(MenuTest::folderEntries(dir.path()), QStringList { "level.map" });
    QCOMPARE(warnings.shown.size(), 1);
    QCOMPARE(warnings.shown.first().first, QStringLiteral("Save Error"));
    QCOMPARE(warnings.shown.first().second, QStringLiteral("There was a problem exporting data"));
}

void TestMapMenu::exportRefused_data()
{
    QTest::addColumn<bool>("older");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");
    // Tiles are counted from 1 in the text and from 0 in the code, so index 512 reads as tile 513;
    // offset, column and row are given as they are.
    const QString tile = "Tile 513 at column 17, row 9 does not fit the tile map file, which keeps tiles 1 to "
                         "512. Nothing was exported.";
    const QString offset = "Palette offset 16 at column 17, row 9 does not fit the tile map file, which keeps "
                           "offsets 0 to 15. Nothing was exported.";
    QTest::newRow("513th tile, no older file") << false << 512 << 0 << tile;
    QTest::newRow("513th tile, older file") << true << 512 << 0 << tile;
    // The file has four bits for the offset, and 16 needs a fifth.
    QTest::newRow("offset 16, older file") << true << 3 << 16 << offset;
}

// A cell the file cannot keep is named in the "Save Error" box, and nothing
// is written: no file, or the older one as it was.
void TestMapMenu::exportRefused()
{
    QFETCH(bool, older);
    QFETCH(int, index);
    QFETCH(int, offset);
    QFETCH(QString, text);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath("level.map");
    const QByteArray old("an older map file");
    if (older)
        QVERIFY(MenuTest::writeBytes(target, old));
    MapProject fixture;
    // The layer accepts the value, so the refusal has to come from the export.
    QVERIFY(fixture.map->tileMap()->setCell(
        QPoint(17, 9), cellData(fixture.map->tileMap(), index, offset, false, false, false)));
    MapMenu menu(&_window);
    menu.setProject(&fixture.project);
    menu.setMap(fixture.map->id());
    MenuTest::Warnings warnings(menu._warning);

    MenuTest::chooseFile(menu.exportDialog(), dir.path(), "level.map");

    QCOMPARE(warnings.shown.size(), 1);
    QCOMPARE(warnings.shown.first().first, QStringLiteral("Save Error"));
    QCOMPARE(warnings.shown.first().second, text);
    if (older) {
        QCOMPARE(MenuTest::fileBytes(target), old);
        QCOMPARE(MenuTest::folderEntries(dir.path()), QStringList { "level.map" });
    } else {
        QVERIFY(MenuTest::folderEntries(dir.path()).isEmpty());
    }
}

// As a user meets it: Insert Tile before the last of 512 tiles turns a cell
// painted with it into the 513th tile; Map > Export shows the box, which the
// user closes, and no file appears.
void TestMapMenu::refusalThroughTheShownDialog()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MapProject fixture;
    QVERIFY(fixture.map->tileMap()->setCell(QPoint(4, 2),
                                            cellData(fixture.map->tileMap(), 511, 0, false, false, false)));
    // A tile put in at the front moves the painted one from index 511 to 512, the first that the
    // file cannot keep; the cell follows its tile.
    fixture.map->tileSet()->insertTile(0);
    QCOMPARE(fixture.map->tileMap()->numberAt(4, 2), 512);
    ShownMenu shown(fixture, dir.path());
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    QFileDialog& dialog = shown.dialog();
    // In place before the export, because the box opens during it and needs someone to close it.
    ModalAnswerer answerer;

    QVERIFY(shown.exportAs("level"));

    QVERIFY(answerer.waitForAnswers(1));
    QCOMPARE(answerer.boxes().size(), 1);
    const ModalAnswerer::Box box = answerer.boxes().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("Save Error"));
    QCOMPARE(box.text, QStringLiteral("Tile 513 at column 4, row 2 does not fit the tile map file, which keeps "
                                      "tiles 1 to 512. Nothing was exported."));
    QTRY_VERIFY(!dialog.isVisible());
    QVERIFY(MenuTest::folderEntries(dir.path()).isEmpty());
}

void TestMapMenu::importRequest_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("filter");
    QTest::newRow("legacy map") << "level.nxm" << 0;
    QTest::newRow("legacy palette") << "level.nxp" << 0;
    QTest::newRow("image") << "title.png" << 1;
    QTest::newRow("other suffix under the image filter") << "notes.txt" << 1;
}

// The chosen file goes on as it is, whichever filter was chosen.
void TestMapMenu::importRequest()
{
    QFETCH(QString, fileName);
    QFETCH(int, filter);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Four bytes that are no real image; the request goes out all the same, so the content is not
    // judged here.
    QVERIFY(MenuTest::writeBytes(dir.filePath(fileName), "data"));
    MapProject fixture;
    MapMenu menu(&_window);
    menu.setProject(&fixture.project);
    QCOMPARE(menu.importDialog().nameFilters(),
             (QStringList { "Tesserani (*.nxm *.nxt *.nxp *.nxb)",
                            "Image files (*.png *.bmp *.gif *.jpg *.jpeg *.pbm *.pgm *.ppm *.xbm *.xpm)" }));
    menu.importDialog().setOption(QFileDialog::DontUseNativeDialog);
    menu.importDialog().selectNameFilter(menu.importDialog().nameFilters().at(filter));
    QSignalSpy requested(&menu, &MapMenu::importRequested);

    MenuTest::chooseFile(menu.importDialog(), dir.path(), fileName);

    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().first().toString(), dir.filePath(fileName));
    QCOMPARE(fixture.project.maps().size(), 1);
}

void TestMapMenu::enabling()
{
    // On the heap so that project and map can be deleted while the menu still refers to them.
    auto fixture = std::make_unique<MapProject>();
    MapMenu menu(&_window);
    QCOMPARE(menu.title(), QStringLiteral("Map"));
    QCOMPARE(MenuTest::entryTexts(menu), (QStringList { "New Map", "-", "Import", "Export" }));
    QVERIFY(!menu.isEnabled());
    QVERIFY(!menu.exportAction()->isEnabled());
    // The group holds what needs a current map, which is Export alone.
    QCOMPARE(menu.mapActions()->actions(), QList<QAction*> { menu.exportAction() });

    menu.setProject(&fixture->project);
    QVERIFY(menu.isEnabled());
    QVERIFY(menu.importAction()->isEnabled());
    QVERIFY(menu.newMapAction()->isEnabled());
    QVERIFY(!menu.exportAction()->isEnabled());

    menu.setMap(fixture->map->id());
    QVERIFY(menu.exportAction()->isEnabled());
    // Another project, or the same one again, forgets the current map.
    menu.setProject(&fixture->project);
    QVERIFY(menu.currentMap().isNull());
    QVERIFY(!menu.exportAction()->isEnabled());

    menu.setMap(fixture->map->id());
    fixture.reset();
    // Passing back the menu's own pointer makes it look again after the deletion, when the pointer
    // has to be null for everything to go off.
    menu.setProject(menu.project());
    QVERIFY(!menu.isEnabled());
    QVERIFY(!menu.importAction()->isEnabled());
    QVERIFY(!menu.exportAction()->isEnabled());
}

// "Export" shows the dialog window-modal over the main window; a name typed
// without a suffix gets ".map".
void TestMapMenu::exportThroughTheShownDialog()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MapProject fixture;
    ShownMenu shown(fixture, dir.path());
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    QFileDialog& dialog = shown.dialog();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Export Map Data"));
    QCOMPARE(dialog.nameFilters(), QStringList { "Map Data (*.map)" });
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);

    QVERIFY(shown.exportAs("level"));

    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(MenuTest::folderEntries(dir.path()), QStringList { "level.map" });
    // No cell was painted, yet the size is full: 40 * 32 cells of two bytes.
    QCOMPARE(MenuTest::fileBytes(dir.filePath("level.map")).size(), 2560);
}

void TestMapMenu::newMapRequest_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("tileSet");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("error"); // empty: requested
    QTest::newRow("smallest") << "Level" << 0 << QSize(40, 32) << "";
    QTest::newRow("second tile set, larger") << "Caves" << 1 << QSize(64, 48) << "";
    QTest::newRow("no name") << "" << 0 << QSize(40, 32) << "Name is required";
}

// "New Map" offers the project's tile sets; Ok requests the map with the
// name, the tile set's id and the size, handed over by reference.
void TestMapMenu::newMapRequest()
{
    QFETCH(QString, typed);
    QFETCH(int, tileSet);
    QFETCH(QSize, size);
    QFETCH(QString, error);

    MapProject fixture;
    // Made before the dialog opens, since opening fills the box from the project.
    const QPointer<TileSet> second = fixture.project.createTileSet("Caves", QUuid());
    QMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MapMenu menu(&window);
    menu.setProject(&fixture.project);
    QList<std::tuple<QString, QUuid, QSize>> requests;
    // The size arrives by reference and is copied into the list at once, so nothing depends on how
    // long the sender keeps it.
    connect(&menu, &MapMenu::create, &menu, [&requests](QString name, QUuid id, QSize& requested) {
        requests.append({ name, id, requested });
    });

    menu.newMapAction()->trigger();
    MapDialog& dialog = menu.mapDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    auto* sets = dialog.findChild<QComboBox*>();
    QStringList names;
    QList<QUuid> ids;
    for (const QPointer<TileSet>& set : fixture.project.tileSets()) {
        names << set->name();
        ids << set->id();
    }
    QCOMPARE(sets->count(), 2);
    for (int i = 0; i < sets->count(); ++i) {
        QCOMPARE(sets->itemText(i), names.at(i));
        QCOMPARE(sets->itemData(i).toUuid(), ids.at(i));
    }
    sets->setCurrentIndex(tileSet);
    // Expected in the order width, height, which is the order the values are typed in.
    const QList<QSpinBox*> spins = dialog.findChildren<QSpinBox*>();
    QCOMPARE(spins.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Selects the old value so that the typed digits replace it and are not added to it.
        spins.at(i)->selectAll();
        QTest::keyClicks(spins.at(i), QString::number(i == 0 ? size.width() : size.height()));
    }
    // Each spin box has a line edit of its own inside; looking at direct children only finds the
    // name field and not one of those.
    QTest::keyClicks(dialog.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly), typed);
    MenuTest::clickButton(dialog, "Ok");

    if (!error.isEmpty()) {
        QCOMPARE(MenuTest::shownError(dialog), error);
        QVERIFY(requests.isEmpty());
        dialog.reject();
        return;
    }
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(requests.size(), 1);
    QCOMPARE(std::get<0>(requests.first()), typed);
    // The box was filled in the project's order, so the chosen row also finds the expected id.
    QCOMPARE(std::get<1>(requests.first()), ids.at(tileSet));
    QCOMPARE(std::get<2>(requests.first()), size);
    // The menu only asks; the project is unchanged.
    QCOMPARE(fixture.project.maps().size(), 1);
}

QTEST_MAIN(TestMapMenu)
#include "tst_mapmenu.moc"
