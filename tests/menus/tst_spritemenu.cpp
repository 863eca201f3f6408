/*
 * Runs a SpriteMenu over a Project with known sprites, from choosing a file to the banks, palettes
 * and files that result. An import takes two steps: the file dialog picks a file, then its suffix
 * decides whether the binary or the image dialog asks how to bring it in, and the import starts
 * when that dialog is accepted. SpriteProject supplies the project, and spriteData(), sprite() and
 * spriteBytes() carry pixels between files, images and banks. Each test run gets a freshly shown
 * window from init(), because the dialogs open over it.
 */
#include "menus/spritemenu.h"
#include "menus/support/menutestsupport.h"
#include "model/project.h"
#include "model/spritebank.h"

#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The pixel values of sprites first.. of a bank, row by row, one a byte.
QByteArray spriteBytes(const SpriteBank& bank, int first)
{
    QByteArray bytes;
    const QImage& sheet = bank.sheet();
    // The sprites of a bank lie below each other in one sheet 16 pixels wide, so sprite n starts
    // at row n * 16. With first = 1 the reading starts at row 16 and leaves out the first 256
    // bytes.
    for (int y = first * 16; y < sheet.height(); ++y)
        for (int x = 0; x < 16; ++x)
            bytes.append(char(sheet.pixelIndex(x, y)));
    return bytes;
}

// count sprites of distinct bytes, the file's layout.
QByteArray spriteData(int count, int seed)
{
    QByteArray bytes;
    // A step of 7 is odd, so the 256 bytes of a sprite take every value once; seed 3 begins 3, 10,
    // 17. The sequence starts over after 256 bytes, and another seed below 256 differs at every
    // position.
    for (int i = 0; i < count * 256; ++i)
        bytes.append(char((i * 7 + seed) & 0xFF));
    return bytes;
}

QImage sprite(const QByteArray& bytes, int index)
{
    QImage image(16, 16, QImage::Format_Indexed8);
    // In an indexed image setPixel() takes an index into the colour table, so the table needs all
    // 256 entries before any pixel is set.
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, i, i);
    image.setColorTable(table);
    // The cast to uchar matters where char is signed: a byte such as 0xC8 would otherwise become a
    // negative number and not index 200.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, uchar(bytes.at(index * 256 + y * 16 + x)));
    return image;
}

// A project with one palette and an 8-bit bank of count sprites.
struct SpriteProject
{
    explicit SpriteProject(int count, bool withPalette = true)
    {
        if (withPalette)
            palette = project.createPalette(CreateAction::DefaultPalette, "Colours");
        // Without a palette the bank is made with a null id, so a project without any palettes can
        // still have a bank to work on.
        bank = project.createSpriteBank(Quorvane::EightBit, "Hero", palette ? palette->id() : QUuid());
        const QByteArray bytes = spriteData(count, 3);
        // A new bank already holds one sprite, so addSprite() is called only from the second one
        // on. A count of 2 gives exactly two sprites.
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                bank->addSprite();
            bank->setImage(i, sprite(bytes, i));
        }
    }

    Project project;
    QPointer<Palette> palette;
    QPointer<SpriteBank> bank;
};

// Finds a bank that an import has made, which the tests know only by its name. The first match
// wins, and a null pointer means there is none, so callers check the result before using it.
QPointer<SpriteBank> bankNamed(const Project& project, const QString& name)
{
    for (const QPointer<SpriteBank>& bank : project.spriteBanks()) {
        if (bank && bank->name() == name)
            return bank;
    }
    return nullptr;
}

} // namespace

// init() and cleanup() run around every test and every data row, not once for the class, so no row
// finds a dialog or a window left by the one before.
class TestSpriteMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void entries();
    void routingBySuffix_data();
    void routingBySuffix();
    void binaryDialogPrepared_data();
    void binaryDialogPrepared();
    void imageDialogPrepared_data();
    void imageDialogPrepared();
    void binaryImport_data();
    void binaryImport();
    void unreadableImportCreatesNothing_data();
    void unreadableImportCreatesNothing();
    void exportAndImportAgain();
    void exportFailure();
    void imageImport_data();
    void imageImport();
    void unreadableImageMakesNothing_data();
    void unreadableImageMakesNothing();
    void createAndSwapRequests();
    void removeSpriteBank();

