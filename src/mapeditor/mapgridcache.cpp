/*
 * Keeps one RGB32 picture of the visible map cells and redraws only the cells marked as out of
 * date. update() drives it: if the old picture can't be reused, start() marks every cell; after a
 * scroll, shift() moves the old content and marks the cells that came into view. refresh() then
 * brings each layer's kept pixels up to its render and marks the cells that differ, and
 * composeMarked() draws and clears the marks. Both layers share one set of marks, so both must be
 * refreshed before anything is composed.
 */
#include "mapeditor/mapgridcache.h"

#include <QBrush>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <climits>
#include <cstring>

#include "model/tilemap.h"

namespace MapEditor {

namespace {

constexpr int Cell = TileMap::CellPixels;
constexpr QRgb Black = 0xFF000000u;

// The index is compared with the low four bits of a colour number, so a value outside 0 to 15,
// such as -1, can match nothing and leaves the layers opaque.
bool transparentLayers(int transparencyIndex)
{
    return transparencyIndex >= 0 && transparencyIndex <= 15;
}

// Moves the content of a buffer of rows so that what was at (x + dx, y + dy)
// is at (x, y); what moves in from outside keeps its old bytes.
void moveContent(uchar* bits, qsizetype bytesPerLine, int width, int height, int bytesPerPixel, int dx,
                 int dy)
{
    // With a width of 32 and dx = 8, 24 pixels of each row are kept, read from x = 8 and written
    // at x = 0; with dx = -8 they are read from 0 and written at 8. A move as large as the buffer
    // keeps nothing.
    const int kept = width - std::abs(dx);
    const int keptRows = height - std::abs(dy);
    if (kept <= 0 || keptRows <= 0)
        return;
    const size_t length = size_t(kept) * size_t(bytesPerPixel);
    const size_t to = size_t(std::max(0, -dx)) * size_t(bytesPerPixel);
    const size_t from = size_t(std::max(0, dx)) * size_t(bytesPerPixel);
    const auto moveRow = [&](int y) {
        // With dy = 0 source and target lie in the same row and can overlap, which memcpy would
        // not allow.
        std::memmove(bits + qsizetype(y) * bytesPerLine + to, bits + qsizetype(y + dy) * bytesPerLine + from,
                     length);
    };
    // The rows move in place, so none may be overwritten before it has been read. Here each row
    // comes from the same place or further down, so the walk goes from the top.
    if (dy >= 0) {
        for (int y = 0; y < keptRows; ++y)
            moveRow(y);
    } else {
        // Each row comes from further up, so the walk starts at the bottom: with a height of 24
        // and dy = -8, row 23 takes row 15 first and row 8 takes row 0 last.
        for (int y = height - 1; y >= -dy; --y)
            moveRow(y);
    }
}

// The screen colours of an indexed render's colour table: the table's
// colours premultiplied, entries it lacks opaque black.
void screenColours(const QList<QRgb>& table, QRgb* colours)
{
    // Premultiplying turns a colour with alpha 0 into plain 0, which the composing loops read as
    // see-through. Opaque black is 0xFF000000 and so still counts as a colour.
    for (int i = 0; i < 256; ++i)
        colours[i] = i < table.size() ? qPremultiply(table.at(i)) : Black;
}

} // namespace

MapGridCache::MapGridCache() = default;

MapGridCache::~MapGridCache() = default;

// The old _scene stays in place; the null picture is what makes the next update() start afresh.
void MapGridCache::clear()
{
    _picture = QImage();
    _backgroundCell = QImage();
    for (Layer& layer : _layers) {
        layer.map = nullptr;
        layer.pixels.clear();
        layer.table.clear();
    }
    _marked.clear();
    _anyMarked = false;
}

bool MapGridCache::sameSetting(const Scene& scene) const
{
    // The background can show unless an opaque tile layer lies over it. While it can't, its key
    // counts as 0, so a new background image costs no redraw.
    const bool background = !(scene.tiles && !transparentLayers(scene.transparencyIndex));
    const qint64 backgroundKey = background ? scene.backgroundTile.cacheKey() : 0;
    // Only the size of the visible area is compared, not its position, because a new position is a
    // scroll and shift() can reuse the picture for it.
    return scene.cellSize == _scene.cellSize && scene.cells.size() == _scene.cells.size()
        && scene.transparencyIndex == _scene.transparencyIndex && scene.tiles == _scene.tiles
        && scene.objects == _scene.objects && background == _background && backgroundKey == _backgroundKey;
}

const QImage& MapGridCache::update(const Scene& scene)
{
    _composed = 0;
    // The products are taken in 64 bits because they could overflow an int. A picture row needs
    // four bytes a pixel, hence the tighter limit on the width.
    const qint64 width = qint64(scene.cells.width()) * scene.cellSize;
    const qint64 height = qint64(scene.cells.height()) * scene.cellSize;
    if (scene.cells.isEmpty() || scene.cellSize <= 0 || width > INT_MAX / 4 || height > INT_MAX) {
        clear();
        return _picture;
    }
    // Both the comparison and the scroll distance need the previous scene, so they must come
    // before _scene is overwritten.
    const bool keep = !_picture.isNull() && sameSetting(scene);
    const QPoint moved = scene.cells.topLeft() - _scene.cells.topLeft();
    _scene = scene;
    if (!keep) {
        start(scene);
        // The image could not be allocated; start() has already cleared the rest, so the next
        // update() tries again from nothing.
        if (_picture.isNull())
            return _picture;
    } else if (!moved.isNull()) {
        shift(moved);
    }
    refresh(_layers[0], scene.tiles, !keep);
    refresh(_layers[1], scene.objects, !keep);
    composeMarked();
    return _picture;
}

void MapGridCache::start(const Scene& scene)
{
    _picture = QImage(scene.cells.size() * scene.cellSize, QImage::Format_RGB32);
    if (_picture.isNull()) {
        clear();
        return;
    }
    _marked.assign(size_t(scene.cells.width()) * size_t(scene.cells.height()), 1);
    _anyMarked = true;

    _background = !(scene.tiles && !transparentLayers(scene.transparencyIndex));
    _backgroundKey = _background ? scene.backgroundTile.cacheKey() : 0;
    _backgroundCell = QImage();
    if (!_background)
        return;
    // As the grid fills its map area: black, then the tile's own image
    // scaled to a cell, repeating from the area's corner.
    QImage cell(scene.cellSize, scene.cellSize, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::black);
    if (!scene.backgroundTile.isNull()) {
        QPainter painter(&cell);
        painter.fillRect(
            cell.rect(),
            QBrush(QPixmap::fromImage(scene.backgroundTile.scaled(
                scene.cellSize, scene.cellSize, Qt::IgnoreAspectRatio, Qt::FastTransformation))));
    }
    // This is the picture's own format, so composing can copy rows of the cell straight into it.
    _backgroundCell = cell.convertToFormat(QImage::Format_RGB32);
}

void MapGridCache::shift(const QPoint& by)
{
    const int columns = _scene.cells.width();
    const int rows = _scene.cells.height();
    // Nothing of the old view is left in sight, so nothing is moved. The kept pixels are now out
    // of place, but refresh() overwrites them for every marked cell.
    if (std::abs(by.x()) >= columns || std::abs(by.y()) >= rows) {
        std::fill(_marked.begin(), _marked.end(), 1);
        _anyMarked = true;
        return;
    }
    const int size = _scene.cellSize;
    // The picture moves in screen pixels, the kept layer pixels in render pixels: a scroll by 2
    // cells at a cell size of 24 moves the first by 48 and the second by 16.
    moveContent(_picture.bits(), _picture.bytesPerLine(), _picture.width(), _picture.height(), 4,
                by.x() * size, by.y() * size);
    for (Layer& layer : _layers) {
        if (!layer.pixels.empty())
            moveContent(layer.pixels.data(), qsizetype(columns) * Cell, columns * Cell, rows * Cell, 1,
                        by.x() * Cell, by.y() * Cell);
    }
    // The cells that came into view.
    const int firstColumn = by.x() > 0 ? columns - by.x() : 0;
    // With 10 columns, a scroll by 3 marks columns 7 to 9 and one by -3 marks 0 to 2. Without a
    // sideways move both ends are 0 and the range is empty.
    const int endColumn = by.x() > 0 ? columns : -by.x();
    const int firstRow = by.y() > 0 ? rows - by.y() : 0;
    const int endRow = by.y() > 0 ? rows : -by.y();
    for (int row = 0; row < rows; ++row) {
        char* line = _marked.data() + size_t(row) * size_t(columns);
        if (row >= firstRow && row < endRow)
            std::fill_n(line, columns, 1);
        else
            std::fill(line + firstColumn, line + endColumn, 1);
    }
    _anyMarked = true;
}

void MapGridCache::refresh(Layer& layer, TileMap* map, bool all)
{
    if (!map) {
        layer.map = nullptr;
        layer.pixels.clear();
        return;
    }
    // A render dropped after a change is made again here, as the grid's
    // paint would.
    if (map->image().isNull())
        map->renderArea(QRect(0, 0, 1, 1), Cell, -1);
    const QImage& render = map->image();
    const bool fresh = all || layer.map != map;
    const bool changed = fresh || render.cacheKey() != layer.renderKey;
    // An unchanged render still has to be read when cells are marked, since a scroll brings in
    // cells whose pixels were not kept yet.
    if (!changed && !_anyMarked)
        return;

    const int columns = _scene.cells.width();
    const int rows = _scene.cells.height();
    const qsizetype stride = qsizetype(columns) * Cell;
    if (fresh) {
        layer.map = map;
        layer.pixels.assign(size_t(stride) * size_t(rows) * Cell, 0);
    }
    if (changed) {
        layer.renderKey = render.cacheKey();
        const QList<QRgb> table = render.colorTable();
        // A new colour table changes how the same indexes look, which comparing pixels can't
        // reveal, so every cell is marked.
        if (fresh || table != layer.table) {
            layer.table = table;
            // The colours as the layer's scaled render gives them: every
            // colour whose low four bits are the transparency index
            // transparent, the rest opaque; no table, every index black.
            QList<QRgb> shown = table;
            // With a transparency index of 3, entries 3, 19, 35 and so on get alpha 0.
            for (qsizetype i = 0; i < shown.size(); ++i)
                shown[i] = qRgba(qRed(shown[i]), qGreen(shown[i]), qBlue(shown[i]),
                                 (i & 15) == _scene.transparencyIndex ? 0 : 255);
            screenColours(shown, layer.colours);
            std::fill(_marked.begin(), _marked.end(), 1);
            _anyMarked = true;
        }
    }

    // The render's cells that the visible cells show; the rest read as 0.
    const int renderColumns = render.depth() == 8 ? render.width() / Cell : 0;
    const int renderRows = render.depth() == 8 ? render.height() / Cell : 0;
    static const uchar blank[Cell] = {};
    for (int row = 0; row < rows; ++row) {
        const int mapRow = _scene.cells.top() + row;
        const bool rowInside = mapRow >= 0 && mapRow < renderRows;
        char* marks = _marked.data() + size_t(row) * size_t(columns);
        for (int column = 0; column < columns; ++column) {
            char& mark = marks[column];
            if (!mark && !changed)
                continue;
            const int mapColumn = _scene.cells.left() + column;
            const bool inside = rowInside && mapColumn >= 0 && mapColumn < renderColumns;
            uchar* kept = layer.pixels.data() + qsizetype(row) * Cell * stride + qsizetype(column) * Cell;
            const uchar* source = inside ? render.constBits()
                    + qsizetype(mapRow) * Cell * render.bytesPerLine() + qsizetype(mapColumn) * Cell
                                         : blank;
            // A step of 0 reads the same eight blank bytes for all eight rows of a cell outside
            // the render.
            const qsizetype sourceStep = inside ? render.bytesPerLine() : 0;
            // A marked cell is copied without comparing. In an unmarked one, rows are compared
            // until the first difference and copied from there on; the rows before it were equal
            // already.
            bool differs = mark != 0;
            for (int y = 0; y < Cell; ++y) {
                uchar* target = kept + y * stride;
                const uchar* from = source + y * sourceStep;
                if (differs || std::memcmp(target, from, Cell) != 0) {
                    std::memcpy(target, from, Cell);
                    differs = true;
                }
            }
            if (differs && !mark) {
                mark = 1;
                _anyMarked = true;
            }
        }
    }
}

void MapGridCache::composeMarked()
{
    if (!_anyMarked)
        return;
    const int columns = _scene.cells.width();
    // A cell size of 24 gives each render pixel a whole block of 3 x 3, so single cells can be
    // drawn. At 12 a pixel would be one and a half wide, so a single mark redraws the whole
    // picture.
    if (_scene.cellSize % Cell != 0) {
        composeScaled();
        _composed = int(_marked.size());
    } else {
        for (size_t i = 0; i < _marked.size(); ++i) {
            if (!_marked[i])
                continue;
            // With 10 columns, flag 23 is column 3 of row 2.
            composeCell(int(i % size_t(columns)), int(i / size_t(columns)));
            ++_composed;
        }
    }
    std::fill(_marked.begin(), _marked.end(), 0);
    _anyMarked = false;
}

void MapGridCache::composeCell(int column, int row)
{
    const int size = _scene.cellSize;
    const int factor = size / Cell;
    const qsizetype stride = qsizetype(_scene.cells.width()) * Cell;
    const Layer& tiles = _layers[0];
    const Layer& objects = _layers[1];
    const bool hasTiles = tiles.map && !tiles.pixels.empty();
    const bool hasObjects = objects.map && !objects.pixels.empty();
    const qsizetype cellOffset = qsizetype(row) * Cell * stride + qsizetype(column) * Cell;
    const bool textured = _background && !_backgroundCell.isNull();
    for (int y = 0; y < size; ++y) {
        auto* out = reinterpret_cast<QRgb*>(_picture.scanLine(row * size + y)) + qsizetype(column) * size;
        // Without a texture the rows of one source row are alike.
        if (!textured && y % factor != 0) {
            // At a factor of 3, rows 1 and 2 repeat row 0. A textured background has its own
            // detail in each screen row, so this shortcut is closed to it.
            std::memcpy(out,
                        reinterpret_cast<const QRgb*>(_picture.constScanLine(row * size + y - 1))
                            + qsizetype(column) * size,
                        size_t(size) * sizeof(QRgb));
            continue;
        }
        const qsizetype sourceRow = cellOffset + qsizetype(y / factor) * stride;
        const uchar* below = hasTiles ? tiles.pixels.data() + sourceRow : nullptr;
        const uchar* above = hasObjects ? objects.pixels.data() + sourceRow : nullptr;
        const auto* ground
            = textured ? reinterpret_cast<const QRgb*>(_backgroundCell.constScanLine(y)) : nullptr;
        for (int x = 0; x < Cell; ++x) {
            const QRgb top = above ? objects.colours[above[x]] : 0;
            const QRgb under = below ? tiles.colours[below[x]] : 0;
            QRgb* pixel = out + x * factor;
            // The object layer wins over the tile layer, and the background shows only where both
            // are 0.
            if (top || under || !ground) {
                const QRgb colour = top ? top : under ? under : Black;
                std::fill_n(pixel, factor, colour);
            } else {
                std::memcpy(pixel, ground + x * factor, size_t(factor) * sizeof(QRgb));
            }
        }
    }
}

void MapGridCache::composeScaled()
{
    const int size = _scene.cellSize;
    QImage scaled[2];
    QRgb colours[2][256];
    int i = 0;
    for (TileMap* map : { _scene.tiles, _scene.objects }) {
        if (map) {
            // A scaled render of another size or depth could not be read pixel for pixel beside
            // the picture, so that layer is left out.
            scaled[i] = map->renderArea(_scene.cells, size, _scene.transparencyIndex);
            if (scaled[i].size() != _picture.size() || scaled[i].depth() != 8)
                scaled[i] = QImage();
            screenColours(scaled[i].colorTable(), colours[i]);
        }
        // Counted for a null layer too, so that slot 0 stays the tile layer and slot 1 the object
        // layer.
        ++i;
    }
    const bool textured = _background && !_backgroundCell.isNull();
    for (int y = 0; y < _picture.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(_picture.scanLine(y));
        const uchar* below = scaled[0].isNull() ? nullptr : scaled[0].constScanLine(y);
        const uchar* above = scaled[1].isNull() ? nullptr : scaled[1].constScanLine(y);
        const auto* ground
            = textured ? reinterpret_cast<const QRgb*>(_backgroundCell.constScanLine(y % size)) : nullptr;
        for (int x = 0; x < _picture.width(); ++x) {
            const QRgb top = above ? colours[1][above[x]] : 0;
            const QRgb under = below ? colours[0][below[x]] : 0;
            // The picture starts at a cell's corner, so the remainder by the cell size finds the
            // matching background pixel.
            out[x] = top ? top : under ? under : ground ? ground[x % size] : Black;
        }
    }
}

} // namespace MapEditor
