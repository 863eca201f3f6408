/*
 * Routes Qt's messages through a plain function, which has no object to store them in, into one
 * shared list. That state is file-wide, so one WarningLog should live at a time.
 */
#include "common/warninglog.h"

namespace {

QStringList* loggedWarnings = nullptr;
QList<QtMsgType> loggedTypes;

void collectWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (loggedWarnings && loggedTypes.contains(type))
        loggedWarnings->append(message);
}

} // namespace

WarningLog::WarningLog(const QList<QtMsgType>& types)
{
    static QStringList collected;
    collected.clear();
    loggedTypes = types;
    loggedWarnings = &collected;
    // Installed last, once the list and types are ready.
    _previous = qInstallMessageHandler(collectWarning);
}

WarningLog::~WarningLog()
{
    qInstallMessageHandler(_previous);
    loggedWarnings = nullptr;
}

QStringList WarningLog::messages() const
{
    return loggedWarnings ? *loggedWarnings : QStringList();
}
