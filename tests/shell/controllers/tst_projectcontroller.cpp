/*
 * Checks how ProjectController creates, saves, opens and closes a project and when it calls one
 * modified. A test sets the answers its scripted hooks will give, calls the controller and
 * compares the recorded signals with an exact list, so their order is part of what is tested. A
 * project counts as modified when its content differs from the last saved state or when the undo
 * stacks are not clean, and many tests set these two causes apart. Files are written to a
 * temporary directory that goes away with the fixture. The last two tests keep the default hooks
 * and look at the real save dialog settings and prompt.
 */
#include "model/palette.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tileset.h"
#include "shell/controllers/projectcontroller.h"
#include "shell/support/shelltestsupport.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// A controller beside a window, with every hook replaced by a recorder and
// every signal of the controller and its store written to one log in order.
struct Fixture
{
    // The hooks and the recorders capture this, so a fixture must stay where it was built and not
    // be copied.
    Fixture()
        : controller(&window)
    {
        // Reads the field at the time of the call, so a test can change the preference between two
        // saves.
        controller._backupOnSave = [this] {
            ++backupAsked;
            return backup;
        };
        controller._isClean = [this] {
            return clean;
        };
        // Sets clean as well as counting, as a real undo history would. After a good save
        // isModified then depends on content alone.
        controller._markClean = [this] {
            ++markedClean;
            clean = true;
        };
        controller._askSaveChanges = [this](const QString& name) {
            asked << name;
            return answer;
        };
        // An empty chosenFile is how a test plays a user who cancels the dialog.
        controller._chooseSaveFile = [this] {
            ++chooserRuns;
            return chosenFile;
        };
        record();
    }

    // These connections name no receiver object, so the lambdas run directly inside each emit and
    // the log keeps the true order of signals across controller and store.
    void record()
    {
        ProjectController* c = &controller;
        QObject::connect(c, &ProjectController::aboutToSave, [this] { log << "aboutToSave"; });
        QObject::connect(c, &ProjectController::saveFinished, [this] { log << "saveFinished"; });
        QObject::connect(c, &ProjectController::projectOpened, [this](Project* project) {
            log << "projectOpened " + (project ? project->name() : "null");
            // Taken while the signal is being delivered: by the time openProject returns, the
            // window accepts updates again and the difference could no longer be seen.
            updatesWhileOpening = window.updatesEnabled();
        });
        // "alive" or "gone" records whether the controller still had its project at that moment:
        // projectClosing comes before the project is dropped, projectClosed after.
        QObject::connect(c, &ProjectController::projectClosing, [this] {
            log << QString("projectClosing ") + (controller.project() ? "alive" : "gone");
        });
        QObject::connect(c, &ProjectController::projectClosed, [this] {
            log << QString("projectClosed ") + (controller.project() ? "alive" : "gone");
        });
        QObject::connect(c, &ProjectController::error,
                         [this](const QString& text) { log << "error " + text; });
        QObject::connect(c, &ProjectController::addRecentProject,
                         [this](const QString& path) { log << "recent " + path; });
        ProjectStore* store = &controller._store;
        QObject::connect(store, &ProjectStore::projectLoad,
                         [this](const QString& name) { log << "load " + name; });
        QObject::connect(store, &ProjectStore::loadError,
                         [this](const QString& text) { log << "loadError " + text; });
        QObject::connect(store, &ProjectStore::saveError,
                         [this](const QString& text) { log << "saveError " + text; });
        // The timeout is part of the entry, which is why the expected lines end in a number, as in
        // "Project loaded 2500".
        QObject::connect(store, &ProjectStore::showMessage, [this](const QString& text, int timeout) {
            log << QString("%1 %2").arg(text).arg(timeout);
        });
    }

    QString file(const QString& name) const { return dir.filePath(name); }

    // A project with the given name saved at path, then the log cleared.
    void namedProject(const QString& name, const QString& path)
    {
        // If a modified project is already open, this call brings up the prompt, so tests use the
        // helper on a fresh or saved project. Afterwards chosenFile still holds path, the chooser
        // has run once more, and a failed check here ends the helper but not the calling test.
        controller.newProject(name);
        chosenFile = path;
        controller.save();
        QVERIFY(QFile::exists(path));
        QCOMPARE(controller._store.filePath(), path);
        log.clear();
    }

    // Changes the saved content without touching the undo history.
    void touch() { controller.project()->createPalette(CreateAction::DefaultPalette, "Changed"); }

