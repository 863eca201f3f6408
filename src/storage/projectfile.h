#pragma once

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QUuid>

#include <functional>

#include "model/map.h"

class Animation;
class Image;
class Map;
class MapObjects;
class Palette;
class PngEntryCache;
class Project;
class SpriteBank;
class TileSet;

// The project file without the archive: a whole project turned into named
// entries ("project.json" plus one PNG or binary entry per tile set, map,
// sprite bank and image, and the scratch image), and read back from entries
// fetched by name. The zip archive and the project store sit on top of this.
namespace ProjectFile {

// Entry name to entry bytes, iterated in key order (the order of the
// archive).
using Entries = QMap<QString, QByteArray>;
// Bytes of an entry by name; empty when the entry is missing or unreadable.
using EntryReader = std::function<QByteArray(const QString&)>;

inline constexpr char DocumentEntry[] = "project.json";
inline constexpr char ScratchEntry[] = "scratch.png";

// The version written into every document; a newer one is refused.
inline constexpr int FormatVersion = 2;

// Bounds on what a damaged document may make a load allocate.
inline constexpr int MaxTiles = 65536; // tiles of one tile set
inline constexpr int MaxAnimationSide = 64; // width or height of an animation, in cells
inline constexpr qint64 MaxAnimationCellsPerLoad = 4194304; // cells of all frames of one load
inline constexpr qint64 MaxAnimationFramesPerLoad = 262144; // frames of one load

// Bounds on what one load may make in all, however many items the document
// names: a small file must not make a load take gigabytes or minutes.
inline constexpr qint64 MaxItemsPerLoad = 16384; // palettes, tile sets, maps, block lists, banks, images
inline constexpr qint64 MaxTilesPerLoad = 2 * qint64(MaxTiles); // tiles of all tile sets
inline constexpr qint64 MaxMapCellsPerLoad = 4 * qint64(Map::MaxCells); // cells of all maps
inline constexpr qint64 MaxPixelsPerLoad = qint64(64) * 1024 * 1024; // sheets, images, scratch image
inline constexpr qint64 MaxAnimationsPerLoad = 65536; // blocks and sprite animations
inline constexpr qint64 MaxPlacementsPerLoad = 262144; // placed block animations of all maps
inline constexpr qint64 MaxPlacementCellsPerLoad = 4 * MaxMapCellsPerLoad; // cells they clear and draw
inline constexpr qint64 MaxPlacedSpritesPerLoad = 262144; // placed sprites of all maps

// What is left of the allowances while one load runs; shared by every item
// of that load.
struct LoadBudget
{
    qint64 cells = MaxAnimationCellsPerLoad;
    qint64 frames = MaxAnimationFramesPerLoad;
    qint64 items = MaxItemsPerLoad;
    qint64 tiles = MaxTilesPerLoad;
    qint64 mapCells = MaxMapCellsPerLoad;
    qint64 pixels = MaxPixelsPerLoad;
    qint64 animations = MaxAnimationsPerLoad;
    qint64 placements = MaxPlacementsPerLoad;
    qint64 placementCells = MaxPlacementCellsPerLoad;
    qint64 placedSprites = MaxPlacedSpritesPerLoad;

    // Takes amount from one allowance; false, taking nothing, when it is
    // more than is left.
    static bool take(qint64& allowance, qint64 amount)
    {
        if (amount < 0 || amount > allowance)
            return false;
        allowance -= amount;
        return true;
    }
};

// An id as the document and the entry names write it: with braces and
// lower-case digits.
QString idText(const QUuid& id);
// The error text of a project file that cannot be read.
QString invalidProjectFile();

// The cells that laying a map's placements into its layers clears and draws
// (only what lies on the map), taken from the budget; false when they are
// more than is left.
bool placementWorkWithin(const Map* map, const Map::BlocksById& blocks, LoadBudget* budget);
// The entry of the first item a load of the project would refuse for going
// past what one load may hold ("project.json" for what only the document
// holds), or an empty text when it all fits.
QString entryPastLoadBounds(const Project* project);

// Entry names; the id is written with braces and lower-case digits.
QString tileSetEntryName(const QUuid& id); // "tileset/%1.png"
QString tileMapEntryName(const QUuid& id); // "tilemap/%1"
QString spriteEntryName(const QUuid& id); // "sprite/%1.png"
QString imageEntryName(const QUuid& id); // "images/%1.png"

// The id of a string value; missing or not a string gives a fresh id, a
// string that is no id the null id.
QUuid uuidOrNew(const QJsonValue& value);
// The id of a string value; anything else gives the null id.
QUuid uuidFromJson(const QJsonValue& value);

// Reading members: a missing member or one of another JSON type gives the
// default; numbers must be whole and within the int range.
int intFromJson(const QJsonValue& value, int defaultValue);
bool boolFromJson(const QJsonValue& value, bool defaultValue);
QString stringFromJson(const QJsonValue& value);
QJsonObject objectFromJson(const QJsonValue& value);
QJsonArray arrayFromJson(const QJsonValue& value);

// PNG bytes of an image, or empty when it cannot be encoded (a null image).
// An indexed image whose colour table does not reach every index it uses is
// stored with the table filled up to 256 entries (transparent black), so that
// reading it back keeps those pixels.
QByteArray encodePng(const QImage& image, bool* ok = nullptr);
// Converts an image to 8-bit indexed without changing what any pixel means:
// indexed formats keep their indices and colour table, 8-bit grey (what a
// table-less indexed image becomes in a PNG) takes the grey level as the
// index, other formats keep their colours when they hold at most 256 of them.
// False (and the result untouched) when that is not possible.
bool toIndexed8(const QImage& image, QImage* result);
// Whether two images of one format and size hold the same pixels, the
// padding at the end of each row aside; colour tables are not compared.
bool samePixels(const QImage& a, const QImage& b);
// Whether the PNG writer writes the two alike, told without encoding them:
// the same format, size, offset, resolution, colour space, colour table,
// text and pixel bytes (the unused bits of a row's last byte included).
bool storesAlike(const QImage& a, const QImage& b);

// The pixels of a tile set as one 8-bit indexed image, 8 pixels wide and 8
// rows a tile, coloured by the tile set's palette (opaque) or transparent
// black without one. Null for a tile set without tiles.
QImage tileStrip(const TileSet* tileSet);

// The cell entry of a map before it is written: the layer's cells, shared
// with it (an edit made later copies only the rows it writes), and what
// else the stream holds.
struct MapCells
{
    TileMap::Rows rows;
    // The numbers the cells showed (TileMap::numbers).
    QList<qint32> numbers;
    int width = 0;
    int height = 0;
    QUuid tileSetId;

