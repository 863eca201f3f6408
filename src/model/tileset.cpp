#include "model/tileset.h"

#include "model/datafile.h"
#include "model/mapobjects.h"
#include "model/nximage.h"
#include "model/tile.h"

#include <QCoreApplication>
#include <QFile>
#include <QPoint>
#include <QSet>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Pixel index of a tile image, 0 where the image has no such pixel, so an odd
// image handed to a tile never makes a reader leave its data.
inline int tilePixel(const QImage& image, int x, int y)
{
    if (x >= image.width() || y >= image.height())
        return 0;
    if (image.format() == QImage::Format_Indexed8)
        return image.constScanLine(y)[x];
    return image.colorCount() > 0 ? image.pixelIndex(x, y) : 0;
}

// A pixel index as drawn in a palette bank: its low nibble plus the bank's
// first index. Unsigned, so a wild offset from a damaged file cannot overflow.
inline uchar bankIndex(uchar pixel, int paletteOffset)
{
    return uchar((pixel & 0x0Fu) + ((unsigned(paletteOffset) * 16u) & 0xFFu));
}

// Where pixel (x, y) of a placement comes from in an image of width x height:
// a quarter turn clockwise takes (sx, sy) to (height - 1 - sy, sx), then
// mirror reverses the columns and flip the rows.
inline QPoint placementSource(int x, int y, int width, int height, bool rotate, bool flip, bool mirror)
{
    const int drawnWidth = rotate ? height : width;
    const int drawnHeight = rotate ? width : height;
    const int u = mirror ? drawnWidth - 1 - x : x;
    const int v = flip ? drawnHeight - 1 - y : y;
    return rotate ? QPoint(v, height - 1 - u) : QPoint(u, v);
}

// For each transform (rotate 4, flip 2, mirror 1), the source of each of the
// 64 pixels of an 8x8 placement.
struct PlacementTables
{
    std::array<std::array<uchar, 64>, 8> source {};

    PlacementTables()
    {
        for (int transform = 0; transform < 8; ++transform) {
            for (int y = 0; y < TileSet::TileSize; ++y) {
                for (int x = 0; x < TileSet::TileSize; ++x) {
                    const QPoint from = placementSource(x, y, TileSet::TileSize, TileSet::TileSize,
                                                        transform & 4, transform & 2, transform & 1);
                    source[size_t(transform)][size_t(y * TileSet::TileSize + x)]
                        = uchar(from.y() * TileSet::TileSize + from.x());
                }
            }
        }
    }
};

const PlacementTables& placementTables()
{
    static const PlacementTables tables;
    return tables;
}

} // namespace

TileSet::TileSet(QObject* parent)
    : TileSet(DefaultTileCount, parent)
{ }

TileSet::TileSet(int tileCount, QObject* parent)
    : QObject(parent)
    , _id(QUuid::createUuid())
{
    if (tileCount > 0)
        _tiles.reserve(tileCount);
    for (int i = 0; i < tileCount; ++i)
        _tiles.append(new Tile(0, this));
}

TileSet::~TileSet()
{
    // From the front, before anything else goes.
    for (Tile* tile : std::as_const(_tiles))
        delete tile;
    _tiles.clear();
    qDeleteAll(_hidden);
    _hidden.clear();
}

void TileSet::addBlockList(const QUuid& id, const QPointer<MapObjects>& blockList)
{
    if (_blockLists.contains(id))
        return;
    _blockLists.insert(id, blockList);
    _blockListOrder.append(blockList);
}

Numbering TileSet::numbering() const
{
    // Every block's and map's snapshot asks for it: unchanged, it is one
    // comparison. Changed (a new list, or the data detached from the kept
    // copy by a write, also one made through tiles()), the keys are checked,
    // and kept when the same, so every snapshot of one moment shares them.
    // Keys are only given to tiles before they join the list.
    if (numberingCurrent())
        return _numbering;
    const QList<quint32>& kept = _numbering.keys();
    bool same = kept.size() == _tiles.size();
    for (qsizetype i = 0; same && i < kept.size(); ++i)
        same = kept.at(i) == _tiles.at(i)->key();
    _numberedTiles = _tiles;
    if (!same) {
        QList<quint32> keys;
        keys.reserve(_tiles.size());
        for (const Tile* tile : _tiles)
            keys.append(tile->key());
        _numbering = Numbering(std::move(keys));
    }
    return _numbering;
}

