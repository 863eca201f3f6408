#include "model/map.h"
#include "model/modeltypes.h"

#include "model/animationframe.h"
#include "model/datafile.h"
#include "model/mapobjects.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "model/tileset.h"
#include "model/tileswapbatch.h"

#include <QSet>
#include <QtDebug>

#include <algorithm>
#include <atomic>

namespace {

// The file keeps 9 bits of the tile number.
constexpr int FileTileLimit = 512;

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
}

Map::~Map()
{
    // Layers outlive the map only when their owner keeps them; leave them
    // with the cells the tile set's last edit gave them, following its swaps
    // on their own from here on.
    applyPendingSwaps();
    for (TileMap* layer : layers())
        reattachLayerSwaps(layer);
}

TileSet* Map::tileSet() const
{
    return _tileSet.data();
}

TileMap* Map::tileMap() const
{
    // Whoever reads or writes cells through the map sees every swap made so
    // far, also in the middle of a structure edit.
    applyPendingSwaps();
    return _tileMap.data();
}

TileMap* Map::objectMap() const
{
    applyPendingSwaps();
    return _objectMap.data();
}

void Map::setTileMap(TileMap* tileMap)
{
    replaceLayer(_tileMap, tileMap);
}

void Map::setObjectMap(TileMap* objectMap)
{
    replaceLayer(_objectMap, objectMap);
}

void Map::replaceLayer(QPointer<TileMap>& slot, TileMap* layer)
{
    applyPendingSwaps();
    if (slot && slot.data() != layer)
        reattachLayerSwaps(slot);
    slot = layer;
    detachLayerSwaps();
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
    applyPendingSwaps();
    _batchingSwaps = false;
    if (_tileSet) {
        disconnect(_tileSet, nullptr, this, nullptr);
        // A layer that keeps this tile set (no new one, or no tile layer to
        // hand it to) follows its swaps on its own again, as it did before
        // this map took them over.
        for (TileMap* layer : layers())
            reattachLayerSwaps(layer);
    }

    _tileSet = tiles;
    if (!_tileSet)
        return;

    _tileSetId = _tileSet->id();
    connect(_tileSet, &TileSet::tileDeleted, this, [this](int index) { renumberLayers(index, -1); });
    connect(_tileSet, &TileSet::tileInserted, this, [this](int index) { renumberLayers(index, +1); });
    connect(_tileSet, &TileSet::tileSwapped, this, &Map::tileSwapped);
    connect(_tileSet, &TileSet::tileMoved, this, &Map::tileMoved);
    connect(_tileSet, &TileSet::structureAboutToChange, this, &Map::beginSwapBatch);
    connect(_tileSet, &TileSet::structureChanged, this, &Map::endSwapBatch);

    if (_tileMap) {
        _tileMap->setTileSet(_tileSet);
        if (_objectMap)
            _objectMap->setTileSet(_tileSet);
    } else {
        qWarning() << "_tileMap==nullptr";
    }
    // Also an object layer left on this tile set by an earlier call.
    detachLayerSwaps();
}

void Map::reattachLayerSwaps(TileMap* layer)
{
    if (!layer || !layer->tileSet())
        return;
    connect(layer->tileSet(), &TileSet::tileSwapped, layer, &TileMap::swapTiles, Qt::UniqueConnection);
    connect(layer->tileSet(), &TileSet::tileMoved, layer, &TileMap::moveTile, Qt::UniqueConnection);
}

void Map::detachLayerSwaps()
{
    if (!_tileSet)
        return;
    for (TileMap* layer : layers()) {
        if (layer->tileSet() != _tileSet.data())
            continue;
        disconnect(_tileSet, &TileSet::tileSwapped, layer, &TileMap::swapTiles);
        disconnect(_tileSet, &TileSet::tileMoved, layer, &TileMap::moveTile);
    }
}

void Map::renumberLayers(int index, int step)
{
    applyPendingSwaps();
    for (TileMap* layer : layers())
        layer->renumberTiles(index, step);
}

void Map::beginSwapBatch()
{
    applyPendingSwaps();
    // Should a layer have been given the tile set again directly, it follows
    // the swaps once more by itself; only the map may.
    detachLayerSwaps();
    _batchingSwaps = true;
}

void Map::endSwapBatch()
{
    _batchingSwaps = false;
    applyPendingSwaps();
}

void Map::tileSwapped(int first, int second)
{
    followTiles(first, second, &TileSwapBatch::swap, &TileMap::swapTiles);
}

void Map::tileMoved(int from, int to)
{
    followTiles(from, to, &TileSwapBatch::move, &TileMap::moveTile);
}