    // Declared first and so destroyed last, after the controller that works with files inside it.
    QTemporaryDir dir;
    QWidget window;
    // Must stay declared after window, its parent. Members are destroyed in reverse order, so the
    // controller leaves its parent first; the other way round the window would delete a member
    // object.
    ProjectController controller;
    QStringList log;
    QStringList asked;
    bool backup = false;
    // The answer of the _isClean hook. It does not follow edits by itself: a test sets it to false
    // to play an undo stack with unsaved steps.
    bool clean = true;
    int backupAsked = 0;
    int markedClean = 0;
    int chooserRuns = 0;
    // Cancel by default, so a prompt that a test did not expect stops the action and shows up in
    // its checks.
    ProjectController::SaveChoice answer = ProjectController::Cancel;
    QString chosenFile;
    bool updatesWhileOpening = true;
};

} // namespace

class TestProjectController : public QObject
{
    Q_OBJECT

private slots:
    void newProjectOpensUnmodified();
    void saveWithoutProjectDoesNothing();
    void firstSaveCancelled();
    void firstSaveWritesAndRemembers();
    void failedFirstSaveForgetsPath();
    void failedSaveKeepsProjectModified();
    void backupHookReadAtEverySave();
    void saveAsCancelledKeepsPath();
    void saveAsToNewFile();
    void modifiedState_data();
    void modifiedState();
    void modifiedAcrossSaveEditUndo_data();
    void modifiedAcrossSaveEditUndo();
    void saveKeepsContentOfFile();
    void modifiedAfterOpenOrCreate_data();
    void modifiedAfterOpenOrCreate();
    void openOverModifiedProjectAnsweredSave();
    void promptAnswers_data();
    void promptAnswers();
    void failedOpenLeavesNoProject();
    void closeProjectCancelledKeepsProject();
    void untouchedProjectClosesWithoutPrompt();
    void closeCutsProjectConnections();
    void defaultHooksAndSaveDialog();
    void defaultPrompt_data();
    void defaultPrompt();
};

void TestProjectController::newProjectOpensUnmodified()
{
    Fixture f;
    f.clean = false; // markSaved must make the history clean
    f.controller.newProject("Game");
    QCOMPARE(f.log, QStringList { "projectOpened Game" });
    QVERIFY(f.controller.project());
    QCOMPARE(f.controller.project()->name(), QString("Game"));
    // A new project has no file, and this is what makes its first save ask for one.
    QVERIFY(f.controller._store.filePath().isEmpty());
    QCOMPARE(f.markedClean, 1);
    QVERIFY(!f.controller.isModified());
    // Creation leaves window updates on; opening a file turns them off while projectOpened is
    // delivered, as openOverModifiedProjectAnsweredSave checks.
    QVERIFY(f.updatesWhileOpening);
    QVERIFY(f.window.updatesEnabled());
}

void TestProjectController::saveWithoutProjectDoesNothing()
{
    Fixture f;
    // A usable path is offered on purpose, so a save that went ahead without a project would leave
    // a file behind.
    f.chosenFile = f.file("never.quorvane");
    f.controller.save();
    f.controller.saveAs();
    QVERIFY(f.log.isEmpty());
    QCOMPARE(f.chooserRuns, 0);
    QCOMPARE(f.backupAsked, 0);
    QVERIFY(!QFile::exists(f.chosenFile));
}

void TestProjectController::firstSaveCancelled()
{
    Fixture f;
    f.controller.newProject("Game");
    f.touch();
    f.log.clear();
    f.chosenFile.clear();
    f.controller.save();
    // The two signals come as a pair even if the chooser is cancelled, so whatever reacts to
    // aboutToSave can count on saveFinished.
    QCOMPARE(f.log, (QStringList { "aboutToSave", "saveFinished" }));
    QCOMPARE(f.chooserRuns, 1);
    QVERIFY(f.controller._store.filePath().isEmpty());
    QVERIFY(f.controller.isModified());
    // The project is still modified, and no file was left behind, not even an empty one.
    QVERIFY(QDir(f.dir.path()).isEmpty());
}

