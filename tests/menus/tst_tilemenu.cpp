/*
 * Drives a TileMenu the way a user would and checks what leaves it: a signal that asks others to
 * change the project, or a file written to a temporary folder. Each test builds its own menu on a
 * fresh main window, hands it a project and, where the command needs one, the id of the active
 * tile set, then triggers an action or works the dialog behind it. The tests enable the tile-set
 * action group by hand, because a new menu leaves it disabled after setProject(). Stale values are
 * often planted in a dialog before it opens, to show that opening it resets them. Expected bytes
 * are worked out here from the fixture's pixels and attributes, apart from the 4-bit export, which
 * is compared with the tile set's own.
 */
#include "common/modalanswerer.h"
#include "menus/support/menutestsupport.h"
#include "menus/tilemenu.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tileset.h"
#include "widgets/colour/colourselector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A project with two palettes and a tile set of count tiles whose pixels
// carry full bytes and whose palette offsets and attributes differ per tile.
struct TileProject
{
    // The default of 20 exceeds the 16 palette offsets, so tiles 16 to 19 repeat offsets 0 to 3
    // and the wrap is covered too.
    explicit TileProject(int count = 20)
    {
        colours = project.createPalette(CreateAction::DefaultPalette, "Colours");
        project.createPalette(CreateAction::BlankPalette, "Dark");
        tiles = project.createTileSet("Tiles", colours->id(), count);
        for (int t = 0; t < tiles->tileCount(); ++t) {
            Tile* tile = tiles->tile(t);
            tile->setPaletteOffset(t % 16);
            // Tile 1 gets 13 and tile 16 gets 208; from tile 20 on the value wraps, as 260 becomes
            // 4. attributeExport() repeats this formula, so the two must change together.
            tile->setAttributes(t * 13 % 256);
            // Within a tile the 64 values run on by one, modulo 256, so rows and columns differ:
            // in tile 0 pixel (1,0) is 0x41 and pixel (0,1) is 0x48. The high nibble is mostly
            // set, so an export that fails to mask it produces wrong bytes.
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    tile->image()->setPixel(x, y, uint(t * 31 + y * 8 + x + 0x40) & 0xFFu);
        }
    }

    Project project;
    // QPointer does not own its object and turns null when the object is destroyed, so these can
    // outlast a deletion in the project.
    QPointer<Palette> colours;
    QPointer<TileSet> tiles;
};

// The 8-bit tile bytes of tiles first..last (1-based), worked out pixel by
// pixel: the low nibble plus 16 x the offset, by rows or by columns.
QByteArray expectedBin(const TileSet& tiles, int first, int last, bool rotate)
{
    QByteArray bytes;
    // The 1-based inclusive range becomes a 0-based half-open one: 3..7 visits indices 2 to 6 and
    // gives 5 x 64 = 320 bytes.
    for (int t = first - 1; t < last; ++t) {
        const Tile* tile = tiles.tile(t);
        for (int i = 0; i < 64; ++i) {
            // Rotated output walks down a column before moving right: i = 1 reads pixel (0,1)
            // instead of (1,0), and i = 8 reads (1,0) instead of (0,1).
            const int x = rotate ? i / 8 : i % 8;
            const int y = rotate ? i % 8 : i / 8;
            // For the tile at index 2, pixel (0,0) holds 0x7E: the nibble 0x0E plus 16 x 2 gives
            // 0x2E. With offsets up to 15 the sum reaches at most 255, so the last mask cuts
            // nothing off.
            bytes.append(
                char(((tile->image()->pixelIndex(x, y) & 0x0F) + 16 * tile->paletteOffset()) & 0xFF));
        }
    }
    return bytes;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each test and around each data row. A slot ending in _data is not a test itself but fills the
// table for the test of that name.
class TestTileMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void entries();
    void newTileSetDialog_data();
    void newTileSetDialog();
    void swapPaletteAndAnimations();
    void animationsWithoutTileSets();
    void fontDialog();
    void commandsNeedTheActiveTileSet();
    void exportThroughTheDialog_data();
    void exportThroughTheDialog();
    void exportFailureKeepsTheOldFile();
    void attributeExport_data();
    void attributeExport();
    void attributeExportFailure();
    void enablingWithTheProject();

private:
    // Each menu is a local of its test, so it is gone before cleanup() destroys the window it was
    // built with.
    std::unique_ptr<QMainWindow> _window;
};