void Map::followTiles(int first, int second, void (TileSwapBatch::*gather)(int, int),
                      void (TileMap::*follow)(int, int))
{
    if (first == second)
        return;
    // Outside a structure edit: should a layer have been given the tile set
    // again directly, it would renumber a second time.
    if (!_batchingSwaps)
        detachLayerSwaps();
    if (!TileSwapBatch::fits(first, second)) {
        applyPendingSwaps();
        for (TileMap* layer : layers()) {
            if (layer->tileSet() == _tileSet.data())
                (layer->*follow)(first, second);
        }
        return;
    }

    (_swaps.*gather)(first, second);

    if (!_batchingSwaps)
        applyPendingSwaps();
}

void Map::applyPendingSwaps() const
{
    if (!_swaps.isEmpty())
        renumberLayersBy(_swaps.take());
}

bool Map::renumberLayersBy(const std::vector<int>& renumbering) const
{
    // Both layers are renumbered before either announces it, so a listener
    // never sees one layer ahead of the other.
    QList<QPointer<TileMap>> changedLayers;
    for (TileMap* layer : layers()) {
        if (layer->tileSet() != _tileSet.data())
            continue;
        if (layer->editCells([&](TileMap::Rows& rows) { return TileSwapBatch::renumber(rows, renumbering); }))
            changedLayers.append(layer);
    }
    for (const QPointer<TileMap>& layer : changedLayers) {
        if (layer)
            emit layer->tilesChanged();
    }
    return !changedLayers.isEmpty();
}

TileMap::TileData Map::blockCell(const AnimationFrame::Cell& cell)
{
    TileMap::TileData data;
    data.index = cell.index;
    data.rotate = cell.rotate;
    data.flip = cell.flip;
    data.mirror = cell.mirror;
    data.paletteOffset = cell.offset;
    data.visible = true;
    return data;
}

void Map::placeAnimation(TileAnimation* block, const QPoint& topLeft)
{
    if (!block || block->frameCount() == 0 || !_objectMap)
        return;
    const AnimationFrame* frame = block->frame(0);
    if (!frame)
        return;
    applyPendingSwaps();
    const AnimationFrame::Cells& cells = frame->cells();
    if (cells.isEmpty())
        return;
    const int width = int(cells.first().size());
    const QRect layer = _objectMap->rect();
    // Only the rows and columns that lie on the layer are visited.
    const qint64 firstRow = std::max<qint64>(0, qint64(layer.top()) - topLeft.y());
    const qint64 endRow = std::min<qint64>(cells.size(), qint64(layer.bottom()) + 1 - topLeft.y());
    const qint64 firstColumn = std::max<qint64>(0, qint64(layer.left()) - topLeft.x());
    const qint64 endColumn = std::min<qint64>(width, qint64(layer.right()) + 1 - topLeft.x());
    for (qint64 r = firstRow; r < endRow; ++r) {
        const QList<AnimationFrame::Cell>& row = cells[r];
        for (qint64 c = firstColumn; c < endColumn && c < row.size(); ++c) {
            const QPoint position(int(topLeft.x() + c), int(topLeft.y() + r));
            _objectMap->setCell(position, blockCell(row[c]));
        }
    }
}

