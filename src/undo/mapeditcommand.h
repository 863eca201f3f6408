#pragma once

#include <QPointer>
#include <QString>
#include <QUndoCommand>

#include "model/map.h"
#include "undo/appliedchange.h"

// One finished map edit, built by the map editor when its outermost edit
// transaction closes. Pushed after the edit, so its first redo does nothing;
// never merges. Does nothing once its map is deleted.
class MapEditCommand : public QUndoCommand
{
public:
    MapEditCommand(const QString& text, Map* map, const Map::State& before, const Map::State& after);
    ~MapEditCommand() override;

    void undo() override;
    void redo() override;

    Map* map() const { return _map; }
    const Map::State& before() const { return _before; }
    const Map::State& after() const { return _after; }

private:
    QPointer<Map> _map;
    Map::State _before;
    Map::State _after;
    Map::Applied _lists;
    AppliedChange _applied;
};
