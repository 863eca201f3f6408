#include "model/tilemap.h"
#include "model/modeltypes.h"

#include <QtDebug>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <vector>

#include "model/palette.h"
#include "model/tile.h"
#include "model/tileimagecache.h"
#include "model/tileset.h"

namespace {

constexpr int Cell = TileMap::CellPixels;
constexpr int CellBytes = Cell * Cell;
using PixelBlock = TileImageCache::PixelBlock;

void copyCell(uchar* target, qsizetype bytesPerLine, const uchar* pixels)
{
    for (int row = 0; row < Cell; ++row)
        std::memcpy(target + row * bytesPerLine, pixels + row * Cell, Cell);
}

// Eight pixel lines, each one line of a cell's tile image repeated `count`
// times: a span of equal cells then takes one copy a line.
std::vector<uchar> repeatedCellLines(const TileSet* tiles, const TileMap::TileData& data, int number, int count)
{
    PixelBlock pixels {};
    if (data.visible && tiles)
        TileImageCache::copyTileImage(
            tiles->tileImage(number, data.rotate, data.flip, data.mirror, data.paletteOffset),
            pixels.data());
    const size_t length = size_t(count) * Cell;
    std::vector<uchar> lines(length * Cell);
    for (int line = 0; line < Cell; ++line) {
        uchar* out = lines.data() + line * length;
        std::memcpy(out, pixels.data() + line * Cell, Cell);
        // Doubled until the line is full.
        for (size_t done = Cell; done < length; done *= 2)
            std::memcpy(out + done, out, std::min(done, length - done));
    }
    return lines;
}

// The first `count` cells of the repeated lines, one copy a line.
void copyRun(uchar* target, qsizetype bytesPerLine, const std::vector<uchar>& lines, int count)
{
    const size_t length = lines.size() / Cell;
    for (int line = 0; line < Cell; ++line)
        std::memcpy(target + line * bytesPerLine, lines.data() + line * length, size_t(count) * Cell);
}

// The part of the area inside the bounds; an area whose right or bottom lies
// before its left or top holds no cell.
QRect clipped(const QRect& area, const QRect& bounds)
{
    const int left = std::max(area.left(), bounds.left());
    const int top = std::max(area.top(), bounds.top());
    const int right = std::min(area.right(), bounds.right());
    const int bottom = std::min(area.bottom(), bounds.bottom());
    if (right < left || bottom < top)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Writes every source pixel `factor` times side by side.
void widen(uchar* target, const uchar* source, qint64 count, int factor)
{
    switch (factor) {
    case 1:
        std::memcpy(target, source, size_t(count));
        return;
    case 2:
        for (qint64 i = 0; i < count; ++i, target += 2) {
            const quint16 pixels = quint16(source[i] * 0x0101u);
            std::memcpy(target, &pixels, 2);
        }
        return;
    case 4:
        for (qint64 i = 0; i < count; ++i, target += 4) {
            const quint32 pixels = source[i] * 0x01010101u;
            std::memcpy(target, &pixels, 4);
        }
        return;
    default:
        break;
    }
    if (factor % 8 == 0) {
        for (qint64 i = 0; i < count; ++i) {
            const quint64 pixels = source[i] * Q_UINT64_C(0x0101010101010101);
            for (int k = 0; k < factor; k += 8, target += 8)
                std::memcpy(target, &pixels, 8);
        }
        return;
    }
    for (qint64 i = 0; i < count; ++i, target += factor)
        std::memset(target, source[i], size_t(factor));
}

} // namespace

TileMap::TileMap(int width, int height, QObject* parent)
    : QObject(parent)
    , _id(QUuid::createUuid())
    , _width(std::max(width, 0))
    , _height(std::max(height, 0))
    , _cells(_height, QList<TileData>(_width))
    , _cache(std::make_unique<TileImageCache>())
{
    ModelTypes::registerAll();
}

TileMap::~TileMap() = default;

TileSet* TileMap::tileSet() const
{
    return _tiles.data();
}

void TileMap::setTileSet(QPointer<TileSet> tiles)
{
    if (_tiles)
        disconnect(_tiles.data(), nullptr, this, nullptr);
    _tiles = tiles;
    if (_tiles) {
        connect(_tiles.data(), &TileSet::tileChanged, this, &TileMap::tileChangedHandler);
        // The render carries the palette's colours; its pixels stay right.
        connect(_tiles.data(), &TileSet::paletteChanged, this, &TileMap::dropImage);
    }
    _numbered = false;
    keyNumberedCells();
    forgetTileImages();
    dropImage();
}

void TileMap::tileChangedHandler(int index)
{
    _cache->recheck(index);
    dropImage();
}

void TileMap::forgetTileImages()
{
    _cache->clear();
}

void TileMap::followNumbering()
{
    if (!_tiles)
        return;
    const Numbering numbering = _tiles->numbering();
    const QList<quint32>& keys = numbering.keys();
    // Tiles put back by an undo may have other pixels under the same keys.
    const quint64 remade = _tiles->remadeVersion();
    if (keys.constData() == _drawnKeys.constData() && keys.size() == _drawnKeys.size() && remade == _drawnRemade)
        return;
    _drawnKeys = keys;
    _drawnRemade = remade;
    // The kept tile images check the tile they came from on every render;
    // forgotten, they are not checked in vain.
    forgetTileImages();
    dropImage();
}

TileMap::TileData TileMap::withTile(TileData cell, int number) const
{
    cell.key = _tiles ? _tiles->keyFor(number) : Numbering::numberKey(number);
    return cell;
}

namespace {

// Names by key, in each cell made with no key (and with `byNumber`, each
// cell naming a number), the tile of its number in the set; rows without
// such a cell are only read. Returns whether a cell was written.
bool keyRows(TileMap::Rows& cells, const TileSet& tiles, bool byNumber)
{
    const auto unkeyed = [byNumber](const TileMap::TileData& cell) {
        return cell.key == 0 || (byNumber && Numbering::isNumberKey(cell.key));
    };
    bool written = false;
    for (qsizetype y = 0; y < cells.size(); ++y) {
        const QList<TileMap::TileData>& row = std::as_const(cells).at(y);
        if (std::none_of(row.cbegin(), row.cend(), unkeyed))
            continue;
        for (TileMap::TileData& cell : cells[y]) {
            if (unkeyed(cell))
                cell.key = tiles.keyFor(Numbering::keptNumber(cell.key));
        }
        written = true;
    }
    return written;
}

} // namespace

void TileMap::keyBlankCells()
{
    if (_tiles && keyRows(_cells, *_tiles, false))
        _numbered = false;
}

void TileMap::keyNumberedCells()
{
    if (_tiles && keyRows(_cells, *_tiles, true))
        _numbered = false;
}

qint32 TileMap::numberOf(quint32 key) const
{
    return _tiles ? _tiles->shownNumberOf(key) : Numbering::keptNumber(key);
}

bool TileMap::numbersCurrent() const
{
    return _numbered && _numberedVersion == (_tiles ? _tiles->shownVersion() : 0);
}

qint32 TileMap::numberAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        return 0;
    refreshNumbers();
    const qsizetype at = qsizetype(y) * _width + x;
    return at < _numbers.size() ? _numbers.at(at) : 0;
}

