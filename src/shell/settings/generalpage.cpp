#include "shell/settings/generalpage.h"

#include "widgets/themediconengine.h"

#include <QFormLayout>
#include <QJsonValue>

namespace {

const char DefaultInterval[] = "weekly";

} // namespace

GeneralPage::GeneralPage(QWidget* parent)
    : BasePreferencesPage(tr("General"), parent)
{
    setWindowIcon(ThemedIconEngine::icon(":/tb-new-file"));
    _backupOnSave.setChecked(true);
    _versionCheck.setChecked(true);
    _updateInterval.addItem(tr("Daily"), "daily");
    _updateInterval.addItem(tr("Weekly"), "weekly");
    _updateInterval.addItem(tr("Monthly"), "monthly");
    _updateInterval.setCurrentIndex(_updateInterval.findData(DefaultInterval));

    addHeading(tr("General Settings"));
    form()->addRow(tr("Create a backup when saving"), &_backupOnSave);
    addHeading(tr("Updates"));
    form()->addRow(tr("Check for updates on startup"), &_versionCheck);
    form()->addRow(tr("Check frequency"), &_updateInterval);

    // The frequency only means something while the start-up check is on.
    connect(&_versionCheck, &QCheckBox::toggled, &_updateInterval, &QComboBox::setEnabled);
}

GeneralPage::~GeneralPage() = default;

QJsonObject GeneralPage::save()
{
    QJsonObject settings;
    settings.insert("backupOnSave", _backupOnSave.isChecked());
    settings.insert("versionCheckEnabled", _versionCheck.isChecked());
    settings.insert("updateInterval", _updateInterval.currentData().toString());
    settings.insert("skippedVersion", _skippedVersion);
    settings.insert("lastUpdateCheck", _lastUpdateCheck);
    return settings;
}

void GeneralPage::load(QJsonObject settings)
{
    _backupOnSave.setChecked(settings.value("backupOnSave").toBool(true));
    _versionCheck.setChecked(settings.value("versionCheckEnabled").toBool(true));
    const QString interval = settings.value("updateInterval").toString(DefaultInterval);
    int index = _updateInterval.findData(interval, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = _updateInterval.findData(DefaultInterval);
    _updateInterval.setCurrentIndex(index);
    _skippedVersion = settings.value("skippedVersion").toString();
    _lastUpdateCheck = settings.value("lastUpdateCheck").toString();
}
