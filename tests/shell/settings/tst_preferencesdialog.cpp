/*
 * Drives PreferencesDialog, its two pages and the Preferences store through simulated clicks and
 * JSON documents. Values enter by load() or fromJson() and are read back by save() or toJson(),
 * often as whole objects. The pages differ in one rule: for a missing or unusable key the General
 * page takes its built-in default, while the Map Editor page keeps its current value. The store,
 * which works without a dialog, has to follow both rules. Showing the dialog takes a snapshot that
 * closing without Save puts back; writing the file is a separate step through AppState.
 */
#include "shell/settings/appstate.h"
#include "shell/settings/preferencesdialog.h"
#include "shell/support/shelltestsupport.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

namespace {

// This is the complete set of keys the General page writes, with the values of a newly made page.
// Tests compare whole objects with it, so a new key or a changed default must be entered here too.
const QJsonObject DefaultGeneral { { "backupOnSave", true },
                                   { "versionCheckEnabled", true },
                                   { "updateInterval", "weekly" },
                                   { "skippedVersion", "" },
                                   { "lastUpdateCheck", "" } };
const QJsonObject DefaultMapEditor { { "checkerBoard", true },
                                     { "gridColour1", "#404040" },
                                     { "gridColour2", "#505050" },
                                     { "overlayGrid", true },
                                     { "gridSize", 8 },
                                     { "defaultZoom", 4 } };
// Every value away from its default, for showing where a key falls back to.
const QJsonObject OtherGeneral { { "backupOnSave", false },
                                 { "versionCheckEnabled", false },
                                 { "updateInterval", "monthly" },
                                 { "skippedVersion", "0.8.0.0" },
                                 { "lastUpdateCheck", "2026-12-01" } };
// The values already have the form the page writes back: 64 lies within 8 to 256, 7 within 1 to 8,
// and the colours are lower-case #rrggbb. Loading and saving this object therefore returns it
// unchanged.
const QJsonObject OtherMapEditor { { "checkerBoard", false },    { "gridColour1", "#102030" },
                                   { "gridColour2", "#a0b0c0" }, { "overlayGrid", false },
                                   { "gridSize", 64 },           { "defaultZoom", 7 } };

// The object is taken by value, so the constants above stay as they are. An existing key is
// replaced: merging gridSize 256 into OtherMapEditor changes that one entry and keeps the other
// five.
QJsonObject merged(QJsonObject object, const QJsonObject& changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QImage swatchImage(const QPushButton& button)
{
    return button.icon().pixmap(QSize(48, 16)).toImage();
}

// Finding the button by its role keeps the tests independent of its text and position. The dialog
// must contain a QDialogButtonBox. The result is null if no button has the role or the one found
// is not a QPushButton.
QPushButton* boxButton(QWidget* dialog, QDialogButtonBox::ButtonRole role)
{
    for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons()) {
        if (dialog->findChild<QDialogButtonBox*>()->buttonRole(button) == role)
            return qobject_cast<QPushButton*>(button);
    }
    return nullptr;
}

// Clicks a check box on its indicator, as a user does.
void clickCheckBox(QCheckBox& box)
{
    // The style needs the size and state of the widget to tell where its indicator is. The middle
    // of the widget would not do, because a check box stretched by its layout can be wider than
    // the part that reacts to clicks.
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
    QTest::mouseClick(&box, Qt::LeftButton, {}, indicator.center());
}

void clickPage(PreferencesDialog& dialog, int row)
{
    QListWidget& list = dialog._pageList;
    // Item views take mouse input on their viewport, and visualItemRect() gives viewport
    // coordinates, so the click goes there. Callers show the dialog first so that the rows are
    // laid out. Row 0 is General and row 1 is Map Editor.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

// Picks a colour for one grid colour button the way the user does: press the
// button, choose in the colour dialog, press its OK button.
void pickColour(MapEditorPage& page, QPushButton& button, const QColor& colour)
{
    // This click has to return with the colour dialog still open, so the button must show it
    // without a blocking exec(); otherwise the steps below would not be reached.
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(page.colourDialog().isVisible());
    page.colourDialog().setCurrentColor(colour);
    QPushButton* ok = boxButton(&page.colourDialog(), QDialogButtonBox::AcceptRole);
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!page.colourDialog().isVisible());
}

} // namespace

