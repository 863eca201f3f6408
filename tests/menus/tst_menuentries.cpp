/*
 * Checks single menus, built one at a time on a bare window with no project handed to them,
 * against tables of expected values. One table describes a menu as a whole, the other a single
 * entry found by its position in the menu. Qt Test calls a _data function to fill its table, then
 * runs the matching test once per row. Both tests build the menu from the title in the row, so
 * rows share no menu or window and their order does not matter. Moving an entry in a menu means
 * changing its row in the first table and the positions in the second.
 */
#include "menus/editmenu.h"
#include "menus/filemenu.h"
#include "menus/helpmenu.h"
#include "menus/imagemenu.h"
#include "menus/mapmenu.h"
#include "menus/palettemenu.h"
#include "menus/support/menutestsupport.h"
#include "menus/viewmenu.h"

#include <QMainWindow>
#include <QtTest>

#include <memory>

namespace {

// Turns the title in a table row into a new menu of the matching class. The caller owns the result
// although it also has a Qt parent, so it must be destroyed before that parent.
std::unique_ptr<QMenu> makeMenu(const QString& name, QWidget* parent)
{
    if (name == "File")
        return std::make_unique<FileMenu>(parent);
    if (name == "Edit")
        return std::make_unique<EditMenu>(parent);
    if (name == "Palette")
        return std::make_unique<PaletteMenu>(parent);
    if (name == "Map")
        return std::make_unique<MapMenu>(parent);
    if (name == "View")
        return std::make_unique<ViewMenu>(parent);
    if (name == "Help")
        return std::make_unique<HelpMenu>(parent);
    if (name == "Image")
        return std::make_unique<ImageMenu>(parent);
    // An unknown title ends as a failed check, not a crash: layout() verifies the pointer, and
    // entryAt() returns null for a null menu.
    return nullptr;
}

// The action at a path of entry positions: {2} the third entry, {0, 1} the
// second entry of the submenu that is the first entry.
QAction* entryAt(QMenu* menu, const QList<int>& path)
{
    // Stays null for an empty path, so that counts as "not found" too.
    QAction* action = nullptr;
    for (const int position : path) {
        // The menu is null here when the previous entry has no submenu but the path goes on.
        if (!menu || position >= menu->actions().size())
            return nullptr;
        action = menu->actions().at(position);
        // Steps down for the next position. For {2, 0} in File, the first pass finds "Recent" and
        // moves into its submenu, and the second finds "None" there.
        menu = action->menu();
    }
    return action;
}

// Asks Qt for the bindings at run time, since a standard key can have several, one or none
// depending on the platform.
QList<QKeySequence> keys(QKeySequence::StandardKey key)
{
    return QKeySequence::keyBindings(key);
}

// A fixed key as a list of one, so that it fits the same column as the standard keys.
QList<QKeySequence> keys(const char* sequence)
{
    return { QKeySequence(QString::fromLatin1(sequence)) };
}

} // namespace

// Qt Test finds the private slots through the meta-object and does not run the ones ending in
// _data as tests of their own.
class TestMenuEntries : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void entries_data();
    void entries();
};

void TestMenuEntries::layout_data()
{
    // Columns come before rows, and each row must stream its values in this order and with these
    // types, or Qt Test aborts.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("enabled");
    // A "-" marks a separator, which takes up a position: "Preferences" is at 7 and "Quit" at 9,
    // the numbers that entries_data() uses.
    QTest::newRow("File") << "File" << QStringList { "New",   "Open", "Recent",      "Save", "Save As",
                                                     "Close", "-",    "Preferences", "-",    "Quit" }
                          << true;
    QTest::newRow("Edit") << "Edit"
                          << QStringList { "Cut", "Copy", "Paste", "-", "Select All", "Clear Selection" }
                          << true;
    QTest::newRow("Palette") << "Palette"
                             << QStringList { "New Palette", "Import", "-", "No Palette", "Export" } << false;
    QTest::newRow("Map") << "Map" << QStringList { "New Map", "-", "Import", "Export" } << false;
    QTest::newRow("View") << "View" << QStringList { "Window", "Reset Layout", "Status Bar" } << true;
    QTest::newRow("Help") << "Help" << QStringList { QStringLiteral("Check for Updates\u2026"), "About" }
                          << true;
    QTest::newRow("Image") << "Image" << QStringList { "New Image" } << false;
}

