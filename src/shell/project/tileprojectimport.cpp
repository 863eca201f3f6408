/*
 * Turns four files that share a base name into a palette, a tile set and a map in the project.
 * Each step needs the one before it: the tile set is created on the palette's id and the map on
 * the tile set's. The block table is read into a flat list of words, and the map stream is then
 * expanded through it, four cells for each block index. The result carries whatever was created so
 * far, so it can hold objects and a failure reason together.
 */
#include "shell/project/tileprojectimport.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QtDebug>

#include "model/project.h"
#include "model/tilemap.h"

namespace {

// The cell a block word names: the tile, untransformed and shown. A word
// past the tile set names no tile, so the cell stays empty rather than
// pointing nowhere.
TileMap::TileData cellFromWord(quint16 word, const TileMap& layer, int tileCount, int* unnamed)
{
    // With 256 tiles, words 0 to 255 name a tile; 256 is counted in unnamed and gives an empty
    // cell.
    TileMap::TileData cell;
    if (word >= tileCount) {
        ++*unnamed;
        return layer.withTile(cell, 0);
    }
    cell.visible = true;
    return layer.withTile(cell, word);
}

} // namespace

// The project is not owned; it must not be null and must outlive the importer, as run() calls it
// directly.
TileProjectImport::TileProjectImport(Project* project)
    : _project(project)
{ }

QString TileProjectImport::partnerPath(const QFileInfo& chosen, const QString& suffix)
{
    // Only the last suffix is replaced: "a.b.nxm" gives "a.b.nxt". Any file of the set can
    // therefore be the chosen one.
    return chosen.path() + QLatin1Char('/') + chosen.completeBaseName() + QLatin1Char('.') + suffix;
}

MapImportResult TileProjectImport::run(const QFileInfo& chosen)
{
    MapImportResult result;
    const QString palettePath = partnerPath(chosen, QStringLiteral("nxp"));
    const QString tilesPath = partnerPath(chosen, QStringLiteral("nxt"));
    const QString mapPath = partnerPath(chosen, QStringLiteral("nxm"));
    const QString blocksPath = partnerPath(chosen, QStringLiteral("nxb"));
    // Checked before anything is created, so a missing file leaves the project as it was.
    for (const QString& path : { palettePath, tilesPath, mapPath, blocksPath }) {
        if (!QFileInfo::exists(path)) {
            result.reason = tr("Some of the required files are missing");
            return result;
        }
    }

    const QString name = chosen.completeBaseName();
    result.palette = _project->createPalette(CreateAction::BlankPalette, name, QUuid());
    if (!result.palette || !result.palette->importData(palettePath)) {
        result.reason = tr("Could not import the palette data");
        return result;
    }
    result.tileSet = _project->createTileSet(name, result.palette->id());
    if (!result.tileSet || !result.tileSet->importNxt(tilesPath)) {
        result.reason = tr("Could not import the tile data");
        return result;
    }
    // The size is a placeholder; readCells() resizes the map to what the file states.
    result.map = _project->createMap(name, result.tileSet->id(), QSize(1, 1));

    QList<quint16> words;
    QFile mapFile(mapPath);
    if (!result.map || !result.map->tileMap() || !readBlockWords(blocksPath, &words)
        || !mapFile.open(QIODevice::ReadOnly)) {
        result.reason = tr("Could not import the map data");
        return result;
    }
    // QDataStream reads big-endian unless told otherwise; here the bytes 01 02 must give 0x0201.
    QDataStream in(&mapFile);
    in.setByteOrder(QDataStream::LittleEndian);
    if (!readCells(in, words, result.map))
        result.reason = tr("Could not import the map data");
    return result;
}

bool TileProjectImport::readBlockWords(const QString& path, QList<quint16>* words)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    // The size is tested before reading, so an overlong file is never loaded.
    if (file.size() > MaxBlockFileSize)
        return false;
    const QByteArray bytes = file.read(MaxBlockFileSize);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    // A lone last byte is no word.
    words->reserve(bytes.size() / 2);
    // Low byte first, as in the map stream. Five bytes give two words.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        words->append(quint16(data[i] | (data[i + 1] << 8)));
    return true;
}

bool TileProjectImport::readCells(QDataStream& in, const QList<quint16>& words, Map* map)
{
    quint8 width = 0;
    quint8 height = 0;
    in >> width >> height;
    // A map without columns or rows is no map.
    if (in.status() != QDataStream::Ok || width == 0 || height == 0)
        return false;
    map->resize(QSize(width, height), Qt::AlignLeft | Qt::AlignTop);

    TileMap* layer = map->tileMap();
    const int tileCount = map->tileSet() ? map->tileSet()->tileCount() : 0;
    // Cells are changed in this local copy and handed to the layer in one call, also after an
    // early stop.
    TileMap::Rows rows = layer->tiles();
    const QRect inside = layer->rect();
    int unnamed = 0;
    bool complete = true;
    for (int y = 0; complete && y < layer->height(); y += 2) {
        for (int x = 0; x < layer->width(); x += 2) {
            quint16 block = 0;
            in >> block;
            // Block n takes words 4n to 4n + 3: block 2 needs words 8 to 11, so the table must
            // hold at least 12. An empty table fails at block 0.
            const qint64 last = 4 * qint64(block) + 3;
            if (in.status() != QDataStream::Ok || last >= words.size()) {
                complete = false;
                break;
            }
            for (int k = 0; k < 4; ++k) {
                // The four words run left to right, then down: k = 2 is the lower left cell, (x, y
                // + 1). With a height of 5 the last band starts at y = 4, and its lower cells fall
                // outside and are dropped.
                const QPoint cell(x + (k & 1), y + (k >> 1));
                if (inside.contains(cell))
                    rows[cell.y()][cell.x()] = cellFromWord(words[last - 3 + k], *layer, tileCount, &unnamed);
            }
        }
        // Only sizes and indexes are checked: the filler after the last band
        // may be missing, and no cell lies in it.
        in.skipRawData(BandBytes - width);
    }
    layer->setTiles(rows);
    if (unnamed > 0)
        qWarning().noquote() << QStringLiteral("%1 map cells named no tile and were left empty").arg(unnamed);
    return complete;
}