// There is no init() here, so the config folder keeps what an earlier test wrote, and the tests
// that look at preferences.json remove it first. Each test makes its own dialog or pages, so no
// widget state passes between them.
class TestPreferencesDialog : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void pageListChangesPage();
    void firstWriteHoldsElevenDefaults();
    void generalFallbacks_data();
    void generalFallbacks();
    void mapEditorFallbacks_data();
    void mapEditorFallbacks();
    void documentFallbacks();
    void swatchShowsColourWithOutline();
    void closingRestoresShownState_data();
    void closingRestoresShownState();
    void saveKeepsChangesWithoutWriting();
    void everyShowTakesFreshCopy();
    void frequencyFollowsCheckBox();
    void colourPickerIndexes();
};

void TestPreferencesDialog::construction()
{
    PreferencesDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QString("Preferences"));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.size(), QSize(800, 400));
    QCOMPARE(dialog._pageList.count(), 2);
    QCOMPARE(dialog._pageList.item(0)->text(), QString("General"));
    QCOMPARE(dialog._pageList.item(1)->text(), QString("Map Editor"));
    QVERIFY(!dialog._pageList.item(0)->icon().isNull());
    QVERIFY(dialog._pageList.item(0)->isSelected());
    QCOMPARE(dialog._pageStack.currentWidget(), &dialog._generalPage);
    // The keys of this map are also the section names in the JSON document.
    QCOMPARE(dialog._pages.value("general"), &dialog._generalPage);
    QCOMPARE(dialog._pages.value("mapEditor"), &dialog._mapEditorPage);
    QVERIFY(dialog._snapshot.isNull());
    QCOMPARE(boxButton(&dialog, QDialogButtonBox::AcceptRole)->text(), QString("Save"));
    QCOMPARE(boxButton(&dialog, QDialogButtonBox::RejectRole)->text(), QString("Cancel"));
    QCOMPARE(dialog._mapEditorPage._gridSize.minimum(), 8);
    QCOMPARE(dialog._mapEditorPage._gridSize.maximum(), 256);
    QCOMPARE(dialog._mapEditorPage._gridSize.singleStep(), 8);
    QCOMPARE(dialog._mapEditorPage._defaultZoom.minimum(), 1);
    QCOMPARE(dialog._mapEditorPage._defaultZoom.maximum(), 8);
    QCOMPARE(dialog._generalPage._updateInterval.count(), 3);
    // The combo box shows "Weekly" while the JSON value is "weekly", so the saved value is not
    // simply the visible text.
    QCOMPARE(dialog._generalPage._updateInterval.currentText(), QString("Weekly"));
}

void TestPreferencesDialog::pageListChangesPage()
{
    PreferencesDialog dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    clickPage(dialog, 1);
    QCOMPARE(dialog._pageStack.currentWidget(), &dialog._mapEditorPage);
    QVERIFY(dialog._mapEditorPage.isVisible());
    clickPage(dialog, 0);
    QCOMPARE(dialog._pageStack.currentWidget(), &dialog._generalPage);
    // With nothing selected the shown page stays.
    dialog._pageList.clearSelection();
    QCOMPARE(dialog._pageStack.currentWidget(), &dialog._generalPage);
    dialog.reject();
}

