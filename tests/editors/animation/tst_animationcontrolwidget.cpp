/*
 * Drives an AnimationControlWidget through clicks on its tool buttons and checks the counter
 * label, the check states and the buttonClicked signal that result. buttonFor finds the button
 * belonging to an action, and press clicks it. Each test function builds a fresh widget, and those
 * that click show it and wait for it to be exposed first. The data-driven tests take their rows
 * from the matching _data functions.
 */
#include "editors/animation/animationcontrolwidget.h"

#include <QSignalSpy>
#include <QStyleFactory>
#include <QToolButton>
#include <QtTest>

namespace {

QToolButton* buttonFor(const AnimationControlWidget& widget, AnimationControlWidget::Action action)
{
    // A button is recognised by its default action, so the lookup does not depend on object names
    // or position. The result is null when no button carries the action.
    for (QToolButton* button : widget.findChildren<QToolButton*>()) {
        if (button->defaultAction() == widget.action(action))
            return button;
    }
    return nullptr;
}

} // namespace

class TestAnimationControlWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buttons_data();
    void buttons();
    void buttonOrder();
    void counterFromNavigation_data();
    void counterFromNavigation();
    void setFrameCounterClamps_data();
    void setFrameCounterClamps();
    void pauseFollowsPlayAndStop();
    void loopStaysCheckedAndPingPongDisabled();

private:
    void press(AnimationControlWidget& widget, AnimationControlWidget::Action action);
};

