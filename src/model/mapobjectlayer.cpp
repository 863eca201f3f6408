// Map: the object layer, drawn from the placements and the blocks they show.
// No step writes it: whatever changes a placement or a placed block's first
// frame draws the cells it covers again, and nothing else.
#include <QSet>

#include <algorithm>

#include "model/animationframe.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/project.h"
#include "model/tileanimation.h"

namespace {

// Past this many areas to draw again, the whole layer is drawn at once: each
// area reads every placement.
constexpr qsizetype AreasDrawnApart = 32;

// Calls put(x, y, cell) for every cell of the block's first frame drawn from
// topLeft that lies in `clip`, as Map::placeAnimation draws them.
template<typename Put>
void drawFirstFrame(const TileAnimation* block, const QPoint& topLeft, const QRect& clip, const Put& put)
{
    const AnimationFrame* frame = block->frame(0);
    if (!frame)
        return;
    const AnimationFrame::Cells& cells = frame->cells();
    if (cells.isEmpty())
        return;
    // The first row's length stands for the whole frame's width here; the column loop checks each
    // row's own size as well. The sums are made in 64 bits so that a corner far outside the layer
    // can't overflow. With topLeft.y() 3 and a clip from 5 to 9, rows 2 up to but not including 7
    // are drawn, fewer if the frame ends sooner.
    const qint64 width = cells.first().size();
    const qint64 firstRow = std::max<qint64>(0, qint64(clip.top()) - topLeft.y());
    const qint64 endRow = std::min<qint64>(cells.size(), qint64(clip.bottom()) + 1 - topLeft.y());
    const qint64 firstColumn = std::max<qint64>(0, qint64(clip.left()) - topLeft.x());
    const qint64 endColumn = std::min<qint64>(width, qint64(clip.right()) + 1 - topLeft.x());
    for (qint64 r = firstRow; r < endRow; ++r) {
        const QList<AnimationFrame::Cell>& row = cells.at(r);
        for (qint64 c = firstColumn; c < endColumn && c < row.size(); ++c)
            put(int(topLeft.x() + c), int(topLeft.y() + r), row.at(c));
    }
}

} // namespace

// Draws straight over what the layer shows and enters nothing in _drawn, so a later redraw of
// these cells keeps the block only if _drawn lists it.
void Map::placeAnimation(TileAnimation* block, const QPoint& topLeft)
{
    if (!block || !_objectMap)
        return;
    drawFirstFrame(block, topLeft, _objectMap->rect(), [this](int x, int y, const AnimationFrame::Cell& cell) {
        _objectMap->setCell(QPoint(x, y), blockCell(cell));
    });
}

// An id can be found in several of the project's lists, and then every match is returned in list
// order. With no Project as parent the result is empty. `known` remembers answers for one pass
// over unchanged lists; it must not outlive a change to them.
QList<TileAnimation*> Map::blocksOf(const QUuid& id, KnownBlocks* known) const
{
    if (known) {
        // A remembered empty answer counts as found too, so an id without a block is looked up
        // once.
        if (const auto found = known->constFind(id); found != known->cend())
            return found.value();
    }
    QList<TileAnimation*> blocks;
    if (const auto* project = qobject_cast<const Project*>(parent())) {
        for (const QPointer<MapObjects>& list : project->blockLists()) {
            if (!list)
                continue;
            if (TileAnimation* block = list->animation(id))
                blocks.append(block);
        }
    }
    if (known)
        known->insert(id, blocks);
    return blocks;
}

// The extent comes from the first frames, not from the size of the placement's area: blocks of 2x3
// and 4x1 cells under one id give 4x3. It is empty when no block has cells to draw.
QRect Map::extentOf(const QUuid& block, const QPoint& topLeft) const
{
    QRect extent;
    for (const TileAnimation* found : blocksOf(block)) {
        const AnimationFrame* frame = found->frame(0);
        if (!frame || frame->cells().isEmpty())
            continue;
        const AnimationFrame::Cells& cells = frame->cells();
        extent |= QRect(topLeft, QSize(int(cells.first().size()), int(cells.size())));
    }
    return extent;
}

