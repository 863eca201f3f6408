// Reading a project back from its entries: the document, palettes, tile sets,
// images and the scratch image, then the block lists and their placements.

#include "storage/projectfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QJsonDocument>
#include <QtDebug>

#include <cstring>
#include <limits>

#include "model/image.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tileset.h"

namespace ProjectFile {

QString invalidProjectFile()
{
    return QCoreApplication::translate("ProjectFile", "Invalid project file");
}

namespace {

// Decodes a tile strip, checking the size the header announces before any
// pixel is allocated; null when it is not 8 x (8 x count) and 8-bit indexed.
QImage decodeTileStrip(const QByteArray& bytes, int count)
{
    const QSize expected(TileSet::TileSize, TileSet::TileSize * count);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer); // the data names its own format
    const QSize announced = reader.size();
    if (announced.isValid() && announced != expected)
        return QImage();
    QImage strip = reader.read();
    if (strip.isNull() || strip.size() != expected || strip.format() != QImage::Format_Indexed8)
        return QImage();
    return strip;
}

// Decodes PNG bytes, taking the pixels from the load's allowance as the
// header announces them, before any pixel is allocated. Null when the data
// does not decode or the picture is larger than what is left.
QImage decodePngWithin(const QByteArray& bytes, LoadBudget* budget)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QSize announced = reader.size();
    if (!announced.isValid()
        || !LoadBudget::take(budget->pixels, qint64(announced.width()) * announced.height())) {
        if (announced.isValid())
            qWarning("A picture of %d x %d pixels is more than one load may decode", announced.width(),
                     announced.height());
        return QImage();
    }
    const QImage image = reader.read();
    if (image.size() != announced)
        return QImage();
    return image;
}

// The play area; a rectangle whose edges lie outside the int range (only a
// damaged file has one) is replaced by the default.
QRect playAreaFromJson(const QJsonObject& object)
{
    const int x = intFromJson(object.value("x"), 0);
    const int y = intFromJson(object.value("y"), 0);
    const int width = intFromJson(object.value("width"), 320);
    const int height = intFromJson(object.value("height"), 256);
    const auto representable = [](int start, int length) {
        const qint64 end = qint64(start) + length - 1;
        return length > std::numeric_limits<int>::min() && end >= std::numeric_limits<int>::min()
            && end <= std::numeric_limits<int>::max();
    };
    if (!representable(x, width) || !representable(y, height)) {
        qWarning("Play area %d, %d of %d x %d cannot be held; the default is used", x, y, width, height);
        return QRect(0, 0, 320, 256);
    }
    // Built from its corners: QRect's own x + width - 1 may overflow on the way.
    return QRect(QPoint(x, y), QPoint(int(qint64(x) + width - 1), int(qint64(y) + height - 1)));
}

} // namespace

void paletteFromJson(Project* project, const QJsonObject& object)
{
    auto* palette = new Palette(project);
    palette->setId(uuidOrNew(object.value("id")));
    palette->setName(stringFromJson(object.value("name")));
    palette->setTransparencyIndex(intFromJson(object.value("transparency_index"), -1));
    Palette::Entries entries {};
    const QJsonArray colours = arrayFromJson(object.value("colours"));
    for (int i = 0; i < Palette::EntryCount && i < colours.size(); ++i)
        entries[size_t(i)] = ushort(intFromJson(colours.at(i), 0) & 0xFFFF);
    palette->setEntries(entries);
    project->addPalette(palette);
}

