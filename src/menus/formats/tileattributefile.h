#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include "menus/formats/fileresult.h"

class TileSet;

// The tile attribute export: an assembler file of the "TA_" equates and "db"
// lines, or one attribute byte a tile.
class TileAttributeFile
{
    Q_DECLARE_TR_FUNCTIONS(TileAttributeFile)

public:
    static constexpr int ValuesPerLine = 16;

    // The ten equate lines, then "\tdb\t" lines of up to sixteen "$hh" values
    // (lower-case), each line ended by a line feed.
    static QByteArray assembler(const TileSet& tileSet);
    // One byte a tile, in tile order.
    static QByteArray binary(const TileSet& tileSet);
    // Why neither form can hold the tiles' attributes: the first tile whose
    // value is outside 0 to 255. Empty when all fit.
    static QString refusal(const TileSet& tileSet);

    // "asm" (any case) writes the assembler form, any other suffix the binary
    // form. Without a tile set "Null tileset" is logged and nothing written;
    // a file that cannot be written logs "Export failed!" and leaves an older
    // file whole. A tile whose attributes do not fit a byte is refused and
    // nothing is written.
    static FileResult exportAttributes(const TileSet* tileSet, const QString& fileName);
};
