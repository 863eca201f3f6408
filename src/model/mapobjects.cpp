#include "model/mapobjects.h"

#include "model/modeltypes.h"

#include "model/animationframe.h"

#include <QMetaType>
#include <QVarLengthArray>

MapObjects::MapObjects(QObject* parent)
    : QObject(parent)
    , _id(QUuid::createUuid())
    , _name(tr("Empty"))
{
    ModelTypes::registerAll();
    // Whoever changes the table emits this, also code writing it directly.
    connect(this, &MapObjects::animationsChanged, this, [this] { _listedValid = false; });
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
    _tileSetId = tiles->id();
    tiles->addBlockList(_id, this);
}

void MapObjects::followNumbering(bool announce)
{
    if (!_listedValid) {
        _listed = _blocks.values();
        _listedValid = true;
    }
    // A copy: a listener of a block may change the list.
    const QList<QPointer<TileAnimation>> blocks = _listed;
    // The numbering, looked up once for every block naming the list's
    // tiles.
    const TileSet* tiles = _tileSet.data();
    const Numbering numbering = tiles ? tiles->numbering() : Numbering();

    // Where in `blocks` the changed ones are, kept on the stack: an undo
    // of a move renumbers most blocks, and allocates nothing for it.
    QVarLengthArray<qsizetype, 256> changed;
    for (qsizetype at = 0; at < blocks.size(); ++at) {
        TileAnimation* block = blocks.at(at).data();
        if (!block)
            continue;
        if ((tiles ? block->followNumbering(numbering, *tiles, this) : block->refreshNumbers()) && announce)
            changed.append(at);
    }
    // All renumbered before any is announced.
    for (const qsizetype at : std::as_const(changed)) {
        if (TileAnimation* block = blocks.at(at).data())
            emit block->contentChanged();
    }
}