void TestTileMenu::init()
{
    _window = std::make_unique<QMainWindow>();
    _window->show();
    // If this check fails, Qt Test skips the test function, so no test works on a window that
    // never appeared.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestTileMenu::cleanup()
{
    _window.reset();
}

void TestTileMenu::entries()
{
    TileMenu menu(_window.get());
    QCOMPARE(menu.title(), QStringLiteral("Tiles"));
    QCOMPARE(MenuTest::entryTexts(menu),
             (QStringList { "New Tile Set", "-", "Create Animations", "Swap Palette", "Export",
                            "Export Attributes", "Import", "-", "Next Tile", "Previous Tile",
                            "Tile List Magnification" }));
    QCOMPARE(MenuTest::entryTexts(*menu.importMenu()), QStringList { "Spectrum Chars" });
    // The menu supplies only the empty submenu and puts no magnification entries in it itself.
    QVERIFY(menu.magnificationMenu()->actions().isEmpty());
    QCOMPARE(menu.newTileSetAction()->shortcut(), QKeySequence("Ctrl+Alt+T"));
    QCOMPARE(menu.nextTileAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    QCOMPARE(menu.previousTileAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    // "New Tile Set" is not in the group, so it stays usable when the group is disabled. The order
    // of the list counts in this comparison.
    QCOMPARE(menu.tileSetActions()->actions(),
             (QList<QAction*> { menu.createAnimationsAction(), menu.swapPaletteAction(), menu.exportAction(),
                                menu.exportAttributesAction(), menu.spectrumCharsAction(),
                                menu.nextTileAction(), menu.previousTileAction() }));
    for (QAction* action : menu.tileSetActions()->actions())
        QVERIFY(!action->isCheckable());

    // Others connect to these by their place in the meta-object.
    const QMetaObject* meta = menu.metaObject();
    // Starting at methodOffset() leaves out the inherited methods. The list holds the signals
    // first and then the slots, so adding or reordering one, or giving a parameter a default
    // value, changes it and fails the test.
    QStringList methods;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods << QString::fromLatin1(meta->method(i).methodSignature());
    QCOMPARE(
        methods,
        (QStringList { "createTiles(QString,QUuid,int,bool)", "swapPalette(QUuid)",
                       "importZXFont(int,int,int,int,QString)", "createBlocks(QString,QUuid)", "nextTile()",
                       "previousTile()", "displayNewTilesDialog()", "displayPaletteDialog()",
                       "displayImportFontDialog()", "displayAnimDialog()", "displayExportDialog()",
                       "exportAccepted(QString,int,int,bool)", "exportAttributesAccepted()" }));

    QFileDialog& attributes = menu.attributeDialog();
    QCOMPARE(attributes.windowTitle(), QStringLiteral("Export tile attributes"));
    QCOMPARE(attributes.nameFilters(), (QStringList { "ASM Code (*.asm)", "Binary Data (*.bin)" }));
    QCOMPARE(attributes.defaultSuffix(), QStringLiteral("asm"));
    QCOMPARE(attributes.acceptMode(), QFileDialog::AcceptSave);

    // Next and previous tile are requests for the main window.
    TileProject fixture;
    menu.setProject(&fixture.project);
    menu.tileSetActions()->setEnabled(true);
    // The spies count emissions, so two triggers forward and one back must give exactly two and
    // one.
    QSignalSpy next(&menu, &TileMenu::nextTile);
    QSignalSpy previous(&menu, &TileMenu::previousTile);
    menu.nextTileAction()->trigger();
    menu.nextTileAction()->trigger();
    menu.previousTileAction()->trigger();
    QCOMPARE(next.size(), 2);
    QCOMPARE(previous.size(), 1);
}

void TestTileMenu::newTileSetDialog_data()
{
    QTest::addColumn<bool>("palettes");
    QTest::addColumn<bool>("useListed"); // uncheck "New empty palette" and take the second palette
    QTest::newRow("no palettes: only a new one") << false << false;
    QTest::newRow("palettes, new empty palette") << true << false;
    QTest::newRow("palettes, a listed palette") << true << true;
}

// "New Tile Set" lists the project's palettes; Ok requests the tile set with
// a null palette id for a new palette, or the chosen palette's id.
void TestTileMenu::newTileSetDialog()
{
    QFETCH(bool, palettes);
    QFETCH(bool, useListed);

    Project project;
    // Only the size of this list is used later: it is the number of rows expected in the palette
    // box, 0 or 2.
    QList<QPointer<Palette>> made;
    if (palettes) {
        made << project.createPalette(CreateAction::DefaultPalette, "Colours");
        made << project.createPalette(CreateAction::BlankPalette, "Dark");
    }
    TileMenu menu(_window.get());
    menu.setProject(&project);
    TileSetDialog& dialog = menu.tileSetDialog();
    // Left in the dialog before it opens, so that the empty name checked below proves the command
    // clears the field.
    dialog._name->setText("left over");
    QSignalSpy requested(&menu, &TileMenu::createTiles);

    menu.newTileSetAction()->trigger();
    // The dialog opens without blocking: trigger() returns and the test goes on to operate it. A
    // command that waited for the dialog's result would never reach this line.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    QVERIFY(dialog._name->text().isEmpty());
    QCOMPARE(dialog._palettes->count(), made.size());
    for (int i = 0; i < dialog._palettes->count(); ++i) {
        // Rows are matched to palettes through the id stored in each row, so the test does not
        // depend on the order of the list.
        const QPointer<Palette> listed = project.palette(dialog._palettes->itemData(i).toUuid());
        QVERIFY(listed);
        QCOMPARE(dialog._palettes->itemText(i), listed->name());
    }
    QVERIFY(dialog._newPalette->isChecked());
    // Without palettes the box is checked and locked, as a new palette is the only choice left;
    // with palettes it can be unchecked, which in turn enables the list.
    QCOMPARE(dialog._newPalette->isEnabled(), palettes);
    QVERIFY(!dialog._palettes->isEnabled());

    if (useListed) {
        QTest::mouseClick(dialog._newPalette, Qt::LeftButton);
        QVERIFY(dialog._palettes->isEnabled());
        dialog._palettes->setCurrentIndex(1);
    }
    // A null id stands for "make a new palette". The listed id is read now, before Ok closes the
    // dialog.
    const QUuid expected = useListed ? dialog._palettes->itemData(1).toUuid() : QUuid();
    QTest::keyClicks(dialog._name, "Walls");
    MenuTest::clickButton(dialog, "Ok");

    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().at(0).toString(), QStringLiteral("Walls"));
    QCOMPARE(requested.first().at(1).toUuid(), expected);
    // The test touches neither the size nor the flag, so 256 and false are what the dialog sends
    // when left alone.
    QCOMPARE(requested.first().at(2).toInt(), 256);
    QCOMPARE(requested.first().at(3).toBool(), false);
    // The menu only asks.
    QVERIFY(project.tileSets().isEmpty());
}

void TestTileMenu::swapPaletteAndAnimations()
{
    TileProject fixture;
    // A second, inactive tile set, so that choosing it later shows that the request carries the
    // selected row's id and not the active one.
    const QPointer<TileSet> second = fixture.project.createTileSet("More", fixture.colours->id(), 256);
    TileMenu menu(_window.get());
    menu.setProject(&fixture.project);
    menu.setActiveTileSet(fixture.tiles->id());
    menu.tileSetActions()->setEnabled(true);

    QSignalSpy swap(&menu, &TileMenu::swapPalette);
    menu.swapPaletteAction()->trigger();
    PaletteSelectorDialog& palettes = menu.paletteDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&palettes));
    auto* paletteBox = palettes.findChild<QComboBox*>();
    QCOMPARE(paletteBox->count(), 2);
    // Row 1 is picked by position; its id is then read from the row, so it does not matter which
    // of the two palettes it is.
    paletteBox->setCurrentIndex(1);
    const QUuid chosen = paletteBox->itemData(1).toUuid();
    MenuTest::clickButton(palettes, "Ok");
    QTRY_VERIFY(!palettes.isVisible());
    QCOMPARE(swap.size(), 1);
    QCOMPARE(swap.first().first().toUuid(), chosen);
    // Rules out that the comparison above matched two null or unknown ids.
    QVERIFY(fixture.project.palette(chosen));

    QSignalSpy blocks(&menu, &TileMenu::createBlocks);
    menu.createAnimationsAction()->trigger();
    TileAnimationDialog& animations = menu.animationDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&animations));
    auto* setBox = animations.findChild<QComboBox*>();
    QCOMPARE(setBox->count(), 2);
    // The row is looked up by id because the order of the list is not assumed; findData() gives -1
    // if the set is not listed.
    const int secondRow = setBox->findData(second->id());
    QVERIFY(secondRow >= 0);
    setBox->setCurrentIndex(secondRow);
    QTest::keyClicks(animations.findChild<QLineEdit*>(), "Water");
    MenuTest::clickButton(animations, "Ok");
    QTRY_VERIFY(!animations.isVisible());
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blocks.first().at(0).toString(), QStringLiteral("Water"));
    QCOMPARE(blocks.first().at(1).toUuid(), second->id());
    // As with new tile sets, the menu only sends the request and leaves the project unchanged.
    QVERIFY(fixture.project.blockLists().isEmpty());
}

