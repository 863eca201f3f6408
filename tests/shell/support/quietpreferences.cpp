/*
 * Creates the configuration folder under the home directory if needed and writes a
 * preferences.json that holds one setting, so HOME must be set first.
 */
#include "shell/support/quietpreferences.h"

#include "common/testfiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

void writeQuietPreferences()
{
    const QString folder = QDir::home().filePath(".config/quorvane");
    QDir().mkpath(folder);
    const QJsonObject general { { "versionCheckEnabled", false } };
    writeBytes(QDir(folder).filePath("preferences.json"),
               QJsonDocument(QJsonObject { { "general", general } }).toJson());
}
