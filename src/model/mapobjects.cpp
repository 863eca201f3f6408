#include "model/mapobjects.h"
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
    // swap twice (which would undo it).
    connect(tiles.data(), &TileSet::tileSwapped, this, &MapObjects::swapTiles, Qt::UniqueConnection);
}

void MapObjects::swapTiles(int first, int second)
{
    renumberBlocks(_blocks, [first, second](int tile) {
        return tile == first ? second : (tile == second ? first : tile);
    });
}

void MapObjects::renumberTiles(const std::vector<int>& renumbering)
{
    const int limit = int(renumbering.size());
    const QList<QPointer<TileAnimation>> changed = renumberBlocks(
        _blocks, [&](int tile) { return tile >= 0 && tile < limit ? renumbering[size_t(tile)] : tile; });
    for (const QPointer<TileAnimation>& block : changed) {
        if (block)
            emit block->contentChanged();
    }
}
