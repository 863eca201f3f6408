#include "menus/helpmenu.h"
#include "menus/support/menutestsupport.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

class TestHelpMenu : public QObject
{
    Q_OBJECT

private slots:
    void entries();
    void checkForUpdatesFromTheOpenMenu();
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

QTEST_MAIN(TestHelpMenu)
#include "tst_helpmenu.moc"
