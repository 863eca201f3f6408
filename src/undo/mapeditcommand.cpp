#include "undo/mapeditcommand.h"

MapEditCommand::MapEditCommand(const QString& text, Map* map, const Map::State& before,
                               const Map::State& after)
    : QUndoCommand(text)
    , _map(map)
    , _before(before)
    , _after(after)
{ }

MapEditCommand::~MapEditCommand() = default;

void MapEditCommand::undo()
{
    _applied.undo([this] {
        if (_map)
            _map->restore(_before);
    });
}

void MapEditCommand::redo()
{
    _applied.redo([this] {
        if (_map)
            _map->restore(_after);
    });
}
