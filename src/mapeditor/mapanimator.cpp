/*
 * Steps the animated blocks placed on a map and writes their frames into its object layer. tick()
 * drives it all: it rebuilds the areas if the placements changed, looks the blocks up, advances
 * those that are due and gathers their cells into one write. The lists are joined by index: an
 * area points into _blockIds, _foundStart turns that into a range of _found, and _frameRange gives
 * a found block's cells in _frameCells. collectAreas() therefore has to come before findBlocks(),
 * and both before anything is advanced.
 */
#include "mapeditor/mapanimator.h"

#include <QHash>

#include <algorithm>

#include "mapeditor/usableblock.h"
#include "model/animatedblocks.h"
#include "model/animationframe.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"

namespace MapEditor {

namespace {

// Gives the rectangle a type of this namespace, so that QHash finds the qHash() below through the
// key's type.
struct AreaKey
{
    QRect area;
    bool operator==(const AreaKey& other) const { return area == other.area; }
};

size_t qHash(const AreaKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.area.left(), key.area.top(), key.area.right(), key.area.bottom());
}

} // namespace

MapAnimator::MapAnimator(QObject* parent)
    : QObject(parent)
{
    _timer.setInterval(Interval);
    connect(&_timer, &QTimer::timeout, this, &MapAnimator::tick);
}

MapAnimator::~MapAnimator() = default;

void MapAnimator::tick()
{
    // Returns before _ticks is raised, so a held clock stands still and no block misses the tick
    // at which it is due.
    if (!_map || (_hold && _hold()))
        return;
    if (!placementsUnchanged())
        collectAreas();
    findBlocks();

    TileMap* layer = _map->objectMap();
    // Cells are gathered here and not written one by one, because rows refers to the layer's own
    // data for the whole loop.
    _writes.clear();
    // The layer's rows, read once: asking for them checks the numbering.
    const TileMap::Rows* rows = layer ? &layer->tiles() : nullptr;
    bool written = false;
    for (const Area& area : _areas) {
        const size_t next = size_t(area.block) + 1;
        // The last block id has no successor, so its range ends with _found. If three ids have 2,
        // 0 and 1 blocks, the starts are 0, 2, 2 and the ranges 0 to 2, an empty one, and 2 to 3.
        const size_t end = next < _foundStart.size() ? size_t(_foundStart[next]) : _found.size();
        for (size_t i = size_t(_foundStart[size_t(area.block)]); i < end; ++i) {
            if (!advance(_found[i]))
                continue;
            if (rows)
                writeFrame(i, *rows, layer->width(), area.area.topLeft());
            written = true;
        }
    }
    // Only cells that differ are written, so a tick in which nothing is due
    // changes nothing and shares the rows of any snapshot.
    if (layer && !_writes.empty())
        layer->setCells(_writes);
    // Raised only after all areas are done, since advance() compares with _ticks to step a block
    // once per tick. Placed sprites take their time from this count, so a map with sprites signals
    // on each tick that runs.
    ++_ticks;
    if (written || !_map->sprites().isEmpty())
        emit framesAdvanced();
}

bool MapAnimator::placementsUnchanged() const
{
    // Compares the live placements in list order with _seen. A changed order counts as a change
    // too, because the order decides which placement wins an area.
    const AnimatedBlocks* placed = _map->animatedBlocks();
    if (!placed)
        return _seen.empty();
    size_t seen = 0;
    for (const QPointer<AnimationProperties>& placement : placed->animations()) {
        const AnimationProperties* live = placement.data();
        if (!live)
            continue;
        if (seen == _seen.size())
            return false;
        const Seen& before = _seen[seen++];
        if (before.area != live->area() || before.block != live->id())
            return false;
    }
    // Fewer live placements than before, for instance after one at the end was deleted, also call
    // for a rebuild.
    return seen == _seen.size();
}

