#pragma once

#include <QList>
#include <QtGlobal>

class TileSet;

// The tiles' keys, and the tiles made again with given keys as the undo of a
// tile set structure step makes them.
namespace TileKeys {

QList<quint32> of(const TileSet* tiles);
void remake(TileSet* tiles, const QList<quint32>& keys);

} // namespace TileKeys