int TileSet::placeOf(quint32 key) const
{
    // While the table of shown numbers holds (a move keeps it so), a tile's
    // key shows its place, and any other key the place of a tile of another
    // key. Otherwise the table by key covers every key of the set: past it,
    // no tile has the key. A key two tiles share (a fault of no step) is
    // looked for in the numbering: the later tile has it.
    if (numberingCurrent() && _shownTableOf == _numbering.serial() && !_shownTable.empty()) {
        const qint32 number = _shownTable.find(key);
        const QList<quint32>& keys = _numbering.keys();
        if (number >= 0)
            return number < keys.size() && keys.at(number) == key ? number : -1;
        if (number == -1)
            return -1;
    } else if (const KeyTable& table = keyTable(); !table.empty()) {
        const qint32 number = table.find(key);
        if (number != -2)
            return number;
    }
    const Numbering now = numbering();
    return int(now.keys().lastIndexOf(key));
}

const TileSet::KeyTable& TileSet::keyTable() const
{
    const Numbering now = numbering();
    const QList<quint32>& keys = now.keys();
    if (_keyTableOf == now.serial())
        return _keyTable;
    _keyTableOf = now.serial();
    _keyTable = KeyTable();
    if (keys.isEmpty())
        return _keyTable;
    const auto [least, most] = std::minmax_element(keys.cbegin(), keys.cend());
    _keyTable.reset(*least, *most);
    for (const quint32 key : keys)
        _keyTable.mark(key);
    _keyTable.layout(-1);
    for (qsizetype number = 0; number < keys.size(); ++number) {
        qint32& at = _keyTable.at(keys.at(number));
        at = at == -1 ? qint32(number) : -2;
    }
    return _keyTable;
}

const TileSet::KeyTable& TileSet::shownTable() const
{
    // Every block and layer renumbered after a step asks: unchanged, it is
    // one comparison, with no copy of the numbering.
    if (numberingCurrent() && _shownTableOf == _numbering.serial())
        return _shownTable;
    const Numbering now = numbering();
    if (_shownTableOf == now.serial())
        return _shownTable;
    _shownTableOf = now.serial();
    _shownTable = KeyTable();
    _shownLinks.clear();
    // Unknown until the table is made.
    _shownShared = true;
    const QList<quint32>& keys = now.keys();
    if (keys.isEmpty() && _standIns.size() == 0)
        return _shownTable;
    quint32 least = ~0u;
    quint32 most = 0;
    const auto span = [&least, &most](quint32 key) {
        least = std::min(least, key);
        most = std::max(most, key);
    };
    for (const quint32 key : keys)
        span(key);
    _standIns.forEach([&span](quint32 gone, quint32 by) {
        span(gone);
        span(by);
    });
    // The tiles' own keys show their numbers; a deleted one's is worked out
    // below (Unworked), each link of a chain once; a key no tile here had
    // (Foreign) shows tile 0.
    constexpr qint32 Unworked = -3;
    constexpr qint32 Working = -4;
    constexpr qint32 Foreign = -5;
    KeyTable& table = _shownTable;
    table.reset(least, most);
    for (const quint32 key : keys)
        table.mark(key);
    _standIns.forEach([&table](quint32 gone, quint32 by) {
        table.mark(gone);
        table.mark(by);
    });
    table.layout(Foreign);
    _standIns.forEach([&table](quint32 gone, quint32) { table.at(gone) = Unworked; });
    _shownShared = false;
    for (qsizetype number = 0; number < keys.size(); ++number) {
        qint32& at = table.at(keys.at(number));
        const bool shared = at != Foreign && at != Unworked;
        at = shared ? -2 : qint32(number);
        _shownShared = _shownShared || shared;
    }
    std::vector<quint32> chain;
    _standIns.forEach([&](quint32 gone, quint32) {
        if (table.at(gone) != Unworked)
            return;
        // Along the stand-ins to a key whose number is known; every key on
        // the way shows that.
        quint32 key = gone;
        qint32 shown = 0;
        for (;;) {
            chain.push_back(key);
            table.at(key) = Working;
            key = _standIns.of(key);
            if (key == 0)
                break;
            const qint32 next = table.at(key);
            if (next == Unworked)
                continue;
            // A key two tiles share is asked of the set; a cycle, or a key
            // no tile here had, shows tile 0.
            shown = next >= 0 ? next : next == -2 ? qint32(placeOf(key)) : 0;
            if (next >= 0) {
                // Each link shows what the tile at the end shows: a move
                // renumbers it through that tile (moveInList).
                for (const quint32 link : chain)
                    _shownLinks.push_back({ link, key });
            }
            break;
        }
        for (const quint32 link : chain)
            table.at(link) = shown;
        chain.clear();
    });
    for (qint32& number : table.numbers) {
        if (number == Foreign)
            number = 0;
    }
    return _shownTable;
}

