// What the user sees
//
// A View holds every place of the project by who it shows: a cell names the
// key of its tile (Tile::key), a placed sprite and an animation cell the key
// of their sprite, and apart the picture of every key. Pictures are compared
// through the keys' pictures (so two tiles drawn alike are alike, and a
// loaded project, whose tiles have new keys, compares with the saved one);
// places are compared by the keys (see "Places" below).
// places are compared by the keys (see "Places" in place.h).
#pragma once

#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

#include "model/map.h"

class Project;

namespace History {

class PictureIds;

// The picture of a cell of a document added since the first project that
// names a tile or sprite the first project did not have: any picture may
// stand for it there once every step is undone.
constexpr int kAnyPicture = -0x40000000;

// The picture of a placed sprite whose sprite is deleted (PlacedView::hidden).
constexpr int HiddenPicture = -0x7fffffff;

// The picture of a placed sprite of a deleted bank, less the number it keeps
// (and saves): it shows nothing.
constexpr int DeletedBankPicture = -0x60000000;

struct CellView
{
    bool visible = false;
    bool inRange = true;
    // Of the tile or sprite shown, when in range; of a map cell, the tile it
    // names (shownKey the one it shows: the stand-in while it is deleted).
    quint32 key = 0;
    quint32 shownKey = 0;
    int number = 0;
    int offset = 0;
    int turns = 0;
    int picture = -1; // of the tile or sprite shown; -1 - number past the end
    // The cell names a number kept from a file (Numbering::numberKey), which
    // it shows whatever its set holds: key is that key.
    bool kept = false;
};

struct PlacementView
{
    QUuid block;
    QRect area;
    int initialDelay = 0;
    int repeatDelay = 0;
    int startFrame = 0;
};

struct PlacedView
{
    Map::PlacedSprite sprite;
    CellView shown; // for a single sprite: which sprite
    // A single sprite of a sprite deleted from its bank: the map keeps it,
    // naming the sprite by key, but neither draws nor saves it.
    bool hidden = false;
};

struct MapView
{
    // Where the map's first cells lie now (Map::origin): a place on the map
    // is counted from there, so that it stays put as a resize moves the cells.
    QPoint origin;
    QSize layerSize[2];
    QList<CellView> layers[2]; // row by row
    QList<PlacementView> placements;
    QList<PlacedView> sprites;

    const CellView* cell(int layer, int x, int y) const
    {
        const QSize& size = layerSize[layer];
        if (x < 0 || y < 0 || x >= size.width() || y >= size.height())
            return nullptr;
        return &layers[layer].at(y * size.width() + x);
    }
    // The cell at a place counted from the origin.
    const CellView* placeCell(int layer, int x, int y) const
    {
        return cell(layer, x + origin.x(), y + origin.y());
    }
    // The cells of a layer, counted from the origin.
    QRect placeRect(int layer) const { return QRect(-origin, layerSize[layer]); }
};

struct AnimationView
{
    QSize size;
    int delay = 0;
    int type = 0;
    QList<QSize> frameSizes;
    QList<QList<CellView>> frames;
};

struct Documents
{
    QUuid tileSet;
    QUuid blocks;
    QUuid bank;
    QList<QUuid> maps;
    QList<QUuid> blockIds;
    QList<QUuid> animations; // the bank's, the first first
    // A wide run's second tile set and bank (null once the bank is
    // deleted).
    QUuid tileSet2;
    QUuid bank2;
    // The number each sprite of the second bank had when the bank was
    // deleted, by key: its placed sprites keep it.
    QHash<quint32, int> deletedSprites;
};

struct View
{
    QList<quint32> tileKeys;
    QHash<quint32, QPair<int, int>> tilePictures; // picture, palette offset
    QList<quint32> spriteKeys;
    QHash<quint32, int> spritePictures;
    QList<QUuid> mapIds;
    QHash<QUuid, MapView> maps;
    QList<QUuid> blockIds;
    QHash<QUuid, AnimationView> blocks;
    QList<QUuid> animationIds;
    QHash<QUuid, AnimationView> animations;
    QStringList outOfRange;
    // A wide run's second tile set and bank (empty otherwise); their
    // pictures are in tilePictures and spritePictures, keys being unique.
    QList<quint32> tileKeys2;
    QList<quint32> spriteKeys2;
    // Each map's tile set, by map, for a wide run's maps on the second set.
    QHash<QUuid, QUuid> mapTileSet;
    // The palette's entries, as colour edits change them.
    QList<ushort> palette;

    int tilePicture(const CellView& cell) const { return cell.picture; }
    int spritePicture(const CellView& cell) const { return cell.picture; }
};

int turnsOf(bool rotate, bool flip, bool mirror);
View capture(const Project* project, const Documents& documents, PictureIds& pictures,
             const std::function<QString(const QUuid&)>& nameOf);

} // namespace History