void TestProjectController::firstSaveWritesAndRemembers()
{
    Fixture f;
    f.backup = true; // a first save never keeps a backup, whatever the preference
    f.controller.newProject("Game");
    f.touch();
    // The save has to bring this back to true through _markClean.
    f.clean = false;
    f.log.clear();
    const QString path = f.file("game.quorvane");
    // With a file already in place, the missing .bak below cannot be put down to there having been
    // nothing to back up.
    QVERIFY(writeBytes(path, "an older file the user chose to replace"));
    f.chosenFile = path;
    f.controller.save();
    // The path joins the recent projects only once the store has reported success, and before
    // saveFinished.
    QCOMPARE(
        f.log,
        (QStringList { "aboutToSave", "Saved Game to " + path + " 2500", "recent " + path, "saveFinished" }));
    QCOMPARE(f.controller._store.filePath(), path);
    QCOMPARE(f.backupAsked, 0);
    QVERIFY(!QFile::exists(path + ".bak"));
    QVERIFY(!f.controller.isModified());
    QVERIFY(f.clean);

    // The file holds the project: it opens again with the same items.
    ProjectStore other;
    // The store needs a project before load can fill it. The name given here is replaced by the
    // one in the file.
    Project* reopened = other.createProject("loading...");
    QVERIFY(other.load(path));
    QCOMPARE(reopened->name(), QString("Game"));
    // The only palette is the one touch() made, so the hash order of the keys cannot matter.
    QCOMPARE(reopened->palettes().keys(), f.controller.project()->palettes().keys());
}

void TestProjectController::failedFirstSaveForgetsPath()
{
    Fixture f;
    f.controller.newProject("Game");
    f.log.clear();
    // The directory "missing" is not created, so the file cannot be created either.
    f.chosenFile = f.file("missing/game.quorvane");
    f.controller.save();
    QCOMPARE(f.log,
             (QStringList { "aboutToSave", "saveError Could not create the project file", "saveFinished" }));
    // The chosen path is dropped again, which leaves the project without a file, as before the
    // save.
    QVERIFY(f.controller._store.filePath().isEmpty());
}

void TestProjectController::failedSaveKeepsProjectModified()
{
    Fixture f;
    f.namedProject("Game", f.file("game.quorvane"));
    const QByteArray before = fileBytes(f.file("game.quorvane"));
    f.touch();
    f.clean = false;
    const int markedBefore = f.markedClean;
    const QString unwritable = f.file("gone/game.quorvane");
    // Set on the store directly, so the controller takes it as the known file and saves there
    // without running the chooser.
    f.controller._store.setFilePath(unwritable);
    f.controller.save();
    QCOMPARE(f.log,
             (QStringList { "aboutToSave", "saveError Could not create the project file", "saveFinished" }));
    QCOMPARE(f.markedClean, markedBefore);
    QVERIFY(!f.clean);
    f.clean = true; // modified by content alone as well
    // With the stacks reported clean, only the palette added by touch() can make the project
    // modified, so the failed save did not take that content as saved.
    QVERIFY(f.controller.isModified());
    // A known path survives a failed save, in contrast to the path picked for a first save.
    QCOMPARE(f.controller._store.filePath(), unwritable);
    QCOMPARE(fileBytes(f.file("game.quorvane")), before);
}

void TestProjectController::backupHookReadAtEverySave()
{
    Fixture f;
    const QString path = f.file("game.quorvane");
    f.namedProject("Game", path);
    QCOMPARE(f.backupAsked, 0);

    // Alternating answers show that the hook is asked at each save and an earlier answer is not
    // reused.
    const QList<bool> answers { false, true, false, true };
    QByteArray previous = fileBytes(path);
    for (int i = 0; i < answers.size(); ++i) {
        // Clears the backup of an earlier round, so the file's presence says something about this
        // save alone.
        QFile::remove(path + ".bak");
        f.backup = answers.at(i);
        f.touch();
        f.controller.save();
        // The first save in namedProject does not ask, so the count runs 1, 2, 3, 4 over the
        // rounds.
        QCOMPARE(f.backupAsked, i + 1);
        QCOMPARE(QFile::exists(path + ".bak"), answers.at(i));
        // The backup holds the file as it was before this save, not the content just written.
        if (answers.at(i))
            QCOMPARE(fileBytes(path + ".bak"), previous);
        QVERIFY(fileBytes(path) != previous);
        QVERIFY(!f.controller.isModified());
        previous = fileBytes(path);
    }
    // One run, from namedProject: saves to a known path do not ask for a file.
    QCOMPARE(f.chooserRuns, 1);
}

void TestProjectController::saveAsCancelledKeepsPath()
{
    Fixture f;
    const QString path = f.file("game.quorvane");
    f.namedProject("Game", path);
    f.chosenFile.clear();
    f.controller.saveAs();
    // No "recent" entry and no message from the store: cancelling ends the save before anything is
    // written.
    QCOMPARE(f.log, (QStringList { "aboutToSave", "saveFinished" }));
    QCOMPARE(f.controller._store.filePath(), path);

    // A Save As whose save fails keeps the old path too.
    f.log.clear();
    f.chosenFile = f.file("missing/other.quorvane");
    f.controller.saveAs();
    QCOMPARE(f.log,
             (QStringList { "aboutToSave", "saveError Could not create the project file", "saveFinished" }));
    QCOMPARE(f.controller._store.filePath(), path);
}

