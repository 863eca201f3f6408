// Map grid: the edit transaction that records every finished map change as
// one undo step, rows and columns, resizing, clearing, filling, deleting the
// hovered sprite or block and the two clipboard exports.
#include "mapeditor/mapgrid.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtDebug>

#include <algorithm>

#include "mapeditor/scopedmapedit.h"
#include "model/animatedblocks.h"
#include "model/palette.h"
#include "model/tileset.h"
#include "undo/mapeditcommand.h"

namespace MapEditor {

namespace {

// How many of `wanted` lines can be added to a side of `length` cells while
// the other side is `across` cells and the map stays within the limits the
// project file keeps.
int linesWithinLimits(int wanted, int length, int across)
{
    // If the limit were 1000 cells, a side of 30 with 25 cells across could grow to 1000 / 25 =
    // 40, so at most 10 lines fit.
    qint64 room = qint64(Map::MaxSide) - length;
    if (across > 0)
        room = std::min(room, qint64(Map::MaxCells) / across - length);
    // A map already beyond a limit gives a negative room, which becomes 0. The clamp needs
    // `wanted` to be at least 0; addLines() turns away counts below 1 first.
    return int(std::clamp<qint64>(room, 0, wanted));
}

} // namespace

// Only the outermost call takes the snapshot. The depth is counted even without a map, so that
// each endEdit() still finds its partner.
void MapGrid::beginEdit()
{
    if (_editDepth++ == 0 && _map)
        _before = _map->state();
}

// A call without an open edit is ignored. Inner calls only lower the depth, so their text is
// dropped and the outermost text names the undo step.
void MapGrid::endEdit(const QString& text)
{
    if (_editDepth == 0)
        return;
    if (--_editDepth > 0)
        return;
    if (!_map)
        return;
    Map::State after = _map->state();
    // An edit that left the map as it was adds no step. Pushing runs the command's redo at once,
    // at a time when the map already holds the `after` state.
    if (_undoStack && after != _before)
        _undoStack->push(new MapEditCommand(text, _map, _before, after));
    _before = std::move(after);
}

int MapGrid::addLines(Qt::Orientation orientation, Quorvane::Position where, int count)
{
    TileMap* tiles = _map ? _map->tileMap() : nullptr;
    if (!tiles || count < 1)
        return 0;
    TileMap* objects = _map->objectMap();
    const bool rows = orientation == Qt::Vertical;
    // Room is measured on the tile layer alone; the object layer gets the same number of lines.
    const int added = rows ? linesWithinLimits(count, tiles->height(), tiles->width())
                           : linesWithinLimits(count, tiles->width(), tiles->height());
    // Lines put in at the beginning push the existing cells along, so placed objects follow one
    // cell a line: 3 rows added at the top move them down by 3. Lines added at the end leave them
    // where they are.
    const QPoint offset = where == Quorvane::Begin ? (rows ? QPoint(0, 1) : QPoint(1, 0)) : QPoint(0, 0);
    for (int i = 0; i < added; ++i) {
        for (TileMap* layer : { tiles, objects }) {
            if (!layer)
                continue;
            if (rows)
                layer->addRow(where);
            else
                layer->addColumn(where);
        }
        _map->moveObjects(offset);
    }
    return added;
}

int MapGrid::removeLines(Qt::Orientation orientation, Quorvane::Position where, int count)
{
    TileMap* tiles = _map ? _map->tileMap() : nullptr;
    if (!tiles)
        return 0;
    TileMap* objects = _map->objectMap();
    const bool rows = orientation == Qt::Vertical;
    const QPoint offset = where == Quorvane::Begin ? (rows ? QPoint(0, -1) : QPoint(-1, 0)) : QPoint(0, 0);
    int removed = 0;
    for (; removed < count; ++removed) {
        // The last line is never removed: asked for 10 rows of a map with 5, the loop stops after
        // 4 and returns 4.
        if ((rows ? tiles->height() : tiles->width()) < 2)
            break;
        for (TileMap* layer : { tiles, objects }) {
            if (!layer)
                continue;
            if (rows)
                layer->removeRow(where);
            else
                layer->removeColumn(where);
        }
        _map->moveObjects(offset);
    }
    return removed;
}

// The view hears the new size before the grid lays itself out. The callers come here after their
// edit has gone out of scope, and also when no line was added or removed.
void MapGrid::sizeChanged()
{
    if (_map && _map->tileMap())
        emit mapResized(_map->tileMap()->size());
    updateMapRect();
    repaint();
}

void MapGrid::addRows(Quorvane::Position where, int count)
{
    {
        ScopedMapEdit edit(this, "Add Rows");
        addLines(Qt::Vertical, where, count);
    }
    sizeChanged();
}

void MapGrid::addColumns(Quorvane::Position where, int count)
{
    {
        ScopedMapEdit edit(this, "Add Columns");
        addLines(Qt::Horizontal, where, count);
    }
    sizeChanged();
}

void MapGrid::removeRows(Quorvane::Position where, int count)
{
    {
        ScopedMapEdit edit(this, "Remove Rows");
        removeLines(Qt::Vertical, where, count);
    }
    // The selection may reach into rows that are gone: rows 5 to 9 on a map cut to 8 rows become 5
    // to 7. A selection wholly outside becomes empty, which the selection commands treat as none.
    if (_map && _map->tileMap())
        _gesture.selection = _gesture.selection.intersected(_map->tileMap()->rect());
    sizeChanged();
}

void MapGrid::removeColumns(Quorvane::Position where, int count)
{
    {
        ScopedMapEdit edit(this, "Remove Columns");
        removeLines(Qt::Horizontal, where, count);
    }
    if (_map && _map->tileMap())
        _gesture.selection = _gesture.selection.intersected(_map->tileMap()->rect());
    sizeChanged();
}

void MapGrid::resizeMap(QSize size, Qt::Alignment alignment)
{
    {
        ScopedMapEdit edit(this, "Resize Map");
        if (_map) {
            // A map the project file cannot keep would make the whole project
            // unsaveable; such a size changes nothing.
            const bool fits = size.width() >= 0 && size.height() >= 0 && Map::fitsLimits(size);
            if (fits)
                _map->resize(size, alignment);
            else
                qWarning().noquote() << QStringLiteral(
                                            "A map of %1 x %2 cells is larger than a project can keep")
                                            .arg(size.width())
                                            .arg(size.height());
        }
    }
    sizeChanged();
}

// The index is checked against the current list because sprites can be removed while one is
// selected. The given sprite replaces the whole entry.
void MapGrid::updateSelectedSprite(const Map::PlacedSprite& sprite)
{
    if (!_map || _selectedSprite < 0 || _selectedSprite >= _map->sprites().size())
        return;
    {
        ScopedMapEdit edit(this, "Sprite Properties");
        _map->sprites()[_selectedSprite] = sprite;
    }
    update();
}

// Only the tile layer is cleared here; the object layer and the placed sprites are left alone.
void MapGrid::clearSelectedCells()
{
    if (_gesture.selection.isEmpty())
        return;
    {
        ScopedMapEdit edit(this, "Clear");
        if (_map && _map->tileMap())
            _map->tileMap()->fillRect(_gesture.selection, true);
    }
    repaint();
}

void MapGrid::copySelection()
{
    if (_gesture.selection.isEmpty() || !_map || !_map->tileMap())
        return;
    // The selection is taken before setMode() can change the gesture, and the paste area is set
    // after it for the same reason.
    const QRect copied = _gesture.selection;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(TileMap::MimeType), _map->tileMap()->cellData(copied));
    data->setData(QString::fromLatin1(TileMap::KeysMimeType), _map->tileMap()->tileKeyData());
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    repaint();
    setMode(_previousMode);
    _gesture.pasteArea = copied;
}

