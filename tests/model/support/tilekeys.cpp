/*
 * Reads a tile set's keys in tile order, and rebuilds the set from new tiles that carry the given
 * keys, one tile per key in list order.
 */
#include "tilekeys.h"

#include "model/tile.h"
#include "model/tileset.h"

namespace TileKeys {

QList<quint32> of(const TileSet* tiles)
{
    QList<quint32> keys;
    for (const Tile* tile : tiles->tiles())
        keys << tile->key();
    return keys;
}

void remake(TileSet* tiles, const QList<quint32>& keys)
{
    tiles->rebuildTiles([&] {
        QList<Tile*> made;
        for (const quint32 key : keys) {
            auto* tile = new Tile(0, tiles);
            tile->setKey(key);
            made << tile;
        }
        return made;
    });
}

} // namespace TileKeys