void TestAnimationControlWidget::initTestCase()
{
    // Fusion comes with Qt on every platform, so the size and position checks run under the same
    // style everywhere.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestAnimationControlWidget::press(AnimationControlWidget& widget, AnimationControlWidget::Action action)
{
    QToolButton* button = buttonFor(widget, action);
    // A failed QVERIFY returns from press only; the calling test function continues with the
    // failure already recorded.
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestAnimationControlWidget::buttons_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    // The numbers are cast to Action in buttons(), so these rows must follow the enum's values:
    // reordering the enumerators means renumbering here.
    QTest::newRow("GotoFirst") << 0 << "Goto first frame" << false << false;
    QTest::newRow("Previous") << 1 << "Previous frame" << false << false;
    QTest::newRow("Play") << 2 << "Play" << false << false;
    QTest::newRow("Pause") << 3 << "Pause playback" << true << false;
    QTest::newRow("Stop") << 4 << "Stop" << false << false;
    QTest::newRow("Next") << 5 << "Next frame" << false << false;
    QTest::newRow("GotoLast") << 6 << "Goto last frame" << false << false;
    QTest::newRow("AddFrame") << 7 << "Add a frame" << false << false;
    QTest::newRow("DeleteFrame") << 8 << "Delete current frame" << false << false;
    QTest::newRow("Loop") << 9 << "Loop" << true << true;
    QTest::newRow("PingPong") << 10 << "Ping pong" << true << false;
}

void TestAnimationControlWidget::buttons()
{
    QFETCH(int, action);
    QFETCH(QString, toolTip);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    AnimationControlWidget widget;
    const auto value = AnimationControlWidget::Action(action);
    QAction* act = widget.action(value);
    QVERIFY(act);
    QCOMPARE(act->text(), toolTip);
    QCOMPARE(act->toolTip(), toolTip);
    QCOMPARE(act->isCheckable(), checkable);
    QCOMPARE(act->isChecked(), checked);
    // PingPong is the one action expected to be disabled from the start, though it is checkable.
    QCOMPARE(act->isEnabled(), value != AnimationControlWidget::PingPong);
    QVERIFY(!act->icon().isNull());
    QToolButton* button = buttonFor(widget, value);
    QVERIFY(button);
    QCOMPARE(button->size(), QSize(34, 34));
    QCOMPARE(button->iconSize(), QSize(32, 32));
    QVERIFY(button->autoRaise());
    // A new widget's label does not come from its stored values, which are both 0 here. Setting a
    // count of 0 explicitly gives "Frame 0 of 0" instead, as the clamping rows expect.
    QCOMPARE(widget.counterText(), QStringLiteral("Frame 1 of 1"));
    QCOMPARE(widget.frame(), 0);
    QCOMPARE(widget.frameCount(), 0);
}

void TestAnimationControlWidget::buttonOrder()
{
    AnimationControlWidget widget;
    widget.show();
    // The layout has to have placed the buttons before their positions can be compared.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // Starting at -1 lets the first button lie at x = 0. right() is the last pixel inside a
    // button, so one 34 wide at 0 ends at 33 and the next must start at 34 or later.
    int lastRight = -1;
    for (int action = AnimationControlWidget::GotoFirst; action <= AnimationControlWidget::PingPong;
         ++action) {
        QToolButton* button = buttonFor(widget, AnimationControlWidget::Action(action));
        QVERIFY(button->x() > lastRight);
        lastRight = button->geometry().right();
    }
}

void TestAnimationControlWidget::counterFromNavigation_data()
{
    QTest::addColumn<int>("startFrame");
    QTest::addColumn<int>("startCount");
    QTest::addColumn<QList<int>>("presses");
    QTest::addColumn<QStringList>("labels");
    // A start count of -1 skips setFrameCounter, so Next acts on the widget's initial count of 0
    // and the label changes from "Frame 1 of 1" to "Frame 0 of 0".
    QTest::newRow("Next before any counter")
        << -1 << -1 << QList<int> { AnimationControlWidget::Next } << QStringList { "Frame 0 of 0" };
    // Frames count from 1. Next goes from 3 to 4, GotoLast to 5, and a further Next stays at 5;
    // GotoFirst goes to 1, where Previous stays. Both ends stop rather than wrap round.
    QTest::newRow("from 3 of 5") << 3 << 5
                                 << QList<int> { AnimationControlWidget::Next,
                                                 AnimationControlWidget::GotoLast,
                                                 AnimationControlWidget::Next,
                                                 AnimationControlWidget::GotoFirst,
                                                 AnimationControlWidget::Previous }
                                 << QStringList { "Frame 4 of 5", "Frame 5 of 5", "Frame 5 of 5",
                                                  "Frame 1 of 5", "Frame 1 of 5" };
    QTest::newRow("Previous from 2 of 2")
        << 2 << 2 << QList<int> { AnimationControlWidget::Previous } << QStringList { "Frame 1 of 2" };
}

void TestAnimationControlWidget::counterFromNavigation()
{
    QFETCH(int, startFrame);
    QFETCH(int, startCount);
    QFETCH(QList<int>, presses);
    QFETCH(QStringList, labels);
    AnimationControlWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    if (startCount >= 0)
        widget.setFrameCounter(startFrame, startCount);
    QSignalSpy clicked(&widget, &AnimationControlWidget::buttonClicked);
    for (int i = 0; i < presses.size(); ++i) {
        press(widget, AnimationControlWidget::Action(presses.at(i)));
        QCOMPARE(widget.counterText(), labels.at(i));
        // Each press must emit exactly one signal, even when the counter is already at an end and
        // its label does not change.
        QCOMPARE(clicked.count(), i + 1);
        QCOMPARE(clicked.at(i).at(0).value<AnimationControlWidget::Action>(),
                 AnimationControlWidget::Action(presses.at(i)));
        // The second argument carries the checked state, which is false for these navigation
        // buttons because they are not checkable.
        QCOMPARE(clicked.at(i).at(1).toBool(), false);
    }
}

void TestAnimationControlWidget::setFrameCounterClamps_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("stored");
    // A frame outside 1 to count is stored as the nearest end, so 9 of 4 becomes 4 and -2 becomes
    // 1. With a count of 0 no frame is valid, and 0 is stored whatever was asked for.
    QTest::newRow("9 of 4") << 9 << 4 << "Frame 4 of 4" << 4;
    QTest::newRow("-2 of 4") << -2 << 4 << "Frame 1 of 4" << 1;
    QTest::newRow("2 of 4") << 2 << 4 << "Frame 2 of 4" << 2;
    QTest::newRow("count 0") << 1 << 0 << "Frame 0 of 0" << 0;
}

