#include "undo/mapeditcommand.h"

MapEditCommand::MapEditCommand(const QString& text, Map* map, const Map::State& before,
                               const Map::State& after)
    : UndoStep(text)
    , _map(map)
    , _before(before)
    , _after(after)
{
    if (map)
        setOwner(map->id());
    // Found once here: every undo and redo then reads only the rows the
    // edit changed.
    _lists.rows = Map::stepRows(before, after);
}

MapEditCommand::~MapEditCommand() = default;

UndoStep* MapEditCommand::copy() const
{
    return new MapEditCommand(*this);
}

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