void TestPreferencesDialog::firstWriteHoldsElevenDefaults()
{
    PreferencesDialog dialog(nullptr);
    const QJsonObject expected { { "general", DefaultGeneral }, { "mapEditor", DefaultMapEditor } };
    QCOMPARE(dialog.toJson().object(), expected);

    AppState state;
    QFile::remove(state.preferencesFilePath());
    QVERIFY(state.savePreferences(dialog.toJson()));
    const QJsonObject written = state.readPreferences().object();
    QCOMPARE(written, expected);
    QCOMPARE(written.value("general").toObject().size() + written.value("mapEditor").toObject().size(), 11);

    // A second dialog reads the file back to the same state.
    PreferencesDialog second(nullptr);
    // A new dialog already holds the defaults, so the second one is moved away from them first.
    // Otherwise a fromJson() that did nothing would pass as well.
    second._generalPage.load(OtherGeneral);
    second._mapEditorPage.load(OtherMapEditor);
    second.fromJson(state.readPreferences());
    QCOMPARE(second.toJson().object(), expected);
}

void TestPreferencesDialog::generalFallbacks_data()
{
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QJsonObject>("expected");
    QTest::newRow("empty") << QJsonObject() << DefaultGeneral;
    QTest::newRow("all set") << OtherGeneral << OtherGeneral;
    QTest::newRow("daily") << QJsonObject { { "updateInterval", "daily" } }
                           << merged(DefaultGeneral, { { "updateInterval", "daily" } });
    // Interval names must match exactly, case included: both "fortnightly" and "Monthly" end up as
    // "weekly", not as the "monthly" that was loaded before.
    QTest::newRow("unknown interval")
        << QJsonObject { { "updateInterval", "fortnightly" } } << DefaultGeneral;
    QTest::newRow("interval in capitals")
        << QJsonObject { { "updateInterval", "Monthly" } } << DefaultGeneral;
    // Values of the wrong type are not converted. The text "false" and the number 0 both leave
    // their settings at the default true.
    QTest::newRow("wrong types") << QJsonObject { { "backupOnSave", "false" },
                                                  { "versionCheckEnabled", 0 },
                                                  { "updateInterval", 3 },
                                                  { "skippedVersion", 1 },
                                                  { "lastUpdateCheck", QJsonArray { "2026-01-01" } } }
                                 << DefaultGeneral;
    QTest::newRow("some set") << QJsonObject { { "backupOnSave", false }, { "skippedVersion", "0.9" } }
                              << merged(DefaultGeneral,
                                        { { "backupOnSave", false }, { "skippedVersion", "0.9" } });
}

void TestPreferencesDialog::generalFallbacks()
{
    QFETCH(QJsonObject, settings);
    QFETCH(QJsonObject, expected);
    GeneralPage page(nullptr);
    page.load(OtherGeneral); // fallbacks go to the built-in defaults, not to these
    page.load(settings);
    QCOMPARE(page.save(), expected);
    // The interval can be chosen only while version checks are on, and this must also hold when
    // the setting arrives through load() and not by a click.
    QCOMPARE(page._updateInterval.isEnabled(), expected.value("versionCheckEnabled").toBool());
    // The store read at start-up, with no dialog, takes the same values.
    Preferences store;
    store.fromJson(QJsonDocument(QJsonObject { { "general", OtherGeneral } }));
    // Wrapping the settings under "general" keeps the document non-empty even for the row without
    // keys. An entirely empty document would be ignored and leave OtherGeneral in place.
    store.fromJson(QJsonDocument(QJsonObject { { "general", settings } }));
    QCOMPARE(store.toJson().object().value("general").toObject(), expected);
}

