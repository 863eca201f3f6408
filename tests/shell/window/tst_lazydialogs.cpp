// The main window builds its Preferences and update dialogs the first time
// they are needed: what they would hold must work without them.
#include "common/hangdeadline.h"
#include "common/testfiles.h"
#include "mapeditor/view.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/tileset.h"
#include "shell/mainwindow.h"
#include "shell/support/feedserver.h"
#include "shell/support/quietconfig.h"
#include "shell/support/shelltestsupport.h"
#include "shell/support/windowinput.h"
#include "shell/update/feedaddress.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

namespace {

using ShellTest::configFolder;

QString preferencesPath()
{
    return QDir(configFolder()).filePath("preferences.json");
}

// Settings away from every default, the update check off.
const QJsonObject Stored { { "general", QJsonObject { { "backupOnSave", false }, { "versionCheckEnabled", false } } },
                           { "mapEditor", QJsonObject { { "overlayGrid", false },
                                                        { "gridSize", 32 },
                                                        { "defaultZoom", 2 },
                                                        { "gridColour1", "#102030" } } } };

void writeStored()
{
    QVERIFY(writeBytes(preferencesPath(), QJsonDocument(Stored).toJson()));
}

QJsonObject savedMapEditor()
{
    return QJsonDocument::fromJson(fileBytes(preferencesPath())).object().value("mapEditor").toObject();
}

// A new project with a map, opened in a tab; its view.
MapEditor::View* openMap(MainWindow& window, const QString& name)
{
    Project* project = window._projects.project();
    if (!project) {
        window._projects.newProject("game");
        project = window._projects.project();
    }
    TileSet* tiles = project->createTileSet(
        "tiles", project->createPalette(CreateAction::DefaultPalette, "colours")->id(), 16);
    const QUuid id = project->createMap(name, tiles->id(), QSize(8, 8))->id();
    window._documents.setActiveMap(id);
    return qobject_cast<MapEditor::View*>(window._tabs.currentWidget());
}

// Toggles a check box from the keyboard, as a user can.
void toggle(QCheckBox& box)
{
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Space);
}

// File > Preferences, as the user opens it.
PreferencesDialog* openPreferences(MainWindow& window)
{
    window._menuBar.fileMenu().preferencesAction()->trigger();
    auto* dialog = window.findChild<PreferencesDialog*>();
    if (dialog && !QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    return dialog;
}

} // namespace

class TestLazyDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init() { ShellTest::freshQuietConfig(); }

    void storedSettingsApplyBeforeTheDialogExists()
    {
        writeStored();
        MainWindow window;
        QVERIFY(!window._preferencesDialog.isBuilt());
        QVERIFY(!window.findChild<PreferencesDialog*>());
        QVERIFY(!window._projects._backupOnSave());

        MapEditor::View* view = openMap(window, "level");
        QVERIFY(view);
        QCOMPARE(view->_mapGrid.metrics().baseCellSize, 32);
        QCOMPARE(view->_mapGrid.metrics().zoom, 2);
        QVERIFY(!view->_mapGrid.gridVisible());
        QVERIFY(!window._preferencesDialog.isBuilt());
    }

    void dialogShowsTheStoredSettingsAndSavesInto()
    {
        writeStored();
        MainWindow window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PreferencesDialog* dialog = openPreferences(window);
        QVERIFY(dialog);
        QVERIFY(window._preferencesDialog.isBuilt());
        QVERIFY(!dialog->_generalPage._backupOnSave.isChecked());
        QVERIFY(!dialog->_generalPage._versionCheck.isChecked());
        QVERIFY(!dialog->_mapEditorPage._overlayGrid.isChecked());
        QCOMPARE(dialog->_mapEditorPage._gridSize.value(), 32);
        QCOMPARE(dialog->_mapEditorPage._defaultZoom.value(), 2);
        QCOMPARE(dialog->_mapEditorPage._gridColour1, QColor("#102030"));

        // Save hands the store what was set: the next map view takes it.
        dialog->_pageList.setCurrentRow(1);
        toggle(dialog->_mapEditorPage._overlayGrid);
        QTest::mouseClick(WindowInput::button(dialog, "Save"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(window._preferences.mapEditor.overlayGrid);
        MapEditor::View* view = openMap(window, "first");
        QVERIFY(view);
        QVERIFY(view->_mapGrid.gridVisible());
        QCOMPARE(view->_mapGrid.metrics().baseCellSize, 32);

        // Cancel leaves the store as it was.
        QVERIFY(openPreferences(window) == dialog);
        dialog->_mapEditorPage._gridSize.setValue(64);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(window._preferences.mapEditor.gridSize, 32);

        // The next showing shows the store again, not what Cancel dropped.
        window._preferences.mapEditor.defaultZoom = 5;
        QVERIFY(openPreferences(window) == dialog);
        QCOMPARE(dialog->_mapEditorPage._defaultZoom.value(), 5);
        QCOMPARE(dialog->_mapEditorPage._gridSize.value(), 32);
        dialog->reject();

        window._projects._askSaveChanges = [](const QString&) {
            return ProjectController::Discard;
        };
        window.close();
        QCOMPARE(savedMapEditor().value("overlayGrid"), QJsonValue(true));
        QCOMPARE(savedMapEditor().value("defaultZoom"), QJsonValue(5));
    }

    // The update check writes its records into the store while the dialog
    // may be open; Save must not put back what the dialog found.
    void saveKeepsWhatTheUpdateCheckStored()
    {
        MainWindow window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window._preferences.general.lastUpdateCheck = "2026-12-01";
        PreferencesDialog* dialog = openPreferences(window);
        QVERIFY(dialog);
        window._preferences.general.lastUpdateCheck = "2026-12-14";
        window._preferences.general.skippedVersion = "0.8.0.0";
        toggle(dialog->_generalPage._backupOnSave);
        QTest::mouseClick(WindowInput::button(dialog, "Save"), Qt::LeftButton);
        QVERIFY(!window._preferences.general.backupOnSave);
        QCOMPARE(window._preferences.general.lastUpdateCheck, QString("2026-12-14"));
        QCOMPARE(window._preferences.general.skippedVersion, QString("0.8.0.0"));
    }

    // The update dialog is built when an update is found, and its "Skip This
    // Version" reaches the store.
    void updateDialogBuiltWhenAnUpdateIsFound()
    {
        QFile::remove(preferencesPath());
        FeedServer server;
        QVERIFY(server.listen());
        server.setAnswers({ FeedServer::json(R"({"tools": {"quorvane": {"latest": "0.8.0.0", "channel": "stable", "released": "2026-11-01"}}})") });
        qputenv(Update::FeedOverrideVariable, server.url().toString().toUtf8());
        {
            MainWindow window;
            QVERIFY(!window._updateDialog.isBuilt());
            QTRY_VERIFY_WITH_TIMEOUT(window._updateDialog.isBuilt() && window._updateDialog.get().isVisible(),
                                     HangDeadline::Milliseconds);
            UpdateDialog& dialog = window._updateDialog.get();
            QCOMPARE(dialog._heading.text(), QString("Quorvane 0.8.0.0 is available"));
            QTest::mouseClick(&dialog._skipButton, Qt::LeftButton);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(window._preferences.general.skippedVersion, QString("0.8.0.0"));
        }
        qunsetenv(Update::FeedOverrideVariable);
    }
};

QUORVANE_SHELL_TEST_MAIN(TestLazyDialogs)
#include "tst_lazydialogs.moc"
