#pragma once

#include <QByteArray>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

// What the editor remembers between runs apart from the preferences: the main
// window's arrangement and geometry, the recent projects, the tile picker's
// magnification and the folder last used to open a project. Owns the
// configuration folder and moves these fields between memory and
// "state.json"; also reads and writes "preferences.json" there.
//
// The main window reads and writes the fields directly.
class AppState : public QObject
{
public:
    static constexpr int DefaultTileZoom = 8;

    explicit AppState(QObject* parent = nullptr);
    ~AppState() override;

    // Reads "state.json" into the fields; false (fields unchanged) when the
    // file cannot be opened. Unusable members fall back to their defaults.
    bool load();
    // Writes the fields to "state.json". The previous file stays until the new
    // one is complete; true only when it was replaced.
    bool save();
    // Writes "preferences.json" in the same way.
    bool savePreferences(const QJsonDocument& document);
    // The document of "preferences.json"; empty when there is no readable
    // file, null when it is not JSON.
    QJsonDocument readPreferences() const;

    // The decoded bytes of a base64 string member, empty when there is none.
    static QByteArray readBase64(const QJsonObject& object, const QString& key);

    QString stateFilePath() const;
    QString preferencesFilePath() const;

    QDir _configDir;
    QByteArray _windowState;
    QByteArray _windowGeometry;
    int _tileZoom = DefaultTileZoom;
    QStringList _recent;
    QString _lastPath;

private:
    QJsonObject toJson() const;
    void fromJson(const QJsonObject& object);
};
