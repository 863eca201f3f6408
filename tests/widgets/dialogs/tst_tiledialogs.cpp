/*
 * Tests the dialogs that create a tile set and a list of animated tiles. The tile set tests go
 * through prepare(), which fills the widgets, decides which palette controls are enabled and opens
 * the dialog; the animated tiles dialog gets its tile sets through show() instead. Input then goes
 * in through the widgets, Ok is pressed and a signal spy supplies the emitted values. With no tile
 * sets a modal message box appears, which a timer set beforehand has to close before the test can
 * go on.
 */
#include "widgets/dialogs/tileanimationdialog.h"
#include "widgets/dialogs/tilesetdialog.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include "model/palette.h"
#include "model/tileset.h"
#include "widgets/dialogs/dialogitems.h"
#include "widgets/dialogs/dialogtesting.h"

using namespace DialogTesting;

namespace {

// Palettes and tile sets both serve as test items here, so the alias leaves the model type open.
template<class T> using Items = DialogItems<T>;

// What the Tiles menu does before it opens its tile set dialog.
void prepare(TileSetDialog& dialog, const Items<Palette>& palettes)
{
    // Only the name and the palette list are reset. The count and resolution buttons keep their
    // state, and so does the new palette box unless the list is empty;
    // tileSetCountAndResolutionPersist() relies on this.
    dialog._name->clear();
    dialog._palettes->clear();
    for (const QPointer<Palette>& palette : palettes.list)
        dialog._palettes->addItem(palette->name(), palette->id());
    const bool any = dialog._palettes->count() > 0;
    dialog._palettes->setEnabled(any);
    // Without palettes a new one is the only way, so its box is checked and locked. Otherwise the
    // box is free, and the list is enabled only while the box is unchecked.
    if (!any) {
        dialog._newPalette->setChecked(true);
        dialog._newPalette->setEnabled(false);
    } else {
        dialog._newPalette->setEnabled(true);
        dialog._palettes->setEnabled(!dialog._newPalette->isChecked());
    }
    dialog.open();
}

// Closes the information box that is about to run, keeping its title and text.
void closeInformationBox(QString* title, QString* text)
{
    // The box blocks its caller in an event loop of its own, so the closing step is queued first
    // and runs from inside that loop. Both strings belong to the caller and must live until then.
    QTimer::singleShot(0, [title, text] {
        // If the active modal widget is something else, the cast gives null and the check stops
        // the lambda before box is used.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        *title = box->windowTitle();
        *text = box->text();
        // A single button means that the box only informs. Clicking it ends the box's loop and
        // lets the blocked caller go on.
        QCOMPARE(box->buttons().size(), 1);
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace

// The spies are read by position: a tile set arrives as name, palette id, tile count and high
// resolution flag, a block list as name and tile set id.
class TestTileDialogs : public QObject
{
    Q_OBJECT

private slots:
    void tileSetWithoutPalettesTakesANewOne();
    void tileSetWithAnExistingPalette();
    void tileSetNames_data();
    void tileSetNames();
    void tileSetCountAndResolutionPersist();
    void blockListWithoutTileSetsDoesNotOpen();
    void blockListNames_data();
    void blockListNames();
};

void TestTileDialogs::tileSetWithoutPalettesTakesANewOne()
{
    const Items<Palette> none({});
    TileSetDialog dialog(nullptr);
    QSignalSpy accepted(&dialog, &TileSetDialog::accepted);
    // The box is unchecked first, so finding it checked below shows that the empty list forced it.
    dialog._newPalette->setChecked(false);
    prepare(dialog, none);
    QVERIFY(waitShown(dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Create a new Tile Set"));
    QVERIFY(dialog._newPalette->isChecked());
    QVERIFY(!dialog._newPalette->isEnabled());
    QVERIFY(!dialog._palettes->isEnabled());
    type(dialog._name, QStringLiteral("Tiles"));
    clickOk(dialog);
    QCOMPARE(accepted.count(), 1);
    const QList<QVariant> values = accepted.first();
    QCOMPARE(values.at(0).toString(), QStringLiteral("Tiles"));
    // From here on the values are those of an untouched dialog: the null id for a new palette, 256
    // tiles and no high resolution.
    QCOMPARE(values.at(1).toUuid(), QUuid());
    QCOMPARE(values.at(2).toInt(), 256);
    QCOMPARE(values.at(3).toBool(), false);
}

void TestTileDialogs::tileSetWithAnExistingPalette()
{
    const Items<Palette> palettes({ QStringLiteral("Main"), QStringLiteral("Sky") });
    TileSetDialog dialog(nullptr);
    QSignalSpy accepted(&dialog, &TileSetDialog::accepted);
    prepare(dialog, palettes);
    QVERIFY(waitShown(dialog));
    QVERIFY(dialog._newPalette->isEnabled());
    // The new palette box starts out checked, so the list is disabled although it has two entries.
    QVERIFY(!dialog._palettes->isEnabled());

    // The clicks uncheck, check and uncheck the box. prepare() is not called in between, so the
    // dialog itself has to switch the list each time.
    click(dialog._newPalette);
    QVERIFY(dialog._palettes->isEnabled());
    click(dialog._newPalette);
    QVERIFY(!dialog._palettes->isEnabled());
    click(dialog._newPalette);
    choose(dialog._palettes, QStringLiteral("Sky"));
    type(dialog._name, QStringLiteral("Level"));
    clickOk(dialog);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(accepted.first().at(1).toUuid(), palettes.id(1));
}

// Blanks are accepted as a name here too, and only the empty string brings up the message.
void TestTileDialogs::tileSetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << QString() << QStringLiteral("Name is required");
    QTest::newRow("three blanks") << QStringLiteral("   ") << QString();
}

void TestTileDialogs::tileSetNames()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    TileSetDialog dialog(nullptr);
    QSignalSpy accepted(&dialog, &TileSetDialog::accepted);
    // An empty palette list is enough, as the palette plays no part in the name check.
    prepare(dialog, Items<Palette>({}));
    QVERIFY(waitShown(dialog));
    type(dialog._name, name);
    clickOk(dialog);
    QCOMPARE(shownError(dialog), error);
    QCOMPARE(accepted.count(), error.isEmpty() ? 1 : 0);
    // A refused name emits nothing, so first() may only be called when the spy holds an entry.
    if (!accepted.isEmpty())
        QCOMPARE(accepted.first().at(0).toString(), name);
}

void TestTileDialogs::tileSetCountAndResolutionPersist()
{
    const Items<Palette> palettes({ QStringLiteral("Main") });
    TileSetDialog dialog(nullptr);
    QSignalSpy accepted(&dialog, &TileSetDialog::accepted);
    prepare(dialog, palettes);
    QVERIFY(waitShown(dialog));
    QVERIFY(dialog._count256->isChecked());
    click(dialog._count512);
    click(dialog._hiRes);
    // Unchecking the box makes the palette list count, so the id of Main is sent instead of the
    // null id.
    click(dialog._newPalette);
    type(dialog._name, QStringLiteral("First"));
    clickOk(dialog);

    prepare(dialog, palettes);
    QVERIFY(waitShown(dialog));
    QVERIFY(dialog._name->text().isEmpty());
    // The box is still unchecked from the first round, and prepare() enables the list to match it.
    QVERIFY(dialog._palettes->isEnabled());
    type(dialog._name, QStringLiteral("Second"));
    clickOk(dialog);
    QCOMPARE(accepted.count(), 2);
    // The second round typed nothing but a name, so equal values in both emissions show that the
    // other choices were kept.
    for (const QList<QVariant>& values : accepted) {
        QCOMPARE(values.at(1).toUuid(), palettes.id(0));
        QCOMPARE(values.at(2).toInt(), 512);
        QCOMPARE(values.at(3).toBool(), true);
    }
}

void TestTileDialogs::blockListWithoutTileSetsDoesNotOpen()
{
    QWidget owner;
    // The same text is expected below as the title of the message box.
    owner.setWindowTitle(QStringLiteral("Quorvane"));
    owner.show();
    TileAnimationDialog dialog(&owner);
    QString title;
    QString text;
    closeInformationBox(&title, &text);
    // By the time show() returns, the queued step has closed the box and filled both strings.
    dialog.show({});
    QCOMPARE(text, QStringLiteral("There are no usable tile sets"));
    QCOMPARE(title, QStringLiteral("Quorvane"));
    QVERIFY(!dialog.isVisible());
}

void TestTileDialogs::blockListNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << QString() << QStringLiteral("Please enter a name");
    QTest::newRow("three blanks") << QStringLiteral("   ") << QString();
    QTest::newRow("a name") << QStringLiteral("Platforms") << QString();
}

void TestTileDialogs::blockListNames()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    const Items<TileSet> sets({ QStringLiteral("Ground"), QStringLiteral("Sky") });
    TileAnimationDialog dialog(nullptr);
    QSignalSpy accepted(&dialog, &TileAnimationDialog::accepted);
    // This show() fills the list and opens the dialog in one call, so no prepare() step is needed.
    dialog.show(sets.list);
    QVERIFY(waitShown(dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Animated Tiles"));
    auto* field = dialog.findChild<QLineEdit*>();
    QCOMPARE(field->placeholderText(), QStringLiteral("Enter a name"));
    // Sky is not the first entry, so its id at index 1 shows that the selection is followed.
    choose(dialog.findChild<QComboBox*>(), QStringLiteral("Sky"));
    type(field, name);
    clickOk(dialog);
    QCOMPARE(shownError(dialog), error);
    QCOMPARE(dialog.isVisible(), !error.isEmpty());
    if (error.isEmpty()) {
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(accepted.first().at(0).toString(), name);
        QCOMPARE(accepted.first().at(1).toUuid(), sets.id(1));
    } else {
        QVERIFY(accepted.isEmpty());
    }
}

QTEST_MAIN(TestTileDialogs)
#include "tst_tiledialogs.moc"
