#pragma once

// The shell benchmarks run the real main window in a home folder of their own,
// with the update check off, so they never read the user's settings or touch
// the network.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

inline void writeQuietPreferences()
{
    const QString folder = QDir::home().filePath(".config/quorvane");
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath("preferences.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(
            QJsonDocument(QJsonObject { { "general", QJsonObject { { "versionCheckEnabled", false } } } })
                .toJson());
}