void TestProjectController::saveAsToNewFile()
{
    Fixture f;
    const QString first = f.file("game.quorvane");
    f.namedProject("Game", first);
    f.backup = true;
    f.touch();
    // Taken after touch(), while the file still lacks that change. Save As must leave the old file
    // in this state.
    const QByteArray firstBytes = fileBytes(first);
    const QString second = f.file("copy.quorvane");
    f.chosenFile = second;
    f.controller.saveAs();
    QCOMPARE(f.log,
             (QStringList { "aboutToSave", "Saved Game to " + second + " 2500", "recent " + second,
                            "saveFinished" }));
    QCOMPARE(f.controller._store.filePath(), second);
    // Save As does not ask about backups, although the preference is on here.
    QCOMPARE(f.backupAsked, 0);
    QVERIFY(!QFile::exists(second + ".bak"));
    QCOMPARE(fileBytes(first), firstBytes);

    // Later saves go to the new file.
    f.touch();
    const QByteArray secondBytes = fileBytes(second);
    f.controller.save();
    QCOMPARE(fileBytes(first), firstBytes);
    QVERIFY(fileBytes(second) != secondBytes);
    // The new path is now the known file, so the preference applies again and the backup holds
    // what Save As wrote there.
    QCOMPARE(fileBytes(second + ".bak"), secondBytes);
}

// The third column is true if either cause is present: changed content or stacks that are not
// clean.
void TestProjectController::modifiedState_data()
{
    QTest::addColumn<bool>("changeContent");
    QTest::addColumn<bool>("stacksClean");
    QTest::addColumn<bool>("modified");
    QTest::newRow("unchanged") << false << true << false;
    QTest::newRow("content alone") << true << true << true;
    QTest::newRow("stacks alone") << false << false << true;
    QTest::newRow("both") << true << false << true;
}

void TestProjectController::modifiedState()
{
    QFETCH(bool, changeContent);
    QFETCH(bool, stacksClean);
    QFETCH(bool, modified);
    Fixture f;
    f.controller.newProject("Game");
    QVERIFY(!f.controller.isModified());
    if (changeContent)
        f.touch();
    f.clean = stacksClean;
    QCOMPARE(f.controller.isModified(), modified);
    // The list of open documents is no content.
    f.controller.project()->setOpenDocuments(QStringList { "{00000000-0000-0000-0000-000000000001}" });
    // Asked again after the list of open documents was set; the answer must be the same in every
    // row.
    QCOMPARE(f.controller.isModified(), modified);
}

void TestProjectController::modifiedAcrossSaveEditUndo_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("changesContent");
    QTest::newRow("project name") << "name" << true;
    QTest::newRow("scratch pixel") << "scratch" << true;
    QTest::newRow("palette entry") << "palette" << true;
    QTest::newRow("tile pixel in place") << "tile" << true;
    // The stacks may call this an edit, but the compared content leaves it out, so the column is
    // false.
    QTest::newRow("open documents") << "open" << false;
}

