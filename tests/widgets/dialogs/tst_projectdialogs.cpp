/*
 * Drives the dialogs that create projects, palettes and images, and the one that selects a
 * palette, through their widgets, and checks the texts they show and the values their signals
 * carry. The rows of a _data slot feed the slot of the same name without the suffix, which Qt Test
 * runs once per row. Typically a test opens a dialog, waits until it is shown, fills in its
 * fields, presses Ok and then compares the error, the visibility and the recorded signal. Where a
 * choice must outlive closing, the same dialog object is opened again instead of being rebuilt.
 */
#include "widgets/dialogs/imagedialog.h"
#include "widgets/dialogs/palettedialog.h"
#include "widgets/dialogs/paletteselectordialog.h"
#include "widgets/dialogs/projectdialog.h"

#include <QRadioButton>
#include <QtTest>

#include "model/palette.h"
#include "widgets/dialogs/dialogitems.h"
#include "widgets/dialogs/dialogtesting.h"

using namespace DialogTesting;

namespace {

using Palettes = DialogItems<Palette>;

// What the Image menu does before it opens its dialog.
void prepare(ImageDialog& dialog, const Palettes& palettes)
{
    // A dialog object can be opened several times, so the error, the list and the name left by the
    // last use go first. The resolution is left alone, which lets imageNameAndModePersistence()
    // find its mode again.
    dialog.setError(QString());
    dialog._palette->clear();
    dialog._name->clear();
    // The two fixed entries come before the project's palettes and carry no item data. A palette
    // at index 1 of the list therefore sits at index 3 of the combo box.
    dialog._palette->addItem(QStringLiteral("* Create a new empty palette"));
    dialog._palette->addItem(QStringLiteral("* Default Next colours"));
    for (const QPointer<Palette>& palette : palettes.list)
        dialog._palette->addItem(palette->name(), palette->id());
    dialog.open();
    dialog._name->setFocus();
}

// Searches by type, so it suits a dialog with a single line edit. A spin box or an editable combo
// box would bring a line edit of its own and make the result ambiguous.
QLineEdit* nameField(const QDialog& dialog)
{
    return dialog.findChild<QLineEdit*>();
}

} // namespace

// Each test, and each row of a data-driven one, builds its own dialog, so no state passes from one
// to the next.
class TestProjectDialogs : public QObject
{
    Q_OBJECT

private slots:
    void projectNameIsRequired_data();
    void projectNameIsRequired();
    void paletteNames_data();
    void paletteNames();
    void paletteFillChoicePersists();
    void copyNeedsAPaletteToCopyFrom();
    void paletteSelectorHandsOnTheChosenPalette_data();
    void paletteSelectorHandsOnTheChosenPalette();
    void imagePaletteChoices_data();
    void imagePaletteChoices();
    void imageNameAndModePersistence();
};

// An empty error column means that Ok must succeed. Three blanks pass, so the rule is about an
// empty string and nothing is trimmed.
void TestProjectDialogs::projectNameIsRequired_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << QString() << QStringLiteral("Please enter a name");
    QTest::newRow("three blanks") << QStringLiteral("   ") << QString();
    QTest::newRow("a name") << QStringLiteral("Game") << QString();
}

