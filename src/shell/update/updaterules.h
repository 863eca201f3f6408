#pragma once

#include "shell/applicationidentity.h"
#include "shell/update/release.h"

#include <QDate>
#include <QString>

// The decisions of the update check, as pure functions.
namespace Update {

// "alpha", "beta" or "rc" when the text after the version's first "-" starts
// with it (tested in that order), otherwise "stable".
QString runningChannel(const QString& version);

// Whether a release date lies after the build date. Dates of the form
// year-month-day (one or two digit month and day) compare as dates; any
// other text compares character by character.
bool releasedAfter(const QString& released, const QString& buildDate);

// Whether the feed's release is an update for this build: a version that is
// neither empty, nor the running one, nor the skipped one, on the running
// channel or "stable", released after the build.
bool isUpdate(const Release& release, const QString& skippedVersion,
              const QString& runningVersion = ApplicationIdentity::Version,
              const QString& buildDate = ApplicationIdentity::BuildDate);

// Whether the automatic check at start-up is due: only when enabled; always
// when the last check is no valid ISO date; otherwise when more than 0 days
// ("daily"), 27 days ("monthly") or 6 days (any other interval) have passed.
// A last check in the future is not due.
bool isCheckDue(bool enabled, const QString& interval, const QString& lastCheck, const QDate& today);

} // namespace Update
