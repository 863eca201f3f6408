#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Whole-file reads and writes for the tests of the model's file formats.
class TestFiles
{
public:
    // The file's bytes, or empty when it cannot be read.
    static QByteArray read(const QString& fileName);
    static bool write(const QString& fileName, const QByteArray& data);
};

// The whole content of a file; a null array only when it cannot be read.
QByteArray fileBytes(const QString& fileName);
// Writes bytes to a file in one go; false when that fails.
bool writeBytes(const QString& fileName, const QByteArray& bytes);
// Runs work with the size of any file this process writes limited to limit
// bytes (writes beyond it fail instead of raising a signal).
void withFileSizeLimit(qint64 limit, const std::function<void()>& work);
