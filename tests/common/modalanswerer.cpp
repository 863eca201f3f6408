/*
 * Turns a window's Show event into a later answer. eventFilter hands new top-level windows to
 * opened, which logs message boxes, claims the first matching queued action and posts it to the
 * window. A queued action is spent when claimed, even if it never runs.
 */
#include "common/modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QtTest>

ModalAnswerer::ModalAnswerer(bool answerOtherBoxes)
    : _answerOtherBoxes(answerOtherBoxes)
{
    qApp->installEventFilter(this);
}

ModalAnswerer::~ModalAnswerer()
{
    qApp->removeEventFilter(this);
}

void ModalAnswerer::answerNextBox(QMessageBox::StandardButton button)
{
    onNext<QMessageBox>([button](QMessageBox* box) {
        if (QAbstractButton* chosen = box->button(button))
            QTest::mouseClick(chosen, Qt::LeftButton);
        else
            box->reject();
    });
}

QList<ModalAnswerer::Box> ModalAnswerer::boxes() const
{
    return _boxes;
}

int ModalAnswerer::answered() const
{
    return _answered;
}

bool ModalAnswerer::waitForAnswers(int count, int deadline)
{
    // count is a total since construction: after two answers, waiting for 3 needs just one more.
    return QTest::qWaitFor([&] { return _answered >= count; }, deadline);
}

bool ModalAnswerer::eventFilter(QObject* watched, QEvent* event)
{
    // A spontaneous Show comes from the window system, as when a minimised window is restored; it
    // would log and answer the window twice.
    if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow())
            opened(widget);
    }
    return QObject::eventFilter(watched, event);
}

void ModalAnswerer::opened(QWidget* window)
{
    if (auto* box = qobject_cast<QMessageBox*>(window))
        _boxes.append({ box->icon(), box->windowTitle(), box->text(), box->textFormat() });

    std::function<void(QWidget*)> act;
    // Oldest entry first, subclasses included: a queued QDialog entry also takes a QMessageBox.
    for (int i = 0; i < _queued.size(); ++i) {
        if (window->metaObject()->inherits(_queued[i].type)) {
            act = _queued.takeAt(i).act;
            break;
        }
    }
    if (!act) {
        if (!_answerOtherBoxes || !qobject_cast<QMessageBox*>(window))
            return; // not ours to answer
        act = &ModalAnswerer::answerDefault;
    }

    // The Show event comes before exec() enters its loop; a queued call runs
    // inside that loop, where closing the window ends exec() as a click does.
    QPointer<QWidget> guard = window;
    QPointer<ModalAnswerer> self = this;
    // With the window as context, Qt drops the call if the window is deleted, yet runs it after
    // the answerer is gone, leaving just the count undone.
    QMetaObject::invokeMethod(
        window,
        [guard, self, act] {
            if (!guard || !guard->isVisible())
                return;
            act(guard);
            if (self)
                ++self->_answered;
        },
        Qt::QueuedConnection);
}

void ModalAnswerer::answerDefault(QWidget* window)
{
    auto* box = static_cast<QMessageBox*>(window);
    if (QAbstractButton* ok = box->button(QMessageBox::Ok))
        QTest::mouseClick(ok, Qt::LeftButton);
    else
        box->reject();
}
