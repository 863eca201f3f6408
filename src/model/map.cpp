#include "model/map.h"
#include "model/modeltypes.h"

#include "model/animationframe.h"
#include "model/datafile.h"
#include "model/mapobjects.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "model/tileset.h"

#include <QSet>
#include <QtDebug>

#include <algorithm>
#include <atomic>

namespace {

// What a cell of the Next tile map file keeps: a 9-bit tile number and a
// 4-bit palette offset.
constexpr int FileTileLimit = 512;
constexpr int FileOffsetLimit = 16;

// One number of a cell, what the file keeps of it and the refusal that
// names it. `shown` is what the user sees for the first value: tiles are
// numbered from 1 wherever a tile is shown, so the refusal names the tile
// and the range the file keeps as the tile dock counts them.
struct CellField
{
    int value;
    int limit;
    int shown;
    const char* refusal;
};

bool liesIn(const QRect& area, int width, int height)
{
    return area.left() >= 0 && area.top() >= 0 && area.right() < width && area.bottom() < height;
}

} // namespace

Map::Map(const QString& name, QObject* parent)
    : QObject(parent)
    , _id(QUuid::createUuid())
    , _name(name)
    , _animatedBlocks(new AnimatedBlocks(this))
{
    ModelTypes::registerAll();
    connect(_animatedBlocks, &AnimatedBlocks::removed, this, &Map::followPlacements);
    // The object layer shows the blocks of the project's lists.
    if (auto* project = qobject_cast<Project*>(parent)) {
        for (const QPointer<MapObjects>& list : project->blockLists()) {
            if (list)
                followList(list);
        }
        connect(project, &Project::blockListAdded, this, [this](QPointer<MapObjects> list) {
            if (!list)
                return;
            followList(list);
            blockListsChanged();
        });
    }
}

Map::~Map() = default;

TileSet* Map::tileSet() const
{
    return _tileSet.data();
}

TileMap* Map::tileMap() const
{
    return _tileMap.data();
}

TileMap* Map::objectMap() const
{
    return _objectMap.data();
}

void Map::setTileMap(TileMap* tileMap)
{
    _tileMap = tileMap;
}

void Map::setObjectMap(TileMap* objectMap)
{
    _objectMap = objectMap;
    // The layer given shows the placements from now on, whatever it held.
    drawAnew();
}

QList<TileMap*> Map::layers() const
{
    QList<TileMap*> result;
    if (_tileMap)
        result.append(_tileMap.data());
    if (_objectMap)
        result.append(_objectMap.data());
    return result;
}

void Map::setName(QString name)
{
    if (name == _name)
        return;
    _name = name;
    emit nameChanged(_name);
}

void Map::setTileTransparencyIndex(int index)
{
    tileTransparencyIndex = index;
}

void Map::setBackgroundTileIndex(int index)
{
    backgroundTileIndex = index;
}

void Map::setTileSet(const QPointer<TileSet>& tiles)
{
    _tileSet = tiles;
    if (!_tileSet)
        return;

    _tileSetId = _tileSet->id();
    if (_tileMap) {
        _tileMap->setTileSet(_tileSet);
        if (_objectMap)
            _objectMap->setTileSet(_tileSet);
    } else {
        qWarning() << "_tileMap==nullptr";
    }
}

TileMap::TileData Map::blockCell(const AnimationFrame::Cell& cell)
{
    TileMap::TileData data;
    data.key = cell.key;
    data.rotate = cell.rotate;
    data.flip = cell.flip;
    data.mirror = cell.mirror;
    data.paletteOffset = cell.offset;
    data.visible = true;
    return data;
}

Map::BlocksById Map::blocksById(const QList<QPointer<MapObjects>>& blockLists)
{
    BlocksById table;
    for (const QPointer<MapObjects>& list : blockLists) {
        if (!list)
            continue;
        for (const QPointer<TileAnimation>& block : list->animations()) {
            if (block)
                table[block->id()].append(block);
        }
    }
    return table;
}

void Map::appendPlacement(const AnimationProperties::State& placement)
{
    auto* properties = new AnimationProperties(_animatedBlocks);
    properties->setState(placement);
    _animatedBlocks->animations().append(properties);
}

void Map::addAnimation(const AnimationProperties::State& placement)
{
    appendPlacement(placement);
    if (!_objectMap)
        return;
    if (_drawn.size() + 1 != size_t(_animatedBlocks->animations().size())) {
        followPlacements();
        return;
    }
    // The last placement lies over all others: it is drawn on top.
    _drawn.push_back(
        Drawn { placement.id, placement.area, extentOf(placement.id, placement.area.topLeft()) });
    const QList<TileAnimation*> blocks = blocksOf(placement.id);
    for (TileAnimation* block : blocks)
        placeAnimation(block, placement.area.topLeft());
    if (!blocks.isEmpty())
        watchBlocks();
}

