#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

#include "model/map.h"
#include "model/tilemap.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "undo/mergeid.h"

class MapObjects;
class Palette;
class Project;
class QUndoCommand;
class QUndoStack;
class SpriteAnim;
class Tile;

// Records the changes no editor records itself as undo commands: edits of
// blocks and sprite animations, structure edits of sprite banks and tile sets,
// and palette colour edits. It watches the model's change signals, keeps the
// last recorded state of every watched animation, and pushes one command per
// finished change on the stack the provider returns for the id of the object
// that owns the change. While a command applies a stored state the recorder
// records nothing.
class EditRecorder : public QObject
{
    Q_OBJECT

public:
    // The key a number names in the numbering; 0, which nothing has, for a
    // number past it.
    static quint32 keyOf(const Numbering& numbering, int number);
    // Whether two pictures hold the same pixels, their colour tables aside.
    static bool samePixels(const QImage& a, const QImage& b);
    // Where an apply took a tile or sprite out of its list: the keys that
    // stayed right before and after it (0 for the front and the end).
    struct Gap
    {
        quint32 after = 0;
        quint32 before = 0;
    };
    using LeftFrom = QHash<quint32, Gap>;
    // The order of tiles or sprites (keys) a structure step's side puts back
    // over the live order: `takenBack` when given (the order the opposite
    // apply found, put back while the order is as that apply left it);
    // `state`'s exactly when the live order is `replaced`'s; otherwise the keys
    // `replaced` holds and `state` does not go,
    // those `state` holds and `replaced` does not come back (when
    // canComeBack says they can) into the gap the opposite apply took them
    // from (cameFrom), or else after the key before them in `state`, and so
    // does a key the step moved; everything else keeps its place. Within a
    // gap that keys came into since, `state`'s order decides: the place the
    // opposite apply could not reach then is still owed. The keys it takes
    // away or moves go into leftFrom with their gap.
    static QList<quint32> orderApplied(const QList<quint32>& live, const Numbering& replaced,
                                       const Numbering& state,
                                       const std::function<bool(quint32)>& canComeBack,
                                       const LeftFrom& cameFrom, LeftFrom* leftFrom,
                                       const QList<quint32>* takenBack = nullptr);

    // Given the id of a palette, tile set, block list or sprite bank, the
    // stack for its commands, or null to drop them.
    using StackProvider = std::function<QUndoStack*(const QUuid&)>;

    static constexpr int BlockEditId = MergeId::BlockFrames;
    static constexpr int SpriteAnimationEditId = MergeId::SpriteAnimationFrames;
    static constexpr qint64 FrameEditWindow = 100;

    // A frame cell of a block or sprite animation that showed a removed tile
    // or sprite and was given number 0, as a delete does: where, and what it
    // showed before and after, numbers read as keys.
    struct ForcedCell
    {
        QUuid owner; // block or sprite animation
        QUuid frame;
        // The cell's place in its frame.
        int x = 0;
        int y = 0;
        TileMap::TileData was;
        TileMap::TileData now;
        // Given back by the opposite apply; one not given back (changed
        // since) stays forced, to be given back by a later opposite apply.
        bool given = false;
        // Kept from an earlier apply that forced it, not found by the last:
        // that one left the cell as it found it, so nothing is owed there.
        bool carried = false;
    };

    // One side of a tile set structure edit (Insert, Delete or Copy Tile),
    // in keys, so that other documents' steps made since, also structure
    // steps, stay: applying a side over the other removes the tiles the other
    // holds that it does not, brings back those it holds that the other does
    // not, after the tile before them, and gives back its own content of the
    // tiles whose content the edit changed where they still show the other's.
    // Every block on the tile set, whenever made, is renumbered with the
    // tiles; its cells of a removed tile show tile 0, as a delete does, and
    // are given back by the opposite apply where they still show it. It
    // writes no map: map cells name their tiles by key, and show the
    // stand-in while their tile is removed.
    struct TileSetEdit
    {
        struct TileRecord
        {
            QImage image;
            int paletteOffset = 0;
            int attributes = 0;
            int value = 0;
            // The tile's Numbering key, given back to the tile made again.
            quint32 key = 0;
            // The palette's colours when the record was taken, so that the
            // palette changes made since can be replayed onto the image.
            QList<QRgb> paletteColours;
        };
        // What applying a side did, kept for the opposite apply: shared by
        // every copy of the side.
        struct Applied
        {
            // The tiles this side's apply took out, as they were then.
            QHash<quint32, TileRecord> removed;
            // The stand-in it gave each of them (TileSet::standInOf): the
            // next apply of this side gives them the same one while it is
            // there, so that an Undo+Redo pair, or undoing and redoing
            // every step in order, changes no picture.
            QHash<quint32, quint32> standIns;
            QList<ForcedCell> forced;
            // The tiles it took out or moved, with the gap they left, and the
            // orders it found and left.
            LeftFrom leftFrom;
            QList<quint32> orderFound;
            QList<quint32> orderLeft;
            // The tiles whose content it found already as it leaves it: the
            // opposite apply leaves them as they are, as an undo right after
            // a redo takes back only what the redo changed.
            QSet<quint32> foundAsLeft;
            // The block frame cells the step gave another tile when
            // made that this apply did not (changed then), with what it left
            // there (`now`, its number read as a key): the opposite apply
            // takes nothing back where they still show that.
            QList<ForcedCell> unforced;
        };

