/*
 * Drives the edit menu by action triggers and by key presses, and counts the signals that come
 * out. The entries are numbered 0 to 4, and two lookup functions turn the same number into an
 * action and into its signal, so their lists must stay in the same order. A slot with a _data
 * partner runs once per row of that partner's table. Each test builds its own window and menu, so
 * nothing carries over. Where keys are sent, the receiving window must first be active, because
 * shortcuts are not matched for an inactive one.
 */
#include "menus/editmenu.h"
#include "menus/support/menutestsupport.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>

namespace {

using EditSignal = void (EditMenu::*)();

// The five edit entries in menu order with the signal each must emit.
QAction* editEntry(EditMenu& menu, int row)
{
    const QList<QAction*> actions = { menu.cutAction(), menu.copyAction(), menu.pasteAction(),
                                      menu.selectAllAction(), menu.clearSelectionAction() };
    return actions.at(row);
}

EditSignal editSignal(int row)
{
    // Kept in step with editEntry: row 3 is selectAll here and selectAllAction there, and row 4
    // pairs selectNone with clearSelectionAction.
    const QList<EditSignal> signalList
        = { &EditMenu::cut, &EditMenu::copy, &EditMenu::paste, &EditMenu::selectAll, &EditMenu::selectNone };
    return signalList.at(row);
}

} // namespace

class TestEditMenu : public QObject
{
    Q_OBJECT

private slots:
    void entrySignals_data();
    void entrySignals();
    void switchedTogether();
    void keysReachFloatingWindows_data();
    void keysReachFloatingWindows();
    void undoEntriesHeadTheMenu();
};

void TestEditMenu::entrySignals_data()
{
    QTest::addColumn<int>("row");
    // A standard key, not a fixed sequence: its bindings differ by platform and can be missing, so
    // the test looks them up when it runs.
    QTest::addColumn<QKeySequence::StandardKey>("key");
    QTest::newRow("Cut") << 0 << QKeySequence::Cut;
    QTest::newRow("Copy") << 1 << QKeySequence::Copy;
    QTest::newRow("Paste") << 2 << QKeySequence::Paste;
    QTest::newRow("Select All") << 3 << QKeySequence::SelectAll;
    QTest::newRow("Clear Selection") << 4 << QKeySequence::Deselect;
}

// Each entry, once enabled, emits its own signal and no other, from the menu
// and from its key.
void TestEditMenu::entrySignals()
{
    QFETCH(int, row);
    QFETCH(QKeySequence::StandardKey, key);

    QMainWindow window;
    auto* menu = new EditMenu(&window);
    window.menuBar()->addMenu(menu);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    menu->setActionsEnabled(true);

    // All five signals are watched, so a wrong one is noticed as well as a missing one. QSignalSpy
    // cannot be copied, hence the shared pointers.
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (int i = 0; i < 5; ++i)
        spies << std::make_shared<QSignalSpy>(menu, editSignal(i));

    editEntry(*menu, row)->trigger();
    const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
    if (!bindings.isEmpty())
        QTest::keySequence(&window, bindings.first());

    // For row 1 with a bound key, copy must count 2, one for trigger() and one for the key, and
    // the rest 0. Without a binding the key step is skipped and copy counts 1.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(spies.at(i)->size(), i == row ? (bindings.isEmpty() ? 1 : 2) : 0);
}

void TestEditMenu::switchedTogether()
{
    QMainWindow window;
    EditMenu menu(&window);
    auto undo = new QAction(QStringLiteral("Undo"), &menu);
    auto redo = new QAction(QStringLiteral("Redo"), &menu);
    // The two start in opposite states, so switching both the same way would show in one of them.
    undo->setEnabled(false);
    redo->setEnabled(true);
    menu.setUndoActions(undo, redo);

    const auto states = [&menu] {
        QList<bool> enabled;
        for (int i = 0; i < 5; ++i)
            enabled << editEntry(menu, i)->isEnabled();
        return enabled;
    };
    QCOMPARE(states(), QList<bool>(5, false));
    menu.setActionsEnabled(true);
    QCOMPARE(states(), QList<bool>(5, true));
    menu.setActionsEnabled(false);
    QCOMPARE(states(), QList<bool>(5, false));
    // Undo and redo follow their stacks, never the edit entries.
    QVERIFY(!undo->isEnabled());
    QVERIFY(redo->isEnabled());
}

void TestEditMenu::keysReachFloatingWindows_data()
{
    QTest::addColumn<bool>("textField");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain floating window") << false << 1;
    QTest::newRow("text field takes the key") << true << 0;
}

// A floating dock is a window of its own: the application-wide context lets
// the Copy key reach the menu from there, unless a text field takes it.
void TestEditMenu::keysReachFloatingWindows()
{
    QFETCH(bool, textField);
    QFETCH(int, expected);

    QMainWindow window;
    auto* menu = new EditMenu(&window);
    window.menuBar()->addMenu(menu);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    menu->setActionsEnabled(true);

    // Qt::Tool makes this a window of its own despite the parent. It is declared after the window
    // so that it is destroyed first; otherwise the window would delete a stack object as its
    // child.
    QWidget floating(&window, Qt::Tool);
    floating.resize(200, 100);
    auto* field = new QLineEdit(&floating);
    field->setVisible(textField);
    floating.setFocusPolicy(Qt::StrongFocus);
    floating.show();
    QVERIFY(QTest::qWaitForWindowExposed(&floating));
    floating.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&floating));
    QWidget* target = textField ? static_cast<QWidget*>(field) : &floating;
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());

    QSignalSpy copied(menu, &EditMenu::copy);
    // A focused line edit claims the Copy key before shortcuts are tried, which is why that row
    // expects 0.
    QTest::keySequence(target, QKeySequence::keyBindings(QKeySequence::Copy).first());
    QCOMPARE(copied.size(), expected);
}

void TestEditMenu::undoEntriesHeadTheMenu()
{
    QMainWindow window;
    EditMenu menu(&window);
    auto undo = new QAction(QStringLiteral("Undo"), &menu);
    auto redo = new QAction(QStringLiteral("Redo"), &menu);
    menu.setUndoActions(undo, redo);

    QCOMPARE(
        MenuTest::entryTexts(menu),
        (QStringList { "Undo", "Redo", "-", "Cut", "Copy", "Paste", "-", "Select All", "Clear Selection" }));
    QCOMPARE(menu.undoAction(), undo);
    QCOMPARE(menu.redoAction(), redo);

    // The menu keeps guarded pointers only: a deleted undo action is gone.
    delete undo;
    QVERIFY(!menu.undoAction());
}

QTEST_MAIN(TestEditMenu)
#include "tst_editmenu.moc"
