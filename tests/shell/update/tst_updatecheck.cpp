/*
 * Runs the update check from a click or a due date through to what the user sees, against a local
 * feed server. UpdateShell wires the window, menu, preferences, controller, dialogs and notifier
 * together, and most tests build a fresh one. A test queues answers on a FeedServer, points the
 * checker at it, starts a check with an origin and waits on signal spies. It then compares the
 * status label, the update dialog, the message boxes and the saved preferences. The origin decides
 * which of these may appear, so the tests follow it through the signals too.
 */
#include "common/modalanswerer.h"
#include "menus/helpmenu.h"
#include "shell/settings/appstate.h"
#include "shell/settings/preferences.h"
#include "shell/support/feedserver.h"
#include "shell/support/shelltestsupport.h"
#include "shell/update/updatecontroller.h"
#include "shell/update/updatedialog.h"
#include "shell/update/updatenotifier.h"
#include "widgets/dialogs/about.h"

#include <QDesktopServices>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

// Test data columns travel through QMetaType, so a type must be declared here before addColumn and
// QFETCH can carry it.
Q_DECLARE_METATYPE(FeedServer::Answer)

namespace {

// What a data row expects the check to end in. UpToDate also covers readable feeds that offer
// nothing newer.
enum class Outcome {
    Update,
    UpToDate,
    Failed,
};

// The last-check stamp a shell starts with. It differs from today's date, so a test can tell a
// check that stamped the preferences from one that left them alone.
const char OldStamp[] = "2026-01-01";

QByteArray feed(const QString& latest, const QString& channel = "stable",
                const QString& released = "2026-11-01", const QString& notes = "",
                const QString& downloads = "")
{
    const QJsonObject entry { { "latest", latest },
                              { "channel", channel },
                              { "released", released },
                              { "notes_url", notes },
                              { "downloads_url", downloads } };
    return QJsonDocument(QJsonObject { { "tools", QJsonObject { { "quorvane", entry } } } }).toJson();
}

// The date is taken in UTC and written in ISO form, the same form the tests expect in the saved
// stamp.
QString today()
{
    return QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
}

} // namespace

// The macro specialises a Qt template in the global namespace, so it has to stand after the
// unnamed namespace closes and not inside it.
Q_DECLARE_METATYPE(Outcome)

// The update check wired as the main window wires it: the preferences with
// their file, the controller, the dialog and the About dialog's label.
struct UpdateShell
{
    // Attaches the menu and connects the answers before a test can start a check, so the first
    // report already reaches the label and the dialog.
    UpdateShell()
    {
        window.resize(400, 300);
        window.menuBar()->addMenu(&helpMenu);
        window.show();
        notifier.attachHelpMenu(&helpMenu);
        notifier.connectAnswers();
        preferences.general.lastUpdateCheck = OldStamp;
        // With a leftover file gone, its mere existence after a check proves that the check saved
        // the preferences.
        QFile::remove(state.preferencesFilePath());
        // The test's server always answers unless a row says otherwise.
        controller.checker().setTransferTimeout(HangDeadline::Milliseconds);
    }

    // Reads the section back from disk, so a test sees what was really written and not just what
    // the preferences hold in memory. A missing key reads as an empty string.
    QJsonObject savedGeneral() const
    {
        return QJsonDocument::fromJson(fileBytes(state.preferencesFilePath()))
            .object()
            .value("general")
            .toObject();
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the window outlives the menu, dialog, controller and notifier that are given its
    // address, and the controller and dialog outlive the notifier that points to them.
    QMainWindow window;
    HelpMenu helpMenu { &window };
    AppState state;
    Preferences preferences;
    UpdateDialog dialog { &window };
    // The save callback captures this and writes the preferences as they are at that moment. A
    // shell must therefore stay where it was built: a copy's callback would still save the
    // original's preferences.
    UpdateController controller { &preferences,
                                  [this] { state.savePreferences(preferences.toJson()); }, &window };
    UpdateNotifier notifier { &window, &controller, &dialog };
    // Fetching the dialog here means it is already built before the notifier is attached. The
    // opposite order needs separate wiring, which aboutBuiltAfterAnAnswer does for itself.
    About& about = helpMenu.aboutDialog();
    QLabel& status = *about.findChild<QLabel*>("updateStatus");
};

// Takes the place of the browser. QDesktopServices calls a URL handler by its slot name, so this
// must be a QObject, and the name given to setUrlHandler must match the slot below.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void record(const QUrl& url) { opened.append(url); }
};

