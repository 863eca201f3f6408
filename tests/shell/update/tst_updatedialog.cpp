/*
 * Drives the update dialog as a user would, through showRelease(), mouse clicks and key presses,
 * and checks its texts, button states, layout and signals. Addresses the dialog opens are diverted
 * to one shared recorder: initTestCase() registers it for the listed schemes, init() empties it
 * before a test or data row, and cleanupTestCase() removes it. A test can therefore compare what
 * was opened with what it expects, without a browser starting. Tests pass a feed address along
 * with the release, because the feed decides whether a plain http link is accepted.
 */
#include "shell/support/shelltestsupport.h"
#include "shell/update/updatedialog.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

// Receives what QDesktopServices::openUrl would hand to a browser.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices finds this method by the name given to setUrlHandler(), so it must stay a
    // slot taking one QUrl. Renaming it alone still compiles, but nothing is recorded any more.
    void record(const QUrl& url) { opened.append(url); }
};

class TestUpdateDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void construction();
    void showsReleaseAsPlainText();
    void linkButtons_data();
    void linkButtons();
    void skipEmitsVersionAndCloses();
    void laterAndEscapeClose();
    void reshowReplacesRelease();

private:
    static Update::Release release(const QString& notes, const QString& downloads);
    UrlRecorder _recorder;
    // Includes schemes the dialog has to refuse: a button wrongly enabled for one of them leaves
    // an entry in the recorder instead of starting a program.
    const QStringList _schemes { "https", "http", "file", "javascript", "data", "mailto" };
};

void TestUpdateDialog::initTestCase()
{
    for (const QString& scheme : _schemes)
        QDesktopServices::setUrlHandler(scheme, &_recorder, "record");
}

