#include "model/mapobjects.h"

#include "model/modeltypes.h"

#include "model/animationframe.h"

#include <QMetaType>
#include <QVarLengthArray>

#include <algorithm>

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
        _listedBlocks.clear();
        for (const QMetaObject::Connection& watch : _listedWatches)
            disconnect(watch);
        _listedWatches.clear();
        for (const QPointer<TileAnimation>& block : std::as_const(_listed)) {
            _listedBlocks.push_back(block.data());
            if (block) {
                _listedWatches.push_back(
                    connect(block, &QObject::destroyed, this, [this] { _listedValid = false; }));
            }
        }
        _listedValid = true;
        _kept.assign(_listedBlocks.size(), Kept());
        _keptSerial = 0;
    }
    const TileSet* tiles = _tileSet.data();
    // Looked up once for every block naming the list's tiles.
    TileAnimation::Renumbering renumbering
        = tiles ? TileAnimation::renumbering(*tiles) : TileAnimation::Renumbering();
    const AnimationFrame::Renumbered& renumbered = renumbering.renumbered;
    const bool heard = tiles && _keptSerial != 0 && _keptTiles == tiles
        && _keptFramesVersion == Animation::anyFramesVersion();
    // Since the numbering each block keeps, the list heard every step, none
    // of which renumbered that block's numbers unless it was asked then.
    const bool same = heard && _keptSerial == renumbering.serial;
    const bool chained
        = same || (heard && _keptSerial == renumbered.before && renumbering.serial == renumbered.after);
    const quint64 moved = same ? 0 : renumbered.bits;
    // The blocks to ask, and every one asked for at once, ahead of its
    // renumbering, which then seldom waits for it: the blocks lie apart in
    // memory. Kept on the stack: an undo of a move renumbers most blocks,
    // and allocates nothing for it.
    QVarLengthArray<qsizetype, 256> asked;
    for (qsizetype at = 0; at < _listed.size(); ++at) {
        // A move renumbers only the numbers between its two places.
        const Kept& kept = _kept[size_t(at)];
        if (chained && kept.serial != 0 && (kept.bits & moved) == 0)
            continue;
        asked.append(at);
        TileAnimation::prefetch(_listedBlocks[size_t(at)]);
    }
    // Where in the list the changed ones are. The renumbering calls no
    // listener, so the list stands still meanwhile.
    QVarLengthArray<qsizetype, 256> changed;
    for (const qsizetype at : std::as_const(asked)) {
        Kept& kept = _kept[size_t(at)];
        TileAnimation* block = _listedBlocks[size_t(at)];
        if (!block) {
            kept = { 0, 0 };
            continue;
        }
        renumbering.vouched = chained;
        bool renumbered = false;
        if (tiles) {
            renumbered = block->followNumbering(renumbering, this, kept);
        } else {
            kept = Kept();
            renumbered = block->refreshNumbers();
        }
        if (renumbered && announce)
            changed.append(at);
    }
    _keptTiles = tiles;
    _keptSerial = tiles ? renumbering.serial : 0;
    _keptFramesVersion = Animation::anyFramesVersion();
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

TileAnimation::ShownNumbers MapObjects::shownNumbers(const TileAnimation* block) const
{
    if (!_listedValid)
        return {};
    const auto at = std::find(_listedBlocks.cbegin(), _listedBlocks.cend(), block);
    return at == _listedBlocks.cend() ? TileAnimation::ShownNumbers() : _kept[size_t(at - _listedBlocks.cbegin())];
}