int TileSet::shownNumberOf(quint32 key) const
{
    if (Numbering::isNumberKey(key))
        return Numbering::keptNumber(key);
    const qint32 tabled = shownTable().find(key);
    if (tabled >= 0)
        return tabled;
    const int number = standInNumber(key);
    return number < 0 ? 0 : number;
}

QHash<quint32, int> TileSet::shownNumbers() const
{
    QHash<quint32, int> numbers = numbering().numbers();
    _standIns.forEach([this, &numbers](quint32 gone, quint32) { numbers.insert(gone, shownNumberOf(gone)); });
    for (auto it = _hidden.cbegin(); it != _hidden.cend(); ++it)
        numbers.insert(it.key(), shownNumberOf(it.key()));
    return numbers;
}

quint32 TileSet::keyFor(int number) const
{
    return validIndex(number) ? _tiles.at(number)->key() : Numbering::numberKey(number);
}

quint64 TileSet::shownVersion() const
{
    static quint64 last = 0;
    if (numberingCurrent() && _shownVersionOf == _numbering.serial() && _shownVersion != 0)
        return _shownVersion;
    const quint64 serial = numberingSerial();
    if (serial != _shownVersionOf || _shownVersion == 0) {
        _shownVersionOf = serial;
        _shownVersion = ++last;
    }
    return _shownVersion;
}

int TileSet::standInNumber(quint32 key) const
{
    const int number = placeOf(key);
    if (number >= 0)
        return number;
    return _standIns.shownNumber(key, [this](quint32 k) { return placeOf(k); });
}

Tile* TileSet::tile(int index) const
{
    return validIndex(index) ? _tiles.at(index) : nullptr;
}

void TileSet::writeTileImage(int index, const QImage& image)
{
    Tile* target = tile(index);
    if (!target)
        return;
    target->setImage(image);
    takePaletteColours(target);
    emit tileChanged(index);
}

int TileSet::tilePaletteOffset(int index) const
{
    return validIndex(index) ? _tiles.at(index)->paletteOffset() : 0;
}

QImage TileSet::tileImage(int index, bool rotate, bool flip, bool mirror, int paletteOffset) const
{
    if (!validIndex(index)) {
        qInfo() << "Image index out of range" << index;
        // A cell may name a tile past the set (stored files keep what they
        // hold); its image draws nothing, and an indexed image needs colours
        // for QPainter to draw it at all.
        QImage blank(TileSize, TileSize, QImage::Format_Indexed8);
        blank.setColorTable({ qRgba(0, 0, 0, 0) });
        blank.fill(0);
        return blank;
    }
    const QImage& source = *_tiles.at(index)->image();
    if (source.isNull() || source.depth() != 8)
        return NxImage::transformed(source.copy(), rotate, flip, mirror);

    // One image, written once. Unturned it starts as a copy, so it keeps what
    // the tile image carries besides pixels; turned, it is new, as a turn makes.
    const int width = source.width();
    const int height = source.height();
    QImage drawn;
    if (rotate) {
        drawn = QImage(height, width, source.format());
        if (drawn.isNull())
            return drawn;
        drawn.setColorTable(source.colorTable());
    } else {
        drawn = source.copy();
        if (drawn.isNull())
            return drawn;
    }
    const bool indexed = source.format() == QImage::Format_Indexed8;
    uchar* bits = drawn.bits();
    const qsizetype bytesPerLine = drawn.bytesPerLine();
    if (indexed && width == TileSize && height == TileSize && bytesPerLine == TileSize
        && source.bytesPerLine() == TileSize) {
        drawTilePixels(source.constBits(), rotate, flip, mirror, paletteOffset, bits);
        return drawn;
    }
    // Only the top-left 8x8 pixels of an Indexed8 image take the bank.
    for (int y = 0; y < drawn.height(); ++y) {
        uchar* line = bits + qsizetype(y) * bytesPerLine;
        for (int x = 0; x < drawn.width(); ++x) {
            const QPoint from = placementSource(x, y, width, height, rotate, flip, mirror);
            const uchar pixel = source.constScanLine(from.y())[from.x()];
            line[x] = indexed && from.x() < TileSize && from.y() < TileSize ? bankIndex(pixel, paletteOffset)
                                                                            : pixel;
        }
    }
    return drawn;
}

