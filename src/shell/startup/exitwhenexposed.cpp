#include "shell/startup/exitwhenexposed.h"

#include "shell/startup/firstpicture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWindow>

#include <chrono>
#include <cstdio>

ExitWhenExposed::ExitWhenExposed(QMainWindow* window)
    : _window(window)
{ }

ExitWhenExposed::~ExitWhenExposed() = default;

void ExitWhenExposed::watch()
{
    QWindow* handle = _window ? _window->windowHandle() : nullptr;
    if (!handle)
        return;
    handle->installEventFilter(this);
    if (handle->isExposed())
        readClockSoon();
}

void ExitWhenExposed::readClockSoon()
{
    // Posted, so the clock is read once this exposure is painted; ahead of
    // the work the window itself queued for after its first picture, which
    // the user does not wait for.
    QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
}

bool ExitWhenExposed::event(QEvent* event)
{
    if (event->type() != QEvent::User)
        return QObject::event(event);
    exitSoon();
    return true;
}

bool ExitWhenExposed::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
        watched->removeEventFilter(this);
        readClockSoon();
    }
    return QObject::eventFilter(watched, event);
}

void ExitWhenExposed::exitSoon()
{
    if (_done || !_window)
        return;
    _done = true;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("shown %dx%d\nclock %lld\n", _window->width(), _window->height(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    for (const QString& line : FirstPicture::describe(*_window))
        std::printf("picture %s\n", qPrintable(line));
    std::fflush(stdout);
    // Queued, so it ends the event loop even when that has not started yet.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
