/*
 * Drives a PaletteMenu against a live Project, mostly through the menu's own dialogs, and checks
 * what reached the project, the disk and the screen. Helpers turn 256 palette words into file
 * bytes and back, so palettes and files compare byte for byte. The tests call setProject() before
 * setPalette() to make a palette current, because the menu looks the id up in its project. New
 * palettes are observed through the paletteCreated signal, and message boxes through a
 * MenuTest::Warnings object built on the menu's _warning. A test with a matching _data slot runs
 * once for each of its rows.
 */
#include "menus/palettemenu.h"
#include "menus/support/menutestsupport.h"
#include "model/project.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// 256 palette words that differ in both bytes and use every bit somewhere.
QList<ushort> sampleWords(int seed)
{
    QList<ushort> words;
    // The multiplier is odd, so the 256 words of one seed stay different from each other after the
    // cut to 16 bits. With seed 3, entry 0 is 23757 (0x5CCD) and entry 1 is 23757 + 40503 = 64260
    // (0xFB04), so a swapped byte pair or a shifted index shows in a comparison.
    for (int i = 0; i < 256; ++i)
        words << ushort((i * 40503u + seed * 7919u) & 0xFFFFu);
    return words;
}

// A Next palette file: two bytes an entry, high byte first.
QByteArray paletteBytes(const QList<ushort>& words)
{
    QByteArray bytes;
    // Shifting instead of copying memory keeps the order independent of the machine: 0x5CCD gives
    // the bytes 5C and CD everywhere. 256 words make 512 bytes.
    for (const ushort word : words)
        bytes.append(char(word >> 8)).append(char(word & 0xFF));
    return bytes;
}

// Reads the palette back in index order, the same form that sampleWords() makes and paletteBytes()
// takes, so one QCOMPARE covers the whole palette.
QList<ushort> wordsOf(const Palette& palette)
{
    QList<ushort> words;
    for (int i = 0; i < 256; ++i)
        words << palette.entry(i);
    return words;
}

// A valid picture built in memory, for the import row where the file can be read but is no
// palette.
QByteArray pngBytes()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Qt Test finds its tests through the private slots and runs them in the order declared here, so a
// new test or _data slot must be listed among them. The _data slot must carry the exact name of
// its test.
class TestPaletteMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void import_data();
    void import();
    void importKeepsOtherNames();
    void exportSizes_data();
    void exportSizes();
    void exportFailure_data();
    void exportFailure();
    void currentPalette();
    void createPalette_data();
    void createPalette();
    void deletedPaletteExportsNothing();
    void projectSwitchesTheMenu();
    void importThroughTheShownDialog();
    void dialogsNeedAProject_data();
    void dialogsNeedAProject();
    void newPalette_data();
    void newPalette();

private:
    // Shared by the tests that need no window on screen; it is never shown. As a member it may
    // only be constructed once a QApplication exists, which QTEST_MAIN sees to by making the
    // application before the test object.
    QMainWindow _window;
};

void TestPaletteMenu::initTestCase()
{
    _window.resize(400, 300);
}

void TestPaletteMenu::import_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("paletteName"); // empty: refused

    const QByteArray palette = paletteBytes(sampleWords(3));
    // The suffix sets the length a file must have: .npl needs 513 bytes, the 512 of the entries
    // and one more, while the other suffixes need exactly 512. The case of the suffix makes no
    // difference.
    QTest::newRow("ship.npl, 513 bytes") << "ship.npl" << palette + '\0' << true << "ship";
    QTest::newRow("ship.NPL, 513 bytes") << "ship.NPL" << palette + '\0' << true << "ship";
    QTest::newRow("ship.pal, 512 bytes") << "ship.pal" << palette << true << "ship";
    // The palette is named after the part before the first dot, so "level.1.pal" becomes "level"
    // and not "level.1".
    QTest::newRow("level.1.pal, 512 bytes") << "level.1.pal" << palette << true << "level";
    // The dialog's filter doesn't list .nxp, yet a file of that suffix and the right length is
    // accepted.
    QTest::newRow("tiles16.nxp, 512 bytes") << "tiles16.nxp" << palette << true << "tiles16";
    // From here on the rows are refusals. The first two have the right length for the other
    // suffix, and the third is one byte short.
    QTest::newRow("ship.pal, 513 bytes") << "ship.pal" << palette + '\0' << true << "";
    QTest::newRow("ship.npl, 512 bytes") << "ship.npl" << palette << true << "";
    QTest::newRow("ship.pal, 511 bytes") << "ship.pal" << palette.left(511) << true << "";
    QTest::newRow("empty file") << "empty.pal" << QByteArray() << true << "";
    // A missing file goes the same way as one of the wrong length: the test expects the same
    // warning and the same log line for both.
    QTest::newRow("missing file") << "missing.pal" << QByteArray() << false << "";
    QTest::newRow("PNG image") << "picture.png" << pngBytes() << true << "";
}

