#include "undo/mapeditcommand.h"

MapEditCommand::MapEditCommand(const QString& text, Map* map, const Map::State& before,
                               const Map::State& after)
    : QUndoCommand(text)
    , _map(map)
    , _before(before)
    , _after(after)
{
    // Found once here: every undo and redo then reads only the rows the
    // edit changed.
    _lists.rows = Map::stepRows(before, after);
}

MapEditCommand::~MapEditCommand() = default;

// Only what the edit changed is put back: edits made since by other
// documents' steps (a tile deleted, a sprite put back) stay.
void MapEditCommand::undo()
{
    _applied.undo([this] {
        if (_map)
            _map->apply(_before, _after, &_lists);
    });
}

void MapEditCommand::redo()
{
    _applied.redo([this] {
        if (_map)
            _map->apply(_after, _before, &_lists);
    });
}