void TileMap::refreshNumbers() const
{
    const quint64 version = _tiles ? _tiles->shownVersion() : 0;
    if (_numbered && _numberedVersion == version)
        return;
    _numbered = true;
    _numberedVersion = version;
    // Written over in place where the size stays (a copy taken by a reader
    // keeps its numbers): every number is written below.
    const qsizetype count = qsizetype(_width) * _height;
    if (_numbers.size() != count)
        _numbers = QList<qint32>(count, 0);
    const TileSet* tiles = _tiles.data();
    static const TileSet::KeyTable none;
    const TileSet::KeyTable& table = tiles ? tiles->shownTable() : none;
    qint32* out = _numbers.data();
    const qsizetype height = std::min<qsizetype>(_height, _cells.size());
    for (qsizetype y = 0; y < height; ++y) {
        const QList<TileData>& row = _cells.at(y);
        const TileData* cells = row.constData();
        const qsizetype width = std::min<qsizetype>(_width, row.size());
        qint32* line = out + y * _width;
        for (qsizetype x = 0; x < width; ++x) {
            // The table first; the set answers the few keys it lacks.
            const qint32 number = table.find(cells[x].key);
            if (number >= 0)
                line[x] = number;
            else
                line[x] = numberOf(cells[x].key);
        }
        std::fill(line + width, line + _width, 0);
    }
    std::fill(out + height * _width, out + count, 0);
}

