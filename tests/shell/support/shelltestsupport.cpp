/*
 * Backs a scoped log of Qt warnings, reads and writes of whole files, and a run of work under a
 * lowered file size limit. The logs share one process-wide list, which a new log clears, so one
 * lives at a time.
 */
#include "shell/support/shelltestsupport.h"

#include <QFile>

#include <csignal>
#include <sys/resource.h>

namespace {

QStringList* warnings = nullptr;

void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (warnings && type == QtWarningMsg)
        warnings->append(message);
}

} // namespace

WarningLog::WarningLog()
{
    static QStringList collected;
    collected.clear();
    warnings = &collected;
    _previous = qInstallMessageHandler(collect);
}

WarningLog::~WarningLog()
{
    qInstallMessageHandler(_previous);
    warnings = nullptr;
}

QStringList WarningLog::messages() const
{
    return warnings ? *warnings : QStringList();
}

QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    // Null tells the caller that the file did not open, so an empty file that did open must come
    // back empty but not null.
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

bool writeBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void withFileSizeLimit(qint64 limit, const std::function<void()>& work)
{
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Going past the limit raises SIGXFSZ, which by default ends the process; ignored, it leaves
    // the write to fail with an error.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = rlim_t(limit);
    setrlimit(RLIMIT_FSIZE, &small);
    work();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
}
