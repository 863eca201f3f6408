#pragma once

#include <QByteArray>
#include <QString>

#include "menus/formats/fileresult.h"

class TileSet;

// The tile attribute export: an assembler file of the "TA_" equates and "db"
// lines, or one attribute byte a tile.
class TileAttributeFile
{
public:
    static constexpr int ValuesPerLine = 16;

    // The ten equate lines, then "\tdb\t" lines of up to sixteen "$hh" values
    // (lower-case), each line ended by a line feed.
    static QByteArray assembler(const TileSet& tileSet);
    // One byte a tile, in tile order.
    static QByteArray binary(const TileSet& tileSet);

    // "asm" (any case) writes the assembler form, any other suffix the binary
    // form. Without a tile set "Null tileset" is logged and nothing written;
    // a file that cannot be written logs "Export failed!" and leaves an older
    // file whole.
    static FileResult exportAttributes(const TileSet* tileSet, const QString& fileName);
};