// A save keeps the content of what it wrote; the project counts as modified
// exactly when its content differs from the one of the last good save,
// through edits, undos and saves that fail.
void TestProjectController::modifiedAcrossSaveEditUndo()
{
    QFETCH(QString, edit);
    QFETCH(bool, changesContent);
    Fixture f;
    const QString path = f.file("game.quorvane");
    f.namedProject("Game", path);
    Project* project = f.controller.project();
    const QUuid palette = project->createPalette(CreateAction::DefaultPalette, "Colours")->id();
    // Gives the saved state a pixel that is not blank. The edit below turns this 9 into 10 and the
    // undo puts 9 back.
    project->scratchImage().scanLine(3)[5] = 9;
    // The tile editor draws into the tile's own image.
    QImage& tile = *project->createTileSet("Tiles", palette, 16)->tile(6)->image();
    // Writes through the reference straight into the tile's image, with no call on the project or
    // tile set that could announce the change. The controller can only notice it by comparing
    // content.
    tile.scanLine(2)[4] = 3;
    f.controller.save();
    QVERIFY(f.controller._savedContent == f.controller._store.content());
    QVERIFY(!f.controller.isModified());

    // An edit and its undo, as the undo history would do them.
    const QString name = project->name();
    const uchar pixel = project->scratchImage().scanLine(3)[5];
    const uchar tilePixel = tile.constScanLine(2)[4];
    const ushort entry = project->palette(palette)->entry(40);
    // Each branch sets a value worked out from those captured above, so repeating apply gives the
    // same state. The mask 0x0101 flips two bits of the palette entry, so the result always
    // differs from entry.
    const auto apply = [&] {
        f.clean = false;
        if (edit == "name")
            project->setName("Renamed");
        else if (edit == "scratch")
            project->scratchImage().scanLine(3)[5] = uchar(pixel + 1);
        else if (edit == "palette")
            project->palette(palette)->setEntry(40, ushort(entry ^ 0x0101));
        else if (edit == "tile")
            tile.scanLine(2)[4] = uchar(tilePixel + 1);
        else
            project->setOpenDocuments({ palette.toString(QUuid::WithBraces) });
    };
    // Restores every field, whichever edit the row names; setting an unchanged value back must not
    // make the project modified.
    const auto undo = [&] {
        project->setName(name);
        project->scratchImage().scanLine(3)[5] = pixel;
        tile.scanLine(2)[4] = tilePixel;
        project->palette(palette)->setEntry(40, entry);
        project->setOpenDocuments({});
        f.clean = true;
    };
    // Reports the stacks as clean for the length of one question, so the answer rests on content
    // alone, and then puts the flag back.
    const auto modifiedByContent = [&] {
        const bool clean = f.clean;
        f.clean = true;
        const bool modified = f.controller.isModified();
        f.clean = clean;
        return modified;
    };

    apply();
    QVERIFY(f.controller.isModified());
    QCOMPARE(modifiedByContent(), changesContent);
    undo();
    QVERIFY(!f.controller.isModified());

    // Saved with the edit: the kept content is the project's as saved.
    apply();
    f.controller.save();
    QVERIFY(f.clean);
    QVERIFY(f.controller._savedContent == f.controller._store.content());
    QVERIFY(!f.controller.isModified());
    // Undoing the saved edit modifies the project again.
    undo();
    // The undo helper reports clean stacks, but stepping back past a save leaves a real history
    // unclean, so the flag is set by hand.
    f.clean = false;
    QCOMPARE(modifiedByContent(), changesContent);
    // Redoing the edit returns to the saved content. apply() always clears the flag, so it is set
    // again afterwards.
    apply();
    f.clean = true;
    QVERIFY(!f.controller.isModified());

    // A save that fails takes nothing as saved: the content of the last
    // good save stays the one compared.
    undo();
    // A copy, taken while the project holds the undone state and the last good save holds the
    // edit.
    const ProjectContent lastGood = f.controller._savedContent;
    f.controller._store.setFilePath(f.file("gone/game.quorvane"));
    f.controller.save();
    // After a failed save the store has no saved content to offer, so the controller must keep its
    // own rather than take over a null one.
    QVERIFY(f.controller._store.savedContent().isNull());
    QVERIFY(f.controller._savedContent == lastGood);
    // Undone content against the saved edit: modified in each row whose edit counts as content.
    QCOMPARE(f.controller.isModified(), changesContent);
    apply();
    f.clean = true;
    QVERIFY(!f.controller.isModified());
}

// After a save, as after an open, the controller keeps the content and
// compares with it, so no question packs the project again: what it keeps
// is the content of the file as it opens again, after a first save and
// after a save into the known file alike.
void TestProjectController::saveKeepsContentOfFile()
{
    Fixture f;
    const QString path = f.file("game.quorvane");
    f.namedProject("Game", path);
    // The first pass checks the save made by namedProject, a first save; the second changes
    // content and saves into the same, now known, file.
    for (int save = 0; save < 2; ++save) {
        if (save > 0) {
            // Content a load reads back as it was written (a load names a
            // scratch palette where the file names none).
            Project* project = f.controller.project();
            project->setScratchPaletteId(project->createPalette(CreateAction::DefaultPalette, "Colours")->id());
            project->scratchImage().scanLine(1)[2] ^= 1;
            f.controller.save();
        }
        QVERIFY(!f.controller._savedContent.isNull());
        // A second controller, without a window, takes its compared content from the file, which
        // gives an independent view of what was written.
        ProjectController reopened(nullptr);
        reopened.openProject(path);
        QVERIFY(reopened.project());
        QVERIFY(f.controller._savedContent == reopened._savedContent);
        QVERIFY(!f.controller.isModified());
    }
}

