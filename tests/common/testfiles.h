#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes for the tests of the model's file formats.
class TestFiles
{
public:
    // The file's bytes, or empty when it cannot be read.
    static QByteArray read(const QString& fileName);
    static bool write(const QString& fileName, const QByteArray& data);
};
