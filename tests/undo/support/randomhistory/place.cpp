/*
 * Gives places and what lies in them a text form, so that two values can be compared as plain
 * strings. The lower functions describe a single cell, placed block or placed sprite; placeValue
 * looks a place up in a view and hands what it finds to them. Positions of placed things are taken
 * relative to the map's origin, and a missing thing reads as an empty string. PlaceDiff builds its
 * texts with the same helpers, so a change of wording here has to reach both sides.
 */
#include "undo/support/randomhistory/place.h"

#include <QStringList>

#include "model/tilemap.h"
#include "undo/support/randomhistory/pictures.h"

namespace History {

// Hashes the same seven members that operator== compares, so equal places hash alike. A member
// hashed here but left out of operator== would break that for QHash and QSet.
size_t qHash(const Place& place, size_t seed)
{
    return qHashMulti(seed, place.kind, place.document, place.layer, place.x, place.y, place.key, place.item);
}

QString cellValue(const CellView& cell, bool mapCell)
{
    // All hidden map cells read alike, whatever number or offset they still hold. Frame cells pass
    // false for mapCell and are described in full even when not visible.
    if (mapCell && !cell.visible)
        return QStringLiteral("hidden");
    // A kept cell is named by its number even when it is in range; otherwise the key is used, and
    // the number only when there is no key to name.
    const QString what = cell.kept ? QStringLiteral("number %1 (kept)").arg(cell.number)
        : cell.inRange             ? QStringLiteral("key %1").arg(cell.key)
                                   : QStringLiteral("number %1 (past the end)").arg(cell.number);
    return QStringLiteral("%1 offset %2%3").arg(what).arg(cell.offset).arg(turnsText(cell.turns));
}

// Taking off the origin keeps the text the same when the map's origin and the block move together:
// a block at x 5 with origin 2 reads 3, and so does one at x 6 with origin 3.
QString placementItem(const PlacementView& p, const QPoint& origin,
                      const std::function<QString(const QUuid&)>& nameOf)
{
    return QStringLiteral("%1 at (%2,%3) %4x%5 delays %6/%7 start %8")
        .arg(nameOf(p.block))
        .arg(p.area.x() - origin.x())
        .arg(p.area.y() - origin.y())
        .arg(p.area.width())
        .arg(p.area.height())
        .arg(p.initialDelay)
        .arg(p.repeatDelay)
        .arg(p.startFrame);
}

QString placedCountText(int count)
{
    // Zero gives the empty string, the same value as an absent place, so "none placed" and "no
    // such map" do not differ.
    return count ? QStringLiteral("%1 placed").arg(count) : QString();
}

int placedCount(const QString& value)
{
    // Reads the number before the first space, so "2 placed" gives 2. It relies on placedCountText
    // putting the count first.
    return value.isEmpty() ? 0 : value.section(QLatin1Char(' '), 0, 0).toInt();
}

QString placedItem(const PlacedView& placed, const QPoint& origin)
{
    const Map::PlacedSprite& s = placed.sprite;
    // An animated sprite is not told apart by which animation it plays, only by its position,
    // timing and the rest below.
    const QString what = s.animation.isNull()
        ? QStringLiteral("sprite %1").arg(cellValue(placed.shown, false))
        : QStringLiteral("animation");
    // The sprite's position is in pixels and the origin in cells, hence the factor. The name goes
    // in last, so a percent sign with a digit in it is not taken for a marker by a later arg().
    return QStringLiteral("%1 at (%2,%3)%4 offset %5 delays %6/%7 start %8 '%9'")
        .arg(what)
        .arg(s.x - origin.x() * TileMap::CellPixels)
        .arg(s.y - origin.y() * TileMap::CellPixels)
        .arg(turnsText(turnsOf(s.rotate, s.flip, s.mirror)))
        .arg(s.paletteOffset)
        .arg(s.initialDelay)
        .arg(s.repeatDelay)
        .arg(s.startFrame)
        .arg(s.name);
}

QString placeValue(const View& view, const Place& place, const std::function<QString(const QUuid&)>& nameOf)
{
    // The diff against an empty view names every place the view has with
    // its value; only the one place is wanted, so look it up directly.
    switch (place.kind) {
    // Keys in their order in the view, joined by spaces. An empty set therefore gives an empty
    // string.
    case TileOrder:
    case SpriteOrder: {
        QStringList text;
        for (quint32 key : place.kind == TileOrder ? view.tileKeys : view.spriteKeys)
            text << QString::number(key);
        return text.join(' ');
    }
    case TileImage: {
        const auto found = view.tilePictures.constFind(place.key);
        return found == view.tilePictures.cend()
            ? QString()
            : QStringLiteral("picture #%1 offset %2").arg(found->first).arg(found->second);
    }
    case SpriteImage: {
        const auto found = view.spritePictures.constFind(place.key);
        return found == view.spritePictures.cend() ? QString() : QStringLiteral("picture #%1").arg(*found);
    }
    // Layer 0 alone stands for the size of the map.
    case MapSize: {
        const auto found = view.maps.constFind(place.document);
        return found == view.maps.cend()
            ? QString()
            : QStringLiteral("%1x%2").arg(found->layerSize[0].width()).arg(found->layerSize[0].height());
    }
    case MapCell: {
        const auto found = view.maps.constFind(place.document);
        const CellView* cell
            = found == view.maps.cend() ? nullptr : found->placeCell(place.layer, place.x, place.y);
        return cell ? cellValue(*cell, true) : QString();
    }
    // Content is the only identity these places have, so each item is put into text and compared
    // with place.item. The comparison adds 1 for a match and 0 otherwise.
    case Placement:
    case PlacedSprite: {
        const auto found = view.maps.constFind(place.document);
        if (found == view.maps.cend())
            return QString();
        int count = 0;
        if (place.kind == Placement) {
            for (const PlacementView& p : found->placements)
                count += placementItem(p, found->origin, nameOf) == place.item;
        } else {
            for (const PlacedView& p : found->sprites)
                count += placedItem(p, found->origin) == place.item;
        }
        return placedCountText(count);
    }
    case AnimationShape:
    case FrameCell: {
        const AnimationView* animation = nullptr;
        // The document id may be a block's or a sprite animation's; blocks are looked up first.
        if (const auto block = view.blocks.constFind(place.document); block != view.blocks.cend())
            animation = &block.value();
        else if (const auto sprites = view.animations.constFind(place.document);
                 sprites != view.animations.cend())
            animation = &sprites.value();
        if (!animation)
            return QString();
        if (place.kind == AnimationShape)
            return QStringLiteral("%1x%2 delay %3 type %4 frames %5")
                .arg(animation->size.width())
                .arg(animation->size.height())
                .arg(animation->delay)
                .arg(animation->type)
                .arg(animation->frames.size());
        // For a frame cell, layer holds the frame's index.
        if (place.layer >= animation->frames.size())
            return QString();
        // Cells lie row by row: in a frame 4 wide, (2,1) is cell 1 * 4 + 2 = 6. The check on the
        // width keeps an x past the edge from reading a cell of the next row.
        const QSize size = animation->frameSizes[place.layer];
        if (place.x >= size.width() || place.y >= size.height())
            return QString();
        return cellValue(animation->frames[place.layer][place.y * size.width() + place.x], false);
    }
    }
    return QString();
}

} // namespace History
