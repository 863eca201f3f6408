#pragma once

#include "shell/update/release.h"
#include "shell/update/updatechecker.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>

#include <functional>

class Preferences;

// Runs the update check: stamps the date of every readable answer into the
// preferences (and saves them), and decides whether the published release
// is an update for this build. Where the check was started travels with each
// answer, so the window can report it the right way.
class UpdateController : public QObject
{
    Q_OBJECT

public:
    enum Origin {
        Automatic = 0,
        HelpMenu = 1,
        AboutDialog = 2,
    };
    Q_ENUM(Origin)

    UpdateController(Preferences* preferences, std::function<void()> saveHook, QObject* parent = nullptr);
    ~UpdateController() override;

    // The automatic check at start-up, decided from the General settings.
    bool isCheckDue(const QDate& today) const;
    // Starts the automatic check when it is due; true when it did.
    bool checkWhenDue(const QDate& today);

    Update::UpdateChecker& checker();

public slots:
    // Starts a check; a check still running is silenced.
    void check(UpdateController::Origin origin);
    void processFeed(const QByteArray& feed);
    // The user skipped this version: remembered and saved at once.
    void skipVersion(const QString& version);

signals:
    void updateAvailable(Update::Release release, UpdateController::Origin origin);
    void upToDate(UpdateController::Origin origin);
    void checkFailed(QString error, UpdateController::Origin origin);

private:
    void stamp();

    Preferences* _preferences;
    std::function<void()> _saveHook;
    Update::UpdateChecker _checker;
    Origin _origin = Automatic;
};
