/*
 * Routes an export by file suffix to the tile set's own writer or to TileBinFile, and reduces
 * either outcome to one FileResult.
 */
#include "menus/formats/tileexport.h"

#include "menus/formats/tilebinfile.h"
#include "model/datafile.h"
#include "model/tileset.h"

#include <QFileInfo>

FileResult TileExport::exportTiles(const TileSet* tileSet, const QString& fileName, int first, int last,
                                   bool rotate)
{
    if (!tileSet)
        return FileResult::nothingToDo();

    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // Stays false for an unknown suffix, which therefore ends as a failed export.
    bool written = false;
    if (suffix == QLatin1String("nxt"))
        written = tileSet->exportNxt(fileName);
    else if (suffix == QLatin1String("bin")) {
        // Must use the same range as encode, or unchecked tiles could be written.
        const QString refusal = TileBinFile::refusal(*tileSet, first, last);
        if (!refusal.isEmpty())
            return FileResult::exportRefused(fileName, refusal);
        written = DataFile::write(fileName, TileBinFile::encode(*tileSet, first, last, rotate));
    }
    return written ? FileResult::done() : FileResult::exportFailed(fileName);
}
