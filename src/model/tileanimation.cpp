/*
 * Cells name tiles by key here, and the number a key shows comes from the block's own tile set,
 * else from that of the list holding the block, else from the project. When a set renumbers its
 * tiles, renumbering packs that step and followNumbering brings a block up to it, telling whether
 * the block now shows other numbers. The block keeps a flat copy of its frames' cells with a mask
 * of their numbers, valid for one frames version and one numbering serial; when either does not
 * fit, the frames are read again.
 */
#include "model/tileanimation.h"

#include <QColor>
#include <QMetaType>

#include <algorithm>

#include "model/mapobjects.h"
#include "model/modeltypes.h"
#include "model/project.h"
#include "model/tile.h"

TileAnimation::TileAnimation(QObject* parent)
    : Animation(TileCells, tr("Blocks!"), parent)
{
    ModelTypes::registerAll();
}

TileAnimation::~TileAnimation() = default;

TileAnimation::State TileAnimation::tileState() const
{
    State state;
    static_cast<Animation::State&>(state) = Animation::state();
    state.type = _type;
    return state;
}

// Looks the parent up on each call, so a block without a set of its own follows whatever set its
// list has now; null when neither has one.
const TileSet* TileAnimation::cellTiles() const
{
    if (_tileSet)
        return _tileSet.data();
    const auto* list = qobject_cast<const MapObjects*>(parent());
    return list ? list->tileSet().data() : nullptr;
}

void TileAnimation::setTileSet(const QPointer<TileSet>& tileSet)
{
    _tileSet = tileSet;
    // The id stays when the set is null, so that numberWithoutSet can still ask the project about
    // the set the block had.
    if (tileSet)
        _tileSetId = tileSet->id();
    for (const QPointer<AnimationFrame>& frame : frames()) {
        if (frame)
            keyNumberedCells(*frame);
    }
}

quint32 TileAnimation::keyAt(int number) const
{
    const TileSet* tiles = cellTiles();
    return tiles ? tiles->keyFor(number) : Numbering::numberKey(number);
}

int TileAnimation::shownNumberOf(quint32 key) const
{
    const TileSet* tiles = cellTiles();
    return tiles ? tiles->shownNumberOf(key) : numberWithoutSet(key);
}

int TileAnimation::numberWithoutSet(quint32 key) const
{
    if (Numbering::isNumberKey(key))
        return Numbering::keptNumber(key);
    const auto* list = qobject_cast<const MapObjects*>(parent());
    const auto* project = list ? qobject_cast<const Project*>(list->parent()) : nullptr;
    // The block's own id wins over its list's, the same order as cellTiles.
    const QUuid tileSet = !_tileSetId.isNull() ? _tileSetId : list ? list->tileSetId() : QUuid();
    const int number = project ? project->deletedTileNumber(tileSet, key) : -1;
    // The project's -1 for an unknown tile becomes 0, so a cell always has a number that is not
    // negative.
    return number < 0 ? 0 : number;
}

const QObject* TileAnimation::cellSet() const
{
    return cellTiles();
}

bool TileAnimation::followedNumbering(Numbering* numbering) const
{
    const TileSet* tiles = cellTiles();
    *numbering = tiles ? tiles->numbering() : Numbering();
    return true;
}

namespace {

// TileSet::shownNumberOf, the set's table looked in first.
auto shownNumbers(const TileSet& tiles, const TileSet::KeyTable& table)
{
    // Both captures are references: the returned function must not outlive the set or its table.
    return [&tiles, &table](quint32 key) {
        const qint32 number = table.find(key);
        return number >= 0 ? int(number) : tiles.shownNumberOf(key);
    };
}

auto shownNumbers(const TileSet& tiles)
{
    return shownNumbers(tiles, tiles.shownTable());
}

} // namespace

bool TileAnimation::renumber(AnimationFrame& frame) const
{
    const TileSet* tiles = cellTiles();
    if (!tiles)
        return Animation::renumber(frame);
    return frame.takeNumbers(shownNumbers(*tiles));
}

TileAnimation::Renumbering TileAnimation::renumbering(const TileSet& tiles)
{
    Renumbering result;
    result.tiles = &tiles;
    result.table = &tiles.shownTable();
    result.serial = tiles.numberingSerial();
    const TileSet::Move& moved = tiles.lastMove();
    // The serials before and after the last move, with a mask of the numbers it touched, let a
    // block at the earlier serial skip a full read.
    result.renumbered = { moved.before, moved.after, AnimationFrame::numberBits(moved.first, moved.last) };
    return result;
}

