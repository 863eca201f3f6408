// Edit recorder: structure edits of tile sets (Move, Insert, Delete and Copy
// Tile), recorded in keys.
#include "undo/editrecorder.h"

#include <QSet>
#include <QUndoStack>

#include <algorithm>

#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tileset.h"
#include "undo/snapshotcommand.h"
#include "undo/tilemovecommand.h"
#include "undo/tilesetwatch.h"

void EditRecorder::trackTileSet(TileSet* tileSet)
{
    // Deleted when the set goes, or with the recorder.
    auto* watch = new TileSetWatch(tileSet, this);
    connect(tileSet, &TileSet::tileSwapped, this, [this, tileSet](int first, int second) {
        Bracket* bracket = _restoring ? nullptr : openBracket(tileSet);
        if (bracket)
            bracket->swaps.append(qMakePair(first, second));
    });
    const auto otherChange = [this, tileSet] {
        Bracket* bracket = _restoring ? nullptr : openBracket(tileSet);
        if (bracket)
            bracket->otherChange = true;
    };
    connect(tileSet, &TileSet::tileChanged, this, otherChange);
    connect(tileSet, &TileSet::tileDeleted, this, otherChange);
    connect(tileSet, &TileSet::tileInserted, this, otherChange);
    connect(tileSet, &QObject::destroyed, this, [this, tileSet, watch] {
        delete watch;
        _pendingTileSets.remove(tileSet);
        closeBracket(tileSet, nullptr);
    });
}

void EditRecorder::tileSetAboutToChange(TileSet* tileSet)
{
    if (_restoring)
        return;
    // A move is recorded by its two places: a snapshot of every map and
    // block would only be taken to be dropped, and the move would then copy
    // every row it renumbers, since the snapshot shares them.
    if (tileSet->moving())
        _pendingTileSets.remove(tileSet);
    else
        _pendingTileSets.insert(tileSet, captureTileSet(tileSet));
    if (Bracket* open = openBracket(tileSet))
        *open = Bracket();
    else
        _brackets.emplace_back(tileSet, Bracket());
}

void EditRecorder::tileSetMoved(TileSet* tileSet, int from, int to)
{
    Bracket* bracket = _restoring ? nullptr : openBracket(tileSet);
    if (bracket && bracket->moveCount++ == 0)
        bracket->firstMove = qMakePair(from, to);
}

void EditRecorder::tileSetStructureChanged(TileSetWatch* watch, const QString& text)
{
    TileSet* tileSet = watch->tileSet();
    if (_restoring)
        return;
    Bracket bracket;
    if (!closeBracket(tileSet, &bracket))
        return;
    int from = 0;
    int to = 0;
    if (bracketMove(bracket, _pendingTileSets.contains(tileSet), &from, &to)) {
        _pendingTileSets.remove(tileSet);
        pushTileMove(watch, from, to, text);
        return;
    }
    const auto pending = _pendingTileSets.find(tileSet);
    if (pending == _pendingTileSets.end())
        return;
    const TileSetCapture captured = std::move(pending.value());
    _pendingTileSets.erase(pending);

    TileSetEdit before;
    TileSetEdit after;
    QList<quint32> keys;
    keys.reserve(captured.tiles.size());
    for (const TileSetEdit::TileRecord& record : captured.tiles)
        keys.append(record.key);
    before.order = Numbering(std::move(keys));
    after.order = tileSet->numbering();
    const QHash<quint32, int> numberOf = after.order.numbers();
    for (int number = 0; number < captured.tiles.size(); ++number) {
        const TileSetEdit::TileRecord& record = captured.tiles.at(number);
        const int now = numberOf.value(record.key, -1);
        if (now < 0) {
            after.applied->removed.insert(record.key, record);
            after.applied->standIns.insert(record.key, tileSet->standInOf(record.key));
            continue;
        }
        const TileSetEdit::TileRecord live = recordOf(tileSet->tile(now), record.paletteColours);
        if (!sameContent(live, record)) {
            before.contents.insert(record.key, record);
            after.contents.insert(record.key, live);
        }
    }
    auto apply = [recorder = QPointer<EditRecorder>(this), tileSet = QPointer<TileSet>(tileSet)](
                     const TileSetEdit& edit, const TileSetEdit& replaced) {
        if (!recorder || !tileSet)
            return;
        recorder->applyRestoring([&] { recorder->applyTileSetEdit(tileSet, edit, replaced); }, true);
    };
    push(tileSet->id(), SnapshotCommand<TileSetEdit>::over(text, before, after, std::move(apply)));
}