void TileSet::drawTilePixels(const uchar* pixels, bool rotate, bool flip, bool mirror, int paletteOffset,
                             uchar* out)
{
    const auto& source
        = placementTables().source[size_t((rotate ? 4 : 0) | (flip ? 2 : 0) | (mirror ? 1 : 0))];
    for (size_t i = 0; i < source.size(); ++i)
        out[i] = bankIndex(pixels[source[i]], paletteOffset);
}

void TileSet::copyTile(int from, int to)
{
    if (from == to || !validIndex(from) || !validIndex(to))
        return;
    emit structureAboutToChange();
    Tile* source = _tiles.at(from);
    Tile* target = _tiles.at(to);
    target->setImage(source->image()->copy());
    target->setPaletteOffset(source->paletteOffset());
    emit tileChanged(to);
    emit structureChanged(QCoreApplication::translate("Undo Commands", "Copy Tile"));
}

void TileSet::moveTile(int from, int to)
{
    if (from == to || !validIndex(from) || !validIndex(to))
        return;
    _moving = true;
    emit structureAboutToChange();
    _moving = false;
    moveInList(from, to);
    emit tileMoved(from, to);
    emit structureChanged(QCoreApplication::translate("Undo Commands", "Move Tile"));
}

bool TileSet::restoreMove(int from, int to)
{
    if (from == to || !validIndex(from) || !validIndex(to))
        return false;
    numberBlocks(false);
    moveInList(from, to);
    numberBlocks(true);
    emit restored();
    return true;
}

void TileSet::moveInList(int from, int to)
{
    const bool numbered = _numberedTiles.constData() == _tiles.constData() && _numberedTiles.size() == _tiles.size();
    // Let go first, so that the list moves in place rather than copied.
    _numberedTiles = QList<Tile*>();
    _tiles.move(from, to);
    if (!numbered)
        return;
    // The numbering follows by the same move of its keys, with no tile read
    // for it, and so do the tables where they were made of it: only the
    // numbers between the two places change.
    const bool tabled = _keyTableOf == _numbering.serial();
    const bool shownTabled = _shownTableOf == _numbering.serial();
    const quint64 before = _numbering.serial();
    // In place unless a snapshot holds the keys.
    _numbering.moveKey(from, to);
    // With two tiles of one key, which of them the key shows may change
    // with any move: every number counts as renumbered then.
    const bool shared = !shownTabled || _shownShared;
    _lastMove = { before, _numbering.serial(), shared ? 0 : std::min(from, to),
                  shared ? int(_tiles.size()) - 1 : std::max(from, to) };
    _numberedTiles = _tiles;
    // placeOf reads the table of shown numbers while it holds, so the
    // table by key is kept only where that one is not.
    if (shownTabled) {
        moveShownTable(from, to);
        return;
    }
    if (!tabled)
        return;
    _keyTableOf = _numbering.serial();
    if (_keyTable.empty())
        return;
    const QList<quint32>& moved = _numbering.keys();
    const int last = std::max(from, to);
    for (int number = std::min(from, to); number <= last; ++number) {
        qint32& at = _keyTable.at(moved.at(number));
        // A key two tiles share stays marked so.
        if (at != -2)
            at = number;
    }
}

void TileSet::moveShownTable(int from, int to)
{
    _shownTableOf = _numbering.serial();
    if (_shownTable.empty())
        return;
    // Only the tiles between the two places change numbers, and the deleted
    // keys whose chains end at one of them.
    const quint32* key = _numbering.keys().constData() + std::min(from, to);
    const quint32* const end = _numbering.keys().constData() + std::max(from, to) + 1;
    KeyTable& table = _shownTable;
    qint32 number = std::min(from, to);
    if (!_shownShared) {
        for (; key != end; ++key, ++number)
            table.at(*key) = number;
    } else {
        for (; key != end; ++key, ++number) {
            qint32& at = table.at(*key);
            // A key two tiles share stays marked so.
            if (at != -2)
                at = number;
        }
    }
    for (const auto& [link, ending] : _shownLinks)
        table.at(link) = table.at(ending);
}