void TestTileMenu::animationsWithoutTileSets()
{
    Project project;
    TileMenu menu(_window.get());
    menu.setProject(&project);
    menu.tileSetActions()->setEnabled(true);
    // Must exist before the trigger, so that the message box finds something ready to answer it.
    ModalAnswerer answerer;
    menu.createAnimationsAction()->trigger();
    QVERIFY(answerer.waitForAnswers(1));
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().text, QStringLiteral("There are no usable tile sets"));
    QVERIFY(!menu.animationDialog().isVisible());
}

// "Spectrum Chars" clears the file, bounds the start tile by the active tile
// set and shows its palette; Ok passes the choice on.
void TestTileMenu::fontDialog()
{
    TileProject fixture(20);
    TileMenu menu(_window.get());
    menu.setProject(&fixture.project);
    menu.setActiveTileSet(fixture.tiles->id());
    menu.tileSetActions()->setEnabled(true);
    ImportZXFontDialog& dialog = menu.fontDialog();
    // Both the visible text and the stored path get an old value, since opening the dialog has to
    // clear the two of them.
    dialog._fileName->setText("/old/font.bin");
    dialog._file = "/old/font.bin";
    dialog._startTile->setValue(200);

    QSignalSpy requested(&menu, &TileMenu::importZXFont);
    menu.spectrumCharsAction()->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog._fileName->text().isEmpty());
    QVERIFY(dialog._file.isEmpty());
    QCOMPARE(dialog._startTile->minimum(), 0);
    QCOMPARE(dialog._startTile->maximum(), 19);
    // The oversized start value is not reset to 0 but pulled down to the new maximum, the last of
    // the 20 tiles counted from 0.
    QCOMPARE(dialog._startTile->value(), 19);
    // The palette is the one the active tile set was created with.
    QCOMPARE(dialog._colours->palette(), fixture.colours);

    // Selecting the old "19" makes the typed digit replace it; otherwise the 4 would be added to
    // the digits already there.
    dialog._startTile->selectAll();
    QTest::keyClicks(dialog._startTile, "4");
    QTest::keyClicks(dialog._fileName, "/fonts/zx.ch8");
    MenuTest::clickButton(dialog, "Ok");
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().at(0).toInt(), 4);
    QCOMPARE(requested.first().at(1).toInt(), dialog._colours->foreIndex());
    QCOMPARE(requested.first().at(2).toInt(), dialog._colours->backIndex());
    QCOMPARE(requested.first().at(4).toString(), QStringLiteral("/fonts/zx.ch8"));
}

