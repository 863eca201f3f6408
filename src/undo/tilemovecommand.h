#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <array>

#include "undo/undostep.h"

class TileSet;
class TileSetWatch;

// A tile moved to another place in its tile set, as one undo step. A move
// only renumbers tiles, so the step holds the moved tile's key and the
// tiles it followed before and after the move, and nothing of the maps or
// blocks, whose cells name their tiles by key: undo moves the tile back
// behind the tile it followed, and redo moves it again. Tiles inserted,
// deleted or moved since by other documents' steps keep their places. The
// recorder makes the moves (EditRecorder::restoreTileMove); while the set or
// the recorder is gone, undo and redo do nothing (a deleted set's steps are
// taken off every stack: UndoStackProvider::remove). Pushed after the move,
// so its first redo does nothing.
class TileMoveCommand : public UndoStep
{
public:
    // The tile now at `to` of the watched set, moved there from `from`.
    TileMoveCommand(const QString& text, TileSetWatch* watch, int from, int to);
    ~TileMoveCommand() override;

    void undo() override;
    void redo() override;

    int from() const { return _from; }
    int to() const { return _to; }

protected:
    UndoStep* copy() const override;

private:
    TileMoveCommand(const TileMoveCommand&) = default;

    // Moves the tile towards the place it had on that side (`_from` or
    // `_to`).
    void apply(int side);
    // Where an apply towards `side` puts the tile, now at `now`.
    int byNeighbours(const TileSet& tiles, int side, int now) const;

    // The set's and the recorder's: one pointer to guard for both.
    QPointer<TileSetWatch> _watch;
    quint32 _key = 0;
    // The tile it followed before and after the move (0: the front).
    std::array<quint32, 2> _follows {};
    int _from;
    int _to;
    // Where the last apply took the tile from, and the order it left.
    int _tookFrom = -1;
    QList<quint32> _left;
};