void TestPreferencesDialog::mapEditorFallbacks_data()
{
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QJsonObject>("expected");
    // Missing keys keep the values loaded before, so the expected object is OtherMapEditor and not
    // the defaults as on the General page.
    QTest::newRow("empty keeps current") << QJsonObject() << OtherMapEditor;
    QTest::newRow("all set") << DefaultMapEditor << DefaultMapEditor;
    // Numbers out of range go to the nearest limit: a grid size of 300 becomes 256 and 2 becomes
    // 8, a zoom of 0 becomes 1 and 9 becomes 8. The step of 8 does not round loaded values, so 12
    // stays 12.
    QTest::newRow("gridSize 300") << QJsonObject { { "gridSize", 300 } }
                                  << merged(OtherMapEditor, { { "gridSize", 256 } });
    QTest::newRow("gridSize between steps")
        << QJsonObject { { "gridSize", 12 } } << merged(OtherMapEditor, { { "gridSize", 12 } });
    QTest::newRow("gridSize 2") << QJsonObject { { "gridSize", 2 } }
                                << merged(OtherMapEditor, { { "gridSize", 8 } });
    QTest::newRow("defaultZoom 0") << QJsonObject { { "defaultZoom", 0 } }
                                   << merged(OtherMapEditor, { { "defaultZoom", 1 } });
    QTest::newRow("defaultZoom 9") << QJsonObject { { "defaultZoom", 9 } }
                                   << merged(OtherMapEditor, { { "defaultZoom", 8 } });
    // A zoom of 2.5 is a number but not a whole one, and it is treated like a wrong type: the zoom
    // stays 7.
    QTest::newRow("wrong types") << QJsonObject {
        { "checkerBoard", 1 },  { "overlayGrid", "true" }, { "gridSize", "16" },
        { "defaultZoom", 2.5 }, { "gridColour1", 255 },    { "gridColour2", QJsonValue::Null }
    } << OtherMapEditor;
    // Colours are saved as lower-case #rrggbb whatever form they came in, so "red" becomes
    // "#ff0000". A name that gives no valid colour, the empty one included, keeps the current
    // colour.
    QTest::newRow("colour names") << QJsonObject { { "gridColour1", "#ABCDEF" }, { "gridColour2", "red" } }
                                  << merged(OtherMapEditor,
                                            { { "gridColour1", "#abcdef" }, { "gridColour2", "#ff0000" } });
    QTest::newRow("no colour name") << QJsonObject { { "gridColour1", "nonsense" }, { "gridColour2", "" } }
                                    << OtherMapEditor;
}

void TestPreferencesDialog::mapEditorFallbacks()
{
    QFETCH(QJsonObject, settings);
    QFETCH(QJsonObject, expected);
    MapEditorPage page;
    page.load(OtherMapEditor); // fallbacks keep these current values
    page.load(settings);
    QCOMPARE(page.save(), expected);
    Preferences store;
    store.fromJson(QJsonDocument(QJsonObject { { "mapEditor", OtherMapEditor } }));
    store.fromJson(QJsonDocument(QJsonObject { { "mapEditor", settings } }));
    QCOMPARE(store.toJson().object().value("mapEditor").toObject(), expected);
    // The swatch is a picture apart from the stored colour, so it is checked as well. The point
    // (24, 8) is the middle of the 48 by 16 icon, clear of the outline.
    QCOMPARE(swatchImage(page._gridColourButton1).pixelColor(24, 8),
             QColor(expected.value("gridColour1").toString()));
    QCOMPARE(swatchImage(page._gridColourButton2).pixelColor(24, 8),
             QColor(expected.value("gridColour2").toString()));
}

void TestPreferencesDialog::documentFallbacks()
{
    PreferencesDialog dialog(nullptr);
    const QJsonObject changed { { "general", OtherGeneral }, { "mapEditor", OtherMapEditor } };
    dialog.fromJson(QJsonDocument(changed));
    QCOMPARE(dialog.toJson().object(), changed);

    // Null and empty documents change nothing.
    dialog.fromJson(QJsonDocument());
    // Text that does not parse yields a null document, which is also what readPreferences()
    // returns for such a file, so an unreadable file leaves the settings as they were.
    dialog.fromJson(QJsonDocument::fromJson("{ not json"));
    QCOMPARE(dialog.toJson().object(), changed);

    // A missing page key: the General page takes its defaults, the Map
    // Editor page keeps what it holds; so does a page that is no object.
    dialog.fromJson(QJsonDocument(QJsonObject { { "mapEditor", "wrong" } }));
    QCOMPARE(dialog.toJson().object(),
             (QJsonObject { { "general", DefaultGeneral }, { "mapEditor", OtherMapEditor } }));

    // The store follows the same rules.
    Preferences store;
    // A new store and a new dialog must give the same document, so that the settings in force do
    // not depend on whether a dialog has been made.
    QCOMPARE(store.toJson(), PreferencesDialog(nullptr).toJson());
    store.fromJson(QJsonDocument(changed));
    QCOMPARE(store.toJson().object(), changed);
    store.fromJson(QJsonDocument());
    store.fromJson(QJsonDocument::fromJson("{ not json"));
    QCOMPARE(store.toJson().object(), changed);
    store.fromJson(QJsonDocument(QJsonObject { { "mapEditor", "wrong" } }));
    QCOMPARE(store.toJson().object(),
             (QJsonObject { { "general", DefaultGeneral }, { "mapEditor", OtherMapEditor } }));
}

