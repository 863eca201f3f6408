/*
 * Exercises ToolPalette through its public calls: the QAction and QToolButton made for a
 * ToolButton value, the actionActivated signals that follow setState(), clicks and keys, and the
 * widget on which the shortcuts are live. The tests build their own palettes, act on them, and
 * read the outcome back through palette.action(), buttonFor() and a QSignalSpy, so no palette
 * state passes from one test to the next. Functions ending in _data supply the rows for the test
 * with the same stem. The key tests first show a window and wait for it to become active, because
 * Qt matches widget shortcuts only in the active window.
 */
#include "widgets/themediconengine.h"
#include "widgets/toolpalette.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using Quorvane::Ui::ToolButton;
using namespace Quorvane::Ui;

namespace {

// The values expected to yield an action and a button. These 28 and the 9 in noEntry make up the
// 37 enumerators of ToolButton, so a value that gains or loses support moves between the two lists
// and gains or loses a row in toolTable_data().
const QList<ToolButton> everyTool
    = { Draw,   Line,    Rectangle, RectangleFill, Circle, Select,   Paste,    Fill,      Pick, Resize, Grid,
        ZoomIn, ZoomOut, RotateCW,  RotateCCW,     MoveUp, MoveDown, MoveLeft, MoveRight, Cut,  Copy,   Crop,
        Erase,  Flip,    Mirror,    PaintPalette,  Open,   Save };

// Enumerators that the palette must ignore in every call, though they are valid ToolButton values.
const QList<ToolButton> noEntry = { CircleFill, _end_toggles, AnimPlay,    AnimStop,      ExpandToFit,
                                    PlaceAnim,  PlaceSprite,  ShrinkToFit, ToggleViewport };

// Finds the button by its default action, since the buttons carry no tool value that the tests
// could look up. Returns null when the value has no action or no button shows it.
QToolButton* buttonFor(ToolPalette& palette, ToolButton value)
{
    QAction* action = palette.action(value);
    for (QToolButton* button : palette.findChildren<QToolButton*>()) {
        // The null check matters because a button without a default action also reports null and
        // would otherwise match a value that was never added.
        if (action != nullptr && button->defaultAction() == action) {
            return button;
        }
    }
    return nullptr;
}

// Draws the icon at one fixed size and in one pixel format, because QImage's comparison treats
// images of different size or format as different.
QImage render(const QIcon& icon)
{
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The signal's arguments as a pair, for comparing.
QPair<ToolButton, bool> arguments(const QList<QVariant>& signal)
{
    return { signal.at(0).value<ToolButton>(), signal.at(1).toBool() };
}

// An editor window with a palette among other widgets, and a widget outside
// it that can take the focus.
struct Editor
{
    // Members are initialised in the order declared, so window must come before editor, and editor
    // before inside. The widgets behind the pointers are children of window, directly or through
    // editor, and are deleted along with it.
    QWidget window;
    QWidget* editor = new QWidget(&window);
    QLineEdit* inside = new QLineEdit(editor);
    // Null until the constructor body runs; it then becomes a child of editor, which is the widget
    // whose actions the key tests rely on.
    ToolPalette* palette = nullptr;
    QLineEdit* outside = new QLineEdit(&window);

    explicit Editor(const QList<ToolButton>& buttons)
    {
        auto* editorLayout = new QVBoxLayout(editor);
        palette = new ToolPalette(2, editor);
        editorLayout->addWidget(palette);
        editorLayout->addWidget(inside);
        auto* windowLayout = new QVBoxLayout(&window);
        windowLayout->addWidget(editor);
        windowLayout->addWidget(outside);
        // Added once the palette has its parent, because the actions are attached to the parent
        // present at that moment; paletteWithoutParent() shows what happens otherwise.
        palette->addButtons(buttons);
    }

    // Hands the result back instead of checking it here, since QVERIFY leaves the function with a
    // plain return and so cannot stand in one that returns bool. Callers wrap the call in QVERIFY,
    // because keys sent to an inactive window would trigger no shortcut.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

class TestToolPalette : public QObject
{
    Q_OBJECT

private slots:
    // Run by QtTest before the other slots; if it fails, none of the test functions are run.
    void initTestCase();

    void toolTable_data();
    void toolTable();
    void buttonGeometry();
    void toolsWithoutEntryAddNothing_data();
    void toolsWithoutEntryAddNothing();
    void addingTwiceGivesOneButton();
    void gridIsCheckedAfterAddButtons();
    void setState_data();
    void setState();
    void setStateOnDisabledDoesNothing();
    void setCheckedIsSilentAndGroupStillWorks();
    void setCheckable();
    void clicks();
    void shortcuts_data();
    void shortcuts();
    void shortcutsStayInsideTheEditor();
    void shortcutScopeAboveThePage_data();
    void shortcutScopeAboveThePage();
    void hiddenButton();
    void disabledButton();
    void paletteWithoutParent();
};

void TestToolPalette::initTestCase()
{
    // QSignalSpy keeps the arguments as QVariants, so the enum is registered before the first spy
    // is built.
    qRegisterMetaType<ToolButton>();
    QCOMPARE(everyTool.size(), 28);
}

// One row per supported tool, with expectations written out as literals so that they stay
// independent of the palette's own table. The two flags vary separately: Draw is checkable and in
// the group, Grid is checkable but outside it, and Paste is in the group without being checkable.
void TestToolPalette::toolTable_data()
{
    QTest::addColumn<ToolButton>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("toolTip");

    // The action's text doubles as the row's name, so a failure is reported under the label a user
    // would see.
    auto row = [](ToolButton value, const char* text, const char* icon, QKeySequence shortcut, bool checkable,
                  bool group, const char* toolTip) {
        QTest::newRow(text) << value << QString::fromUtf8(text) << QString::fromUtf8(icon) << shortcut
                            << checkable << group << QString::fromUtf8(toolTip);
    };
    // The tool tips as Linux writes the shortcuts.
    row(Draw, "Draw", ":/Paint", QKeySequence(Qt::Key_D), true, true, "Draw [D]");
    row(Line, "Line", ":/Line", QKeySequence(Qt::Key_L), true, true, "Line [L]");
    row(Rectangle, "Rectangle", ":/Rectangle", QKeySequence(Qt::Key_R), true, true, "Rectangle [R]");
    row(RectangleFill, "Filled Rectangle", ":/RectangleFill", QKeySequence(Qt::SHIFT | Qt::Key_R), true, true,
        "Filled Rectangle [Shift+R]");
    row(Circle, "Circle/Oval", ":/Circle", QKeySequence(Qt::Key_C), true, true, "Circle/Oval [C]");
    row(Select, "Select", ":/Select", QKeySequence(Qt::Key_S), true, true, "Select [S]");
    // The only row that is in the group yet not checkable: activating it must leave the current
    // drawing tool checked, which setState() and clicks() verify.
    row(Paste, "Paste", ":/Paste", QKeySequence(), false, true, "Paste");
    row(Fill, "Fill", ":/Fill", QKeySequence(Qt::Key_F), true, true, "Fill [F]");
    row(Pick, "Pick", ":/Picker", QKeySequence(Qt::Key_P), true, true, "Pick [P]");
    row(Resize, "Resize", ":/Resize", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), false, false,
        "Resize [Ctrl+Shift+R]");
    row(Grid, "Toggle Grid", ":/Grid", QKeySequence(Qt::Key_G), true, false, "Toggle Grid [G]");
    row(ZoomIn, "Increase Magnification", ":/ZoomIn", QKeySequence(Qt::Key_Equal), false, false,
        "Increase Magnification [=]");
    row(ZoomOut, "Decrease Magnification", ":/ZoomOut", QKeySequence(Qt::Key_Minus), false, false,
        "Decrease Magnification [-]");
    row(RotateCW, "Rotate CW", ":/RotateCW", QKeySequence(), false, false, "Rotate CW");
    row(RotateCCW, "Rotate CCW", ":/RotateCCW", QKeySequence(), false, false, "Rotate CCW");
    row(MoveUp, "Move Up", ":/Arrow/N", QKeySequence(Qt::SHIFT | Qt::Key_Up), false, false,
        "Move Up [Shift+Up]");
    row(MoveDown, "Move Down", ":/Arrow/S", QKeySequence(Qt::SHIFT | Qt::Key_Down), false, false,
        "Move Down [Shift+Down]");
    row(MoveLeft, "Move Left", ":/Arrow/W", QKeySequence(Qt::SHIFT | Qt::Key_Left), false, false,
        "Move Left [Shift+Left]");
    row(MoveRight, "Move Right", ":/Arrow/E", QKeySequence(Qt::SHIFT | Qt::Key_Right), false, false,
        "Move Right [Shift+Right]");
    row(Cut, "Cut", ":/Cut", QKeySequence(), false, false, "Cut");
    row(Copy, "Copy", ":/Copy", QKeySequence(), false, false, "Copy");
    row(Crop, "Crop", ":/Crop", QKeySequence(), false, false, "Crop");
    row(Erase, "Erase", ":/Erase", QKeySequence(Qt::Key_E), true, false, "Erase [E]");
    row(Flip, "Flip", ":/Flip", QKeySequence(), false, false, "Flip");
    row(Mirror, "Mirror", ":/Mirror", QKeySequence(), false, false, "Mirror");
    row(PaintPalette, "Palette", ":/Palette", QKeySequence(), false, false, "Palette");
    row(Open, "Import Image", ":/OpenIcon", QKeySequence(), false, false, "Import Image");
    row(Save, "Export Image", ":/SaveIcon", QKeySequence(), false, false, "Export Image");
}

// Adds a single tool to a fresh palette and follows it through each place it must appear: the
// action, its group, its icon, the parent's action list, the button and the layout.
void TestToolPalette::toolTable()
{
    QFETCH(ToolButton, value);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, checkable);
    QFETCH(bool, group);
    QFETCH(QString, toolTip);

    // Lives on the stack and owns the palette, which is deleted with it even when a failed check
    // returns early.
    QWidget parent;
    auto* palette = new ToolPalette(1, &parent);
    palette->addButton(value);
    QAction* action = palette->action(value);
    QVERIFY(action != nullptr);
    QCOMPARE(action->parent(), palette);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), shortcut);
    // With this context a key works while the focus is on the widget holding the action or on a
    // descendant of it, which is what limits the tools to one editor.
    QCOMPARE(action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    QCOMPARE(action->isCheckable(), checkable);
    QVERIFY(!action->isChecked());
    // Rebuilds the tool tip from the row's text and shortcut in the platform's spelling. Shift+R
    // gives "Filled Rectangle [Shift+R]", while the empty shortcut of Cut leaves just "Cut"
    // without brackets.
    QCOMPARE(action->toolTip(),
             shortcut.isEmpty()
                 ? text
                 : QStringLiteral("%1 [%2]").arg(text, shortcut.toString(QKeySequence::NativeText)));
    QCOMPARE(action->toolTip(), toolTip);
    QCOMPARE(action->actionGroup() != nullptr, group);
    if (group) {
        QVERIFY(action->actionGroup()->isExclusive());
    }
    // The icon draws the named resource.
    const QImage expected = render(ThemedIconEngine::icon(icon));
    // Two null icons would render to equal images, so the comparison that follows says something
    // only if the resource really yields an icon.
    QVERIFY(!ThemedIconEngine::icon(icon).isNull());
    QCOMPARE(render(action->icon()), expected);

    // The action must be on the parent and not just on the button, or its key would work only with
    // the focus on that button.
    QVERIFY(parent.actions().contains(action));
    QToolButton* button = buttonFor(*palette, value);
    QVERIFY(button != nullptr);
    QCOMPARE(button->parent(), palette);
    QCOMPARE(button->toolTip(), toolTip);
    QCOMPARE(palette->layout()->count(), 1);
    QCOMPARE(palette->layout()->itemAt(0)->widget(), button);
}

