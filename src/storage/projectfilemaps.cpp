// Maps: their object in "maps" and the cells of their tile layer in
// "tilemap/%1".

#include "storage/projectfile.h"

#include <QCoreApplication>
#include <QtDebug>
#include <QtEndian>

#include "model/map.h"
#include "model/numbering.h"
#include "model/project.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "storage/jsonshape.h"

namespace ProjectFile {

namespace {

// Placements and placed sprites lie on maps of at most 4,096 cells (32,768
// pixels) a side; values far beyond that only come from damaged files and are
// kept away from the int range's edges so that moving them cannot overflow.
constexpr int MaxObjectCoordinate = 1 << 24;

bool withinObjectRange(int value)
{
    return value >= -MaxObjectCoordinate && value <= MaxObjectCoordinate;
}

// A placement covers one block, and no block is wider or taller than an
// animation can be.
bool blockSide(int value)
{
    return value >= 0 && value <= MaxAnimationSide;
}

int clampedCoordinate(int value)
{
    return qBound(-MaxObjectCoordinate, value, MaxObjectCoordinate);
}

QJsonObject placementToJson(const AnimationProperties* placement)
{
    static const JsonShape shape {
        QLatin1StringView("id"),           QLatin1StringView("x"),
        QLatin1StringView("y"),            QLatin1StringView("width"),
        QLatin1StringView("height"),       QLatin1StringView("initialDelay"),
        QLatin1StringView("repeatDelay"),  QLatin1StringView("startFrame"),
    };
    const QRect area = placement->area();
    return shape.make({
        idText(placement->id()),
        area.left(),
        area.top(),
        area.width(),
        area.height(),
        placement->initialDelay(),
        placement->repeatDelay(),
        placement->startFrame(),
    });
}

QJsonObject spriteToJson(const Map::PlacedSprite& sprite, int number)
{
    static const JsonShape shape {
        QLatin1StringView("bank"),         QLatin1StringView("animation"),
        QLatin1StringView("sprite"),       QLatin1StringView("x"),
        QLatin1StringView("y"),            QLatin1StringView("mirror"),
        QLatin1StringView("flip"),         QLatin1StringView("rotate"),
        QLatin1StringView("startFrame"),   QLatin1StringView("initialDelay"),
        QLatin1StringView("repeatDelay"),  QLatin1StringView("paletteOffset"),
        QLatin1StringView("name"),
    };
    return shape.make({
        idText(sprite.bank),
        idText(sprite.animation),
        number,
        sprite.x,
        sprite.y,
        sprite.mirror,
        sprite.flip,
        sprite.rotate,
        sprite.startFrame,
        sprite.initialDelay,
        sprite.repeatDelay,
        sprite.paletteOffset,
        sprite.name,
    });
}

Map::PlacedSprite spriteFromJson(const QJsonObject& object)
{
    Map::PlacedSprite sprite;
    sprite.bank = uuidFromJson(object.value("bank"));
    sprite.animation = uuidFromJson(object.value("animation"));
    sprite.name = stringFromJson(object.value("name"));
    const int number = intFromJson(object.value("sprite"), -1);
    // A single sprite names its sprite by key; until every bank is read, by
    // the key kept for the file's number (Map::nameSpritesByKey).
    if (sprite.animation.isNull())
        sprite.spriteKey = Numbering::numberKey(number);
    else
        sprite.sprite = number;
    sprite.x = intFromJson(object.value("x"), 0);
    sprite.y = intFromJson(object.value("y"), 0);
    if (!withinObjectRange(sprite.x) || !withinObjectRange(sprite.y)) {
        qWarning("Placed sprite \"%s\" at %d, %d moved into range", qPrintable(sprite.name), sprite.x,
                 sprite.y);
        sprite.x = clampedCoordinate(sprite.x);
        sprite.y = clampedCoordinate(sprite.y);
    }
    sprite.mirror = boolFromJson(object.value("mirror"), false);
    sprite.flip = boolFromJson(object.value("flip"), false);
    sprite.rotate = boolFromJson(object.value("rotate"), false);
    sprite.startFrame = intFromJson(object.value("startFrame"), 0);
    sprite.initialDelay = intFromJson(object.value("initialDelay"), 0);
    sprite.repeatDelay = intFromJson(object.value("repeatDelay"), 0);
    sprite.paletteOffset = intFromJson(object.value("paletteOffset"), 0);
    return sprite;
}

// Reads the counts and cells of a map cell stream into a new tile layer,
// each cell naming the tile of the set that its number names (or, past the
// set's tiles or without a set, the key kept for the number); null when the
// counts cannot be a map.
TileMap* tileLayerFromStream(const QByteArray& bytes, const TileSet* tileSet, QObject* parent,
                             const QString& mapName, LoadBudget* budget)
{
    const auto int32At = [&bytes](qsizetype offset) -> qint32 {
        if (offset + 4 > bytes.size())
            return 0; // past the end reads as zero
        return qFromBigEndian<qint32>(bytes.constData() + offset);
    };

    const qint32 rows = int32At(0);
    const qint32 columns = int32At(4);
    // Checked before anything is allocated: the counts come from the file.
    if (rows < 0 || columns < 0 || rows > Map::MaxSide || columns > Map::MaxSide
        || qint64(rows) * columns > Map::MaxCells) {
        qWarning("Map \"%s\": %d rows and %d columns cannot be loaded", qPrintable(mapName), rows, columns);
        return nullptr;
    }
    if (!LoadBudget::take(budget->mapCells, qint64(rows) * columns)) {
        qWarning("Map \"%s\": more map cells than one load may hold", qPrintable(mapName));
        return nullptr;
    }

    auto* layer = new TileMap(columns, rows, parent);
    if (rows > 0 && columns > 0) {
        TileMap::Rows& cells = layer->cells();
        qsizetype offset = TileMap::StreamHeaderBytes;
        for (int r = 0; r < rows; ++r) {
            QList<TileMap::TileData>& row = cells[r];
            for (int c = 0; c < columns; ++c, offset += TileMap::CellRecordBytes) {
                if (offset >= bytes.size())
                    break; // the rest stays zero cells
                TileMap::TileData& cell = row[c];
                const qint32 number = TileMap::readCellRecord(bytes, offset, cell);
                cell.key = tileSet ? tileSet->keyFor(number) : Numbering::numberKey(number);
            }
        }
    }
    return layer;
}

} // namespace

QJsonObject mapToJson(const Map* map)
{
    QJsonArray animations;
    if (const AnimatedBlocks* placements = map->animatedBlocks()) {
        for (const QPointer<AnimationProperties>& placement : placements->animations()) {
            if (placement)
                animations.append(placementToJson(placement));
        }
    }
    QJsonArray sprites;
    // A placed sprite of a sprite deleted from its bank is kept hidden, and
    // not saved, until the delete is undone.
    for (const Map::PlacedSprite& sprite : map->sprites()) {
        if (!map->isHidden(sprite))
            sprites.append(spriteToJson(sprite, map->spriteNumber(sprite)));
    }

    const TileSet* tileSet = map->tileSet();
    const TileMap* tileLayer = map->tileMap();
    const TileMap* objectLayer = map->objectMap();
    return QJsonObject {
        { "id", idText(map->id()) },
        { "name", map->name() },
        { "tileset", idText(tileSet ? tileSet->id() : QUuid()) },
        { "tile_transparency", map->tileTransparencyIndex },
        { "grid_visible", map->gridVisible },
        { "tileLayerVisible", tileLayer ? tileLayer->visible : true },
        { "objectLayerVisible", objectLayer ? objectLayer->visible : false },
        { "spriteLayerVisible", map->spriteLayerVisible },
        { "backgroundTileIndex", map->backgroundTileIndex },
        { "animations", animations },
        { "sprites", sprites },
    };
}

bool mapFromJson(Project* project, const QJsonObject& object, const EntryReader& read, QString* error,
                 LoadBudget* budget)
{
    LoadBudget ownBudget;
    if (!budget)
        budget = &ownBudget;

    const QUuid id = uuidOrNew(object.value("id"));
    // A second map with this id would read its cells again, only to be
    // dropped from the table.
    if (project->maps().contains(id)) {
        qWarning("Map \"%s\": its id is already taken", qPrintable(stringFromJson(object.value("name"))));
        *error = invalidProjectFile();
        return false;
    }

    auto* map = new Map(stringFromJson(object.value("name")), project);
    map->setId(id);
    map->tileTransparencyIndex = intFromJson(object.value("tile_transparency"), -1);
    map->gridVisible = boolFromJson(object.value("grid_visible"), true);
    map->backgroundTileIndex = intFromJson(object.value("backgroundTileIndex"), -1);

    for (const QJsonValue& element : arrayFromJson(object.value("animations"))) {
        const QJsonObject placementObject = objectFromJson(element);
        if (placementObject.isEmpty())
            continue;
        AnimationProperties::State placement;
        placement.id = uuidFromJson(placementObject.value("id"));
        const int x = intFromJson(placementObject.value("x"), 0);
        const int y = intFromJson(placementObject.value("y"), 0);
        const int width = intFromJson(placementObject.value("width"), 0);
        const int height = intFromJson(placementObject.value("height"), 0);
        if (!withinObjectRange(x) || !withinObjectRange(y) || !blockSide(width) || !blockSide(height)) {
            qWarning("Map \"%s\": placement at %d, %d of %d x %d cells left out", qPrintable(map->name()), x,
                     y, width, height);
            continue;
        }
        if (!LoadBudget::take(budget->placements, 1)) {
            qWarning("Map \"%s\": more placements than one load may hold", qPrintable(map->name()));
            *error = invalidProjectFile();
            return false;
        }
        placement.area = QRect(x, y, width, height);
        placement.initialDelay = intFromJson(placementObject.value("initialDelay"), 0);
        placement.repeatDelay = intFromJson(placementObject.value("repeatDelay"), 0);
        placement.startFrame = intFromJson(placementObject.value("startFrame"), 0);
        map->addAnimation(placement);
    }

    map->spriteLayerVisible = boolFromJson(object.value("spriteLayerVisible"), true);
    const QJsonArray sprites = arrayFromJson(object.value("sprites"));
    // Every element makes a placed sprite, even one that is no object.
    if (!LoadBudget::take(budget->placedSprites, sprites.size())) {
        qWarning("Map \"%s\": more placed sprites than one load may hold", qPrintable(map->name()));
        *error = invalidProjectFile();
        return false;
    }
    map->sprites().reserve(sprites.size());
    for (const QJsonValue& element : sprites)
        map->sprites().append(spriteFromJson(objectFromJson(element)));

    const QString failed
        = QCoreApplication::translate("ProjectFile", "Failed to load tile map anim for map %1")
              .arg(map->name());
    const QByteArray bytes = read(tileMapEntryName(map->id()));
    if (bytes.isEmpty()) {
        *error = failed;
        return false;
    }
    const QPointer<TileSet> tileSet = project->tileSet(uuidFromJson(object.value("tileset")));
    TileMap* tileLayer = tileLayerFromStream(bytes, tileSet, project, map->name(), budget);
    if (!tileLayer) {
        *error = failed;
        return false;
    }
    tileLayer->visible = boolFromJson(object.value("tileLayerVisible"), true);

    auto* objectLayer = new TileMap(tileLayer->width(), tileLayer->height(), project);
    objectLayer->visible = boolFromJson(object.value("objectLayerVisible"), false);

    map->setTileMap(tileLayer);
    map->setObjectMap(objectLayer);

    if (tileSet)
        map->setTileSet(tileSet);

    project->maps().insert(map->id(), map);
    emit project->showMessage(
        QCoreApplication::translate("ProjectFile", "New map added: %1").arg(map->name()), 2500);
    return true;
}

} // namespace ProjectFile