// A palette file comes in as a new palette holding the file's entries; any
// other file is refused with a warning, a "Read error" line in the log, and
// no palette at all.
void TestPaletteMenu::import()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QFETCH(QString, paletteName);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (exists)
        QVERIFY(MenuTest::writeBytes(dir.filePath(fileName), bytes));

    Project project;
    // Gives the project a palette that the import must leave alone. It also makes the count after
    // a refusal 1, so a palette replaced or removed by mistake would be noticed.
    const QPointer<Palette> existing = project.createPalette(CreateAction::DefaultPalette, "Existing");
    PaletteMenu menu(&_window);
    menu.setProject(&project);
    MenuTest::Warnings warnings(menu._warning);
    QSignalSpy created(&project, &Project::paletteCreated);
    MenuTest::WarningLog log;

    MenuTest::chooseFile(menu.importDialog(), dir.path(), fileName);

    if (paletteName.isEmpty()) {
        QCOMPARE(created.size(), 0);
        QCOMPARE(project.palettes().size(), 1);
        QCOMPARE(warnings.shown.size(), 1);
        QCOMPARE(warnings.shown.first().first, QStringLiteral("Import Error"));
        QVERIFY2(warnings.shown.first().second.contains(QStringLiteral("is not a Next palette")),
                 qPrintable(warnings.shown.first().second));
        QVERIFY(warnings.shown.first().second.contains(fileName));
        QCOMPARE(log.messages(), QStringList { "Read error" });
    } else {
        QCOMPARE(created.size(), 1);
        const QPointer<Palette> palette = created.first().first().value<QPointer<Palette>>();
        QVERIFY(palette);
        QCOMPARE(palette->name(), paletteName);
        // Only the first 512 bytes are compared, because the extra byte of a .npl file belongs to
        // no entry.
        QCOMPARE(paletteBytes(wordsOf(*palette)), bytes.left(512));
        QCOMPARE(project.palettes().size(), 2);
        QVERIFY(warnings.shown.isEmpty());
        QVERIFY(log.messages().isEmpty());
    }
    // The untouched palette is compared with a fresh default one. That palette is made only here,
    // since making it adds to the project and emits paletteCreated, which would upset the counts
    // checked above.
    QCOMPARE(wordsOf(*existing), wordsOf(*project.createPalette(CreateAction::DefaultPalette, "Reference")));
}

// Only the palette dialog tests names: an import named like an existing
// palette adds a second one. The import dialog offers palette files only.
void TestPaletteMenu::importKeepsOtherNames()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(MenuTest::writeBytes(dir.filePath("ship.pal"), paletteBytes(sampleWords(5))));
    Project project;
    project.createPalette(CreateAction::BlankPalette, "ship");
    PaletteMenu menu(&_window);
    menu.setProject(&project);
    QCOMPARE(menu.importDialog().nameFilters(), QStringList { "Palette (*.pal *.npl)" });
    QCOMPARE(menu.importDialog().acceptMode(), QFileDialog::AcceptOpen);

    MenuTest::chooseFile(menu.importDialog(), dir.path(), "ship.pal");

    QCOMPARE(project.paletteNames(), (QStringList { "ship", "ship" }));
}

