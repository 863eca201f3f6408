#include "model/mapobjects.h"

#include "model/modeltypes.h"

#include "model/animationframe.h"

#include <QMetaType>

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
    // Unique, so that a second call with the same tile set cannot follow
    // every edit twice.
    connect(tiles.data(), &TileSet::tileMoved, this, &MapObjects::followEdit, Qt::UniqueConnection);
    connect(tiles.data(), &TileSet::tileSwapped, this, &MapObjects::followEdit, Qt::UniqueConnection);
    connect(tiles.data(), &TileSet::tileInserted, this, &MapObjects::followEdit, Qt::UniqueConnection);
    connect(tiles.data(), &TileSet::tileDeleted, this, &MapObjects::followEdit, Qt::UniqueConnection);
}

void MapObjects::followEdit()
{
    followNumbering(false);
}

void MapObjects::followNumbering(bool announce)
{
    QList<QPointer<TileAnimation>> changed;
    for (const QPointer<TileAnimation>& block : std::as_const(_blocks)) {
        if (block && block->refreshNumbers())
            changed.append(block);
    }
    if (!announce)
        return;
    // All renumbered before any is announced.
    for (const QPointer<TileAnimation>& block : std::as_const(changed)) {
        if (block)
            emit block->contentChanged();
    }
}
