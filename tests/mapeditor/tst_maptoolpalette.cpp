/*
 * Checks a column of tool buttons by driving it the way a user and a map view would, with clicks,
 * keys and calls from code. A small window holds the palette and a button in one view and a line
 * edit beside that view, so the tests can tell keys pressed inside the view from keys pressed
 * outside it. Expectations are read from the actions, their buttons and a spy on actionActivated,
 * which carries the tool's id and its checked state. Tests that click or type show the window
 * first, while the others work on a window never shown. Each test builds its own window, so no
 * state passes between them.
 */
#include <QAction>
#include <QActionGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "mapeditor/maptoolpalette.h"
#include "widgets/themediconengine.h"

using MapEditor::MapToolPalette;
using Quorvane::Ui::ToolButton;
using namespace Quorvane::Ui;

namespace {

// The tools of which one at a time can be checked. The tests take this list as the whole exclusive
// group: an id in it must have an action group, and an id outside it must have none.
const QList<ToolButton> mapTools = { Draw, Select, Pick, PlaceAnim, PlaceSprite };

// QIcon has no equality operator, so icons are compared as pixels. The fixed size and format keep
// two renderings of one icon equal whatever format the pixmap itself has.
QImage render(const QIcon& icon)
{
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Unpacks one recorded actionActivated into a pair that can be compared in one go. The caller must
// know that the signal was recorded, as nothing here checks the argument count.
QPair<ToolButton, bool> arguments(const QList<QVariant>& signal)
{
    return { signal.at(0).value<ToolButton>(), signal.at(1).toBool() };
}

// A map view stand-in holding the palette and a focusable widget, and a
// widget outside it in the same window.
struct View
{
    // The window comes first and is held by value. The widgets below are created under it,
    // directly or through the view, so it must exist before them, and its destructor deletes them.
    QWidget window;
    QWidget* view = new QWidget(&window);
    MapToolPalette* palette = new MapToolPalette(view);
    QPushButton* inside = new QPushButton(QStringLiteral("inside"), view);
    QLineEdit* outside = new QLineEdit(&window);

    // The palette shares the view with the inside button, while the line edit joins the view only
    // at window level. Focus in the line edit is therefore outside the palette's parent.
    View()
    {
        auto* viewLayout = new QVBoxLayout(view);
        viewLayout->addWidget(inside);
        viewLayout->addWidget(palette);
        auto* windowLayout = new QVBoxLayout(&window);
        windowLayout->addWidget(view);
        windowLayout->addWidget(outside);
    }

    // Shortcuts and keyboard focus need an active window, not merely a visible one. Gives false if
    // the window does not become active in time, so callers wrap the call in QVERIFY.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

// Qt Test runs the private slots as tests, in the order declared. A slot ending in _data is not a
// test: it fills the table from which the slot of the same name fetches one row per run.
class TestMapToolPalette : public QObject
{
    Q_OBJECT

private slots:
    void buttons_data();
    void buttons();
    void startsWithNothingChecked();
    void clickReports();
    void oneToolChecked();
    void setMode_data();
    void setMode();
    void toggleAction_data();
    void toggleAction();
    void setActionChecked_data();
    void setActionChecked();
    void setShowGridChecked();
    void setToolEnabled();
    void playIconSwaps();
    void shortcuts_data();
    void shortcuts();
    void shortcutsOnlyInsideTheParent();
    void shortcutsFollowTheScope_data();
    void shortcutsFollowTheScope();
};

// The order of the rows is itself tested: each add takes the next grid row, from Draw in row 0
// through Grid in row 8 to Paint Palette's reset button in row 18. A new button has to be added
// here at its place in the column, and the count in buttons() raised with it.
void TestMapToolPalette::buttons_data()
{
    QTest::addColumn<ToolButton>("id");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<QList<QKeySequence>>("shortcuts");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<int>("row");

    int row = 0;
    // The counter is captured by reference so that it goes on from one call to the next.
    const auto add = [&row](ToolButton id, const char* text, const char* icon, bool checkable,
                            const QList<QKeySequence>& shortcuts, const char* toolTip) {
        QTest::newRow(text) << id << QString::fromUtf8(text) << QString::fromUtf8(icon) << checkable
                            << shortcuts << QString::fromUtf8(toolTip) << row++;
    };
    add(Draw, "Draw", ":/Draw", true, { QKeySequence("D") }, "Draw [D]");
    add(Select, "Select", ":/Select", true, { QKeySequence("S") }, "Select [S]");
    add(Pick, "Pick", ":/Picker", true, { QKeySequence("P") }, "Pick [P]");
    // Without a shortcut the tool tip is the bare text, with no empty brackets after it.
    add(PlaceAnim, "Place animations", ":/PlaceAnim", true, {}, "Place animations");
    add(PlaceSprite, "Place sprites", ":/PlaceSprite", true, {}, "Place sprites");
    add(RotateCW, "Rotated", ":/RotateCW", true, { QKeySequence("Ctrl+R") }, "Rotated [Ctrl+R]");
    add(Flip, "Flipped", ":/Flip", true, { QKeySequence("Shift+F") }, "Flipped [Shift+F]");
    add(Mirror, "Mirrored", ":/Mirror", true, { QKeySequence("Shift+M") }, "Mirrored [Shift+M]");
    add(Grid, "Toggle Grid", ":/Grid", true, { QKeySequence("G") }, "Toggle Grid [G]");
    add(MoveUp, "Up", ":/Arrow/N", false, { QKeySequence("Up") }, "Up [Up]");
    add(MoveDown, "Down", ":/Arrow/S", false, { QKeySequence("Down") }, "Down [Down]");
    add(MoveLeft, "Left", ":/Arrow/W", false, { QKeySequence("Left") }, "Left [Left]");
    add(MoveRight, "Right", ":/Arrow/E", false, { QKeySequence("Right") }, "Right [Right]");
    add(ZoomOut, "Zoom Out", ":/ZoomOut", false, { QKeySequence("-") }, "Zoom Out [-]");
    // Both keys zoom in, but the tool tip names just the first, so the order of the list matters.
    add(ZoomIn, "Zoom In", ":/ZoomIn", false, { QKeySequence("="), QKeySequence("+") }, "Zoom In [=]");
    add(ExpandToFit, "Fit to window", ":/ExpandToFit", false, {}, "Fit to window");
    add(ToggleViewport, "Toggle viewport", ":/ToggleViewport", true, {}, "Toggle viewport");
    add(AnimPlay, "Play Animations", ":/AnimPlay", true, {}, "Play Animations");
    add(PaintPalette, "Reset all palette offsets", ":/Palette", false, {}, "Reset all palette offsets");
}

void TestMapToolPalette::buttons()
{
    QFETCH(ToolButton, id);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    QFETCH(bool, checkable);
    QFETCH(QList<QKeySequence>, shortcuts);
    QFETCH(QString, toolTip);
    QFETCH(int, row);

    View v;
    QAction* action = v.palette->action(id);
    QVERIFY(action);
    QCOMPARE(action->text(), text);
    // The icon column holds a resource path, and the expected picture comes from the same engine
    // the palette is expected to use.
    QCOMPARE(render(action->icon()), render(ThemedIconEngine::icon(icon)));
    QCOMPARE(action->isCheckable(), checkable);
    QCOMPARE(action->shortcuts(), shortcuts);
    // With this context a shortcut works while the widget holding the action, or a child of it,
    // has focus. The default would cover the whole window, the line edit included.
    QCOMPARE(action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
    QCOMPARE(action->toolTip(), toolTip);
    // True on both sides for Draw, false on both sides for Grid: belonging to a group is tested
    // both ways.
    QCOMPARE(action->actionGroup() != nullptr, mapTools.contains(id));
    QVERIFY(action->actionGroup() == nullptr || action->actionGroup()->isExclusive());
    // Also an action of the parent, so its shortcut works across the view.
    QVERIFY(v.view->actions().contains(action));

    QToolButton* button = v.palette->button(id);
    QVERIFY(button);
    // With a default action the button follows the action's icon, text, enabled and checked state,
    // so the other tests may look at either one.
    QCOMPARE(button->defaultAction(), action);
    QCOMPARE(button->iconSize(), QSize(32, 32));
    QCOMPARE(button->minimumSize(), QSize(32, 32));
    QCOMPARE(button->maximumSize(), QSize(32, 32));
    QVERIFY(button->autoRaise());
    auto* layout = qobject_cast<QGridLayout*>(v.palette->layout());
    QVERIFY(layout);
    // The single column is 0, so the row counted in buttons_data() is the button's whole position.
    QCOMPARE(layout->itemAtPosition(row, 0)->widget(), button);
    // One item for each row of buttons_data(), so a button added without a row there fails here.
    QCOMPARE(layout->count(), 19);
    QCOMPARE(layout->columnCount(), 1);
    QCOMPARE(layout->spacing(), 2);
    QCOMPARE(layout->contentsMargins(), QMargins());
}

void TestMapToolPalette::startsWithNothingChecked()
{
    // The view's actions are the palette's own, as the fixture gives the view no others.
    View v;
    for (QAction* action : v.view->actions())
        QVERIFY2(!action->isChecked(), qPrintable(action->text()));
    // Ids the palette has no button for.
    for (ToolButton id : { Line, Fill, Paste, Resize, AnimStop, Save })
        QVERIFY(!v.palette->action(id));
}

void TestMapToolPalette::clickReports()
{
    View v;
    QVERIFY(v.show());
    // Flip is checkable and alternates, so its two clicks report true and then false. Zoom In has
    // no checked state, and its click reports false.
    QSignalSpy spy(v.palette, &MapToolPalette::actionActivated);
    QTest::mouseClick(v.palette->button(Flip), Qt::LeftButton);
    QTest::mouseClick(v.palette->button(ZoomIn), Qt::LeftButton);
    QTest::mouseClick(v.palette->button(Flip), Qt::LeftButton);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(arguments(spy.at(0)), qMakePair(Flip, true));
    QCOMPARE(arguments(spy.at(1)), qMakePair(ZoomIn, false));
    QCOMPARE(arguments(spy.at(2)), qMakePair(Flip, false));
}

void TestMapToolPalette::oneToolChecked()
{
    View v;
    QVERIFY(v.show());
    QSignalSpy spy(v.palette, &MapToolPalette::actionActivated);
    // Draw comes twice on purpose: clicking the checked tool of an exclusive group must leave it
    // checked rather than clear the group.
    for (ToolButton clicked : { Select, PlaceSprite, Draw, Draw }) {
        QTest::mouseClick(v.palette->button(clicked), Qt::LeftButton);
        for (ToolButton tool : mapTools)
            QCOMPARE(v.palette->action(tool)->isChecked(), tool == clicked);
        QCOMPARE(arguments(spy.last()), qMakePair(clicked, true));
    }
    // Toggles outside the group are independent of it.
    QTest::mouseClick(v.palette->button(Grid), Qt::LeftButton);
    // Grid is checked by its click while Draw, checked last in the loop, stays so.
    QVERIFY(v.palette->action(Grid)->isChecked());
    QVERIFY(v.palette->action(Draw)->isChecked());
}

void TestMapToolPalette::setMode_data()
{
    QTest::addColumn<ToolButton>("mode");
    // The tool expected to be checked afterwards. The test sets Pick first, so Pick here means
    // that the call changed nothing.
    QTest::addColumn<ToolButton>("checked");

    QTest::newRow("Select") << Select << Select;
    QTest::newRow("Place sprites") << PlaceSprite << PlaceSprite;
    QTest::newRow("Draw again") << Draw << Draw;
    QTest::newRow("Grid ignored") << Grid << Pick;
    QTest::newRow("Flip ignored") << Flip << Pick;
    QTest::newRow("Paste has no button") << Paste << Pick;
}

void TestMapToolPalette::setMode()
{
    QFETCH(ToolButton, mode);
    QFETCH(ToolButton, checked);

    View v;
    // Gives the group a checked tool before the call under test. Without it an ignored mode could
    // not be told from one that cleared the group.
    v.palette->setMode(Pick);
    QSignalSpy spy(v.palette, &MapToolPalette::actionActivated);
    v.palette->setMode(mode);
    for (ToolButton tool : mapTools)
        QCOMPARE(v.palette->action(tool)->isChecked(), tool == checked);
    QVERIFY(!v.palette->action(Grid)->isChecked());
    QVERIFY(!v.palette->action(Flip)->isChecked());
    // A mode set from code is not reported, since whoever set it already knows. The spy is made
    // after the first call and so covers the second alone.
    QCOMPARE(spy.count(), 0);
}

void TestMapToolPalette::toggleAction_data()
{
    QTest::addColumn<ToolButton>("id");
    QTest::addColumn<bool>("before");
    // How many reports the call makes: one for a checkable action, none for an action that cannot
    // be checked or an id without a button.
    QTest::addColumn<int>("reports");
    QTest::addColumn<bool>("after");

    QTest::newRow("Grid on") << Grid << false << 1 << true;
    QTest::newRow("Grid off") << Grid << true << 1 << false;
    QTest::newRow("Play") << AnimPlay << false << 1 << true;
    QTest::newRow("a tool") << Select << false << 1 << true;
    QTest::newRow("not checkable") << ZoomIn << false << 0 << false;
    QTest::newRow("no button") << Fill << false << 0 << false;
}

void TestMapToolPalette::toggleAction()
{
    QFETCH(ToolButton, id);
    QFETCH(bool, before);
    QFETCH(int, reports);
    QFETCH(bool, after);

    View v;
    // Grid is the one row that starts checked, which is why the grid's own setter will do here.
    if (before)
        v.palette->setShowGridChecked(true);
    QSignalSpy spy(v.palette, &MapToolPalette::actionActivated);
    v.palette->toggleAction(id);
    QCOMPARE(spy.count(), reports);
    if (reports)
        QCOMPARE(arguments(spy.at(0)), qMakePair(id, after));
    // An id without a button has no action, so for Fill the absence of a report is all there is to
    // check.
    if (QAction* action = v.palette->action(id))
        QCOMPARE(action->isChecked(), after);
}

void TestMapToolPalette::setActionChecked_data()
{
    QTest::addColumn<ToolButton>("id");
    QTest::addColumn<bool>("before");
    QTest::addColumn<bool>("checked");
    // A checkable action reports on each call, even when its state stays the same, as in "Flip on
    // again" and "Mirror off while off".
    QTest::addColumn<bool>("reported");

    QTest::newRow("Flip on") << Flip << false << true << true;
    QTest::newRow("Flip on again") << Flip << true << true << true;
    QTest::newRow("Flip off") << Flip << true << false << true;
    QTest::newRow("Mirror off while off") << Mirror << false << false << true;
    QTest::newRow("Grid on") << Grid << false << true << true;
    QTest::newRow("not checkable") << ZoomIn << false << true << false;
    QTest::newRow("no button") << Resize << false << true << false;
}

void TestMapToolPalette::setActionChecked()
{
    QFETCH(ToolButton, id);
    QFETCH(bool, before);
    QFETCH(bool, checked);
    QFETCH(bool, reported);

    View v;
    // Checked directly and before the spy exists, so this preparation is not counted as a report.
    // The rows that ask for it are those of Flip, which has an action.
    if (before)
        v.palette->action(id)->setChecked(true);
    QSignalSpy spy(v.palette, &MapToolPalette::actionActivated);
    v.palette->setActionChecked(id, checked);
    QCOMPARE(spy.count(), reported ? 1 : 0);
    if (reported) {
        QCOMPARE(arguments(spy.at(0)), qMakePair(id, checked));
        QCOMPARE(v.palette->action(id)->isChecked(), checked);
    } else if (QAction* action = v.palette->action(id)) {
        // Zoom In exists but refuses the check. Resize has no action and skips this branch.
        QVERIFY(!action->isChecked());
    }
}

void TestMapToolPalette::setShowGridChecked()
{
    View v;
    // Unlike setActionChecked(), this setter stays silent, both when switching on and when
    // switching off.
    QSignalSpy spy(v.palette, &MapToolPalette::actionActivated);
    v.palette->setShowGridChecked(true);
    QVERIFY(v.palette->action(Grid)->isChecked());
    v.palette->setShowGridChecked(false);
    QVERIFY(!v.palette->action(Grid)->isChecked());
    QCOMPARE(spy.count(), 0);
}

void TestMapToolPalette::setToolEnabled()
{
    View v;
    QVERIFY(v.show());
    QSignalSpy spy(v.palette, &MapToolPalette::actionActivated);
    v.palette->setToolEnabled(ZoomOut, false);
    // Fill has no button, and the call must simply do nothing.
    v.palette->setToolEnabled(Fill, false);
    QVERIFY(!v.palette->button(ZoomOut)->isEnabled());
    QTest::mouseClick(v.palette->button(ZoomOut), Qt::LeftButton);
    // A disabled button swallows the click. The same click after enabling it gives the first
    // report.
    QCOMPARE(spy.count(), 0);
    v.palette->setToolEnabled(ZoomOut, true);
    QTest::mouseClick(v.palette->button(ZoomOut), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
}

void TestMapToolPalette::playIconSwaps()
{
    View v;
    QVERIFY(v.show());
    QAction* play = v.palette->action(AnimPlay);
    const QImage playIcon = render(ThemedIconEngine::icon(QStringLiteral(":/AnimPlay")));
    const QImage stopIcon = render(ThemedIconEngine::icon(QStringLiteral(":/AnimStop")));
    // Guards the comparisons below, which would prove nothing if both icons rendered alike, for
    // instance because neither could be loaded.
    QVERIFY(playIcon != stopIcon);
    QTest::mouseClick(v.palette->button(AnimPlay), Qt::LeftButton);
    // The icon shows what the next click does, so a checked Play shows Stop. The text does not
    // follow it.
    QCOMPARE(render(play->icon()), stopIcon);
    QCOMPARE(render(v.palette->button(AnimPlay)->icon()), stopIcon);
    QCOMPARE(play->text(), QStringLiteral("Play Animations"));
    // Checked from code as well.
    v.palette->setActionChecked(AnimPlay, false);
    QCOMPARE(render(play->icon()), playIcon);
    QCOMPARE(play->text(), QStringLiteral("Play Animations"));
}

void TestMapToolPalette::shortcuts_data()
{
    // Kept as an int and turned back into a Qt::Key when it is pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<ToolButton>("id");
    // The state after the first press: true for actions that can be checked, false for the moves
    // and zooms.
    QTest::addColumn<bool>("checked");

    // Default constructed flags are empty, which is the same as no modifier.
    const Qt::KeyboardModifiers none;
    QTest::newRow("D") << int(Qt::Key_D) << none << Draw << true;
    QTest::newRow("S") << int(Qt::Key_S) << none << Select << true;
    QTest::newRow("P") << int(Qt::Key_P) << none << Pick << true;
    QTest::newRow("Ctrl+R") << int(Qt::Key_R) << Qt::KeyboardModifiers(Qt::ControlModifier) << RotateCW
                            << true;
    QTest::newRow("Shift+F") << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::ShiftModifier) << Flip << true;
    QTest::newRow("Shift+M") << int(Qt::Key_M) << Qt::KeyboardModifiers(Qt::ShiftModifier) << Mirror << true;
    QTest::newRow("G") << int(Qt::Key_G) << none << Grid << true;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << MoveUp << false;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << MoveDown << false;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << MoveLeft << false;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << MoveRight << false;
    QTest::newRow("-") << int(Qt::Key_Minus) << none << ZoomOut << false;
    QTest::newRow("=") << int(Qt::Key_Equal) << none << ZoomIn << false;
    QTest::newRow("+") << int(Qt::Key_Plus) << none << ZoomIn << false;
}

void TestMapToolPalette::shortcuts()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(ToolButton, id);
    QFETCH(bool, checked);

    View v;
    QVERIFY(v.show());
    QSignalSpy spy(v.palette, &MapToolPalette::actionActivated);
    v.inside->setFocus();
    // Focus may arrive only after further events, so the test waits for it instead of checking
    // once.
    QTRY_VERIFY(v.inside->hasFocus());
    QTest::keyClick(v.inside, Qt::Key(key), modifiers);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(arguments(spy.at(0)), qMakePair(id, checked));
    QCOMPARE(v.palette->action(id)->isChecked(), checked);

    // From a button of the palette itself.
    v.palette->button(ExpandToFit)->setFocus();
    QTRY_VERIFY(v.palette->button(ExpandToFit)->hasFocus());
    QTest::keyClick(v.palette->button(ExpandToFit), Qt::Key(key), modifiers);
    QCOMPARE(spy.count(), 2);
    // Only the id is compared, because the second report depends on the kind of action: Grid is
    // now switched off and reports false, while Draw stays checked and reports true.
    QCOMPARE(arguments(spy.at(1)).first, id);
}

void TestMapToolPalette::shortcutsOnlyInsideTheParent()
{
    View v;
    QVERIFY(v.show());
    QSignalSpy spy(v.palette, &MapToolPalette::actionActivated);
    v.outside->setFocus();
    QTRY_VERIFY(v.outside->hasFocus());
    for (Qt::Key key : { Qt::Key_D, Qt::Key_G, Qt::Key_Equal })
        QTest::keyClick(v.outside, key);
    QTest::keyClick(v.outside, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!v.palette->action(Draw)->isChecked());
    QVERIFY(!v.palette->action(RotateCW)->isChecked());
    // The plain keys reached the line edit as text, which proves they were delivered and not
    // merely lost. Ctrl+R types nothing.
    QCOMPARE(v.outside->text(), QStringLiteral("dg="));
}

void TestMapToolPalette::shortcutsFollowTheScope_data()
{
    QTest::addColumn<bool>("madeOutside"); // made in the outside widget, else without a parent
    QTest::newRow("made without a parent") << false;
    QTest::newRow("made in another widget") << true;
}

// A palette whose scope is set keeps its keys in that view wherever it was
// made and wherever it sits later (a map view's column is made after the
// view's actions), and leaves the widget it was made in.
void TestMapToolPalette::shortcutsFollowTheScope()
{
    QFETCH(bool, madeOutside);
    View v;
    // This palette in place of the stand-in's own.
    delete std::exchange(v.palette, nullptr);
    // The first palette was deleted so that its actions cannot claim the same keys: two enabled
    // shortcuts on one key are ambiguous, and neither would trigger.
    auto* palette = new MapToolPalette(madeOutside ? static_cast<QWidget*>(v.outside) : nullptr);
    palette->setShortcutScope(v.view);
    // Adding it to the layout makes the palette a child of the view, which from then on owns it,
    // also in the row where it was made without a parent.
    v.view->layout()->addWidget(palette);
    QVERIFY(v.show());
    QSignalSpy spy(palette, &MapToolPalette::actionActivated);

    v.inside->setFocus();
    QTRY_VERIFY(v.inside->hasFocus());
    QTest::keyClick(v.inside, Qt::Key_S);
    QCOMPARE(spy.count(), 1);
    QVERIFY(palette->action(Select)->isChecked());
    palette->button(ExpandToFit)->setFocus();
    QTRY_VERIFY(palette->button(ExpandToFit)->hasFocus());
    QTest::keyClick(palette->button(ExpandToFit), Qt::Key_P);
    QCOMPARE(spy.count(), 2);
    QVERIFY(palette->action(Pick)->isChecked());

    v.outside->setFocus();
    QTRY_VERIFY(v.outside->hasFocus());
    QTest::keyClick(v.outside, Qt::Key_D);
    // The count stays at 2 and the letter is typed. In the row made in the line edit this shows
    // that no shortcut was left behind there.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(v.outside->text(), QStringLiteral("d"));
}

// Provides main() with a QApplication. The moc file is included below because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMapToolPalette)
#include "tst_maptoolpalette.moc"
#include "widgets/quorvaneui.h"
