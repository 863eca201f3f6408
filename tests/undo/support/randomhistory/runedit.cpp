// The edits a run makes through the editors' entry points, and the copy and
// paste of map cells.

#include "undo/support/randomhistory/run.h"

#include <algorithm>

#include "model/animatedblocks.h"
#include "model/animationproperties.h"
#include "model/tilemap.h"
#include "undo/support/randomhistory/editors.h"
#include "undo/support/randomhistory/pictures.h"
#include "undo/support/randomhistory/runsettings.h"

namespace History {

namespace {

// An edit of a placed sprite as the log names it; `what` takes its index.
QString placedSpriteText(const Map* map, const QString& what, int index, const Map::PlacedSprite& placed)
{
    return QStringLiteral("%1: %2 (%3 at (%4,%5))")
        .arg(map->name(), what.arg(index),
             placed.animation.isNull() ? QStringLiteral("sprite %1").arg(map->spriteNumber(placed))
                                       : QStringLiteral("animation"))
        .arg(placed.x)
        .arg(placed.y);
}

} // namespace

QString Run::edit(const Op& op)
{
    Fixture& f = _f;
    const QList<QUuid> documents = f.documents();
    const QUuid front = documents[wrap(op.front, int(documents.size()))];
    Map* map = f.maps[wrap(op.document - 3, int(f.maps.size()))];
    const QString frontText = QStringLiteral(" with %1 in front").arg(f.nameOf(front));
    const int tileCount = f.tiles->tileCount();
    const int spriteCount = f.bank->spriteCount();
    const QSize size = map->tileMap()->size();
    switch (op.kind) {
    case OpKind::Paint: {
        const int tile = wrap(op.a, tileCount);
        const bool visible = op.bits & 8;
        const QRect area(wrap(op.b, size.width()), wrap(op.c, size.height()), 1 + (op.d % 3), 1 + (op.e % 2));
        const TileMap::TileData data = Editors::paintData(map, tile, op.bits & 7, visible);
        if (!Editors::mapEdit(f, map, QStringLiteral("Paint"), [&] { Editors::paintCells(map, area, data); }))
            return {};
        return visible ? QStringLiteral("%1: paint tile %2%3 over (%4,%5) %6x%7")
                             .arg(map->name())
                             .arg(tile)
                             .arg(turnsText(op.bits & 7))
                             .arg(area.x())
                             .arg(area.y())
                             .arg(area.width())
                             .arg(area.height())
                       : QStringLiteral("%1: erase (%2,%3) %4x%5")
                             .arg(map->name())
                             .arg(area.x())
                             .arg(area.y())
                             .arg(area.width())
                             .arg(area.height());
    }
    case OpKind::PlaceBlock: {
        TileAnimation* block = f.blockList[wrap(op.a, int(f.blockList.size()))];
        const QPoint at(wrap(op.b, std::max(1, size.width() - block->width() + 1)),
                        wrap(op.c, std::max(1, size.height() - block->height() + 1)));
        // A press on a placed block grabs it: blocks are placed apart.
        for (const QPointer<AnimationProperties>& placed : map->animatedBlocks()->animations()) {
            if (placed && placed->area().intersects(QRect(at, block->size())))
                return {};
        }
        if (!Editors::mapEdit(f, map, QStringLiteral("Place Animation"),
                              [&] { Editors::placeBlock(map, block, at); }))
            return {};
        return QStringLiteral("%1: place block %2 at (%3,%4)")
            .arg(map->name(), block->name())
            .arg(at.x())
            .arg(at.y());
    }
    case OpKind::RemoveBlock: {
        const AnimatedBlocks::Placements& placements = map->animatedBlocks()->animations();
        if (placements.isEmpty())
            return {};
        const QPointer<AnimationProperties> placement = placements[wrap(op.a, int(placements.size()))];
        const QRect area = placement->area();
        const QString name = f.nameOf(placement->id());
        if (!Editors::mapEdit(f, map, QStringLiteral("Remove Animation"),
                              [&] { Editors::removeBlock(map, area); }))
            return {};
        return QStringLiteral("%1: remove block %2 at (%3,%4)")
            .arg(map->name(), name)
            .arg(area.x())
            .arg(area.y());
    }
    case OpKind::PlaceSprite: {
        const bool animated = op.bits % 4 == 0;
        const int sprite = wrap(op.a, spriteCount);
        const QPoint at(wrap(op.b, size.width() * 8), wrap(op.c, size.height() * 8));
        const Map::PlacedSprite placed = Editors::placedSprite(
            f.bank, animated ? f.animation.data() : nullptr, sprite, at, (op.bits >> 2) & 7, op.d % 4);
        if (!Editors::mapEdit(f, map, QStringLiteral("Place Sprite"), [&] { map->sprites().append(placed); }))
            return {};
        return QStringLiteral("%1: place %2 at (%3,%4)")
            .arg(map->name(),
                 animated ? QStringLiteral("animation Walk") : QStringLiteral("sprite %1").arg(sprite))
            .arg(at.x())
            .arg(at.y());
    }
    case OpKind::RemovePlacedSprite: {
        if (map->sprites().isEmpty())
            return {};
        const int index = wrap(op.a, int(map->sprites().size()));
        const Map::PlacedSprite placed = map->sprites().at(index);
        if (!Editors::mapEdit(f, map, QStringLiteral("Delete Sprite"),
                              [&] { map->sprites().removeAt(index); }))
            return {};
        return placedSpriteText(map, QStringLiteral("delete placed sprite %1"), index, placed);
    }
    case OpKind::ResizeMap: {
        // Anchored at any of the nine places of the resize dialog.
        static const Qt::Alignment across[3] = { Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight };
        static const Qt::Alignment down[3] = { Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom };
        static const char* const anchors[9]
            = { "top left", "top",         "top right", "left",        "centre",
                "right",    "bottom left", "bottom",    "bottom right" };
        const int anchor = op.bits % 9;
        const QSize to(3 + op.a % 7, 3 + op.b % 5);
        if (!Editors::mapEdit(f, map, QStringLiteral("Resize Map"),
                              [&] { map->resize(to, across[anchor % 3] | down[anchor / 3]); }))
            return {};
        return QStringLiteral("%1: resize to %2x%3 anchored %4")
            .arg(map->name())
            .arg(to.width())
            .arg(to.height())
            .arg(QLatin1String(anchors[anchor]));
    }
    case OpKind::MakeMap: {
        if (f.maps.size() >= kMaxMaps)
            return {};
        Map* made = Editors::makeMap(f, QSize(4 + op.a % 6, 3 + op.b % 5));
        // A new map is part of the first pictures as it was made.
        const View view = captureNow();
        _first.mapIds.append(made->id());
        _first.maps.insert(made->id(), view.maps.value(made->id()));
        return QStringLiteral("make %1 (%2x%3)")
            .arg(made->name())
            .arg(made->tileMap()->width())
            .arg(made->tileMap()->height());
    }
    case OpKind::BlockFrame: {
        TileAnimation* block = f.blockList[wrap(op.a, int(f.blockList.size()))];
        const int frame = wrap(op.b, block->frameCount());
        const int row = wrap(op.c, block->height());
        const int column = wrap(op.d, block->width());
        const AnimationFrame::Cell cell = frameCell(wrap(op.e, tileCount), op.bits & 31);
        if (block->frame(frame)->cell(row, column) == cell)
            return {};
        Editors::writeFrameCell(f, f.blocks->id(), block, frame, row, column, cell);
        return QStringLiteral("Blocks: %1 frame %2 cell (%3,%4) = tile %5%6")
            .arg(block->name())
            .arg(frame)
            .arg(column)
            .arg(row)
            .arg(cell.index)
            .arg(turnsText(op.bits & 7));
    }
    case OpKind::AnimationFrame: {
        SpriteAnim* animation = f.animation;
        const int frame = wrap(op.b, animation->frameCount());
        const int column = wrap(op.d, animation->width());
        const AnimationFrame::Cell cell = frameCell(wrap(op.e, spriteCount), op.bits & 31);
        if (animation->frame(frame)->cell(0, column) == cell)
            return {};
        Editors::writeFrameCell(f, f.bank->id(), animation, frame, 0, column, cell);
        return QStringLiteral("Hero: Walk frame %1 cell %2 = sprite %3%4")
            .arg(frame)
            .arg(column)
            .arg(cell.index)
            .arg(turnsText(op.bits & 7));
    }
    case OpKind::TilePixels: {
        const int index = wrap(op.a, tileCount);
        QImage image = f.tiles->tile(index)->image()->copy();
        const QRect area(op.b % 8, op.c % 8, 1 + op.d % 4, 1 + op.e % 4);
        for (int y = area.top(); y <= std::min(7, area.bottom()); ++y) {
            for (int x = area.left(); x <= std::min(7, area.right()); ++x)
                image.scanLine(y)[x] = uchar((image.scanLine(y)[x] + 1 + op.bits % 15) & 15);
        }
        Editors::tilePixels(f, index, image);
        return QStringLiteral("Tiles: draw on tile %1").arg(index);
    }
    case OpKind::SpritePixels: {
        const int index = wrap(op.a, spriteCount);
        QImage image = f.bank->sprite(index);
        const QRect area(op.b % 16, op.c % 16, 1 + op.d % 6, 1 + op.e % 6);
        for (int y = area.top(); y <= std::min(15, area.bottom()); ++y) {
            for (int x = area.left(); x <= std::min(15, area.right()); ++x)
                image.scanLine(y)[x] = uchar(image.scanLine(y)[x] + 1 + op.bits % 200);
        }
        Editors::spritePixels(f, index, image);
        return QStringLiteral("Hero: draw on sprite %1").arg(index);
    }
    case OpKind::MoveTile: {
        const int from = wrap(op.a, tileCount);
        const int to = wrap(op.b, tileCount);
        if (from == to)
            return {};
        Editors::moveTile(f, front, from, to);
        return QStringLiteral("move tile %1 to %2%3").arg(from).arg(to).arg(frontText);
    }
    case OpKind::InsertTile: {
        const int at = wrap(op.a, tileCount + 1);
        Editors::insertTile(f, front, at);
        return QStringLiteral("insert tile at %1%2").arg(at).arg(frontText);
    }
    case OpKind::DeleteTile: {
        if (tileCount <= 1)
            return {};
        const int at = wrap(op.a, tileCount);
        Editors::deleteTile(f, front, at);
        return QStringLiteral("delete tile %1%2").arg(at).arg(frontText);
    }
    case OpKind::CopyTile: {
        const int from = wrap(op.a, tileCount);
        const int to = wrap(op.b, tileCount);
        if (from == to)
            return {};
        Editors::copyTile(f, front, from, to);
        return QStringLiteral("copy tile %1 onto %2%3").arg(from).arg(to).arg(frontText);
    }
    case OpKind::MoveSprite: {
        const int from = wrap(op.a, spriteCount);
        const int to = wrap(op.b, spriteCount);
        if (from == to)
            return {};
        Editors::moveSprite(f, from, to);
        return QStringLiteral("Hero: move sprite %1 to %2").arg(from).arg(to);
    }
    case OpKind::DeleteSprite: {
        if (spriteCount <= 1)
            return {};
        const int at = wrap(op.a, spriteCount);
        Editors::deleteSprite(f, at);
        return QStringLiteral("Hero: delete sprite %1").arg(at);
    }
    case OpKind::AddSprite:
        Editors::addSprite(f);
        return QStringLiteral("Hero: add sprite");
    case OpKind::PlaceEqualSprite: {
        // The same sprite again at the same pixel with the same flips.
        if (map->sprites().isEmpty())
            return {};
        const int index = wrap(op.a, int(map->sprites().size()));
        const Map::PlacedSprite placed = map->sprites().at(index);
        if (!Editors::mapEdit(f, map, QStringLiteral("Place Sprite"), [&] { map->sprites().append(placed); }))
            return {};
        return placedSpriteText(map, QStringLiteral("place placed sprite %1 again"), index, placed);
    }
    case OpKind::PasteCells: {
        // PasteTool: the block's top left cell anywhere it still
        // touches the map.
        if (!_copied.data)
            return {};
        const QSize block = _copied.size;
        const QPoint at(wrap(op.b, size.width() + block.width() - 1) - block.width() + 1,
                        wrap(op.c, size.height() + block.height() - 1) - block.height() + 1);
        _pasted = { map->id(), at };
        if (!Editors::mapEdit(f, map, QStringLiteral("Paste"),
                              [&] { map->tileMap()->paste(at, _copied.data.get()); }))
            return {};
        return QStringLiteral("%1: paste at (%2,%3)").arg(map->name()).arg(at.x()).arg(at.y());
    }
    case OpKind::CopyCells:
    case OpKind::Reopen:
    case OpKind::Undo:
    case OpKind::Redo:
        break;
    }
    return {};
}

bool Run::copyCells(const Op& op)
{
    Map* map = _f.maps[wrap(op.document - 3, int(_f.maps.size()))];
    const TileMap* layer = map->tileMap();
    const QRect area
        = QRect(wrap(op.b, layer->width()), wrap(op.c, layer->height()), 1 + op.d % 4, 1 + op.e % 3)
              .intersected(QRect(QPoint(0, 0), layer->size()));
    _copied.data = std::make_unique<QMimeData>();
    _copied.data->setData(QString::fromLatin1(TileMap::MimeType), layer->cellData(area));
    _copied.data->setData(QString::fromLatin1(TileMap::KeysMimeType), layer->tileKeyData());
    _copied.size = area.size();
    _copied.cells.clear();
    const MapView& view = _now.maps[map->id()];
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            _copied.cells.append(*view.cell(0, x, y));
    }
    _copied.tilePictures = _now.tilePictures;
    _log << QStringLiteral("%1: copy (%2,%3) %4x%5")
                .arg(map->name())
                .arg(area.x())
                .arg(area.y())
                .arg(area.width())
                .arg(area.height());
    return true;
}

