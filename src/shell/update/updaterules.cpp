/*
 * Decides, from its arguments alone, whether a release counts as an update and whether an
 * automatic check is due. isUpdate filters by version and channel before it leaves the dates to
 * releasedAfter.
 */
#include "shell/update/updaterules.h"

#include <QStringList>

namespace Update {

namespace {

QDate calendarDate(const QString& text)
{
    return QDate::fromString(text, "yyyy-M-d");
}

} // namespace

QString runningChannel(const QString& version)
{
    // Only the first dash counts: "1.2.0-beta-3" gives the suffix "beta-3" and so "beta", while
    // "1.2.0-Beta" is "stable" because case matters.
    const int dash = version.indexOf('-');
    if (dash < 0)
        return "stable";
    const QString suffix = version.mid(dash + 1);
    for (const char* channel : { "alpha", "beta", "rc" }) {
        if (suffix.startsWith(QLatin1String(channel), Qt::CaseSensitive))
            return channel;
    }
    return "stable";
}

bool releasedAfter(const QString& released, const QString& buildDate)
{
    // Plain text order puts "2026-9-30" after "2026-10-15"; a September
    // release is not newer than an October build.
    const QDate releaseDay = calendarDate(released);
    const QDate buildDay = calendarDate(buildDate);
    // One unreadable date is enough to send both to the text comparison below.
    if (releaseDay.isValid() && buildDay.isValid())
        return releaseDay > buildDay;
    return released.compare(buildDate, Qt::CaseSensitive) > 0;
}

bool isUpdate(const Release& release, const QString& skippedVersion, const QString& runningVersion,
              const QString& buildDate)
{
    if (release.version.isEmpty() || release.version == runningVersion)
        return false;
    if (!skippedVersion.isEmpty() && skippedVersion == release.version)
        return false;
    // A beta build accepts beta and stable releases but not alpha; a stable build accepts stable
    // only.
    if (release.channel != runningChannel(runningVersion) && release.channel != "stable")
        return false;
    return releasedAfter(release.released, buildDate);
}

bool isCheckDue(bool enabled, const QString& interval, const QString& lastCheck, const QDate& today)
{
    if (!enabled)
        return false;
    const QDate last = QDate::fromString(lastCheck, Qt::ISODate);
    if (!last.isValid())
        return true;
    // Whole calendar days: from 1 to 7 March is 6, not yet due weekly; 8 March gives 7 and is.
    const qint64 days = last.daysTo(today);
    if (interval == "daily")
        return days > 0;
    if (interval == "monthly")
        return days > 27;
    return days > 6;
}

} // namespace Update