void TestPaletteMenu::exportSizes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("trailingZero");
    QTest::newRow("no suffix") << "colours"
                               << "colours.pal" << false;
    QTest::newRow(".pal") << "colours.pal"
                          << "colours.pal" << false;
    QTest::newRow(".npl") << "colours.npl"
                          << "colours.npl" << true;
    QTest::newRow(".NPL") << "colours.NPL"
                          << "colours.NPL" << true;
}

void TestPaletteMenu::exportSizes()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, trailingZero);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Project project;
    const QPointer<Palette> palette = project.createPalette(CreateAction::BlankPalette, "colours");
    const QList<ushort> words = sampleWords(9);
    for (int i = 0; i < 256; ++i)
        palette->setEntry(i, words.at(i));
    PaletteMenu menu(&_window);
    menu.setProject(&project);
    menu.setPalette(palette->id());
    MenuTest::Warnings warnings(menu._warning);

    MenuTest::chooseFile(menu.exportDialog(), dir.path(), typed);

    // The folder must hold exactly this one name. That covers the suffix added to "colours", the
    // typed case kept in "colours.NPL", and the absence of any leftover beside the file.
    QCOMPARE(MenuTest::folderEntries(dir.path()), QStringList { written });
    // Mirrors the lengths the import asks for: 512 bytes for .pal, and 513 with a closing zero for
    // .npl in either case. An exported file can therefore be imported again under its own name.
    const QByteArray expected = paletteBytes(words) + (trailingZero ? QByteArray(1, '\0') : QByteArray());
    QCOMPARE(MenuTest::fileBytes(dir.filePath(written)), expected);
    QVERIFY(warnings.shown.isEmpty());
}

void TestPaletteMenu::exportFailure_data()
{
    QTest::addColumn<bool>("directory");
    QTest::newRow("path is a directory") << true;
    QTest::newRow("file size limit") << false;
}

// A failed export shows the "Save Error" box and leaves what was there before
// untouched, with no stray file beside it.
void TestPaletteMenu::exportFailure()
{
    QFETCH(bool, directory);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath("colours.pal");
    // 40 characters repeated 20 times make 800 bytes, longer than the 512 of the export, so a file
    // overwritten even in part could not match. It is written before the size limit applies, which
    // it would exceed itself.
    const QByteArray old = QByteArray("an older palette file that must survive ").repeated(20);
    if (directory)
        QVERIFY(QDir(dir.path()).mkdir("colours.pal"));
    else
        QVERIFY(MenuTest::writeBytes(target, old));

    Project project;
    const QPointer<Palette> palette = project.createPalette(CreateAction::DefaultPalette, "colours");
    PaletteMenu menu(&_window);
    menu.setProject(&project);
    menu.setPalette(palette->id());
    MenuTest::Warnings warnings(menu._warning);

    if (directory) {
        // A folder takes a helper of its own, which is given the name of the menu's
        // "exportAccepted" method along with the path. The folder must still be there and still be
        // empty afterwards.
        QVERIFY(MenuTest::acceptFolder(menu.exportDialog(), menu, "exportAccepted", target));
        QVERIFY(QFileInfo(target).isDir());
        QVERIFY(MenuTest::folderEntries(target).isEmpty());
    } else {
        // 100 bytes are too few for the 512 of a palette, so the export fails while writing and
        // not while choosing the name. The limit is wrapped around the export alone.
        MenuTest::withFileSizeLimit(
            100, [&menu, &dir] { MenuTest::chooseFile(menu.exportDialog(), dir.path(), "colours.pal"); });
        QCOMPARE(MenuTest::fileBytes(target), old);
    }
    QCOMPARE(MenuTest::folderEntries(dir.path()), QStringList { "colours.pal" });
    QCOMPARE(warnings.shown.size(), 1);
    QCOMPARE(warnings.shown.first().first, QStringLiteral("Save Error"));
    QCOMPARE(warnings.shown.first().second, QStringLiteral("There was a problem exporting data"));
}

