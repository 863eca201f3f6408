/*
 * Shows the general preferences as form rows and converts between the widgets and
 * Preferences::General. load() and save() go through setSettings() and settings(), while the JSON
 * form itself is left to Preferences.
 */
#include "shell/settings/generalpage.h"

#include "widgets/themediconengine.h"

#include <QFormLayout>

GeneralPage::GeneralPage(QWidget* parent)
    : BasePreferencesPage(tr("General"), parent)
{
    setWindowIcon(ThemedIconEngine::icon(":/tb-new-file"));
    // The second argument is the value that gets stored. It stays untranslated, so a change of
    // language does not affect saved settings, and it must be one that isUpdateInterval() accepts.
    _updateInterval.addItem(tr("Daily"), "daily");
    _updateInterval.addItem(tr("Weekly"), "weekly");
    _updateInterval.addItem(tr("Monthly"), "monthly");

    addHeading(tr("General Settings"));
    form()->addRow(tr("Create a backup when saving"), &_backupOnSave);
    addHeading(tr("Updates"));
    form()->addRow(tr("Check for updates on startup"), &_versionCheck);
    form()->addRow(tr("Check frequency"), &_updateInterval);

    // The frequency only means something while the start-up check is on.
    connect(&_versionCheck, &QCheckBox::toggled, &_updateInterval, &QComboBox::setEnabled);
    setSettings(Preferences::General());
}

// The widgets are members, destroyed before the base class. Each leaves its parent on the way, so
// the parent does not delete it again.
GeneralPage::~GeneralPage() = default;

Preferences::General GeneralPage::settings() const
{
    Preferences::General settings;
    settings.backupOnSave = _backupOnSave.isChecked();
    settings.versionCheck = _versionCheck.isChecked();
    settings.updateInterval = _updateInterval.currentData().toString();
    // These two have no widget; the page carries them along so that saving does not lose them.
    settings.skippedVersion = _skippedVersion;
    settings.lastUpdateCheck = _lastUpdateCheck;
    return settings;
}

void GeneralPage::setSettings(const Preferences::General& settings)
{
    _backupOnSave.setChecked(settings.backupOnSave);
    _versionCheck.setChecked(settings.versionCheck);
    // An unknown interval such as "hourly" would make findData() return -1 and clear the
    // selection, and settings() would then give an empty interval.
    const QString interval = Preferences::isUpdateInterval(settings.updateInterval)
                                 ? settings.updateInterval
                                 : Preferences::General().updateInterval;
    _updateInterval.setCurrentIndex(
        _updateInterval.findData(interval, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    _skippedVersion = settings.skippedVersion;
    _lastUpdateCheck = settings.lastUpdateCheck;
}

QJsonObject GeneralPage::save()
{
    return Preferences::generalJson(settings());
}

void GeneralPage::load(QJsonObject settings)
{
    setSettings(Preferences::generalFromJson(settings));
}
