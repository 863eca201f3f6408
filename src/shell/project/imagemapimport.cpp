#include "shell/project/imagemapimport.h"

#include <array>

#include "model/blockstore.h"
#include "model/imageslicer.h"
#include "model/nximage.h"
#include "model/picturereader.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "widgets/dialogs/mapsizecheck.h"

namespace {

constexpr int Cell = ImageSlicer::BlockSize;

// The tile re-indexed to a colour table of its own colours, in order of first
// appearance. Every index of the cut tile stands for one colour of the
// picture, so indexes can be renumbered in place of colours.
QImage ownColours(const ImageSlicer::BlockKey& key, const QList<QRgb>& table)
{
    std::array<int, 256> slotOf;
    slotOf.fill(-1);
    QList<QRgb> colours;
    QImage result(Cell, Cell, QImage::Format_Indexed8);
    for (int y = 0; y < Cell; ++y) {
        uchar* out = result.scanLine(y);
        for (int x = 0; x < Cell; ++x) {
            const uchar pixel = key.pixel(x, y);
            int& slot = slotOf[pixel];
            if (slot < 0) {
                slot = int(colours.size());
                colours.append(pixel < table.size() ? table[pixel] : qRgb(0, 0, 0));
            }
            out[x] = uchar(slot);
        }
    }
    result.setColorTable(colours);
    return result;
}

// The stored tile and orientation a cut tile shows, where two orientations
// of the stored tile look the same the later one; a tile not seen before is
// stored, shown as it stands.
ImageSlicer::TileRef tileRef(BlockStore& stored, const ImageSlicer::BlockKey& key)
{
    const int found = stored.find(key);
    if (found >= 0)
        return ImageSlicer::TileRef { found, stored.code(found, key, BlockStore::Keep::Highest) };
    stored.add(key);
    return ImageSlicer::TileRef { stored.size() - 1, 0 };
}

// The tile's bank-relative pixels moved into its bank, drawn with the colours
// of the new palette.
QImage inBank(const QImage& image, int bank, const QList<QRgb>& colours)
{
    QImage result(image.width(), image.height(), QImage::Format_Indexed8);
    result.setColorTable(colours);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* in = image.constScanLine(y);
        uchar* out = result.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            out[x] = uchar((in[x] & 0x0F) + bank * ImageSlicer::BankSize);
    }
    return result;
}

} // namespace

ImageMapImport::ImageMapImport(Project* project, QObject* parent)
    : QObject(parent)
    , _project(project)
{ }

ImageMapImport::~ImageMapImport() = default;

QString ImageMapImport::sizeRefusal(const QSize& cells)
{
    const QString limit = MapSizeCheck::error(cells);
    if (limit.isEmpty())
        return limit;
    return tr("Cannot import the image as its map would be %1 x %2 tiles\n%3")
        .arg(cells.width())
        .arg(cells.height())
        .arg(limit);
}

MapImportResult ImageMapImport::run(const QFileInfo& file)
{
    MapImportResult result;
    PictureReader reader(file.filePath());
    // A picture too large for a map is refused from its size, before its
    // pixels take any memory.
    const QSize size = reader.size();
    if (size.isValid()) {
        result.reason = sizeRefusal(QSize(size.width() / Cell, size.height() / Cell));
        if (!result.reason.isEmpty())
            return result;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        result.reason = reader.message().isEmpty() ? tr("Could not read the image file") : reader.message();
        return result;
    }
    return run(image, file.baseName());
}

MapImportResult ImageMapImport::run(const QImage& image, const QString& name)
{
    MapImportResult result;
    const QSize cells(image.width() / Cell, image.height() / Cell);
    // A picture under one tile wide or high would give a map without columns
    // or rows.
    if (image.isNull() || cells.isEmpty()) {
        result.reason = tr("Could not read the image file");
        return result;
    }
    result.reason = sizeRefusal(cells);
    if (!result.reason.isEmpty())
        return result;

    ImageSlicer slicer(image);
    emit started(cells.width() * cells.height());
    slicer.reset();
    if (!cutTiles(slicer, &result.reason))
        return result;
    if (!slicer.assignBanks()) {
        result.reason
            = tr("Cannot import the image as its colours do not fit in sixteen palette banks of 16");
        return result;
    }
    return createItems(slicer, name);
}