// The current palette shows as a disabled entry between the separator and
// "Export"; an id that names no palette leaves none current.
void TestPaletteMenu::currentPalette()
{
    Project project;
    const QPointer<Palette> palette = project.createPalette(CreateAction::BlankPalette, "Sky");
    PaletteMenu menu(&_window);
    // The entry for the current palette is in the menu from the start, only hidden and with a
    // placeholder text. MenuTest::entryTexts() lists it all the same.
    QCOMPARE(MenuTest::entryTexts(menu),
             (QStringList { "New Palette", "Import", "-", "No Palette", "Export" }));
    QVERIFY(!menu.currentPaletteAction()->isVisible());
    QVERIFY(!menu.exportAction()->isEnabled());

    // Without a project no id is looked up.
    menu.setPalette(palette->id());
    QVERIFY(menu.currentPalette().isNull());
    QVERIFY(!menu.exportAction()->isEnabled());

    menu.setProject(&project);
    menu.setPalette(palette->id());
    // The id given before setProject() was dropped and not kept for later, so the same call has to
    // be made again once the project is set.
    QCOMPARE(menu.currentPalette(), palette->id());
    QVERIFY(menu.currentPaletteAction()->isVisible());
    QVERIFY(!menu.currentPaletteAction()->isEnabled());
    QCOMPARE(menu.currentPaletteAction()->text(), QStringLiteral("Sky"));
    QVERIFY(menu.exportAction()->isEnabled());
    // Counted with the separator: New Palette 0, Import 1, separator 2, current palette 3, Export
    // 4.
    QCOMPARE(menu.actions().indexOf(menu.currentPaletteAction()), 3);

    // The name shown is the one at the time it was made current.
    palette->setName("Sea");
    QCOMPARE(menu.currentPaletteAction()->text(), QStringLiteral("Sky"));

    // A random id stands for a palette the project doesn't know. It must clear the earlier choice,
    // not leave "Sky" current.
    menu.setPalette(QUuid::createUuid());
    QVERIFY(menu.currentPalette().isNull());
    QVERIFY(!menu.currentPaletteAction()->isVisible());
    QVERIFY(!menu.exportAction()->isEnabled());
}

void TestPaletteMenu::createPalette_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("filled"); // "current", "default" or "blank"
    // The enum travels through the table as an int and is cast back in the test. The second column
    // names the expected content, which the test works out for itself.
    QTest::newRow("copy of the current palette") << int(CreateAction::CopyPalette) << "current";
    QTest::newRow("default Next palette") << int(CreateAction::DefaultPalette) << "default";
    QTest::newRow("blank") << int(CreateAction::BlankPalette) << "blank";
    QTest::newRow("no action counts as blank") << int(CreateAction::NoAction) << "blank";
}

// What the palette dialog delivers reaches the project unchanged, with the
// current palette as the source of a copy.
void TestPaletteMenu::createPalette()
{
    QFETCH(int, action);
    QFETCH(QString, filled);

    Project project;
    // The current palette sits between two others and is the only one with sample words, so a copy
    // taken from the first or the last palette would not match.
    project.createPalette(CreateAction::DefaultPalette, "First");
    const QPointer<Palette> current = project.createPalette(CreateAction::BlankPalette, "Current");
    const QList<ushort> words = sampleWords(11);
    for (int i = 0; i < 256; ++i)
        current->setEntry(i, words.at(i));
    project.createPalette(CreateAction::BlankPalette, "Last");
    PaletteMenu menu(&_window);
    menu.setProject(&project);
    menu.setPalette(current->id());
    QSignalSpy created(&project, &Project::paletteCreated);

    // The slot is called by name, with the arguments the dialog would deliver. invokeMethod()
    // returns false when no slot has this name and these parameter types, so renaming it fails
    // here at run time and not in the compiler.
    QVERIFY(QMetaObject::invokeMethod(&menu, "createPalette", Q_ARG(CreateAction, CreateAction(action)),
                                      Q_ARG(QString, "Made")));

    QCOMPARE(created.size(), 1);
    const QPointer<Palette> made = created.first().first().value<QPointer<Palette>>();
    QCOMPARE(made->name(), QStringLiteral("Made"));
    // Blank means 256 zero words. In the default palette the high byte is the index, and the low
    // byte is 1 unless the two lowest bits of the index are both 0: entry 3 is 0x0301, entry 4 is
    // 0x0400 and entry 255 is 0xFF01.
    QList<ushort> expected(256, 0);
    if (filled == "current")
        expected = words;
    else if (filled == "default")
        for (int i = 0; i < 256; ++i)
            expected[i] = ushort((i << 8) | ((i & 0x03) ? 1 : 0));
    QCOMPARE(wordsOf(*made), expected);
    QCOMPARE(project.palettes().size(), 4);
}

