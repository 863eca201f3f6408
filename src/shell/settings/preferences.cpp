/*
 * Converts the preferences to and from a JSON document with one object for each group. The static
 * functions handle a single group and are also what the settings pages call, so pages and file
 * share the same keys and checks. Unusable members are replaced one by one: the general group
 * falls back to built-in defaults, the map editor group to the values passed in as current.
 */
#include "shell/settings/preferences.h"

#include <QJsonValue>

#include <algorithm>

namespace {

// Writing and reading share these names; changing one makes the group in existing files count as
// missing.
const char GeneralKey[] = "general";
const char MapEditorKey[] = "mapEditor";

// The colour named by a settings member, or the current one when the member
// is missing or names no colour.
QColor colourSetting(const QJsonObject& settings, const QString& key, const QColor& current)
{
    // A member that is no string takes the current colour's name; a string that names no colour
    // gives an invalid QColor, caught below.
    const QColor colour = QColor::fromString(settings.value(key).toString(current.name()));
    return colour.isValid() ? colour : current;
}

} // namespace

// The match is exact and case-sensitive: "daily" passes, "Daily" does not.
bool Preferences::isUpdateInterval(const QString& interval)
{
    return interval == QLatin1String("daily") || interval == QLatin1String("weekly")
           || interval == QLatin1String("monthly");
}

QJsonObject Preferences::generalJson(const General& general)
{
    QJsonObject settings;
    settings.insert("backupOnSave", general.backupOnSave);
    // The key differs from the field name, and generalFromJson() must use the same one.
    settings.insert("versionCheckEnabled", general.versionCheck);
    settings.insert("updateInterval", general.updateInterval);
    settings.insert("skippedVersion", general.skippedVersion);
    settings.insert("lastUpdateCheck", general.lastUpdateCheck);
    return settings;
}

Preferences::General Preferences::generalFromJson(const QJsonObject& settings)
{
    const General defaults;
    General general;
    general.backupOnSave = settings.value("backupOnSave").toBool(defaults.backupOnSave);
    general.versionCheck = settings.value("versionCheckEnabled").toBool(defaults.versionCheck);
    const QString interval = settings.value("updateInterval").toString(defaults.updateInterval);
    // A string of the right type can still be an unknown interval, so the value is checked as
    // well.
    general.updateInterval = isUpdateInterval(interval) ? interval : defaults.updateInterval;
    general.skippedVersion = settings.value("skippedVersion").toString();
    general.lastUpdateCheck = settings.value("lastUpdateCheck").toString();
    return general;
}

QJsonObject Preferences::mapEditorJson(const MapEditor& mapEditor)
{
    QJsonObject settings;
    settings.insert("checkerBoard", mapEditor.checkerBoard);
    // name() gives "#rrggbb", so pure red is stored as "#ff0000" and any alpha is not kept.
    settings.insert("gridColour1", mapEditor.gridColour1.name());
    settings.insert("gridColour2", mapEditor.gridColour2.name());
    settings.insert("overlayGrid", mapEditor.overlayGrid);
    settings.insert("gridSize", mapEditor.gridSize);
    settings.insert("defaultZoom", mapEditor.defaultZoom);
    return settings;
}

Preferences::MapEditor Preferences::mapEditorFromJson(const QJsonObject& settings, const MapEditor& current)
{
    MapEditor mapEditor;
    mapEditor.checkerBoard = settings.value("checkerBoard").toBool(current.checkerBoard);
    mapEditor.overlayGrid = settings.value("overlayGrid").toBool(current.overlayGrid);
    // Kept within the ranges the Map Editor page offers.
    mapEditor.gridSize
        = std::clamp(settings.value("gridSize").toInt(current.gridSize), MinimumGridSize, MaximumGridSize);
    // toInt() gives the current value for text or a fraction such as 2.5; a whole number out of
    // range moves to the nearest limit.
    mapEditor.defaultZoom
        = std::clamp(settings.value("defaultZoom").toInt(current.defaultZoom), MinimumZoom, MaximumZoom);
    mapEditor.gridColour1 = colourSetting(settings, "gridColour1", current.gridColour1);
    mapEditor.gridColour2 = colourSetting(settings, "gridColour2", current.gridColour2);
    return mapEditor;
}

QJsonDocument Preferences::toJson() const
{
    QJsonObject settings;
    settings.insert(GeneralKey, generalJson(general));
    settings.insert(MapEditorKey, mapEditorJson(mapEditor));
    return QJsonDocument(settings);
}

void Preferences::fromJson(const QJsonDocument& document)
{
    // A document without content leaves both groups untouched.
    if (document.isNull() || document.isEmpty())
        return;
    const QJsonObject settings = document.object();
    // A missing group reads as an empty object, which resets the general group to its defaults but
    // leaves the map editor's values, given as current, in place.
    general = generalFromJson(settings.value(GeneralKey).toObject());
    mapEditor = mapEditorFromJson(settings.value(MapEditorKey).toObject(), mapEditor);
}