// Compares the placements with _drawn, the record of what was drawn last, and redraws just the
// stretch that differs. Returns whether the layer changed and leaves it to the caller to announce
// that, unlike redrawBlocks.
bool Map::followPlacements()
{
    if (!_objectMap) {
        _drawn.clear();
        watchBlocks();
        return false;
    }
    // Kept now because _drawn is replaced before the two sizes are compared.
    const size_t drawnBefore = _drawn.size();
    std::vector<Drawn> live;
    live.reserve(size_t(_animatedBlocks->animations().size()));
    for (const QPointer<AnimationProperties>& placement : std::as_const(_animatedBlocks->animations())) {
        if (placement)
            live.push_back(Drawn { placement->id(), placement->area(), QRect() });
    }
    const auto same = [](const Drawn& a, const Drawn& b) {
        return a.block == b.block && a.area == b.area;
    };
    // What changed lies between the placements kept in front and behind:
    // those drawn there before and those there now are drawn again, as the
    // order of overlapping ones may have changed too.
    size_t front = 0;
    // An entry that matches keeps its recorded extent without a new lookup; redrawBlocks keeps
    // that extent current when the block itself changes.
    const size_t common = std::min(live.size(), _drawn.size());
    while (front < common && same(live[front], _drawn[front])) {
        live[front].extent = _drawn[front].extent;
        ++front;
    }
    size_t back = 0;
    // The bound keeps an entry matched from the front from being matched again from the back.
    // Going from A, A to a single A, front is 1 and back stays 0, so the second A's old extent is
    // still redrawn.
    while (back < common - front && same(live[live.size() - 1 - back], _drawn[_drawn.size() - 1 - back])) {
        live[live.size() - 1 - back].extent = _drawn[_drawn.size() - 1 - back].extent;
        ++back;
    }
    QList<QRect> areas;
    // Old extents are needed to clear what has gone. From A, B, C, D to A, C, D, front is 1 and
    // back is 2: B's old extent is redrawn and no live entry needs a new one.
    for (size_t i = front; i < _drawn.size() - back; ++i) {
        if (!_drawn[i].extent.isEmpty())
            areas.append(_drawn[i].extent);
    }
    for (size_t i = front; i < live.size() - back; ++i) {
        live[i].extent = extentOf(live[i].block, live[i].area.topLeft());
        if (!live[i].extent.isEmpty())
            areas.append(live[i].extent);
    }
    // Must come before any redraw, since redrawAreas and redrawAll read the placements from
    // _drawn.
    _drawn = std::move(live);
    bool changed = false;
    if (_tileMap && _objectMap->size() != _tileMap->size()) {
        // A step put back another shape: the layer takes it, drawn anew.
        const QSize size = _tileMap->size();
        _objectMap->setTiles(TileMap::Rows(size.height(), QList<TileMap::TileData>(size.width())));
        changed = true;
        redrawAll();
    } else {
        changed = redrawAreas(areas);
    }
    // When both sizes match and front and back cover every entry, the placed ids are the same as
    // before and the watched blocks can stay as they are.
    if (front + back != _drawn.size() || drawnBefore != _drawn.size())
        watchBlocks();
    return changed;
}

