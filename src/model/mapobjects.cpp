#include "model/mapobjects.h"

#include <climits>
#include "model/modeltypes.h"

#include "model/animationframe.h"

#include <QMetaType>

namespace {

// Renumbers the cells of every block frame by frame, so that rows holding no
// changed number stay shared with the blocks' undo snapshots; returns the
// blocks whose cells changed, all renumbered before any caller announces one.
template<typename NewIndex>
QList<QPointer<TileAnimation>> renumberBlocks(const MapObjects::Blocks& blocks, const NewIndex& newIndex)
{
    QList<QPointer<TileAnimation>> changed;
    for (const QPointer<TileAnimation>& block : blocks) {
        if (!block)
            continue;
        bool any = false;
        for (const QPointer<AnimationFrame>& frame : block->frames()) {
            if (frame && frame->renumberCells(newIndex))
                any = true;
        }
        if (any)
            changed.append(block);
    }
    return changed;
}

// A tile's number as the renumbering gives it; numbers past its end stay.
auto byTable(const std::vector<int>& renumbering)
{
    return [&renumbering, limit = int(renumbering.size())](int tile) {
        return tile >= 0 && tile < limit ? renumbering[size_t(tile)] : tile;
    };
}

} // namespace

MapObjects::MapObjects(QObject* parent)
    : QObject(parent)
    , _id(QUuid::createUuid())
    , _name(tr("Empty"))
{
    ModelTypes::registerAll();
}

MapObjects::~MapObjects() = default;

TileAnimation* MapObjects::animation(const QUuid& id) const
{
    return _blocks.value(id).data();
}

QPointer<TileAnimation> MapObjects::createTileAnimation(QString name)
{
    auto* block = new TileAnimation(this);
    block->setName(name);
    _blocks.insert(block->id(), block);
    emit animationsChanged();
    return block;
}

void MapObjects::addAnimation(TileAnimation* block)
{
    _blocks.insert(block->id(), block);
    emit animationsChanged();
}

bool MapObjects::removeAnimation(const QUuid& id)
{
    if (!_blocks.contains(id))
        return false;
    const QPointer<TileAnimation> block = _blocks.take(id);
    delete block.data();
    emit animationsChanged();
    return true;
}

void MapObjects::setName(QString name)
{
    if (name == _name)
        return;
    _name = name;
    emit nameChanged(name);
}

void MapObjects::setTileSet(QPointer<TileSet> tiles)
{
    _tileSet = tiles;
    if (!tiles)
        return;
    tiles->addBlockList(_id, this);
    // Unique, so that a second call with the same tile set cannot apply every
    // swap or move twice.
    connect(tiles.data(), &TileSet::tileSwapped, this, &MapObjects::swapTiles, Qt::UniqueConnection);
    connect(tiles.data(), &TileSet::tileMoved, this, &MapObjects::moveTile, Qt::UniqueConnection);
    connect(tiles.data(), &TileSet::tileInserted, this, &MapObjects::tileInserted, Qt::UniqueConnection);
    connect(tiles.data(), &TileSet::tileDeleted, this, &MapObjects::tileDeleted, Qt::UniqueConnection);
}

void MapObjects::swapTiles(int first, int second)
{
    renumberBlocks(_blocks, [first, second](int tile) {
        return tile == first ? second : (tile == second ? first : tile);
    });
}

void MapObjects::moveTile(int from, int to)
{
    // Silent, as a swap is: the blocks show the same tiles as before.
    const std::vector<int> renumbering = TileSet::moveRenumbering(from, to);
    renumberBlocks(_blocks, byTable(renumbering));
}

// Blocks follow an insert or delete as the map layers do (TileMap::renumberTiles),
// so that every cell keeps showing its tile: silent, as a swap is.
void MapObjects::tileInserted(int index)
{
    renumberBlocks(_blocks, [index](int tile) { return tile >= index && tile < INT_MAX ? tile + 1 : tile; });
}

void MapObjects::tileDeleted(int index)
{
    renumberBlocks(_blocks, [index](int tile) { return tile == index ? 0 : (tile > index ? tile - 1 : tile); });
}

void MapObjects::renumberTiles(const std::vector<int>& renumbering)
{
    const QList<QPointer<TileAnimation>> changed = renumberBlocks(_blocks, byTable(renumbering));
    for (const QPointer<TileAnimation>& block : changed) {
        if (block)
            emit block->contentChanged();
    }
}
