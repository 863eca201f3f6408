#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the text of every warning logged while it lives; the previous
// message handler comes back when it goes.
class WarningLog
{
public:
    WarningLog();
    ~WarningLog();
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    QStringList messages() const;

private:
    QtMessageHandler _previous;
};