// Qt Test runs the private slots as tests in the order declared, and a slot ending in _data fills
// the table for the test it is named after. The static helpers are not slots, so they are not run
// as tests.
class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void fromTheHelpMenu();
    void answers_data();
    void answers();
    void skipThenNextVersion();
    void linksOpenOnlyWebPages();
    void supersededCheckReportsOnlyTheLatest();
    void dueCheckReadsTheGeneralSettings();
    void automaticCheckOnlyWhenDue();
    void aboutChecksAndShowsOnlyItsLabel_data();
    void aboutChecksAndShowsOnlyItsLabel();
    void aboutBuiltAfterAnAnswer();

private:
    // Picks an entry of the Help menu with the mouse, through the menu bar.
    static void chooseFromHelpMenu(UpdateShell& shell, QAction* action);
    // Runs one check against the server; true when an answer was reported.
    // Only a check that must fail for want of an answer gets a short
    // transfer timeout; every other waits as long as a hang allows.
    static bool runCheck(UpdateShell& shell, const QUrl& url, UpdateController::Origin origin,
                         int transferTimeout = HangDeadline::Milliseconds);
};

// A failing QVERIFY returns from this helper but not from its caller. Callers therefore check
// currentTestFailed() right after the call, or they would go on without a click having been made.
void TestUpdateCheck::chooseFromHelpMenu(UpdateShell& shell, QAction* action)
{
    QVERIFY(QTest::qWaitForWindowExposed(&shell.window));
    QMenuBar* bar = shell.window.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(shell.helpMenu.menuAction()).center());
    // The entry is clicked only once the menu is showing, since the click needs an open menu to
    // land on.
    QVERIFY(QTest::qWaitFor([&] { return shell.helpMenu.isVisible(); }, HangDeadline::Milliseconds));
    QTest::mouseClick(&shell.helpMenu, Qt::LeftButton, {}, shell.helpMenu.actionGeometry(action).center());
}

// Returns a bool instead of verifying in place, so that a caller's own QVERIFY ends the test.
// False means that the address was refused or that no report came before the hang deadline.
bool TestUpdateCheck::runCheck(UpdateShell& shell, const QUrl& url, UpdateController::Origin origin,
                               int transferTimeout)
{
    if (!shell.controller.checker().setUrl(url))
        return false;
    shell.controller.checker().setTransferTimeout(transferTimeout);
    // The spies are connected before the check starts, so a report cannot slip past them. They are
    // local to this call, so a second check on the same shell starts counting from zero.
    QSignalSpy available(&shell.controller, &UpdateController::updateAvailable);
    QSignalSpy upToDate(&shell.controller, &UpdateController::upToDate);
    QSignalSpy failed(&shell.controller, &UpdateController::checkFailed);
    shell.controller.check(origin);
    const bool answered
        = QTest::qWaitFor([&] { return available.size() + upToDate.size() + failed.size() > 0; },
                          HangDeadline::Milliseconds);
    // A box, had one opened, was noted as it showed and closed before the
    // report reached the spies: the notifier runs it inside the report.
    return answered;
}