void TestToolPalette::buttonGeometry()
{
    ToolPalette palette(2);
    palette.addButtons({ Draw, Line, Rectangle });
    QLayout* layout = palette.layout();
    QVERIFY(layout != nullptr);
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(layout->spacing(), 1);
    QCOMPARE(layout->count(), 3);
    for (int i = 0; i < layout->count(); ++i) {
        auto* button = qobject_cast<QToolButton*>(layout->itemAt(i)->widget());
        QVERIFY(button != nullptr);
        QCOMPARE(button->iconSize(), QSize(32, 32));
        // Equal minimum and maximum sizes pin the button at 36 by 36, which leaves 4 pixels in
        // each direction beyond the 32 pixel icon. The row arithmetic here and in hiddenButton()
        // depends on this size.
        QCOMPARE(button->minimumSize(), QSize(36, 36));
        QCOMPARE(button->maximumSize(), QSize(36, 36));
        QVERIFY(button->autoRaise());
    }
    // In the order added, two to a row at the preferred width.
    QCOMPARE(buttonFor(palette, Draw), layout->itemAt(0)->widget());
    QCOMPARE(buttonFor(palette, Rectangle), layout->itemAt(2)->widget());
    // Width is two buttons and one gap, 36 + 1 + 36 = 73. Three buttons at two to a row need two
    // rows, so the height is 73 by the same sum.
    QCOMPARE(layout->sizeHint(), QSize(73, 73));
}