void TestPreferencesDialog::swatchShowsColourWithOutline()
{
    MapEditorPage page;
    const QColor colour(200, 10, 90);
    page.setFirstGridColour(colour);
    const QImage swatch = swatchImage(page._gridColourButton1);
    QCOMPARE(swatch.size(), QSize(48, 16));
    const QColor mid = page.palette().color(QPalette::Mid);
    // If the two colours were equal, the checks below could not tell the outline from the fill.
    QVERIFY(mid != colour);
    for (const QPoint& edge :
         { QPoint(0, 0), QPoint(47, 0), QPoint(0, 15), QPoint(47, 15), QPoint(20, 0), QPoint(47, 8) })
        QCOMPARE(swatch.pixelColor(edge).rgba(), mid.rgba());
    // The points (1, 1) and (46, 14) are opposite corners of the fill, which puts the outline at
    // one pixel and the fill at 46 by 14.
    for (const QPoint& inside : { QPoint(1, 1), QPoint(46, 14), QPoint(24, 8) })
        QCOMPARE(swatch.pixelColor(inside).rgba(), colour.rgba());
    QCOMPARE(page._gridColourButton1.iconSize(), QSize(48, 16));
}

void TestPreferencesDialog::closingRestoresShownState_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel button") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("window closed") << 2;
}

void TestPreferencesDialog::closingRestoresShownState()
{
    QFETCH(int, how);
    PreferencesDialog dialog(nullptr);
    MapEditorPage& page = dialog._mapEditorPage;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // This is taken after the show and before the first edit, so it matches what the snapshot of
    // the dialog has to hold.
    const QJsonDocument shown = dialog.toJson();
    clickPage(dialog, 1);
    pickColour(page, page._gridColourButton1, QColor(10, 200, 30));
    pickColour(page, page._gridColourButton2, QColor(1, 2, 3));
    QCOMPARE(page._gridColour1, QColor(10, 200, 30));
    QCOMPARE(swatchImage(page._gridColourButton1).pixelColor(24, 8), QColor(10, 200, 30));
    QCOMPARE(page._gridColour2, QColor(1, 2, 3));
    clickCheckBox(page._overlayGrid);
    QVERIFY(!page._overlayGrid.isChecked());
    // A value the update check stores while the dialog is open goes back too.
    dialog._generalPage._lastUpdateCheck = "2026-12-14";

    // QDialog turns both Escape and close() into reject(), so the three ways should end with the
    // same result and the same restored values.
    if (how == 0)
        QTest::mouseClick(boxButton(&dialog, QDialogButtonBox::RejectRole), Qt::LeftButton);
    else if (how == 1)
        QTest::keyClick(&dialog, Qt::Key_Escape);
    else
        dialog.close();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.toJson(), shown);
    // The defaults #404040 and #505050 are 64 and 80 in each channel. The swatches are checked on
    // their own because toJson() does not cover the icons, which have to be redrawn when the
    // colours go back.
    QCOMPARE(page._gridColour1, QColor(64, 64, 64));
    QCOMPARE(swatchImage(page._gridColourButton1).pixelColor(24, 8), QColor(64, 64, 64));
    QCOMPARE(swatchImage(page._gridColourButton2).pixelColor(24, 8), QColor(80, 80, 80));
    QVERIFY(dialog._snapshot.isNull());
}

