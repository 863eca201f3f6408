#pragma once

#include "shell/settings/basepreferencespage.h"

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

    QCheckBox _backupOnSave;
    QCheckBox _versionCheck;
    QComboBox _updateInterval;
    QString _skippedVersion;
    QString _lastUpdateCheck;
};
