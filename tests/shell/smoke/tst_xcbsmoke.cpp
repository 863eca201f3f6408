// The program's window on a real window system: run by the test script under
// Xvfb with the xcb platform (and offscreen with the other tests). It starts
// the window as the program does, opens a saved project through the File
// menu and quits through File > Quit; a tool key reaches the tile editor
// dock after a click into its canvas, the map tool keys a map made through
// the New Map dialog, and the map's Delete and Escape a placed sprite just
// clicked, whose property panel opens beside it.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdlib>
#include <xcb/xcb.h>

#include "mapeditor/view.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "shell/applicationidentity.h"
#include "shell/mainwindow.h"
#include "shell/support/maptoolkeys.h"
#include "shell/support/quietconfig.h"
#include "shell/support/shelltestsupport.h"
#include "shell/support/windowinput.h"
#include "storage/projectstore.h"
#include "widgets/toolpalette.h"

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

    // The window that holds the keyboard as the X server itself has it; it
    // answers after every focus event the server sent before, so once Qt's
    // focus window is this one, no change of focus is still on its way.
    static WId serverFocus()
    {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11)
            return 0;
        xcb_connection_t* connection = x11->connection();
        xcb_get_input_focus_reply_t* reply
            = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        const WId focus = reply ? reply->focus : 0;
        std::free(reply);
        return focus;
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

    void keysAfterAClickOnAPlacedSprite_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<int>("spritesLeft");
        QTest::newRow("Delete") << Qt::Key_Delete << 0;
        QTest::newRow("Backspace") << Qt::Key_Backspace << 0;
        QTest::newRow("Escape closes the panel") << Qt::Key_Escape << 1;
    }

    // A click on a placed sprite with the Place Sprite tool opens its
    // property panel beside it and leaves the keyboard with the map: the key
    // goes to whatever holds the focus once the window system has settled,
    // as a person's would.
    void keysAfterAClickOnAPlacedSprite()
    {
        QFETCH(Qt::Key, key);
        QFETCH(int, spritesLeft);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("The offscreen platform activates every window it shows, the panel too.");
        ShellTest::writeQuietPreferences();
        MainWindow window;
        window._projects._askSaveChanges = [](const QString&) {
            return ProjectController::Discard;
        };
        QVERIFY(QTest::qWaitForWindowExposed(&window, 10000));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, 10000));
        emit window._menuBar.fileMenu().newProject("Sprites");
        Project* project = window._projects.project();
        QVERIFY(project);
        const QUuid colours = project->createPalette(CreateAction::DefaultPalette, "colours")->id();
        project->createTileSet("tiles", colours, 16);
        SpriteBank* bank = project->createSpriteBank(Quorvane::FourBit, "bank", colours);
        while (bank->spriteCount() < 1)
            bank->addSprite();
        MapEditor::View* view = nullptr;
        newMapThroughTheDialog(window, "Level", &view);
        if (QTest::currentTestFailed())
            return;
        WindowInput::placeSprite(window, "bank", 0, QPoint(8, 8));
        if (QTest::currentTestFailed())
            return;

        MapEditor::MapGrid& grid = view->_mapGrid;
        QCOMPARE(grid.mode(), Quorvane::Ui::PlaceSprite);
        const QPoint on = grid.metrics().mapPixelToWidget(QPoint(12, 12));
        QTest::mouseMove(&grid, on);
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, on);
        MapEditor::SpritePropertiesPopover& panel = view->spritePopover();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, 10000));
        const WId focus = serverFocus();
        QTRY_VERIFY_WITH_TIMEOUT(
            QGuiApplication::focusWindow() && QGuiApplication::focusWindow()->winId() == focus, 10000);
        QWidget* typedInto = QApplication::focusWidget();
        QVERIFY(typedInto);

        QTest::keyClick(typedInto, key);
        QTRY_COMPARE_WITH_TIMEOUT(view->_map->sprites().size(), qsizetype(spritesLeft), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!panel.isVisible(), 10000);
        QVERIFY2(typedInto == view || view->isAncestorOf(typedInto), typedInto->metaObject()->className());
        QCOMPARE(grid.mode(), Quorvane::Ui::PlaceSprite);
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