void TileMap::setTiles(const Rows& rows)
{
    _cells = rows;
    _height = int(_cells.size());
    _width = _cells.isEmpty() ? 0 : int(_cells.constFirst().size());
    const TileData blank = withTile(TileData(), 0);
    // Every row takes the first row's width, so that no cell is read outside
    // its row. Rows already that wide stay shared with the caller's copy (an
    // undo step restoring a map holds no second copy of its cells).
    for (qsizetype y = 0; y < _cells.size(); ++y) {
        if (std::as_const(_cells).at(y).size() != _width)
            _cells[y].resize(_width, blank);
    }
    _numbered = false;
    keyBlankCells();
    dropImage();
    emit tilesChanged();
}

bool TileMap::setCell(const QPoint& position, const TileData& data)
{
    followNumbering();
    if (!rect().contains(position))
        return false;
    const int x = position.x();
    const int y = position.y();
    if (y >= _cells.size())
        return false;
    QList<TileData>& row = _cells[y];
    if (x >= row.size())
        return false;
    if (row.at(x) == data)
        return false;
    row[x] = data;
    const qint32 number = writtenNumber(x, y, data);
    if (_image.isNull())
        _image = render(rect());
    else
        drawCell(x, y, data, number);
    return true;
}

qint32 TileMap::writtenNumber(int x, int y, const TileData& data) const
{
    const qint32 number = numberOf(data.key);
    // The kept numbers stay valid where they were: the written cell's is
    // set beside it.
    if (numbersCurrent()) {
        const qsizetype at = qsizetype(y) * _width + x;
        if (at < _numbers.size())
            _numbers[at] = number;
    }
    return number;
}

void TileMap::drawCell(int x, int y, const TileData& data, qint32 number)
{
    if (!_tiles)
        return;
    const QRect pixels(x * Cell, y * Cell, Cell, Cell);
    if (_image.depth() != 8 || !_image.rect().contains(pixels))
        return;
    static const PixelBlock blank {};
    const uchar* cell = blank.data();
    if (data.visible) {
        // Through the kept tile images, which check the tile they came from
        // first: a cell written one at a time (the map animator writes
        // thousands a tick) then costs no image of its own.
        _cache->beginRender(_tiles.data());
        cell = _cache->pixels(number, data);
    }
    copyCell(_image.bits() + pixels.top() * _image.bytesPerLine() + pixels.left(), _image.bytesPerLine(),
             cell);
}

int TileMap::setCells(const std::vector<CellWrite>& writes)
{
    followNumbering();
    const int height = std::min(_height, int(_cells.size()));
    // Cells are drawn into an existing render as setCell draws them; a
    // missing render is made afresh afterwards, as setCell does.
    const bool draw = _tiles && _image.depth() == 8;
    const qint64 drawnColumns = draw ? _image.width() / Cell : 0;
    const qint64 drawnRows = draw ? _image.height() / Cell : 0;
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    static const PixelBlock blank {};
    // The set is asked once for the whole batch (the map animator writes
    // thousands of cells a tick): its table of shown numbers, and whether
    // the kept numbers are valid, so that each written cell's is set beside
    // them.
    const TileSet::KeyTable* table = _tiles ? &_tiles->shownTable() : nullptr;
    const bool keepNumbers = numbersCurrent();
    int changed = 0;
    for (const CellWrite& write : writes) {
        const int x = write.position.x();
        const int y = write.position.y();
        if (x < 0 || y < 0 || x >= _width || y >= height)
            continue;
        const TileData& data = write.data;
        const QList<TileData>& row = std::as_const(_cells).at(y);
        if (x >= row.size() || row.at(x) == data)
            continue;
        _cells[y][x] = data;
        ++changed;
        qint32 number = table ? table->find(data.key) : -1;
        if (number < 0)
            number = numberOf(data.key);
        if (keepNumbers) {
            const qsizetype at = qsizetype(y) * _width + x;
            if (at < _numbers.size())
                _numbers[at] = number;
        }
        if (x >= drawnColumns || y >= drawnRows)
            continue;
        if (!bits) {
            _cache->beginRender(_tiles.data());
            bits = _image.bits();
            bytesPerLine = _image.bytesPerLine();
        }
        const uchar* pixels = data.visible ? _cache->pixels(number, data) : blank.data();
        copyCell(bits + qsizetype(y) * Cell * bytesPerLine + qsizetype(x) * Cell, bytesPerLine, pixels);
    }
    if (changed && _image.isNull())
        _image = render(rect());
    return changed;
}

