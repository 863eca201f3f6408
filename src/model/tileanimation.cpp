#include "model/tileanimation.h"

#include <QColor>
#include <QMetaType>

#include <algorithm>

#include "model/mapobjects.h"
#include "model/modeltypes.h"
#include "model/tile.h"

TileAnimation::TileAnimation(QObject* parent)
    : Animation(TileCells, tr("Blocks!"), parent)
{
    ModelTypes::registerAll();
}

TileAnimation::~TileAnimation() = default;

TileAnimation::State TileAnimation::tileState() const
{
    State state;
    static_cast<Animation::State&>(state) = Animation::state();
    state.type = _type;
    return state;
}

const TileSet* TileAnimation::cellTiles() const
{
    if (_tileSet)
        return _tileSet.data();
    const auto* list = qobject_cast<const MapObjects*>(parent());
    return list ? list->tileSet().data() : nullptr;
}

void TileAnimation::setTileSet(const QPointer<TileSet>& tileSet)
{
    _tileSet = tileSet;
    for (const QPointer<AnimationFrame>& frame : frames()) {
        if (frame)
            numberCells(*frame);
    }
}

quint32 TileAnimation::keyAt(int number) const
{
    const TileSet* tiles = cellTiles();
    const Tile* tile = tiles ? tiles->tile(number) : nullptr;
    return tile ? tile->key() : 0;
}

int TileAnimation::shownNumberOf(quint32 key) const
{
    const TileSet* tiles = cellTiles();
    if (!tiles)
        return -1;
    const int number = tiles->numberOf(key);
    if (number >= 0)
        return number;
    // A key the set never had (a cell copied from another set) stays as it
    // was written.
    return tiles->standInOf(key) != 0 ? tiles->shownNumberOf(key) : -1;
}

bool TileAnimation::followedNumbering(Numbering* numbering) const
{
    const TileSet* tiles = cellTiles();
    *numbering = tiles ? tiles->numbering() : Numbering();
    return true;
}

bool TileAnimation::renumber(AnimationFrame& frame) const
{
    const TileSet* tiles = cellTiles();
    if (!tiles)
        return false;
    const TileSet::KeyTable& table = tiles->keyTable();
    return frame.renumberCells([this, &table](quint32 key) {
        const qint32 number = table.find(key);
        return number >= 0 ? int(number) : shownNumberOf(key);
    });
}

bool TileAnimation::followNumbering(const Numbering& numbering, const TileSet::KeyTable& table)
{
    // Written out as in renumber: a call per cell costs every tile set
    // undo and redo that renumbers the blocks.
    const auto numberOf = [this, &table](quint32 key) {
        const qint32 number = table.find(key);
        return number >= 0 ? int(number) : shownNumberOf(key);
    };
    bool changed = false;
    for (const QPointer<AnimationFrame>& frame : frames()) {
        if (frame && frame->follow(numbering, numberOf))
            changed = true;
    }
    return changed;
}

void TileAnimation::applyTileState(const State& state, const State& replaced)
{
    State result;
    static_cast<Animation::State&>(result) = applied(state, replaced);
    result.type = _type == replaced.type ? state.type : _type;
    if (result != tileState())
        restoreTileState(result);
}

void TileAnimation::restoreTileState(const State& state)
{
    _type = state.type;
    restore(state);
}

void TileAnimation::setMapObjectType(MapObjectType type)
{
    _type = type;
    emit contentChanged();
}

QImage TileAnimation::thumbnail(QSize size) const
{
    if (!_tileSet)
        return emptyThumbnail(size);
    const TileSet* tiles = _tileSet.data();
    const int tileCount = tiles->tileCount();
    return firstFrameThumbnail(size, TileSet::TileSize, true,
                               [tiles, tileCount](const AnimationFrame::Cell& c) {
                                   // A cell naming a tile the set does not have stays background.
                                   if (c.index < 0 || c.index >= tileCount)
                                       return QImage();
                                   return tiles->tileImage(c.index, c.rotate, c.flip, c.mirror, c.offset);
                               });
}