    // The entry's bytes, those of the layer's cellData of its whole rect.
    QByteArray bytes() const;
    // The same cells of the same layer shape; unequal ones may still write
    // equal bytes (a hidden row longer than the width, say).
    bool sameCells(const MapCells& other) const;
};

// The entries of pack before any image, map or the document is encoded: the
// empty entry of a tile set without tiles and of a map without a layer as
// bytes, the document as its JSON object (the text of "project.json" is
// documentBytes of it), and apart the image of every PNG entry and the cells
// of every map entry (shared with the project, so taking them copies no
// pixels but the tile strips, and no cells).
struct UnencodedEntries
{
    QJsonObject document;
    Entries bytes;
    QMap<QString, QImage> images;
    QMap<QString, MapCells> cells;
};
UnencodedEntries unencodedEntries(const Project* project, bool withOpenDocuments);

// Every entry of the project. withOpenDocuments puts the open-document list
// into "project.json" (saving); without it the entries are the project's
// content (what ProjectContent compares). A PNG entry that cannot be encoded is stored empty and makes
// ok false, with the first such entry name (in key order) in failedEntry; the
// empty strip of a tile set without tiles is a legal empty entry.
Entries pack(const Project* project, bool withOpenDocuments, bool* ok = nullptr,
             QString* failedEntry = nullptr);
// The same from the project's entries already taken without the open-document
// list (which withOpenDocuments adds to the document), so that a save keeps
// them as its content. The images are encoded through cache when one is given.
Entries pack(const Project* project, const UnencodedEntries& unencoded, bool withOpenDocuments, bool* ok,
             QString* failedEntry, PngEntryCache* cache = nullptr);

// The document.
QByteArray projectToJson(const Project* project, bool withOpenDocuments);
// The same document before it is written as text, and the text of one.
QJsonObject projectToJsonObject(const Project* project, bool withOpenDocuments);
QByteArray documentBytes(const QJsonObject& document);
// Fills a fresh project from the entries; false with the message in error
// when a step refuses.
bool unpack(Project* project, const EntryReader& read, QString* error);

// Palettes, tile sets and full-screen images. A tile set read is stored
// with Project::insertTileSet: the caller announces the list once all are in.
QJsonObject paletteToJson(const Palette* palette);
void paletteFromJson(Project* project, const QJsonObject& object);
QJsonObject tileSetToJson(const TileSet* tileSet);
bool tileSetFromJson(Project* project, const QJsonObject& object, const EntryReader& read, QString* error,
                     LoadBudget* budget = nullptr);
QJsonObject imageToJson(const Image* image);
bool imageFromJson(Project* project, const QJsonObject& object, const EntryReader& read, QString* error,
                   LoadBudget* budget = nullptr);

// Maps: the object in "maps" and the cells in "tilemap/%1".
QJsonObject mapToJson(const Map* map);
bool mapFromJson(Project* project, const QJsonObject& object, const EntryReader& read, QString* error,
                 LoadBudget* budget = nullptr);

// Animation frames; the cells are under "tileData" (blocks) or "anim" (sprite
// animations). Reading appends the frames; false when the load's budget ran
// out (the frames read until then stay).
QJsonArray framesToJson(const Animation* animation, const QString& cellsKey);
bool framesFromJson(Animation* animation, const QJsonArray& frames, const QString& cellsKey, bool readIds,
                    LoadBudget* budget = nullptr);

// Damaged sizes of blocks are clamped with a warning; reading a block list
// fails only when it or one of its blocks shares an id with one read before,
// or when it goes past what one load may hold.
QJsonObject blocksToJson(const MapObjects* blockList);
bool blocksFromJson(Project* project, const QJsonObject& object, LoadBudget* budget = nullptr);

// Sprite banks: the object in "sprites" and the sheet in "sprite/%1.png".
QJsonObject spriteBankToJson(const SpriteBank* bank);
bool spriteBankFromJson(Project* project, const QJsonObject& object, const EntryReader& read, QString* error,
                        LoadBudget* budget = nullptr);

} // namespace ProjectFile