// The tile-set commands look the tile set up when they run: without a
// project, with no active id or once it is deleted, no dialog opens.
void TestTileMenu::commandsNeedTheActiveTileSet()
{
    TileProject fixture;
    TileMenu menu(_window.get());
    menu.tileSetActions()->setEnabled(true);
    // Runs the commands with the group enabled but no project set, so it is the menu's own checks
    // that must keep the dialogs closed, not disabled actions.
    const auto triggerAll = [&menu] {
        menu.spectrumCharsAction()->trigger();
        menu.exportAction()->trigger();
        menu.newTileSetAction()->trigger();
        menu.swapPaletteAction()->trigger();
        menu.createAnimationsAction()->trigger();
        QVERIFY(!menu.fontDialog().isVisible());
        QVERIFY(!menu.exportDialog().isVisible());
    };
    triggerAll();
    QVERIFY(!menu.tileSetDialog().isVisible());
    QVERIFY(!menu.paletteDialog().isVisible());
    QVERIFY(!menu.animationDialog().isVisible());

    menu.setProject(&fixture.project);
    menu.tileSetActions()->setEnabled(true);
    menu.setActiveTileSet(fixture.tiles->id());
    // The menu still holds the id of the deleted set. The lookup at the moment of the command has
    // to fail and leave both dialogs shut.
    QVERIFY(fixture.project.deleteTileSet(fixture.tiles->id()));
    menu.spectrumCharsAction()->trigger();
    menu.exportAction()->trigger();
    QVERIFY(!menu.fontDialog().isVisible());
    QVERIFY(!menu.exportDialog().isVisible());
}

