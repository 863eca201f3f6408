/*
 * Runs the event loop in rounds and uses an application-wide event filter to tell whether a round
 * did any work. The count is reset before each round; a round that leaves it at zero ends the wait
 * with a last look at the condition.
 */
#include "common/settledwait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QObject>

#include "common/hangdeadline.h"

namespace {

// Counts every event the application delivers while it is installed.
class EventCount : public QObject
{
public:
    EventCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCount() override { QCoreApplication::instance()->removeEventFilter(this); }

    int delivered = 0;

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        ++delivered;
        // Returning false lets the event go on to its receiver.
        return false;
    }
};

} // namespace

namespace SettledWait {

bool until(const std::function<bool()>& condition)
{
    EventCount events;
    const QDeadlineTimer hang(HangDeadline::Milliseconds);
    while (!condition()) {
        if (hang.hasExpired())
            return false;
        events.delivered = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (events.delivered == 0)
            return condition();
    }
    return true;
}

} // namespace SettledWait
