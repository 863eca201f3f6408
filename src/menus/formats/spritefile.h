#pragma once

#include <QByteArray>
#include <QString>

#include "menus/formats/fileresult.h"

class SpriteBank;

// The Next sprite file (".spr"): no header, 256 bytes a 16x16 sprite in bank
// order, rows top to bottom, one palette index a byte (4-bit banks unpacked).
class SpriteFile
{
public:
    static constexpr int BytesPerSprite = 256;
    // The largest file read: 16,384 sprites.
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

    // Whether an import file is taken as a Next sprite file: its suffix is
    // "spr" in any case. Every other file is read as an image.
    static bool isSpriteFile(const QString& fileName);

    // The bank's sheet row by row, one byte a pixel.
    static QByteArray encode(const SpriteBank& bank);

    // Writes the bank; without one there is nothing to do. A file that cannot
    // be written logs "Failed to save data" and leaves an older file whole.
    static FileResult exportBank(const SpriteBank* bank, const QString& fileName);

    // The whole file, or false when it cannot be opened or read or is larger
    // than MaxFileSize (refused before it is read).
    static bool read(const QString& fileName, QByteArray& bytes);
};
