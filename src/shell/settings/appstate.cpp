#include "shell/settings/appstate.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonValue>
#include <QSaveFile>

namespace {

const char StateFileName[] = "state.json";
const char PreferencesFileName[] = "preferences.json";

// Writes the whole document aside and renames it over the old file, so a
// crash or a full disk never leaves a cut file in place of a good one.
// Returns whether the open succeeded in `opened`.
bool writeJson(const QString& fileName, const QJsonDocument& document, bool* opened)
{
    QSaveFile file(fileName);
    *opened = file.open(QIODevice::WriteOnly);
    if (!*opened)
        return false;
    const QByteArray bytes = document.toJson(QJsonDocument::Indented);
    // commit() ignores the result of its own flush, so a short write would
    // still replace the old file: flush and check first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

AppState::AppState(QObject* parent)
    : QObject(parent)
{
    const QDir home(QDir::homePath());
    _configDir.setPath(home.canonicalPath());
    home.mkpath(".config/quorvane");
    // When the folder could not be made, both files live in the home folder.
    _configDir.cd(".config/quorvane");
}

AppState::~AppState() = default;

QString AppState::stateFilePath() const
{
    return _configDir.filePath(StateFileName);
}

QString AppState::preferencesFilePath() const
{
    return _configDir.filePath(PreferencesFileName);
}

bool AppState::load()
{
    QFile file(stateFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Open state.json failed";
        return false;
    }
    // Not JSON, or no object at the top: every member counts as missing.
    fromJson(QJsonDocument::fromJson(file.readAll()).object());
    return true;
}

void AppState::fromJson(const QJsonObject& object)
{
    _windowState = readBase64(object, "windowState");
    _windowGeometry = readBase64(object, "windowGeometry");
    _tileZoom = object.value("tileZoom").toInt(DefaultTileZoom);
    _lastPath = object.value("lastPath").toString("~");
    const QJsonArray recent = object.value("recent").toArray();
    for (const QJsonValue& path : recent)
        _recent.append(path.toString());
}

QJsonObject AppState::toJson() const
{
    QJsonObject object;
    object.insert("windowState", QString::fromLatin1(_windowState.toBase64()));
    object.insert("windowGeometry", QString::fromLatin1(_windowGeometry.toBase64()));
    object.insert("tileZoom", _tileZoom);
    object.insert("recent", QJsonArray::fromStringList(_recent));
    object.insert("lastPath", _lastPath);
    return object;
}

bool AppState::save()
{
    bool opened = false;
    const bool written = writeJson(stateFilePath(), QJsonDocument(toJson()), &opened);
    if (!opened)
        qWarning() << "Open state.json failed";
    else if (!written)
        qWarning() << "Write state.json failed";
    return written;
}

bool AppState::savePreferences(const QJsonDocument& document)
{
    bool opened = false;
    const bool written = writeJson(preferencesFilePath(), document, &opened);
    if (!opened)
        qWarning() << "Failed to open settings json file";
    else if (!written)
        qWarning() << "Failed to write settings json file";
    return written;
}

QJsonDocument AppState::readPreferences() const
{
    QFile file(preferencesFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open settings json file";
        return QJsonDocument();
    }
    return QJsonDocument::fromJson(file.readAll());
}

QByteArray AppState::readBase64(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString()) {
        qWarning() << "JSON object not found" << key;
        return QByteArray();
    }
    return QByteArray::fromBase64(value.toString().toUtf8());
}
