#pragma once

#include <QAction>
#include <QActionGroup>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

class QHBoxLayout;

// The media and frame buttons under an animation's frame editor, with the
// frame counter above them. It plays nothing: every press goes out as
// buttonClicked and the owning editor steps frames and sets the counter.
class AnimationControlWidget : public QWidget
{
    Q_OBJECT

public:
    enum Action {
        GotoFirst,
        Previous,
        Play,
        Pause,
        Stop,
        Next,
        GotoLast,
        AddFrame,
        DeleteFrame,
        Loop,
        PingPong,
    };
    Q_ENUM(Action)

    explicit AnimationControlWidget(QWidget* parent = nullptr);
    ~AnimationControlWidget() override;

    // frame is 1-based; it is held within 1 .. frameCount.
    void setFrameCounter(int frame, int frameCount);
    int frame() const { return _frame; }
    int frameCount() const { return _frameCount; }
    QAction* action(Action action) const { return _actions.value(action); }
    QString counterText() const { return _counterLabel ? _counterLabel->text() : QString(); }

signals:
    void buttonClicked(AnimationControlWidget::Action action, bool checked);

private:
    QAction* addAction(Action action, const QString& iconPath, const QString& toolTip, bool checkable);
    void createButton(QAction* action);
    void buttonTriggered(Action action, bool checked);

    QHash<Action, QPointer<QAction>> _actions;
    QActionGroup _loopGroup;
    QPointer<QLabel> _counterLabel;
    int _frame = 0;
    int _frameCount = 0;
    QHBoxLayout* _buttonRow = nullptr;
};