EditRecorder::Bracket* EditRecorder::openBracket(const TileSet* tileSet)
{
    for (auto& [set, bracket] : _brackets) {
        if (set == tileSet)
            return &bracket;
    }
    return nullptr;
}

bool EditRecorder::closeBracket(const TileSet* tileSet, Bracket* closed)
{
    const auto open = std::find_if(_brackets.begin(), _brackets.end(),
                                   [tileSet](const auto& bracket) { return bracket.first == tileSet; });
    if (open == _brackets.end())
        return false;
    if (closed)
        *closed = std::move(open->second);
    if (open != _brackets.end() - 1)
        *open = std::move(_brackets.back());
    _brackets.pop_back();
    return true;
}

bool EditRecorder::bracketMove(const Bracket& bracket, bool captured, int* from, int* to)
{
    if (bracket.moveCount == 0)
        return !bracket.otherChange && isMove(bracket.swaps, from, to);
    if (bracket.moveCount != 1 || !bracket.swaps.isEmpty())
        return false;
    // Another change in moveTile's bracket comes from one of its listeners,
    // whose own edit it is; with a snapshot at hand (a bracket someone else
    // opened) the step holds both.
    if (bracket.otherChange && captured)
        return false;
    *from = bracket.firstMove.first;
    *to = bracket.firstMove.second;
    return true;
}

// Whether the swaps are those of one tile moved from one place to another:
// each exchanges the moved tile with its neighbour, one place at a time.
bool EditRecorder::isMove(const QList<QPair<int, int>>& swaps, int* from, int* to)
{
    if (swaps.isEmpty())
        return false;
    const int step = swaps.first().second - swaps.first().first;
    if (step != 1 && step != -1)
        return false;
    int at = swaps.first().first;
    for (const QPair<int, int>& swap : swaps) {
        if (swap.first != at || swap.second != at + step)
            return false;
        at += step;
    }
    *from = swaps.first().first;
    *to = at;
    return true;
}

// A move is a permutation of tile numbers: its step holds the moved tile's
// key and the tiles it followed, not the maps or blocks.
void EditRecorder::pushTileMove(TileSetWatch* watch, int from, int to, const QString& text)
{
    push(watch->tileSet()->id(), new TileMoveCommand(text, watch, from, to));
}

// Listeners hear of it as of the other structure steps: the tile set's
// restored once, and none of the swaps a move makes.
void EditRecorder::restoreTileMove(TileSet* tileSet, int from, int to)
{
    applyRestoring([&] { tileSet->restoreMove(from, to); }, true);
}

EditRecorder::TileSetCapture EditRecorder::captureTileSet(TileSet* tileSet) const
{
    TileSetCapture capture;
    // Images are implicitly shared: the record keeps this content even when
    // the tile is drawn on later, which detaches the tile's copy.
    capture.tiles.reserve(tileSet->tileCount());
    // One table of the palette's colours, shared by every record.
    const QList<QRgb> colours = paletteColours(tileSet);
    for (const Tile* tile : tileSet->tiles())
        capture.tiles.append(recordOf(tile, colours));
    return capture;
}

EditRecorder::TileSetEdit::TileRecord EditRecorder::recordOf(const Tile* tile, const QList<QRgb>& colours)
{
    return { *tile->image(), tile->paletteOffset(), tile->attributes(), tile->value(), tile->key(), colours };
}

QList<QRgb> EditRecorder::paletteColours(const TileSet* tileSet)
{
    const QPointer<Palette> palette = tileSet->palette();
    return palette ? palette->colourTable() : QList<QRgb>();
}

