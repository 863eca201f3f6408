#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVarLengthArray>

#include "model/animation.h"
#include "model/quorvane.h"
#include "model/tileset.h"

// A block of a block list: an animation whose cells index the 8x8 tiles of a
// tile set, with the kind of map object it stands for.
class TileAnimation : public Animation
{
    Q_OBJECT

public:
    // The animation's snapshot followed by the block's type.
    struct State : Animation::State
    {
        MapObjectType type = Quorvane::Normal;
    };

    // Named "Blocks!", 1x1 cells, type Normal, no tile set and no frames.
    explicit TileAnimation(QObject* parent);
    ~TileAnimation() override;

    const QPointer<TileSet>& tileSet() const { return _tileSet; }
    // Given by the creator: the cells naming a number (or none) name the
    // tiles of those numbers in this set, where it has them
    // (Animation::keyNumberedCells). No signal.
    void setTileSet(const QPointer<TileSet>& tileSet);

    MapObjectType mapObjectType() const { return _type; }
    // Stores the type without a signal; the undo of a block edit writes the
    // old type back this way before restoring the frames.
    void storeMapObjectType(MapObjectType type) { _type = type; }

    // state() followed by the type.
    State tileState() const;
    // Writes the type without a signal, then restore() with the state, whose
    // signals cover the type change too.
    void restoreTileState(const State& state);
    // Animation::apply, and the type of `state` unless it changed since.
    void applyTileState(const State& state, const State& replaced);

    // The first frame, 8 pixels a cell, centred on a (32, 32, 32) square and
    // scaled into size; a plain (32, 32, 32) image of exactly size without
    // frames or tile set.
    QImage thumbnail(QSize size) const override;
    quint32 keyAt(int number) const override;
    int shownNumberOf(quint32 key) const override;
    const QObject* cellSet() const override;
    // The tile set's numbering: a step of the set writes no block, each
    // frame takes the numbers its tiles have on its next read.
    bool followedNumbering(Numbering* numbering) const override;
    // Each key's number looked up in the set's table by key
    // (TileSet::shownTable), asked of the set only for a key it lacks.
    bool renumber(AnimationFrame& frame) const override;
    // What a block list keeps of each of its blocks, in its own array, and
    // the block reads and sets when the list has it follow a numbering: the
    // numbering the block's shown copy (`_shown`) is of, and the
    // AnimationFrame::numberBit of every number in it. Kept by the list
    // alone, so that a step renumbering none of a block's numbers passes
    // the block by without a look at its memory. Serial 0: of no numbering
    // known (a list made again, a block naming another set's tiles, frames
    // without kept numbers).
    struct ShownNumbers
    {
        quint64 serial = 0;
        quint64 bits = ~quint64(0);
    };
    // What a block list renumbering all its blocks after a step of its
    // tile set looks up once for all of them: the numbering's serial, what
    // the set's last move renumbered and its table by key.
    struct Renumbering
    {
        const TileSet* tiles = nullptr;
        quint64 serial = 0;
        AnimationFrame::Renumbered renumbered;
        const TileSet::KeyTable* table = nullptr;
        // The list heard every step since the block's ShownNumbers::serial,
        // none of which renumbered a number the block shows: what it shows
        // is what it would under the numbering before the last move.
        bool vouched = false;
    };
    static Renumbering renumbering(const TileSet& tiles);
    // Whether the numbers the cells show changed with the numbering of
    // `renumbering` of the tile set of the block list `list`, since they
    // were last worked out here (or, for frames written since, since the
    // frames last worked theirs out); `numbers` is what the list keeps of
    // the block, brought up to that numbering. What the frames showed then
    // is kept in the block (the list renumbers every block at each undo and
    // redo of the set's steps, before and after it), so that this reads no
    // frame while none was written since; each frame takes its numbers on
    // its next read. A block whose cells name the tiles of another set
    // refreshes its numbers by that.
    bool followNumbering(const Renumbering& renumbering, const QObject* list, ShownNumbers& numbers);
    // Asks for what followNumbering reads of the block (null: nothing).
    static void prefetch(const TileAnimation* block);

    // Where the map animator has got to with this block, shared by every
    // placement of it: the frame shown and the tick it was last advanced at.
    // Run-time only; neither saved nor part of the undo state.
    qint64 currentFrame = 0;
    qint64 lastTick = 0;

public slots:
    void setMapObjectType(MapObjectType type);

private:
    // The tile set: the one given, or for a block made in a list before its
    // creator gave it one, the list's.
    const TileSet* cellTiles() const;
    // Without the tile set, deleted: the number a cell naming the key showed
    // then (Project::deletedTileNumber), or what the key alone says.
    int numberWithoutSet(quint32 key) const;

    QPointer<TileSet> _tileSet;
    // The id of the tile set given, kept once the set is deleted.
    QUuid _tileSetId;
    MapObjectType _type = Quorvane::Normal;

    // What the block showed, and announced, when followNumbering last
    // worked its numbers out: every cell's key and number, frame after
    // frame, under the numbering its list keeps (ShownNumbers). It tells a
    // renumbering whether the block's cells changed (contentChanged)
    // without a look at each frame, whose own kept numbers are what a read
    // last worked out, perhaps under a later numbering, and catch up on
    // their next read. Taken again from the frames once the frames were
    // written (framesVersion moved past `framesVersion`).
    struct Shown
    {
        bool valid = false;
        quint64 framesVersion = 0;
        // Inline up to the cells most blocks have.
        QVarLengthArray<AnimationFrame::Kept, 16> cells;
    };
    // The frames' numbers as followNumbering left them, of the numbering of
    // `serial`, into `numbers` too: false when a frame is missing or kept no
    // numbers for that numbering.
    bool takeShown(quint64 serial, ShownNumbers& numbers);
    Shown _shown;
};

inline bool operator==(const TileAnimation::State& a, const TileAnimation::State& b)
{
    return static_cast<const Animation::State&>(a) == static_cast<const Animation::State&>(b)
        && a.type == b.type;
}
inline bool operator!=(const TileAnimation::State& a, const TileAnimation::State& b)
{
    return !(a == b);
}