bool tileSetFromJson(Project* project, const QJsonObject& object, const EntryReader& read, QString* error,
                     LoadBudget* budget)
{
    LoadBudget ownBudget;
    if (!budget)
        budget = &ownBudget;

    const int count = intFromJson(object.value("count"), TileSet::DefaultTileCount);
    const QUuid id = uuidOrNew(object.value("id"));
    const QString name = stringFromJson(object.value("name"));
    // Checked before the tiles are made: the count comes from the file.
    if (count > MaxTiles) {
        qWarning("Tile set \"%s\": %d tiles cannot be loaded", qPrintable(name), count);
        *error = QCoreApplication::translate("ProjectFile", "Error setting tile set anim - %1").arg(name);
        return false;
    }
    // A second tile set with this id would read and decode its entry again,
    // only to be dropped from the table.
    if (project->tileSets().contains(id)) {
        qWarning("Tile set \"%s\": its id is already taken", qPrintable(name));
        *error = invalidProjectFile();
        return false;
    }
    if (!LoadBudget::take(budget->tiles, qMax(count, 0))) {
        qWarning("Tile set \"%s\": more tiles than one load may hold", qPrintable(name));
        *error = invalidProjectFile();
        return false;
    }

    auto* tileSet = new TileSet(count, project);
    tileSet->setId(id);
    tileSet->setName(name);
    tileSet->setHiRes(boolFromJson(object.value("hires"), false));

    const QList<Tile*>& tiles = tileSet->tiles();
    const QJsonArray offsets = arrayFromJson(object.value("offsets"));
    for (int i = 0; i < tiles.size() && i < offsets.size(); ++i)
        tiles[i]->setPaletteOffset(intFromJson(offsets.at(i), 0));
    const QJsonArray tileObjects = arrayFromJson(object.value("tiles"));
    for (int i = 0; i < tiles.size() && i < tileObjects.size(); ++i) {
        const QJsonObject tileObject = objectFromJson(tileObjects.at(i));
        tiles[i]->setPaletteOffset(intFromJson(tileObject.value("offset"), 0));
        tiles[i]->setAttributes(intFromJson(tileObject.value("attributes"), 0));
        tiles[i]->setValue(intFromJson(tileObject.value("value"), 0));
    }

    const QString entryName = tileSetEntryName(tileSet->id());
    const QByteArray bytes = read(entryName);
    // A tile set that lost its last tile is stored with an empty strip.
    const bool emptyTileSet = count == 0 && bytes.isEmpty();
    if (!emptyTileSet) {
        if (bytes.isEmpty()) {
            *error = QCoreApplication::translate("ProjectFile",
                                                 "Failed to load tile set tileImage \"%1\" from project file")
                         .arg(entryName);
            return false;
        }
        const QImage strip = count > 0 ? decodeTileStrip(bytes, count) : QImage();
        if (strip.isNull()) {
            *error = QCoreApplication::translate("ProjectFile", "Error setting tile set anim - %1")
                         .arg(tileSet->name());
            return false;
        }
        const QList<QRgb> table = strip.colorTable();
        for (int t = 0; t < tiles.size(); ++t) {
            QImage image(TileSet::TileSize, TileSet::TileSize, QImage::Format_Indexed8);
            for (int r = 0; r < TileSet::TileSize; ++r)
                std::memcpy(image.scanLine(r), strip.constScanLine(t * TileSet::TileSize + r),
                            TileSet::TileSize);
            image.setColorTable(table);
            tiles[t]->setImage(image);
        }
    }

    tileSet->setPalette(project->palette(uuidOrNew(object.value("palette"))));
    // The list of tile sets is announced once, when all of them are in.
    project->insertTileSet(tileSet);
    return true;
}

