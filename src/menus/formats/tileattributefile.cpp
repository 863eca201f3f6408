/*
 * Exports the attributes of a tile set as assembler text or as raw bytes. exportAttributes first
 * asks refusal whether every value fits a byte, then picks the form by suffix and gives the
 * finished bytes to DataFile. The check has to come first because both forms cut a value to its
 * low 8 bits without notice: 256 would be written as 0.
 */
#include "menus/formats/tileattributefile.h"

#include "model/datafile.h"
#include "model/tile.h"
#include "model/tileset.h"

#include <QFileInfo>
#include <QtDebug>

namespace {

// The names are padded so that every "=" stands in one column; the values
// are those of the tile attribute bits.
const char* const Equates[] = {
    "\tTA_NONE        = $00\n", "\tTA_TOPSOLID    = $01\n", "\tTA_LEFTSOLID   = $02\n",
    "\tTA_RIGHTSOLID  = $04\n", "\tTA_BOTTOMSOLID = $08\n", "\tTA_SOLID       = $0F\n",
    "\tTA_DEADLY      = $10\n", "\tTA_COLLECTIBLE = $20\n", "\tTA_LADDER      = $40\n",
    "\tTA_DOOR        = $80\n",
};

// Only the low 8 bits of a tile's attributes are used, in both forms, so a
// "db" value always fits its byte.
uchar attributeByte(const Tile* tile)
{
    return uchar(uint(tile->attributes()) & 0xFFu);
}

} // namespace

QByteArray TileAttributeFile::assembler(const TileSet& tileSet)
{
    QByteArray text;
    for (const char* line : Equates)
        text.append(line);
    const QList<Tile*>& tiles = tileSet.tiles();
    for (int i = 0; i < tiles.size(); ++i) {
        // Tiles 0 and 16 each open a line and tile 15 closes one. With 18 tiles, tile 17 closes
        // the second line early, so the text still ends in a line feed; a set without tiles gives
        // the equates alone.
        const bool lineStart = i % ValuesPerLine == 0;
        const bool lineEnd = i % ValuesPerLine == ValuesPerLine - 1 || i == tiles.size() - 1;
        text.append(lineStart ? "\tdb\t$" : ",$");
        // Padding keeps two digits for small values: 10 is written as 0a.
        text.append(QByteArray::number(attributeByte(tiles.at(i)), 16).rightJustified(2, '0'));
        if (lineEnd)
            text.append('\n');
    }
    return text;
}

QByteArray TileAttributeFile::binary(const TileSet& tileSet)
{
    QByteArray bytes;
    bytes.reserve(tileSet.tileCount());
    for (const Tile* tile : tileSet.tiles())
        bytes.append(char(attributeByte(tile)));
    return bytes;
}

QString TileAttributeFile::refusal(const TileSet& tileSet)
{
    const QList<Tile*>& tiles = tileSet.tiles();
    for (int i = 0; i < tiles.size(); ++i) {
        const int attributes = tiles.at(i)->attributes();
        if (attributes < 0 || attributes > 0xFF) {
            // The message counts tiles from 1, so index 0 is named as tile 1.
            return tr("Tile %1 has the attributes %2, which do not fit the tile attribute file (values 0 "
                      "to 255). Nothing was exported.")
                .arg(i + 1)
                .arg(attributes);
        }
    }
    return QString();
}

FileResult TileAttributeFile::exportAttributes(const TileSet* tileSet, const QString& fileName)
{
    if (!tileSet) {
        qWarning("Null tileset");
        return FileResult::nothingToDo();
    }
    const QString refused = refusal(*tileSet);
    if (!refused.isEmpty())
        return FileResult::exportRefused(fileName, refused);
    // Only the part after the last dot counts, so "level.bin.ASM" selects the assembler form.
    const bool assemblerForm = QFileInfo(fileName).suffix().toLower() == QLatin1String("asm");
    const QByteArray bytes = assemblerForm ? assembler(*tileSet) : binary(*tileSet);
    if (!DataFile::write(fileName, bytes)) {
        qWarning("Export failed!");
        return FileResult::exportFailed(fileName);
    }
    return FileResult::done();
}