// The error column decides the other expectations: with a message the dialog stays visible and
// emits nothing, without one it closes and emits once.
void TestProjectDialogs::projectNameIsRequired()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    ProjectDialog dialog(nullptr);
    // Text is put in beforehand so that the empty field found below shows that showCreate()
    // cleared it.
    dialog._name->setText(QStringLiteral("left over"));
    dialog.showCreate();
    QVERIFY(waitShown(dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Create a new project"));
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    QVERIFY(dialog._name->text().isEmpty());
    // Focus arrives through the event loop and may lag behind the window, so this check retries
    // for a while instead of looking once.
    QTRY_VERIFY(dialog._name->hasFocus());
    // QDialog::accepted carries no arguments, so the spy can only count; the name is read back
    // from the field at the end.
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    QTest::keyClicks(dialog._name, name);
    clickOk(dialog);
    QCOMPARE(shownError(dialog), error);
    QCOMPARE(dialog.isVisible(), !error.isEmpty());
    QCOMPARE(accepted.count(), error.isEmpty() ? 1 : 0);
    QCOMPARE(dialog._name->text(), name);
}

void TestProjectDialogs::paletteNames_data()
{
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    const QStringList mains = { QStringLiteral("Main"), QStringLiteral("main") };
    // Main and main stand side by side in the list, so names that differ only in case are
    // distinct. MAIN matches neither of them and passes in the next row.
    QTest::newRow("taken exactly") << mains << QStringLiteral("main")
                                   << QStringLiteral("Palette names must be unique");
    QTest::newRow("differs in case") << mains << QStringLiteral("MAIN") << QString();
    QTest::newRow("empty") << mains << QString() << QStringLiteral("Palette name is required");
    // With an empty string among the taken names both messages could apply. The uniqueness one
    // wins, so that check has to come before the one for an empty name.
    QTest::newRow("empty among the taken")
        << QStringList { QString() } << QString() << QStringLiteral("Palette names must be unique");
    QTest::newRow("three blanks") << mains << QStringLiteral("   ") << QString();
    QTest::newRow("nothing taken") << QStringList() << QStringLiteral("Sprites") << QString();
}

void TestProjectDialogs::paletteNames()
{
    QFETCH(QStringList, taken);
    QFETCH(QString, name);
    QFETCH(QString, error);
    PaletteDialog dialog(nullptr);
    QSignalSpy accepted(&dialog, &PaletteDialog::accepted);
    dialog.show(taken);
    QVERIFY(waitShown(dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Create a new palette"));
    type(nameField(dialog), name);
    clickOk(dialog);

    QCOMPARE(shownError(dialog), error);
    QCOMPARE(dialog.isVisible(), !error.isEmpty());
    if (error.isEmpty()) {
        QCOMPARE(accepted.count(), 1);
        // The signal carries the fill action first and the name second. No radio button was
        // touched, so BlankPalette is the choice of a fresh dialog.
        QCOMPARE(accepted.first().at(0).value<CreateAction>(), CreateAction::BlankPalette);
        QCOMPARE(accepted.first().at(1).toString(), name);
    } else {
        QVERIFY(accepted.isEmpty());
    }
}

// Runs each choice twice on one dialog: once by clicking its button, and once after reopening with
// the buttons left alone.
void TestProjectDialogs::paletteFillChoicePersists()
{
    PaletteDialog dialog(nullptr);
    QSignalSpy accepted(&dialog, &PaletteDialog::accepted);
    // BlankPalette is also what an untouched dialog reports, as paletteNames() shows. Coming last,
    // it is reached from CopyPalette, so its click has to change something.
    const QList<QPair<QString, CreateAction>> choices = {
        { QStringLiteral("Use the default Next palette"), CreateAction::DefaultPalette },
        { QStringLiteral("Copy colours from current palette"), CreateAction::CopyPalette },
        { QStringLiteral("Create a blank palette"), CreateAction::BlankPalette },
    };
    for (const auto& [text, action] : choices) {
        // The one taken name keeps the copy button usable; with an empty list it would be
        // disabled, see copyNeedsAPaletteToCopyFrom().
        dialog.show({ QStringLiteral("Main") });
        QVERIFY(waitShown(dialog));
        QVERIFY(nameField(dialog)->text().isEmpty());
        click(child<QRadioButton>(dialog, text));
        type(nameField(dialog), QStringLiteral("First"));
        clickOk(dialog);
        // The spy gathers two emissions per pass, six by the end of the loop, so last() is the one
        // just made.
        QCOMPARE(accepted.last().at(0).value<CreateAction>(), action);

        // Reopened, the dialog keeps the choice.
        dialog.show({ QStringLiteral("Main") });
        QVERIFY(waitShown(dialog));
        type(nameField(dialog), QStringLiteral("Second"));
        clickOk(dialog);
        QCOMPARE(accepted.last().at(0).value<CreateAction>(), action);
        QCOMPARE(accepted.last().at(1).toString(), QStringLiteral("Second"));
    }
}

// The same dialog is shown with no names, with one and with none again, so the button's state has
// to be worked out at each show() and not just on construction.
void TestProjectDialogs::copyNeedsAPaletteToCopyFrom()
{
    PaletteDialog dialog(nullptr);
    auto* copy = child<QRadioButton>(dialog, QStringLiteral("Copy colours from current palette"));
    dialog.show({});
    QVERIFY(waitShown(dialog));
    QVERIFY(!copy->isEnabled());
    // Closes the dialog without Ok, so no name is needed before the next show().
    dialog.reject();

    dialog.show({ QStringLiteral("Main") });
    QVERIFY(waitShown(dialog));
    QVERIFY(copy->isEnabled());
    click(copy);
    dialog.reject();

    // Disabled again, the button keeps its check mark.
    dialog.show({});
    QVERIFY(waitShown(dialog));
    QVERIFY(!copy->isEnabled());
    QVERIFY(copy->isChecked());
}

// The choice column is an index into names, and -1 marks the empty list, from which nothing can be
// chosen.
void TestProjectDialogs::paletteSelectorHandsOnTheChosenPalette_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("choice");
    QTest::newRow("no palettes") << QStringList() << -1;
    QTest::newRow("the first") << QStringList { QStringLiteral("A"), QStringLiteral("B") } << 0;
    QTest::newRow("the last") << QStringList { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }
                              << 2;
}

void TestProjectDialogs::paletteSelectorHandsOnTheChosenPalette()
{
    QFETCH(QStringList, names);
    QFETCH(int, choice);
    const Palettes palettes(names);
    PaletteSelectorDialog dialog(nullptr);
    QSignalSpy accepted(&dialog, &PaletteSelectorDialog::accepted);
    dialog.show(palettes.list);
    QVERIFY(waitShown(dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select a palette"));
    auto* combo = dialog.findChild<QComboBox*>();
    QCOMPARE(combo->count(), names.size());
    // The entries have to follow the order of the list, because choice is used as an index into
    // both names and palettes.id().
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(combo->itemText(i), names.at(i));
    if (choice >= 0)
        choose(combo, names.at(choice));
    clickOk(dialog);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(accepted.count(), 1);
    // An empty list is no reason to refuse: the dialog closes all the same and hands on the null
    // id.
    QCOMPARE(accepted.first().at(0).toUuid(), choice >= 0 ? palettes.id(choice) : QUuid());
}

void TestProjectDialogs::imagePaletteChoices_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("id"); // empty: the id of the palette named choice
    QTest::newRow("new empty palette") << QStringLiteral("* Create a new empty palette")
                                       << QStringLiteral("{00000000-0000-0000-0000-000000000000}");
    // prepare() adds this entry without item data, so the id ending in 1 has to come from the
    // dialog itself.
    QTest::newRow("default colours") << QStringLiteral("* Default Next colours")
                                     << QStringLiteral("{00000000-0000-0000-0000-000000000001}");
    QTest::newRow("a project palette") << QStringLiteral("Second") << QString();
}

void TestProjectDialogs::imagePaletteChoices()
{
    QFETCH(QString, choice);
    QFETCH(QString, id);
    const Palettes palettes({ QStringLiteral("First"), QStringLiteral("Second") });
    ImageDialog dialog(nullptr);
    QSignalSpy accepted(&dialog, &ImageDialog::accepted);
    prepare(dialog, palettes);
    QVERIFY(waitShown(dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("New Image"));
    choose(dialog._palette, choice);
    // Three blanks serve as the name in each row, which also checks that the image dialog neither
    // refuses nor trims them.
    type(dialog._name, QStringLiteral("   "));
    clickOk(dialog);

    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.first().at(0).toString(), QStringLiteral("   "));
    // Index 1 is Second, the palette named by the one row that leaves its id empty.
    const QUuid expected = id.isEmpty() ? palettes.id(1) : QUuid(id);
    QCOMPARE(accepted.first().at(2).toUuid(), expected);
    QCOMPARE(accepted.first().at(2).toUuid().toString(), expected.toString());
}

// Takes one dialog through a refused Ok, an accepted one and a second opening, to separate what is
// reset from what is kept.
void TestProjectDialogs::imageNameAndModePersistence()
{
    const Palettes palettes({});
    ImageDialog dialog(nullptr);
    QSignalSpy accepted(&dialog, &ImageDialog::accepted);
    prepare(dialog, palettes);
    QVERIFY(waitShown(dialog));
    QCOMPARE(dialog._name->placeholderText(), QStringLiteral("Enter a name..."));
    const QStringList modes = { QStringLiteral("256x192 256 colours"), QStringLiteral("320x256 256 colours"),
                                QStringLiteral("640x256 16 colours"), QStringLiteral("128x96 256 colours") };
    // Compares the leading entries by position and leaves the total number open.
    for (int i = 0; i < modes.size(); ++i)
        QCOMPARE(dialog._resolution->itemText(i), modes.at(i));
    // The name is still empty, so this Ok has to be refused, and the steps below carry on in the
    // same open dialog.
    clickOk(dialog);
    QCOMPARE(shownError(dialog), QStringLiteral("Please enter a name"));
    QVERIFY(accepted.isEmpty());

    choose(dialog._resolution, QStringLiteral("640x256 16 colours"));
    type(dialog._name, QStringLiteral("Title"));
    clickOk(dialog);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.last().at(1).value<Quorvane::ImageMode>(), Quorvane::Layer2_640x256);

    // Reopened: the name is gone, the mode stays.
    prepare(dialog, palettes);
    QVERIFY(waitShown(dialog));
    QVERIFY(dialog._name->text().isEmpty());
    type(dialog._name, QStringLiteral("Next"));
    // Return in the name field has to work like the Ok button, which gives the second emission.
    QTest::keyClick(dialog._name, Qt::Key_Return);
    QCOMPARE(accepted.count(), 2);
    QCOMPARE(accepted.last().at(1).value<Quorvane::ImageMode>(), Quorvane::Layer2_640x256);
    // There are no project palettes and no entry was chosen, so the combo box stands on its first
    // entry, the new empty palette, whose id is null.
    QCOMPARE(accepted.last().at(2).toUuid(), QUuid());
}

QTEST_MAIN(TestProjectDialogs)
#include "tst_projectdialogs.moc"
