#pragma once

#include <QList>
#include <QStringList>
#include <QtGlobal>

// Collects the text of every warning logged while it lives, or of every
// message of the types given; the previous message handler comes back when
// it goes.
class WarningLog
{
public:
    explicit WarningLog(const QList<QtMsgType>& types = { QtWarningMsg });
    ~WarningLog();
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    QStringList messages() const;

private:
    QtMessageHandler _previous;
};
