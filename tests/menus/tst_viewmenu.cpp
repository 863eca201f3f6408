/*
 * Drives a ViewMenu built on a bare QMainWindow through its actions and signals, with a new menu
 * per test. Two things are kept apart: the check state held by the actions, and the signals a
 * trigger sends out. Setting a state from code must change the first without the second, while a
 * trigger or click changes both. One test shows the window and clicks for real; the others work on
 * a menu that is not popped up.
 */
#include "menus/support/menutestsupport.h"
#include "menus/viewmenu.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

class TestViewMenu : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void setChecked_data();
    void setChecked();
    void statusBarEntryTogglesTheBar();
    void scratchEntry();
    void resetLayout();
};

void TestViewMenu::layout()
{
    QMainWindow window;
    ViewMenu menu(&window);
    QCOMPARE(menu.title(), QStringLiteral("View"));
    QCOMPARE(MenuTest::entryTexts(menu), (QStringList { "Window", "Reset Layout", "Status Bar" }));
    QCOMPARE(MenuTest::entryTexts(*menu.windowMenu()), QStringList { "Scratch Image Editor" });

    // A dock toggle put before the scratch entry leaves it last.
    QAction dock(QStringLiteral("Palette Editor"));
    // insertAction() does not take ownership. The action lives on the stack and is declared after
    // the menu, so it is destroyed first and takes itself out of the menu.
    menu.windowMenu()->insertAction(menu.scratchAction(), &dock);
    QCOMPARE(menu.windowMenu()->actions().last(), menu.scratchAction());
}

void TestViewMenu::setChecked_data()
{
    // The item travels as an int so that rows can hold values such as 2 and -1; setChecked() casts
    // it to the enum.
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("scratch");
    QTest::addColumn<bool>("statusBar");

    // At construction the scratch entry is unchecked, the status bar checked.
    QTest::newRow("scratch on") << 0 << true << true << true;
    QTest::newRow("scratch off") << 0 << false << false << true;
    QTest::newRow("status bar off") << 1 << false << false << false;
    QTest::newRow("status bar on") << 1 << true << false << true;
    // Values matching neither entry must leave both check states as constructed, whichever state
    // is asked for.
    QTest::newRow("other value, on") << 2 << true << false << true;
    QTest::newRow("other value, off") << 2 << false << false << true;
    QTest::newRow("negative value") << -1 << false << false << true;
}

void TestViewMenu::setChecked()
{
    QFETCH(int, item);
    QFETCH(bool, checked);
    QFETCH(bool, scratch);
    QFETCH(bool, statusBar);

    QMainWindow window;
    ViewMenu menu(&window);
    QSignalSpy scratchToggled(&menu, &ViewMenu::toggleScratch);
    QSignalSpy statusToggled(&menu, &ViewMenu::toggleStatusBar);

    menu.setChecked(static_cast<ViewMenu::CheckableItem>(item), checked);

    QCOMPARE(menu.scratchAction()->isChecked(), scratch);
    QCOMPARE(menu.statusBarAction()->isChecked(), statusBar);
    // Setting a check state is no trigger.
    QCOMPARE(scratchToggled.size(), 0);
    QCOMPARE(statusToggled.size(), 0);
}

// Clicked twice in the open menu, the entry hides and then shows the bar it
// is connected to, as the main window connects it.
void TestViewMenu::statusBarEntryTogglesTheBar()
{
    QMainWindow window;
    auto* menu = new ViewMenu(&window);
    // The first statusBar() call creates the bar. It has to exist before show(), so that it
    // appears with the window.
    window.statusBar();
    connect(menu, &ViewMenu::toggleStatusBar, window.statusBar(), &QWidget::setVisible);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.statusBar()->isVisible());

    QSignalSpy toggled(menu, &ViewMenu::toggleStatusBar);
    for (const bool expected : { false, true }) {
        menu->popup(window.mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // actionGeometry() is in the menu's own coordinates, as mouseClick() expects, and the menu
        // must be up before the click can land on the entry.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->statusBarAction()).center());
        // The loop reopens the same menu, so it waits until the click has closed it.
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(toggled.last().at(0).toBool(), expected);
        QCOMPARE(menu->statusBarAction()->isChecked(), expected);
        QCOMPARE(window.statusBar()->isVisible(), expected);
    }
}

void TestViewMenu::scratchEntry()
{
    QMainWindow window;
    ViewMenu menu(&window);
    QSignalSpy toggled(&menu, &ViewMenu::toggleScratch);
    QAction* scratch = menu.scratchAction();
    QVERIFY(scratch->isCheckable());
    QVERIFY(!scratch->isChecked());

    scratch->trigger();
    scratch->trigger();
    QCOMPARE(toggled.size(), 2);
    QCOMPARE(toggled.at(0).at(0).toBool(), true);
    QCOMPARE(toggled.at(1).at(0).toBool(), false);

    menu.setScratchEnabled(false);
    QVERIFY(!scratch->isEnabled());
    // A disabled action ignores trigger(), so the count stays at the 2 from before.
    scratch->trigger();
    QCOMPARE(toggled.size(), 2);
    menu.setScratchEnabled(true);
    QVERIFY(scratch->isEnabled());
}

void TestViewMenu::resetLayout()
{
    QMainWindow window;
    ViewMenu menu(&window);
    QSignalSpy reset(&menu, &ViewMenu::resetLayout);
    QSignalSpy scratch(&menu, &ViewMenu::toggleScratch);
    QSignalSpy status(&menu, &ViewMenu::toggleStatusBar);
    menu.resetLayoutAction()->trigger();
    QCOMPARE(reset.size(), 1);
    // Sizes cannot be negative, so a sum of 0 means neither spy caught a signal.
    QCOMPARE(scratch.size() + status.size(), 0);
    QVERIFY(!menu.resetLayoutAction()->isCheckable());
}

QTEST_MAIN(TestViewMenu)
#include "tst_viewmenu.moc"