private:
    // Chooses a file in the import dialog, which opens the next dialog.
    void chooseImport(SpriteMenu& menu, const QString& folder, const QString& name);

    std::unique_ptr<QMainWindow> _window;
};

void TestSpriteMenu::init()
{
    _window = std::make_unique<QMainWindow>();
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestSpriteMenu::cleanup()
{
    // The menus are local to the tests and gone by now, so they never outlive the window they were
    // given.
    _window.reset();
}

// Goes through the menu entry and not straight to the dialog, so the entry's own work is part of
// each import test. A failed check returns from this helper only; the calling test carries on with
// the failure recorded.
void TestSpriteMenu::chooseImport(SpriteMenu& menu, const QString& folder, const QString& name)
{
    menu.importAction()->trigger();
    QVERIFY(menu.importFileDialog().isVisible());
    MenuTest::chooseFile(menu.importFileDialog(), folder, name);
}

void TestSpriteMenu::entries()
{
    SpriteMenu menu(_window.get());
    QCOMPARE(menu.title(), QStringLiteral("Sprites"));
    QVERIFY(!menu.isEnabled());
    QCOMPARE(MenuTest::entryTexts(menu),
             (QStringList { "New", "Import", "-", "Swap Palette", "Export Data" }));
    QCOMPARE(menu.newAction()->shortcut(), QKeySequence("Ctrl+Shift+B"));
    QCOMPARE(menu.spriteBankActions()->actions(),
             (QList<QAction*> { menu.swapPaletteAction(), menu.exportAction() }));

    // Compares the signals and slots that SpriteMenu itself declares, skipping the inherited ones
    // through methodOffset(). The order is that of the meta object, signals first, and types are
    // spelled as in the declaration. Adding, renaming or reordering a signal or slot in the class
    // therefore means changing this list too.
    const QMetaObject* meta = menu.metaObject();
    QStringList methods;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        methods << QString::fromLatin1(meta->method(i).methodSignature());
    QCOMPARE(methods,
             (QStringList { "create(SpriteDialog::CreateOptions,QString,QUuid)", "swapPalette(QUuid)",
                            "displayExportFileDialog()", "displayCreateDialog()", "displayImportDialog()",
                            "displaySwapPaletteDialog()", "exportFileSelected()", "importFileSelected()",
                            "removeSpriteBank(QPointer<SpriteBank>)",
                            "importBinaryData(SpriteEditor::ImportBinaryDialog::ImportActions,QUuid)",
                            "importImage(SpriteEditor::ImportImageDialog::ImportActions,QUuid)" }));

    QFileDialog& import = menu.importFileDialog();
    QCOMPARE(import.windowTitle(), QStringLiteral("Select a file to import"));
    QCOMPARE(import.nameFilters(), (QStringList { "Images (*.png *.bmp)", "Next sprites (*.spr)" }));
    QCOMPARE(import.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(import.fileMode(), QFileDialog::ExistingFile);
    QFileDialog& exportDialog = menu.exportFileDialog();
    QCOMPARE(exportDialog.windowTitle(), QStringLiteral("Export Sprite Data"));
    QCOMPARE(exportDialog.nameFilters(), QStringList { "Next Sprites (*.spr)" });
    QCOMPARE(exportDialog.defaultSuffix(), QStringLiteral("spr"));
    QCOMPARE(exportDialog.acceptMode(), QFileDialog::AcceptSave);

    // Without a project no dialog opens.
    for (QAction* action : menu.actions())
        action->trigger();
    QVERIFY(!import.isVisible());
    QVERIFY(!exportDialog.isVisible());
    QVERIFY(!menu.spriteDialog().isVisible());
    QVERIFY(!menu.paletteDialog().isVisible());
}

void TestSpriteMenu::routingBySuffix_data()
{
    // Only the last suffix counts, in either case: "hero.v2.spr" is binary and "hero.spr.png" is
    // an image.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("binary");
    QTest::newRow("spr") << "hero.spr" << true;
    QTest::newRow("SPR") << "HERO.SPR" << true;
    QTest::newRow("two dots") << "hero.v2.spr" << true;
    QTest::newRow("png") << "hero.png" << false;
    QTest::newRow("bmp") << "hero.bmp" << false;
    QTest::newRow("other suffix, sprite bytes") << "hero.dat" << false;
    QTest::newRow("spr in the middle") << "hero.spr.png" << false;
}

void TestSpriteMenu::routingBySuffix()
{
    QFETCH(QString, fileName);
    QFETCH(bool, binary);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Every row writes the same two sprites of raw bytes, whatever the name. If the content had a
    // say, "hero.dat" would not go to the image dialog.
    QVERIFY(MenuTest::writeBytes(dir.filePath(fileName), spriteData(2, 0)));
    SpriteProject fixture(1);
    SpriteMenu menu(_window.get());
    menu.setProject(&fixture.project);

    chooseImport(menu, dir.path(), fileName);
    // One side is cast to QWidget because the two dialogs are different classes and the
    // conditional operator needs a common type.
    QWidget& shown = binary ? static_cast<QWidget&>(menu.binaryDialog()) : menu.imageDialog();
    QWidget& other = binary ? static_cast<QWidget&>(menu.imageDialog()) : menu.binaryDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    QCOMPARE(shown.windowModality(), Qt::WindowModal);
    QVERIFY(!other.isVisible());
    const QString label = binary ? menu.binaryDialog()._file.text() : menu.imageDialog()._file.text();
    QCOMPARE(label, fileName);
    // Only choosing the file changed nothing.
    QCOMPARE(fixture.project.spriteBanks().size(), 1);
    QCOMPARE(fixture.project.palettes().size(), 1);
}

void TestSpriteMenu::binaryDialogPrepared_data()
{
    QTest::addColumn<bool>("palettes");
    QTest::addColumn<bool>("current");
    QTest::newRow("palettes and a current bank") << true << true;
    QTest::newRow("palettes, no current bank") << true << false;
    QTest::newRow("no palettes") << false << false;
}

void TestSpriteMenu::binaryDialogPrepared()
{
    QFETCH(bool, palettes);
    QFETCH(bool, current);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(MenuTest::writeBytes(dir.filePath("a.spr"), spriteData(1, 0)));
    SpriteProject fixture(1, palettes);
    if (palettes)
        fixture.project.createPalette(CreateAction::BlankPalette, "Dark");
    SpriteMenu menu(_window.get());
    menu.setProject(&fixture.project);
    if (current)
        menu.setCurrentSpriteBank(fixture.bank);
    SpriteEditor::ImportBinaryDialog& dialog = menu.binaryDialog();
    // Leaves traces of an earlier use in the dialog: a ticked append box and a palette that
    // doesn't exist. Preparing the dialog for the next file must clear both.
    dialog._append.setChecked(true);
    dialog._palette.addItem("stale");

    chooseImport(menu, dir.path(), "a.spr");
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog._currentBank, current ? fixture.bank : QPointer<SpriteBank>());
    QVERIFY(!dialog._append.isChecked());
    // Appending needs a bank to append to, so the choice is hidden when none is current.
    QCOMPARE(dialog._append.isVisible(), current);
    QCOMPARE(dialog._palette.count(), fixture.project.palettes().size());
    // Each item carries a palette id as its data, and looking it up must lead to the palette whose
    // name is shown. With palettes there are two items, "Colours" and "Dark".
    for (int i = 0; i < dialog._palette.count(); ++i) {
        const QPointer<Palette> listed = fixture.project.palette(dialog._palette.itemData(i).toUuid());
        QVERIFY(listed);
        QCOMPARE(dialog._palette.itemText(i), listed->name());
    }
    QCOMPARE(dialog._palette.isVisible(), palettes);
    QCOMPARE(dialog._existingPalette.isVisible(), palettes);
    QVERIFY(dialog._newPalette.isVisible());
    // With the palette list and its button hidden, a new palette is the only choice left, so it
    // has to be selected already.
    if (!palettes)
        QVERIFY(dialog._newPalette.isChecked());
}

void TestSpriteMenu::imageDialogPrepared_data()
{
    QTest::addColumn<bool>("palettes");
    QTest::addColumn<bool>("current");
    QTest::newRow("palettes and a current bank") << true << true;
    QTest::newRow("palettes, no current bank") << true << false;
    QTest::newRow("no palettes") << false << false;
}

void TestSpriteMenu::imageDialogPrepared()
{
    QFETCH(bool, palettes);
    QFETCH(bool, current);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(dir.filePath("a.png")));
    SpriteProject fixture(1, palettes);
    SpriteMenu menu(_window.get());
    menu.setProject(&fixture.project);
    if (current)
        menu.setCurrentSpriteBank(fixture.bank);
    SpriteEditor::ImportImageDialog& dialog = menu.imageDialog();
    // Selects the project palette in advance, as if the user had done so last time. The rows with
    // palettes expect this to survive the preparation, and the row without them expects it to be
    // replaced.
    dialog._existingPalette.setChecked(true);

    chooseImport(menu, dir.path(), "a.png");
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog._currentBank, current ? fixture.bank : QPointer<SpriteBank>());
    // Choices that don't apply are disabled in this dialog, while the binary dialog hides them.
    QCOMPARE(dialog._append.isEnabled(), current);
    QCOMPARE(dialog._palette.count(), palettes ? 1 : 0);
    QCOMPARE(dialog._palette.isEnabled(), palettes);
    QCOMPARE(dialog._existingPalette.isEnabled(), palettes);
    // With palettes the user's last choice stays.
    QCOMPARE(dialog._imagePalette.isChecked(), !palettes);
    QCOMPARE(dialog._existingPalette.isChecked(), palettes);
}

