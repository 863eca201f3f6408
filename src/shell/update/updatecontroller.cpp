#include "shell/update/updatecontroller.h"

#include "shell/settings/generalpage.h"
#include "shell/update/updaterules.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

UpdateController::UpdateController(GeneralPage* generalPage, std::function<void()> saveHook, QObject* parent)
    : QObject(parent)
    , _generalPage(generalPage)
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
    if (!_generalPage)
        return false;
    return Update::isCheckDue(_generalPage->_versionCheck.isChecked(),
                              _generalPage->_updateInterval.currentData().toString(),
                              _generalPage->_lastUpdateCheck, today);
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
    _origin = origin;
    _checker.fetch();
}

void UpdateController::stamp()
{
    if (_generalPage)
        _generalPage->_lastUpdateCheck = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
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
    stamp();

    const QJsonObject tools = document.object().value("tools").toObject();
    if (!tools.contains("quorvane")) {
        emit upToDate(_origin);
        return;
    }
    const Update::Release release = Update::Release::fromFeedEntry(tools.value("quorvane").toObject());
    const QString skipped = _generalPage ? _generalPage->_skippedVersion : QString();
    if (Update::isUpdate(release, skipped))
        emit updateAvailable(release, _origin);
    else
        emit upToDate(_origin);
}

void UpdateController::skipVersion(const QString& version)
{
    if (_generalPage)
        _generalPage->_skippedVersion = version;
    if (_saveHook)
        _saveHook();
}
