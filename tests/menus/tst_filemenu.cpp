/*
 * Drives the file menu's entries and its two dialogs and reads the signals they lead to. Accepting
 * the open dialog leads to openProject with the path, and accepting the name dialog to newProject
 * with the name. Save, Save As and Close depend on the project given to setProject, so the test
 * that triggers them hands one over first. Files are written to a temporary folder that goes with
 * the test. Qt's own file dialog is used in place of the platform's, since its selection and name
 * field can be reached from code.
 */
#include "menus/filemenu.h"
#include "menus/support/menutestsupport.h"
#include "model/project.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestFileMenu : public QObject
{
    Q_OBJECT

private slots:
    void openAccepted_data();
    void openAccepted();
    void openDialogStartsInTheLastFolder();
    void commandSignals_data();
    void commandSignals();
    void projectEnablesSaveAndClose();
    void newProject_data();
    void newProject();
};

void TestFileMenu::openAccepted_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("files");
    QTest::newRow("no file") << "" << 0;
    QTest::newRow("one file") << "game.quorvane" << 1;
    // Quoted names with a space between are how the name field of Qt's file dialog lists several
    // files.
    QTest::newRow("two files") << "\"game.quorvane\" \"other.quorvane\"" << 2;
}

// Only a single chosen file opens, and only then does the folder become the
// last folder.
void TestFileMenu::openAccepted()
{
    QFETCH(QString, typed);
    QFETCH(int, files);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(MenuTest::writeBytes(dir.filePath("game.quorvane"), "zip"));
    QVERIFY(MenuTest::writeBytes(dir.filePath("other.quorvane"), "zip"));
    QMainWindow window;
    FileMenu menu(&window);
    const QString before = menu.lastFolder().absolutePath();
    // If the two folders were equal, the checks on the last folder could not tell a change from no
    // change.
    QVERIFY(before != dir.path());
    QSignalSpy opened(&menu, &FileMenu::openProject);

    QFileDialog& dialog = menu.openDialog();
    // Qt wants this option set before other properties of the dialog are changed or it is shown.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(dir.path());
    dialog.selectFile(typed);
    QCOMPARE(dialog.selectedFiles().size(), files);
    // Calls the slot by name without showing the dialog. The call is direct within one thread, so
    // the signal has been counted when it returns; a name the menu does not know gives false.
    QVERIFY(QMetaObject::invokeMethod(&menu, "openAccepted"));

    if (files == 1) {
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), dir.filePath("game.quorvane"));
        QCOMPARE(menu.lastFolder().absolutePath(), dir.path());
    } else {
        QCOMPARE(opened.size(), 0);
        QCOMPARE(menu.lastFolder().absolutePath(), before);
    }
}

// "Open" shows the dialog in the last folder; accepting a file there opens it.
void TestFileMenu::openDialogStartsInTheLastFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("games"));
    const QString games = dir.filePath("games");
    // The file must exist, since a dialog for existing files refuses a name that is not on disk.
    QVERIFY(MenuTest::writeBytes(games + "/level.quorvane", "zip"));

    QMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FileMenu menu(&window);
    // Only the menu is told of the folder; the dialog's directory is checked after the trigger, so
    // the menu has to pass it on.
    menu.setLastFolder(games);
    QFileDialog& dialog = menu.openDialog();
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Open project"));
    QCOMPARE(dialog.nameFilters(), QStringList { "Project file (*.quorvane)" });
    QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog.defaultSuffix(), QStringLiteral("quorvane"));
    QSignalSpy opened(&menu, &FileMenu::openProject);

    menu.openAction()->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    QCOMPARE(dialog.directory().absolutePath(), games);
    // The shown dialog has the focus in its name field: the name is typed.
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    // This is the object name inside Qt's own dialog; the platform's dialog has no such child and
    // would stop the test here.
    QVERIFY(name);
    name->clear();
    QTest::keyClicks(name, "level.quorvane");
    QTest::keyClick(name, Qt::Key_Return);

    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().toString(), games + "/level.quorvane");
    QVERIFY(!dialog.isVisible());
}

void TestFileMenu::commandSignals_data()
{
    // A position in menu.actions(), where separators count too, so an entry added or removed above
    // shifts the numbers.
    QTest::addColumn<int>("entry");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("Save") << 3 << QByteArray(SIGNAL(saveProject()));
    QTest::newRow("Save As") << 4 << QByteArray(SIGNAL(saveProjectAs()));
    QTest::newRow("Close") << 5 << QByteArray(SIGNAL(closeProject()));
    QTest::newRow("Preferences") << 7 << QByteArray(SIGNAL(displayPreferences()));
    QTest::newRow("Quit") << 9 << QByteArray(SIGNAL(quit()));
}