void TestUpdateCheck::fromTheHelpMenu()
{
    FeedServer server;
    QVERIFY(server.listen());
    server.setAnswers({ FeedServer::json(feed("0.8.0.0")), FeedServer::json(feed("0.7.0.0")) });
    UpdateShell shell;
    ModalAnswerer closer;
    QVERIFY(shell.controller.checker().setUrl(server.url()));
    QSignalSpy available(&shell.controller, &UpdateController::updateAvailable);
    QSignalSpy upToDate(&shell.controller, &UpdateController::upToDate);

    chooseFromHelpMenu(shell, shell.helpMenu.checkForUpdatesAction());
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(QTest::qWaitFor([&] { return available.size() == 1; }, HangDeadline::Milliseconds));
    // The origin is the last argument of updateAvailable, after the release. It shows that the
    // menu entry started the check as HelpMenu.
    QCOMPARE(available.first().last().value<UpdateController::Origin>(), UpdateController::HelpMenu);
    QVERIFY(QTest::qWaitForWindowExposed(&shell.dialog));
    QCOMPARE(shell.dialog._heading.text(), QString("Quorvane 0.8.0.0 is available"));
    QCOMPARE(shell.dialog._detail.text(),
             QString("You have 0.7.0.0 (built 2026-10-15).\nThe new version was released 2026-11-01."));
    // The feed left both links empty, so there is nothing for either button to open.
    QVERIFY(!shell.dialog._releaseNotesButton.isEnabled());
    QVERIFY(!shell.dialog._downloadButton.isEnabled());
    QCOMPARE(shell.status.text(), QString("Update available: 0.8.0.0"));
    // Later closes the dialog without marking the version as skipped, unlike the skip button in
    // skipThenNextVersion.
    QTest::mouseClick(&shell.dialog._laterButton, Qt::LeftButton);
    QVERIFY(!shell.dialog.isVisible());
    QCOMPARE(shell.preferences.general.skippedVersion, QString());

    chooseFromHelpMenu(shell, shell.helpMenu.checkForUpdatesAction());
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(QTest::qWaitFor([&] { return upToDate.size() == 1; }, HangDeadline::Milliseconds));
    // One box after two checks: the found update opened the dialog and no box, so the only box
    // belongs to the second check.
    QCOMPARE(closer.boxes().size(), 1);
    QCOMPARE(closer.boxes().first().text, QString("Quorvane 0.7.0.0 is up to date."));
    QCOMPARE(server.requests().size(), 2);
}