// Works out how each area should look from the whole of _drawn, then writes just the cells that
// differ and signals once for all of them.
bool Map::redrawAreas(const QList<QRect>& areas)
{
    if (!_objectMap || areas.isEmpty())
        return false;
    if (areas.size() > AreasDrawnApart)
        return redrawAll();
    const QRect layer = _objectMap->rect();
    const TileMap::Rows& live = _objectMap->tiles();
    std::vector<TileMap::CellWrite> writes;
    std::vector<TileMap::TileData> shown;
    // A cell no block covers: hidden, showing tile 0, as a new layer's.
    const TileMap::TileData empty = _objectMap->withTile(TileMap::TileData(), 0);
    KnownBlocks blocks;
    for (const QRect& wanted : areas) {
        const QRect area = wanted & layer;
        if (area.isEmpty())
            continue;
        // One buffer, row by row, reused for each area. In an area 3 wide with its corner at (4,
        // 2), cell (5, 3) has index 1 * 3 + 1 = 4.
        shown.assign(size_t(area.width()) * size_t(area.height()), empty);
        // Unchanged placements are drawn too: they may reach into the area, and drawing in
        // _drawn's order puts later ones over earlier ones.
        for (const Drawn& drawn : _drawn) {
            if (!drawn.extent.intersects(area))
                continue;
            for (const TileAnimation* block : blocksOf(drawn.block, &blocks)) {
                drawFirstFrame(
                    block, drawn.area.topLeft(), area, [&](int x, int y, const AnimationFrame::Cell& cell) {
                        shown[size_t(y - area.top()) * size_t(area.width()) + size_t(x - area.left())]
                            = blockCell(cell);
                    });
            }
        }
        for (int y = area.top(); y <= area.bottom() && y < live.size(); ++y) {
            const QList<TileMap::TileData>& row = live.at(y);
            for (int x = area.left(); x <= area.right() && x < row.size(); ++x) {
                const TileMap::TileData& cell
                    = shown[size_t(y - area.top()) * size_t(area.width()) + size_t(x - area.left())];
                // Nothing is written until all areas are compared. A cell in two overlapping areas
                // may be listed twice, but with the same value, as both are drawn from the same
                // placements.
                if (row.at(x) != cell)
                    writes.push_back(TileMap::CellWrite { QPoint(x, y), cell });
            }
        }
    }
    if (writes.empty() || _objectMap->setCells(writes) == 0)
        return false;
    emit _objectMap->tilesChanged();
    return true;
}

bool Map::redrawAll()
{
    if (!_objectMap)
        return false;
    const QRect layer = _objectMap->rect();
    TileMap::Rows shown(layer.height(),
                        QList<TileMap::TileData>(layer.width(), _objectMap->withTile(TileMap::TileData(), 0)));
    KnownBlocks blocks;
    for (const Drawn& drawn : _drawn) {
        if (!drawn.extent.intersects(layer))
            continue;
        for (const TileAnimation* block : blocksOf(drawn.block, &blocks)) {
            drawFirstFrame(block, drawn.area.topLeft(), layer,
                           [&](int x, int y, const AnimationFrame::Cell& cell) {
                               shown[y][x] = blockCell(cell);
                           });
        }
    }
    const bool changed = _objectMap->editCells([&](TileMap::Rows& cells) {
        bool any = false;
        for (qsizetype y = 0; y < cells.size() && y < shown.size(); ++y) {
            // Read through as_const so that comparing doesn't detach the shared rows; only a row
            // with a differing cell is opened for writing.
            const QList<TileMap::TileData>& row = std::as_const(cells).at(y);
            const QList<TileMap::TileData>& wanted = shown.at(y);
            for (qsizetype x = 0; x < row.size() && x < wanted.size(); ++x) {
                if (row.at(x) != wanted.at(x)) {
                    cells[y][x] = wanted.at(x);
                    any = true;
                }
            }
        }
        return any;
    });
    if (changed)
        emit _objectMap->tilesChanged();
    return changed;
}

void Map::redrawBlocks(const QList<QUuid>& blocks)
{
    // The cast also fails once the parent is down to its QObject part, as while it deletes its
    // children, so a block's destroyed signal arriving then stops here.
    if (!_objectMap || blocks.isEmpty() || !qobject_cast<const Project*>(parent()))
        return;
    const QSet<QUuid> ids(blocks.cbegin(), blocks.cend());
    QList<QRect> areas;
    for (Drawn& drawn : _drawn) {
        if (!ids.contains(drawn.block))
            continue;
        const QRect extent = extentOf(drawn.block, drawn.area.topLeft());
        // Both extents count: a block shrinking from 4x4 to 2x2 leaves cells to clear in the old
        // one, a growing block needs the new one.
        if (!drawn.extent.isEmpty())
            areas.append(drawn.extent);
        if (!extent.isEmpty() && extent != drawn.extent)
            areas.append(extent);
        // Has to be stored before redrawAreas, which skips placements whose recorded extent misses
        // the area.
        drawn.extent = extent;
    }
    watchBlocks();
    if (redrawAreas(areas))
        emit objectsRedrawn();
}