void TileSet::hide(Tile* tile, std::initializer_list<quint32> standIns)
{
    _standIns.give(tile->key(), standIns, [this](quint32 key) { return placeOf(key); });
    _shownTableOf = 0;
    _shownVersionOf = 0;
    // One tile a key: a tile made again under a key still hidden (a record
    // put back) replaces the hidden one.
    Tile* was = _hidden.value(tile->key());
    if (was && was != tile)
        delete was;
    _hidden.insert(tile->key(), tile);
}

void TileSet::numberBlocks(bool announce)
{
    // A copy: a listener of a block may register another list.
    const QList<QPointer<MapObjects>> blockLists = _blockListOrder;
    for (const QPointer<MapObjects>& blocks : blockLists) {
        if (blocks)
            blocks->followNumbering(announce);
    }
}

void TileSet::restoreTiles(const QList<Tile*>& tiles, const QHash<quint32, quint32>& standIns, quint32 fallback)
{
    numberBlocks(false);
    const QList<Tile*> old = std::exchange(_tiles, tiles);
    const QSet<Tile*> staying(_tiles.cbegin(), _tiles.cend());
    // Tiles back from hiding take the colours the palette has now.
    for (Tile* tile : std::as_const(_tiles)) {
        if (_hidden.value(tile->key()) != tile)
            continue;
        _hidden.remove(tile->key());
        takePaletteColours(tile);
    }
    for (Tile* tile : old) {
        if (!staying.contains(tile))
            hide(tile, { standIns.value(tile->key()), fallback, _tiles.isEmpty() ? 0 : _tiles.first()->key() });
    }
    ++_remadeVersion;
    numberBlocks(true);
    emit restored();
}

bool TileSet::exportNxt(QString fileName) const
{
    QByteArray data;
    data.reserve(qsizetype(_tiles.size()) * NxtBytesPerTile);
    for (const Tile* tile : _tiles) {
        const QImage& image = *tile->image();
        for (int y = 0; y < TileSize; ++y) {
            for (int x = 0; x < TileSize; x += 2) {
                const int left = tilePixel(image, x, y);
                const int right = tilePixel(image, x + 1, y);
                data.append(char(((left * 16) & 0xFF) | (right & 0x0F)));
            }
        }
    }

    return DataFile::write(fileName, data);
}

void TileSet::setName(QString name)
{
    if (name == _name)
        return;
    _name = name;
    emit nameChanged(_name);
}

void TileSet::setHiRes(bool hiRes)
{
    _hiRes = hiRes;
}

void TileSet::setPalette(QPointer<Palette> palette)
{
    _paletteId = QUuid();
    if (_palette)
        disconnect(_palette, nullptr, this, nullptr);
    _palette = palette;
    if (_palette) {
        _paletteId = _palette->id();
        connect(_palette, &Palette::colourChanged, this, &TileSet::updateColour);
        connect(_palette, &Palette::entriesChanged, this, &TileSet::followPalette);
    }
    // A set made on an existing palette, or one swapped in, draws in its
    // colours from now on, not in those its tiles were given before.
    followPalette();
}

void TileSet::followPalette()
{
    if (_palette) {
        const QList<QRgb> table = _palette->colourTable();
        for (Tile* tile : std::as_const(_tiles))
            tile->setColourTable(table);
    }
    emit paletteChanged();
}

void TileSet::takePaletteColours(Tile* tile) const
{
    if (_palette)
        tile->setColourTable(_palette->colourTable());
}

void TileSet::rebuildTiles(const std::function<QList<Tile*>()>& make)
{
    const QList<Tile*> old = std::exchange(_tiles, {});
    qDeleteAll(old);
    _tiles = make();
    ++_remadeVersion;
    emit restored();
}

void TileSet::notifyImageChanged(int index)
{
    emit tileChanged(index);
}