void TestTileMenu::exportThroughTheDialog_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("first"); // typed into the dialog, 1-based
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("rotate");
    QTest::addColumn<bool>("nxt"); // 4-bit tiles of the whole set
    QTest::newRow("whole set") << "tiles.bin" << 1 << 20 << false << false;
    // Expects 320 bytes, from the tiles at indices 2 to 6.
    QTest::newRow("a range") << "tiles.bin" << 3 << 7 << false << false;
    QTest::newRow("one tile, rotated") << "tiles.bin" << 5 << 5 << true << false;
    // Indices 1 to 17, which crosses the point where the palette offsets start again at 0. The
    // capital letters check that the suffix is matched regardless of case.
    QTest::newRow("capital suffix") << "TILES.BIN" << 2 << 18 << true << false;
    // Asks for two tiles but expects all 20, as this format writes the whole set.
    QTest::newRow("4-bit tiles ignore the range") << "tiles.nxt" << 3 << 4 << false << true;
    QTest::newRow("capital 4-bit suffix") << "TILES.NXT" << 1 << 20 << false << true;
}

// The export dialog comes up with the whole range of the active tile set;
// the chosen range and option reach the file.
void TestTileMenu::exportThroughTheDialog()
{
    QFETCH(QString, fileName);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, rotate);
    QFETCH(bool, nxt);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TileProject fixture(20);
    TileMenu menu(_window.get());
    menu.setProject(&fixture.project);
    menu.setActiveTileSet(fixture.tiles->id());
    menu.tileSetActions()->setEnabled(true);
    // Collects the title and text of the warnings the menu raises, so a test can check that there
    // were none or which ones came.
    MenuTest::Warnings warnings(menu._warning);
    TileEditor::ExportDialog& dialog = menu.exportDialog();
    // A start value and a checked box left from earlier use; both must be back to 1 and unchecked
    // once the dialog opens.
    dialog._startBlock->setValue(9);
    dialog._rotate->setChecked(true);

    menu.exportAction()->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog._tiles, fixture.tiles);
    QCOMPARE(dialog._startBlock->minimum(), 1);
    QCOMPARE(dialog._startBlock->maximum(), 20);
    QCOMPARE(dialog._startBlock->value(), 1);
    QCOMPARE(dialog._endBlock->minimum(), 1);
    QCOMPARE(dialog._endBlock->maximum(), 20);
    QCOMPARE(dialog._endBlock->value(), 20);
    QVERIFY(!dialog._rotate->isChecked());

    MenuTest::chooseFile(*dialog._fileDialog, dir.path(), fileName);
    dialog._endBlock->setValue(last);
    dialog._startBlock->setValue(first);
    // The box was found unchecked above, so one click turns rotation on and no click leaves it
    // off.
    if (rotate)
        QTest::mouseClick(dialog._rotate, Qt::LeftButton);
    QCOMPARE(dialog._rotate->isChecked(), rotate);
    MenuTest::clickButton(dialog, "Ok");
    QTRY_VERIFY(!dialog.isVisible());

    // The chosen name must be the folder's sole entry, with its capitals kept and no temporary
    // file left beside it.
    QCOMPARE(MenuTest::folderEntries(dir.path()), QStringList { fileName });
    const QByteArray written = MenuTest::fileBytes(dir.filePath(fileName));
    if (nxt) {
        // Every tile, as the tile set's own 4-bit export writes them.
        QTemporaryDir other;
        QVERIFY(fixture.tiles->exportNxt(other.filePath("reference.nxt")));
        // 64 pixels at 4 bits each take 32 bytes, so 20 tiles give 640.
        QCOMPARE(written.size(), 20 * 32);
        QCOMPARE(written, MenuTest::fileBytes(other.filePath("reference.nxt")));
    } else {
        QCOMPARE(written, expectedBin(*fixture.tiles, first, last, rotate));
    }
    QVERIFY(warnings.shown.isEmpty());
}

