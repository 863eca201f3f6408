#include "undo/tilemovecommand.h"

#include <utility>

TileMoveCommand::TileMoveCommand(const QString& text, int from, int to, Move move)
    : UndoStep(text)
    , _from(from)
    , _to(to)
    , _move(std::move(move))
{ }

TileMoveCommand::~TileMoveCommand() = default;

UndoStep* TileMoveCommand::copy() const
{
    return new TileMoveCommand(*this);
}

void TileMoveCommand::undo()
{
    _applied.undo([this] {
        if (_move)
            _move(_to, _from);
    });
}

void TileMoveCommand::redo()
{
    _applied.redo([this] {
        if (_move)
            _move(_from, _to);
    });
}