void TestSpriteMenu::binaryImport_data()
{
    QTest::addColumn<int>("fileBytes");
    QTest::addColumn<bool>("append");
    QTest::addColumn<int>("bankSprites"); // sprites in the current bank
    QTest::addColumn<int>("newSprites"); // sprites made from the file
    // 768 / 256 = 3 sprites.
    QTest::newRow("768 bytes appended to 5") << 768 << true << 5 << 3;
    QTest::newRow("768 bytes, new bank") << 768 << false << 5 << 3;
    // 300 bytes hold one whole sprite of 256; the remaining 44 bytes make no sprite and bring no
    // warning.
    QTest::newRow("300 bytes appended") << 300 << true << 2 << 1;
}

// Through the two dialogs: the file's sprites follow the current bank's
// last sprite, or the blank sprite of a new bank named after the file, which
// becomes the current bank.
void TestSpriteMenu::binaryImport()
{
    QFETCH(int, fileBytes);
    QFETCH(bool, append);
    QFETCH(int, bankSprites);
    QFETCH(int, newSprites);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Seed 11 against the fixture's seed 3 makes the file's bytes differ from those already in the
    // bank, so the order of old and new sprites can be told from the pixels.
    const QByteArray data = spriteData(4, 11).left(fileBytes);
    QVERIFY(MenuTest::writeBytes(dir.filePath("ships.spr"), data));
    SpriteProject fixture(bankSprites);
    const QByteArray before = spriteBytes(*fixture.bank, 0);
    SpriteMenu menu(_window.get());
    menu.setProject(&fixture.project);
    menu.setCurrentSpriteBank(fixture.bank);
    MenuTest::Warnings warnings(menu._warning);

    chooseImport(menu, dir.path(), "ships.spr");
    SpriteEditor::ImportBinaryDialog& dialog = menu.binaryDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (append)
        QTest::mouseClick(&dialog._append, Qt::LeftButton);
    else
        QTest::mouseClick(&dialog._newPalette, Qt::LeftButton);
    MenuTest::clickButton(dialog, "Ok");
    QTRY_VERIFY(!dialog.isVisible());

    // Cuts off what doesn't fill a sprite: for the 300-byte file only the first 256 bytes are
    // expected.
    const QByteArray expected = data.left(newSprites * 256);
    if (append) {
        QCOMPARE(fixture.bank->spriteCount(), bankSprites + newSprites);
        // The old sprites must come first and unchanged. For five sprites and three new ones that
        // is 1280 bytes followed by 768.
        QCOMPARE(spriteBytes(*fixture.bank, 0), before + expected);
        QCOMPARE(menu.currentSpriteBank(), fixture.bank);
        QCOMPARE(fixture.project.spriteBanks().size(), 1);
        QCOMPARE(fixture.project.palettes().size(), 1);
    } else {
        const QPointer<SpriteBank> made = bankNamed(fixture.project, "ships");
        QVERIFY(made);
        QCOMPARE(made->depth(), Quorvane::EightBit);
        QCOMPARE(made->spriteCount(), 1 + newSprites);
        // The new bank keeps the sprite it was made with, all index 0, so three sprites from the
        // file give a count of four.
        QCOMPARE(spriteBytes(*made, 0), QByteArray(256, '\0') + expected);
        QCOMPARE(menu.currentSpriteBank(), made);
        QCOMPARE(spriteBytes(*fixture.bank, 0), before);
        const QPointer<Palette> palette = made->palette();
        QVERIFY(palette);
        QCOMPARE(palette->name(), QStringLiteral("Default Next"));
    }
    QVERIFY(warnings.shown.isEmpty());
}

