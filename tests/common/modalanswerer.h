#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>

#include <functional>

#include "common/hangdeadline.h"

// Answers windows as they open, as a user would, without polling: an
// application event filter sees each window's Show event, notes it, and acts
// once the window's own event loop runs (so exec() returns as it would for a
// click). Each window taken by a queued answer gets that answer; any other
// message box gets its Ok button (or is rejected when it has none), so a test
// never hangs on an unexpected box.
class ModalAnswerer : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
    };

    // Without answerOtherBoxes only the queued answers are given: for an
    // answerer that outlives its one answer beside another.
    explicit ModalAnswerer(bool answerOtherBoxes = true);
    ~ModalAnswerer() override;
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    // The next window of type T (a QMessageBox, a dialog, a popup menu) that
    // opens is handed to `act` instead of the default answer.
    template<typename T> void onNext(std::function<void(T*)> act)
    {
        _queued.append({ &T::staticMetaObject, [act](QWidget* window) { act(static_cast<T*>(window)); } });
    }
    // The next message box is answered with `button`.
    void answerNextBox(QMessageBox::StandardButton button);

    // Every message box shown while this lives, in order.
    QList<Box> boxes() const;
    // How many windows this has answered so far.
    int answered() const;
    // Waits for `count` answers; false only when the deadline (a hang) passed.
    bool waitForAnswers(int count, int deadline = HangDeadline::Milliseconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Queued
    {
        const QMetaObject* type;
        std::function<void(QWidget*)> act;
    };

    void opened(QWidget* window);
    static void answerDefault(QWidget* window);

    QList<Queued> _queued;
    QList<Box> _boxes;
    int _answered = 0;
    bool _answerOtherBoxes;
};