// Brings _watched, which maps a block to its id, in line with the ids in _drawn; call it after
// _drawn or the blocks behind its ids change.
void Map::watchBlocks()
{
    QSet<QUuid> placed;
    for (const Drawn& drawn : _drawn)
        placed.insert(drawn.block);
    for (auto it = _watched.begin(); it != _watched.end();) {
        if (placed.contains(it.value())) {
            ++it;
            continue;
        }
        // Cuts every connection from this block to the map, not just those made below.
        disconnect(it.key(), nullptr, this, nullptr);
        it = _watched.erase(it);
    }
    for (const QUuid& id : std::as_const(placed)) {
        for (TileAnimation* block : blocksOf(id)) {
            // Lambda connections can't be made unique by Qt, so this check is what keeps a block
            // from being connected twice.
            if (_watched.contains(block))
                continue;
            _watched.insert(block, id);
            // Only the first frame is drawn.
            connect(block, &Animation::frameChanged, this, [this, id](int index) {
                // A negative index redraws as well as 0.
                if (index <= 0)
                    redrawBlocks({ id });
            });
            connect(block, &Animation::sizeChanged, this, [this, id] { redrawBlocks({ id }); });
            connect(block, &Animation::contentChanged, this, [this, id] { redrawBlocks({ id }); });
            connect(block, &QObject::destroyed, this, [this, id](QObject* gone) {
                // The pointer serves as a key only, the TileAnimation part being gone already. It
                // is removed first so that a new block at the same address isn't taken for one
                // already watched.
                _watched.remove(gone);
                redrawBlocks({ id });
            });
        }
    }
}

void Map::followList(MapObjects* list)
{
    // Following the same list again adds no second connection.
    connect(list, &MapObjects::animationsChanged, this, &Map::blockListsChanged, Qt::UniqueConnection);
}

void Map::blockListsChanged()
{
    // The placed blocks found in the lists now, against those watched: a
    // block deleted, or one added under a placed id, changes what shows.
    QHash<QUuid, QSet<QObject*>> watched;
    for (auto it = _watched.cbegin(); it != _watched.cend(); ++it)
        watched[it.value()].insert(it.key());
    QSet<QUuid> placed;
    for (const Drawn& drawn : _drawn)
        placed.insert(drawn.block);
    QList<QUuid> changed;
    for (const QUuid& id : std::as_const(placed)) {
        QSet<QObject*> found;
        for (TileAnimation* block : blocksOf(id))
            found.insert(block);
        // An id with no watched block gives an empty set, equal to finding none, so a placed id
        // whose block is still absent causes no redraw.
        if (found != watched.value(id))
            changed.append(id);
    }
    redrawBlocks(changed);
}

void Map::placeAnimations()
{
    for (const QPointer<AnimationProperties>& placement : std::as_const(_animatedBlocks->animations())) {
        if (placement && _tileMap)
            _tileMap->fillRect(placement->area(), true);
    }
    // Drawn after the areas are filled in the tile map; the object layer itself takes nothing from
    // that fill.
    drawAnew();
}

// Rebuilds _drawn with freshly measured extents instead of comparing it with the old record. The
// result of redrawAll is dropped, so objectsRedrawn isn't emitted from here.
void Map::drawAnew()
{
    _drawn.clear();
    if (!_objectMap) {
        watchBlocks();
        return;
    }
    for (const QPointer<AnimationProperties>& placement : std::as_const(_animatedBlocks->animations())) {
        if (placement)
            _drawn.push_back(Drawn { placement->id(), placement->area(),
                                     extentOf(placement->id(), placement->area().topLeft()) });
    }
    watchBlocks();
    redrawAll();
}
