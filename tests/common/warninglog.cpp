#include "common/warninglog.h"

namespace {

QStringList* loggedWarnings = nullptr;

void collectWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (loggedWarnings && type == QtWarningMsg)
        loggedWarnings->append(message);
}

} // namespace

WarningLog::WarningLog()
{
    static QStringList collected;
    collected.clear();
    loggedWarnings = &collected;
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