// Each menu's title, its entries in order, and whether the whole menu can be
// used before any project is handed to it.
void TestMenuEntries::layout()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    QFETCH(bool, enabled);

    // Declared before the menu so that it is destroyed after it. The menu then leaves its parent's
    // child list first; the other way round, the window would delete it and the unique_ptr would
    // delete it again.
    QMainWindow window;
    const std::unique_ptr<QMenu> built = makeMenu(menu, &window);
    QVERIFY(built);
    QCOMPARE(built->title(), menu);
    QCOMPARE(MenuTest::entryTexts(*built), entries);
    QCOMPARE(built->isEnabled(), enabled);
    QCOMPARE(built->parentWidget(), &window);
}

void TestMenuEntries::entries_data()
{
    // The path holds positions as entryAt() reads them, counted from 0 with separators included.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QKeySequence>>("shortcuts");
    QTest::addColumn<int>("context");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<int>("checked"); // -1 not checkable

    // An empty list: the entry must have no shortcut.
    const QList<QKeySequence> none;
    // Held as int because the columns are int; streaming the enum values themselves would not
    // match the column type.
    const int window = Qt::WindowShortcut;
    const int application = Qt::ApplicationShortcut;
    const int heuristic = QAction::TextHeuristicRole;

    QTest::newRow("File New") << "File" << QList<int> { 0 } << "New" << keys(QKeySequence::New) << window
                              << heuristic << true << true << -1;
    QTest::newRow("File Open") << "File" << QList<int> { 1 } << "Open" << keys(QKeySequence::Open) << window
                               << heuristic << true << true << -1;
    QTest::newRow("File Recent") << "File" << QList<int> { 2 } << "Recent" << none << window << heuristic
                                 << true << false << -1;
    // The submenu's placeholder is disabled, while "Recent" itself stays enabled and can be
    // opened.
    QTest::newRow("File Recent None")
        << "File" << QList<int> { 2, 0 } << "None" << none << window << heuristic << false << false << -1;
    QTest::newRow("File Save") << "File" << QList<int> { 3 } << "Save" << keys(QKeySequence::Save) << window
                               << heuristic << true << true << -1;
    QTest::newRow("File Save As") << "File" << QList<int> { 4 } << "Save As" << keys(QKeySequence::SaveAs)
                                  << window << heuristic << true << true << -1;
    QTest::newRow("File Close") << "File" << QList<int> { 5 } << "Close" << keys(QKeySequence::Close)
                                << window << heuristic << true << true << -1;
    // An explicit role lets Qt move the entry to the application menu on macOS whatever its text
    // says; the cast matches the int column.
    QTest::newRow("File Preferences") << "File" << QList<int> { 7 } << "Preferences" << none << window
                                      << int(QAction::PreferencesRole) << true << false << -1;
    QTest::newRow("File Quit") << "File" << QList<int> { 9 } << "Quit" << none << window
                               << int(QAction::QuitRole) << true << true << -1;

    // The Edit keys have application context, so they are not tied to the window that holds the
    // menu. The entries start disabled.
    QTest::newRow("Edit Cut") << "Edit" << QList<int> { 0 } << "Cut" << keys(QKeySequence::Cut) << application
                              << heuristic << false << false << -1;
    QTest::newRow("Edit Copy") << "Edit" << QList<int> { 1 } << "Copy" << keys(QKeySequence::Copy)
                               << application << heuristic << false << false << -1;
    QTest::newRow("Edit Paste") << "Edit" << QList<int> { 2 } << "Paste" << keys(QKeySequence::Paste)
                                << application << heuristic << false << false << -1;
    QTest::newRow("Edit Select All") << "Edit" << QList<int> { 4 } << "Select All"
                                     << keys(QKeySequence::SelectAll) << application << heuristic << false
                                     << false << -1;
    QTest::newRow("Edit Clear Selection")
        << "Edit" << QList<int> { 5 } << "Clear Selection" << keys(QKeySequence::Deselect) << application
        << heuristic << false << false << -1;

    // Enabled here although layout() expects the Palette menu to be disabled: disabling a QMenu
    // leaves its actions' own flags alone. The same holds for Map and Image.
    QTest::newRow("Palette New Palette") << "Palette" << QList<int> { 0 } << "New Palette"
                                         << keys("Ctrl+Alt+P") << window << heuristic << true << false << -1;
    QTest::newRow("Palette Import") << "Palette" << QList<int> { 1 } << "Import" << none << window
                                    << heuristic << true << false << -1;
    // The row name differs from the entry's text, which is "No Palette" as long as no palette has
    // been set.
    QTest::newRow("Palette current") << "Palette" << QList<int> { 3 } << "No Palette" << none << window
                                     << heuristic << false << false << -1;
    QTest::newRow("Palette Export") << "Palette" << QList<int> { 4 } << "Export" << none << window
                                    << heuristic << false << false << -1;

    QTest::newRow("Map New Map") << "Map" << QList<int> { 0 } << "New Map" << keys("Ctrl+Alt+M") << window
                                 << heuristic << true << false << -1;
    QTest::newRow("Map Import") << "Map" << QList<int> { 2 } << "Import" << none << window << heuristic
                                << true << false << -1;
    QTest::newRow("Map Export") << "Map" << QList<int> { 3 } << "Export" << none << window << heuristic
                                << false << false << -1;

    QTest::newRow("View Window") << "View" << QList<int> { 0 } << "Window" << none << window << heuristic
                                 << true << false << -1;
    // Reached through the "Window" submenu. The final 0 means checkable but off; "Status Bar"
    // below has 1, on from the start.
    QTest::newRow("View Scratch Image Editor") << "View" << QList<int> { 0, 0 } << "Scratch Image Editor"
                                               << none << window << heuristic << true << false << 0;
    QTest::newRow("View Reset Layout")
        << "View" << QList<int> { 1 } << "Reset Layout" << none << window << heuristic << true << false << -1;
    // NoRole keeps the entry in Help on macOS, where the heuristic role would let its text decide.
    QTest::newRow("Help Check for Updates")
        << "Help" << QList<int> { 0 } << QStringLiteral("Check for Updates\u2026") << none << window
        << int(QAction::NoRole) << true << false << -1;
    QTest::newRow("Help About") << "Help" << QList<int> { 1 } << "About" << none << window << heuristic
                                << true << false << -1;
    QTest::newRow("Image New Image") << "Image" << QList<int> { 0 } << "New Image" << none << window
                                     << heuristic << true << false << -1;
    QTest::newRow("View Status Bar") << "View" << QList<int> { 2 } << "Status Bar" << none << window
                                     << heuristic << true << false << 1;
}