void Map::placeAnimations(const QList<QPointer<MapObjects>>& blockLists)
{
    placeAnimations(blocksById(blockLists));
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

void Map::placeAnimations(const BlocksById& blocks)
{
    applyPendingSwaps();
    // A copy: drawing never changes the list, but keep the walk independent.
    const AnimatedBlocks::Placements placements = _animatedBlocks->animations();
    for (const QPointer<AnimationProperties>& placement : placements) {
        if (!placement)
            continue;
        const QRect area = placement->area();
        if (_tileMap)
            _tileMap->fillRect(area, true);
        const auto found = blocks.constFind(placement->id());
        if (found == blocks.constEnd())
            continue;
        for (const QPointer<TileAnimation>& block : found.value()) {
            if (block)
                placeAnimation(block, area.topLeft());
        }
    }
}

void Map::addAnimation(const AnimationProperties::State& placement)
{
    auto* properties = new AnimationProperties(_animatedBlocks);
    properties->setState(placement);
    _animatedBlocks->animations().append(properties);
}

void Map::moveObjects(const QPoint& offset)
{
    applyPendingSwaps();
    _origin += offset;
    moveNotedCells(offset);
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
    for (const QRect& area : dropped) {
        _animatedBlocks->remove(area);
        if (_objectMap)
            _objectMap->fillRect(area, true);
    }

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
    applyPendingSwaps();
    const QPoint offset = _tileMap->resize(size, alignment);
    if (_objectMap)
        _objectMap->resize(size, alignment);
    moveObjects(offset);
    emit resized(QPointer<Map>(this));
}

Map::State Map::state() const
{
    applyPendingSwaps();
    State state = listsState();
    if (_tileMap)
        state.tiles = _tileMap->tiles();
    if (_objectMap)
        state.objects = _objectMap->tiles();
    if (_tileSet)
        state.tileNumbering = _tileSet->numbering();
    return state;
}

Map::State Map::stepState() const
{
    State step = state();
    nameNotedGoneTiles(step);
    return step;
}

const SpriteBank* Map::spriteBank(const QUuid& id) const
{
    const auto* project = qobject_cast<const Project*>(parent());
    return project ? project->spriteBank(id).data() : nullptr;
}

void Map::redrawPlacements(TileAnimation* block)
{
    if (!block || !_objectMap)
        return;
    applyPendingSwaps();
    const TileMap::Rows before = _objectMap->tiles();
    for (const QPointer<AnimationProperties>& placement : _animatedBlocks->animations()) {
        if (placement && placement->id() == block->id())
            placeAnimation(block, placement->area().topLeft());
    }
    if (_objectMap->tiles() != before) {
        emit _objectMap->tilesChanged();
        emit restored();
    }
}

void Map::restore(const State& state)
{
    applyPendingSwaps();
    const std::vector<int> translation
        = _tileSet ? state.tileNumbering.translationTo(_tileSet->numbering(), 0) : std::vector<int>();
    const auto asSeen = [&](const TileMap::Rows& rows) {
        if (translation.empty())
            return rows;
        // Rows whose numbers stay are shared with the state.
        TileMap::Rows renumbered = rows;
        TileSwapBatch::renumber(renumbered, translation);
        return renumbered;
    };
    if (_tileMap)
        _tileMap->setTiles(asSeen(state.tiles));
    if (_objectMap)
        _objectMap->setTiles(asSeen(state.objects));

    const AnimatedBlocks::Placements old = _animatedBlocks->animations();
    _animatedBlocks->animations().clear();
    for (const QPointer<AnimationProperties>& placement : old)
        delete placement.data();
    for (const AnimationProperties::State& placement : state.animations)
        addAnimation(placement);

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

bool Map::renumberTiles(const std::vector<int>& renumbering)
{
    applyPendingSwaps();
    if (!renumberLayersBy(renumbering))
        return false;
    emit restored();
    return true;
}

bool Map::exportData(const QString& fileName) const
{
    if (!_tileMap)
        return false;
    applyPendingSwaps();

    const int width = _tileMap->width();
    const int height = _tileMap->height();
    const TileMap::Rows& rows = _tileMap->tiles();
    QByteArray bytes;
    bytes.reserve(qsizetype(width) * height * 2);
    bool warned = false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            TileMap::TileData cell;
            if (y < rows.size() && x < rows[y].size())
                cell = rows[y][x];
            if (!warned && (cell.index < 0 || cell.index >= FileTileLimit)) {
                qWarning().noquote() << QStringLiteral(
                                            "Tile %1 at column %2, row %3 does not fit the tile map "
                                            "file, which keeps tiles 0 to 511")
                                            .arg(cell.index)
                                            .arg(x)
                                            .arg(y);
                warned = true;
            }
            bytes.append(char(cell.index & 0xFF));
            bytes.append(char(((cell.paletteOffset & 0x0F) << 4) | (cell.mirror ? 0x08 : 0)
                              | (cell.flip ? 0x04 : 0) | (cell.rotate ? 0x02 : 0)
                              | ((cell.index >> 8) & 0x01)));
        }
    }

    return DataFile::write(fileName, bytes);
}

// Where a cell of `live` shows the block's first frame drawn from topLeft,
// `rows` takes the live cell.
void Map::drawFirstFrame(const TileAnimation* block, const QPoint& topLeft, const TileMap::Rows& live,
                         TileMap::Rows& rows)
{
    const AnimationFrame* frame = block->frame(0);
    if (!frame)
        return;
    const AnimationFrame::Cells& cells = frame->cells();
    for (qsizetype r = 0; r < cells.size(); ++r) {
        const qsizetype y = topLeft.y() + r;
        if (y < 0 || y >= live.size() || y >= rows.size())
            continue;
        for (qsizetype c = 0; c < cells.at(r).size(); ++c) {
            const qsizetype x = topLeft.x() + c;
            if (x < 0 || x >= live.at(y).size() || x >= rows.at(y).size())
                continue;
            if (live.at(y).at(x) == blockCell(cells.at(r).at(c)) && rows.at(y).at(x) != live.at(y).at(x))
                rows[y][x] = live.at(y).at(x);
        }
    }
}
