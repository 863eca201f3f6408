#include "menus/helpmenu.h"
#include "menus/support/menutestsupport.h"

#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

class TestHelpMenu : public QObject
{
    Q_OBJECT

private slots:
    void entries();
    void checkForUpdatesFromTheOpenMenu();
    void aboutOpensTheDialog();
    void aboutDialogIsStoredBeforeItIsAnnounced();
};

void TestHelpMenu::entries()
{
    QMainWindow window;
    HelpMenu menu(&window);
    QCOMPARE(menu.title(), QStringLiteral("Help"));
    QCOMPARE(MenuTest::entryTexts(menu),
             (QStringList { QStringLiteral("Check for Updates\u2026"), "About" }));
    QCOMPARE(menu.checkForUpdatesAction()->text().size(), 18);
    QCOMPARE(menu.checkForUpdatesAction()->menuRole(), QAction::NoRole);
    QVERIFY(menu.checkForUpdatesAction()->shortcuts().isEmpty());
    QVERIFY(menu.aboutAction()->shortcuts().isEmpty());
    QVERIFY(menu.checkForUpdatesAction()->isEnabled());
    QVERIFY(menu.aboutAction()->isEnabled());
}

void TestHelpMenu::checkForUpdatesFromTheOpenMenu()
{
    QMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    HelpMenu menu(&window);
    QSignalSpy requested(&menu, &HelpMenu::checkForUpdates);

    menu.popup(window.mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(menu.checkForUpdatesAction()).center());

    QTRY_VERIFY(!menu.isVisible());
    QCOMPARE(requested.size(), 1);
}

// "About" opens the menu's own About dialog window-modal over the main
// window; the dialog asks for an update check each time it shows.
void TestHelpMenu::aboutOpensTheDialog()
{
    QMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    HelpMenu menu(&window);
    About& about = menu.aboutDialog();
    QCOMPARE(about.parentWidget(), &window);
    QSignalSpy aboutChecks(&about, &About::checkForUpdates);
    QSignalSpy menuChecks(&menu, &HelpMenu::checkForUpdates);

    for (int opening = 1; opening <= 2; ++opening) {
        menu.aboutAction()->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.windowModality(), Qt::WindowModal);
        QCOMPARE(aboutChecks.size(), opening);
        auto* status = about.findChild<QLabel*>("updateStatus");
        QVERIFY(status);
        QCOMPARE(status->text(), QStringLiteral("Checking for updates\u2026"));
        about.reject();
        QTRY_VERIFY(!about.isVisible());
    }
    // The dialog's own check is not the menu's.
    QCOMPARE(menuChecks.size(), 0);
}

// Whoever hears of a new About dialog can ask the menu for it and gets that
// dialog, also when the first one was deleted with its parent's children.
void TestHelpMenu::aboutDialogIsStoredBeforeItIsAnnounced()
{
    QMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    HelpMenu menu(&window);
    QList<About*> announced;
    QList<About*> answered;
    connect(&menu, &HelpMenu::aboutDialogBuilt, &menu, [&](About* about) {
        announced.append(about);
        // Asked only once stored: asking for one not yet stored builds
        // another, and announces that, without end.
        answered.append(menu.isAboutDialogBuilt() ? &menu.aboutDialog() : nullptr);
    });

    menu.aboutAction()->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&menu.aboutDialog()));
    QCOMPARE(announced, QList<About*> { &menu.aboutDialog() });
    QCOMPARE(answered, announced);

    QPointer<About> first = &menu.aboutDialog();
    first->reject();
    delete first.data();
    About& second = menu.aboutDialog();
    QVERIFY(!first);
    QCOMPARE(announced.size(), 2);
    QCOMPARE(announced.last(), &second);
    QCOMPARE(answered, announced);
}

QTEST_MAIN(TestHelpMenu)
#include "tst_helpmenu.moc"