// Each row gives the server's answer, who asked, the expected outcome and the label text. The rows
// cover found updates first, then readable feeds without one, then answers that cannot be read or
// never come.
void TestUpdateCheck::answers_data()
{
    QTest::addColumn<FeedServer::Answer>("answer"); // a status 0 answer: nobody listens
    QTest::addColumn<UpdateController::Origin>("origin");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("status");

    using C = UpdateController;
    const QString available = "Update available: 0.8.0.0";
    const QString current = QString::fromUtf8("You\u2019re up to date");
    const QString unreachable = "Could not reach the update server";
    const FeedServer::Answer newer = FeedServer::json(feed("0.8.0.0"));
    QTest::newRow("newer, Help menu") << newer << C::HelpMenu << Outcome::Update << available;
    QTest::newRow("newer, automatic") << newer << C::Automatic << Outcome::Update << available;
    QTest::newRow("newer, About: label only") << newer << C::AboutDialog << Outcome::Update << available;
    // The version comes from the feed and may hold markup. The label must show the tags as typed,
    // which is why answers() also checks that its format is plain text.
    QTest::newRow("markup in latest") << FeedServer::json(feed("<b>1.0</b>")) << C::HelpMenu
                                      << Outcome::Update << "Update available: <b>1.0</b>";
    QTest::newRow("same version") << FeedServer::json(feed("0.7.0.0")) << C::HelpMenu << Outcome::UpToDate
                                  << current;
    // A higher version number is not enough. This release date equals the build date, so the feed
    // counts as up to date.
    QTest::newRow("same date") << FeedServer::json(feed("0.8.0.0", "stable", "2026-10-15")) << C::HelpMenu
                               << Outcome::UpToDate << current;
    QTest::newRow("beta") << FeedServer::json(feed("0.8.0.0", "beta")) << C::HelpMenu << Outcome::UpToDate
                          << current;
    // The month has a single digit. Compared as text, this date would sort after the build date,
    // because '9' is greater than '1', although September comes before October. The row fails if
    // dates are compared as plain text and an update is reported.
    QTest::newRow("2026-9-30") << FeedServer::json(feed("0.8.0.0", "stable", "2026-9-30")) << C::HelpMenu
                               << Outcome::UpToDate << current;
    QTest::newRow("same version, automatic")
        << FeedServer::json(feed("0.7.0.0")) << C::Automatic << Outcome::UpToDate << current;
    // A JSON object without a usable entry is still a readable answer. It counts as up to date,
    // not as a failure, and so it is stamped as well.
    QTest::newRow("empty object") << FeedServer::json("{}") << C::HelpMenu << Outcome::UpToDate << current;
    QTest::newRow("no quorvane") << FeedServer::json(R"({"tools": {"other": {"latest": "9"}}})")
                                 << C::AboutDialog << Outcome::UpToDate << current;
    QTest::newRow("tools not an object")
        << FeedServer::json(R"({"tools": [1]})") << C::HelpMenu << Outcome::UpToDate << current;
    QTest::newRow("html page") << FeedServer::status(200, "OK", "<html><body>Oops</body></html>")
                               << C::HelpMenu << Outcome::Failed << unreachable;
    // Valid JSON is not enough either: the top level has to be an object, so an array is a
    // failure.
    QTest::newRow("json array") << FeedServer::json("[1, 2]") << C::HelpMenu << Outcome::Failed
                                << unreachable;
    QTest::newRow("cut json") << FeedServer::json(R"({"tools": {)") << C::Automatic << Outcome::Failed
                              << unreachable;
    QTest::newRow("404") << FeedServer::status(404, "Not Found") << C::HelpMenu << Outcome::Failed
                         << unreachable;
    QTest::newRow("500, automatic") << FeedServer::status(500, "Internal Server Error") << C::Automatic
                                    << Outcome::Failed << unreachable;
    // Status 0 is never sent. answers() sees it and aims the check at a closed port instead of the
    // server.
    QTest::newRow("closed port") << FeedServer::status(0, "") << C::HelpMenu << Outcome::Failed
                                 << unreachable;
    QTest::newRow("no answer, automatic")
        << FeedServer::silent() << C::Automatic << Outcome::Failed << unreachable;
    QTest::newRow("no answer, Help menu")
        << FeedServer::silent() << C::HelpMenu << Outcome::Failed << unreachable;
    // 100000 bytes is beyond the checker's limit of 64 KiB, or 65536 bytes, so the check fails in
    // the checker.
    QTest::newRow("oversized, About")
        << FeedServer::json(QByteArray(100000, ' ')) << C::AboutDialog << Outcome::Failed << unreachable;
}

