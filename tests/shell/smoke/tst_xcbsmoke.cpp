// The program's window on a real window system: run by the test script under
// Xvfb with the xcb platform (and offscreen with the other tests). It starts
// the window as the program does, opens a saved project through the File
// menu and quits through File > Quit; a tool key reaches the tile editor
// dock after a click into its canvas, and the map tool keys a map made
// through the New Map dialog.
#include "model/project.h"
#include "shell/applicationidentity.h"
#include "shell/mainwindow.h"
#include "shell/support/maptoolkeys.h"
#include "shell/support/quietconfig.h"
#include "shell/support/shelltestsupport.h"
#include "storage/projectstore.h"
#include "widgets/toolpalette.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

class TestXcbSmoke : public QObject
{
    Q_OBJECT

private:
    QString configFile(const QString& name) const
    {
        return QDir::home().filePath(".config/quorvane/" + name);
    }

    // A project saved to disk by the store alone.
    static bool saveProject(const QString& path)
    {
        ProjectStore store;
        Project* project = store.createProject("Smoke");
        if (!project)
            return false;
        project->createTileSet("tiles",
                               project->createPalette(CreateAction::DefaultPalette, "colours")->id());
        store.setFilePath(path);
        return store.save(false);
    }

private slots:
    void openAndQuitThroughTheFileMenu()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("smoke.quorvane");
        QVERIFY(saveProject(path));
        ShellTest::writeQuietPreferences();

        auto* window = new MainWindow;
        QVERIFY(QTest::qWaitForWindowExposed(window, 10000));
        int closing = 0;
        QObject::connect(&window->_projects, &ProjectController::projectClosing, [&closing] { ++closing; });

        FileMenu& file = window->_menuBar.fileMenu();
        file.openDialog().selectFile(path);
        QVERIFY(QMetaObject::invokeMethod(&file.openDialog(), "accept"));
        QVERIFY(window->_projects.project());
        QCOMPARE(window->windowTitle(), QString("Quorvane - Smoke"));

        file.quitAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
        const QJsonObject state = QJsonDocument::fromJson(fileBytes(configFile("state.json"))).object();
        QCOMPARE(state.value("recent").toArray().first().toString(), path);
        QVERIFY(!state.value("windowGeometry").toString().isEmpty());
        QVERIFY(QJsonDocument::fromJson(fileBytes(configFile("preferences.json"))).isObject());
        QCOMPARE(closing, 0);

        delete window;
        QCOMPARE(closing, 1);
    }

    // The window system's own focus: a click into the tile editor's canvas,
    // then the key to whatever holds the focus.
    void toolKeyAfterAClickInTheTileDock()
    {
        ShellTest::writeQuietPreferences();
        MainWindow window;
        window._projects._askSaveChanges = [](const QString&) {
            return ProjectController::Discard;
        };
        QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
        emit window._menuBar.fileMenu().newProject("Keys");
        Project* project = window._projects.project();
        QVERIFY(project);
        const QPointer<TileSet> tiles = project->createTileSet(
            "tiles", project->createPalette(CreateAction::DefaultPalette, "colours")->id(), 16);
        window._documents.setActiveTileSet(tiles->id());
        TileWindow& dock = window._tileWindow;
        dock.raise();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, 10000));
        QTRY_VERIFY_WITH_TIMEOUT(dock.canvas()->isVisible(), 10000);

        QTest::mouseClick(dock.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() != nullptr, 10000);
        QAction* grid = dock.toolPalette()->action(Quorvane::Ui::Grid);
        QAction* fill = dock.toolPalette()->action(Quorvane::Ui::Fill);
        QVERIFY(grid->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_G);
        QTRY_VERIFY_WITH_TIMEOUT(!grid->isChecked(), 10000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F);
        QTRY_VERIFY_WITH_TIMEOUT(fill->isChecked(), 10000);
    }

    // The window system's own activation and focus around a dialog: the
    // map made through New Map takes the map tool keys after a click into
    // its grid or on a tool button.
    void mapToolKeysAfterTheNewMapDialog()
    {
        ShellTest::writeQuietPreferences();
        MainWindow window;
        window._projects._askSaveChanges = [](const QString&) {
            return ProjectController::Discard;
        };
        QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, 10000));
        emit window._menuBar.fileMenu().newProject("Keys");
        Project* project = window._projects.project();
        QVERIFY(project);
        project->createTileSet("tiles", project->createPalette(CreateAction::DefaultPalette, "colours")->id(),
                               16);
        MapEditor::View* view = nullptr;
        newMapThroughTheDialog(window, "Level", &view);
        if (QTest::currentTestFailed())
            return;
        checkMapToolKeys(*view);
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    ApplicationIdentity::apply();
    QApplication app(argc, argv);
    QApplication::setStyle("Fusion");
    TestXcbSmoke test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_xcbsmoke.moc"