bool imageFromJson(Project* project, const QJsonObject& object, const EntryReader& read, QString* error,
                   LoadBudget* budget)
{
    LoadBudget ownBudget;
    if (!budget)
        budget = &ownBudget;

    int mode = intFromJson(object.value("type"), int(Quorvane::Layer2_256x192));
    if (mode < Quorvane::Layer2_256x192 || mode > Quorvane::LoRes_128x96) {
        qWarning("Image: unknown mode %d read as 256 x 192", mode);
        mode = Quorvane::Layer2_256x192;
    }
    const QUuid id = uuidFromJson(object.value("id"));
    // A second image with this id would decode its entry again, only to be
    // dropped from the table.
    if (project->images().contains(id)) {
        qWarning("Image \"%s\": its id is already taken", qPrintable(stringFromJson(object.value("name"))));
        *error = invalidProjectFile();
        return false;
    }
    auto* image = new Image(Quorvane::ImageMode(mode), project);
    image->setId(id);
    image->setName(stringFromJson(object.value("name")));

    // The pixel editors work on one byte a pixel: an image that cannot become
    // 8-bit indexed without loss is refused.
    const QByteArray bytes = read(imageEntryName(image->id()));
    QImage pixels;
    if (bytes.isEmpty() || !toIndexed8(decodePngWithin(bytes, budget), &pixels)) {
        *error
            = QCoreApplication::translate("ProjectFile", "Failed to load tile image %1").arg(image->name());
        return false;
    }

    if (const QPointer<Palette> palette = project->palette(uuidFromJson(object.value("palette"))))
        image->setPalette(palette);
    image->setImage(pixels);
    project->images().insert(image->id(), image);
    return true;
}

namespace {

// The document's object; false when the entry is missing, empty or no JSON
// object.
bool parseDocument(const QByteArray& text, QJsonObject* document)
{
    if (text.isEmpty())
        return false;
    // A document that does not parse is refused rather than read as an empty
    // project, which a later save would write over the recoverable file.
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning("project.json: %s at offset %d", qPrintable(parseError.errorString()), parseError.offset);
        return false;
    }
    if (!json.isObject())
        return false;
    *document = json.object();
    return true;
}

void readProjectSettings(Project* project, const QJsonObject& document)
{
    project->setName(stringFromJson(document.value("name")));
    project->setId(uuidFromJson(document.value("id")));
    const QJsonObject screenSize = objectFromJson(document.value("screen_size"));
    project->setScreenSize(
        QSize(intFromJson(screenSize.value("width"), 320), intFromJson(screenSize.value("height"), 256)));
    project->setPlayArea(playAreaFromJson(objectFromJson(document.value("play_area"))));
}

// The item arrays of the document, each a missing member read as empty.
struct ItemArrays
{
    explicit ItemArrays(const QJsonObject& document)
        : palettes(arrayFromJson(document.value("palettes")))
        , tileSets(arrayFromJson(document.value("tilesets")))
        , maps(arrayFromJson(document.value("maps")))
        , banks(arrayFromJson(document.value("sprites")))
        , images(arrayFromJson(document.value("images")))
        , blockLists(arrayFromJson(document.value("mapObjects")))
    { }

    qint64 count() const
    {
        return palettes.size() + tileSets.size() + maps.size() + banks.size() + images.size()
            + blockLists.size();
    }

    QJsonArray palettes;
    QJsonArray tileSets;
    QJsonArray maps;
    QJsonArray banks;
    QJsonArray images;
    QJsonArray blockLists;
};

// Only the documents of items can be open: entries past the number of items
// are not kept.
void readOpenDocuments(Project* project, const QJsonObject& document, qint64 items)
{
    const QJsonArray openElements = arrayFromJson(document.value("opendocuments"));
    QStringList openDocuments;
    for (qsizetype i = 0; i < openElements.size() && i < items; ++i)
        openDocuments.append(stringFromJson(openElements.at(i)));
    project->setOpenDocuments(openDocuments);
}

bool readPalettes(Project* project, const QJsonArray& palettes, QString* error)
{
    for (const QJsonValue& element : palettes) {
        // Two palettes with one id: the first would stay behind, unlisted.
        const qsizetype before = project->palettes().size();
        paletteFromJson(project, objectFromJson(element));
        if (project->palettes().size() == before) {
            qWarning("Two palettes share an id");
            *error = invalidProjectFile();
            return false;
        }
    }
    return true;
}

