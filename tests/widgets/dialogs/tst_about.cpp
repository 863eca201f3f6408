/*
 * Builds a fresh About dialog for each test and checks its texts, its size and the checkForUpdates
 * signal it sends. The signal only carries the request out and no answer comes back here, so the
 * tests play the answering side by writing into the status label themselves. initTestCase() must
 * run first, because the expected titles and version line are made from the application names it
 * sets.
 */
#include "widgets/dialogs/about.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "widgets/dialogs/dialogtesting.h"

using namespace DialogTesting;

namespace {

const QString Checking = QString::fromUtf8("Checking for updates\u2026");

// Looked up by object name, since the text changes during the tests and could not identify the
// label.
QLabel* status(const About& about)
{
    return about.findChild<QLabel*>(QStringLiteral("updateStatus"));
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyOpeningAsksForACheck();
    void checkButtonAsksWithoutTouchingTheStatus();
    void versionLineEndsWithTheQtVersion();
    void title_data();
    void title();
    void statusShowsMarkupLiterally();
    void logoIsTheLogoResource();
};

void TestAbout::initTestCase()
{
    // As the application sets them at start-up.
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.7.0.0"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvane v0.7.0.0 [2026-10-15]"));
}

// The spy outlives both openings, so its count runs 1, then 2: one request for each opening and
// none from the Ok click in between.
void TestAbout::everyOpeningAsksForACheck()
{
    About about(nullptr);
    QSignalSpy asked(&about, &About::checkForUpdates);
    QCOMPARE(status(about)->text(), Checking);
    QCOMPARE(about.size(), about.sizeHint());
    QVERIFY(asked.isEmpty());

    for (int opening = 1; opening <= 2; ++opening) {
        about.open();
        QVERIFY(waitShown(about));
        QCOMPARE(asked.count(), opening);
        QCOMPARE(status(about)->text(), Checking);
        // Stands for an answer that came in; without it the second round could not tell a status
        // reset on opening from one that was never changed.
        status(about)->setText(QStringLiteral("You’re up to date"));
        clickOk(about);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }
}

void TestAbout::checkButtonAsksWithoutTouchingTheStatus()
{
    About about(nullptr);
    about.open();
    QVERIFY(waitShown(about));
    // Created after open(), so the request made by the opening itself is not counted and one click
    // gives exactly 1.
    QSignalSpy asked(&about, &About::checkForUpdates);
    status(about)->setText(QStringLiteral("Could not reach the update server"));
    auto* check = about.findChild<QPushButton*>(QStringLiteral("checkForUpdates"));
    QCOMPARE(check->text(), QStringLiteral("Check for Updates"));
    click(check);
    QCOMPARE(asked.count(), 1);
    QCOMPARE(status(about)->text(), QStringLiteral("Could not reach the update server"));
    QVERIFY(about.isVisible());
}

void TestAbout::versionLineEndsWithTheQtVersion()
{
    About about(nullptr);
    // qVersion() is the version of the Qt library running, so the expected text follows whichever
    // Qt the test runs on.
    const QString suffix = QStringLiteral(" - Qt ") + QString::fromLatin1(qVersion());
    QLabel* line = nullptr;
    for (QLabel* label : about.findChildren<QLabel*>()) {
        if (label->text().endsWith(suffix))
            line = label;
    }
    QVERIFY(line);
    QCOMPARE(line->text(), QStringLiteral("Quorvane v0.7.0.0 [2026-10-15] v0.7.0.0") + suffix);
    // Once from the display name and once from the application version.
    QCOMPARE(line->text().count(QStringLiteral("0.7.0.0")), 2);
}

void TestAbout::title_data()
{
    QTest::addColumn<bool>("withParent");
    QTest::addColumn<QString>("title");
    QTest::newRow("parent") << true << QStringLiteral("Game - Quorvane");
    QTest::newRow("no parent") << false << QStringLiteral("Quorvane v0.7.0.0 [2026-10-15]");
}

void TestAbout::title()
{
    QFETCH(bool, withParent);
    QFETCH(QString, title);
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Game - Quorvane"));
    // owner is declared before about and so destroyed after it; a parent destroyed first would try
    // to delete this stack object.
    About about(withParent ? &owner : nullptr);
    QCOMPARE(about.windowTitle(), title);
    QVERIFY(about.isModal());
}

void TestAbout::statusShowsMarkupLiterally()
{
    About about(nullptr);
    about.open();
    QVERIFY(waitShown(about));
    QLabel* label = status(about);
    QCOMPARE(label->textFormat(), Qt::PlainText);

    const QString plain = QStringLiteral("Update available: 9.9");
    label->setText(plain);
    const QSize plainHint = label->sizeHint();
    const QString markup = QStringLiteral("Update available: <a href=\"http://x\"><img src=\":/Logo\"/></a>");
    label->setText(markup);
    QCOMPARE(label->text(), markup);
    // Shown as text, the answer is as wide as its characters and one line
    // high; as rich text the logo image would make it far taller.
    const QFontMetrics metrics(label->font());
    QCOMPARE(label->sizeHint().height(), plainHint.height());
    QVERIFY(label->sizeHint().width() >= metrics.horizontalAdvance(markup));
}

void TestAbout::logoIsTheLogoResource()
{
    const QImage logo(QStringLiteral(":/Logo"));
    // A missing resource would give a null image of size 0 by 0, and the size comparisons below
    // would then prove nothing.
    QVERIFY(!logo.isNull());
    About about(nullptr);
    // text() returns the markup as it was set, so it takes the size hint to show that the image
    // was really loaded.
    QLabel* label = child<QLabel>(about, QStringLiteral("<img src=:/Logo/>"));
    QVERIFY(label);
    QVERIFY(label->sizeHint().width() >= logo.width());
    QVERIFY(label->sizeHint().height() >= logo.height());
    QVERIFY(about.height() > logo.height());
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
