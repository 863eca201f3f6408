#include "shell/applicationidentity.h"
#include "shell/logging.h"
#include "shell/mainwindow.h"
#include "widgets/cachediconstyle.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

#include <chrono>
#include <cstdio>

namespace {

// Set, the program ends as soon as its main window is first on screen, and
// says so on standard output with the monotonic clock's reading at that
// moment: how start-up is timed from outside, without the teardown.
constexpr char ExitAfterShowVariable[] = "QUORVANE_EXIT_AFTER_SHOW";

class ExitWhenExposed : public QObject
{
public:
    explicit ExitWhenExposed(QWidget* window)
        : _window(window)
    { }

    void watch()
    {
        QWindow* handle = _window->windowHandle();
        if (handle && handle->isExposed())
            exitSoon();
        else if (handle)
            handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // Queued, so the clock is read once this exposure is painted.
            QMetaObject::invokeMethod(this, &ExitWhenExposed::exitSoon, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void exitSoon()
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("shown %dx%d\nclock %lld\n", _window->width(), _window->height(),
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stdout);
        // Queued, so it ends the event loop even when that has not started yet.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }

    QWidget* _window;
};

} // namespace

int main(int argc, char** argv)
{
    Logging::start();
    ApplicationIdentity::apply();
    QApplication app(argc, argv);
    // A style named on the command line or in QT_STYLE_OVERRIDE is kept.
    QApplication::setStyle(new CachedIconStyle(QApplication::style()->name()));
    MainWindow window;
    ExitWhenExposed exitWhenExposed(&window);
    if (qEnvironmentVariableIsSet(ExitAfterShowVariable))
        exitWhenExposed.watch();
    return app.exec();
}