// Runs one row through a new shell, then checks in turn the label, the dialog, the boxes and the
// stamp. These depend on outcome and origin together, so the expectations are worked out from both
// and need no further columns.
void TestUpdateCheck::answers()
{
    QFETCH(FeedServer::Answer, answer);
    QFETCH(UpdateController::Origin, origin);
    QFETCH(Outcome, outcome);
    QFETCH(QString, status);

    FeedServer server;
    QVERIFY(server.listen());
    // The answer is queued even for the closed port row, where the check never reaches this
    // server.
    server.setAnswers({ answer });
    UpdateShell shell;
    ModalAnswerer closer;
    // A silent server is the one row whose failure is a timeout.
    const int transferTimeout = answer.hold ? 300 : HangDeadline::Milliseconds;
    QVERIFY(runCheck(shell, answer.status == 0 ? FeedServer::closedPortUrl() : server.url(), origin,
                     transferTimeout));

    QCOMPARE(shell.status.text(), status);
    QCOMPARE(shell.status.textFormat(), Qt::PlainText);

    // The update dialog opens for a found update unless About asked.
    const bool dialogShown = outcome == Outcome::Update && origin != UpdateController::AboutDialog;
    QCOMPARE(shell.dialog.isVisible(), dialogShown);
    if (dialogShown) {
        // The heading and the label must name the same version. For the markup row both end up
        // with the tags in them, and no extra column is needed for the version.
        QCOMPARE(shell.dialog._heading.text(),
                 QString("Quorvane %1 is available").arg(shell.dialog._release.version));
        QVERIFY(status.endsWith(shell.dialog._release.version));
        QVERIFY(!shell.dialog._releaseNotesButton.isEnabled());
        QVERIFY(!shell.dialog._downloadButton.isEnabled());
        QCOMPARE(shell.dialog.windowModality(), Qt::WindowModal);
        shell.dialog.reject();
    }

    // Only a check from the Help menu gets a box, and only when nothing was found.
    const QList<ModalAnswerer::Box> boxes = closer.boxes();
    if (origin != UpdateController::HelpMenu || outcome == Outcome::Update) {
        QCOMPARE(boxes.size(), 0);
    } else {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().title, QString("Check for Updates"));
        QCOMPARE(boxes.first().format, Qt::PlainText);
        if (outcome == Outcome::UpToDate) {
            QCOMPARE(boxes.first().icon, QMessageBox::Information);
            QCOMPARE(boxes.first().text, QString("Quorvane 0.7.0.0 is up to date."));
        } else {
            QCOMPARE(boxes.first().icon, QMessageBox::Warning);
            QVERIFY(boxes.first().text.startsWith("Could not reach the update server.\n"));
            // The box must give a reason after its fixed first line. The wording depends on the
            // failure, so only its presence is checked.
            QVERIFY(boxes.first().text.size() > QString("Could not reach the update server.\n").size());
        }
    }

    // Every readable answer is stamped and saved; a failure leaves both alone.
    if (outcome == Outcome::Failed) {
        QCOMPARE(shell.preferences.general.lastUpdateCheck, QString(OldStamp));
        // The shell removed the file when it was built, so finding none here means that the failed
        // check saved nothing.
        QVERIFY(!QFile::exists(shell.state.preferencesFilePath()));
    } else {
        QCOMPARE(shell.preferences.general.lastUpdateCheck, today());
        QCOMPARE(shell.savedGeneral().value("lastUpdateCheck").toString(), today());
        // Stamping a check must not mark a version as skipped, even when an update was found and
        // the dialog was dismissed.
        QCOMPARE(shell.savedGeneral().value("skippedVersion").toString(), QString());
    }
}

void TestUpdateCheck::skipThenNextVersion()
{
    FeedServer server;
    QVERIFY(server.listen());
    server.setAnswers({ FeedServer::json(feed("0.8.0.0")), FeedServer::json(feed("0.8.0.0")),
                        FeedServer::json(feed("0.8.0.1", "stable", "2026-11-20")) });
    UpdateShell shell;
    ModalAnswerer closer;

    QVERIFY(runCheck(shell, server.url(), UpdateController::HelpMenu));
    QVERIFY(QTest::qWaitForWindowExposed(&shell.dialog));
    QTest::mouseClick(&shell.dialog._skipButton, Qt::LeftButton);
    QVERIFY(!shell.dialog.isVisible());
    QCOMPARE(shell.preferences.general.skippedVersion, QString("0.8.0.0"));
    // The skip has to be on disk at once, so that it outlasts the session.
    QCOMPARE(shell.savedGeneral().value("skippedVersion").toString(), QString("0.8.0.0"));

    // The feed is unchanged, but the skipped version now counts as nothing new. As the Help menu
    // asked, the user still gets a box saying so.
    QVERIFY(runCheck(shell, server.url(), UpdateController::HelpMenu));
    QVERIFY(!shell.dialog.isVisible());
    QCOMPARE(closer.boxes().size(), 1);
    QCOMPARE(closer.boxes().first().text, QString("Quorvane 0.7.0.0 is up to date."));

    QVERIFY(runCheck(shell, server.url(), UpdateController::HelpMenu));
    QVERIFY(shell.dialog.isVisible());
    QCOMPARE(shell.dialog._heading.text(), QString("Quorvane 0.8.0.1 is available"));
    // Still the one box from the second check, because a found update opens the dialog instead.
    QCOMPARE(closer.boxes().size(), 1);
    // Finding a newer version does not clear the earlier skip, and neither does choosing Later
    // below.
    QCOMPARE(shell.savedGeneral().value("skippedVersion").toString(), QString("0.8.0.0"));
    QTest::mouseClick(&shell.dialog._laterButton, Qt::LeftButton);
    QCOMPARE(shell.preferences.general.skippedVersion, QString("0.8.0.0"));
}

