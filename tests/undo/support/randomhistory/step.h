#pragma once

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUuid>

#include "undo/support/randomhistory/place.h"

namespace History {

// One undo step as the test saw it made.
struct Step
{
    int serial = 0;
    QString label;
    QHash<Place, QPair<QString, QString>> places; // before, after
    QSet<quint32> tileKeys; // added or removed
    QSet<quint32> spriteKeys;
    QSet<QUuid> blocks; // whose frames it changed
    // A map's own step (MapEditCommand), which names a cell showing another
    // tile for a tile gone then by that tile.
    bool onMap = false;
    // The places its last undo or redo found already as it leaves them, with
    // what they showed.
    QHash<Place, QString> leftAsFound;
    // The cells its last undo or redo took away by a resize, with what they
    // showed, and the size it left each map.
    QHash<Place, QString> takenAway;
    QHash<QUuid, QString> sizeLeft;
    // The tile and sprite orders its last undo or redo found and left.
    QHash<Place, QPair<QString, QString>> lastApplied;
    // The keys its last undo or redo took out of an order, with the keys
    // right before and after each then (0 for the front or the end).
    QHash<Place, QHash<quint32, QPair<quint32, quint32>>> takenFrom;
    // The placed sprites its last undo or redo dropped, by place, as its
    // resize left them off the map, with what the place showed before and
    // after: the next one, the place still as left, takes that back, as an
    // Undo+Redo pair changes nothing.
    QHash<Place, QPair<QString, QString>> cutAway;
};

} // namespace History