void TestProjectController::modifiedAfterOpenOrCreate_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("changesContent");
    // Builds ten rows: five edits, each after an open and after a creation.
    for (const bool open : { true, false }) {
        const char* start = open ? "open" : "create";
        QTest::addRow("%s: project name", start) << open << "name" << true;
        QTest::addRow("%s: scratch pixel in place", start) << open << "scratch" << true;
        QTest::addRow("%s: palette entry", start) << open << "palette" << true;
        QTest::addRow("%s: palette added and removed", start) << open << "added" << true;
        QTest::addRow("%s: open documents", start) << open << "open" << false;
    }
}

// After an open or a creation the content is compared with what it was then:
// a change outside every undo stack modifies the project, taking it back
// (even as other images of the same pixels) makes it unmodified again, a
// failed save changes nothing of that, and a closed project is unmodified.
void TestProjectController::modifiedAfterOpenOrCreate()
{
    QFETCH(bool, open);
    QFETCH(QString, edit);
    QFETCH(bool, changesContent);
    Fixture f;
    const QString path = f.file("game.quorvane");
    f.namedProject("Game", path);
    // Guarded: the new project may be made where the old one was freed.
    const QPointer<Project> first = f.controller.project();
    const QUuid palette = first->createPalette(CreateAction::DefaultPalette, "Colours")->id();
    first->scratchImage().scanLine(3)[5] = 9;
    // Leaves the project unmodified, so the open or creation that follows brings up no prompt,
    // which would be answered with Cancel.
    f.controller.save();
    if (open)
        f.controller.openProject(path);
    else
        f.controller.newProject("Game");
    Project* project = f.controller.project();
    QVERIFY(project && project != first);
    QVERIFY(!f.controller.isModified());
    QUuid colours = palette;
    if (!open) {
        // Made before the saved state, which is taken again after it.
        colours = project->createPalette(CreateAction::DefaultPalette, "Colours")->id();
        // Takes the project as it is now, palette included, as the state to compare with. Without
        // this the added palette would already count as a change.
        f.controller.markSaved();
        QVERIFY(!f.controller.isModified());
    }

    // An image of its own, so pixels edited in place later do not reach it.
    const QImage scratch = project->scratchImage().copy();
    const ushort entry = project->palette(colours)->entry(40);
    QUuid added;
    // The scratch edit toggles a bit and "added" makes another palette on every call, so apply may
    // only be repeated after undo.
    const auto apply = [&] {
        if (edit == "name")
            project->setName("Renamed");
        else if (edit == "scratch")
            project->scratchImage().scanLine(3)[5] ^= 1;
        else if (edit == "palette")
            project->palette(colours)->setEntry(40, ushort(entry ^ 0x0101));
        else if (edit == "added")
            added = project->createPalette(CreateAction::DefaultPalette, "More")->id();
        else
            project->setOpenDocuments({ colours.toString(QUuid::WithBraces) });
    };
    const auto undo = [&] {
        project->setName("Game");
        project->setScratchImage(scratch.copy()); // the same pixels in another image
        project->palette(colours)->setEntry(40, entry);
        // Only the "added" row has set an id; the others have no palette to remove.
        if (!added.isNull())
            project->deletePalette(added);
        project->setOpenDocuments({});
    };

    apply();
    QCOMPARE(f.controller.isModified(), changesContent);
    f.clean = false; // the undo stacks count besides
    QVERIFY(f.controller.isModified());
    f.clean = true;

    // A save that fails keeps the state to compare with.
    f.controller._store.setFilePath(f.file("gone/game.quorvane"));
    // The path set above keeps the chooser out of it in both cases. Otherwise a newly created
    // project would be saved to chosenFile, which still names a writable file.
    f.controller.save();
    QCOMPARE(f.controller.isModified(), changesContent);
    undo();
    QVERIFY(!f.controller.isModified());
    apply();
    QCOMPARE(f.controller.isModified(), changesContent);

    // In most rows the project is modified at this point, yet close() asks nothing. The question
    // belongs to maybeSave and to callers such as closeProject.
    f.controller.close();
    QVERIFY(!f.controller.project());
    QVERIFY(!f.controller.isModified());
    // Without a project there is nothing to lose, so the caller may go on.
    QVERIFY(f.controller.maybeSave());
    QVERIFY(f.asked.isEmpty());
}

