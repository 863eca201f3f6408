#include "storage/projectfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QImageReader>
#include <QJsonDocument>
#include <QtDebug>

#include <algorithm>
#include <cstring>
#include <limits>

#include "model/image.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "storage/jsonshape.h"

namespace ProjectFile {

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces);
}

QString invalidProjectFile()
{
    return QCoreApplication::translate("ProjectFile", "Invalid project file");
}

namespace {

// The id text of a palette reference: empty when the item has none.
QString paletteRef(const QPointer<Palette>& palette)
{
    return palette ? idText(palette->id()) : QString();
}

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

QJsonObject sizeToJson(const QSize& size)
{
    return QJsonObject { { "width", size.width() }, { "height", size.height() } };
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

// An indexed image whose colour table stops short of an index its pixels use
// (one kept from a PNG with a short palette, drawn on since) gets a table of
// 256 entries, the new ones transparent black as Qt shows them: a PNG reader
// turns indices past the stored palette into 0. Any other image is returned
// as it stands, so its entry keeps its bytes.
QImage withTableForEveryIndex(const QImage& image)
{
    const int colours = image.colorCount();
    if (image.format() != QImage::Format_Indexed8 || colours == 0 || colours >= 256)
        return image; // no table is written as grey, whose levels are the indices
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        if (std::any_of(line, line + image.width(), [colours](uchar index) { return index >= colours; })) {
            QImage padded = image;
            QList<QRgb> table = image.colorTable();
            table.resize(256, 0);
            padded.setColorTable(table);
            return padded;
        }
    }
    return image;
}

} // namespace

QString tileSetEntryName(const QUuid& id)
{
    return QStringLiteral("tileset/%1.png").arg(idText(id));
}

QString tileMapEntryName(const QUuid& id)
{
    return QStringLiteral("tilemap/%1").arg(idText(id));
}

QString spriteEntryName(const QUuid& id)
{
    return QStringLiteral("sprite/%1.png").arg(idText(id));
}

QString imageEntryName(const QUuid& id)
{
    return QStringLiteral("images/%1.png").arg(idText(id));
}

QUuid uuidOrNew(const QJsonValue& value)
{
    if (!value.isString())
        return QUuid::createUuid();
    return QUuid::fromString(value.toString());
}

QUuid uuidFromJson(const QJsonValue& value)
{
    if (!value.isString())
        return QUuid();
    return QUuid::fromString(value.toString());
}

int intFromJson(const QJsonValue& value, int defaultValue)
{
    // QJsonValue::toInt already answers the default for anything that is not
    // a whole number within the int range.
    return value.toInt(defaultValue);
}

bool boolFromJson(const QJsonValue& value, bool defaultValue)
{
    return value.isBool() ? value.toBool() : defaultValue;
}

QString stringFromJson(const QJsonValue& value)
{
    return value.isString() ? value.toString() : QString();
}

QJsonObject objectFromJson(const QJsonValue& value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

QJsonArray arrayFromJson(const QJsonValue& value)
{
    return value.isArray() ? value.toArray() : QJsonArray();
}

QByteArray encodePng(const QImage& image, bool* ok)
{
    QByteArray bytes;
    bool saved = false;
    if (!image.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        saved = withTableForEveryIndex(image).save(&buffer, "png");
    }
    if (!saved)
        bytes.clear();
    if (ok)
        *ok = saved;
    return bytes;
}

bool toIndexed8(const QImage& image, QImage* result)
{
    if (image.isNull())
        return false;
    switch (image.format()) {
    case QImage::Format_Indexed8:
        *result = image;
        return true;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: {
        // Qt keeps the indices and the colour table when widening bits.
        QImage converted = image.convertToFormat(QImage::Format_Indexed8);
        if (converted.isNull())
            return false;
        *result = converted;
        return true;
    }
    case QImage::Format_Grayscale8: {
        // A PNG of an indexed image without colour table is a grey image whose
        // levels are the indices.
        QImage converted(image.size(), QImage::Format_Indexed8);
        if (converted.isNull())
            return false;
        QList<QRgb> table;
        table.reserve(256);
        for (int i = 0; i < 256; ++i)
            table.append(qRgb(i, i, i));
        converted.setColorTable(table);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(converted.scanLine(y), image.constScanLine(y), size_t(image.width()));
        *result = converted;
        return true;
    }
    default:
        break;
    }

    // Any other format keeps its look only with a table of every colour it
    // holds; past 256 colours an indexed image would lose some.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull())
        return false;
    QImage converted(argb.size(), QImage::Format_Indexed8);
    if (converted.isNull())
        return false;
    QHash<QRgb, int> indexOf;
    QList<QRgb> table;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* out = converted.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            auto it = indexOf.constFind(in[x]);
            if (it == indexOf.constEnd()) {
                if (table.size() == 256)
                    return false;
                it = indexOf.insert(in[x], int(table.size()));
                table.append(in[x]);
            }
            out[x] = uchar(it.value());
        }
    }
    converted.setColorTable(table);
    *result = converted;
    return true;
}