// An unknown suffix and a file that cannot be written both show the box;
// an older file of that name stays whole.
void TestTileMenu::exportFailureKeepsTheOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TileProject fixture(20);
    TileMenu menu(_window.get());
    menu.setProject(&fixture.project);
    menu.setActiveTileSet(fixture.tiles->id());
    MenuTest::Warnings warnings(menu._warning);
    // 12 x 100 = 1200 bytes, written before the size limit below applies.
    const QByteArray old = QByteArray("older tiles ").repeated(100);
    QVERIFY(MenuTest::writeBytes(dir.filePath("tiles.bin"), old));

    // Calls the slot by name, past the dialog. The name and argument types must match its
    // signature or invokeMethod() returns false; true says only that the call took place, not that
    // the export worked.
    QVERIFY(QMetaObject::invokeMethod(&menu, "exportAccepted", Q_ARG(QString, dir.filePath("tiles.txt")),
                                      Q_ARG(int, 1), Q_ARG(int, 20), Q_ARG(bool, false)));
    // The 20 tiles need 20 x 64 = 1280 bytes, so a limit of 500 makes the write itself fail.
    MenuTest::withFileSizeLimit(500, [&menu, &dir] {
        QMetaObject::invokeMethod(&menu, "exportAccepted", Q_ARG(QString, dir.filePath("tiles.bin")),
                                  Q_ARG(int, 1), Q_ARG(int, 20), Q_ARG(bool, false));
    });

    // Neither the refused "tiles.txt" nor a partial file may remain.
    QCOMPARE(MenuTest::folderEntries(dir.path()), QStringList { "tiles.bin" });
    QCOMPARE(MenuTest::fileBytes(dir.filePath("tiles.bin")), old);
    const QPair<QString, QString> box { "Save Error", "There was a problem exporting data" };
    QCOMPARE(warnings.shown, (QList<QPair<QString, QString>> { box, box }));
}

void TestTileMenu::attributeExport_data()
{
    // Only the .asm suffix, in either case, selects assembler source; .bin and .txt both get the
    // raw bytes.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("assembler");
    QTest::newRow("asm") << "attributes.asm" << true;
    QTest::newRow("ASM") << "ATTRIBUTES.ASM" << true;
    QTest::newRow("bin") << "attributes.bin" << false;
    QTest::newRow("txt") << "attributes.txt" << false;
}

void TestTileMenu::attributeExport()
{
    QFETCH(QString, fileName);
    QFETCH(bool, assembler);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // One tile more than the 16 values that fit on a db line, so the output needs a second line.
    TileProject fixture(17);
    TileMenu menu(_window.get());
    menu.setProject(&fixture.project);
    menu.setActiveTileSet(fixture.tiles->id());
    menu.tileSetActions()->setEnabled(true);
    MenuTest::Warnings warnings(menu._warning);

    menu.exportAttributesAction()->trigger();
    QFileDialog& dialog = menu.attributeDialog();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    MenuTest::chooseFile(dialog, dir.path(), fileName);

    QCOMPARE(MenuTest::folderEntries(dir.path()), QStringList { fileName });
    QByteArray values;
    for (int t = 0; t < 17; ++t)
        values.append(char(t * 13 % 256));
    const QByteArray written = MenuTest::fileBytes(dir.filePath(fileName));
    if (!assembler) {
        QCOMPARE(written, values);
    } else {
        // The assembler file opens with a block of named constants and ends with the data. Only
        // the first constant, the last one and the data after it are compared.
        QVERIFY(written.startsWith("\tTA_NONE        = $00\n"));
        QByteArray data = "\tdb\t";
        // Tile 0 follows the opening db directly, tiles 1 to 15 follow a comma, and tile 16 starts
        // a new db line.
        for (int t = 0; t < 17; ++t) {
            if (t == 16)
                data += "\n\tdb\t";
            else if (t > 0)
                data += ",";
            // Tile 1 gives "$0d", padded to two digits, and tile 16 gives "$d0". The cast to uchar
            // keeps 208 from being read as a negative number where char is signed.
            data += "$" + QByteArray::number(uchar(values.at(t)), 16).rightJustified(2, '0');
        }
        QVERIFY2(written.endsWith("\tTA_DOOR        = $80\n" + data + "\n"), written.constData());
    }
    QVERIFY(warnings.shown.isEmpty());
}