void TestToolPalette::toolsWithoutEntryAddNothing_data()
{
    QTest::addColumn<ToolButton>("value");
    for (const ToolButton value : noEntry) {
        // Uses the enumerator's name as the row name, so a failing value can be told apart in the
        // output.
        QTest::newRow(QMetaEnum::fromType<ToolButton>().valueToKey(value)) << value;
    }
}

void TestToolPalette::toolsWithoutEntryAddNothing()
{
    QFETCH(ToolButton, value);
    QWidget parent;
    auto* palette = new ToolPalette(1, &parent);
    // Watches from before the first call, so a signal sent while adding would be counted as well.
    QSignalSpy spy(palette, &ToolPalette::actionActivated);
    // Tries both ways of adding, as the list form and the single form must each skip the value.
    palette->addButtons({ value });
    palette->addButton(value);
    QCOMPARE(palette->action(value), nullptr);
    QVERIFY(palette->findChildren<QToolButton*>().isEmpty());
    QVERIFY(palette->findChildren<QAction*>().isEmpty());
    QCOMPARE(palette->layout()->count(), 0);
    QVERIFY(parent.actions().isEmpty());

    // Every later operation on it does nothing.
    palette->setState(value);
    palette->setButtonEnabled(value, false);
    palette->setCheckable(value);
    palette->setChecked(value, true);
    palette->hideButton(value);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(palette->action(value), nullptr);
}