        Numbering order;
        // This side's content of the tiles whose content the edit changed.
        QHash<quint32, TileRecord> contents;
        // The cells the edit gave another tile, on the side it left: only
        // these are owed their tile when an undo cannot give it back.
        QList<ForcedCell> madeForced;
        std::shared_ptr<Applied> applied = std::make_shared<Applied>();
    };

    // One side of a sprite bank structure edit (Add, Delete, Clear, Copy or
    // Move Sprite), in keys, applied as a tile set's side is: sprites removed,
    // brought back or moved back behind the sprite before them, the content
    // of the sprites the edit changed given back where they still show the
    // other side's, every animation of the bank renumbered. It writes no map:
    // placed sprites name their sprites by key, and one of a removed sprite
    // is hidden until the sprite is back.
    struct SpriteBankEdit
    {
        struct Applied
        {
            QHash<quint32, QImage> removed;
            QList<ForcedCell> forced;
            LeftFrom leftFrom;
            QList<quint32> orderFound;
            QList<quint32> orderLeft;
            QSet<quint32> foundAsLeft;
        };

        Numbering order;
        QHash<quint32, QImage> contents;
        std::shared_ptr<Applied> applied = std::make_shared<Applied>();
    };

    EditRecorder(Project* project, StackProvider provider, QObject* parent = nullptr);
    ~EditRecorder() override;

private:
    void push(const QUuid& ownerId, QUndoCommand* command);

    void trackPalette(Palette* palette);
    void paletteColourEdited(Palette* palette, int index, ushort before, ushort after);

    // Blocks of block lists and animations of sprite banks are recorded
    // alike; FrameEdits (in the source) says what differs.
    template<typename Owner> void trackAnimations(Owner* owner);
    template<typename Owner> void rescanAnimations(Owner* owner);
    template<typename Item> void trackAnimation(Item* animation, const QUuid& ownerId);
    template<typename Item> void animationChanged(Item* animation, const QUuid& ownerId);
    template<typename Item> auto& baselines();
    // After an undo or redo put a block's frames back: the maps draw its
    // placements again. Sprite animations are drawn from their frames.
    void redrawPlaced(TileAnimation* block);
    void redrawPlaced(SpriteAnim*) { }

    void trackBlocks(MapObjects* blocks);
    void trackSprites(SpriteBank* bank);
    void spriteBankStructureChanged(SpriteBank* bank, const QString& text);
    // What a sprite bank held when its structure edit began.
    struct SpriteBankCapture
    {
        Numbering order;
        QImage sheet;
        QHash<QUuid, Animation::State> animations;
    };
    SpriteBankCapture captureSpriteBank(SpriteBank* bank) const;
    void applySpriteBankEdit(SpriteBank* bank, const SpriteBankEdit& edit, const SpriteBankEdit& replaced);