QImage tileStrip(const TileSet* tileSet)
{
    const int count = tileSet->tileCount();
    if (count <= 0)
        return QImage();
    QImage strip(TileSet::TileSize, TileSet::TileSize * count, QImage::Format_Indexed8);
    if (strip.isNull())
        return strip;
    strip.fill(0);

    QList<QRgb> table(256, 0);
    if (const QPointer<Palette> palette = tileSet->palette()) {
        const QList<QColor> colours = palette->colours();
        for (int i = 0; i < 256 && i < colours.size(); ++i)
            table[i] = colours[i].rgb(); // opaque, also at the transparency index
    }
    strip.setColorTable(table);

    for (int t = 0; t < count; ++t) {
        const Tile* tile = tileSet->tiles().at(t);
        const QImage* image = tile ? tile->image() : nullptr;
        if (!image || image->format() != QImage::Format_Indexed8)
            continue;
        const int rows = qMin(TileSet::TileSize, image->height());
        const int bytes = qMin(TileSet::TileSize, image->width());
        for (int r = 0; r < rows; ++r)
            std::memcpy(strip.scanLine(t * TileSet::TileSize + r), image->constScanLine(r), size_t(bytes));
    }
    return strip;
}

QJsonObject paletteToJson(const Palette* palette)
{
    QJsonArray colours;
    for (const ushort word : palette->entries())
        colours.append(int(word));
    return QJsonObject {
        { "id", idText(palette->id()) },
        { "name", palette->name() },
        { "transparency_index", palette->transparencyIndex() },
        { "colours", colours },
    };
}

QJsonObject tileSetToJson(const TileSet* tileSet)
{
    static const JsonShape tileShape { QLatin1StringView("offset"), QLatin1StringView("attributes"),
                                       QLatin1StringView("value") };
    QJsonArray offsets;
    QJsonArray tiles;
    for (const Tile* tile : tileSet->tiles()) {
        offsets.append(tile->paletteOffset());
        tiles.append(tileShape.make({ tile->paletteOffset(), tile->attributes(), tile->value() }));
    }
    return QJsonObject {
        { "id", idText(tileSet->id()) },
        { "name", tileSet->name() },
        { "hires", tileSet->hiRes() },
        { "palette", paletteRef(tileSet->palette()) },
        { "count", tileSet->tileCount() },
        { "offsets", offsets },
        { "tiles", tiles },
    };
}

QJsonObject imageToJson(const Image* image)
{
    return QJsonObject {
        { "id", idText(image->id()) },
        { "name", image->name() },
        { "palette", paletteRef(image->palette()) },
        { "type", int(image->mode()) },
    };
}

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

QJsonObject projectToJsonObject(const Project* project, bool withOpenDocuments)
{
    QJsonObject document;
    document.insert("formatVersion", FormatVersion);
    document.insert("id", idText(project->id()));
    document.insert("name", project->name());
    document.insert("screen_size", sizeToJson(project->screenSize()));
    const QRect playArea = project->playArea();
    document.insert("play_area",
                    QJsonObject { { "x", playArea.left() },
                                  { "y", playArea.top() },
                                  { "width", playArea.width() },
                                  { "height", playArea.height() } });
    document.insert("scratchPalette", idText(project->scratchPaletteId()));
    if (withOpenDocuments)
        document.insert("opendocuments", QJsonArray::fromStringList(project->openDocuments()));

    QJsonArray palettes;
    for (const QPointer<Palette>& palette : project->palettes()) {
        if (palette)
            palettes.append(paletteToJson(palette));
    }
    QJsonArray tileSets;
    for (const QPointer<TileSet>& tileSet : project->tileSets()) {
        if (tileSet)
            tileSets.append(tileSetToJson(tileSet));
    }
    QJsonArray maps;
    for (const QPointer<Map>& map : project->maps()) {
        if (map)
            maps.append(mapToJson(map));
    }
    QJsonArray blockLists;
    for (const QPointer<MapObjects>& blockList : project->blockLists()) {
        if (blockList)
            blockLists.append(blocksToJson(blockList));
    }
    QJsonArray banks;
    for (const QPointer<SpriteBank>& bank : project->spriteBanks()) {
        if (bank)
            banks.append(spriteBankToJson(bank));
    }
    QJsonArray images;
    for (const QPointer<Image>& image : project->images()) {
        if (image)
            images.append(imageToJson(image));
    }
    document.insert("palettes", palettes);
    document.insert("tilesets", tileSets);
    document.insert("maps", maps);
    document.insert("mapObjects", blockLists);
    document.insert("sprites", banks);
    document.insert("images", images);
    return document;
}