void TileMap::fillRect(const QRect& area, bool visible)
{
    TileData cell;
    cell.paletteOffset = _tiles ? _tiles->tilePaletteOffset(0) : 0;
    cell.visible = visible;
    fillArea(area, withTile(cell, 0));
}

void TileMap::fillArea(const QRect& area, const TileData& data)
{
    followNumbering();
    const qint32 number = numberOf(data.key);
    const bool keepNumbers = numbersCurrent();
    const QRect inside = clipped(area, QRect(0, 0, _width, std::min(_height, int(_cells.size()))));
    if (inside.isEmpty())
        return;
    // A kept render is written row by row beside the cells, each row's span
    // as eight line copies; without one, the render is made afresh at the end.
    const bool draw = !_image.isNull() && _tiles && _image.depth() == 8;
    const int imageColumns = draw ? _image.width() / Cell : 0;
    const int imageRows = draw ? _image.height() / Cell : 0;
    std::vector<uchar> lines;
    uchar* bits = nullptr;
    bool wrote = false;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const QList<TileData>& row = _cells.at(y);
        const int length = int(row.size());
        const int end = std::min(inside.right(), length - 1);
        int x = inside.left();
        while (x <= end && row.at(x) == data)
            ++x;
        // Rows holding no changed cell stay shared with any snapshot of them.
        if (x > end)
            continue;
        wrote = true;
        // Cells of the span that already hold the value are written again,
        // and their pixels too: both come out the same.
        if (inside.left() == 0 && end == length - 1)
            _cells[y] = QList<TileData>(length, data);
        else
            std::fill(_cells[y].begin() + x, _cells[y].begin() + end + 1, data);
        if (keepNumbers && length == _width)
            std::fill(_numbers.begin() + qsizetype(y) * _width + x, _numbers.begin() + qsizetype(y) * _width + end + 1,
                      number);
        else
            _numbered = false;
        const int drawn = std::min(end + 1, imageColumns) - x;
        if (drawn <= 0 || y >= imageRows)
            continue;
        if (!bits) {
            lines = repeatedCellLines(_tiles, data, number, inside.width());
            bits = _image.bits();
        }
        const qsizetype bytesPerLine = _image.bytesPerLine();
        copyRun(bits + qsizetype(y) * Cell * bytesPerLine + qsizetype(x) * Cell, bytesPerLine, lines, drawn);
    }
    if (wrote && _image.isNull())
        _image = render(rect());
}

void TileMap::addRow(Quorvane::Position where)
{
    const QList<TileData> row(_width, withTile(TileData(), 0));
    _numbered = false;
    switch (where) {
    case Quorvane::Begin:
        _cells.prepend(row);
        break;
    case Quorvane::End:
        _cells.append(row);
        break;
    default:
        qWarning() << "Unhandled switch case";
        return;
    }
    ++_height;
    dropImage();
}

void TileMap::addColumn(Quorvane::Position where)
{
    if (where != Quorvane::Begin && where != Quorvane::End) {
        qWarning() << "Unhandled switch case";
        return;
    }
    const TileData blank = withTile(TileData(), 0);
    _numbered = false;
    for (QList<TileData>& row : _cells) {
        if (where == Quorvane::Begin)
            row.prepend(blank);
        else
            row.append(blank);
    }
    ++_width;
    dropImage();
}

void TileMap::removeRow(Quorvane::Position where)
{
    if (_height <= 0 || _cells.isEmpty())
        return;
    _numbered = false;
    switch (where) {
    case Quorvane::Begin:
        _cells.removeFirst();
        break;
    case Quorvane::End:
        _cells.removeLast();
        break;
    default:
        qWarning() << "Unhandled switch case";
        return;
    }
    --_height;
    dropImage();
}

