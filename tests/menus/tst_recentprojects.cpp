/*
 * Checks the list of recent projects that a FileMenu keeps and the "Recent" submenu built from it.
 * Paths enter through setRecentProjects(), which takes a stored list as it is, or
 * addRecentProject(), which moves a path to the front and cuts the list. Each test makes its own
 * window and menu, so no list carries over. Choosing an entry emits openProject with the full
 * path, and the last test connects that signal back to the list to rebuild the submenu during the
 * click.
 */
#include "menus/filemenu.h"
#include "menus/support/menutestsupport.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

namespace {

// pattern filled with from, from +- 1, ..., to, in that order.
QStringList numbered(const QString& pattern, int from, int to)
{
    QStringList paths;
    const int step = from <= to ? 1 : -1;
    // Both ends are included, and the loop runs downwards when from is larger: 11 to 2 gives ten
    // paths, starting with number 11. Equal ends give one path.
    for (int i = from; i != to + step; i += step)
        paths << pattern.arg(i);
    return paths;
}

// What the "Recent" submenu must read for a list: the file names newest
// first, a separator and "Clear"; "None" alone for an empty list.
QStringList expectedEntries(const QStringList& paths)
{
    if (paths.isEmpty())
        return { QStringLiteral("None") };
    QStringList texts;
    // Only the file name shows, so paths in different folders can give equal texts. Tests that
    // need to tell them apart look at the path itself.
    for (const QString& path : paths)
        texts << QFileInfo(path).fileName();
    return texts << QStringLiteral("-") << QStringLiteral("Clear");
}

} // namespace

class TestRecentProjects : public QObject
{
    Q_OBJECT

private slots:
    void list_data();
    void list();
    void emptyShowsNoneAlone();
    void clearEmptiesTheList();
    void chosenEntryOpensTheStoredPath();
    void reopenedEntryMovesToTheFront();
};

void TestRecentProjects::list_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");

    const QString a = QStringLiteral("/games/a.quorvane");
    const QString b = QStringLiteral("/games/b.quorvane");
    const QString c = QStringLiteral("/games/c.quorvane");
    const QString other = QStringLiteral("/other/a.quorvane");

    QTest::newRow("first add") << QStringList() << QStringList { a } << QStringList { a };
    QTest::newRow("newest first") << QStringList() << QStringList { a, b, c } << QStringList { c, b, a };
    QTest::newRow("exact duplicate moves to the front")
        << QStringList { a, b, c } << QStringList { c } << QStringList { c, a, b };
    QTest::newRow("front entry again") << QStringList { a, b } << QStringList { a } << QStringList { a, b };
    QTest::newRow("case differs: both kept")
        << QStringList { a } << QStringList { QStringLiteral("/games/A.quorvane") }
        << QStringList { QStringLiteral("/games/A.quorvane"), a };
    QTest::newRow("same name, other folder: both kept")
        << QStringList { a } << QStringList { other } << QStringList { other, a };
    // After paths 1 to 11 have been added, 11 to 2 remain: ten entries, with the first one added
    // gone.
    QTest::newRow("11th entry drops the oldest")
        << QStringList() << numbered(QStringLiteral("/p/%1.quorvane"), 1, 11)
        << numbered(QStringLiteral("/p/%1.quorvane"), 11, 2);
    // A stored list longer than the limit isn't cut when it is loaded.
    QTest::newRow("stored 15 shown whole")
        << numbered(QStringLiteral("/s/%1.quorvane"), 15, 1) << QStringList()
        << numbered(QStringLiteral("/s/%1.quorvane"), 15, 1);
    // The cut comes with the next add: the new path and the nine newest stored ones, 15 to 7, make
    // ten.
    QTest::newRow("stored 15 cut at the next add")
        << numbered(QStringLiteral("/s/%1.quorvane"), 15, 1) << QStringList { a }
        << (QStringList { a } + numbered(QStringLiteral("/s/%1.quorvane"), 15, 7));
    // Counting down from 15, the 13th path is number 3. It lies beyond the tenth place, yet it
    // moves to the front before the cut and survives, followed by 15 to 7.
    QTest::newRow("stored 15, re-adding the 13th") << numbered(QStringLiteral("/s/%1.quorvane"), 15, 1)
                                                   << QStringList { QStringLiteral("/s/3.quorvane") }
                                                   << (QStringList { QStringLiteral("/s/3.quorvane") }
                                                       + numbered(QStringLiteral("/s/%1.quorvane"), 15, 7));
}

void TestRecentProjects::list()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);

    QMainWindow window;
    FileMenu menu(&window);
    if (!stored.isEmpty())
        menu.setRecentProjects(stored);
    for (const QString& path : added) {
        menu.addRecentProject(path);
        // Checked after every add, so the list may not outgrow its bound even for a moment. A
        // longer stored list raises the bound; the exact length is settled by the comparison with
        // expected.
        QVERIFY(menu.recentProjects().size() <= qMax(RecentProjects::Limit, int(stored.size())));
    }

    QCOMPARE(menu.recentProjects(), expected);
    QCOMPARE(MenuTest::entryTexts(*menu.recentMenu()), expectedEntries(expected));
    // The project entries come first, so entry i belongs to path i, with the separator and "Clear"
    // behind them. The property holds the full path that the visible text leaves out.
    const QList<QAction*> entries = menu.recentMenu()->actions();
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(entries.at(i)->property("filePath").toString(), expected.at(i));
}