    void trackTileSet(TileSet* tileSet);
    void tileSetStructureChanged(TileSet* tileSet, const QString& text);
    static bool isMove(const QList<QPair<int, int>>& swaps, int* from, int* to);
    void pushTileMove(TileSet* tileSet, int from, int to, const QString& text);
    void applyTileMove(TileSet* tileSet, int from, int to);
    // What a tile set held when its structure edit began, for working out the
    // edit's two sides when it ends.
    struct TileSetCapture
    {
        QList<TileSetEdit::TileRecord> tiles;
        QHash<QUuid, TileAnimation::State> blocks;
    };
    TileSetCapture captureTileSet(TileSet* tileSet) const;
    static TileSetEdit::TileRecord recordOf(const Tile* tile, const QList<QRgb>& colours);
    static QList<QRgb> paletteColours(const TileSet* tileSet);
    static bool sameContent(const TileSetEdit::TileRecord& a, const TileSetEdit::TileRecord& b);
    static void writeRecord(Tile* tile, const TileSetEdit::TileRecord& record, const Palette* palette);
    // Appends the cells showing a gone number as forced to the tile or sprite
    // with key `first`, numbers read as keys of the numbering.
    static void forcedCells(const AnimationFrame::Cells& cells, const std::vector<bool>& gone,
                            const Numbering& numbering, quint32 first, const QUuid& owner, const QUuid& frame,
                            QList<ForcedCell>& into);
    void applyTileSetEdit(TileSet* tileSet, const TileSetEdit& edit, const TileSetEdit& replaced);
    // The cells of every block on the tile set that show one of the given
    // tile numbers (`gone`), about to be given tile 0.
    QList<ForcedCell> cellsShowing(const TileSet* tileSet, const std::vector<bool>& gone,
                                   const Numbering& numbering) const;
    // Gives cells forced to number 0 back their tile or sprite, read through
    // the live numbering, where they still show what the force left: cells of
    // the animations found.
    using AnimationOf = std::function<Animation*(const QUuid&)>;
    // Cells an apply forced to number 0 that the last apply of the same side
    // forced too, and the opposite apply gave back since: they show again
    // what that force left (when it is there), so that an undo and redo
    // change no picture. Returns them as cells to give back over number 0
    // (first), and records them so in `forced`.
    static QList<ForcedCell> forcedAsBefore(QList<ForcedCell>& forced, const QList<ForcedCell>& previous,
                                            quint32 first, const QSet<quint32>& present);
    // The cells an apply forces: those it found, and those of its last apply
    // that were never given back, unless found again.
    static QList<ForcedCell> stillForced(QList<ForcedCell> found, const QList<ForcedCell>& previous);
    // With `write` false, only marks as given the cells that show what the
    // force left: cells of an earlier apply not given back since, that this
    // apply found already as it leaves them, so that the undo after it takes
    // nothing back there.
    void giveBack(const Numbering& live, QList<ForcedCell>& cells, const AnimationOf& animationOf,
                  bool write = true);
    // The cells of `previous` (an apply's forced cells) the opposite apply
    // gave their tile back since, at places of `made` (the step's cells as
    // it forced them when made) that `forced` does not hold, but for tiles
    // `removed` by this apply, turned round: `now` what that apply left
    // there, `was` what it took away.
    static QList<ForcedCell> givenBackSince(const QList<ForcedCell>& previous, const QList<ForcedCell>& made,
                                            const QList<ForcedCell>& forced,
                                            const QHash<quint32, TileSetEdit::TileRecord>& removed);
    // The cell at `cell`'s place on its block frame as it is now;
    // false where that place is gone.
    bool cellNow(const ForcedCell& cell, const TileSet* tileSet, TileMap::TileData* now) const;
    // The block frame cells of `made` (a step's cells as it forced
    // them when made) at places `forced` does not hold, each with the cell
    // there now as `now`, its number read as a key; cells off their map or
    // frame are left out.
    QList<ForcedCell> unforcedNow(const QList<ForcedCell>& made, const QList<ForcedCell>& forced,
                                  const TileSet* tileSet) const;
    // The cells the step forced when made that the last apply (`took`) did
    // not force and that show no longer what it left there: where they show
    // again what the step left, they get their tile back, as the step's own
    // cells (giveBack).
    QList<ForcedCell> forcedAsMade(const QList<ForcedCell>& made, const TileSetEdit::Applied& took,
                                   const TileSet* tileSet) const;
    // Every block of every block list built on the tile set.
    static void forEachBlock(const TileSet* tileSet, const std::function<void(TileAnimation*)>& visit);
    static void replayPaletteChanges(const Palette* palette, const QList<Tile*>& tiles,
                                     const QList<QRgb>& captured);

    // Applies a stored step without recording it, then takes the baselines
    // again: those of the blocks on blocksOf alone when given (a tile move
    // renumbers no other animation), otherwise every one.
    void applyRestoring(const std::function<void()>& step, const TileSet* blocksOf = nullptr);
    void refreshBaselines();
    void refreshBlockBaselines(const TileSet* tileSet);

    QPointer<Project> _project;
    StackProvider _stackProvider;
    bool _restoring = false;
    QHash<TileAnimation*, TileAnimation::State> _tileBaselines;
    QHash<SpriteAnim*, Animation::State> _spriteBaselines;
    QHash<TileSet*, TileSetCapture> _pendingTileSets;
    // What a tile set's open structure edit has done so far: its moves
    // (TileSet::tileMoved), the swaps a move made of them makes, and whether
    // it changed, deleted or inserted a tile.
    struct Bracket
    {
        QList<QPair<int, int>> moves;
        QList<QPair<int, int>> swaps;
        bool otherChange = false;
    };
    // Whether the bracket is one move, which it gives; `captured` says
    // whether a snapshot of the edit's start is at hand.
    static bool bracketMove(const Bracket& bracket, bool captured, int* from, int* to);
    QHash<TileSet*, Bracket> _brackets;
    QHash<SpriteBank*, SpriteBankCapture> _pendingSpriteBanks;
};
