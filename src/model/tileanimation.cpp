#include "model/tileanimation.h"

#include <QColor>
#include <QMetaType>

#include <algorithm>

#include "model/mapobjects.h"
#include "model/modeltypes.h"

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

Numbering TileAnimation::cellNumbering() const
{
    if (_tileSet)
        return _tileSet->numbering();
    // A block made in a list before its creator gave it the tile set.
    const auto* list = qobject_cast<const MapObjects*>(parent());
    return list && list->tileSet() ? list->tileSet()->numbering() : Numbering();
}

void TileAnimation::applyTileState(const State& state, const State& replaced)
{
    State result;
    static_cast<Animation::State&>(result) = applied(state, replaced);
    noteGoneCells(state, result);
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