// Repeats a value both across calls and within one list. With Draw already present, adding Draw,
// Line, Draw must bring only Line, leaving two buttons and two actions in the group.
void TestToolPalette::addingTwiceGivesOneButton()
{
    QWidget parent;
    auto* palette = new ToolPalette(1, &parent);
    palette->addButton(Draw);
    QAction* first = palette->action(Draw);
    palette->addButtons({ Draw, Line, Draw });
    // Comparing pointers shows that the first action is kept rather than replaced, so pointers
    // handed out earlier stay valid.
    QCOMPARE(palette->action(Draw), first);
    QCOMPARE(palette->findChildren<QToolButton*>().size(), 2);
    QCOMPARE(palette->layout()->count(), 2);
    QCOMPARE(parent.actions().count(first), 1);
    QCOMPARE(first->actionGroup()->actions().size(), 2);
}

// Adding Grid through a list also checks it, silently: the spy exists before the call and must
// stay empty.
void TestToolPalette::gridIsCheckedAfterAddButtons()
{
    ToolPalette withGrid;
    QSignalSpy gridSpy(&withGrid, &ToolPalette::actionActivated);
    withGrid.addButtons({ Draw, Grid, Erase });
    QVERIFY(withGrid.action(Grid)->isChecked());
    QVERIFY(!withGrid.action(Draw)->isChecked());
    QVERIFY(!withGrid.action(Erase)->isChecked());
    QCOMPARE(gridSpy.count(), 0);

    // Added singly, Grid is not checked; nor is anything without Grid.
    ToolPalette single;
    single.addButton(Grid);
    QVERIFY(!single.action(Grid)->isChecked());
    ToolPalette without;
    without.addButtons({ Draw, Erase, ZoomIn });
    for (const ToolButton value : { Draw, Erase, ZoomIn }) {
        QVERIFY(!without.action(value)->isChecked());
    }
}