void TestAnimationControlWidget::setFrameCounterClamps()
{
    QFETCH(int, frame);
    QFETCH(int, count);
    QFETCH(QString, label);
    QFETCH(int, stored);
    AnimationControlWidget widget;
    // The spy is connected before the counter is set, so the final check proves that setting it
    // from code emits no buttonClicked.
    QSignalSpy clicked(&widget, &AnimationControlWidget::buttonClicked);
    widget.setFrameCounter(frame, count);
    QCOMPARE(widget.counterText(), label);
    QCOMPARE(widget.frame(), stored);
    QCOMPARE(widget.frameCount(), count);
    QCOMPARE(clicked.count(), 0);
}

void TestAnimationControlWidget::pauseFollowsPlayAndStop()
{
    AnimationControlWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QAction* pause = widget.action(AnimationControlWidget::Pause);
    QSignalSpy clicked(&widget, &AnimationControlWidget::buttonClicked);
    // Counts triggers of the Pause action itself, separately from the widget's signal, to tell a
    // press of Pause from a change of its check state by another button.
    QSignalSpy pauseTriggered(pause, &QAction::triggered);
    // Each step pairs the button pressed with the checked value its signal must carry. Play and
    // Stop carry false, while Pause carries its new state.
    const QList<QPair<AnimationControlWidget::Action, bool>> steps {
        { AnimationControlWidget::Pause, true }, { AnimationControlWidget::Play, false },
        { AnimationControlWidget::Pause, true }, { AnimationControlWidget::Pause, false },
        { AnimationControlWidget::Pause, true }, { AnimationControlWidget::Stop, false },
    };
    // Pause's check state after each step: Play and Stop clear it, and a second Pause in a row
    // does too. The steps press Pause four times, which is the trigger count expected at the end.
    const QList<bool> pausedAfter { true, false, true, false, true, false };
    for (int i = 0; i < steps.size(); ++i) {
        press(widget, steps.at(i).first);
        QCOMPARE(clicked.count(), i + 1);
        QCOMPARE(clicked.at(i).at(0).value<AnimationControlWidget::Action>(), steps.at(i).first);
        QCOMPARE(clicked.at(i).at(1).toBool(), steps.at(i).second);
        QCOMPARE(pause->isChecked(), pausedAfter.at(i));
    }
    // Unchecking by Play and Stop does not trigger Pause.
    QCOMPARE(pauseTriggered.count(), 4);
}

void TestAnimationControlWidget::loopStaysCheckedAndPingPongDisabled()
{
    AnimationControlWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QSignalSpy clicked(&widget, &AnimationControlWidget::buttonClicked);
    press(widget, AnimationControlWidget::Loop);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).value<AnimationControlWidget::Action>(), AnimationControlWidget::Loop);
    // Loop starts checked, and pressing it must report true and leave it checked, unlike Pause,
    // which toggles.
    QCOMPARE(clicked.at(0).at(1).toBool(), true);
    QVERIFY(widget.action(AnimationControlWidget::Loop)->isChecked());
    press(widget, AnimationControlWidget::PingPong);
    // The count stays at 1 because a click on the disabled PingPong button emits nothing.
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!widget.action(AnimationControlWidget::PingPong)->isChecked());
    QVERIFY(!buttonFor(widget, AnimationControlWidget::PingPong)->isEnabled());
    QVERIFY(widget.action(AnimationControlWidget::Loop)->isChecked());
}

QTEST_MAIN(TestAnimationControlWidget)
#include "tst_animationcontrolwidget.moc"