void TestSpriteMenu::unreadableImportCreatesNothing_data()
{
    QTest::addColumn<QString>("why");
    QTest::newRow("removed after choosing") << "removed";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("over 4 MiB") << "large";
    QTest::newRow("32 bytes of text") << "text";
    QTest::newRow("255 bytes") << "short";
}

// A file that cannot be read, is too large to be a sprite file or holds no
// whole sprite gets a warning naming it, and no palette or bank is made.
void TestSpriteMenu::unreadableImportCreatesNothing()
{
    QFETCH(QString, why);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("ships.spr");
    // The file must exist and be usable while it is chosen; it is spoiled only once the second
    // dialog is open. So the test also shows that the content is read on "Ok" and not on choosing.
    QVERIFY(MenuTest::writeBytes(file, spriteData(1, 0)));
    SpriteProject fixture(2);
    SpriteMenu menu(_window.get());
    menu.setProject(&fixture.project);
    MenuTest::Warnings warnings(menu._warning);
    chooseImport(menu, dir.path(), "ships.spr");
    SpriteEditor::ImportBinaryDialog& dialog = menu.binaryDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // For the "removed" row this is all that happens; the other rows put something else in the
    // same place.
    QVERIFY(QFile::remove(file));
    if (why == "folder")
        QVERIFY(QDir(dir.path()).mkdir("ships.spr"));
    // One sprite more than 4 MiB, still a whole number of sprites, so only the size can be the
    // reason for the refusal.
    if (why == "large")
        QVERIFY(MenuTest::writeBytes(file, QByteArray(4 * 1024 * 1024 + 256, '\x01')));
    if (why == "text")
        QVERIFY(MenuTest::writeBytes(file, QByteArray("thirty-two bytes of plain text..")));
    // One byte short of a single sprite, the longest file that must still be refused for holding
    // none.
    if (why == "short")
        QVERIFY(MenuTest::writeBytes(file, spriteData(1, 0).left(255)));
    QTest::mouseClick(&dialog._newPalette, Qt::LeftButton);
    MenuTest::clickButton(dialog, "Ok");
    QTRY_VERIFY(!dialog.isVisible());

    QCOMPARE(fixture.project.spriteBanks().size(), 1);
    QCOMPARE(fixture.project.palettes().size(), 1);
    QCOMPARE(fixture.bank->spriteCount(), 2);
    // No bank was made current at the start, so a null pointer here shows that the failed import
    // didn't make one current either.
    QVERIFY(menu.currentSpriteBank().isNull());
    QCOMPARE(warnings.shown.size(), 1);
    QVERIFY(warnings.shown.first().second.contains(QDir::toNativeSeparators(file)));
}

