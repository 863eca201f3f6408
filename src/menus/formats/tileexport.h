#pragma once

#include <QString>

#include "menus/formats/fileresult.h"

class TileSet;

// The Tiles menu's "Export": the suffix of the file name chooses the format.
class TileExport
{
public:
    // "nxt" (any case) writes every tile as 4-bit tiles and ignores the range
    // and the rotate option; "bin" writes the 8-bit tile file of the range.
    // Any other suffix, or a file that cannot be written, fails and leaves an
    // older file whole; a "bin" range holding a tile the file cannot keep is
    // refused and writes nothing. Nothing to do without a tile set.
    static FileResult exportTiles(const TileSet* tileSet, const QString& fileName, int first, int last,
                                  bool rotate);
};