bool ImageMapImport::cutTiles(ImageSlicer& slicer, QString* reason)
{
    // Each pixel's Next colour and its index in one pass, as the slicer
    // reads a picture.
    const QImage& picture = slicer.image();
    const QImage source = picture.format() == QImage::Format_RGB32
        ? picture
        : picture.convertToFormat(QImage::Format_RGB32, Qt::NoFormatConversion);
    QImage indexed(source.size(), QImage::Format_Indexed8);
    if (indexed.isNull()) {
        *reason = tr("Could not read the image file");
        return false;
    }
    NxImage::LineIndexer indexer;
    for (int y = 0; y < source.height(); ++y)
        indexer.index(reinterpret_cast<const QRgb*>(source.constScanLine(y)), source.width(),
                      indexed.scanLine(y));
    const int colourCount = int(indexer.colours().size());
    if (colourCount > MaxColours) {
        *reason = tr("Cannot import the image as its colours do not fit in sixteen palette banks of 16\n"
                     "%1 colours used")
                      .arg(colourCount);
        return false;
    }
    // Entries past the colours found read as transparent black; no pixel
    // reaches them.
    QList<QRgb> colours = indexer.colours().mid(0, 256);
    colours.resize(256, qRgba(0, 0, 0, 0));
    indexed.setColorTable(colours);
    slicer.colours() = colours;
    const QList<QRgb>& table = slicer.colours();

    const int across = slicer.tilesAcross();
    const int down = slicer.tilesDown();
    slicer.cells().reserve(qsizetype(across) * down);
    BlockStore stored;
    int finished = 0;
    for (int y = 0; y < down; ++y) {
        for (int x = 0; x < across; ++x) {
            slicer.cells().append(tileRef(stored, ImageSlicer::blockKey(indexed, x * Cell, y * Cell)));
            emit processed(finished++);
            // The refusal is certain at the first tile past the limit; the
            // rest of a large picture would only cost time and memory.
            if (stored.size() > MaxTiles) {
                *reason = tr("Cannot import the image as it would need more than 512 tiles\n%1 required")
                              .arg(stored.size());
                return false;
            }
        }
    }

    // The tiles in their own colours, made only for a picture that is
    // imported; the slicer enters every orientation of every tile, the later
    // entry standing where two orientations look the same, should anyone ask.
    for (int i = 0; i < stored.size(); ++i)
        slicer.distinctTiles().append(ImageSlicer::Tile { ownColours(stored.at(i), table), 0 });
    slicer.keepBlocks(std::move(stored), true);
    return true;
}

MapImportResult ImageMapImport::createItems(const ImageSlicer& slicer, const QString& name)
{
    MapImportResult result;
    // The colours go in as a reader fills a palette: an import is no colour
    // edit to undo.
    Palette colours;
    const QList<QRgb> table = slicer.colourTable();
    for (int i = 0; i < Palette::EntryCount && i < table.size(); ++i)
        colours.setColour(i, QColor::fromRgb(table[i]));
    result.palette = _project->createPalette(CreateAction::BlankPalette, name, QUuid());
    result.palette->setEntries(colours.entries());

    result.tileSet = _project->createTileSet(name, result.palette->id());
    const QList<QRgb> shown = result.palette->colourTable();
    const QList<ImageSlicer::Tile>& tiles = slicer.distinctTiles();
    for (int i = 0; i < tiles.size(); ++i) {
        result.tileSet->tile(i)->setPaletteOffset(tiles[i].bank);
        result.tileSet->writeTileImage(i, inBank(tiles[i].image, tiles[i].bank, shown));
    }

    const int across = slicer.tilesAcross();
    const int down = slicer.tilesDown();
    result.map = _project->createMap(name, result.tileSet->id(), QSize(across, down));
    TileMap* layer = result.map->tileMap();
    TileMap::Rows rows = layer->tiles();
    for (int y = 0; y < down && y < rows.size(); ++y) {
        QList<TileMap::TileData>& row = rows[y];
        for (int x = 0; x < across && x < row.size(); ++x) {
            const ImageSlicer::TileRef ref = slicer.cells()[y * across + x];
            TileMap::TileData cell;
            cell.rotate = (ref.transform & 4) != 0;
            cell.flip = (ref.transform & 1) != 0;
            cell.mirror = (ref.transform & 2) != 0;
            cell.paletteOffset = tiles[ref.index].bank;
            cell.visible = true;
            row[x] = layer->withTile(cell, ref.index);
        }
    }
    layer->setTiles(rows);
    return result;
}
