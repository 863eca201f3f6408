#pragma once

#include <QDateTime>
#include <QDir>
#include <QString>
#include <QtGlobal>

#include <cstdio>

class QFile;
class QIODevice;

// The optional log file. It exists only when the working folder holds a
// folder "log"; then every message goes to the file and is echoed to the
// console, and without it Qt's default message output stays.
namespace Logging {

// "log/application_<yyyyMMdd_hhmmss>.log" below base.
QString logFileName(const QDir& base, const QDateTime& startTime);

// When base holds a folder "log": a new file named by startTime, opened for
// writing (a file of that name is truncated); "Could not open <name>" goes to
// errors when opening fails, and the unopened file is returned all the same.
// Without the folder: null, and no file is made.
QFile* openLogFile(const QDir& base, const QDateTime& startTime, FILE* errors = stderr);

// Makes device the process-wide log device and installs messageHandler;
// returns the handler it replaced.
QtMessageHandler install(QIODevice* device);

// What main calls first: opens the log below the working folder and installs
// the handler when the folder "log" exists. True when it did.
bool start();

// The installed handler: writes the message to the log device. The context
// (file, line, function, category) is not used.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

} // namespace Logging

// Writes one message to the log device as "hh:mm:ss <Type>: message" and
// echoes it as "<Type>: message" to output (debug and info) or errors (the
// rest), the log line first; flushes both. Warnings starting with
// "libpng warning:" are dropped, as are unknown message types.
void writeLogMessage(QIODevice* device, QtMsgType type, const QString& message, FILE* output = stdout,
                     FILE* errors = stderr);
