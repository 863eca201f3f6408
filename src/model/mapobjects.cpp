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
    const TileSet* tiles = _tileSet.data();
    // Looked up once for every block naming the list's tiles.
    const TileAnimation::Renumbering renumbering = tiles ? TileAnimation::renumbering(*tiles)
                                                         : TileAnimation::Renumbering();
    // Every block asked for at once, ahead of its renumbering, which then
    // seldom waits for it: the blocks lie apart in memory, and an undo of a
    // move renumbers most of them.
    for (const QPointer<TileAnimation>& block : std::as_const(_listed))
        TileAnimation::prefetch(block.data());
    // Where in the list the changed ones are, kept on the stack: an undo
    // of a move renumbers most blocks, and allocates nothing for it. The
    // renumbering calls no listener, so the list stands still meanwhile.
    QVarLengthArray<qsizetype, 256> changed;
    for (qsizetype at = 0; at < _listed.size(); ++at) {
        TileAnimation* block = _listed.at(at).data();
        if (!block)
            continue;
        if ((tiles ? block->followNumbering(renumbering, this) : block->refreshNumbers()) && announce)
            changed.append(at);
    }
    if (changed.isEmpty())
        return;
    // All renumbered before any is announced; a copy, as a listener of a
    // block may change the list.
    const QList<QPointer<TileAnimation>> blocks = _listed;
    for (const qsizetype at : std::as_const(changed)) {
        if (TileAnimation* block = blocks.at(at).data())
            emit block->contentChanged();
    }
}