void TestUpdateDialog::cleanupTestCase()
{
    // Handlers are registered for the whole process, so the same list takes out what
    // initTestCase() put in.
    for (const QString& scheme : _schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

void TestUpdateDialog::init()
{
    _recorder.opened.clear();
}

Update::Release TestUpdateDialog::release(const QString& notes, const QString& downloads)
{
    // Filled by position: version, channel, release date, notes link, downloads link. The skip
    // test expects this version back.
    return { "0.8.0.0", "stable", "2026-11-01", notes, downloads };
}

void TestUpdateDialog::construction()
{
    QWidget window;
    // Declared after its parent so that it is destroyed first; in the other order the window would
    // try to delete a child that lives on the stack.
    UpdateDialog dialog(&window);
    QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Quorvane \u2014 update available"));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.parentWidget(), &window);
    const QList<QPair<QWidget*, QString>> named { { &dialog._heading, "heading" },
                                                  { &dialog._detail, "detail" },
                                                  { &dialog._releaseNotesButton, "releaseNotes" },
                                                  { &dialog._downloadButton, "download" },
                                                  { &dialog._skipButton, "skip" },
                                                  { &dialog._laterButton, "later" } };
    for (const auto& [widget, name] : named) {
        QCOMPARE(widget->objectName(), name);
        // The shared parent also puts the geometries compared below into one coordinate system.
        QCOMPARE(widget->parentWidget(), &dialog);
    }
    QCOMPARE(dialog._releaseNotesButton.text(), QString::fromUtf8("Release Notes\u2026"));
    QCOMPARE(dialog._downloadButton.text(), QString::fromUtf8("Download\u2026"));
    QCOMPARE(dialog._skipButton.text(), QString("Skip This Version"));
    QCOMPARE(dialog._laterButton.text(), QString("Later"));
    QVERIFY(dialog._laterButton.isDefault());
    QVERIFY(!dialog._skipButton.isDefault());
    QCOMPARE(dialog._heading.font().weight(), QFont::Bold);
    // With a detail text of 10 points the heading has 13. QCOMPARE compares floating-point values
    // with a tolerance, so rounding in the product does no harm.
    QCOMPARE(dialog._heading.font().pointSizeF(), dialog._detail.font().pointSizeF() * 1.3);
    QVERIFY(!dialog._heading.wordWrap());
    QVERIFY(!dialog._detail.wordWrap());

    // Heading, detail and the link row above; skip and later at the bottom right.
    dialog.showRelease(release("https://a.example/n", "https://a.example/d"), QUrl());
    // The layout has placed the widgets only once the dialog is shown, so the geometry checks have
    // to come after this.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog._heading.geometry().bottom() <= dialog._detail.geometry().top());
    QVERIFY(dialog._detail.geometry().bottom() <= dialog._releaseNotesButton.geometry().top());
    QCOMPARE(dialog._downloadButton.geometry().top(), dialog._releaseNotesButton.geometry().top());
    QVERIFY(dialog._releaseNotesButton.geometry().right() < dialog._downloadButton.geometry().left());
    QVERIFY(dialog._releaseNotesButton.geometry().bottom() < dialog._skipButton.geometry().top());
    QVERIFY(dialog._skipButton.geometry().right() < dialog._laterButton.geometry().left());
    // The right edge lies in the last quarter of the width: in a dialog 400 pixels wide, beyond
    // 300.
    QVERIFY(dialog._laterButton.geometry().right() > dialog.width() * 3 / 4);
    // isModal() above accepts either kind of modality. This narrows it to the kind that blocks the
    // parent window and not the whole application.
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    dialog.reject();
}

// A QLabel left to detect the format itself would render these tags. Since text() returns the raw
// string either way, the format has to be checked as well as the text.
void TestUpdateDialog::showsReleaseAsPlainText()
{
    UpdateDialog dialog;
    Update::Release markup = release("", "");
    markup.version = "<b>9.9</b><img src=x>";
    markup.released = "<i>2026-11-01</i>";
    dialog.showRelease(markup, QUrl());
    QCOMPARE(dialog._heading.textFormat(), Qt::PlainText);
    QCOMPARE(dialog._detail.textFormat(), Qt::PlainText);
    QCOMPARE(dialog._heading.text(), QString("Quorvane <b>9.9</b><img src=x> is available"));
    // The running version and its build date are written out here, so this text has to change
    // along with the application's identity.
    QCOMPARE(
        dialog._detail.text(),
        QString("You have 0.7.0.0 (built 2026-10-15).\nThe new version was released <i>2026-11-01</i>."));
    QCOMPARE(dialog._release, markup);
    dialog.reject();
}

void TestUpdateDialog::linkButtons_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("feed");
    QTest::addColumn<bool>("enabled");
    const QString site = "https://mirthwell.example/versions.json";
    const QString local = "http://127.0.0.1:4000/versions.json";
    QTest::newRow("https") << "https://mirthwell.example/notes/0.8" << site << true;
    // Tolerant parsing encodes the space as %20, which leaves a valid https address; the button
    // has to work for it too.
    QTest::newRow("https, tolerant parsing") << "https://mirthwell.example/notes 0.8" << site << true;
    QTest::newRow("empty") << "" << site << false;
    QTest::newRow("file") << "file:///etc/passwd" << site << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << site << false;
    QTest::newRow("plain http") << "http://mirthwell.example/notes" << site << false;
    // The same loopback link is refused here and accepted in the next row: only the feed differs.
    QTest::newRow("loopback http, site feed") << "http://127.0.0.1:4000/notes" << site << false;
    QTest::newRow("loopback http, local feed") << "http://127.0.0.1:4000/notes" << local << true;
    QTest::newRow("file, local feed") << "file:///etc/passwd" << local << false;
    QTest::newRow("mailto") << "mailto:someone@example.com" << site << false;
    QTest::newRow("relative") << "notes.html" << site << false;
}

void TestUpdateDialog::linkButtons()
{
    QFETCH(QString, link);
    QFETCH(QString, feed);
    QFETCH(bool, enabled);
    UpdateDialog dialog;
    // The same link on both buttons, then on one only.
    for (int button = 0; button < 3; ++button) {
        // init() runs once for a data row, not for each of the three passes, so the recorder is
        // emptied here. Pass 0 sets both links, pass 1 only the notes and pass 2 only the
        // downloads.
        _recorder.opened.clear();
        const QString notes = button == 2 ? QString() : link;
        const QString downloads = button == 1 ? QString() : link;
        dialog.showRelease(release(notes, downloads), QUrl(feed));
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog._releaseNotesButton.isEnabled(), enabled && !notes.isEmpty());
        QCOMPARE(dialog._downloadButton.isEnabled(), enabled && !downloads.isEmpty());
        // Both buttons are clicked even when disabled, to show that a disabled one opens nothing.
        // The order of the clicks is the order of the expected list.
        QTest::mouseClick(&dialog._releaseNotesButton, Qt::LeftButton);
        QTest::mouseClick(&dialog._downloadButton, Qt::LeftButton);
        QList<QUrl> expected;
        // An accepted link gives two entries in pass 0 and one in each later pass; a refused link
        // gives an empty list in all three.
        if (enabled && !notes.isEmpty())
            expected.append(QUrl(notes, QUrl::TolerantMode));
        if (enabled && !downloads.isEmpty())
            expected.append(QUrl(downloads, QUrl::TolerantMode));
        QCOMPARE(_recorder.opened, expected);
        QVERIFY(dialog.isVisible()); // the links leave the dialog open
        dialog.reject();
    }
}