void TestProjectController::openOverModifiedProjectAnsweredSave()
{
    Fixture f;
    const QString other = f.file("other.quorvane");
    f.namedProject("Other", other);
    const QString path = f.file("game.quorvane");
    // "Other" has just been saved, so replacing it asks nothing and "Game" is the only name in
    // asked.
    f.namedProject("Game", path);
    f.touch();
    f.clean = false;
    f.answer = ProjectController::Save;
    f.controller.openProject(other);
    QCOMPARE(f.asked, QStringList { "Game" });
    // The old project is saved first, then closed, and only then is the new file loaded. The save
    // adds no "recent" entry, as its path was already known; the opened file gets one at the very
    // end.
    QCOMPARE(f.log,
             (QStringList { "aboutToSave", "Saved Game to " + path + " 2500", "saveFinished",
                            "projectClosing alive", "projectClosed gone", "load Other", "Project loaded 2500",
                            "projectOpened Other", "recent " + other }));
    // Window updates are off while listeners handle projectOpened, and on again once openProject
    // has returned.
    QVERIFY(!f.updatesWhileOpening);
    QVERIFY(f.window.updatesEnabled());
    QCOMPARE(f.controller.project()->name(), QString("Other"));
    QCOMPARE(f.controller._store.filePath(), other);
    QVERIFY(!f.controller.isModified());
}

void TestProjectController::promptAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("save") << int(ProjectController::Save) << true << true
                          << QStringList { "aboutToSave", "saveFinished", "projectClosing alive",
                                           "projectClosed gone", "projectOpened Next" };
    // The project has no file, so answering Save runs the chooser, which is cancelled. The unsaved
    // project must then stay open, although the user did not pick Cancel in the prompt.
    QTest::newRow("save cancelled") << int(ProjectController::Save) << false << false
                                    << QStringList { "aboutToSave", "saveFinished" };
    QTest::newRow("discard") << int(ProjectController::Discard) << true << true
                             << QStringList { "projectClosing alive", "projectClosed gone",
                                              "projectOpened Next" };
    // Cancel sends no signal at all: neither a save nor a close is begun.
    QTest::newRow("cancel") << int(ProjectController::Cancel) << true << false << QStringList();
}

void TestProjectController::promptAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, named);
    QFETCH(bool, goesOn);
    QFETCH(QStringList, log);
    Fixture f;
    if (named)
        f.namedProject("Game", f.file("game.quorvane"));
    else
        f.controller.newProject("Game");
    f.touch();
    // Matters for the unnamed project alone; a named one saves to its known path without the
    // chooser.
    f.chosenFile.clear();
    f.log.clear();
    f.answer = ProjectController::SaveChoice(answer);
    f.controller.newProject("Next");
    // Store messages aside: only the controller's order matters here.
    f.log.erase(std::remove_if(f.log.begin(), f.log.end(),
                               [](const QString& line) { return line.startsWith("Saved"); }),
                f.log.end());
    QCOMPARE(f.log, log);
    QCOMPARE(f.asked, QStringList { "Game" });
    // The name tells which project is left: "Next" if the creation went through, "Game" if it was
    // held back.
    QCOMPARE(f.controller.project()->name(), QString(goesOn ? "Next" : "Game"));
}

void TestProjectController::failedOpenLeavesNoProject()
{
    Fixture f;
    f.namedProject("Game", f.file("game.quorvane"));
    const QString broken = f.file("broken.quorvane");
    QVERIFY(writeBytes(broken, "this is not a zip archive at all"));
    // The open project is closed before the load is tried, so a file that cannot be read leaves no
    // project instead of bringing the old one back.
    f.controller.openProject(broken);
    QCOMPARE(
        f.log,
        (QStringList { "projectClosing alive", "projectClosed gone", "loadError Invalid project file" }));
    QVERIFY(!f.controller.project());
    QVERIFY(!f.controller._store.project());
    QVERIFY(f.controller._store.filePath().isEmpty());
    // Updates must come back on after a failed load too, or the window would stay frozen.
    QVERIFY(f.window.updatesEnabled());
    QVERIFY(f.asked.isEmpty()); // an unmodified project needs no prompt

    f.log.clear();
    f.controller.openProject(f.file("does-not-exist.quorvane"));
    // A missing file gives the same error as a damaged one. There are no closing signals, as no
    // project was open.
    QCOMPARE(f.log, QStringList { "loadError Invalid project file" });
    QVERIFY(!f.controller.project());
}