// Palettes, tile sets, maps, sprite banks and images, in that order: each
// kind may refer to the ones before it.
bool readItems(Project* project, const ItemArrays& arrays, const EntryReader& read, QString* error,
               LoadBudget* budget)
{
    if (!readPalettes(project, arrays.palettes, error))
        return false;
    for (const QJsonValue& element : arrays.tileSets) {
        if (!tileSetFromJson(project, objectFromJson(element), read, error, budget))
            return false;
    }
    if (!arrays.tileSets.isEmpty())
        project->announceTileSets();
    for (const QJsonValue& element : arrays.maps) {
        if (!mapFromJson(project, objectFromJson(element), read, error, budget))
            return false;
    }
    for (const QJsonValue& element : arrays.banks) {
        if (!spriteBankFromJson(project, objectFromJson(element), read, error, budget))
            return false;
    }
    for (const QJsonValue& element : arrays.images) {
        if (!imageFromJson(project, objectFromJson(element), read, error, budget))
            return false;
    }
    return true;
}

void readScratchImage(Project* project, const EntryReader& read, LoadBudget* budget)
{
    const QByteArray scratchBytes = read(QString::fromLatin1(ScratchEntry));
    if (scratchBytes.isEmpty())
        return;
    const QImage decoded = decodePngWithin(scratchBytes, budget);
    QImage scratch;
    if (toIndexed8(decoded, &scratch))
        project->setScratchImage(scratch);
    else if (!decoded.isNull())
        qWarning("scratch.png cannot be held as an indexed image; the default scratch image is used");
}

// A block list that reads badly never stops a load; one that shares its id,
// or one of its blocks' ids, or that goes past what one load may hold, does.
bool readBlockLists(Project* project, const QJsonArray& blockLists, QString* error, LoadBudget* budget)
{
    for (const QJsonValue& element : blockLists) {
        if (!blocksFromJson(project, objectFromJson(element), budget)) {
            *error = invalidProjectFile();
            return false;
        }
    }
    return true;
}

// Puts the blocks the maps place onto them, once the draw work is known to
// stay within the load's allowance.
bool placeBlocks(Project* project, QString* error, LoadBudget* budget)
{
    QList<QPointer<MapObjects>> lists;
    for (const QPointer<MapObjects>& blockList : project->blockLists())
        lists.append(blockList);
    const Map::BlocksById blocks = Map::blocksById(lists);
    for (const QPointer<Map>& map : project->maps()) {
        if (map && !placementWorkWithin(map, blocks, budget)) {
            qWarning("Map \"%s\": its placements cover more cells than one load may draw",
                     qPrintable(map->name()));
            *error = invalidProjectFile();
            return false;
        }
    }
    for (const QPointer<Map>& map : project->maps()) {
        if (map)
            map->placeAnimations();
    }
    return true;
}

} // namespace

bool unpack(Project* project, const EntryReader& read, QString* error)
{
    QJsonObject document;
    if (!parseDocument(read(QString::fromLatin1(DocumentEntry)), &document)) {
        *error = invalidProjectFile();
        return false;
    }
    if (intFromJson(document.value("formatVersion"), 1) > FormatVersion) {
        *error
            = QCoreApplication::translate("ProjectFile", "Project file is from a newer version of Quorvane");
        return false;
    }
    readProjectSettings(project, document);

    // Counted before anything is made: the arrays come from the file.
    LoadBudget budget;
    const ItemArrays arrays(document);
    const qint64 items = arrays.count();
    if (!LoadBudget::take(budget.items, items)) {
        qWarning("project.json names %lld items, more than one load may make", static_cast<long long>(items));
        *error = invalidProjectFile();
        return false;
    }
    project->setScratchPaletteId(uuidFromJson(document.value("scratchPalette")));
    readOpenDocuments(project, document, items);

    if (!readItems(project, arrays, read, error, &budget))
        return false;
    // A scratch palette the file does not name, or names wrongly, becomes the
    // first palette read.
    project->adoptFirstScratchPalette();
    readScratchImage(project, read, &budget);
    if (!readBlockLists(project, arrays.blockLists, error, &budget))
        return false;
    // The file numbers the placed sprites; the maps name them by key.
    for (const QPointer<Map>& map : project->maps()) {
        if (map)
            map->nameSpritesByKey();
    }
    return placeBlocks(project, error, &budget);
}

} // namespace ProjectFile