// "Export Data" writes the current bank, 256 bytes a sprite; importing the
// file into a new bank gives the same pixels after its blank sprite.
void TestSpriteMenu::exportAndImportAgain()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SpriteProject fixture(3);
    SpriteMenu menu(_window.get());
    menu.setProject(&fixture.project);
    MenuTest::Warnings warnings(menu._warning);

    // No current bank: nothing is written.
    menu.spriteBankActions()->setEnabled(true);
    menu.exportAction()->trigger();
    QVERIFY(menu.exportFileDialog().isVisible());
    MenuTest::chooseFile(menu.exportFileDialog(), dir.path(), "hero.spr");
    QVERIFY(MenuTest::folderEntries(dir.path()).isEmpty());

    menu.setCurrentSpriteBank(fixture.bank);
    menu.exportAction()->trigger();
    // Typed without a suffix; the dialog's default suffix turns it into "hero.spr".
    MenuTest::chooseFile(menu.exportFileDialog(), dir.path(), "hero");
    QCOMPARE(MenuTest::folderEntries(dir.path()), QStringList { "hero.spr" });
    const QByteArray written = MenuTest::fileBytes(dir.filePath("hero.spr"));
    QCOMPARE(written.size(), 768);
    // The fixture fills its bank with seed 3, so the file must equal spriteData(3, 3): plain pixel
    // indices, with no header.
    QCOMPARE(written, spriteData(3, 3));

    chooseImport(menu, dir.path(), "hero.spr");
    SpriteEditor::ImportBinaryDialog& dialog = menu.binaryDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Reuses the project's palette, so the import adds a bank but no second palette.
    dialog._existingPalette.setChecked(true);
    MenuTest::clickButton(dialog, "Ok");
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(fixture.project.spriteBanks().size(), 2);
    const QPointer<SpriteBank> again = menu.currentSpriteBank();
    QVERIFY(again && again != fixture.bank && again->palette());
    QCOMPARE(again->palette()->id(), fixture.palette->id());
    QCOMPARE(fixture.project.palettes().size(), 1);
    // Starts at sprite 1 to leave out the blank sprite that comes first in the new bank.
    QCOMPARE(spriteBytes(*again, 1), written);
    QVERIFY(warnings.shown.isEmpty());
}

