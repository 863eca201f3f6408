// After File > Close nothing in the main window names the closed project:
// not the window, its docks, its status bar nor the map tool bar.
#include <QDir>
#include <QStatusBar>
#include <QTemporaryDir>

#include "model/palette.h"
#include "model/project.h"
#include "model/tileset.h"
#include "shell/mainwindow.h"
#include "shell/support/quietconfig.h"
#include "shell/support/shelltestsupport.h"
#include "shell/support/windowtexts.h"

namespace {

// Names no widget shows by itself, so any text that holds one comes from
// the project.
const QStringList ProjectNames
    = { "Zephyrine", "Quokkacolours", "Quillotiles", "Quagmire", "Quasarsprites", "Quokkablocks" };

QStringList namingTexts(MainWindow& window, const QString& path)
{
    QStringList naming;
    for (const QString& text : windowTexts(&window)) {
        bool names = text.contains(path) || text.contains(QDir::toNativeSeparators(path));
        for (const QString& name : ProjectNames)
            names = names || text.contains(name, Qt::CaseInsensitive);
        if (names)
            naming << text;
    }
    return naming;
}

} // namespace

class TestProjectClose : public QObject
{
    Q_OBJECT

private slots:
    void init() { ShellTest::writeQuietPreferences(); }
    void nothingNamesTheClosedProject();
};

void TestProjectClose::nothingNamesTheClosedProject()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("zephyrine.quorvane");
    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window._projects._chooseSaveFile = [path] {
        return path;
    };
    window._projects._askSaveChanges = [](const QString&) {
        return ProjectController::Discard;
    };

    // A saved project with an item of each kind, a map open.
    emit window._menuBar.fileMenu().newProject("Zephyrine");
    const QUuid colours
        = window._projects.project()->createPalette(CreateAction::DefaultPalette, "Quokkacolours")->id();
    emit window._menuBar.tileMenu().createTiles("Quillotiles", colours, 16, false);
    const QPointer<TileSet> tiles = window._tileWindow.tileSet();
    QVERIFY(tiles);
    emit window._menuBar.tileMenu().createBlocks("Quokkablocks", tiles->id());
    emit window._menuBar.spriteMenu().create(SpriteDialog::CreateNewPalette | SpriteDialog::EightBit,
                                             "Quasarsprites", QUuid());
    window._documents.setActivePalette(colours);
    QSize size(40, 32);
    emit window._menuBar.mapMenu().create("Quagmire", tiles->id(), size);
    window._menuBar.fileMenu().saveAction()->trigger();
    QVERIFY(QFile::exists(path));
    window.statusBar()->clearMessage();
    const QStringList open = namingTexts(window, path);
    // What the window showed of the project, so the check below is not
    // vacuous: the title, the path in the status bar, the dock titles and
    // the map size.
    for (const QString& shown : { window.windowTitle(), window.statusBar()->currentMessage(),
                                  window._tileWindow.windowTitle(), window._spriteWindow.windowTitle(),
                                  window._tilePicker.windowTitle(), window._paletteWindow.windowTitle() })
        QVERIFY2(open.contains(shown), qPrintable(shown));
    QVERIFY(!window._mapToolBar.sizeLabel()->text().isEmpty());

    window._menuBar.fileMenu().closeAction()->trigger();
    QVERIFY(!window._projects.project());
    const QStringList closed = namingTexts(window, path);
    QVERIFY2(closed.isEmpty(), qPrintable(closed.join(" | ")));
    QCOMPARE(window._mapToolBar.sizeLabel()->text(), QString());
}

QUORVANE_SHELL_TEST_MAIN(TestProjectClose)
#include "tst_projectclose.moc"
