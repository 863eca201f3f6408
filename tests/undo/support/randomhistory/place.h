// Places
//
// Where a step's change lies: a map's size, a cell of a map layer, a placed
// block, a placed sprite, an animation's shape and each frame cell, a tile's
// or a sprite's image (by key, so a renumbering moves nothing), and the
// tile and sprite orders. A place's value names what it shows by key, not by
// picture: drawing on tile K changes the place "image of K", not every cell
// showing K, so a cell painted with K after the drawing is no place of that
// step. Placed blocks and sprites are places by content (a list of them is a
// multiset: the value is how many there are).
#pragma once

#include <QHash>
#include <QPoint>
#include <QString>
#include <QUuid>

#include <functional>

#include "undo/support/randomhistory/view.h"

namespace History {

enum PlaceKind : int {
    MapSize,
    MapCell,
    Placement,
    PlacedSprite,
    AnimationShape,
    FrameCell,
    TileImage,
    TileOrder,
    SpriteImage,
    SpriteOrder
};

struct Place
{
    explicit Place(int kind = 0, const QUuid& document = QUuid(), int layer = 0, int x = 0, int y = 0)
        : kind(kind)
        , document(document)
        , layer(layer)
        , x(x)
        , y(y)
    { }

    int kind = 0;
    QUuid document;
    int layer = 0;
    int x = 0;
    int y = 0;
    quint32 key = 0;
    QString item; // the content of a placed block or sprite

    bool operator==(const Place& o) const
    {
        return kind == o.kind && document == o.document && layer == o.layer && x == o.x && y == o.y
            && key == o.key && item == o.item;
    }
};

size_t qHash(const Place& place, size_t seed = 0);

QString cellValue(const CellView& cell, bool mapCell);
// Placed blocks and sprites lie where they are counted from the map's origin.
QString placementItem(const PlacementView& p, const QPoint& origin,
                      const std::function<QString(const QUuid&)>& nameOf);
QString placedItem(const PlacedView& placed, const QPoint& origin);
// The value of a placed block or sprite's place: how many equal ones lie
// there, nothing for none; and that count read back.
QString placedCountText(int count);
int placedCount(const QString& value);
// The value of one place in a view, as PlaceDiff gives it.
QString placeValue(const View& view, const Place& place, const std::function<QString(const QUuid&)>& nameOf);

} // namespace History
