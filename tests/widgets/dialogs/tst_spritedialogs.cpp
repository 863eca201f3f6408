/*
 * Checks the dialog that creates a sprite bank and the two that import sprites, one from binary
 * data and one from images. The import tests share runImport(), a template that opens either
 * dialog, applies the answers of a table row and stores the emitted flags and palette id for the
 * caller to compare. The tests for a new bank hand the palettes to show(), then call open(), and
 * find the widgets by type or label. The import dialogs are filled through their members instead.
 */
#include "widgets/dialogs/importbinarydialog.h"
#include "widgets/dialogs/importimagedialog.h"
#include "widgets/dialogs/spritedialog.h"

#include <QtTest>

#include "model/palette.h"
#include "widgets/dialogs/dialogitems.h"
#include "widgets/dialogs/dialogtesting.h"

using namespace DialogTesting;
using SpriteEditor::ImportBinaryDialog;
using SpriteEditor::ImportImageDialog;

namespace {

using Palettes = DialogItems<Palette>;

// The order fixes the ids the tables expect: Main is index 0 and Heroes index 1 in palettes.id().
const QStringList PaletteNames = { QStringLiteral("Main"), QStringLiteral("Heroes") };

// How a row of the import tables answers the dialog: which radio button is
// clicked ("" for none), whether append is checked last, and the palette
// chosen in the list.
struct ImportInput
{
    // Looked up by label, so it has to be the text of a button in the dialog under test; the two
    // import dialogs word theirs differently.
    QString radio;
    bool append;
    // An empty string leaves the list on its first entry, Main.
    QString palette;
};

// Opens an import dialog as the Sprites menu does, answers it and keeps what
// it emitted in result: the flags as an int and the palette id.
template<class Dialog>
void runImport(const Palettes& palettes, const ImportInput& input, QPair<int, QUuid>* result)
{
    // The dialog is gone when this function returns, so only what the lambda copied into result
    // reaches the caller.
    Dialog dialog(nullptr);
    // Each import dialog has its own ImportActions type. The lambda turns it into an int, so that
    // both can fill the same kind of pair.
    QObject::connect(&dialog, &Dialog::accepted, &dialog,
                     [result](typename Dialog::ImportActions flags, QUuid id) {
                         *result = { int(flags), id };
                     });
    dialog._file.setText(QStringLiteral("hero.spr"));
    for (const QPointer<Palette>& palette : palettes.list)
        dialog._palette.addItem(palette->name(), palette->id());
    dialog.open();
    // A failing check returns from this function only, so callers ask currentTestFailed() before
    // they look at result.
    QVERIFY(waitShown(dialog));
    if (!input.radio.isEmpty())
        click(child<QRadioButton>(dialog, input.radio));
    if (!input.palette.isEmpty())
        choose(&dialog._palette, input.palette);
    // Append comes last because it disables the radio buttons and the palette list. Clicked
    // earlier, it would leave no way to give the other two answers.
    if (input.append) {
        click(&dialog._append);
        for (QRadioButton* radio : dialog.template findChildren<QRadioButton*>())
            QVERIFY2(!radio->isEnabled(), "append leaves the palette to the current bank");
        QVERIFY(!dialog._palette.isEnabled());
    }
    clickOk(dialog);
    QVERIFY2(!dialog.isVisible(), "an import dialog never refuses");
}

} // namespace

// The two import tables have the same five columns, and binaryImport() and imageImport() differ
// only in the dialog they pass to the template.
class TestSpriteDialogs : public QObject
{
    Q_OBJECT

private slots:
    void newBankWithoutPalettes();
    void newBankWithAProjectPalette();
    void newBankNames_data();
    void newBankNames();
    void binaryImport_data();
    void binaryImport();
    void imageImport_data();
    void imageImport();
    void appendUnlocksThePaletteChoiceAgain();
};

// With no palettes to offer, a new palette is the only way left, so its box has to be both checked
// and locked.
void TestSpriteDialogs::newBankWithoutPalettes()
{
    SpriteDialog dialog(nullptr);
    QSignalSpy accepted(&dialog, &SpriteDialog::accepted);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Create a new Sprite Bank"));
    dialog.show({});
    dialog.open();
    QVERIFY(waitShown(dialog));
    auto* newPalette = child<QCheckBox>(dialog, QStringLiteral("Create a new empty palette"));
    QVERIFY(newPalette->isChecked());
    QVERIFY(!newPalette->isEnabled());
    QVERIFY(!dialog.findChild<QComboBox*>()->isEnabled());
    QVERIFY(!child<QRadioButton>(dialog, QStringLiteral("16 Colour Sprites"))->isEnabled());
    QVERIFY(child<QRadioButton>(dialog, QStringLiteral("256 Colour Sprites"))->isChecked());

    type(dialog.findChild<QLineEdit*>(), QStringLiteral("Heroes"));
    clickOk(dialog);
    QCOMPARE(accepted.count(), 1);
    const auto options = accepted.first().at(0).value<SpriteDialog::CreateOptions>();
    // One flag stands for the depth and one for the palette source: EightBit goes with the 256
    // colour button, CreateNewPalette with the locked check box.
    QCOMPARE(options, SpriteDialog::EightBit | SpriteDialog::CreateNewPalette);
    QCOMPARE(accepted.first().at(1).toString(), QStringLiteral("Heroes"));
    // The palette does not exist yet, so there is no id to hand on and the null id is sent.
    QCOMPARE(accepted.first().at(2).toUuid(), QUuid());
}