// Each plain command entry emits its own signal and no other.
void TestFileMenu::commandSignals()
{
    QFETCH(int, entry);
    QFETCH(QByteArray, signal);

    QMainWindow window;
    FileMenu menu(&window);
    Project project;
    menu.setProject(&project);
    // The last two are expected by no row; they are watched so that a plain entry setting one off
    // is noticed.
    const QList<QByteArray> all = { SIGNAL(quit()),
                                    SIGNAL(saveProject()),
                                    SIGNAL(saveProjectAs()),
                                    SIGNAL(closeProject()),
                                    SIGNAL(displayPreferences()),
                                    SIGNAL(openProject(QString)),
                                    SIGNAL(newProject(QString)) };
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (const QByteArray& each : all)
        spies << std::make_shared<QSignalSpy>(&menu, each.constData());

    menu.actions().at(entry)->trigger();

    // Both sides come from the SIGNAL macro, so equal signatures are equal strings. For Save, the
    // spy on saveProject() must hold 1 and the other six 0.
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(spies.at(i)->size(), all.at(i) == signal ? 1 : 0);
}

void TestFileMenu::projectEnablesSaveAndClose()
{
    QMainWindow window;
    FileMenu menu(&window);
    const QList<QAction*> always = { menu.newAction(), menu.openAction(), menu.recentMenu()->menuAction(),
                                     menu.preferencesAction(), menu.quitAction() };
    const QList<QAction*> withProject = { menu.saveAction(), menu.saveAsAction(), menu.closeAction() };
    const auto enabled = [](const QList<QAction*>& actions) {
        QList<bool> states;
        for (const QAction* action : actions)
            states << action->isEnabled();
        return states;
    };
    // Everything is usable until the first project, or none, is handed over.
    QCOMPARE(enabled(always), QList<bool>(5, true));
    QCOMPARE(enabled(withProject), QList<bool>(3, true));

    menu.setProject(nullptr);
    QCOMPARE(enabled(always), QList<bool>(5, true));
    QCOMPARE(enabled(withProject), QList<bool>(3, false));

    // Held by pointer so that it can be deleted while the menu still refers to it.
    auto project = std::make_unique<Project>();
    menu.setProject(project.get());
    QCOMPARE(enabled(always), QList<bool>(5, true));
    QCOMPARE(enabled(withProject), QList<bool>(3, true));

    project.reset();
    // The menu's own project() is passed back after the deletion; it has to read as null by now
    // for the three entries to go off.
    menu.setProject(menu.project());
    QCOMPARE(enabled(withProject), QList<bool>(3, false));
}

void TestFileMenu::newProject_data()
{
    QTest::addColumn<bool>("projectOpen");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::newRow("a name") << false << "My Game"
                            << "";
    QTest::newRow("untrimmed") << false << "  Space Game "
                               << "";
    QTest::newRow("while a project is open") << true << "Second"
                                             << "";
    QTest::newRow("empty name") << false << ""
                                << "Please enter a name";
}

// "New" opens the name dialog window-modal, with an empty field holding the
// focus, also while a project is open; Ok hands the name on exactly as typed.
void TestFileMenu::newProject()
{
    QFETCH(bool, projectOpen);
    QFETCH(QString, typed);
    QFETCH(QString, error);

    QMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FileMenu menu(&window);
    Project project;
    // Without a project setProject is not called at all, so these rows use a menu that was never
    // given one.
    if (projectOpen)
        menu.setProject(&project);
    ProjectDialog& dialog = menu.projectDialog();
    QCOMPARE(dialog.parentWidget(), &window);
    QSignalSpy created(&menu, &FileMenu::newProject);

    // A name left from an earlier opening is gone.
    dialog._name->setText("left over");
    menu.newAction()->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Create a new project"));
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    QVERIFY(dialog._name->text().isEmpty());
    // Focus comes with activation, which can follow exposure, so it is waited for.
    QTRY_VERIFY(dialog._name->hasFocus());

    QTest::keyClicks(dialog._name, typed);
    MenuTest::clickButton(dialog, "Ok");

    if (error.isEmpty()) {
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(created.size(), 1);
        // For the untrimmed row the two leading spaces and the trailing one must still be there.
        QCOMPARE(created.first().first().toString(), typed);
    } else {
        QVERIFY(dialog.isVisible());
        QCOMPARE(MenuTest::shownError(dialog), error);
        QCOMPARE(created.size(), 0);
        dialog.reject();
    }
}

QTEST_MAIN(TestFileMenu)
#include "tst_filemenu.moc"
