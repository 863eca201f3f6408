/*
 * Builds a frame counter above a centred row of tool buttons and turns presses on them into one
 * signal. Each button shows a QAction held in _actions; its triggered signal runs through
 * buttonTriggered, which first adjusts the counter or the Pause state and then emits
 * buttonClicked. The constructor has to create the actions before it groups them or makes their
 * buttons, since both steps look them up in _actions.
 */
#include "editors/animation/animationcontrolwidget.h"

#include <QBoxLayout>
#include <QToolButton>

#include "widgets/themediconengine.h"

AnimationControlWidget::AnimationControlWidget(QWidget* parent)
    : QWidget(parent)
    , _loopGroup(this)
{
    _counterLabel = new QLabel(tr("Frame 1 of 1"), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* labelRow = new QHBoxLayout();
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->addWidget(_counterLabel, 0, Qt::AlignCenter);
    layout->addLayout(labelRow);
    _buttonRow = new QHBoxLayout();
    _buttonRow->setContentsMargins(0, 0, 0, 0);
    _buttonRow->setSpacing(2);
    layout->addLayout(_buttonRow);

    addAction(GotoFirst, QStringLiteral(":Media/Start"), tr("Goto first frame"), false);
    addAction(Previous, QStringLiteral(":Arrow/W"), tr("Previous frame"), false);
    addAction(Play, QStringLiteral(":Media/Play"), tr("Play"), false);
    addAction(Pause, QStringLiteral(":Media/Pause"), tr("Pause playback"), true);
    addAction(Stop, QStringLiteral(":Media/Stop"), tr("Stop"), false);
    addAction(Next, QStringLiteral(":Arrow/E"), tr("Next frame"), false);
    addAction(GotoLast, QStringLiteral(":Media/End"), tr("Goto last frame"), false);
    addAction(AddFrame, QStringLiteral(":NewIcon"), tr("Add a frame"), false);
    addAction(DeleteFrame, QStringLiteral(":Trashcan"), tr("Delete current frame"), false);
    addAction(Loop, QStringLiteral(":Media/Loop"), tr("Loop"), true);
    addAction(PingPong, QStringLiteral(":Media/PingPong"), tr("Ping pong"), true);
    _loopGroup.setExclusive(true);
    _loopGroup.addAction(_actions.value(Loop));
    _loopGroup.addAction(_actions.value(PingPong));
    // setChecked emits toggled but not triggered, so this default sends no buttonClicked. From
    // here on the exclusive group unchecks Loop when PingPong is checked, and the reverse.
    _actions.value(Loop)->setChecked(true);
    _actions.value(PingPong)->setEnabled(false);

    _buttonRow->addStretch(1);
    for (Action action : { GotoFirst, Previous, Play, Pause, Stop, Next, GotoLast })
        createButton(_actions.value(action));
    _buttonRow->addSpacing(10);
    createButton(_actions.value(AddFrame));
    createButton(_actions.value(DeleteFrame));
    _buttonRow->addSpacing(10);
    createButton(_actions.value(Loop));
    createButton(_actions.value(PingPong));
    _buttonRow->addStretch(1);
}

AnimationControlWidget::~AnimationControlWidget() = default;

// The lower bound is applied first and the upper one last: with 8 frames, 0 becomes 1 and 9
// becomes 8, while a count of 0 gives frame 0. No signal is emitted, so calling this from a
// buttonClicked slot starts no loop.
void AnimationControlWidget::setFrameCounter(int frame, int frameCount)
{
    _frameCount = frameCount;
    _frame = qMin(qMax(frame, 1), frameCount);
    _counterLabel->setText(tr("Frame %1 of %2").arg(_frame).arg(_frameCount));
}

QAction* AnimationControlWidget::addAction(Action action, const QString& iconPath, const QString& toolTip,
                                           bool checkable)
{
    auto* created = new QAction(ThemedIconEngine::icon(iconPath), toolTip, this);
    created->setCheckable(checkable);
    created->setToolTip(toolTip);
    connect(created, &QAction::triggered, this,
            [this, action](bool checked) { buttonTriggered(action, checked); });
    _actions.insert(action, created);
    return created;
}

// The default action gives the button its icon, tooltip, enabled and checked state, so later
// changes belong on the action. Buttons stand in the order of the calls.
void AnimationControlWidget::createButton(QAction* action)
{
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setIconSize(QSize(32, 32));
    button->setFixedSize(34, 34);
    button->setAutoRaise(true);
    _buttonRow->addWidget(button, 0, Qt::AlignCenter);
}

void AnimationControlWidget::buttonTriggered(Action action, bool checked)
{
    switch (action) {
    case GotoFirst:
        setFrameCounter(0, _frameCount);
        break;
    case Previous:
        setFrameCounter(_frame - 1, _frameCount);
        break;
    case Play:
    case Stop:
        // Releases Pause without a second buttonClicked, because setChecked does not trigger the
        // action.
        _actions.value(Pause)->setChecked(false);
        break;
    case Next:
        setFrameCounter(_frame + 1, _frameCount);
        break;
    case GotoLast:
        setFrameCounter(_frameCount, _frameCount);
        break;
    default:
        break;
    }
    // Sent last, so a slot that reads frame() sees the new position: Next on frame 3 of 8 gives 4,
    // and on frame 8 it stays 8.
    emit buttonClicked(action, checked);
}