void TestToolPalette::setState_data()
{
    QTest::addColumn<ToolButton>("mode");
    // When this is false, the test expects no signal and does not read the checked column.
    QTest::addColumn<bool>("emitted");
    // Serves twice: as the signal's second argument and as the action's state after the call.
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("drawStaysChecked");

    // The palette holds Draw (checked beforehand), Line, Paste, Grid (checked
    // by addButtons), Erase and ZoomIn.
    QTest::newRow("another tool") << Line << true << true << false;
    QTest::newRow("the checked tool") << Draw << true << true << true;
    QTest::newRow("paste runs once") << Paste << true << false << true;
    // setState() reports Grid's state without toggling it, so a checked Grid stays true; a click,
    // as in clicks(), would turn it off.
    QTest::newRow("grid reports its state") << Grid << true << true << true;
    QTest::newRow("erase reports its state") << Erase << true << false << true;
    QTest::newRow("one-shot action") << ZoomIn << true << false << true;
    QTest::newRow("not added") << Fill << false << false << true;
    QTest::newRow("no entry") << CircleFill << false << false << true;
}

void TestToolPalette::setState()
{
    QFETCH(ToolButton, mode);
    QFETCH(bool, emitted);
    QFETCH(bool, checked);
    QFETCH(bool, drawStaysChecked);

    ToolPalette palette;
    palette.addButtons({ Draw, Line, Paste, Grid, Erase, ZoomIn });
    // Done before the spy is created, so the spy holds only what setState() sends.
    palette.setChecked(Draw, true);
    QSignalSpy spy(&palette, &ToolPalette::actionActivated);

    palette.setState(mode);
    QCOMPARE(spy.count(), emitted ? 1 : 0);
    // action() is null for a value such as CircleFill, so the action is looked at only in rows
    // where a signal is expected.
    if (emitted) {
        QCOMPARE(arguments(spy.at(0)), qMakePair(mode, checked));
        QCOMPARE(palette.action(mode)->isChecked(), checked);
    }
    QCOMPARE(palette.action(Draw)->isChecked(), drawStaysChecked);
    // Toggles outside the group are never changed by it.
    QVERIFY(palette.action(Grid)->isChecked());
    QVERIFY(!palette.action(Erase)->isChecked());
}

void TestToolPalette::setStateOnDisabledDoesNothing()
{
    ToolPalette palette;
    palette.addButtons({ Draw, Line });
    // Gives the group a checked tool, so the test can show that the refused switch to Draw does
    // not clear Line on the way.
    palette.setState(Line);
    palette.setButtonEnabled(Draw, false);
    QSignalSpy spy(&palette, &ToolPalette::actionActivated);
    palette.setState(Draw);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!palette.action(Draw)->isChecked());
    QVERIFY(palette.action(Line)->isChecked());

    // The same call now succeeds, which shows that being disabled was the sole reason for the
    // earlier silence.
    palette.setButtonEnabled(Draw, true);
    palette.setState(Draw);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(arguments(spy.at(0)), qMakePair(Draw, true));
    QVERIFY(palette.action(Draw)->isChecked());
    QVERIFY(!palette.action(Line)->isChecked());
}