void MapAnimator::collectAreas()
{
    _seen.clear();
    _areas.clear();
    _blockIds.clear();
    if (const AnimatedBlocks* placed = _map->animatedBlocks()) {
        for (const QPointer<AnimationProperties>& placement : placed->animations()) {
            if (placement)
                _seen.push_back(Seen { placement->area(), placement->id() });
        }
    }
    // A later placement with an equal area takes the area over.
    QHash<AreaKey, size_t> byArea;
    std::vector<QUuid> shown;
    for (const Seen& placement : _seen) {
        const auto found = byArea.constFind(AreaKey { placement.area });
        if (found != byArea.constEnd()) {
            // Replaces only the block; the area keeps the place of its first placement. Placements
            // of areas A, B, A with blocks 1, 2, 3 give A with block 3, then B with block 2.
            shown[*found] = placement.block;
            continue;
        }
        byArea.insert(AreaKey { placement.area }, shown.size());
        _areas.push_back(Area { placement.area, 0 });
        shown.push_back(placement.block);
    }
    // Areas showing the same block share one index, so the block is looked up once per tick and
    // its frame cells are built once.
    QHash<QUuid, int> blockIndex;
    for (size_t i = 0; i < _areas.size(); ++i) {
        const auto found = blockIndex.constFind(shown[i]);
        if (found != blockIndex.constEnd()) {
            _areas[i].block = *found;
            continue;
        }
        _areas[i].block = int(_blockIds.size());
        blockIndex.insert(shown[i], _areas[i].block);
        _blockIds.append(shown[i]);
    }
}

void MapAnimator::findBlocks()
{
    _foundStart.assign(size_t(_blockIds.size()), 0);
    _found.clear();
    const TileSet* tiles = _map->tileSet();
    for (qsizetype i = 0; i < _blockIds.size(); ++i) {
        // Set even without a tile set, so that each block id has a valid, possibly empty, range
        // for tick() to read.
        _foundStart[size_t(i)] = int(_found.size());
        if (!tiles)
            continue;
        for (const QPointer<MapObjects>& list : tiles->blockLists()) {
            if (!list)
                continue;
            TileAnimation* block = list->animation(_blockIds.at(i));
            // A block without a frame or without cells has nothing to show;
            // it is passed over like a block that is gone.
            if (isUsableBlock(block))
                _found.push_back(block);
        }
    }
    _frameRange.assign(_found.size(), { -1, -1 });
    _frameCells.clear();
}

bool MapAnimator::advance(TileAnimation* block) const
{
    // A further area with this block must not step it again in the same tick. The answer then is
    // whether the block has a current frame at all, due or not.
    if (block->lastTick == _ticks)
        return block->currentFrame >= 0;
    block->lastTick = _ticks;
    const int delay = block->delay();
    // The test for 0 has to come first, or the remainder would divide by zero. A delay of 5 is due
    // at ticks 0, 5, 10 and so on, which is every 100 ms.
    if (delay == 0 || _ticks % delay != 0)
        return false;
    // Wraps after the last frame: with 3 frames, 2 is followed by 0. A stored -1 also leads to 0,
    // as does an index beyond a shortened frame list.
    block->currentFrame = block->currentFrame + 1 < block->frameCount() ? block->currentFrame + 1 : 0;
    return true;
}

std::pair<int, int> MapAnimator::frameCells(size_t found)
{
    std::pair<int, int>& range = _frameRange[found];
    // An empty frame counts as worked out as well: its range starts and ends at the same index,
    // which is not negative.
    if (range.first >= 0)
        return range;
    const TileAnimation* block = _found[found];
    const qint64 index = block->currentFrame;
    const AnimationFrame* frame = block->frame(index < block->frameCount() ? int(index) : 0);
    range.first = int(_frameCells.size());
    if (frame) {
        const AnimationFrame::Cells& cells = frame->cells();
        for (int r = 0; r < cells.size(); ++r) {
            const QList<AnimationFrame::Cell>& row = cells.at(r);
            for (int c = 0; c < row.size(); ++c)
                _frameCells.push_back(FrameCell { QPoint(c, r), Map::blockCell(row.at(c)) });
        }
    }
    range.second = int(_frameCells.size());
    return range;
}

void MapAnimator::writeFrame(size_t found, const TileMap::Rows& rows, int width, const QPoint& topLeft)
{
    const std::pair<int, int> range = frameCells(found);
    const int height = int(rows.size());
    for (int i = range.first; i < range.second; ++i) {
        const FrameCell& cell = _frameCells[size_t(i)];
        const QPoint at = topLeft + cell.offset;
        if (at.y() < 0 || at.y() >= height || at.x() < 0 || at.x() >= width)
            continue;
        // Compared with the layer only when the writes are made, after the
        // earlier placements' writes: a later placement's cell wins.
        if (at.x() < rows.at(at.y()).size())
            _writes.push_back(TileMap::CellWrite { at, cell.data });
    }
}

} // namespace MapEditor