void TestSpriteMenu::exportFailure()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 14 characters repeated 40 times make 560 bytes. That is over the limit of 300 used below, so
    // the file has to be written before the limit applies.
    const QByteArray old = QByteArray("older sprites ").repeated(40);
    QVERIFY(MenuTest::writeBytes(dir.filePath("hero.spr"), old));
    SpriteProject fixture(3);
    SpriteMenu menu(_window.get());
    menu.setProject(&fixture.project);
    menu.setCurrentSpriteBank(fixture.bank);
    MenuTest::Warnings warnings(menu._warning);
    MenuTest::WarningLog log;

    // The three sprites need 768 bytes, so writing them must fail at 300. The old file has to
    // survive whole, with nothing left beside it.
    MenuTest::withFileSizeLimit(
        300, [&menu, &dir] { MenuTest::chooseFile(menu.exportFileDialog(), dir.path(), "hero.spr"); });

    QCOMPARE(MenuTest::fileBytes(dir.filePath("hero.spr")), old);
    QCOMPARE(MenuTest::folderEntries(dir.path()), QStringList { "hero.spr" });
    QCOMPARE(warnings.shown.size(), 1);
    QCOMPARE(warnings.shown.first().first, QStringLiteral("Save Error"));
    QCOMPARE(warnings.shown.first().second, QStringLiteral("There was a problem exporting data"));
}

void TestSpriteMenu::imageImport_data()
{
    QTest::addColumn<int>("choice"); // 0 append, 1 image palette, 2 project palette
    QTest::addColumn<int>("bankSprites"); // expected in the bank that took the pieces
    // The choice also decides whether mirrored pieces are kept. Appending puts both pieces behind
    // the two sprites of the bank, which gives 4.
    QTest::newRow("append") << 0 << 2 + 2;
    // With a palette made from the image only the unique piece is stored and no blank sprite
    // precedes it, which gives 1.
    QTest::newRow("palette from the image") << 1 << 1;
    // A new bank using the project palette keeps its blank sprite and takes both pieces, which
    // gives 3.
    QTest::newRow("project palette") << 2 << 1 + 2;
}