void TestToolPalette::setCheckedIsSilentAndGroupStillWorks()
{
    ToolPalette palette;
    palette.addButtons({ Draw, Fill, Grid });
    QSignalSpy spy(&palette, &ToolPalette::actionActivated);

    // The check must be silent for listeners of actionActivated yet still reach the action group.
    // QActionGroup follows its members through their signals, so if those were blocked here, it
    // would not know Fill is checked and the later click on Draw would leave both checked.
    palette.setChecked(Fill, true);
    palette.setChecked(Grid, false);
    QCOMPARE(spy.count(), 0);
    QVERIFY(palette.action(Fill)->isChecked());
    QVERIFY(!palette.action(Grid)->isChecked());

    // Shown first so that the layout has placed the button; mouseClick() aims at its centre.
    palette.show();
    QTest::mouseClick(buttonFor(palette, Draw), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(arguments(spy.at(0)), qMakePair(Draw, true));
    QVERIFY(!palette.action(Fill)->isChecked());
    QVERIFY(!palette.action(Grid)->isChecked());
}

void TestToolPalette::setCheckable()
{
    ToolPalette palette;
    palette.addButtons({ Cut, Paste });
    QVERIFY(!palette.action(Cut)->isCheckable());
    // Turns a one-shot action into one that can hold a check, which setChecked() then relies on.
    palette.setCheckable(Cut);
    QVERIFY(palette.action(Cut)->isCheckable());
    palette.setChecked(Cut, true);
    QVERIFY(palette.action(Cut)->isChecked());

    // A checkable Paste now takes the group's check like any drawing tool.
    palette.setCheckable(Paste);
    QSignalSpy spy(&palette, &ToolPalette::actionActivated);
    // Without the setCheckable() call the same request reports false, as the "paste runs once" row
    // of setState_data() expects.
    palette.setState(Paste);
    QCOMPARE(arguments(spy.at(0)), qMakePair(Paste, true));
}

// Clicks through one palette without resetting it, so each step depends on the state left by those
// before it.
void TestToolPalette::clicks()
{
    ToolPalette palette(8);
    palette.addButtons({ Draw, Select, Paste, Grid, ZoomIn, Erase });
    palette.show();
    QSignalSpy spy(&palette, &ToolPalette::actionActivated);

    // Both the script and the expected result: entry i names the button clicked and the pair that
    // signal i must carry, the second part being the checked state after the click.
    const QList<QPair<ToolButton, bool>> expected = {
        { Draw, true }, // a tool is chosen
        { Draw, true }, // clicking it again keeps it chosen
        { Select, true }, // another tool takes over
        { Paste, false }, // paste never takes the check
        { Grid, false }, // Grid was checked by addButtons
        { Grid, true }, //
        { ZoomIn, false }, // one-shot
        { Erase, true }, // a toggle outside the group
    };
    for (const auto& step : expected) {
        QTest::mouseClick(buttonFor(palette, step.first), Qt::LeftButton);
    }
    // Equal counts mean no click sent an extra signal, for instance one for the tool that lost its
    // check when Select took over from Draw.
    QCOMPARE(spy.count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(arguments(spy.at(i)), expected.at(i));
    }
    // Select was the last checkable group member clicked, and the later Paste, Grid, ZoomIn and
    // Erase must not have displaced it.
    QVERIFY(palette.action(Select)->isChecked());
    QVERIFY(!palette.action(Draw)->isChecked());
    QVERIFY(palette.action(Erase)->isChecked());
}

void TestToolPalette::shortcuts_data()
{
    // Held as a plain int and cast back to Qt::Key when the key is sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<ToolButton>("value");
    // The state after the first press in a fresh editor. Grid expects false because addButtons()
    // checked it and the key turns it off, while Erase starts unchecked and becomes true.
    QTest::addColumn<bool>("checked");

    QTest::newRow("D") << int(Qt::Key_D) << Qt::KeyboardModifiers() << Draw << true;
    QTest::newRow("L") << int(Qt::Key_L) << Qt::KeyboardModifiers() << Line << true;
    QTest::newRow("R") << int(Qt::Key_R) << Qt::KeyboardModifiers() << Rectangle << true;
    QTest::newRow("Shift+R") << int(Qt::Key_R) << Qt::KeyboardModifiers(Qt::ShiftModifier) << RectangleFill
                             << true;
    QTest::newRow("C") << int(Qt::Key_C) << Qt::KeyboardModifiers() << Circle << true;
    QTest::newRow("S") << int(Qt::Key_S) << Qt::KeyboardModifiers() << Select << true;
    QTest::newRow("F") << int(Qt::Key_F) << Qt::KeyboardModifiers() << Fill << true;
    QTest::newRow("P") << int(Qt::Key_P) << Qt::KeyboardModifiers() << Pick << true;
    QTest::newRow("Ctrl+Shift+R") << int(Qt::Key_R)
                                  << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << Resize
                                  << false;
    QTest::newRow("G") << int(Qt::Key_G) << Qt::KeyboardModifiers() << Grid << false;
    QTest::newRow("=") << int(Qt::Key_Equal) << Qt::KeyboardModifiers() << ZoomIn << false;
    QTest::newRow("-") << int(Qt::Key_Minus) << Qt::KeyboardModifiers() << ZoomOut << false;
    QTest::newRow("Shift+Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ShiftModifier) << MoveUp
                              << false;
    QTest::newRow("Shift+Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ShiftModifier) << MoveDown
                                << false;
    QTest::newRow("Shift+Left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::ShiftModifier) << MoveLeft
                                << false;
    QTest::newRow("Shift+Right") << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << MoveRight << false;
    QTest::newRow("E") << int(Qt::Key_E) << Qt::KeyboardModifiers() << Erase << true;
}

void TestToolPalette::shortcuts()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(ToolButton, value);
    QFETCH(bool, checked);

    // Loads all the tools at once, so two that shared a key would be caught: Qt does not trigger
    // an action whose shortcut is ambiguous.
    Editor editor(everyTool);
    QVERIFY(editor.show());
    QSignalSpy spy(editor.palette, &ToolPalette::actionActivated);

    // With the focus on another widget of the editor...
    editor.inside->setFocus();
    QTRY_VERIFY(editor.inside->hasFocus());
    // Sent to the editor widget although the line edit has the focus. The shortcut's context is
    // judged by the focus widget, whereas a plain letter sent to a QLineEdit would be claimed by
    // it as text before any shortcut is tried.
    QTest::keyClick(editor.editor, Qt::Key(key), modifiers);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(arguments(spy.at(0)), qMakePair(value, checked));
    QCOMPARE(editor.palette->action(value)->isChecked(), checked);

    // ...and on the editor itself.
    editor.editor->setFocus();
    QTRY_VERIFY(editor.editor->hasFocus());
    QTest::keyClick(editor.editor, Qt::Key(key), modifiers);
    QCOMPARE(spy.count(), 2);
    // Only the tool is compared, because the second press leaves differing states: Draw stays
    // checked, while Grid goes from off back to on.
    QCOMPARE(arguments(spy.at(1)).first, value);
}

void TestToolPalette::shortcutsStayInsideTheEditor()
{
    Editor editor({ Draw, Line, Grid });
    QVERIFY(editor.show());
    QSignalSpy spy(editor.palette, &ToolPalette::actionActivated);

    // This line edit is a sibling of the editor and not a descendant, so the focus is beyond the
    // reach of actions attached to the editor.
    editor.outside->setFocus();
    QTRY_VERIFY(editor.outside->hasFocus());
    QTest::keyClick(editor.outside, Qt::Key_D);
    QTest::keyClick(editor.outside, Qt::Key_G);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!editor.palette->action(Draw)->isChecked());
    // The keys went to the focused line edit instead.
    QCOMPARE(editor.outside->text(), QStringLiteral("dg"));
}

void TestToolPalette::shortcutScopeAboveThePage_data()
{
    QTest::addColumn<bool>("namedFirst"); // the scope named before the buttons are added
    QTest::newRow("named before the buttons") << true;
    QTest::newRow("named after the buttons") << false;
}

// A palette on a page below its editor, with the focus on the editor itself
// (as a dock holds it): the keys work once the editor is named the scope,
// and nowhere outside it; the buttons keep their actions.
void TestToolPalette::shortcutScopeAboveThePage()
{
    // Builds its own widget tree because Editor puts the palette directly below its editor,
    // whereas here a page lies between the two.
    QFETCH(bool, namedFirst);
    QWidget window;
    auto* editor = new QWidget(&window);
    auto* page = new QWidget(editor);
    // The parent is the page, so without a named scope the actions would sit there, and focus on
    // the editor above it would not match their context.
    auto* palette = new ToolPalette(2, page);
    auto* outside = new QLineEdit(&window);
    (new QVBoxLayout(page))->addWidget(palette);
    (new QVBoxLayout(editor))->addWidget(page);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(editor);
    layout->addWidget(outside);
    editor->setFocusPolicy(Qt::ClickFocus);
    if (namedFirst)
        palette->setShortcutScope(editor);
    palette->addButtons({ Draw, Fill, Grid });
    // Naming the scope late must move the actions that were already added, so both orders have to
    // end in the same state.
    if (!namedFirst)
        palette->setShortcutScope(editor);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy spy(palette, &ToolPalette::actionActivated);

    for (const ToolButton value : { Draw, Fill, Grid }) {
        QAction* action = palette->action(value);
        QVERIFY(editor->actions().contains(action));
        // The actions must have left the page, not merely been added to the editor too.
        QVERIFY(!page->actions().contains(action));
        QCOMPARE(buttonFor(*palette, value)->defaultAction(), action);
    }
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_F);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(arguments(spy.at(0)), qMakePair(Fill, true));
    outside->setFocus();
    QTRY_VERIFY(outside->hasFocus());
    QTest::keyClick(outside, Qt::Key_D);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(outside->text(), QStringLiteral("d"));
}

void TestToolPalette::hiddenButton()
{
    Editor editor({ Draw, Line, Fill });
    QVERIFY(editor.show());
    QLayout* layout = editor.palette->layout();
    // Three buttons at two to a row need two rows...
    QCOMPARE(layout->heightForWidth(73), 73);

    QSignalSpy spy(editor.palette, &ToolPalette::actionActivated);
    editor.palette->hideButton(Line);
    QVERIFY(buttonFor(*editor.palette, Line)->isHidden());
    QVERIFY(!editor.palette->action(Line)->isVisible());
    // ...and take one row once one of them is hidden.
    QCOMPARE(layout->heightForWidth(73), 36);
    QCOMPARE(layout->sizeHint(), QSize(73, 36));

    editor.inside->setFocus();
    QTRY_VERIFY(editor.inside->hasFocus());
    QTest::keyClick(editor.editor, Qt::Key_L);
    QCOMPARE(spy.count(), 0);
    // A control: Fill's key still works under the same focus, so the silence after L comes from
    // hiding Line and not from a lost focus.
    QTest::keyClick(editor.editor, Qt::Key_F);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(arguments(spy.at(0)), qMakePair(Fill, true));
}

void TestToolPalette::disabledButton()
{
    Editor editor({ Draw, ZoomIn });
    QVERIFY(editor.show());
    QSignalSpy spy(editor.palette, &ToolPalette::actionActivated);

    editor.palette->setButtonEnabled(ZoomIn, false);
    QToolButton* button = buttonFor(*editor.palette, ZoomIn);
    QVERIFY(!button->isEnabled());
    // The click and the key that follows are two separate routes to the action; the count of 0
    // afterwards covers both.
    QTest::mouseClick(button, Qt::LeftButton);
    editor.inside->setFocus();
    QTRY_VERIFY(editor.inside->hasFocus());
    QTest::keyClick(editor.editor, Qt::Key_Equal);
    QCOMPARE(spy.count(), 0);

    editor.palette->setButtonEnabled(ZoomIn, true);
    QVERIFY(button->isEnabled());
    // Repeats the key with the focus unchanged, so only the enabling can account for the signal.
    // ZoomIn is not checkable, hence false.
    QTest::keyClick(editor.editor, Qt::Key_Equal);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(arguments(spy.at(0)), qMakePair(ZoomIn, false));
}

void TestToolPalette::paletteWithoutParent()
{
    // Without a parent the actions live on the palette's own buttons only.
    ToolPalette palette(8);
    palette.addButtons({ Draw, Grid });
    QCOMPARE(palette.actions().size(), 0);
    // The single associated object is the tool button, which takes the action on as its default.
    QCOMPARE(palette.action(Draw)->associatedObjects().size(), 1);

    // A parent given later gets none of the actions added before.
    QWidget parent;
    // Draw and Grid were added while there was no parent and stay on their buttons only; Line,
    // added next, is the one action the parent receives.
    palette.setParent(&parent);
    palette.addButton(Line);
    QCOMPARE(parent.actions(), QList<QAction*>({ palette.action(Line) }));
    // Needed before the function ends: parent is declared after palette and so destroyed first,
    // and it would delete a palette that was still its child although that one lives on the stack.
    palette.setParent(nullptr);
}

// Creates the QApplication that widgets need. The class is declared in a .cpp file, so the moc
// output has to be included after it.
QTEST_MAIN(TestToolPalette)
#include "tst_toolpalette.moc"
#include "widgets/quorvaneui.h"