bool TileAnimation::followNumbering(const Renumbering& renumbering, const QObject* list, ShownNumbers& numbers)
{
    // The cells name the block's own set's tiles, or while it has none its
    // list's (cellTiles).
    const TileSet* own = _tileSet.data();
    if (own ? own != renumbering.tiles : parent() != list) {
        numbers = ShownNumbers();
        return refreshNumbers();
    }
    const auto numberOf = shownNumbers(*renumbering.tiles, *renumbering.table);
    const AnimationFrame::Renumbered& renumbered = renumbering.renumbered;
    const bool kept = _shown.valid && _shown.framesVersion == framesVersion();
    const bool numbered = kept && numbers.serial != 0;
    if (numbered && numbers.serial == renumbering.serial)
        return false;
    // What is kept is what the frames show only while the numbering it is
    // of lasts: read after a step of the set that renumbered no block (a
    // user's move), the frames show the numbers of that step.
    const bool before = numbers.serial == renumbered.before || renumbering.vouched;
    // Example: for a move from serial 7 to 8, a block kept at 7 takes the short way below, while
    // one kept at 5 comes here unless the list vouches for it.
    if (!numbered || !before || renumbering.serial != renumbered.after) {
        bool changed = false;
        for (const QPointer<AnimationFrame>& frame : frames()) {
            AnimationFrame* at = frame.data();
            // follow is called for every frame, even once changed is true, since takeShown needs
            // them all at the new serial.
            if (at && at->follow(renumbering.serial, renumbered, numberOf))
                changed = true;
        }
        if (!kept) {
            _shown.valid = takeShown(renumbering.serial, numbers);
            return changed;
        }
        // The frames' own numbers may be of another numbering than what the
        // block kept (one read later, or one the list vouched for, which it
        // renumbered here without them): what the block showed is what it
        // kept.
        const QVarLengthArray<AnimationFrame::Kept, 16> was = _shown.cells;
        _shown.valid = takeShown(renumbering.serial, numbers);
        // Without two lists of equal length there is nothing to compare cell by cell, so the
        // frames' own answer stands.
        if (!_shown.valid || _shown.cells.size() != was.size())
            return changed;
        return !std::equal(was.cbegin(), was.cend(), _shown.cells.cbegin(),
                           [](const AnimationFrame::Kept& a, const AnimationFrame::Kept& b) {
                               return a.number == b.number;
                           });
    }
    // Set before the mask test, so that a block the move does not touch still counts as current
    // for the next step.
    numbers.serial = renumbering.serial;
    // A move that renumbered none of the numbers shown leaves them.
    if ((numbers.bits & renumbered.bits) == 0)
        return false;
    bool changed = false;
    quint64 bits = 0;
    // Only the block's copy is renumbered. If a cell kept 5 and its key now shows 2, the cell
    // takes 2 and the block reports a change.
    for (AnimationFrame::Kept& cell : _shown.cells) {
        const int number = numberOf(cell.key);
        bits |= AnimationFrame::numberBit(number);
        if (cell.number != number) {
            cell.number = number;
            changed = true;
        }
    }
    numbers.bits = bits;
    return changed;
}

// Copies the cells of all frames in order and joins their masks. One missing frame, or one with
// nothing kept for this serial, fails the whole copy and leaves numbers reset, so the next step
// reads the frames again.
bool TileAnimation::takeShown(quint64 serial, ShownNumbers& numbers)
{
    _shown.cells.clear();
    numbers = ShownNumbers();
    quint64 bits = 0;
    for (const QPointer<AnimationFrame>& frame : frames()) {
        qsizetype count = 0;
        const AnimationFrame::Kept* kept = frame ? frame->keptCells(serial, &count) : nullptr;
        if (!kept)
            return false;
        _shown.cells.append(kept, count);
        bits |= frame->numberBits();
    }
    _shown.framesVersion = framesVersion();
    numbers = { serial, bits };
    return true;
}

void TileAnimation::prefetch(const TileAnimation* block)
{
#if defined(__GNUC__)
    if (!block)
        return;
    // Only an address is formed here; the block's memory is not read, and the prefetches are mere
    // hints for the 192 bytes from _shown on.
    const char* shown = reinterpret_cast<const char*>(&block->_shown);
    for (int line = 0; line < 3; ++line)
        __builtin_prefetch(shown + 64 * line);
#else
    Q_UNUSED(block);
#endif
}

void TileAnimation::applyTileState(const State& state, const State& replaced)
{
    State result;
    static_cast<Animation::State&>(result) = applied(state, replaced);
    // The type changes only if it is still the replaced one: going from A to B, a block now at A
    // becomes B, but one set to C meanwhile stays C.
    result.type = _type == replaced.type ? state.type : _type;
    if (result != tileState())
        restoreTileState(result);
}

void TileAnimation::restoreTileState(const State& state)
{
    // Set before restore, so that whatever restore notifies already finds the new type.
    _type = state.type;
    restore(state);
}

void TileAnimation::setMapObjectType(MapObjectType type)
{
    _type = type;
    emit contentChanged();
}

QImage TileAnimation::thumbnail(QSize size) const
{
    if (!_tileSet)
        return emptyThumbnail(size);
    const TileSet* tiles = _tileSet.data();
    const int tileCount = tiles->tileCount();
    return firstFrameThumbnail(size, TileSet::TileSize, true,
                               [tiles, tileCount](const AnimationFrame::Cell& c, int number) {
                                   // A cell naming a tile the set does not have stays background.
                                   if (number < 0 || number >= tileCount)
                                       return QImage();
                                   return tiles->tileImage(number, c.rotate, c.flip, c.mirror, c.offset);
                               });
}