void TileMap::removeColumn(Quorvane::Position where)
{
    if (_width <= 0)
        return;
    if (where != Quorvane::Begin && where != Quorvane::End) {
        qWarning() << "Unhandled switch case";
        return;
    }
    const int last = _width - 1;
    _numbered = false;
    for (QList<TileData>& row : _cells) {
        if (where == Quorvane::Begin) {
            if (!row.isEmpty())
                row.removeFirst();
        } else if (last < row.size()) {
            row.removeAt(last);
        }
    }
    --_width;
    dropImage();
}

namespace {

// Where the old content starts along one axis: the whole part of half the
// difference for the centre, so an odd difference leaves the larger half at
// the far end.
int anchorOffset(int oldSize, int newSize, bool centre, bool far)
{
    const int difference = newSize - oldSize;
    if (centre)
        return difference >= 0 ? difference / 2 : -((-difference) / 2);
    if (far)
        return difference;
    return 0;
}

} // namespace

QPoint TileMap::resize(const QSize& size, const Qt::Alignment& alignment)
{
    // Negative sizes give an empty map rather than a broken one.
    const int newWidth = std::max(size.width(), 0);
    const int newHeight = std::max(size.height(), 0);
    const QPoint offset(
        anchorOffset(_width, newWidth, alignment & Qt::AlignHCenter, alignment & Qt::AlignRight),
        anchorOffset(_height, newHeight, alignment & Qt::AlignVCenter, alignment & Qt::AlignBottom));

    Rows cells(newHeight, QList<TileData>(newWidth, withTile(TileData(), 0)));
    _numbered = false;
    const int firstX = std::max(0, offset.x());
    const int endX = std::min(newWidth, _width + offset.x());
    for (int y = std::max(0, offset.y()); y < std::min(newHeight, _height + offset.y()); ++y) {
        if (y - offset.y() >= _cells.size())
            break;
        const QList<TileData>& source = _cells.at(y - offset.y());
        QList<TileData>& target = cells[y];
        for (int x = firstX; x < endX; ++x) {
            const int sourceX = x - offset.x();
            if (sourceX < source.size())
                target[x] = source.at(sourceX);
        }
    }
    _cells = std::move(cells);
    _width = newWidth;
    _height = newHeight;
    dropImage();
    return offset;
}

QImage TileMap::render(const QRect& area)
{
    const qint64 right = area.right();
    const qint64 bottom = area.bottom();
    // The image always starts at cell (0, 0); an area that ends before it has
    // nothing to show.
    if (right < 0 || bottom < 0)
        return QImage();
    const qint64 imageWidth = (right + 1) * Cell;
    const qint64 imageHeight = (bottom + 1) * Cell;
    if (imageWidth > INT_MAX || imageHeight > INT_MAX)
        return QImage();
    QImage image(int(imageWidth), int(imageHeight), QImage::Format_Indexed8);
    if (image.isNull())
        return image;

    TileSet* tiles = _tiles.data();
    const QPointer<Palette> palette = tiles ? tiles->palette() : QPointer<Palette>();
    if (!tiles || !palette) {
        qWarning("_tiles==nullptr");
        image.fill(0);
        return image;
    }
    image.setColorTable(palette->colourTable());
    refreshNumbers();

    // Rows the cell list really has, should an editor have changed it in place.
    const QRect drawn = clipped(area, QRect(0, 0, _width, std::min(_height, int(_cells.size()))));
    // Only when every pixel gets a cell can the blank fill be left out.
    bool complete = drawn == QRect(0, 0, int(right + 1), int(bottom + 1));
    for (int y = drawn.top(); complete && y <= drawn.bottom(); ++y)
        complete = _cells.at(y).size() > drawn.right();
    if (!complete)
        image.fill(0);
    if (drawn.isEmpty())
        return image;

    TileImageCache& cache = *_cache;
    cache.beginRender(tiles);
    // The common case, a tile image already kept and checked in this render,
    // is looked up inline; everything else goes through the cache.
    const TileImageCache::Kept kept = cache.kept();
    static const PixelBlock blank {};
    const qsizetype bytesPerLine = image.bytesPerLine();
    uchar* bits = image.bits();
    for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
        const QList<TileData>& row = _cells.at(y);
        const int end = std::min(drawn.right(), int(row.size()) - 1);
        uchar* line = bits + qsizetype(y) * Cell * bytesPerLine;
        const TileData* cells = row.constData();
        const qint32* numbers = _numbers.constData() + qsizetype(y) * _width;
        for (int x = drawn.left(); x <= end; ++x) {
            const TileData& cell = cells[x];
            const uchar* pixels = blank.data();
            if (cell.visible) {
                pixels = kept.find(numbers[x], cell);
                if (!pixels)
                    pixels = cache.pixels(numbers[x], cell);
            }
            copyCell(line + qsizetype(x) * Cell, bytesPerLine, pixels);
        }
    }
    return image;
}