bool TileSet::importZXFont(int index, int foreIndex, int backIndex, int offset, QString filename)
{
    if (index < 0)
        return false;
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Characters before a cut-off one stay imported; the cut-off one is
    // reported as a failure and changes nothing.
    const QList<QRgb> colourTable = newImageColourTable();
    for (int current = index;; ++current) {
        if (file.atEnd())
            return true;
        if (current >= _tiles.size())
            return true;
        const QByteArray rows = file.read(ZXCharBytes);
        if (rows.size() < ZXCharBytes)
            return false;
        Tile* tile = _tiles.at(current);
        tile->setPaletteOffset(offset);
        QImage image(TileSize, TileSize, QImage::Format_Indexed8);
        image.setColorTable(colourTable);
        for (int y = 0; y < TileSize; ++y) {
            const auto bits = uchar(rows.at(y));
            uchar* line = image.scanLine(y);
            for (int x = 0; x < TileSize; ++x)
                line[x] = uchar((bits & (0x80 >> x)) ? foreIndex : backIndex);
        }
        tile->setImage(image);
        emit tileChanged(current);
    }
}

void TileSet::importImage(int index, QImage image, int offset)
{
    if (!validIndex(index) || !_palette)
        return;
    Tile* tile = _tiles.at(index);
    tile->setPaletteOffset(offset);
    // Only the top-left 8x8 pixels are kept: convert no more than those.
    NxImage converted;
    converted.setImage(image.width() > TileSize || image.height() > TileSize
                           ? image.copy(0, 0, std::min(image.width(), int(TileSize)),
                                        std::min(image.height(), int(TileSize)))
                           : image);
    const QImage remapped = converted.remap(_palette);

    // A tile is always 8x8: larger images are cut, smaller ones padded with 0.
    QImage fitted(TileSize, TileSize, QImage::Format_Indexed8);
    fitted.setColorTable(_palette->colourTable());
    fitted.fill(0);
    const int width = std::min(remapped.width(), int(TileSize));
    const int height = std::min(remapped.height(), int(TileSize));
    for (int y = 0; y < height; ++y)
        std::copy_n(remapped.constScanLine(y), width, fitted.scanLine(y));
    tile->setImage(fitted);
    emit tileChanged(index);
}

bool TileSet::importNxt(QString filename)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only what fits into the tiles is read.
    const QByteArray data = file.read(qint64(_tiles.size()) * NxtBytesPerTile);
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const QList<QRgb> colourTable = newImageColourTable();
    for (int i = 0; i < _tiles.size(); ++i) {
        const qsizetype start = qsizetype(i) * NxtBytesPerTile;
        if (data.size() - start < NxtBytesPerTile)
            break;
        Tile* tile = _tiles.at(i);
        tile->setPaletteOffset(0);
        QImage image(TileSize, TileSize, QImage::Format_Indexed8);
        image.setColorTable(colourTable);
        for (int y = 0; y < TileSize; ++y) {
            uchar* line = image.scanLine(y);
            for (int k = 0; k < TileSize / 2; ++k) {
                const uchar byte = bytes[start + y * 4 + k];
                line[2 * k] = byte >> 4;
                line[2 * k + 1] = byte & 0x0F;
            }
        }
        tile->setImage(image);
    }
    return true;
}

void TileSet::clearImage(int index)
{
    if (!validIndex(index))
        return;
    QImage image(TileSize, TileSize, QImage::Format_Indexed8);
    image.setColorTable(newImageColourTable());
    image.fill(0);
    _tiles.at(index)->setImage(image);
    emit tileChanged(index);
}

void TileSet::deleteTile(int index)
{
    if (!validIndex(index))
        return;
    emit structureAboutToChange();
    Tile* tile = _tiles.takeAt(index);
    // Its cells show the first tile until the delete is undone.
    hide(tile, { _tiles.isEmpty() ? 0 : _tiles.first()->key() });
    emit tileDeleted(index);
    emit structureChanged(QCoreApplication::translate("Undo Commands", "Delete Tile"));
}

void TileSet::insertTile(int index)
{
    if (index < 0 || index > _tiles.size())
        return;
    emit structureAboutToChange();
    auto* tile = new Tile(1, this);
    takePaletteColours(tile);
    _tiles.insert(index, tile);
    emit tileInserted(index);
    emit structureChanged(QCoreApplication::translate("Undo Commands", "Insert Tile"));
}

void TileSet::updateColour(int index, QColor colour)
{
    const QRgb rgb = colour.rgb();
    for (Tile* tile : std::as_const(_tiles))
        tile->setColour(index, rgb);
    emit tileChanged(0);
    emit paletteChanged();
}

QList<QRgb> TileSet::newImageColourTable() const
{
    return _palette ? _palette->colourTable() : Tile::blankColourTable();
}
