/*
 * Tests logging at three levels: one message written to a device and two console streams, the Qt
 * message handler that brings qInfo() and its kin into a device, and the naming and opening of a
 * log file in a folder. Temporary files stand in for the console streams so that echoes can be
 * compared byte by byte. The installed handler is process-wide, so a test that installs one takes
 * it out again before it checks the outcome, and the test that starts logging for real runs last.
 */
#include "shell/logging.h"
#include "shell/support/shelltestsupport.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// A console stream the test can read back.
class CapturedStream
{
public:
    // tmpfile() opens a file for both writing and reading, and it is removed once it is closed.
    CapturedStream()
        : _file(std::tmpfile())
    { }
    ~CapturedStream()
    {
        if (_file)
            std::fclose(_file);
    }
    // A copy would close the same FILE twice.
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    FILE* file() const { return _file; }

    // Returns everything written so far. C requires the flush or a reposition between writing and
    // reading one stream, and the rewind also starts at the first byte. Reading on to the end
    // leaves the position there, so later writes append and text() can be called again.
    QByteArray text() const
    {
        std::fflush(_file);
        std::rewind(_file);
        QByteArray bytes;
        char chunk[256];
        size_t read = 0;
        while ((read = std::fread(chunk, 1, sizeof chunk, _file)) > 0)
            bytes.append(chunk, qsizetype(read));
        return bytes;
    }

private:
    FILE* _file;
};

// "hh:mm:ss" within a few seconds of now (or just past midnight).
bool isRecentTime(const QByteArray& text)
{
    // Text that is not a time in this form gives an invalid QTime.
    const QTime time = QTime::fromString(QString::fromLatin1(text), "hh:mm:ss");
    if (!time.isValid())
        return false;
    const int ago = time.secsTo(QTime::currentTime());
    // The difference turns negative once the clock has passed midnight: written at 23:59:58 and
    // checked at 00:00:03 it is 3 - 86398 = -86395, which means five seconds ago. The second bound
    // is the same ten-second window less a day of 86400 seconds.
    return (ago >= 0 && ago < 10) || ago < -86390;
}

} // namespace

// Makes the enum known to Qt's meta-type system, through which addColumn() and QFETCH store and
// match the type column.
Q_DECLARE_METATYPE(QtMsgType)

class TestLogging : public QObject
{
    Q_OBJECT

private slots:
    void writeLogMessage_data();
    void writeLogMessage();
    void unknownTypeWritesNothing();
    void withoutDeviceOnlyEchoes();
    void everyMessageIsFlushed();
    void handlerWritesQtMessages();
    void noLogFolderNoFile();
    void logFolderGetsOneFileNamedByStartTime();
    void sameSecondTruncates();
    void unopenableFileIsReported();
    void startInWorkingFolder();
};

void TestLogging::writeLogMessage_data()
{
    QTest::addColumn<QtMsgType>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("word"); // empty: nothing written
    QTest::addColumn<bool>("toErrors");

    // Debug and info belong on the output stream, warning and above on the error stream.
    QTest::newRow("debug") << QtDebugMsg << "loading tiles" << QByteArray("Debug") << false;
    QTest::newRow("info") << QtInfoMsg << "Project loaded" << QByteArray("Info") << false;
    QTest::newRow("warning") << QtWarningMsg << "Open state.json failed" << QByteArray("Warning") << true;
    QTest::newRow("critical") << QtCriticalMsg << "disk full" << QByteArray("Critical") << true;
    // The writer must return even for a fatal message; ending the process is left to Qt, which
    // aborts after its handler has run.
    QTest::newRow("fatal") << QtFatalMsg << "cannot go on" << QByteArray("Fatal") << true;
    // For a dropped message toErrors has no effect, as both streams must stay empty.
    QTest::newRow("libpng warning dropped")
        << QtWarningMsg << "libpng warning: iCCP: known incorrect sRGB profile" << QByteArray() << true;
    QTest::newRow("bare libpng warning dropped") << QtWarningMsg << "libpng warning:" << QByteArray() << true;
    // Only a warning that starts with exactly "libpng warning:" is dropped. The kept libpng rows
    // from here on each break one condition: the case, the colon, the position at the start or the
    // message type.
    QTest::newRow("capital Libpng kept")
        << QtWarningMsg << "Libpng warning: iCCP" << QByteArray("Warning") << true;
    QTest::newRow("libpng without colon kept")
        << QtWarningMsg << "libpng warning" << QByteArray("Warning") << true;
    QTest::newRow("libpng words later kept")
        << QtWarningMsg << " libpng warning: indented" << QByteArray("Warning") << true;
    QTest::newRow("libpng as debug kept")
        << QtDebugMsg << "libpng warning: x" << QByteArray("Debug") << false;
    QTest::newRow("libpng as critical kept")
        << QtCriticalMsg << "libpng warning: x" << QByteArray("Critical") << true;
    QTest::newRow("newline kept") << QtWarningMsg << "first line\nsecond line" << QByteArray("Warning")
                                  << true;
    QTest::newRow("non-ASCII") << QtInfoMsg << QString::fromUtf8("Palette \u00e9t\u00e9 \u2014 ok")
                               << QByteArray("Info") << false;
    QTest::newRow("empty") << QtDebugMsg << "" << QByteArray("Debug") << false;
}