// Every entry at construction: text, keys (the platform's bindings for a
// standard key), key context, menu role, enabled state, icon, check state.
void TestMenuEntries::entries()
{
    QFETCH(QString, menu);
    QFETCH(QList<int>, path);
    QFETCH(QString, text);
    QFETCH(QList<QKeySequence>, shortcuts);
    QFETCH(int, context);
    QFETCH(int, role);
    QFETCH(bool, enabled);
    QFETCH(bool, icon);
    QFETCH(int, checked);

    QMainWindow window;
    const std::unique_ptr<QMenu> built = makeMenu(menu, &window);
    QAction* action = entryAt(built.get(), path);
    // Stops the row here when the path leads nowhere, before the pointer is used.
    QVERIFY(action);
    QCOMPARE(action->text(), text);
    // Compares whole lists, so a missing, extra or reordered binding fails.
    QCOMPARE(action->shortcuts(), shortcuts);
    QCOMPARE(int(action->shortcutContext()), context);
    QCOMPARE(int(action->menuRole()), role);
    QCOMPARE(action->isEnabled(), enabled);
    QCOMPARE(!action->icon().isNull(), icon);
    // An icon can be non-null and still have nothing to draw, for example when its image file is
    // not found, so a pixmap is requested as well.
    if (icon)
        QVERIFY(!action->icon().pixmap(24, 24).isNull());
    // With -1 the entry must not be checkable and its state is not looked at; 0 and 1 require it
    // to be checkable and give the state.
    QCOMPARE(action->isCheckable(), checked >= 0);
    if (checked >= 0)
        QCOMPARE(action->isChecked(), checked == 1);
}

// Creates the application object that widgets need and runs the tests. The moc output is included
// after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMenuEntries)
#include "tst_menuentries.moc"