void TestPaletteMenu::deletedPaletteExportsNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Project project;
    const QPointer<Palette> palette = project.createPalette(CreateAction::BlankPalette, "Gone");
    PaletteMenu menu(&_window);
    menu.setProject(&project);
    menu.setPalette(palette->id());
    MenuTest::Warnings warnings(menu._warning);
    // Deleted behind the menu's back, after it was made current. The export that follows must end
    // quietly: no file, and no warning either.
    QVERIFY(project.deletePalette(palette->id()));

    MenuTest::chooseFile(menu.exportDialog(), dir.path(), "gone.pal");

    QVERIFY(MenuTest::folderEntries(dir.path()).isEmpty());
    QVERIFY(warnings.shown.isEmpty());
}

void TestPaletteMenu::projectSwitchesTheMenu()
{
    auto project = std::make_unique<Project>();
    const QPointer<Palette> palette = project->createPalette(CreateAction::BlankPalette, "Sky");
    PaletteMenu menu(&_window);
    QVERIFY(!menu.isEnabled());

    menu.setProject(project.get());
    QVERIFY(menu.isEnabled());
    menu.setPalette(palette->id());
    QVERIFY(menu.exportAction()->isEnabled());

    // A new project forgets the current palette.
    menu.setProject(project.get());
    QVERIFY(menu.currentPalette().isNull());
    QVERIFY(!menu.exportAction()->isEnabled());
    QVERIFY(!menu.currentPaletteAction()->isVisible());

    // A project deleted meanwhile counts as none.
    project.reset();
    // Hands the menu's own idea of its project back to it after the deletion. The menu must have
    // noticed by itself that the project is gone, or this would pass on a dangling pointer.
    menu.setProject(menu.project());
    QVERIFY(!menu.isEnabled());
}

// "Import" shows the dialog window-modal over the main window; a name typed
// there and confirmed comes in as a palette.
void TestPaletteMenu::importThroughTheShownDialog()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray bytes = paletteBytes(sampleWords(21));
    QVERIFY(MenuTest::writeBytes(dir.filePath("sunset.pal"), bytes));
    Project project;
    QMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PaletteMenu menu(&window);
    menu.setProject(&project);
    QFileDialog& dialog = menu.importDialog();
    // The file name field searched for below exists only in Qt's own dialog, not in the one of the
    // platform. The option has to be set before the dialog is shown.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The typed name has no folder, so the dialog resolves it against this directory.
    dialog.setDirectory(dir.path());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Import Palette"));
    QCOMPARE(dialog.parentWidget(), &window);
    QSignalSpy created(&project, &Project::paletteCreated);

    menu.importAction()->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(name);
    // Clears whatever the dialog may have put in the field, so that the typed keys make up the
    // whole name.
    name->clear();
    QTest::keyClicks(name, "sunset.pal");
    QTest::keyClick(name, Qt::Key_Return);

    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(created.size(), 1);
    const QPointer<Palette> palette = created.first().first().value<QPointer<Palette>>();
    QCOMPARE(palette->name(), QStringLiteral("sunset"));
    QCOMPARE(paletteBytes(wordsOf(*palette)), bytes);
}

void TestPaletteMenu::dialogsNeedAProject_data()
{
    QTest::addColumn<bool>("exportEntry");
    QTest::newRow("Import") << false;
    QTest::newRow("Export") << true;
}

void TestPaletteMenu::dialogsNeedAProject()
{
    QFETCH(bool, exportEntry);
    QMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto project = std::make_unique<Project>();
    PaletteMenu menu(&window);
    menu.setProject(project.get());
    QFileDialog& dialog = exportEntry ? menu.exportDialog() : menu.importDialog();
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog is fetched and prepared while the project still exists. Deleting the project
    // afterwards leaves the menu set up but without a project behind it, which is the state under
    // test.
    project.reset();

    // Calling the slot directly reaches its own check for a project, whatever state the menu
    // entries are in. Events are processed next, so that a dialog opened by mistake has its chance
    // to appear.
    QVERIFY(QMetaObject::invokeMethod(&menu, exportEntry ? "showExportDialog" : "showImportDialog"));
    QCoreApplication::processEvents();
    QVERIFY(!dialog.isVisible());
}