// Runs one row through the free function; the leading :: selects it, because the slot of the same
// name would hide it.
void TestLogging::writeLogMessage()
{
    QFETCH(QtMsgType, type);
    QFETCH(QString, message);
    QFETCH(QByteArray, word);
    QFETCH(bool, toErrors);

    QBuffer log;
    QVERIFY(log.open(QIODevice::WriteOnly));
    CapturedStream output;
    CapturedStream errors;
    ::writeLogMessage(&log, type, message, output.file(), errors.file());

    // Device and console both get the local 8-bit encoding, so the non-ASCII row has to be
    // compared in that form.
    const QByteArray text = message.toLocal8Bit();
    if (word.isEmpty()) {
        QVERIFY(log.data().isEmpty());
        QVERIFY(output.text().isEmpty());
        QVERIFY(errors.text().isEmpty());
        return;
    }
    // "hh:mm:ss Word: message\n": the message unchanged, newlines and all.
    const QByteArray line = log.data();
    QVERIFY(isRecentTime(line.left(8)));
    QCOMPARE(line.mid(8), " " + word + ": " + text + "\n");
    // The echo carries no time stamp and goes to just one of the two streams.
    QCOMPARE(toErrors ? errors.text() : output.text(), word + ": " + text + "\n");
    QVERIFY((toErrors ? output.text() : errors.text()).isEmpty());
}

// 99 matches no QtMsgType value. Such a message is left out of the device and both streams alike,
// with no fallback word.
void TestLogging::unknownTypeWritesNothing()
{
    QBuffer log;
    QVERIFY(log.open(QIODevice::WriteOnly));
    CapturedStream output;
    CapturedStream errors;
    ::writeLogMessage(&log, static_cast<QtMsgType>(99), "odd", output.file(), errors.file());
    QVERIFY(log.data().isEmpty());
    QVERIFY(output.text().isEmpty());
    QVERIFY(errors.text().isEmpty());
}

// A null device is allowed: the console still gets its line.
void TestLogging::withoutDeviceOnlyEchoes()
{
    CapturedStream output;
    CapturedStream errors;
    ::writeLogMessage(nullptr, QtCriticalMsg, "no file", output.file(), errors.file());
    QCOMPARE(errors.text(), QByteArray("Critical: no file\n"));
    QVERIFY(output.text().isEmpty());
}

void TestLogging::everyMessageIsFlushed()
{
    QTemporaryDir dir;
    QFile log(dir.filePath("application.log"));
    QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Text));
    CapturedStream console;
    ::writeLogMessage(&log, QtWarningMsg, "one", console.file(), console.file());
    // The file is read by name while log is still open, so bytes left in its write buffer would be
    // missing here.
    QVERIFY(fileBytes(log.fileName()).endsWith(" Warning: one\n"));
    ::writeLogMessage(&log, QtInfoMsg, "two", console.file(), console.file());
    const QList<QByteArray> lines = fileBytes(log.fileName()).split('\n');
    // Two lines that each end in a newline split into three parts, the last one empty.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(1).endsWith(" Info: two"));
    // One stream serves as both output and errors here, so it shows the warning and the info
    // message in the order they were written.
    QCOMPARE(console.text(), QByteArray("Warning: one\nInfo: two\n"));
}

void TestLogging::handlerWritesQtMessages()
{
    QBuffer log;
    QVERIFY(log.open(QIODevice::WriteOnly));
    const QtMessageHandler previous = Logging::install(&log);
    qInfo("started %d", 1);
    qWarning() << "Open state.json failed";
    qWarning("libpng warning: iCCP: known incorrect sRGB profile");
    qCritical("Export failed!");
    // The handler goes out before the checks, because a message during them would add lines to the
    // buffer, and the buffer ends with this function.
    qInstallMessageHandler(previous);

    const QList<QByteArray> lines = log.data().split('\n');
    // Four messages give three lines, as the libpng one is dropped; the fourth part is the empty
    // rest after the last newline.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines.at(0).mid(8), QByteArray(" Info: started 1"));
    QCOMPARE(lines.at(1).mid(8), QByteArray(" Warning: Open state.json failed"));
    QCOMPARE(lines.at(2).mid(8), QByteArray(" Critical: Export failed!"));
    QVERIFY(lines.at(3).isEmpty());
}

