// Map grid: the edit transaction that records every finished map change as
// one undo step, rows and columns, resizing, clearing, filling and the two
// clipboard exports.
#include "mapeditor/mapgrid.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtDebug>

#include <algorithm>

#include "model/palette.h"
#include "model/tileset.h"
#include "undo/mapeditcommand.h"

namespace MapEditor {

namespace {

QString undoText(const char* text)
{
    return QCoreApplication::translate("Undo Commands", text);
}

// How many of `wanted` lines can be added to a side of `length` cells while
// the other side is `across` cells and the map stays within the limits the
// project file keeps.
int linesWithinLimits(int wanted, int length, int across)
{
    qint64 room = qint64(Map::MaxSide) - length;
    if (across > 0)
        room = std::min(room, qint64(Map::MaxCells) / across - length);
    return int(std::clamp<qint64>(room, 0, wanted));
}

} // namespace

void MapGrid::beginEdit()
{
    if (_editDepth++ == 0 && _map)
        _before = _map->state();
}

void MapGrid::endEdit(const QString& text)
{
    if (_editDepth == 0)
        return;
    if (--_editDepth > 0)
        return;
    if (!_map)
        return;
    Map::State after = _map->state();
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
    const int added = rows ? linesWithinLimits(count, tiles->height(), tiles->width())
                           : linesWithinLimits(count, tiles->width(), tiles->height());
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

void MapGrid::sizeChanged()
{
    if (_map && _map->tileMap())
        emit mapResized(_map->tileMap()->size());
    updateMapRect();
    repaint();
}

void MapGrid::addRows(Quorvane::Position where, int count)
{
    beginEdit();
    addLines(Qt::Vertical, where, count);
    endEdit(undoText("Add Rows"));
    sizeChanged();
}

void MapGrid::addColumns(Quorvane::Position where, int count)
{
    beginEdit();
    addLines(Qt::Horizontal, where, count);
    endEdit(undoText("Add Columns"));
    sizeChanged();
}

void MapGrid::removeRows(Quorvane::Position where, int count)
{
    beginEdit();
    removeLines(Qt::Vertical, where, count);
    endEdit(undoText("Remove Rows"));
    if (_map && _map->tileMap())
        _selection = _selection.intersected(_map->tileMap()->rect());
    sizeChanged();
}

void MapGrid::removeColumns(Quorvane::Position where, int count)
{
    beginEdit();
    removeLines(Qt::Horizontal, where, count);
    endEdit(undoText("Remove Columns"));
    if (_map && _map->tileMap())
        _selection = _selection.intersected(_map->tileMap()->rect());
    sizeChanged();
}

void MapGrid::resizeMap(QSize size, Qt::Alignment alignment)
{
    beginEdit();
    if (_map) {
        // A map the project file cannot keep would make the whole project
        // unsaveable; such a size changes nothing.
        const bool fits = size.width() >= 0 && size.height() >= 0 && Map::fitsLimits(size);
        if (fits)
            _map->resize(size, alignment);
        else
            qWarning().noquote() << QStringLiteral("A map of %1 x %2 cells is larger than a project can keep")
                                        .arg(size.width())
                                        .arg(size.height());
    }
    endEdit(undoText("Resize Map"));
    sizeChanged();
}

void MapGrid::updateSelectedSprite(const Map::PlacedSprite& sprite)
{
    if (!_map || _selectedSprite < 0 || _selectedSprite >= _map->sprites().size())
        return;
    beginEdit();
    _map->sprites()[_selectedSprite] = sprite;
    endEdit(undoText("Sprite Properties"));
    update();
}

void MapGrid::clearSelectedCells()
{
    if (_selection.isEmpty())
        return;
    beginEdit();
    if (_map && _map->tileMap())
        _map->tileMap()->fillRect(_selection, true);
    endEdit(undoText("Clear"));
    repaint();
}

void MapGrid::copySelection()
{
    if (_selection.isEmpty() || !_map || !_map->tileMap())
        return;
    const QRect copied = _selection;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(TileMap::MimeType), _map->tileMap()->cellData(copied));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    repaint();
    setMode(_previousMode);
    _pasteArea = copied;
}

void MapGrid::cutSelection()
{
    beginEdit();
    const QRect selection = _selection;
    copySelection();
    _selection = selection;
    clearSelectedCells();
    _rubberBand->hide();
    _selection = QRect();
    endEdit(undoText("Cut"));
}

void MapGrid::copyToNewMap()
{
    if (_selection.isEmpty() || !_map)
        return;
    const QSize size = _selection.size();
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
    if (_selection.isEmpty() || _tileIndex < 0 || !_map || !_map->tileMap())
        return;
    beginEdit();
    TileMap::TileData data;
    data.index = _tileIndex;
    data.rotate = _rotate;
    data.flip = _flip;
    data.mirror = _mirror;
    const TileSet* tiles = _map->tileMap()->tileSet();
    data.paletteOffset = tiles ? tiles->tilePaletteOffset(_tileIndex) : 0;
    data.visible = true;
    _map->tileMap()->fillArea(_selection, data);
    endEdit(undoText("Fill"));
    repaint();
}

void MapGrid::copyAsImage()
{
    if (_selection.isEmpty() || !_map || !_map->tileMap())
        return;
    TileMap* layer = _map->tileMap();
    QImage image = layer->renderArea(_selection, TileMap::CellPixels, _transparencyIndex);
    const TileSet* tiles = layer->tileSet();
    const QPointer<Palette> palette = tiles ? tiles->palette() : QPointer<Palette>();
    image.setText(QStringLiteral("paletteid"),
                  (palette ? palette->id() : QUuid()).toString(QUuid::WithBraces));
    QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}

} // namespace MapEditor
