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
    if (_map)
        _map->restore(_before);
    _applied = false;
}

void MapEditCommand::redo()
{
    if (_applied)
        return;
    if (_map)
        _map->restore(_after);
    _applied = true;
}