bool Run::checkPasted()
{
    if (!_pasted)
        return true;
    const auto [id, at] = *_pasted;
    _pasted.reset();
    const MapView& map = _now.maps[id];
    for (int i = 0; i < _copied.cells.size(); ++i) {
        const QPoint cell = at + QPoint(i % _copied.size.width(), i / _copied.size.width());
        const CellView* is = map.cell(0, cell.x(), cell.y());
        const CellView& was = _copied.cells[i];
        if (!is || (was.visible && !_now.tileKeys.contains(was.key)))
            continue;
        const bool alike = was.visible
            ? is->visible && is->key == was.key && is->offset == was.offset && is->turns == was.turns
            : !is->visible;
        if (!alike)
            return fail(QStringLiteral("paste"),
                        QStringLiteral("%1 tile layer cell (%2,%3) shows %4 instead of the copied %5")
                            .arg(_f.nameOf(id))
                            .arg(cell.x())
                            .arg(cell.y())
                            .arg(mapCellPicture(_now, is), copiedText(was)));
    }
    return true;
}

QString Run::copiedText(const CellView& cell) const
{
    if (!cell.visible)
        return QStringLiteral("hidden cell");
    const int number = int(_now.tileKeys.indexOf(cell.key));
    const bool drawnSince = _copied.tilePictures.value(cell.key) != _now.tilePictures.value(cell.key);
    return QStringLiteral("tile key %1 (now tile %2%3) offset %4%5")
        .arg(cell.key)
        .arg(number)
        .arg(drawnSince ? QStringLiteral(", drawn on since") : QString())
        .arg(cell.offset)
        .arg(turnsText(cell.turns));
}

} // namespace History