QImage TileMap::renderArea(const QRect& area, int cellSize, int transparentIndex)
{
    followNumbering();
    if (_image.isNull())
        _image = render(rect());
    const qint64 columns = qint64(area.right()) - area.left() + 1;
    const qint64 rows = qint64(area.bottom()) - area.top() + 1;
    if (columns <= 0 || rows <= 0 || cellSize <= 0)
        return QImage();
    const qint64 sourceWidth = columns * Cell;
    const qint64 sourceHeight = rows * Cell;
    const qint64 targetWidth = columns * cellSize;
    const qint64 targetHeight = rows * cellSize;
    if (sourceWidth > INT_MAX || sourceHeight > INT_MAX || targetWidth > INT_MAX || targetHeight > INT_MAX)
        return QImage();
    const qint64 left = qint64(area.left()) * Cell;
    const qint64 top = qint64(area.top()) * Cell;

    QImage result;
    if (cellSize % Cell == 0) {
        // Whole-number scale: every source pixel becomes a square of
        // factor x factor pixels, which is what a nearest-pixel scale gives.
        const int factor = cellSize / Cell;
        result = QImage(int(targetWidth), int(targetHeight), QImage::Format_Indexed8);
        if (result.isNull())
            return result;
        const qsizetype bytesPerLine = result.bytesPerLine();
        uchar* bits = result.bits();
        const qint64 imageWidth = _image.width();
        const qint64 imageHeight = _image.height();
        // Source columns that lie in the image.
        const qint64 firstColumn = std::clamp<qint64>(-left, 0, sourceWidth);
        const qint64 endColumn = std::clamp<qint64>(imageWidth - left, firstColumn, sourceWidth);
        for (qint64 sy = 0; sy < sourceHeight; ++sy) {
            uchar* line = bits + sy * factor * bytesPerLine;
            const qint64 imageY = top + sy;
            if (imageY < 0 || imageY >= imageHeight || firstColumn >= endColumn) {
                std::memset(line, 0, size_t(targetWidth));
            } else {
                std::memset(line, 0, size_t(firstColumn * factor));
                const uchar* source = _image.constScanLine(int(imageY)) + left;
                uchar* target = line + firstColumn * factor;
                widen(target, source + firstColumn, endColumn - firstColumn, factor);
                std::memset(line + endColumn * factor, 0, size_t((sourceWidth - endColumn) * factor));
            }
            for (int repeat = 1; repeat < factor; ++repeat)
                std::memcpy(line + repeat * bytesPerLine, line, size_t(targetWidth));
        }
        result.setColorTable(_image.colorTable());
    } else {
        QImage copy;
        if (_image.isNull()) {
            copy = QImage(int(sourceWidth), int(sourceHeight), QImage::Format_Indexed8);
            copy.fill(0);
        } else {
            copy = _image.copy(QRect(int(left), int(top), int(sourceWidth), int(sourceHeight)));
        }
        result
            = copy.scaled(int(targetWidth), int(targetHeight), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }

    QList<QRgb> table = result.colorTable();
    if (!table.isEmpty()) {
        for (int i = 0; i < table.size(); ++i)
            table[i] = qRgba(qRed(table[i]), qGreen(table[i]), qBlue(table[i]),
                             (i & 15) == transparentIndex ? 0 : 255);
        result.setColorTable(table);
    }
    return result;
}
