#pragma once

#include <QUuid>

#include <optional>

class QMimeData;
class TileSet;

namespace MapEditor {

// The size and tile set of a block of map cells on the clipboard. Any
// program can fill the clipboard, so a block is taken only when its counts
// are at least 1, it holds no more cells than a map may and its length is
// exactly that of its counts; the tile set id is read from its fixed place,
// the last 16 bytes.
struct CellBlock
{
    int rows = 0;
    int columns = 0;
    QUuid tileSetId;

    static std::optional<CellBlock> read(const QMimeData* data);
    // Whether the cells are tiles of that set; a map takes no others.
    bool isOf(const TileSet* tiles) const;
};

} // namespace MapEditor