// Two feeds each pair a link that must not open with one that may. Both buttons are clicked each
// time, and the recorder shows which link got through.
void TestUpdateCheck::linksOpenOnlyWebPages()
{
    UrlRecorder recorder;
    const QStringList schemes { "https", "http", "file", "javascript" };
    // Handlers are registered for the refused schemes as well, so a link that wrongly opened would
    // be recorded here and not handed to the system.
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "record");

    FeedServer server;
    QVERIFY(server.listen());
    // This is a plain http address on the test's own server, used as the download link of the
    // second feed.
    const QString notes = server.url("/notes").toString();
    server.setAnswers(
        { FeedServer::json(feed("0.8.0.0", "stable", "2026-11-01", "file:///etc/passwd",
                                "https://mirthwell.example/download")),
          FeedServer::json(feed("0.8.0.0", "stable", "2026-11-01", "javascript:alert(1)", notes)) });
    UpdateShell shell;
    QVERIFY(runCheck(shell, server.url(), UpdateController::HelpMenu));
    QVERIFY(QTest::qWaitForWindowExposed(&shell.dialog));
    QVERIFY(!shell.dialog._releaseNotesButton.isEnabled());
    // A click on a disabled button does nothing, so the file link must leave no trace in the
    // recorder.
    QTest::mouseClick(&shell.dialog._releaseNotesButton, Qt::LeftButton);
    QTest::mouseClick(&shell.dialog._downloadButton, Qt::LeftButton);
    QCOMPARE(recorder.opened, QList<QUrl> { QUrl("https://mirthwell.example/download") });
    shell.dialog.reject();

    // A loopback feed (this test's server) may link to loopback pages.
    recorder.opened.clear();
    QVERIFY(runCheck(shell, server.url(), UpdateController::Automatic));
    QVERIFY(QTest::qWaitForWindowExposed(&shell.dialog));
    QTest::mouseClick(&shell.dialog._releaseNotesButton, Qt::LeftButton);
    QTest::mouseClick(&shell.dialog._downloadButton, Qt::LeftButton);
    QCOMPARE(recorder.opened, QList<QUrl> { QUrl(notes) });
    shell.dialog.reject();

    // Handlers apply to the whole process, and the recorder is a local object, so they are taken
    // down before it goes out of scope.
    for (const QString& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

// Starts a second check while the first still hangs. Just one report may come, and it must carry
// the origin of the second check.
void TestUpdateCheck::supersededCheckReportsOnlyTheLatest()
{
    FeedServer server;
    QVERIFY(server.listen());
    server.setAnswers({ FeedServer::silent(), FeedServer::json(feed("0.7.0.0")) });
    UpdateShell shell;
    ModalAnswerer closer;
    QSignalSpy upToDate(&shell.controller, &UpdateController::upToDate);
    QSignalSpy failed(&shell.controller, &UpdateController::checkFailed);
    QVERIFY(shell.controller.checker().setUrl(server.url()));
    shell.controller.check(UpdateController::Automatic);
    // Waits until the first request has arrived. Otherwise the second could be the one to take the
    // silent answer, and the test would no longer cover a running check being replaced.
    QVERIFY(server.waitForRequests(1));
    shell.controller.check(UpdateController::HelpMenu);
    QVERIFY(QTest::qWaitFor([&] { return upToDate.size() > 0; }, HangDeadline::Milliseconds));
    // Leaves time for a late failure from the replaced check to show up before the counts are
    // compared.
    QTest::qWait(100);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(upToDate.size(), 1);
    QCOMPARE(upToDate.first().first().value<UpdateController::Origin>(), UpdateController::HelpMenu);
    QCOMPARE(closer.boxes().size(), 1);
}

// Asks only whether a check is due, so no server is needed. The day is passed in, which keeps the
// result independent of the clock.
void TestUpdateCheck::dueCheckReadsTheGeneralSettings()
{
    UpdateShell shell;
    Preferences::General& general = shell.preferences.general;
    const QDate day(2026, 12, 14);
    // Six days have passed: too few for the weekly interval, enough for the daily one set next.
    general.lastUpdateCheck = day.addDays(-6).toString(Qt::ISODate);
    QVERIFY(!shell.controller.isCheckDue(day)); // weekly by default
    general.updateInterval = "daily";
    QVERIFY(shell.controller.isCheckDue(day));
    // Switching checks off wins over the interval: the same stamp was due a moment ago.
    general.versionCheck = false;
    QVERIFY(!shell.controller.isCheckDue(day));
    general.versionCheck = true;
    // Without a stamp no earlier check is known, so one is due even at the longest interval tried
    // here.
    general.lastUpdateCheck.clear();
    general.updateInterval = "monthly";
    QVERIFY(shell.controller.isCheckDue(day));
}

// Covers both sides of checkWhenDue: stamped today it returns false and sends nothing, stamped a
// week ago it returns true and runs a check.
void TestUpdateCheck::automaticCheckOnlyWhenDue()
{
    FeedServer server;
    QVERIFY(server.listen());
    server.setAnswers({ FeedServer::json(feed("0.7.0.0")) });
    UpdateShell shell;
    ModalAnswerer closer;
    QVERIFY(shell.controller.checker().setUrl(server.url()));
    QSignalSpy upToDate(&shell.controller, &UpdateController::upToDate);
    const QDate day = QDateTime::currentDateTimeUtc().date();

    shell.preferences.general.lastUpdateCheck = day.toString(Qt::ISODate);
    QVERIFY(!shell.controller.checkWhenDue(day));
    // Requests arrive through the event loop, so a count taken straight away would be zero even if
    // one had been sent.
    QTest::qWait(100);
    QCOMPARE(server.requests().size(), 0);

    // Exactly seven days is already due. Together with the six days in
    // dueCheckReadsTheGeneralSettings this pins the edge of the weekly interval.
    shell.preferences.general.lastUpdateCheck = day.addDays(-7).toString(Qt::ISODate);
    QVERIFY(shell.controller.checkWhenDue(day));
    QVERIFY(QTest::qWaitFor([&] { return upToDate.size() == 1; }, HangDeadline::Milliseconds));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(upToDate.first().first().value<UpdateController::Origin>(), UpdateController::Automatic);
    QCOMPARE(shell.preferences.general.lastUpdateCheck, today());
    QCOMPARE(shell.status.text(), QString::fromUtf8("You\u2019re up to date"));
    // An automatic check that finds nothing new updates the label and the stamp but does not
    // interrupt the user with a box.
    QCOMPARE(closer.boxes().size(), 0);
}

void TestUpdateCheck::aboutChecksAndShowsOnlyItsLabel_data()
{
    QTest::addColumn<FeedServer::Answer>("answer");
    QTest::addColumn<QString>("status");
    QTest::newRow("newer") << FeedServer::json(feed("0.8.0.0")) << "Update available: 0.8.0.0";
    QTest::newRow("same version") << FeedServer::json(feed("0.7.0.0"))
                                  << QString::fromUtf8("You\u2019re up to date");
    QTest::newRow("404") << FeedServer::status(404, "Not Found") << "Could not reach the update server";
    QTest::newRow("html page") << FeedServer::status(200, "OK", "<p>x</p>")
                               << "Could not reach the update server";
}

// Checks started from the About dialog report in its label alone, whether they succeed or fail.
void TestUpdateCheck::aboutChecksAndShowsOnlyItsLabel()
{
    QFETCH(FeedServer::Answer, answer);
    QFETCH(QString, status);
    FeedServer server;
    QVERIFY(server.listen());
    server.setAnswers({ answer });
    UpdateShell shell;
    ModalAnswerer closer;
    QVERIFY(shell.controller.checker().setUrl(server.url()));
    QSignalSpy available(&shell.controller, &UpdateController::updateAvailable);
    QSignalSpy upToDate(&shell.controller, &UpdateController::upToDate);
    QSignalSpy failed(&shell.controller, &UpdateController::checkFailed);
    // Adds up the three kinds of report, so the same wait fits a row of any outcome.
    const auto answers = [&] {
        return available.size() + upToDate.size() + failed.size();
    };

    // Showing the dialog asks for a check and says so until the answer comes.
    chooseFromHelpMenu(shell, shell.helpMenu.aboutAction());
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(shell.about.isVisible());
    QCOMPARE(shell.status.text(), QString::fromUtf8("Checking for updates\u2026"));
    QVERIFY(QTest::qWaitFor([&] { return answers() == 1; }, HangDeadline::Milliseconds));
    QCOMPARE(shell.status.text(), status);
    QCOMPARE(server.requests().size(), 1);

    // Its button asks again.
    QTest::mouseClick(shell.about.findChild<QPushButton*>("checkForUpdates"), Qt::LeftButton);
    // The server was given one answer for two requests. The test relies on getting it again, since
    // the label must end with the same text.
    QVERIFY(QTest::qWaitFor([&] { return answers() == 2; }, HangDeadline::Milliseconds));
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(shell.status.text(), status);
    QCOMPARE(shell.status.textFormat(), Qt::PlainText);

    // The origin is the last argument of all three signals, so one loop can check them all.
    for (const QSignalSpy* spy : { &available, &upToDate, &failed }) {
        for (const QList<QVariant>& arguments : *spy)
            QCOMPARE(arguments.last().value<UpdateController::Origin>(), UpdateController::AboutDialog);
    }
    // Gives a dialog or box that opens late the chance to appear before its absence is checked.
    QTest::qWait(50);
    QVERIFY(!shell.dialog.isVisible());
    QCOMPARE(closer.boxes().size(), 0);
    QVERIFY(shell.about.isVisible());
    shell.about.accept();
}

// The About dialog is built the first time it is shown: an answer that came
// before keeps its text for the label, and the dialog's own check still
// reaches the controller.
void TestUpdateCheck::aboutBuiltAfterAnAnswer()
{
    // The parts are wired by hand because UpdateShell asks for the About dialog while it is being
    // built, which would defeat this test.
    FeedServer server;
    QVERIFY(server.listen());
    server.setAnswers({ FeedServer::json(feed("0.8.0.0")) });
    QMainWindow window;
    HelpMenu helpMenu(&window);
    Preferences preferences;
    UpdateDialog dialog(&window);
    // The save callback does nothing, so this test writes no preferences file.
    UpdateController controller(&preferences, [] {}, &window);
    QVERIFY(controller.checker().setUrl(server.url()));
    controller.checker().setTransferTimeout(HangDeadline::Milliseconds);
    UpdateNotifier notifier(&window, &controller, &dialog);
    notifier.attachHelpMenu(&helpMenu);
    notifier.connectAnswers();
    QVERIFY(!helpMenu.isAboutDialogBuilt());

    // Calls the notifier directly, without a request, so the text must be kept until there is a
    // label to show it.
    notifier.checkFailed(QStringLiteral("timed out"), UpdateController::Automatic);
    About& about = helpMenu.aboutDialog();
    auto* status = about.findChild<QLabel*>("updateStatus");
    QVERIFY(status);
    QCOMPARE(status->text(), QString("Could not reach the update server"));
    QCOMPARE(status->textFormat(), Qt::PlainText);

    // Showing the dialog starts the check, so the spy has to be in place first.
    QSignalSpy available(&controller, &UpdateController::updateAvailable);
    about.show();
    QVERIFY(QTest::qWaitFor([&] { return available.size() == 1; }, HangDeadline::Milliseconds));
    QCOMPARE(available.first().last().value<UpdateController::Origin>(), UpdateController::AboutDialog);
    QCOMPARE(status->text(), QString("Update available: 0.8.0.0"));
    // The earlier failure was reported by hand, so the only request is the one made by showing the
    // dialog.
    QCOMPARE(server.requests().size(), 1);
    about.accept();
}

// The moc file included below holds the meta-object code for the Q_OBJECT classes in this source
// file, which they need in order to link.
QUORVANE_SHELL_TEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
