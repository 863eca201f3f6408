#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>

#include "model/map.h"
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
    // Given the id of a palette, tile set, block list or sprite bank, the
    // stack for its commands, or null to drop them.
    using StackProvider = std::function<QUndoStack*(const QUuid&)>;

    static constexpr int BlockEditId = MergeId::BlockFrames;
    static constexpr int SpriteAnimationEditId = MergeId::SpriteAnimationFrames;
    static constexpr qint64 FrameEditWindow = 100;

    // The undo unit of a tile set structure edit: every tile, and the state of
    // every map using the tile set and every block built on it, since those
    // are renumbered with the tiles. The palette's colours at capture time let
    // an apply replay onto the restored tile images the palette colour changes
    // made since (they live on the palette's own stack); empty when the tile
    // set had no palette.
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
        };

        QList<TileRecord> tiles;
        QHash<QUuid, Map::State> maps;
        QHash<QUuid, TileAnimation::State> blocks;
        QList<QRgb> paletteColours;
    };

    // The undo unit of a sprite bank structure edit: the bank's sheet and
    // animations, and the placed-sprite lists of every map holding sprites of
    // the bank, since the project drops and renumbers those when a sprite is
    // deleted or moved.
    struct SpriteBankEdit
    {
        SpriteBank::State bank;
        QHash<QUuid, QList<Map::PlacedSprite>> sprites;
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
    SpriteBankEdit captureSpriteBankEdit(SpriteBank* bank, const SpriteBankEdit* before = nullptr) const;
    void applySpriteBankEdit(SpriteBank* bank, const SpriteBankEdit& edit, const SpriteBankEdit& replaced);

    void trackTileSet(TileSet* tileSet);
    void tileSetStructureChanged(TileSet* tileSet, const QString& text);
    static bool isMove(const QList<QPair<int, int>>& swaps, int* from, int* to);
    void pushTileMove(TileSet* tileSet, int from, int to, const QString& text);
    void applyTileMove(TileSet* tileSet, int from, int to);
    TileSetEdit captureTileSetEdit(TileSet* tileSet) const;
    void applyTileSetEdit(TileSet* tileSet, const TileSetEdit& edit, const TileSetEdit& replaced);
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
    QHash<TileSet*, TileSetEdit> _pendingTileSets;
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
    QHash<SpriteBank*, SpriteBankEdit> _pendingSpriteBanks;
};
