/*
 * Builds the configuration folder's path from the home directory at each call. HOME must already
 * point to the test's folder, since freshQuietConfig() deletes the whole configuration folder.
 */
#include "shell/support/quietconfig.h"

#include "common/testfiles.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace ShellTest {

QString configFolder()
{
    return QDir::home().filePath(".config/quorvane");
}

void writeQuietPreferences()
{
    QDir().mkpath(configFolder());
    const QJsonObject general { { "versionCheckEnabled", false } };
    writeBytes(QDir(configFolder()).filePath("preferences.json"),
               QJsonDocument(QJsonObject { { "general", general } }).toJson());
}

void freshQuietConfig()
{
    QDir(configFolder()).removeRecursively();
    writeQuietPreferences();
}

} // namespace ShellTest