void TestProjectController::closeProjectCancelledKeepsProject()
{
    Fixture f;
    f.namedProject("Game", f.file("game.quorvane"));
    f.touch();
    f.answer = ProjectController::Cancel;
    f.controller.closeProject();
    // The prompt is answered before any signal goes out, so listeners do not hear of a close that
    // is then cancelled.
    QVERIFY(f.log.isEmpty());
    QCOMPARE(f.asked, QStringList { "Game" });
    QVERIFY(f.controller.project());

    f.answer = ProjectController::Discard;
    f.controller.closeProject();
    QCOMPARE(f.log, (QStringList { "projectClosing alive", "projectClosed gone" }));
    QVERIFY(!f.controller.project());
    QVERIFY(f.controller._store.filePath().isEmpty());
}

void TestProjectController::untouchedProjectClosesWithoutPrompt()
{
    Fixture f;
    f.controller.newProject("Game");
    f.log.clear();
    // An unmodified project gives true without asking, which is what lets closeProject go ahead.
    QVERIFY(f.controller.maybeSave());
    f.controller.closeProject();
    QVERIFY(f.asked.isEmpty());
    QCOMPARE(f.log, (QStringList { "projectClosing alive", "projectClosed gone" }));
    // Closing again is harmless and silent.
    f.controller.close();
    QCOMPARE(f.log.size(), 2);
    QVERIFY(f.controller.maybeSave());
}

void TestProjectController::closeCutsProjectConnections()
{
    Fixture f;
    f.controller.newProject("Game");
    QStringList heard;
    QObject::connect(f.controller.project(), &Project::showMessage,
                     [&heard](const QString& text) { heard << text; });
    // Sends a message from the project while it is being closed. The project still exists then,
    // but connections to it must already be cut, so "late" is not heard.
    QObject::connect(&f.controller, &ProjectController::projectClosing,
                     [&f] { emit f.controller.project()->showMessage("late", 0); });
    emit f.controller.project()->showMessage("early", 0);
    f.controller.close();
    QCOMPARE(heard, QStringList { "early" });
}

void TestProjectController::defaultHooksAndSaveDialog()
{
    QWidget window;
    ProjectController controller(&window);
    QCOMPARE(controller.parent(), &window);
    // Left alone, the hooks report no wish for backups and a clean history, so a controller can
    // work without either being supplied.
    QVERIFY(!controller._backupOnSave());
    QVERIFY(controller._isClean());
    controller._markClean();
    QCOMPARE(controller.saveDialog().parentWidget(), &window);
    QCOMPARE(controller.saveDialog().windowTitle(), QString("Save project"));
    QCOMPARE(controller.saveDialog().nameFilters(), QStringList { "Project file (*.quorvane)" });
    QCOMPARE(controller.saveDialog().acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(controller.saveDialog().defaultSuffix(), QString("quorvane"));

    // With the default hooks a new project is clean, and content alone makes it modified.
    controller.newProject("Game");
    QVERIFY(!controller.isModified());
    // The default _isClean goes on answering true, so the changed name is what makes the project
    // modified.
    controller.project()->setName("Renamed");
    QVERIFY(controller.isModified());
}

void TestProjectController::defaultPrompt_data()
{
    QTest::addColumn<int>("button"); // a QMessageBox::StandardButton, or 0 for Escape
    QTest::addColumn<int>("choice");
    QTest::newRow("save") << int(QMessageBox::Save) << int(ProjectController::Save);
    QTest::newRow("discard") << int(QMessageBox::Discard) << int(ProjectController::Discard);
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << int(ProjectController::Cancel);
    // Escape is expected to count as Cancel, so dismissing the box does not discard changes.
    QTest::newRow("escape") << 0 << int(ProjectController::Cancel);
}

void TestProjectController::defaultPrompt()
{
    QFETCH(int, button);
    QFETCH(int, choice);
    QWidget window;
    ProjectController controller(&window);
    QString title;
    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Queued before the prompt opens and run by the event loop of the modal box, since
    // _askSaveChanges does not return until the box is answered. The locals captured by reference
    // are still alive then.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        // Turns the default button into its enum value while the box is open; the comparisons run
        // after it has closed.
        defaultButton = box->standardButton(box->defaultButton());
        if (button)
            QTest::mouseClick(box->button(QMessageBox::StandardButton(button)), Qt::LeftButton);
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
    QCOMPARE(int(controller._askSaveChanges("My Game")), choice);
    QCOMPARE(title, QString("Unsaved Changes"));
    QCOMPARE(text, QString("Save the changes to My Game before closing it?"));
    QCOMPARE(defaultButton, QMessageBox::Save);
}

QUORVANE_SHELL_TEST_MAIN(TestProjectController)
#include "tst_projectcontroller.moc"