QByteArray projectToJson(const Project* project, bool withOpenDocuments)
{
    return documentBytes(projectToJsonObject(project, withOpenDocuments));
}

QByteArray documentBytes(const QJsonObject& document)
{
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

QByteArray MapCells::bytes() const
{
    return TileMap::cellData(rows, width, tileSetId, QRect(0, 0, width, height));
}

bool MapCells::sameCells(const MapCells& other) const
{
    return width == other.width && height == other.height && tileSetId == other.tileSetId
        && rows == other.rows;
}

UnencodedEntries unencodedEntries(const Project* project, bool withOpenDocuments)
{
    UnencodedEntries entries;
    entries.document = projectToJsonObject(project, withOpenDocuments);
    for (const QPointer<TileSet>& tileSet : project->tileSets()) {
        if (!tileSet)
            continue;
        const QString name = tileSetEntryName(tileSet->id());
        if (tileSet->tileCount() == 0)
            entries.bytes.insert(name, QByteArray()); // the one legal empty image entry
        else
            entries.images.insert(name, tileStrip(tileSet));
    }
    for (const QPointer<Map>& map : project->maps()) {
        if (!map)
            continue;
        const TileMap* layer = map->tileMap();
        if (!layer) {
            entries.bytes.insert(tileMapEntryName(map->id()), QByteArray());
            continue;
        }
        const TileSet* tileSet = layer->tileSet();
        entries.cells.insert(tileMapEntryName(map->id()),
                             MapCells { layer->tiles(), layer->width(), layer->height(),
                                        tileSet ? tileSet->id() : QUuid() });
    }
    for (const QPointer<SpriteBank>& bank : project->spriteBanks()) {
        if (bank)
            entries.images.insert(spriteEntryName(bank->id()), bank->sheet());
    }
    for (const QPointer<Image>& image : project->images()) {
        if (image)
            entries.images.insert(imageEntryName(image->id()), image->image());
    }
    entries.images.insert(QString::fromLatin1(ScratchEntry), project->scratchImage());
    return entries;
}

Entries pack(const Project* project, bool withOpenDocuments, bool* ok, QString* failedEntry)
{
    const UnencodedEntries unencoded = unencodedEntries(project, withOpenDocuments);
    Entries entries = unencoded.bytes;
    for (auto it = unencoded.cells.cbegin(); it != unencoded.cells.cend(); ++it)
        entries.insert(it.key(), it.value().bytes());
    entries.insert(QString::fromLatin1(DocumentEntry), documentBytes(unencoded.document));
    // Entries that a save must not write as they are: images that could not
    // be encoded, maps too large to be read back.
    QStringList failed;
    for (auto it = unencoded.images.cbegin(); it != unencoded.images.cend(); ++it) {
        bool encoded = false;
        entries.insert(it.key(), encodePng(it.value(), &encoded));
        if (!encoded)
            failed.append(it.key());
    }
    // A map larger than loading accepts would make the saved project
    // impossible to open again: report it instead.
    for (const QPointer<Map>& map : project->maps()) {
        const TileMap* layer = map ? map->tileMap() : nullptr;
        if (layer
            && (layer->width() > Map::MaxSide || layer->height() > Map::MaxSide
                || qint64(layer->width()) * layer->height() > Map::MaxCells))
            failed.append(tileMapEntryName(map->id()));
    }

    std::sort(failed.begin(), failed.end());
    // A project past what one load may hold would save and never open again.
    const QString pastBounds = entryPastLoadBounds(project);
    if (!pastBounds.isEmpty() && !failed.contains(pastBounds))
        failed.prepend(pastBounds);
    if (ok)
        *ok = failed.isEmpty();
    if (failedEntry)
        *failedEntry = failed.value(0);
    return entries;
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

// A scratch palette the file does not name, or names wrongly, becomes the
// first palette read.
void chooseScratchPalette(Project* project)
{
    if (project->scratchPalette())
        return;
    for (const QPointer<Palette>& palette : project->palettes()) {
        if (palette) {
            project->setScratchPaletteId(palette->id());
            return;
        }
    }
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
            map->placeAnimations(blocks);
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
    chooseScratchPalette(project);
    readScratchImage(project, read, &budget);
    if (!readBlockLists(project, arrays.blockLists, error, &budget))
        return false;
    return placeBlocks(project, error, &budget);
}

} // namespace ProjectFile