void TestPreferencesDialog::saveKeepsChangesWithoutWriting()
{
    AppState state;
    // Save only closes the dialog and keeps the values in its pages; a caller writes them by
    // passing toJson() to savePreferences(). The file is removed first so that its absence at the
    // end proves nothing was written.
    QFile::remove(state.preferencesFilePath());
    PreferencesDialog dialog(nullptr);
    MapEditorPage& page = dialog._mapEditorPage;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    clickPage(dialog, 1);
    pickColour(page, page._gridColourButton1, QColor(10, 200, 30));
    QTest::mouseClick(boxButton(&dialog, QDialogButtonBox::AcceptRole), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(page._gridColour1, QColor(10, 200, 30));
    QCOMPARE(swatchImage(page._gridColourButton1).pixelColor(24, 8), QColor(10, 200, 30));
    QVERIFY(!QFile::exists(state.preferencesFilePath()));
}

void TestPreferencesDialog::everyShowTakesFreshCopy()
{
    PreferencesDialog dialog(nullptr);
    GeneralPage& page = dialog._generalPage;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The box goes from true to false and is saved, then back to true in the second showing.
    // Escape must now give false; a snapshot kept from the first showing would give true.
    clickCheckBox(page._backupOnSave);
    QTest::mouseClick(boxButton(&dialog, QDialogButtonBox::AcceptRole), Qt::LeftButton);
    QVERIFY(!page._backupOnSave.isChecked());

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    clickCheckBox(page._backupOnSave);
    QVERIFY(page._backupOnSave.isChecked());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // Back to what the second showing found, not to the first.
    QVERIFY(!page._backupOnSave.isChecked());
}

void TestPreferencesDialog::frequencyFollowsCheckBox()
{
    PreferencesDialog dialog(nullptr);
    GeneralPage& page = dialog._generalPage;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(page._updateInterval.isEnabled());
    clickCheckBox(page._versionCheck);
    QVERIFY(!page._versionCheck.isChecked());
    QVERIFY(!page._updateInterval.isEnabled());
    clickCheckBox(page._versionCheck);
    QVERIFY(page._updateInterval.isEnabled());
    dialog.reject();

    page.load(QJsonObject { { "versionCheckEnabled", false } });
    QVERIFY(!page._updateInterval.isEnabled());
    // An empty object puts the General page back to its defaults, which turns version checks on
    // again and with them the interval box.
    page.load(QJsonObject());
    QVERIFY(page._updateInterval.isEnabled());
}

void TestPreferencesDialog::colourPickerIndexes()
{
    MapEditorPage page;
    // The indexes start at 1, and the dialog opens on the current colour of the chosen button: 80
    // in each channel is the second default, #505050.
    page.showColourPicker(2);
    QVERIFY(page.colourDialog().isVisible());
    QCOMPARE(page.colourDialog().currentColor(), QColor(80, 80, 80));
    page.colourDialog().setCurrentColor(QColor(5, 6, 7));
    page.colourDialog().accept();
    QCOMPARE(page._gridColour2, QColor(5, 6, 7));
    QCOMPARE(page._gridColour1, QColor(64, 64, 64));

    // Any other index opens nothing and forgets the last pick.
    page.showColourPicker(3);
    QVERIFY(!page.colourDialog().isVisible());
    page.colourDialog().setCurrentColor(QColor(9, 9, 9));
    // Accepting still reports a colour while the dialog is hidden, so this would overwrite the
    // second colour if index 2 from the earlier call were still remembered.
    page.colourDialog().accept();
    QCOMPARE(page._gridColour2, QColor(5, 6, 7));
    QCOMPARE(page._gridColour1, QColor(64, 64, 64));

    page.showColourPicker(1);
    QCOMPARE(page.colourDialog().currentColor(), QColor(64, 64, 64));
    page.colourDialog().setCurrentColor(QColor(11, 12, 13));
    page.colourDialog().accept();
    QCOMPARE(page._gridColour1, QColor(11, 12, 13));
    QCOMPARE(page._gridColour2, QColor(5, 6, 7));
}

QUORVANE_SHELL_TEST_MAIN(TestPreferencesDialog)
#include "tst_preferencesdialog.moc"
