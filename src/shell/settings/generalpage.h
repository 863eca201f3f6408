#pragma once

#include "shell/settings/basepreferencespage.h"
#include "shell/settings/preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QString>

// Backups and the check for a newer version. Missing or mistyped settings
// fall back to the page's built-in defaults.
class GeneralPage : public BasePreferencesPage
{
    Q_OBJECT

public:
    explicit GeneralPage(QWidget* parent);
    ~GeneralPage() override;

    QJsonObject save() override;
    void load(QJsonObject settings) override;

    // What the page holds, and shows.
    Preferences::General settings() const;
    void setSettings(const Preferences::General& settings);

    QCheckBox _backupOnSave;
    QCheckBox _versionCheck;
    QComboBox _updateInterval;
    QString _skippedVersion;
    QString _lastUpdateCheck;
};