// A failed write shows the box and keeps the older file; a tile set deleted
// meanwhile logs "Null tileset", writes nothing and shows nothing.
void TestTileMenu::attributeExportFailure()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // As text each value takes at least three characters, so 400 tiles exceed the 500-byte limit
    // below. As raw bytes they would fit, so the .asm name matters here.
    TileProject fixture(400);
    TileMenu menu(_window.get());
    menu.setProject(&fixture.project);
    menu.setActiveTileSet(fixture.tiles->id());
    MenuTest::Warnings warnings(menu._warning);
    const QByteArray old = QByteArray("older attributes ").repeated(20);
    QVERIFY(MenuTest::writeBytes(dir.filePath("attributes.asm"), old));

    // The file is written while the choice is being accepted, so choosing it has to happen inside
    // the limit.
    MenuTest::withFileSizeLimit(
        500, [&menu, &dir] { MenuTest::chooseFile(menu.attributeDialog(), dir.path(), "attributes.asm"); });
    QCOMPARE(MenuTest::fileBytes(dir.filePath("attributes.asm")), old);
    QCOMPARE(warnings.shown.size(), 1);
    QCOMPARE(warnings.shown.first().first, QStringLiteral("Save Error"));
    QCOMPARE(warnings.shown.first().second, QStringLiteral("There was a problem exporting data"));

    QVERIFY(fixture.project.deleteTileSet(fixture.tiles->id()));
    MenuTest::WarningLog log;
    // A name not used before, so that any write would show up as a second entry in the folder.
    MenuTest::chooseFile(menu.attributeDialog(), dir.path(), "other.bin");
    QCOMPARE(log.messages(), QStringList { "Null tileset" });
    QCOMPARE(MenuTest::folderEntries(dir.path()), QStringList { "attributes.asm" });
    QCOMPARE(warnings.shown.size(), 1);
}

void TestTileMenu::enablingWithTheProject()
{
    // Held by pointer so that the project can be destroyed halfway through while the menu lives
    // on.
    auto fixture = std::make_unique<TileProject>();
    TileMenu menu(_window.get());
    menu.setProject(&fixture->project);
    QVERIFY(menu.isEnabled());
    QVERIFY(menu.newTileSetAction()->isEnabled());
    // Having a project is not enough for the tile-set commands: the group must be enabled
    // separately.
    QVERIFY(!menu.tileSetActions()->isEnabled());
    for (QAction* action : menu.tileSetActions()->actions())
        QVERIFY(!action->isEnabled());

    // Without a project only the menu goes off; the entries keep their state.
    menu.tileSetActions()->setEnabled(true);
    menu.setProject(nullptr);
    QVERIFY(!menu.isEnabled());
    QVERIFY(menu.tileSetActions()->isEnabled());
    QVERIFY(menu.newTileSetAction()->isEnabled());

    menu.setProject(&fixture->project);
    fixture.reset();
    // For the menu to go off here, project() must give null once the project is destroyed, rather
    // than its old address.
    menu.setProject(menu.project());
    QVERIFY(!menu.isEnabled());
}

// Supplies main(). The .moc include after it is needed because a class with Q_OBJECT is defined in
// a source file, not a header.
QTEST_MAIN(TestTileMenu)
#include "tst_tilemenu.moc"
