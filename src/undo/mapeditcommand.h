#pragma once

#include <QPointer>
#include <QString>

#include "model/map.h"
#include "undo/undostep.h"

// One finished map edit, built by the map editor when its outermost edit
// transaction closes. Pushed after the edit, so its first redo does nothing;
// never merges. Does nothing once its map is deleted. It belongs to its map.
class MapEditCommand : public UndoStep
{
public:
    MapEditCommand(const QString& text, Map* map, const Map::State& before, const Map::State& after);
    ~MapEditCommand() override;

    void undo() override;
    void redo() override;

    Map* map() const { return _map; }
    const Map::State& before() const { return _before; }
    const Map::State& after() const { return _after; }

protected:
    UndoStep* copy() const override;

private:
    MapEditCommand(const MapEditCommand&) = default;

    QPointer<Map> _map;
    Map::State _before;
    Map::State _after;
    Map::Applied _lists;
};
