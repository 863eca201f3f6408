/*
 * Drives a real MainWindow through its menus, docks and map view, then checks the window, the
 * project model and the files it leaves in the config folder. The window shows itself and reads
 * its stored files while it is built, so a test that needs stored state writes the file first.
 * Menu signals are mostly emitted directly, standing in for the dialogs that would send them, and
 * the save questions are replaced by lambdas so that no modal dialog holds up a run. What the
 * window puts off until its first picture is waited for through its exposure.
 */
#include "common/hangdeadline.h"
#include "common/picturefixture.h"
#include "common/testfiles.h"
#include "mapeditor/view.h"
#include "model/map.h"
#include "model/nximage.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/documents/documenttype.h"
#include "shell/mainwindow.h"
#include "shell/project/projecttree.h"
#include "shell/project/treeinput.h"
#include "shell/support/feedserver.h"
#include "shell/support/quietconfig.h"
#include "shell/support/shelltestsupport.h"
#include "shell/update/feedaddress.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

namespace {

using ShellTest::configFolder;

// Tests write this file before they build a window, to have it restored, or read it after a close,
// to see what was saved.
QString statePath()
{
    return QDir(configFolder()).filePath("state.json");
}

// Searches the whole widget tree below the dialog, not just its direct children. The texts keep
// their markup, so a heading comes back as "<h2>Warning!</h2>".
QStringList dialogTexts(QWidget* dialog)
{
    QStringList texts;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// Whether the window's first exposure has been delivered: the event the
// window starts its deferred work from once it is painted. Watched from
// before it comes, or already past.
class FirstExposure : public QObject
{
public:
    // The window is not owned and must outlive this object. Qt drops the event filter by itself
    // when this object is destroyed.
    explicit FirstExposure(QWindow* window)
        : _window(window)
        , _seen(window->isExposed())
    {
        // No events are delivered between reading isExposed() above and this call, so an exposure
        // is either already seen or still to come through the filter.
        window->installEventFilter(this);
    }

    // Stays true once set, even if the window is hidden or covered later.
    bool seen() const { return _seen; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An expose event also comes when a window stops being exposed, so the event alone is not
        // enough.
        if (watched == _window && event->type() == QEvent::Expose && _window->isExposed())
            _seen = true;
        // Only listens: returning true would keep the event from the window, and its deferred work
        // would not start.
        return false;
    }

private:
    QWindow* _window;
    bool _seen;
};

// Null when no tab is open or the current tab is no map view, so callers check it before use.
MapEditor::View* currentMapView(MainWindow& window)
{
    return qobject_cast<MapEditor::View*>(window._tabs.currentWidget());
}

} // namespace

// Each test builds its own window, on the stack except where the deletion itself is tested.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test and every data row, so it comes ahead of any window that
    // would read the config folder.
    void init()
    {
        ShellTest::freshQuietConfig();
    }