// A 32 x 16 image whose right half mirrors its left: two pieces, one unique.
void TestSpriteMenu::imageImport()
{
    QFETCH(int, choice);
    QFETCH(int, bankSprites);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage image(32, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The left half must not be its own mirror image, or the two pieces would be plain
            // duplicates. In row 0, pixel 1 is blue while pixel 14 is black, so they differ.
            const QRgb colour = (x + y) % 3 == 0 ? qRgb(255, 0, 0) : x < 4 ? qRgb(0, 0, 255) : qRgb(0, 0, 0);
            image.setPixel(x, y, colour);
            image.setPixel(31 - x, y, colour);
        }
    QVERIFY(image.save(dir.filePath("sheet.png")));
    SpriteProject fixture(2);
    SpriteMenu menu(_window.get());
    menu.setProject(&fixture.project);
    menu.setCurrentSpriteBank(fixture.bank);

    chooseImport(menu, dir.path(), "sheet.png");
    SpriteEditor::ImportImageDialog& dialog = menu.imageDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (choice == 0)
        dialog._append.setChecked(true);
    if (choice == 1)
        QTest::mouseClick(&dialog._imagePalette, Qt::LeftButton);
    if (choice == 2)
        QTest::mouseClick(&dialog._existingPalette, Qt::LeftButton);
    MenuTest::clickButton(dialog, "Ok");
    QTRY_VERIFY(!dialog.isVisible());

    const QPointer<SpriteBank> target = choice == 0 ? fixture.bank : bankNamed(fixture.project, "sheet");
    QVERIFY(target);
    QCOMPARE(target->spriteCount(), bankSprites);
    // Unlike a binary import, an image import into a new bank leaves the current bank as it was.
    QCOMPARE(menu.currentSpriteBank(), fixture.bank);
    QCOMPARE(fixture.project.spriteBanks().size(), choice == 0 ? 1 : 2);
    // Only a palette made from the image adds one to the project.
    QCOMPARE(fixture.project.palettes().size(), choice == 1 ? 2 : 1);
    if (choice == 1) {
        const QPointer<Palette> palette = target->palette();
        QVERIFY(palette);
        QCOMPARE(palette->name(), QStringLiteral("sheet"));
        // The top-left pixel is red: entry 0, index 0.
        QCOMPARE(palette->colour(0).rgb(), qRgb(255, 0, 0));
        QCOMPARE(target->sheet().pixelIndex(0, 0), 0);
    }
}

void TestSpriteMenu::unreadableImageMakesNothing_data()
{
    QTest::addColumn<int>("choice"); // 0 append, 1 image palette, 2 project palette
    QTest::addColumn<bool>("cutOff"); // a picture cut off after its header, else no picture at all
    // Each kind of bad file meets each of the three choices, six rows in all, because every choice
    // could leave something half made behind.
    for (const bool cutOff : { false, true })
        for (const int choice : { 0, 1, 2 })
            QTest::addRow("%s, choice %d", cutOff ? "cut off" : "not a picture", choice) << choice << cutOff;
}

void TestSpriteMenu::unreadableImageMakesNothing()
{
    QFETCH(int, choice);
    QFETCH(bool, cutOff);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray bytes("not a picture at all");
    if (cutOff) {
        // The header is there, the pixels are not: the file is cut short.
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(qRgb(255, 0, 0));
        bytes.clear();
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(picture.save(&buffer, "PNG"));
        // The PNG signature takes 8 bytes and the header chunk 25, so 40 bytes keep the picture's
        // size readable and end a few bytes into the next chunk.
        bytes.truncate(40);
    }
    QVERIFY(MenuTest::writeBytes(dir.filePath("sheet.png"), bytes));
    SpriteProject fixture(2);
    SpriteMenu menu(_window.get());
    menu.setProject(&fixture.project);
    menu.setCurrentSpriteBank(fixture.bank);
    MenuTest::Warnings warnings(menu._warning);
    // copy() takes the pixels into an image of its own, so the later comparison shows whether the
    // failed import changed the sheet.
    const QImage sheet = fixture.bank->sheet().copy();

    chooseImport(menu, dir.path(), "sheet.png");
    SpriteEditor::ImportImageDialog& dialog = menu.imageDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    if (choice == 0)
        dialog._append.setChecked(true);
    if (choice == 1)
        QTest::mouseClick(&dialog._imagePalette, Qt::LeftButton);
    if (choice == 2)
        QTest::mouseClick(&dialog._existingPalette, Qt::LeftButton);
    MenuTest::clickButton(dialog, "Ok");
    QTRY_VERIFY(!dialog.isVisible());

    QCOMPARE(fixture.project.spriteBanks().size(), 1);
    QCOMPARE(fixture.project.palettes().size(), 1);
    QCOMPARE(fixture.bank->spriteCount(), 2);
    QCOMPARE(fixture.bank->sheet(), sheet);
    QCOMPARE(warnings.shown.size(), 1);
    QCOMPARE(warnings.shown.first().first, QStringLiteral("Import Image"));
    // The two kinds of failure have different texts: one for a file recognised as an image that
    // ends too soon, one for a file not recognised at all.
    QCOMPARE(warnings.shown.first().second,
             (cutOff ? QStringLiteral("The image %1 is cut short: the file ends before all of its pixels.")
                     : QStringLiteral("Could not read the image %1."))
                 .arg(QDir::toNativeSeparators(dir.filePath("sheet.png"))));
}

