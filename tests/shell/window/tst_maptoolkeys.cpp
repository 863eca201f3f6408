// The map tool keys in a real map view of the main window, as in the other
// editors: after a click into the grid or on a tool button, each key sent
// to whatever holds the focus changes the tool. The map is opened from a
// saved project through the document controller, or made through the New
// Map dialog, once or after another map made the same way.
#include <QTemporaryDir>

#include "mapeditor/view.h"
#include "model/map.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/tileset.h"
#include "shell/mainwindow.h"
#include "shell/support/maptoolkeys.h"
#include "shell/support/quietconfig.h"
#include "shell/support/shelltestsupport.h"
#include "storage/projectstore.h"

class TestMapToolKeys : public QObject
{
    Q_OBJECT

private slots:
    void init() { ShellTest::writeQuietPreferences(); }
    void keysAfterAClick_data();
    void keysAfterAClick();
};

void TestMapToolKeys::keysAfterAClick_data()
{
    QTest::addColumn<int>("dialogMaps"); // maps made through New Map; none: opened from the file
    QTest::newRow("opened from the project") << 0;
    QTest::newRow("made through New Map") << 1;
    QTest::newRow("the second made through New Map") << 2;
}

void TestMapToolKeys::keysAfterAClick()
{
    QFETCH(int, dialogMaps);
    QTemporaryDir folder;
    const QString path = folder.filePath("keys.quorvane");
    QUuid saved;
    {
        ProjectStore store;
        Project* project = store.createProject("Keys");
        QVERIFY(project);
        TileSet* tiles = project->createTileSet(
            "tiles", project->createPalette(CreateAction::DefaultPalette, "colours")->id(), 16);
        saved = project->createMap("Level", tiles->id(), QSize(40, 32))->id();
        store.setFilePath(path);
        QVERIFY(store.save(false));
    }

    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    FileMenu& file = window._menuBar.fileMenu();
    file.openDialog().selectFile(path);
    QVERIFY(QMetaObject::invokeMethod(&file.openDialog(), "accept"));
    QVERIFY(window._projects.project());

    MapEditor::View* view = nullptr;
    if (dialogMaps == 0) {
        window._documents.setActiveMap(saved);
        view = qobject_cast<MapEditor::View*>(window._tabs.currentWidget());
        QVERIFY(view);
        QTRY_VERIFY(view->_mapGrid.isVisible());
    }
    for (int made = 1; made <= dialogMaps; ++made) {
        newMapThroughTheDialog(window, QStringLiteral("Made %1").arg(made), &view);
        if (QTest::currentTestFailed())
            return;
    }
    checkMapToolKeys(*view);
}

QUORVANE_SHELL_TEST_MAIN(TestMapToolKeys)
#include "tst_maptoolkeys.moc"
