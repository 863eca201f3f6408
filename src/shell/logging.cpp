#include "shell/logging.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>

namespace {

// Set once by install and never closed or replaced, so messages logged while
// the program shuts down still reach the file.
QIODevice* logDevice = nullptr;

const char LibpngWarning[] = "libpng warning:";

struct TypeWords
{
    const char* word;
    bool toErrors;
};

bool wordsFor(QtMsgType type, TypeWords* words)
{
    switch (type) {
    case QtDebugMsg:
        *words = { "Debug", false };
        return true;
    case QtInfoMsg:
        *words = { "Info", false };
        return true;
    case QtWarningMsg:
        *words = { "Warning", true };
        return true;
    case QtCriticalMsg:
        *words = { "Critical", true };
        return true;
    case QtFatalMsg:
        *words = { "Fatal", true };
        return true;
    }
    return false;
}

} // namespace

void writeLogMessage(QIODevice* device, QtMsgType type, const QString& message, FILE* output, FILE* errors)
{
    const QByteArray text = message.toLocal8Bit();
    TypeWords words {};
    if (!wordsFor(type, &words))
        return;
    // libpng reports harmless colour-profile quirks of many PNG files.
    if (type == QtWarningMsg && text.startsWith(LibpngWarning))
        return;

    // An unopened log (it could not be created) is skipped quietly: writing
    // to it would only warn, and that warning would come straight back here.
    if (device && device->isWritable()) {
        const QByteArray time = QDateTime::currentDateTime().toString("hh:mm:ss").toLocal8Bit();
        device->write(time + ' ' + words.word + ": " + text + '\n');
        if (auto* file = qobject_cast<QFile*>(device))
            file->flush();
    }
    FILE* console = words.toErrors ? errors : output;
    std::fprintf(console, "%s: %s\n", words.word, text.constData());
    std::fflush(console);
}

namespace Logging {

QString logFileName(const QDir& base, const QDateTime& startTime)
{
    const QString name = QStringLiteral("log/application_%1.log").arg(startTime.toString("yyyyMMdd_hhmmss"));
    return QDir::cleanPath(base.filePath(name));
}

QFile* openLogFile(const QDir& base, const QDateTime& startTime, FILE* errors)
{
    if (!QDir(base.filePath("log")).exists())
        return nullptr;
    auto* file = new QFile(logFileName(base, startTime));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fprintf(errors, "Could not open %s\n", file->fileName().toLocal8Bit().constData());
        std::fflush(errors);
    }
    return file;
}

QtMessageHandler install(QIODevice* device)
{
    logDevice = device;
    return qInstallMessageHandler(messageHandler);
}

bool start()
{
    QFile* file = openLogFile(QDir(), QDateTime::currentDateTime());
    if (!file)
        return false;
    install(file);
    return true;
}

void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    writeLogMessage(logDevice, type, message);
}

} // namespace Logging
