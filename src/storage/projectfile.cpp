// Writing a project into its entries, with the entry names, the JSON value
// readers and the image conversions that reading shares.

#include "storage/projectfile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QHash>
#include <QJsonDocument>

#include <algorithm>
#include <cstring>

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
#include "storage/pngentrycache.h"

namespace ProjectFile {

// Entry names and references in the document both use this one spelling, braces included, so an
// item and its entry can be matched by text. Another format would no longer match the names in
// saved projects.
QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces);
}

namespace {

// The id text of a palette reference: empty when the item has none.
QString paletteRef(const QPointer<Palette>& palette)
{
    // The weak pointer is empty once the palette is destroyed, so a deleted palette is saved as no
    // reference rather than as a stale id.
    return palette ? idText(palette->id()) : QString();
}

// Shared by projectToJsonObject and pack, so that the list gets the same key and form whichever of
// them adds it.
void insertOpenDocuments(QJsonObject* document, const Project* project)
{
    document->insert("opendocuments", QJsonArray::fromStringList(project->openDocuments()));
}

QJsonObject sizeToJson(const QSize& size)
{
    return QJsonObject { { "width", size.width() }, { "height", size.height() } };
}

// An indexed image whose colour table stops short of an index its pixels use
// (one kept from a PNG with a short palette, drawn on since) gets a table of
// 256 entries, the new ones transparent black as Qt shows them: a PNG reader
// turns indices past the stored palette into 0. Any other image is returned
// as it stands, so its entry keeps its bytes.
QImage withTableForEveryIndex(const QImage& image)
{
    const int colours = image.colorCount();
    // A table of 256 already covers whatever a one-byte index can hold, so the pixel scan is
    // skipped.
    if (image.format() != QImage::Format_Indexed8 || colours == 0 || colours >= 256)
        return image; // no table is written as grey, whose levels are the indices
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        // Only width bytes are tested, because the padding at the end of a row is not pixels. With
        // 16 colours, an index of 20 is found here and the table grows to 256, entries 16 to 255
        // being 0.
        if (std::any_of(line, line + image.width(), [colours](uchar index) { return index >= colours; })) {
            // Changing the copy's table detaches it, so the image in the project keeps its short
            // table.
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

// No ".png" here: this entry holds the cell bytes from MapCells::bytes, not an image.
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

// Only a value that is not a string gets a fresh id. A string that is no valid id gives the null
// id, as in uuidFromJson.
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

// No conversion takes place: the number 1 or the text "true" gives the default.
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

// Gives empty bytes and sets ok to false for a null image or a failed save. ok may be null, but
// then a failure shows only in the empty result.
QByteArray encodePng(const QImage& image, bool* ok)
{
    QByteArray bytes;
    bool saved = false;
    if (!image.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        saved = withTableForEveryIndex(image).save(&buffer, "png");
    }
    // A save that fails midway may have left part of a PNG in the buffer, and a caller must not
    // take it for an entry.
    if (!saved)
        bytes.clear();
    if (ok)
        *ok = saved;
    return bytes;
}

// Compares row by row over the bytes that hold pixels, since the padding after them is undefined.
// A one-bit image 10 pixels wide needs (10 + 7) / 8 = 2 bytes a row, of which 6 bits are unused.
// Those bits can make equal images look different, which costs the callers an encoding but never
// makes different images look equal.
bool samePixels(const QImage& a, const QImage& b)
{
    if (a.format() != b.format() || a.size() != b.size())
        return false;
    // Unused bits of a row's last byte may differ.
    const size_t rowBytes = (size_t(a.width()) * size_t(a.depth()) + 7) / 8;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0)
            return false;
    }
    return true;
}

// True means the encoder would be given the same input, so kept PNG bytes can be reused. False
// does not prove that the PNGs differ. Anything that affects the encoded file has to be compared
// here, or a changed image would be saved with its old bytes. The pixels come last because they
// cost the most.
bool storesAlike(const QImage& a, const QImage& b)
{
    if (a.offset() != b.offset() || a.dotsPerMeterX() != b.dotsPerMeterX()
        || a.dotsPerMeterY() != b.dotsPerMeterY() || a.colorSpace() != b.colorSpace()
        || a.colorTable() != b.colorTable() || a.textKeys() != b.textKeys())
        return false;
    // The key lists are already known to be equal, so only the texts remain to be compared.
    for (const QString& key : a.textKeys()) {
        if (a.text(key) != b.text(key))
            return false;
    }
    return samePixels(a, b);
}

// Turns an image into an indexed one without losing a colour, or returns false. The result is
// written only on success, so a caller's image survives a failure unchanged.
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
        // A null image here means that the conversion failed, for instance for want of memory.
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
        // Entry i is the grey of level i, so the pixel bytes can be copied unchanged and both the
        // index and the look are kept.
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
    // Indices are given out in order of first appearance, by rows from the top: pixels red, blue,
    // red become 0, 1, 0 with the table red, blue. The hash and the table grow together, so the
    // table's size is the next free index.
    QHash<QRgb, int> indexOf;
    QList<QRgb> table;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* out = converted.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            auto it = indexOf.constFind(in[x]);
            if (it == indexOf.constEnd()) {
                // The 257th colour has no index left in a byte. The image is refused rather than
                // matched to a near colour.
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

// Stacks the tiles in one column, tile t starting at row t * TileSize. Returns a null image when
// there are no tiles, which unencodedEntries handles before calling, or when the strip cannot be
// allocated, which pack then reports as an entry that failed to encode.
QImage tileStrip(const TileSet* tileSet)
{
    const int count = tileSet->tileCount();
    if (count <= 0)
        return QImage();
    QImage strip(TileSet::TileSize, TileSet::TileSize * count, QImage::Format_Indexed8);
    if (strip.isNull())
        return strip;
    // A new QImage holds undefined pixels. Tiles that are skipped or smaller than TileSize leave
    // theirs at index 0, and without this the same project could save different bytes.
    strip.fill(0);

    // Always 256 entries, so an index beyond the palette still has an entry and
    // withTableForEveryIndex leaves the strip alone. Without a palette they all stay transparent
    // black.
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
        // A skipped tile still takes up its place in the strip, so the tiles after it keep their
        // positions.
        if (!image || image->format() != QImage::Format_Indexed8)
            continue;
        // Clipped to one tile: a taller image would run into the next tile's rows, or past the end
        // of the strip at the last one.
        const int rows = qMin(TileSet::TileSize, image->height());
        const int bytes = qMin(TileSet::TileSize, image->width());
        for (int r = 0; r < rows; ++r)
            std::memcpy(strip.scanLine(t * TileSet::TileSize + r), image->constScanLine(r), size_t(bytes));
    }
    return strip;
}

// Saves the palette's own words rather than its QColor values, so no colour conversion can alter
// them on the way to the file.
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
    // Built once, on the first call, and reused for all tiles. The values passed to make must
    // follow this key order: swapping two of them still compiles and saves them under each other's
    // keys.
    static const JsonShape tileShape { QLatin1StringView("offset"), QLatin1StringView("attributes"),
                                       QLatin1StringView("value") };
    QJsonArray offsets;
    QJsonArray tiles;
    for (const Tile* tile : tileSet->tiles()) {
        // The same offset is written twice, in this list and in the tile's own object, both in
        // tile order.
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

// The mode is saved as its number, so renumbering the enumerators would change the meaning of
// saved projects. The pixels are not here; they go into the entry named by imageEntryName.
QJsonObject imageToJson(const Image* image)
{
    return QJsonObject {
        { "id", idText(image->id()) },
        { "name", image->name() },
        { "palette", paletteRef(image->palette()) },
        { "type", int(image->mode()) },
    };
}

// Builds the document without pixels or map cells, which unencodedEntries collects separately.
// Without withOpenDocuments the "opendocuments" key is left out altogether rather than written
// empty.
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
        insertOpenDocuments(&document, project);

    QJsonArray palettes;
    // A weak pointer to a deleted item is null and is skipped, here and in the loops below.
    // unencodedEntries skips the same ones, so the document and the entries list the same items.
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

// The text that a save writes is also what ProjectContent compares when two documents differ as
// objects, so both must go through this function.
QByteArray documentBytes(const QJsonObject& document)
{
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

// Makes the bytes on demand from the kept cells, over the whole map, so that taking a snapshot
// costs no encoding.
QByteArray MapCells::bytes() const
{
    return TileMap::cellData(rows, numbers, width, tileSetId, QRect(0, 0, width, height));
}

// A quick test that avoids writing bytes. False only means that the cells or numbers differ;
// ProjectContent then compares bytes() to decide.
bool MapCells::sameCells(const MapCells& other) const
{
    if (width != other.width || height != other.height || tileSetId != other.tileSetId
        || rows.size() != other.rows.size())
        return false;
    // Equal cells may show other numbers (a tile moved since): the numbers
    // are what the entry holds.
    if (numbers.constData() != other.numbers.constData() && numbers != other.numbers)
        return false;
    for (qsizetype y = 0; y < rows.size(); ++y) {
        const QList<TileMap::TileData>& row = rows.at(y);
        const QList<TileMap::TileData>& theirs = other.rows.at(y);
        // After an edit to one row of a shared map, the other rows still share their data and pass
        // here, so only the changed row is compared cell by cell.
        if (row.constData() == theirs.constData() && row.size() == theirs.size())
            continue;
        if (row.size() != theirs.size()
            || !std::equal(row.cbegin(), row.cend(), theirs.cbegin()))
            return false;
    }
    return true;
}

// Sorts the entries by the work still to be done: bytes are final, images wait for the PNG encoder
// and cells for MapCells::bytes. An entry goes into just one of the three, and pack brings them
// together again.
UnencodedEntries unencodedEntries(const Project* project, bool withOpenDocuments)
{
    UnencodedEntries entries;
    entries.document = projectToJsonObject(project, withOpenDocuments);
    for (const QPointer<TileSet>& tileSet : project->tileSets()) {
        if (!tileSet)
            continue;
        const QString name = tileSetEntryName(tileSet->id());
        // Must not go through the images: tileStrip would give a null image, encodePng would fail
        // on it, and pack would report a project with an empty tile set as impossible to save.
        if (tileSet->tileCount() == 0)
            entries.bytes.insert(name, QByteArray()); // the one legal empty image entry
        else
            entries.images.insert(name, tileStrip(tileSet));
    }
    for (const QPointer<Map>& map : project->maps()) {
        if (!map)
            continue;
        const TileMap* layer = map->tileMap();
        // A map without a layer still gets an entry, an empty one.
        if (!layer) {
            entries.bytes.insert(tileMapEntryName(map->id()), QByteArray());
            continue;
        }
        const TileSet* tileSet = layer->tileSet();
        // A layer without a tile set is marked by the null id. The id is stored by value, so the
        // snapshot does not depend on the tile set staying alive.
        entries.cells.insert(tileMapEntryName(map->id()),
                             MapCells { layer->tiles(), layer->numbers(), layer->width(), layer->height(),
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
    // Added whatever it holds, so a null scratch image makes pack report this entry as failed.
    entries.images.insert(QString::fromLatin1(ScratchEntry), project->scratchImage());
    return entries;
}

Entries pack(const Project* project, bool withOpenDocuments, bool* ok, QString* failedEntry)
{
    // Takes the entries without the open-document list because the call below adds it itself when
    // asked to.
    return pack(project, unencodedEntries(project, false), withOpenDocuments, ok, failedEntry);
}

// Turns a snapshot into the final entries. The project is still read for the open documents, the
// map sizes and the load bounds, so it has to be the one the snapshot was taken from. The entries
// are returned even after a failure, so the caller must look at ok before writing them.
Entries pack(const Project* project, const UnencodedEntries& unencoded, bool withOpenDocuments, bool* ok,
             QString* failedEntry, PngEntryCache* cache)
{
    Entries entries = unencoded.bytes;
    for (auto it = unencoded.cells.cbegin(); it != unencoded.cells.cend(); ++it)
        entries.insert(it.key(), it.value().bytes());
    // The object's keys stay sorted, so the list added afterwards is written
    // where projectToJsonObject would have put it.
    QJsonObject document = unencoded.document;
    if (withOpenDocuments)
        insertOpenDocuments(&document, project);
    entries.insert(QString::fromLatin1(DocumentEntry), documentBytes(document));
    // Entries that a save must not write as they are: images that could not
    // be encoded, maps too large to be read back.
    QStringList failed;
    for (auto it = unencoded.images.cbegin(); it != unencoded.images.cend(); ++it) {
        bool encoded = false;
        // A failed image is still inserted, with empty bytes, and the loop goes on, so the
        // remaining images are encoded too.
        entries.insert(it.key(),
                       cache ? cache->encode(it.key(), it.value(), &encoded)
                             : encodePng(it.value(), &encoded));
        if (!encoded)
            failed.append(it.key());
    }
    // Only after the loop, when the images of this save have been asked for; earlier it would drop
    // entries still in use. The image of a sprite bank removed since the last save was not asked
    // for and is let go here.
    if (cache)
        cache->dropUnused();
    // A map larger than loading accepts would make the saved project
    // impossible to open again: report it instead.
    for (const QPointer<Map>& map : project->maps()) {
        const TileMap* layer = map ? map->tileMap() : nullptr;
        // Two sides within MaxSide can still have too many cells together. The product is taken in
        // 64 bits because sides of 50000 would give 2500000000, more than an int holds.
        if (layer
            && (layer->width() > Map::MaxSide || layer->height() > Map::MaxSide
                || qint64(layer->width()) * layer->height() > Map::MaxCells))
            failed.append(tileMapEntryName(map->id()));
    }

    // Makes the reported entry the first by name, whether an image or a map failed, instead of
    // depending on the order of the checks above.
    std::sort(failed.begin(), failed.end());
    // A project past what one load may hold would save and never open again.
    const QString pastBounds = entryPastLoadBounds(project);
    // Put in front after sorting, so that this entry is the one reported. If it has already failed
    // above, it keeps its sorted place and is not listed twice.
    if (!pastBounds.isEmpty() && !failed.contains(pastBounds))
        failed.prepend(pastBounds);
    if (ok)
        *ok = failed.isEmpty();
    if (failedEntry)
        *failedEntry = failed.value(0);
    return entries;
}

} // namespace ProjectFile