// One edit spans both halves, and the edit inside clearSelectedCells() nests in it, so the undo
// step is named Cut. The selection is saved and put back because copySelection() switches the
// mode, and clearing still needs the cells.
void MapGrid::cutSelection()
{
    ScopedMapEdit edit(this, "Cut");
    const QRect selection = _gesture.selection;
    copySelection();
    _gesture.selection = selection;
    clearSelectedCells();
    _rubberBand->hide();
    _gesture.selection = QRect();
}

void MapGrid::copyToNewMap()
{
    if (_gesture.selection.isEmpty() || !_map)
        return;
    // Size and id are read before copySelection() switches the mode. The signal comes last, when
    // the cells are already on the clipboard.
    const QSize size = _gesture.selection.size();
    const QUuid mapId = _map->id();
    copySelection();
    emit createMapFromSelection(mapId, size);
}

void MapGrid::mapFromSelection()
{
    copyToNewMap();
}

void MapGrid::fillSelection()
{
    if (_gesture.selection.isEmpty() || _gesture.tileIndex < 0 || !_map || !_map->tileMap())
        return;
    {
        ScopedMapEdit edit(this, "Fill");
        // One cell value is built from the brush and written to every selected cell. The palette
        // offset comes from the tile set, or is 0 when the map has none.
        TileMap::TileData data;
        data.rotate = _gesture.rotate;
        data.flip = _gesture.flip;
        data.mirror = _gesture.mirror;
        const TileSet* tiles = _map->tileMap()->tileSet();
        data.paletteOffset = tiles ? tiles->tilePaletteOffset(_gesture.tileIndex) : 0;
        data.visible = true;
        _map->tileMap()->fillArea(_gesture.selection, _map->tileMap()->withTile(data, _gesture.tileIndex));
    }
    repaint();
}

