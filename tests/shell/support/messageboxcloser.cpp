/*
 * Looks for an open message box every 10 ms. The timer also fires inside a box's own exec() loop,
 * so code blocked on a box gets to go on.
 */
#include "shell/support/messageboxcloser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QtTest>

MessageBoxCloser::MessageBoxCloser()
{
    connect(&_timer, &QTimer::timeout, this, &MessageBoxCloser::poll);
    _timer.start(10);
}

MessageBoxCloser::~MessageBoxCloser() = default;

QList<MessageBoxCloser::Box> MessageBoxCloser::boxes() const
{
    return _boxes;
}

void MessageBoxCloser::poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    // Recorded before the click, since the box may be gone once it is closed.
    _boxes.append({ box->icon(), box->windowTitle(), box->text(), box->textFormat() });
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    if (ok)
        QTest::mouseClick(ok, Qt::LeftButton);
    else
        box->reject();
}