void TestSpriteDialogs::newBankWithAProjectPalette()
{
    const Palettes palettes(PaletteNames);
    SpriteDialog dialog(nullptr);
    QSignalSpy accepted(&dialog, &SpriteDialog::accepted);
    // The empty show() first brings the dialog into the locked state of newBankWithoutPalettes().
    // The second one, with two palettes, has to unlock it on the same object.
    dialog.show({});
    dialog.show(palettes.list);
    dialog.open();
    QVERIFY(waitShown(dialog));
    auto* newPalette = child<QCheckBox>(dialog, QStringLiteral("Create a new empty palette"));
    auto* combo = dialog.findChild<QComboBox*>();
    QVERIFY(newPalette->isEnabled());
    QVERIFY(newPalette->isChecked());
    QVERIFY(combo->isEnabled());
    QCOMPARE(combo->count(), 2);

    // The three clicks take the box from checked to unchecked, checked and unchecked again. The
    // list is usable whenever they leave the box unchecked, so Heroes can be chosen after the
    // third.
    click(newPalette);
    QVERIFY(combo->isEnabled());
    click(newPalette);
    QVERIFY(!combo->isEnabled());
    click(newPalette);
    choose(combo, QStringLiteral("Heroes"));
    type(dialog.findChild<QLineEdit*>(), QStringLiteral("Enemies"));
    clickOk(dialog);
    QCOMPARE(accepted.count(), 1);
    // With the box unchecked UseProjectPalette takes the place of CreateNewPalette. The depth
    // stays EightBit, as no depth button was touched.
    QCOMPARE(accepted.first().at(0).value<SpriteDialog::CreateOptions>(),
             SpriteDialog::EightBit | SpriteDialog::UseProjectPalette);
    QCOMPARE(accepted.first().at(2).toUuid(), palettes.id(1));
}

// Only the empty string is refused; three blanks count as a name.
void TestSpriteDialogs::newBankNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << QString() << QStringLiteral("Name cannot be blank");
    QTest::newRow("three blanks") << QStringLiteral("   ") << QString();
}

// No palettes are needed, since only the name decides whether Ok goes through.
void TestSpriteDialogs::newBankNames()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    SpriteDialog dialog(nullptr);
    QSignalSpy accepted(&dialog, &SpriteDialog::accepted);
    dialog.show({});
    dialog.open();
    QVERIFY(waitShown(dialog));
    QCOMPARE(dialog.findChild<QLineEdit*>()->placeholderText(), QStringLiteral("Name..."));
    type(dialog.findChild<QLineEdit*>(), name);
    clickOk(dialog);
    QCOMPARE(shownError(dialog), error);
    QCOMPARE(accepted.count(), error.isEmpty() ? 1 : 0);
}

// The flags column holds the expected ImportActions as an int, and paletteIndex points into
// PaletteNames.
void TestSpriteDialogs::binaryImport_data()
{
    using D = ImportBinaryDialog;
    const QString fresh = QStringLiteral("Create a new standard next palette");
    const QString existing = QStringLiteral("Use an existing palette from the project");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<bool>("append");
    QTest::addColumn<QString>("palette");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("paletteIndex"); // -1: the null id
    // With no radio button clicked neither palette flag is set, so flags is 0, yet the id still
    // comes from the list's current entry, Main at index 0.
    QTest::newRow("nothing chosen reads the list") << QString() << false << QString() << 0 << 0;
    // Heroes is chosen in the list here, but with a new palette that choice must not reach the
    // result, so the null id is expected.
    QTest::newRow("new palette") << fresh << false << QStringLiteral("Heroes") << int(D::CreatePalette) << -1;
    QTest::newRow("existing palette")
        << existing << false << QStringLiteral("Heroes") << int(D::UseExistingPalette) << 1;
    // Append disables the radio buttons without unchecking them, so the palette flag chosen before
    // it is sent along with Append.
    QTest::newRow("append keeps the radio")
        << existing << true << QString() << int(D::Append | D::UseExistingPalette) << 0;
    QTest::newRow("append with a new palette")
        << fresh << true << QString() << int(D::Append | D::CreatePalette) << -1;
}

