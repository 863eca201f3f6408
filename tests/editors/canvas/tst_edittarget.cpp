/*
 * Exercises the EditTarget interface from both sides: the menu double finds it by casting whatever
 * widget is its target, and the editor double records the calls that arrive. The later tests
 * follow an edit to its undo stack: the canvas emits edited, the editor asks the provider for the
 * stack of its item, and a command lands there if a project is open.
 */
#include "editors/canvas/edittarget.h"

#include "editors/support/editortestsupport.h"

#include <QtTest>

using EditorTest::CanvasEditorDouble;
using EditorTest::EditMenuDouble;
using EditorTest::ShellDouble;

class TestEditTarget : public QObject
{
    Q_OBJECT

private slots:
    void answersTheCastName();
    void editMenuReachesTheTarget();
    void editMenuIgnoresOtherAndDeadWidgets();
    void providerYieldsNullWithoutProject();
    void editedBecomesOneUndoStep();
};

void TestEditTarget::answersTheCastName()
{
    CanvasEditorDouble editor(QSize(8, 8), nullptr);
    QWidget* widget = &editor;
    QCOMPARE(qobject_cast<EditTarget*>(widget), static_cast<EditTarget*>(&editor));
    // The inner cast comes first because EditTarget is a base of the editor and may sit at another
    // address than the QWidget part; qt_metacast has to return that base's address.
    QCOMPARE(widget->qt_metacast("EditTarget"), static_cast<void*>(static_cast<EditTarget*>(&editor)));
    QWidget plain;
    QVERIFY(!qobject_cast<EditTarget*>(&plain));
}

void TestEditTarget::editMenuReachesTheTarget()
{
    CanvasEditorDouble editor(QSize(8, 8), nullptr);
    editor.resize(200, 200);
    editor.canvas()->resize(200, 200);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    EditMenuDouble menu;
    menu.target = &editor;
    menu.selectAll();
    QVERIFY(editor.canvas()->hasSelection());
    QCOMPARE(editor.canvas()->selectedRect(), QRect(0, 0, 8, 8));
    menu.selectNone();
    QVERIFY(!editor.canvas()->hasSelection());
    QCOMPARE(editor.calls, QStringList({ "selectAll", "selectNone" }));
}

void TestEditTarget::editMenuIgnoresOtherAndDeadWidgets()
{
    EditMenuDouble menu;
    QWidget plain;
    // A widget that is no EditTarget makes the cast yield null, so these calls must pass without
    // effect.
    menu.target = &plain;
    menu.cut();
    menu.selectAll();
    {
        auto* editor = new CanvasEditorDouble(QSize(8, 8), nullptr);
        menu.target = editor;
        menu.copy();
        QCOMPARE(editor->calls, QStringList({ "copy" }));
        delete editor;
    }
    // The pointer clears itself when the editor is deleted, which is what lets the two calls below
    // run without touching freed memory.
    QVERIFY(menu.target.isNull());
    menu.paste();
    menu.selectNone();
}

void TestEditTarget::providerYieldsNullWithoutProject()
{
    ShellDouble shell;
    const auto provider = shell.undoStackProvider();
    const QUuid id = QUuid::createUuid();
    QVERIFY(!provider(id));
    shell.projectOpen = true;
    // The provider was obtained while no project was open, yet it now answers: it looks at the
    // shell's state on every call. One id keeps its stack, and another id gets a different one.
    QUndoStack* stack = provider(id);
    QVERIFY(stack);
    QCOMPARE(provider(id), stack);
    QVERIFY(provider(QUuid::createUuid()) != stack);
    shell.projectOpen = false;
    QVERIFY(!provider(id));
}

void TestEditTarget::editedBecomesOneUndoStep()
{
    ShellDouble shell;
    CanvasEditorDouble editor(QSize(4, 4), shell.undoStackProvider());
    Canvas* canvas = editor.canvas();
    const QImage before = canvas->image();
    const QImage after = EditorTest::indexedImage(QSize(4, 4), 6);

    // The image changes before the signal, because edited reports a change already made.
    canvas->setImage(after);
    emit canvas->edited("Draw", before, after, PixelEditCommand::NoMerge);
    shell.projectOpen = true;
    QUndoStack* stack = shell.undoStackProvider()(editor.itemId());
    QCOMPARE(stack->count(), 0); // nothing was open to take the first one

    emit canvas->edited("Draw", before, after, PixelEditCommand::NoMerge);
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QString("Draw"));
    QVERIFY(EditorTest::sameIndexedImage(canvas->image(), after)); // the first redo did nothing
    stack->undo();
    QVERIFY(EditorTest::sameIndexedImage(canvas->image(), before));
    stack->redo();
    QVERIFY(EditorTest::sameIndexedImage(canvas->image(), after));
}

QTEST_MAIN(TestEditTarget)
#include "tst_edittarget.moc"
