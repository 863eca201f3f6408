#include "undo/tilemovecommand.h"

#include <algorithm>

#include "model/tile.h"
#include "model/tileset.h"
#include "undo/editrecorder.h"
#include "undo/tilesetwatch.h"

TileMoveCommand::TileMoveCommand(const QString& text, TileSetWatch* watch, int from, int to)
    : UndoStep(text)
    , _watch(watch)
    , _from(from)
    , _to(to)
{
    const QList<Tile*>& tiles = watch->tileSet()->tiles();
    _key = tiles.at(to)->key();
    // The tile before a place, in the order without the moved tile.
    const auto before = [&](int place) -> quint32 {
        if (place == 0)
            return 0;
        const int at = place - 1 < to ? place - 1 : place;
        return tiles.at(at)->key();
    };
    _follows = { before(from), before(to) };
}

TileMoveCommand::~TileMoveCommand() = default;

UndoStep* TileMoveCommand::copy() const
{
    return new TileMoveCommand(*this);
}

void TileMoveCommand::undo()
{
    _applied.undo([this] { apply(_from); });
}

void TileMoveCommand::redo()
{
    _applied.redo([this] { apply(_to); });
}

// Behind the tile it followed on that side, where the step left it behind
// the one it followed on the other; moved since by another document, it
// stays.
int TileMoveCommand::byNeighbours(const TileSet& tiles, int side, int now) const
{
    const quint32 follow = _follows[side == _to ? 1 : 0];
    const quint32 leftBehind = _follows[side == _to ? 0 : 1];
    const int behind = leftBehind == 0 ? -1 : tiles.placeOf(leftBehind);
    const bool asLeft = leftBehind == 0 ? now == 0 : (behind < 0 || behind + 1 == now);
    if (!asLeft)
        return now;
    if (follow == 0)
        return 0;
    const int at = tiles.placeOf(follow);
    if (at < 0)
        return std::clamp(side, 0, tiles.tileCount() - 1);
    return at > now ? at : at + 1;
}

// Over the order the apply before left, the tile goes back to where that one
// took it from, however it had to merge with changes made since.
void TileMoveCommand::apply(int side)
{
    if (!_watch)
        return;
    TileSet& tiles = *_watch->tileSet();
    const int now = tiles.placeOf(_key);
    if (now < 0)
        return;
    const int at = _tookFrom >= 0 && !_left.isEmpty() && tiles.numbering().keys() == _left
        ? std::min(_tookFrom, tiles.tileCount() - 1)
        : byNeighbours(tiles, side, now);
    _tookFrom = now;
    if (at != now)
        _watch->recorder()->restoreTileMove(&tiles, now, at);
    // The order as this apply leaves it, found so again by the opposite one
    // (the steps since undone) takes the tile back to where this one took it
    // from. Kept only where the neighbours would not say the same: a kept
    // copy costs the next move of the set a copy of its keys.
    const int placed = tiles.placeOf(_key);
    const bool neighboursSuffice = placed >= 0
        && byNeighbours(tiles, side == _to ? _from : _to, placed)
            == std::min(_tookFrom, tiles.tileCount() - 1);
    _left = neighboursSuffice ? QList<quint32>() : tiles.numbering().keys();
}
