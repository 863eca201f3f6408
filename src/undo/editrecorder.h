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
#include <utility>
#include <vector>

#include "model/map.h"
#include "model/tilemap.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "undo/mergeid.h"

class MapObjects;
class Palette;
class Project;
class QUndoStack;
class SpriteAnim;
class Tile;
class TileSetWatch;
class UndoStep;

// Records the changes no editor records itself as undo commands: edits of
// blocks and sprite animations, structure edits of sprite banks and tile sets,
// and palette colour edits. It watches the model's change signals, keeps the
// last recorded state of every watched animation, and pushes one command per
// finished change on the stack the provider returns for the id of the object
// that owns the change, and names that object the command's owner. While a
// command applies a stored state the recorder records nothing.
class EditRecorder : public QObject
{
    Q_OBJECT

public:
    // Moves a tile of the set as the undo and redo of a move do, recording
    // nothing.
    void restoreTileMove(TileSet* tileSet, int from, int to);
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
    // `state`'s exactly when the live order is `replaced`'s (with the keys
    // present, those canComeBack allows and those hidden in the set since);
    // otherwise the keys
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
                                       const std::function<bool(quint32)>& hidden,
                                       const LeftFrom& cameFrom, LeftFrom* leftFrom,
                                       const QList<quint32>* takenBack = nullptr);

    // Given the id of a palette, tile set, block list or sprite bank, the
    // stack for its commands, or null to drop them.
    using StackProvider = std::function<QUndoStack*(const QUuid&)>;

    static constexpr int BlockEditId = MergeId::BlockFrames;
    static constexpr int SpriteAnimationEditId = MergeId::SpriteAnimationFrames;
    static constexpr qint64 FrameEditWindow = 100;

    // One side of a tile set structure edit (Insert, Delete or Copy Tile),
    // in keys, so that other documents' steps made since, also structure
    // steps, stay: applying a side over the other removes the tiles the other
    // holds that it does not, brings back those it holds that the other does
    // not, after the tile before them, and gives back its own content of the
    // tiles whose content the edit changed where they still show the other's.
    // It writes nothing but the tile set: map and block cells name their
    // tiles by key, and show the stand-in while their tile is removed.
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
            // The tiles it took out or moved, with the gap they left, and the
            // orders it found and left.
            LeftFrom leftFrom;
            QList<quint32> orderFound;
            QList<quint32> orderLeft;
            // The tiles whose content it found already as it leaves it: the
            // opposite apply leaves them as they are, as an undo right after
            // a redo takes back only what the redo changed.
            QSet<quint32> foundAsLeft;
        };

        Numbering order;
        // This side's content of the tiles whose content the edit changed.
        QHash<quint32, TileRecord> contents;
        std::shared_ptr<Applied> applied = std::make_shared<Applied>();
    };

    // One side of a sprite bank structure edit (Add, Delete, Clear, Copy or
    // Move Sprite), in keys, applied as a tile set's side is: sprites removed,
    // brought back or moved back behind the sprite before them, the content
    // of the sprites the edit changed given back where they still show the
    // other side's. It writes nothing but the bank: animation cells and
    // placed sprites name their sprites by key; a cell of a removed sprite
    // shows its stand-in, a placed one is hidden, until the sprite is back.
    struct SpriteBankEdit
    {
        struct Applied
        {
            QHash<quint32, QImage> removed;
            // As a tile set side's (TileSetEdit::Applied::standIns).
            QHash<quint32, quint32> standIns;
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

private slots:
    // A tracked animation's contentChanged.
    void animationContentChanged();

private:
    void push(const QUuid& ownerId, UndoStep* command);

    void trackPalette(Palette* palette);
    void paletteColourEdited(Palette* palette, int index, ushort before, ushort after);

    // Blocks of block lists and animations of sprite banks are recorded
    // alike; FrameEdits (in the source) says what differs.
    template<typename Owner> void trackAnimations(Owner* owner);
    template<typename Owner> void rescanAnimations(Owner* owner);
    template<typename Item> void trackAnimation(Item* animation, const QUuid& ownerId);
    template<typename Item> void animationChanged(Item* animation, const QUuid& ownerId);
    template<typename Item> auto& baselines();
    template<typename Item> auto& baselineOrder();
    void trackBlocks(MapObjects* blocks);
    void trackSprites(SpriteBank* bank);
    void spriteBankStructureChanged(SpriteBank* bank, const QString& text);
    // What a sprite bank held when its structure edit began.
    struct SpriteBankCapture
    {
        Numbering order;
        QImage sheet;
    };
    SpriteBankCapture captureSpriteBank(SpriteBank* bank) const;
    void applySpriteBankEdit(SpriteBank* bank, const SpriteBankEdit& edit, const SpriteBankEdit& replaced);

    void trackTileSet(TileSet* tileSet);
    // What the set's TileSetWatch hears.
    friend class TileSetWatch;
    void tileSetAboutToChange(TileSet* tileSet);
    void tileSetMoved(TileSet* tileSet, int from, int to);
    void tileSetStructureChanged(TileSetWatch* watch, const QString& text);
    static bool isMove(const QList<QPair<int, int>>& swaps, int* from, int* to);
    void pushTileMove(TileSetWatch* watch, int from, int to, const QString& text);
    // What a tile set held when its structure edit began, for working out the
    // edit's two sides when it ends.
    struct TileSetCapture
    {
        QList<TileSetEdit::TileRecord> tiles;
    };
    TileSetCapture captureTileSet(TileSet* tileSet) const;
    static TileSetEdit::TileRecord recordOf(const Tile* tile, const QList<QRgb>& colours);
    static QList<QRgb> paletteColours(const TileSet* tileSet);
    static bool sameContent(const TileSetEdit::TileRecord& a, const TileSetEdit::TileRecord& b);
    static void writeRecord(Tile* tile, const TileSetEdit::TileRecord& record, const Palette* palette);
    void applyTileSetEdit(TileSet* tileSet, const TileSetEdit& edit, const TileSetEdit& replaced);
    static void replayPaletteChanges(const Palette* palette, const QList<Tile*>& tiles,
                                     const QList<QRgb>& captured);

    // Applies a stored step without recording it, then takes the baselines
    // again, but after a tile set's step: that writes no animation, and its
    // blocks' cells, renumbered or not, name the tiles they named, which
    // is what a baseline compares.
    template<typename Step> void applyRestoring(const Step& step, bool tileSetStep = false)
    {
        _restoring = true;
        step();
        _restoring = false;
        if (!tileSetStep)
            refreshBaselines();
    }
    void refreshBaselines();

    QPointer<Project> _project;
    StackProvider _stackProvider;
    bool _restoring = false;
    QHash<TileAnimation*, TileAnimation::State> _tileBaselines;
    QHash<SpriteAnim*, Animation::State> _spriteBaselines;
    // The same in the order the animations lie in memory, for the refresh;
    // cleared when an animation is tracked or dropped.
    std::vector<std::pair<TileAnimation*, TileAnimation::State*>> _tileBaselineOrder;
    std::vector<std::pair<SpriteAnim*, Animation::State*>> _spriteBaselineOrder;
    // The owner id of every tracked animation, for animationContentChanged.
    QHash<const QObject*, QUuid> _animationOwners;
    QHash<TileSet*, TileSetCapture> _pendingTileSets;
    // What a tile set's open structure edit has done so far: how many moves
    // (TileSet::tileMoved) and the first of them, the swaps a move made of
    // them makes, and whether it changed, deleted or inserted a tile.
    struct Bracket
    {
        int moveCount = 0;
        QPair<int, int> firstMove;
        QList<QPair<int, int>> swaps;
        bool otherChange = false;
    };
    // Whether the bracket is one move, which it gives; `captured` says
    // whether a snapshot of the edit's start is at hand.
    static bool bracketMove(const Bracket& bracket, bool captured, int* from, int* to);
    // The open bracket of the tile set, or null.
    Bracket* openBracket(const TileSet* tileSet);
    // Takes the open bracket of the tile set out (into `closed` unless
    // null); false when none is open.
    bool closeBracket(const TileSet* tileSet, Bracket* closed);
    // Seldom more than one open at once: a plain list, searched, costs a
    // move less than a table.
    std::vector<std::pair<const TileSet*, Bracket>> _brackets;
    QHash<SpriteBank*, SpriteBankCapture> _pendingSpriteBanks;
};
