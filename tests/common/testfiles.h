#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Whole-file reads and writes for the tests, and a way to make writes fail
// part-way.

// The whole content of a file; a null array only when it cannot be read.
QByteArray fileBytes(const QString& fileName);
// Writes bytes to a file in one go; false when that fails.
bool writeBytes(const QString& fileName, const QByteArray& bytes);
// Runs work with the size of any file this process writes limited to limit
// bytes (writes beyond it fail instead of raising a signal), then lifts the
// limit again. False, with work not run, when the limit cannot be set.
bool withFileSizeLimit(qint64 limit, const std::function<void()>& work);
