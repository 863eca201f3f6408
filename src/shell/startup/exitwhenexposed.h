#pragma once

#include <QObject>
#include <QPointer>

class QMainWindow;

// How start-up is timed from outside: once the window is first on screen, and
// its picture painted, says so on standard output with the monotonic clock's
// reading at that moment, then what the window shows (FirstPicture, one
// "picture" line each, read after the clock so it is not timed), and ends the
// program, so the teardown is not timed either.
class ExitWhenExposed : public QObject
{
public:
    explicit ExitWhenExposed(QMainWindow* window);
    ~ExitWhenExposed() override;

    // Starts watching: at once when the window is already exposed, else at
    // its first exposure.
    void watch();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readClockSoon();
    void exitSoon();

    QPointer<QMainWindow> _window;
    bool _done = false;
};
