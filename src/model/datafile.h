#pragma once

#include <QByteArray>
#include <QString>

// Whole-file writes of the Next data files the model exports.
class DataFile
{
public:
    // Writes the bytes aside and renames them into place, so a failed export
    // leaves an older file whole. False when any step fails.
    static bool write(const QString& fileName, const QByteArray& bytes);
};
