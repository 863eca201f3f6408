#pragma once

#include <QString>

#include <functional>

#include "undo/undostep.h"

// A tile moved to another place in its tile set, as one undo step. A move
// only renumbers tiles, so the step holds the two places and nothing of the
// maps or blocks: undo moves the tile back, which renumbers every cell back,
// and redo moves it again. Pushed after the move, so its first redo does
// nothing.
class TileMoveCommand : public UndoStep
{
public:
    // Moves the tile at `from` to `to`.
    using Move = std::function<void(int from, int to)>;

    TileMoveCommand(const QString& text, int from, int to, Move move);
    ~TileMoveCommand() override;

    void undo() override;
    void redo() override;

    int from() const { return _from; }
    int to() const { return _to; }

protected:
    UndoStep* copy() const override;

private:
    TileMoveCommand(const TileMoveCommand&) = default;

    int _from;
    int _to;
    Move _move;
};