void Map::moveObjects(const QPoint& offset)
{
    _origin += offset;
    const int width = _tileMap ? _tileMap->width() : 0;
    const int height = _tileMap ? _tileMap->height() : 0;

    QList<QRect> dropped;
    for (const QPointer<AnimationProperties>& placement : _animatedBlocks->animations()) {
        if (!placement)
            continue;
        placement->setArea(placement->area().translated(offset));
        if (!liesIn(placement->area(), width, height))
            dropped.append(placement->area());
    }
    {
        const QSignalBlocker quiet(_animatedBlocks);
        for (const QRect& area : dropped)
            _animatedBlocks->remove(area);
    }
    // The layer's cells moved with the placements, and so did what they
    // show. What lies past the layer's edges was not drawn there: it is
    // drawn again, where the layer may have grown under it.
    QList<QRect> uncovered;
    const QRect layer = _objectMap ? _objectMap->rect() : QRect();
    for (Drawn& drawn : _drawn) {
        drawn.area.translate(offset);
        drawn.extent.translate(offset);
        if (!drawn.extent.isEmpty() && !layer.contains(drawn.extent))
            uncovered.append(drawn.extent);
    }
    redrawAreas(uncovered);
    followPlacements();

    for (PlacedSprite& sprite : _sprites) {
        sprite.x += offset.x() * TileMap::CellPixels;
        sprite.y += offset.y() * TileMap::CellPixels;
    }
    const int right = width * TileMap::CellPixels - 1;
    const int bottom = height * TileMap::CellPixels - 1;
    _sprites.removeIf([&](const PlacedSprite& sprite) {
        return sprite.x < 0 || sprite.y < 0 || sprite.x > right || sprite.y > bottom;
    });
}

void Map::resize(const QSize& size, const Qt::Alignment& alignment)
{
    if (!_tileMap) {
        qWarning() << "_tileMap==nullptr";
        return;
    }
    const QPoint offset = _tileMap->resize(size, alignment);
    if (_objectMap)
        _objectMap->resize(size, alignment);
    moveObjects(offset);
    emit resized(QPointer<Map>(this));
}

Map::State Map::state() const
{
    State state = listsState();
    if (_tileMap)
        state.tiles = _tileMap->tiles();
    if (_objectMap)
        state.objects = _objectMap->tiles();
    return state;
}

const SpriteBank* Map::spriteBank(const QUuid& id) const
{
    const auto* project = qobject_cast<const Project*>(parent());
    return project ? project->spriteBank(id).data() : nullptr;
}

void Map::restore(const State& state)
{
    // The object layer is not put back: it follows the placements.
    if (_tileMap)
        _tileMap->setTiles(state.tiles);

    const AnimatedBlocks::Placements old = _animatedBlocks->animations();
    _animatedBlocks->animations().clear();
    for (const QPointer<AnimationProperties>& placement : old)
        delete placement.data();
    for (const AnimationProperties::State& placement : state.animations)
        appendPlacement(placement);
    followPlacements();

    _sprites = state.sprites;
    emit restored();
}

void Map::keySprites() const
{
    // Most calls find every key given and single: the list is only written
    // (and so copied, when a recorded state shares it) when one is not.
    QSet<quint64> seen;
    qsizetype first = 0;
    for (; first < _sprites.size(); ++first) {
        const quint64 key = _sprites.at(first).key;
        if (key == 0 || seen.contains(key))
            break;
        seen.insert(key);
    }
    if (first == _sprites.size())
        return;
    static std::atomic<quint64> lastKey { 0 };
    for (qsizetype i = first; i < _sprites.size(); ++i) {
        PlacedSprite& sprite = _sprites[i];
        if (sprite.key == 0 || seen.contains(sprite.key))
            sprite.key = ++lastKey;
        seen.insert(sprite.key);
    }
}

bool Map::sameSprites(const QList<PlacedSprite>& a, const QList<PlacedSprite>& b)
{
    if (a != b)
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).key != b.at(i).key)
            return false;
    }
    return true;
}

QString Map::exportRefusal() const
{
    if (!_tileMap)
        return QString();
    const TileMap::Rows& rows = _tileMap->tiles();
    const QList<qint32>& numbers = _tileMap->numbers();
    const qsizetype width = _tileMap->width();
    for (int y = 0; y < rows.size(); ++y) {
        const QList<TileMap::TileData>& row = rows.at(y);
        for (int x = 0; x < row.size(); ++x) {
            const TileMap::TileData& cell = row.at(x);
            const qsizetype at = y * width + x;
            const CellField fields[] = {
                { x < width && at < numbers.size() ? numbers.at(at) : 0, FileTileLimit, 1,
                  QT_TR_NOOP("Tile %1 at column %2, row %3 does not fit the tile map file, which keeps "
                             "tiles %4 to %5. Nothing was exported.") },
                { cell.paletteOffset, FileOffsetLimit, 0,
                  QT_TR_NOOP("Palette offset %1 at column %2, row %3 does not fit the tile map file, "
                             "which keeps offsets %4 to %5. Nothing was exported.") },
            };
            for (const CellField& field : fields) {
                if (field.value < 0 || field.value >= field.limit) {
                    return tr(field.refusal)
                        .arg(qint64(field.value) + field.shown)
                        .arg(x)
                        .arg(y)
                        .arg(field.shown)
                        .arg(field.limit - 1 + field.shown);
                }
            }
        }
    }
    return QString();
}

bool Map::exportData(const QString& fileName) const
{
    // A cell the file cannot keep would come out as another tile: nothing
    // is written, so an older file stays as it was.
    if (!_tileMap || !exportRefusal().isEmpty())
        return false;

    const int width = _tileMap->width();
    const int height = _tileMap->height();
    const TileMap::Rows& rows = _tileMap->tiles();
    const QList<qint32>& numbers = _tileMap->numbers();
    QByteArray bytes;
    bytes.reserve(qsizetype(width) * height * 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            TileMap::TileData cell;
            if (y < rows.size() && x < rows[y].size())
                cell = rows[y][x];
            const qint32 number = numbers.value(qsizetype(y) * width + x);
            bytes.append(char(number & 0xFF));
            bytes.append(char(((cell.paletteOffset & 0x0F) << 4) | (cell.mirror ? 0x08 : 0)
                              | (cell.flip ? 0x04 : 0) | (cell.rotate ? 0x02 : 0)
                              | ((number >> 8) & 0x01)));
        }
    }

    return DataFile::write(fileName, bytes);
}
