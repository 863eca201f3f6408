#pragma once

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// Runs a test object the way the shell runs: HOME points at a fresh temporary
// folder before the application object exists, so nothing reads or writes
// the real configuration, and widgets use the Fusion style.
#define QUORVANE_SHELL_TEST_MAIN(TestObject)                                                                 \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        QTemporaryDir home;                                                                                  \
        if (!home.isValid())                                                                                 \
            return 1;                                                                                        \
        qputenv("HOME", home.path().toLocal8Bit());                                                          \
        QApplication app(argc, argv);                                                                        \
        QApplication::setStyle("Fusion");                                                                    \
        TestObject test;                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                              \
    }

// Collects the text of every warning logged while it lives; the previous
// message handler comes back when it goes.
class WarningLog
{
public:
    WarningLog();
    ~WarningLog();
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    QStringList messages() const;

private:
    QtMessageHandler _previous;
};

// The whole content of a file; a null array when it cannot be read.
QByteArray fileBytes(const QString& fileName);
// Writes bytes to a file in one go; false when that fails.
bool writeBytes(const QString& fileName, const QByteArray& bytes);
// Runs work with the size of any file this process writes limited to limit
// bytes (writes beyond it fail instead of raising a signal).
void withFileSizeLimit(qint64 limit, const std::function<void()>& work);