    void startsReadyForANewProject()
    {
        // There is no call of show() here: the constructor does it, and the next line holds it to
        // that.
        MainWindow window;
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowTitle(), QString("Quorvane"));
        QCOMPARE(window.size(), QSize(1024, 768));
        // These act on a map, a tile or a sprite, so they stay disabled while no project is open.
        QVERIFY(!window._mapToolBar.isEnabled());
        QVERIFY(!window._menuBar.tileMenu().isEnabled());
        QVERIFY(!window._menuBar.spriteMenu().isEnabled());
        QVERIFY(!window._menuBar.viewMenu().scratchAction()->isEnabled());
        QVERIFY(window._menuBar.viewMenu().statusBarAction()->isChecked());
        QCOMPARE(window.statusBar()->currentMessage(), QString("Quorvane"));
        QVERIFY(window._menuBar.fileMenu().newAction()->isEnabled());
        QVERIFY(!window._projects.project());
        // QMainWindow stores and restores docks and toolbars by object name. A missing or changed
        // name would lose that one's stored place.
        QStringList names;
        for (QObject* child : window.children())
            names << child->objectName();
        for (const char* name :
             { "ProjectWindow", "paletteWindow", "TileEditor", "SpriteEditor", "TilePickerTool",
               "TileListWindow", "MapSpritesWindow", "MapToolBar", "File Toolbar" })
            QVERIFY2(names.contains(QLatin1String(name)), name);
    }

    // A null state means no file at all. Broken content must give the same zoom and recent list as
    // no file.
    void firstShowRestoresState_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QString>("lastPath");
        QTest::addColumn<QStringList>("recent");
        QTest::newRow("no file") << QByteArray() << 8 << QString() << QStringList();
        // "<any>" is a marker of this test: the row makes no claim about the last folder.
        QTest::newRow("not JSON") << QByteArray("{ broken") << 8 << QString("<any>") << QStringList();
        QTest::newRow("valid") << QByteArray(
            R"({"tileZoom": 12, "recent": ["/a/b.quorvane"], "lastPath": "/x/y"})")
                               << 12 << QString("/x/y") << QStringList { "/a/b.quorvane" };
        // A readable file without the key gives "~" as the path, unlike no file at all, which
        // gives an empty one.
        QTest::newRow("no lastPath") << QByteArray(R"({"tileZoom": 2})") << 2 << QString("~")
                                     << QStringList();
    }

    void firstShowRestoresState()
    {
        QFETCH(QByteArray, state);
        QFETCH(int, zoom);
        QFETCH(QString, lastPath);
        QFETCH(QStringList, recent);
        // Tests for null rather than empty, since only the "no file" row may leave the file
        // unwritten.
        if (!state.isNull())
            QVERIFY(writeBytes(statePath(), state));
        MainWindow window;
        // No row stores a window state, so the default size is expected in all of them.
        QCOMPARE(window.size(), QSize(1024, 768));
        QCOMPARE(window._tilePicker.grid().zoom(), zoom);
        QCOMPARE(window._menuBar.fileMenu().recentProjects(), recent);
        if (lastPath != "<any>")
            QCOMPARE(window._menuBar.fileMenu().lastFolder().path(), lastPath);
    }

    void automaticUpdateCheckAtFirstShow_data()
    {
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<bool>("checked");
        // Taken in UTC, as the local date can be a day off around midnight.
        const QString today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
        QTest::newRow("defaults: never checked") << QByteArray() << true;
        // A daily check already made today is not due again, so no request may go out.
        QTest::newRow("daily, checked today")
            << QJsonDocument(QJsonObject { { "general",
                                             QJsonObject { { "updateInterval", "daily" },
                                                           { "lastUpdateCheck", today } } } })
                   .toJson()
            << false;
        QTest::newRow("check off")
            << QJsonDocument(QJsonObject { { "general", QJsonObject { { "versionCheckEnabled", false } } } })
                   .toJson()
            << false;
    }

    // The two outcomes need different waits. A request can be waited for, but its absence only
    // counts once the window has passed the point where it decides.
    void automaticUpdateCheckAtFirstShow()
    {
        QFETCH(QByteArray, preferences);
        QFETCH(bool, checked);
        // Without the file the window starts from its defaults, in which the check is on and has
        // never run.
        QFile::remove(QDir(configFolder()).filePath("preferences.json"));
        if (!preferences.isEmpty())
            QVERIFY(writeBytes(QDir(configFolder()).filePath("preferences.json"), preferences));
        FeedServer server;
        // The server has to listen before its address is put into the environment, and both come
        // before the window that reads it.
        QVERIFY(server.listen());
        server.setAnswers({ FeedServer::json(R"({"tools": {"quorvane": {"latest": "0.7.0.0"}}})") });
        qputenv(Update::FeedOverrideVariable, server.url().toString().toUtf8());
        {
            // The inner scope destroys the window while the server and the variable still exist.
            MainWindow window;
            if (checked) {
                QVERIFY(server.waitForRequests(1));
            } else {
                // The check is decided once the first picture is painted:
                // after that exposure and the work it queued, no check is
                // out, and none reached the server.
                const FirstExposure exposure(window.windowHandle());
                QVERIFY(QTest::qWaitFor([&] { return exposure.seen(); }, HangDeadline::Milliseconds));
                // Delivers the calls already queued for the window, so the work that the exposure
                // queued has run before the icon is looked at.
                QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall);
                QVERIFY(!window.windowIcon().isNull()); // the deferred work ran
                // A check that did start is let run to its answer, so that
                // its request shows at the server.
                QTRY_VERIFY_WITH_TIMEOUT(!window._updates.checker().isFetching(), HangDeadline::Milliseconds);
                QCOMPARE(server.requests(), QList<QByteArray>());
            }
        }
        // The variable belongs to the whole process: left set, it would point later tests at a
        // server that is gone.
        qunsetenv(Update::FeedOverrideVariable);
    }

    // The window icon is read once the window has its first picture.
    void windowIconAfterTheFirstPicture()
    {
        MainWindow window;
        // Holds because no events have been processed since the constructor returned.
        QVERIFY(window.windowIcon().isNull());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The icon may come a little after the exposure, so it is polled for rather than checked
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(!window.windowIcon().isNull(), HangDeadline::Milliseconds);
        // QIcon has no comparison of its own, so both icons are drawn at the same size and
        // compared as images.
        QCOMPARE(window.windowIcon().pixmap(QSize(32, 32)).toImage(),
                 QIcon(QStringLiteral(":Application")).pixmap(QSize(32, 32)).toImage());
    }

    // A cancelled close must have no effect at all: the window stays, its tab stays and no state
    // is written.
    void closeCancelledKeepsEverything()
    {
        MainWindow window;
        window._projects.newProject("game");
        window._projects._askSaveChanges = [](const QString&) {
            return ProjectController::Cancel;
        };
        QPointer<Palette> colours
            = window._projects.project()->createPalette(CreateAction::DefaultPalette, "c");
        // Makes sure there is an unsaved change, so that the close has something to ask about.
        colours->setColour(3, QColor(255, 0, 0));
        QVERIFY(window._projects.isModified());
        window._tabs.setScratchEditorVisible(true);

        window._menuBar.fileMenu().quitAction()->trigger();
        QVERIFY(window.isVisible());
        // The state file is written only by a close that goes through, and nothing has written one
        // before.
        QVERIFY(!QFile::exists(statePath()));
        QCOMPARE(window._tabs.count(), 1);
    }

    // Closing only hides the window and saves its state. The project stays open until the window
    // is destroyed, which destructorClosesTheProjectOnce covers.
    void closeDiscardedWritesStateAndKeepsScratchEditor()
    {
        MainWindow window;
        window._projects.newProject("game");
        window._projects._askSaveChanges = [](const QString&) {
            return ProjectController::Discard;
        };
        QPointer<Palette> colours
            = window._projects.project()->createPalette(CreateAction::DefaultPalette, "c");
        colours->setColour(3, QColor(255, 0, 0));
        window._tabs.setScratchEditorVisible(true);
        // A QPointer turns null when its widget is deleted. Together with the tab count of 0
        // below, this shows that the editor was taken out of the tabs but not destroyed.
        QPointer<QWidget> scratch = window._tabs.scratchEditor();
        // Differs from the start zoom of 8, so a 4 in the file can only come from this window.
        window._tilePicker.grid().setZoom(4);
        QSignalSpy closing(&window._projects, &ProjectController::projectClosing);

        window._menuBar.fileMenu().quitAction()->trigger();
        QVERIFY(!window.isVisible());
        QVERIFY(scratch);
        QCOMPARE(window._tabs.count(), 0);
        QVERIFY(window._projects.project());
        QCOMPARE(closing.count(), 0);
        const QJsonObject state = QJsonDocument::fromJson(fileBytes(statePath())).object();
        QCOMPARE(state.value("tileZoom").toInt(), 4);
        QVERIFY(!state.value("windowState").toString().isEmpty());
        QVERIFY(QFile::exists(QDir(configFolder()).filePath("preferences.json")));
    }

    void destructorClosesTheProjectOnce()
    {
        // On the heap, so that the counts can be read after the destructor has finished.
        auto* window = new MainWindow;
        window->_projects.newProject("game");
        int closing = 0;
        int closed = 0;
        // The counters are locals that outlive the window, so signals sent from within its
        // destructor can still be counted.
        QObject::connect(&window->_projects, &ProjectController::projectClosing, [&closing] { ++closing; });
        QObject::connect(&window->_projects, &ProjectController::projectClosed, [&closed] { ++closed; });
        delete window;
        QCOMPARE(closing, 1);
        QCOMPARE(closed, 1);
    }

    void nextAndPreviousTileStopAtTheEnds()
    {
        MainWindow window;
        window._projects.newProject("game");
        // Sends what the tile dialog would send: a set of 4 tiles and a null id in place of an
        // existing palette.
        emit window._menuBar.tileMenu().createTiles("tiles", QUuid(), 4, false);
        QVERIFY(window._tileWindow.tileSet());
        // The tile editor counts from 1 and the picker from 0, so tile 4 is index 3. Both have to
        // move together at each step.
        QCOMPARE(window._tileWindow.currentNumber(), 1);

        emit window._menuBar.tileMenu().previousTile();
        QCOMPARE(window._tileWindow.currentNumber(), 1);
        QCOMPARE(window._tilePicker.grid().selectedIndex(), 0);
        for (int step = 2; step <= 4; ++step) {
            emit window._menuBar.tileMenu().nextTile();
            QCOMPARE(window._tileWindow.currentNumber(), step);
            QCOMPARE(window._tilePicker.grid().selectedIndex(), step - 1);
        }
        // A step past the end is dropped, not remembered: one step back from 4 then gives 3.
        emit window._menuBar.tileMenu().nextTile();
        QCOMPARE(window._tileWindow.currentNumber(), 4);
        emit window._menuBar.tileMenu().previousTile();
        QCOMPARE(window._tileWindow.currentNumber(), 3);
        QCOMPARE(window._tilePicker.grid().selectedIndex(), 2);
    }

    void paletteSwapsWithUnknownId()
    {
        MainWindow window;
        window._projects.newProject("game");
        Project* project = window._projects.project();
        QPointer<Palette> other = project->createPalette(CreateAction::DefaultPalette, "other");
        emit window._menuBar.tileMenu().createTiles("tiles", QUuid(), 4, false);
        QPointer<TileSet> tileSet = window._tileWindow.tileSet();

        emit window._menuBar.tileMenu().swapPalette(other->id());
        QCOMPARE(tileSet->palette(), other);
        QCOMPARE(window._tileWindow.palette(), other);
        // An id that names no palette clears the palette of the set and of the editor instead of
        // keeping the old one.
        emit window._menuBar.tileMenu().swapPalette(QUuid::createUuid());
        QVERIFY(!tileSet->palette());
        QVERIFY(!window._tileWindow.palette());

        // The project has no sprites, so neither an unknown nor a known id has anything to act on.
        // The window only has to survive both.
        emit window._menuBar.spriteMenu().swapPalette(QUuid::createUuid());
        emit window._menuBar.spriteMenu().swapPalette(other->id());
        QVERIFY(window.isVisible());
    }

    void unreadableZXFontIsReported()
    {
        MainWindow window;
        window._projects.newProject("game");
        emit window._menuBar.tileMenu().createTiles("tiles", QUuid(), 4, false);
        // Only builds a path; nothing is created there.
        const QString missing = QDir::temp().filePath("no-such-font.ch8");
        emit window._menuBar.tileMenu().importZXFont(0, 1, 0, 0, missing);
        // The dialog is shown without a loop of its own, so the emit returns and the test can look
        // at it.
        QVERIFY(window.messageDialog().isVisible());
        const QStringList texts = dialogTexts(&window.messageDialog());
        QVERIFY(texts.contains("<h2>Warning!</h2>"));
        bool named = false;
        // The path is part of a longer text, and is shown with the separators of the platform,
        // such as backslashes on Windows.
        for (const QString& text : texts)
            named = named || text.contains(QDir::toNativeSeparators(missing));
        QVERIFY(named);
    }

    void closingAProjectForgetsItsName()
    {
        MainWindow window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The new sprites are unsaved, so closing the project below would otherwise ask.
        window._projects._askSaveChanges = [](const QString&) {
            return ProjectController::Discard;
        };
        emit window._menuBar.fileMenu().newProject("Game");
        emit window._menuBar.spriteMenu().create(SpriteDialog::CreateNewPalette | SpriteDialog::EightBit,
                                                 "Hero", QUuid());
        QCOMPARE(window._spriteWindow.windowTitle(), QString("Sprites: Hero"));
        QCOMPARE(window.windowTitle(), QString("Quorvane - Game"));

        window._menuBar.fileMenu().closeAction()->trigger();
        QVERIFY(!window._projects.project());
        QCOMPARE(window.windowTitle(), QString("Quorvane"));
        // With the temporary message gone, the window falls back to its standing text, which must
        // no longer name the closed project.
        window.statusBar()->clearMessage();
        QCOMPARE(window.statusBar()->currentMessage(), QString("Quorvane"));
        // The sprite dock no longer shows the closed project's bank.
        QVERIFY(!window._spriteWindow.sprites());
        QCOMPARE(window._spriteWindow.windowTitle(), QString("Sprite Editor"));

        // A second project must show its own name, with nothing left over from the first.
        emit window._menuBar.fileMenu().newProject("Other");
        QCOMPARE(window.windowTitle(), QString("Quorvane - Other"));
    }

    // An X bitmap the image reader would misread (its values on one line
    // longer than it reads at once), chosen in Map > Import: the map shows
    // in the project tree at once, and opened from there draws exactly the
    // file's pixels.
    void misreadKindImportsAsAMapOfItsPixels()
    {
        PictureFixture fixture;
        for (const PictureFixture& candidate : pictureFixtures()) {
            // Found by its exact name, so a rename in the fixtures has to be repeated here.
            if (candidate.name == "XBM of one line longer than the reader reads at once")
                fixture = candidate;
        }
        QCOMPARE(fixture.outcome, PictureFixture::Imports);
        QTemporaryDir folder;
        // The map takes its name from the file, so "long.xbm" must appear as "long" in the tree.
        QVERIFY(writeBytes(folder.filePath("long.xbm"), fixture.bytes));
        MainWindow window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        emit window._menuBar.fileMenu().newProject("Game");

        QFileDialog& dialog = window._menuBar.mapMenu().importDialog();
        // A native dialog belongs to the platform and could not be filled in and accepted from
        // here.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setDirectory(folder.path());
        dialog.selectFile("long.xbm");
        // accept() is protected in QFileDialog but public in QDialog. The call through the base is
        // virtual and still runs the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();

        ProjectTree* tree = window._projectWindow.tree();
        QTreeWidgetItem* maps = tree->group(ProjectTree::Map);
        QVERIFY(maps);
        QCOMPARE(maps->childCount(), 1);
        QTreeWidgetItem* item = maps->child(0);
        QCOMPARE(item->text(0), QString("long"));
        // An item inside a collapsed group has an empty rectangle, so this checks that the new map
        // can be seen without opening the group.
        QVERIFY(!tree->visualItemRect(item).isEmpty());
        TreeInput::doubleClick(*tree, item);

        MapEditor::View* view = currentMapView(window);
        QVERIFY(view);
        QPointer<Map> map = view->_map;
        QCOMPARE(map->name(), QString("long"));
        NxImage next;
        // The known pixels pass through NxImage too, so the comparison tests how the file was read
        // and laid out, not how colours are converted.
        next.setImage(fixture.pixels);
        const QImage expected = next.image();
        const TileMap* layer = map->tileMap();
        // A cell covers 8 by 8 pixels, so a picture 64 pixels wide gives 8 columns.
        QCOMPARE(layer->size(), QSize(expected.width() / 8, expected.height() / 8));
        const TileSet* tiles = map->tileSet();
        for (int row = 0; row < layer->height(); ++row) {
            for (int column = 0; column < layer->width(); ++column) {
                // The cells are indexed by row first, while numberAt() takes the column first.
                const TileMap::TileData cell = layer->tiles()[row][column];
                // A cell can show its tile rotated, flipped, mirrored or with shifted colours, so
                // the tile is drawn with the cell's own settings before it is compared.
                const QImage drawn = tiles->tileImage(layer->numberAt(column, row), cell.rotate, cell.flip,
                                                      cell.mirror, cell.paletteOffset);
                // Pixel x 3, y 4 of the cell in column 2, row 1 is compared with the picture at
                // 19, 12. Colours are compared rather than indexes, as the two images may number
                // them differently.
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        QCOMPARE(tiles->palette()->colour(drawn.pixelIndex(x, y)).rgb(),
                                 expected.pixel(column * 8 + x, row * 8 + y));
            }
        }
    }

    // One pass through a project's life: create, paint, save, close and reopen from the recent
    // list. Each part relies on the state left by the one before.
    void endToEndScenario()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("game.quorvane");
        MainWindow window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Stands in for the file dialog at the first save, when the project has no path yet.
        window._projects._chooseSaveFile = [path] {
            return path;
        };
        window._projects._askSaveChanges = [](const QString&) {
            return ProjectController::Discard;
        };

        emit window._menuBar.fileMenu().newProject("Game");
        QCOMPARE(window.windowTitle(), QString("Quorvane - Game"));
        emit window._menuBar.tileMenu().createTiles("tiles", QUuid(), 16, false);
        QSize size(40, 32);
        QPointer<TileSet> tileSet = window._tileWindow.tileSet();
        emit window._menuBar.mapMenu().create("Level", tileSet->id(), size);
        MapEditor::View* view = currentMapView(window);
        QVERIFY(view);
        QVERIFY(window._mapToolBar.isEnabled());

        // Paint tile 3 with a click into the first cell.
        emit window._tilePicker.selectedTileChanged(3);
        // The map need not start at the widget's corner, so the click is placed from its
        // rectangle. Half a cell inwards is the middle of the first cell: with cells of 16 pixels,
        // 8 right and 8 down.
        const QRect cells = view->_mapGrid.metrics().mapRect;
        const int cellSize = view->_mapGrid.metrics().cellSize;
        QTest::mouseClick(&view->_mapGrid, Qt::LeftButton, {},
                          cells.topLeft() + QPoint(cellSize / 2, cellSize / 2));
        QPointer<Map> map = view->_map;
        QCOMPARE(map->tileMap()->numberAt(0, 0), 3);
        // A cell holds the key of its tile as well as giving its number, and the two must name the
        // same tile.
        QCOMPARE(map->tileMap()->tiles()[0][0].key, tileSet->tile(3)->key());
        QVERIFY(window._projects.isModified());

        // The animator stops around the save and runs again afterwards.
        view->_animator.timer().start();
        bool stoppedDuringSave = false;
        // Qt calls slots in the order they were connected, so this one sees the timer as the slots
        // connected before it left it.
        QObject::connect(&window._projects, &ProjectController::aboutToSave, &window,
                         [&] { stoppedDuringSave = !view->_animator.timer().isActive(); });
        window._menuBar.fileMenu().saveAction()->trigger();
        QVERIFY(QFile::exists(path));
        QVERIFY(stoppedDuringSave);
        QVERIFY(view->_animator.timer().isActive());
        QVERIFY(!window._projects.isModified());
        QCOMPARE(window._menuBar.fileMenu().recentProjects(), QStringList { path });
        // The message may be set only after the save has returned, so it is waited for.
        QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), QString("Game [%1]").arg(path),
                                  HangDeadline::Milliseconds);

        window._menuBar.fileMenu().closeAction()->trigger();
        QVERIFY(!window._projects.project());
        QCOMPARE(window._tabs.count(), 0);

        QMenu* recent = window._menuBar.fileMenu().recentMenu();
        // first() must not be called on an empty list, so this check has to come before it.
        QVERIFY(!recent->actions().isEmpty());
        recent->actions().first()->trigger();
        QVERIFY(window._projects.project());
        QCOMPARE(window.windowTitle(), QString("Quorvane - Game"));
        // Nobody opened the map this time: its tab comes back with the project.
        QCOMPARE(window._tabs.count(), 1);
        MapEditor::View* reopened = currentMapView(window);
        QVERIFY(reopened);
        QCOMPARE(reopened->_map->name(), QString("Level"));
        QCOMPARE(reopened->_map->tileMap()->numberAt(0, 0), 3);
        // Named by the reopened set's tile, so that it follows the tile.
        QCOMPARE(reopened->_map->tileMap()->tiles()[0][0].key, reopened->_map->tileSet()->tile(3)->key());
        // Undo stacks are kept by map id. The reopened map's own stack has to be the active one,
        // or Undo would act on something else.
        QCOMPARE(window._documents.undoGroup()->activeStack(),
                 window._documents.undoStacks().value(reopened->_map->id()));
        // Loading, and reopening the tab, must not count as a change.
        QVERIFY(!window._projects.isModified());
    }
};

// Supplies main(). The moc file is included below because a class with Q_OBJECT is defined in this
// source file rather than in a header.
QUORVANE_SHELL_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