void TestRecentProjects::emptyShowsNoneAlone()
{
    QMainWindow window;
    FileMenu menu(&window);
    const QList<QAction*> entries = menu.recentMenu()->actions();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first()->text(), QStringLiteral("None"));
    QVERIFY(!entries.first()->isEnabled());
    // Only the "None" entry is disabled; the File menu stays usable with an empty list.
    QVERIFY(menu.menuAction()->isEnabled());
}

void TestRecentProjects::clearEmptiesTheList()
{
    QMainWindow window;
    FileMenu menu(&window);
    menu.addRecentProject(QStringLiteral("/games/a.quorvane"));
    menu.addRecentProject(QStringLiteral("/games/b.quorvane"));
    QAction* clear = menu.recentMenu()->actions().last();
    QCOMPARE(clear->text(), QStringLiteral("Clear"));

    clear->trigger();

    QVERIFY(menu.recentProjects().isEmpty());
    // The entries are fetched again because the trigger has refilled the submenu. The clear
    // pointer from before isn't used any more.
    const QList<QAction*> entries = menu.recentMenu()->actions();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first()->text(), QStringLiteral("None"));
    QVERIFY(!entries.first()->isEnabled());

    // The list grows again after a clear.
    menu.addRecentProject(QStringLiteral("/games/c.quorvane"));
    QCOMPARE(MenuTest::entryTexts(*menu.recentMenu()),
             (QStringList { QStringLiteral("c.quorvane"), QStringLiteral("-"), QStringLiteral("Clear") }));
}

// A click on an entry of the open submenu emits the full stored path, not the
// file name it shows; two entries of the same name open their own files.
void TestRecentProjects::chosenEntryOpensTheStoredPath()
{
    QMainWindow window;
    FileMenu menu(&window);
    const QString first = QStringLiteral("/one/level.quorvane");
    const QString second = QStringLiteral("/two/level.quorvane");
    menu.setRecentProjects({ first, second });
    QSignalSpy opened(&menu, &FileMenu::openProject);

    for (int row = 0; row < 2; ++row) {
        QMenu* recent = menu.recentMenu();
        recent->popup(QPoint(40, 40));
        // The submenu must be on screen before the click, since the position of an entry comes
        // from its laid-out geometry.
        QVERIFY(QTest::qWaitForWindowExposed(recent));
        QAction* entry = recent->actions().at(row);
        QCOMPARE(entry->text(), QStringLiteral("level.quorvane"));
        QTest::mouseClick(recent, Qt::LeftButton, {}, recent->actionGeometry(entry).center());
        QTRY_COMPARE(opened.size(), row + 1);
        QTRY_VERIFY(!recent->isVisible());
    }
    QCOMPARE(opened.at(0).at(0).toString(), first);
    QCOMPARE(opened.at(1).at(0).toString(), second);
    // The menu only announces the choice; with nobody connected to openProject the order stays as
    // it was. That is also why row 1 still means the second path in the second round.
    QCOMPARE(menu.recentProjects(), (QStringList { first, second }));
}

// The project controller puts an opened file first while the chosen entry is
// still being handled, so the submenu is rebuilt under the entry's own
// trigger.
void TestRecentProjects::reopenedEntryMovesToTheFront()
{
    QMainWindow window;
    FileMenu menu(&window);
    const QStringList paths = { "/g/a.quorvane", "/g/b.quorvane", "/g/c.quorvane", "/g/d.quorvane" };
    menu.setRecentProjects(paths);
    // Both ends are the same object in the same thread, so addRecentProject() runs inside the
    // emit, before the click on the entry has been fully handled.
    connect(&menu, &FileMenu::openProject, &menu, &FileMenu::addRecentProject);

    // This pointer is used again after the rebuild, so the test relies on the submenu being
    // refilled and not replaced by a new QMenu.
    QMenu* recent = menu.recentMenu();
    recent->popup(QPoint(40, 40));
    QVERIFY(QTest::qWaitForWindowExposed(recent));
    QTest::mouseClick(recent, Qt::LeftButton, {}, recent->actionGeometry(recent->actions().at(2)).center());
    QTRY_VERIFY(!recent->isVisible());

    // Row 2, the third path, moves to the front, and the others keep their order.
    const QStringList expected = { "/g/c.quorvane", "/g/a.quorvane", "/g/b.quorvane", "/g/d.quorvane" };
    QCOMPARE(menu.recentProjects(), expected);
    QCOMPARE(MenuTest::entryTexts(*recent), expectedEntries(expected));
}

// The moc code for the class above is included after it, since the class is defined in this source
// file and not in a header.
QTEST_MAIN(TestRecentProjects)
#include "tst_recentprojects.moc"