// Skipping also counts as a rejection, so a listener on rejected() alone can't tell it from Later;
// skipVersion() makes the difference.
void TestUpdateDialog::skipEmitsVersionAndCloses()
{
    UpdateDialog dialog;
    QSignalSpy skipped(&dialog, &UpdateDialog::skipVersion);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.showRelease(release("https://a.example/n", ""), QUrl());
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(&dialog._skipButton, Qt::LeftButton);
    QCOMPARE(skipped.size(), 1);
    QCOMPARE(skipped.first().first().toString(), QString("0.8.0.0"));
    QCOMPARE(rejected.size(), 1);
    QVERIFY(!dialog.isVisible());
    QVERIFY(_recorder.opened.isEmpty());
}

void TestUpdateDialog::laterAndEscapeClose()
{
    UpdateDialog dialog;
    QSignalSpy skipped(&dialog, &UpdateDialog::skipVersion);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.showRelease(release("", ""), QUrl());
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(&dialog._laterButton, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    dialog.showRelease(release("", ""), QUrl());
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    dialog.showRelease(release("", ""), QUrl());
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Return); // the default button is Later
    QVERIFY(!dialog.isVisible());
    // One rejection for each way of closing: the Later button, Escape and Return. None of them may
    // mark the version as skipped.
    QCOMPARE(rejected.size(), 3);
    QCOMPARE(skipped.size(), 0);
}

// The first release has both links and the second lacks the notes, so a button state, text or
// address left over from the first showing would be noticed.
void TestUpdateDialog::reshowReplacesRelease()
{
    UpdateDialog dialog;
    QSignalSpy skipped(&dialog, &UpdateDialog::skipVersion);
    dialog.showRelease(release("https://a.example/n", "https://a.example/d"), QUrl());
    dialog.reject();
    Update::Release next { "0.8.0.1", "stable", "2026-12-01", "", "https://b.example/d" };
    dialog.showRelease(next, QUrl());
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog._heading.text(), QString("Quorvane 0.8.0.1 is available"));
    QVERIFY(!dialog._releaseNotesButton.isEnabled());
    // The feed address is empty here, which does not stop an https link.
    QVERIFY(dialog._downloadButton.isEnabled());
    QTest::mouseClick(&dialog._downloadButton, Qt::LeftButton);
    // Exactly one entry: the first release's address is gone, and showing the dialog twice has not
    // made a click open its link twice.
    QCOMPARE(_recorder.opened, QList<QUrl> { QUrl("https://b.example/d") });
    QTest::mouseClick(&dialog._skipButton, Qt::LeftButton);
    QCOMPARE(skipped.first().first().toString(), QString("0.8.0.1"));
}

QUORVANE_SHELL_TEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