void TestPaletteMenu::newPalette_data()
{
    QTest::addColumn<QString>("typed");
    // The exact text of a radio button in the dialog; the test finds the button by it, so changing
    // a label there means changing it here.
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("error"); // empty: a palette is made
    QTest::newRow("default colours") << "Sea"
                                     << "Use the default Next palette"
                                     << "";
    QTest::newRow("copy of the current") << "Sea"
                                         << "Copy colours from current palette"
                                         << "";
    QTest::newRow("blank") << "Sea"
                           << "Create a blank palette"
                           << "";
    QTest::newRow("name taken") << "Sky"
                                << "Create a blank palette"
                                << "Palette names must be unique";
    // Names are compared with their case, so "sky" is accepted beside "Sky".
    QTest::newRow("name differs in case") << "sky"
                                          << "Create a blank palette"
                                          << "";
    QTest::newRow("no name") << ""
                             << "Create a blank palette"
                             << "Palette name is required";
}

// Ctrl+Alt+P opens the palette dialog with the project's names; what it
// accepts becomes a palette of the project.
void TestPaletteMenu::newPalette()
{
    QFETCH(QString, typed);
    QFETCH(QString, choice);
    QFETCH(QString, error);

    Project project;
    const QPointer<Palette> current = project.createPalette(CreateAction::BlankPalette, "Sky");
    const QList<ushort> words = sampleWords(17);
    for (int i = 0; i < 256; ++i)
        current->setEntry(i, words.at(i));
    // Made last, so that a copy of anything but the current palette shows.
    project.createPalette(CreateAction::BlankPalette, "Night");
    QMainWindow window;
    auto* menu = new PaletteMenu(&window);
    // Puts the menu's actions into the window's menu bar, where their shortcuts can be reached
    // from the window.
    window.menuBar()->addMenu(menu);
    window.show();
    // Being on screen is not enough here: Qt delivers a shortcut only in the active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    menu->setProject(&project);
    menu->setPalette(current->id());
    QSignalSpy created(&project, &Project::paletteCreated);

    QTest::keySequence(&window, QKeySequence("Ctrl+Alt+P"));
    PaletteDialog& dialog = menu->paletteDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    QRadioButton* option = nullptr;
    for (QRadioButton* radio : dialog.findChildren<QRadioButton*>()) {
        if (radio->text() == choice)
            option = radio;
    }
    QVERIFY(option);
    // Clicks near the left edge, on the round indicator. The middle of a button stretched wider
    // than its label can lie outside the area that reacts.
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
    QVERIFY(option->isChecked());
    auto* name = dialog.findChild<QLineEdit*>();
    // The row without a name types nothing, so it relies on the field being empty when the dialog
    // opens.
    QTest::keyClicks(name, typed);
    MenuTest::clickButton(dialog, "Ok");

    if (!error.isEmpty()) {
        QVERIFY(dialog.isVisible());
        QCOMPARE(MenuTest::shownError(dialog), error);
        QCOMPARE(created.size(), 0);
        // A refused entry keeps the dialog open, so it is closed here before the window and the
        // project go out of scope.
        dialog.reject();
        return;
    }
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(created.size(), 1);
    const QPointer<Palette> made = created.first().first().value<QPointer<Palette>>();
    QCOMPARE(made->name(), typed);
    QList<ushort> expected(256, 0);
    if (choice.startsWith("Copy"))
        expected = words;
    else if (choice.startsWith("Use the default"))
        for (int i = 0; i < 256; ++i)
            expected[i] = ushort((i << 8) | ((i & 0x03) ? 1 : 0));
    QCOMPARE(wordsOf(*made), expected);
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it; otherwise the slots would be missing when linking.
QTEST_MAIN(TestPaletteMenu)
#include "tst_palettemenu.moc"