// Only what the edit changed is put back, over the tile set as it is now:
// tiles inserted, deleted, moved or drawn since by other documents' steps
// stay. Map and block cells name their tiles by key: nothing but the tile
// set is written.
void EditRecorder::applyTileSetEdit(TileSet* tileSet, const TileSetEdit& edit, const TileSetEdit& replaced)
{
    const Numbering live = tileSet->numbering();
    const QList<QRgb> colours = paletteColours(tileSet);

    TileSetEdit::Applied& applied = *edit.applied;
    TileSetEdit::Applied& took = *replaced.applied;
    applied.foundAsLeft.clear();
    bool contentChanged = false;
    for (auto it = edit.contents.cbegin(); it != edit.contents.cend(); ++it) {
        const auto was = replaced.contents.constFind(it.key());
        // A tile deleted since is the step's own still, hidden.
        Tile* tile = tileSet->tile(tileSet->placeOf(it.key()));
        if (!tile)
            tile = tileSet->hiddenTile(it.key());
        if (!tile)
            continue;
        const TileSetEdit::TileRecord content = recordOf(tile, {});
        if (sameContent(content, it.value()))
            applied.foundAsLeft.insert(it.key());
        if (was == replaced.contents.cend() || took.foundAsLeft.contains(it.key()) || !sameContent(content, was.value()))
            continue;
        writeRecord(tile, it.value(), tileSet->palette());
        contentChanged = true;
    }

    // The new order; tiles that go are kept as they are for the opposite
    // apply.
    applied.removed.clear();
    applied.leftFrom.clear();
    const QList<quint32> keys = orderApplied(
        live.keys(), replaced.order, edit.order, [&took](quint32 key) { return took.removed.contains(key); },
        [tileSet](quint32 key) { return tileSet->hiddenTile(key) != nullptr; }, took.leftFrom, &applied.leftFrom, live.keys() == took.orderLeft ? &took.orderFound : nullptr);
    applied.orderFound = live.keys();
    applied.orderLeft = keys;
    const QSet<quint32> staying(keys.cbegin(), keys.cend());
    QHash<quint32, Tile*> liveTiles;
    for (Tile* tile : tileSet->tiles()) {
        if (staying.contains(tile->key()))
            liveTiles.insert(tile->key(), tile);
        else
            applied.removed.insert(tile->key(), recordOf(tile, colours));
    }
    QList<Tile*> tiles;
    tiles.reserve(keys.size());
    for (const quint32 key : keys) {
        if (Tile* tile = liveTiles.value(key)) {
            tiles.append(tile);
            continue;
        }
        // A tile comes back as it is hidden: drawn on or undone since by
        // the steps that drew on it.
        if (Tile* tile = tileSet->hiddenTile(key)) {
            tiles.append(tile);
            continue;
        }
        const TileSetEdit::TileRecord& record = took.removed.find(key).value();
        auto* tile = new Tile(record.paletteOffset, tileSet);
        writeRecord(tile, record, tileSet->palette());
        tile->setKey(key);
        tiles.append(tile);
    }

    // The cells of tiles that go show the stand-in this side gave them last,
    // else the first tile of the step's own order, as when the step was
    // made, or the tile standing in for it.
    if (contentChanged || tiles != tileSet->tiles())
        tileSet->restoreTiles(tiles, applied.standIns, edit.order.isEmpty() ? 0 : edit.order.keys().first());
    applied.standIns.clear();
    for (auto it = applied.removed.cbegin(); it != applied.removed.cend(); ++it)
        applied.standIns.insert(it.key(), tileSet->standInOf(it.key()));
}

void EditRecorder::replayPaletteChanges(const Palette* palette, const QList<Tile*>& tiles,
                                        const QList<QRgb>& captured)
{
    // The tile set keeps its tiles' colour tables in step with its palette,
    // but the captured images still hold the colours of capture time. Setting
    // the entries whose palette colour changed since, as the tile set does on
    // each change, leaves every tile as if it had lived through them; the
    // other entries keep what the tile had, its own colours included.
    if (captured.isEmpty() || !palette)
        return;
    const QList<QRgb> current = palette->colourTable();
    const int count = int(std::min(captured.size(), current.size()));
    for (int index = 0; index < count; ++index) {
        if (current.at(index) == captured.at(index))
            continue;
        const QRgb rgb = current.at(index);
        for (Tile* tile : tiles)
            tile->setColour(index, rgb);
    }
}


// Whether a tile holds the record's content: its colour table aside, which
// follows the palette on its own.
bool EditRecorder::sameContent(const TileSetEdit::TileRecord& a, const TileSetEdit::TileRecord& b)
{
    return a.paletteOffset == b.paletteOffset && a.attributes == b.attributes && a.value == b.value
        && samePixels(a.image, b.image);
}

void EditRecorder::writeRecord(Tile* tile, const TileSetEdit::TileRecord& record, const Palette* palette)
{
    tile->setImage(record.image);
    tile->setPaletteOffset(record.paletteOffset);
    tile->setAttributes(record.attributes);
    tile->setValue(record.value);
    replayPaletteChanges(palette, { tile }, record.paletteColours);
}