bool MapGrid::deleteHoveredSprite()
{
    const int index = _gesture.hoveredSprite;
    if (!_map || index < 0 || index >= _map->sprites().size())
        return false;
    {
        ScopedMapEdit edit(this, "Delete Sprite");
        _map->sprites().removeAt(index);
    }
    // The list has closed up, so the old index would now name the following sprite or none.
    _gesture.hoveredSprite = -1;
    // With sprite 2 deleted, a selection of 2 becomes -1, one of 5 becomes 4 so that it still
    // names the same sprite, and one of 1 stays without a signal.
    if (_selectedSprite == index) {
        _selectedSprite = -1;
        emit selectedSpriteChanged(-1);
    } else if (_selectedSprite > index) {
        --_selectedSprite;
        emit selectedSpriteChanged(_selectedSprite);
    }
    update();
    return true;
}

bool MapGrid::deleteHoveredBlock()
{
    const QRect area = _gesture.hoveredBlock;
    if (!_map || area.isEmpty())
        return false;
    AnimatedBlocks* placed = _map->animatedBlocks();
    // Checked before the edit opens, since the remembered area may no longer hold a block.
    if (!placed || !placed->find(area))
        return false;
    {
        ScopedMapEdit edit(this, "Remove Animation");
        // The map takes the block off its object layer.
        placed->remove(area);
        if (TileMap* tiles = _map->tileMap())
            tiles->fillRect(area, false);
    }
    _gesture.hoveredBlock = QRect();
    repaint();
    return true;
}

void MapGrid::copyAsImage()
{
    if (_gesture.selection.isEmpty() || !_map || !_map->tileMap())
        return;
    TileMap* layer = _map->tileMap();
    // The image has the tiles' own size, 8 pixels a cell, whatever the zoom on screen.
    QImage image = layer->renderArea(_gesture.selection, TileMap::CellPixels, _transparencyIndex);
    const TileSet* tiles = layer->tileSet();
    // The pointer is null without a tile set or palette; the image then carries a null id under
    // the same text key.
    const QPointer<Palette> palette = tiles ? tiles->palette() : QPointer<Palette>();
    image.setText(QStringLiteral("paletteid"),
                  (palette ? palette->id() : QUuid()).toString(QUuid::WithBraces));
    QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}

} // namespace MapEditor