void TestSpriteDialogs::binaryImport()
{
    QFETCH(QString, radio);
    QFETCH(bool, append);
    QFETCH(QString, palette);
    QFETCH(int, flags);
    QFETCH(int, paletteIndex);
    const Palettes palettes(PaletteNames);
    // No row expects flags of -1, so a signal that never arrives shows up as a mismatch.
    QPair<int, QUuid> result { -1, QUuid() };
    runImport<ImportBinaryDialog>(palettes, { radio, append, palette }, &result);
    // After a failed check in runImport() the result may never have been filled, and comparing it
    // would only pile a second failure on the first.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(result.first, flags);
    QCOMPARE(result.second, paletteIndex < 0 ? QUuid() : palettes.id(paletteIndex));
}

// The columns are those of binaryImport_data(). The untouched dialog makes the difference: here it
// sends ImagePalette with the null id, where the binary one sends 0 with the id of the list's
// entry.
void TestSpriteDialogs::imageImport_data()
{
    using D = ImportImageDialog;
    const QString image = QStringLiteral("Create a new palette from the image");
    const QString existing = QStringLiteral("Use an existing palette");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<bool>("append");
    QTest::addColumn<QString>("palette");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("paletteIndex");
    // The image palette is chosen from the start, so Ok always does something.
    QTest::newRow("nothing chosen takes the image palette")
        << QString() << false << QStringLiteral("Heroes") << int(D::ImagePalette) << -1;
    QTest::newRow("image palette") << image << false << QStringLiteral("Heroes") << int(D::ImagePalette)
                                   << -1;
    QTest::newRow("existing palette")
        << existing << false << QStringLiteral("Heroes") << int(D::ProjectPalette) << 1;
    QTest::newRow("append keeps the radio")
        << existing << true << QString() << int(D::Append | D::ProjectPalette) << 0;
    // No radio button is clicked, so the preselected ImagePalette goes out together with Append
    // and the id stays null.
    QTest::newRow("append alone") << QString() << true << QString() << int(D::Append | D::ImagePalette) << -1;
}

// Works like binaryImport(), down to the start value of -1 and the early return, with the template
// instantiated for the image dialog.
void TestSpriteDialogs::imageImport()
{
    QFETCH(QString, radio);
    QFETCH(bool, append);
    QFETCH(QString, palette);
    QFETCH(int, flags);
    QFETCH(int, paletteIndex);
    const Palettes palettes(PaletteNames);
    QPair<int, QUuid> result { -1, QUuid() };
    runImport<ImportImageDialog>(palettes, { radio, append, palette }, &result);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(result.first, flags);
    QCOMPARE(result.second, paletteIndex < 0 ? QUuid() : palettes.id(paletteIndex));
}

// runImport() ends with append checked; this test covers the way back, for both dialogs and with
// no palettes in their lists.
void TestSpriteDialogs::appendUnlocksThePaletteChoiceAgain()
{
    ImportImageDialog image(nullptr);
    ImportBinaryDialog binary(nullptr);
    QCOMPARE(image.windowTitle(), QStringLiteral("Import Sprite Image(s)"));
    QCOMPARE(binary.windowTitle(), QStringLiteral("Import Sprite Data"));
    // The casts give the braced list a single element type; with two different pointer types it
    // could not be deduced.
    for (DialogBase* dialog : { static_cast<DialogBase*>(&image), static_cast<DialogBase*>(&binary) }) {
        dialog->open();
        QVERIFY(waitShown(*dialog));
        // Both dialogs use the same label for this box, so one lookup serves the whole loop.
        auto* append = child<QCheckBox>(*dialog, QStringLiteral("Append to current sprite bank"));
        const QList<QRadioButton*> radios = dialog->findChildren<QRadioButton*>();
        QCOMPARE(radios.size(), 2);
        // The image dialog starts with its first choice made; the binary
        // one with none.
        const bool first = dialog == &image;
        QCOMPARE(radios.at(0)->isChecked(), first);
        QVERIFY(!radios.at(1)->isChecked());
        // The first click checks the box and disables the palette controls, and the second
        // unchecks it and has to enable them again.
        click(append);
        click(append);
        for (QRadioButton* radio : radios)
            QVERIFY(radio->isEnabled());
        QVERIFY(dialog->findChild<QComboBox*>()->isEnabled());
    }
}

QTEST_MAIN(TestSpriteDialogs)
#include "tst_spritedialogs.moc"
