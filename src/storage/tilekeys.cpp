#include "storage/tilekeys.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QUuid>

#include "model/project.h"
#include "model/tile.h"
#include "model/tileset.h"
#include "storage/projectfile.h"

namespace {

struct Kept
{
    // The project whose tiles hold the keys; once it is deleted, the keys
    // are free to be given again.
    QPointer<const Project> holder;
    QList<quint32> keys;
    QList<QImage> images;
};

QHash<QUuid, Kept>& kept()
{
    static QHash<QUuid, Kept> table;
    return table;
}

} // namespace

void TileKeys::keep(const Project* project)
{
    if (!project)
        return;
    for (const QPointer<TileSet>& tileSet : project->tileSets()) {
        if (!tileSet)
            continue;
        Kept entry { project, {}, {} };
        entry.keys.reserve(tileSet->tileCount());
        entry.images.reserve(tileSet->tileCount());
        for (const Tile* tile : tileSet->tiles()) {
            entry.keys.append(tile->key());
            entry.images.append(*tile->image());
        }
        kept().insert(tileSet->id(), std::move(entry));
    }
}

void TileKeys::giveBack(TileSet* tileSet)
{
    const auto found = kept().constFind(tileSet->id());
    if (found == kept().cend() || found->holder)
        return;
    const QList<Tile*>& tiles = tileSet->tiles();
    for (qsizetype number = 0; number < tiles.size() && number < found->keys.size(); ++number) {
        // The pixels alone: a tile's colour table follows its palette.
        if (ProjectFile::samePixels(*tiles.at(number)->image(), found->images.at(number)))
            tiles.at(number)->setKey(found->keys.at(number));
    }
}
