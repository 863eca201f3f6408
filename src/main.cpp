#include "shell/applicationidentity.h"
#include "shell/logging.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>

#include <cstdio>

namespace {

// Set, the program ends as soon as its main window is first on screen, and
// says so on standard output: how start-up is timed from outside.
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
            exitSoon();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void exitSoon()
    {
        std::printf("shown %dx%d\n", _window->width(), _window->height());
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
    MainWindow window;
    ExitWhenExposed exitWhenExposed(&window);
    if (qEnvironmentVariableIsSet(ExitAfterShowVariable))
        exitWhenExposed.watch();
    return app.exec();
}