void TestSpriteMenu::createAndSwapRequests()
{
    SpriteProject fixture(1);
    const QPointer<Palette> dark = fixture.project.createPalette(CreateAction::BlankPalette, "Dark");
    SpriteMenu menu(_window.get());
    menu.setProject(&fixture.project);
    menu.setCurrentSpriteBank(fixture.bank);
    menu.spriteBankActions()->setEnabled(true);

    QSignalSpy create(&menu, &SpriteMenu::create);
    menu.newAction()->trigger();
    SpriteDialog& dialog = menu.spriteDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    // Both palettes of the project are offered, "Colours" and "Dark".
    QCOMPARE(dialog.findChild<QComboBox*>()->count(), 2);
    QTest::keyClicks(dialog.findChild<QLineEdit*>(), "Enemies");
    MenuTest::clickButton(dialog, "Ok");
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(create.size(), 1);
    QCOMPARE(create.first().at(1).toString(), QStringLiteral("Enemies"));
    // The menu only emits create with the user's input and leaves making the bank to whoever is
    // connected. With nobody connected, the project still has its one bank.
    QCOMPARE(fixture.project.spriteBanks().size(), 1);

    QSignalSpy swap(&menu, &SpriteMenu::swapPalette);
    menu.swapPaletteAction()->trigger();
    PaletteSelectorDialog& palettes = menu.paletteDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&palettes));
    auto* box = palettes.findChild<QComboBox*>();
    // Selects by id and not by position, so the test doesn't depend on the order of the list. The
    // bank already uses the other palette, so the emitted id must come from this selection.
    box->setCurrentIndex(box->findData(dark->id()));
    MenuTest::clickButton(palettes, "Ok");
    QTRY_VERIFY(!palettes.isVisible());
    QCOMPARE(swap.size(), 1);
    QCOMPARE(swap.first().first().toUuid(), dark->id());
}

void TestSpriteMenu::removeSpriteBank()
{
    SpriteProject fixture(1);
    const QPointer<SpriteBank> other = fixture.project.createSpriteBank(Quorvane::EightBit, "Other", QUuid());
    SpriteMenu menu(_window.get());
    menu.setProject(&fixture.project);
    menu.setCurrentSpriteBank(fixture.bank);
    menu.spriteBankActions()->setEnabled(true);

    // Removing a bank that isn't the current one must leave both the current bank and its entries
    // alone.
    menu.removeSpriteBank(other);
    QCOMPARE(menu.currentSpriteBank(), fixture.bank);
    QVERIFY(menu.exportAction()->isEnabled());

    menu.removeSpriteBank(fixture.bank);
    QVERIFY(menu.currentSpriteBank().isNull());
    // Without a current bank there is nothing to export or recolour, so both entries are switched
    // off, though the group was enabled by hand before.
    QVERIFY(!menu.exportAction()->isEnabled());
    QVERIFY(!menu.swapPaletteAction()->isEnabled());
}

// The class with its slots is defined in this source file, so the moc code generated from it is
// included after this line. QTEST_MAIN supplies the application object that the windows in init()
// need.
QTEST_MAIN(TestSpriteMenu)
#include "tst_spritemenu.moc"
