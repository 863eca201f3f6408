#pragma once

#include "common/testfiles.h"
#include "common/warninglog.h"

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

// Warnings, file contents and size limits come from the shared test helpers.
