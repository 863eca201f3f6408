/*
 * Connects the feed download with the user's preferences. A check records its origin and starts
 * the fetch; the answer goes through processFeed, which stamps the date, picks this program's
 * entry and emits updateAvailable or upToDate. A failed download goes straight to checkFailed
 * without a stamp, so it does not count as a check made. Both the preferences and the save hook
 * may be absent.
 */
#include "shell/update/updatecontroller.h"

#include "shell/settings/preferences.h"
#include "shell/update/updaterules.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

UpdateController::UpdateController(Preferences* preferences, std::function<void()> saveHook, QObject* parent)
    : QObject(parent)
    , _preferences(preferences)
    , _saveHook(std::move(saveHook))
    , _checker(this)
{
    qRegisterMetaType<Update::Release>();
    connect(&_checker, &Update::UpdateChecker::fetched, this, &UpdateController::processFeed);
    connect(&_checker, &Update::UpdateChecker::failed, this,
            [this](const QString& error) { emit checkFailed(error, _origin); });
}

UpdateController::~UpdateController() = default;

Update::UpdateChecker& UpdateController::checker()
{
    return _checker;
}

bool UpdateController::isCheckDue(const QDate& today) const
{
    // Without preferences no automatic check is ever due, though check() still works when called
    // directly.
    if (!_preferences)
        return false;
    const Preferences::General& general = _preferences->general;
    return Update::isCheckDue(general.versionCheck, general.updateInterval, general.lastUpdateCheck, today);
}

bool UpdateController::checkWhenDue(const QDate& today)
{
    if (!isCheckDue(today))
        return false;
    check(Automatic);
    return true;
}

void UpdateController::check(UpdateController::Origin origin)
{
    // One origin is enough because fetch silences the request before it: if a Help menu check
    // replaces a running automatic one, the next report carries HelpMenu.
    _origin = origin;
    _checker.fetch();
}

void UpdateController::stamp()
{
    if (_preferences)
        _preferences->general.lastUpdateCheck = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
    // An empty std::function throws when called, hence the test.
    if (_saveHook)
        _saveHook();
}

void UpdateController::processFeed(const QByteArray& feed)
{
    const QJsonDocument document = QJsonDocument::fromJson(feed);
    // An error page or a cut answer is no answer: the next start asks again.
    if (!document.isObject()) {
        emit checkFailed(tr("The update server did not answer with update information"), _origin);
        return;
    }
    // Stamped before the entry is looked up, so a JSON object that lacks this program still counts
    // as an answer and puts off the next automatic check.
    stamp();

    // A missing or mistyped "tools" becomes an empty object and so ends as up to date, not as a
    // failure.
    const QJsonObject tools = document.object().value("tools").toObject();
    if (!tools.contains("quorvane")) {
        emit upToDate(_origin);
        return;
    }
    const Update::Release release = Update::Release::fromFeedEntry(tools.value("quorvane").toObject());
    const QString skipped = _preferences ? _preferences->general.skippedVersion : QString();
    if (Update::isUpdate(release, skipped))
        emit updateAvailable(release, _origin);
    else
        emit upToDate(_origin);
}

void UpdateController::skipVersion(const QString& version)
{
    if (_preferences)
        _preferences->general.skippedVersion = version;
    if (_saveHook)
        _saveHook();
}