// A null result means there is no file to log to. Without a log folder openLogFile() neither
// creates one nor complains, and a plain file of that name does not count as the folder.
void TestLogging::noLogFolderNoFile()
{
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath("log"), "a file, not a folder"));
    CapturedStream errors;
    // The caller owns the returned file.
    std::unique_ptr<QFile> file(
        Logging::openLogFile(QDir(dir.path()), QDateTime::currentDateTime(), errors.file()));
    QVERIFY(!file);
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList { "log" });
    QVERIFY(errors.text().isEmpty());
}

void TestLogging::logFolderGetsOneFileNamedByStartTime()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("log"));
    const QDateTime start(QDate(2026, 12, 14), QTime(9, 5, 7));
    CapturedStream errors;
    std::unique_ptr<QFile> file(Logging::openLogFile(QDir(dir.path()), start, errors.file()));
    QVERIFY(file);
    QVERIFY(file->isOpen());
    QVERIFY(file->isWritable());
    // The fields are padded with zeros to a fixed width, so 9:05:07 becomes 090507.
    QCOMPARE(file->fileName(), dir.filePath("log/application_20261214_090507.log"));
    QCOMPARE(QDir(dir.filePath("log")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList { "application_20261214_090507.log" });
    QVERIFY(errors.text().isEmpty());
    // With a default QDir the name stays relative to the working folder.
    QCOMPARE(Logging::logFileName(QDir(), start), QString("log/application_20261214_090507.log"));
}

// The name is only as fine as a second, so another start within the same second gets the same
// file. Its earlier content is cut off, not appended to.
void TestLogging::sameSecondTruncates()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("log"));
    const QDateTime start(QDate(2026, 1, 2), QTime(23, 59, 59));
    const QString name = Logging::logFileName(QDir(dir.path()), start);
    QVERIFY(writeBytes(name, "an earlier run\n"));
    std::unique_ptr<QFile> file(Logging::openLogFile(QDir(dir.path()), start));
    QVERIFY(file && file->isOpen());
    QCOMPARE(fileBytes(name), QByteArray(""));
}

// A failed open differs from a missing log folder: the caller gets a QFile that is not open
// instead of null, and the error stream gets one line.
void TestLogging::unopenableFileIsReported()
{
    QTemporaryDir dir;
    const QDateTime start(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString name = Logging::logFileName(QDir(dir.path()), start);
    // mkpath() makes the log folder on the way, without which openLogFile() would return null
    // before trying to open anything.
    QVERIFY(QDir().mkpath(name)); // a folder where the file should go
    CapturedStream errors;
    std::unique_ptr<QFile> file(Logging::openLogFile(QDir(dir.path()), start, errors.file()));
    QVERIFY(file);
    QVERIFY(!file->isOpen());
    QCOMPARE(errors.text(), "Could not open " + name.toLocal8Bit() + "\n");
    // Writing through it fails quietly; the echo still works.
    QTest::failOnWarning(QRegularExpression("not open"));
    CapturedStream console;
    ::writeLogMessage(file.get(), QtWarningMsg, "still echoed", console.file(), console.file());
    QCOMPARE(console.text(), QByteArray("Warning: still echoed\n"));
    // Installed, the unopened file must not feed its own write warnings back.
    const QtMessageHandler previous = Logging::install(file.get());
    qWarning("handled once");
    qInstallMessageHandler(previous);
    QVERIFY(!file->isOpen());
}

void TestLogging::startInWorkingFolder()
{
    // Kept last: the log file it opens stays the process's log device.
    const QString saved = QDir::currentPath();
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    // Without a log folder start() returns false and must leave the working folder as empty as it
    // was.
    QVERIFY(!Logging::start());
    QVERIFY(QDir(dir.path()).isEmpty());

    QVERIFY(QDir(dir.path()).mkdir("log"));
    QVERIFY(Logging::start());
    qWarning("through the log file");
    // A null handler puts Qt's default back, so later messages no longer reach the log file.
    qInstallMessageHandler(nullptr);
    // Leave the temporary folder before its destructor deletes it.
    QVERIFY(QDir::setCurrent(saved));

    const QStringList files = QDir(dir.filePath("log")).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    // The name comes from the real clock here, so only its shape can be checked.
    QVERIFY(QRegularExpression("^application_\\d{8}_\\d{6}\\.log$").match(files.first()).hasMatch());
    QVERIFY(fileBytes(dir.filePath("log/" + files.first())).endsWith(" Warning: through the log file\n"));
}

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
