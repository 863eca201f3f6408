#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUuid>

#include <array>
#include <vector>

#include "model/animatedblocks.h"
#include "model/animationframe.h"
#include "model/animationproperties.h"
#include "model/keyedmerge.h"
#include "model/numbering.h"
#include "model/tilemap.h"

class QMimeData;
class MapObjects;
class SpriteBank;
class TileAnimation;
class TileSet;

// One map document: a tile layer and an object layer of the same size on one
// tile set, the block animations placed on it, the sprites placed on it and
// the display settings every view of the map shares. The two layers belong to
// whoever made the map (the project); the map holds them by guarded pointer.
class Map : public QObject
{
    Q_OBJECT

public:
    // One sprite placed on the map by pixel position. A single sprite names
    // its sprite by key (spriteKey, its bank's Numbering key), so that no
    // step of the bank changes the map: it shows that sprite wherever the
    // sprite moves, and nothing while the sprite is deleted. Its number is
    // only worked out where it is shown or saved (spriteNumber).
    struct PlacedSprite
    {
        QUuid bank;
        QUuid animation; // null for a single sprite
        // Of a placed animation, the number the project file holds for it. A
        // single sprite holds no number: it names its sprite by spriteKey
        // alone (read with a number its bank has no sprite for, by the key
        // kept for that number, Numbering::numberKey), and this stays 0.
        int sprite = 0;
        quint32 spriteKey = 0;
        int x = 0;
        int y = 0;
        bool mirror = false;
        bool flip = false;
        bool rotate = false;
        int startFrame = 0;
        int initialDelay = 0;
        int repeatDelay = 0;
        int paletteOffset = 0;
        QString name;
        // Which placed sprite this is, within this run: every one of a map
        // has its own (keySprites), so that two equal ones stay two items
        // through every undo and redo. Not saved, and not compared by ==.
        quint64 key = 0;
    };

    // Value snapshot of the editable content: both layers' cells, the
    // placements in list order and the placed sprites. Cells and placed
    // sprites name their tiles and sprites by key, so a snapshot needs no
    // numbering: put back, it shows the same tiles and sprites, however they
    // were renumbered since.
    struct State
    {
        TileMap::Rows tiles;
        // What the object layer showed; never put back, as the layer is
        // drawn from the placements.
        TileMap::Rows objects;
        QList<AnimationProperties::State> animations;
        QList<PlacedSprite> sprites;
        // Where the map's first cells lay then (origin). Not compared.
        QPoint origin;
    };

    // The largest map the project file stores and loads again: no side over
    // MaxSide cells and no more than MaxCells cells in all.
    static constexpr int MaxSide = 4096;
    static constexpr int MaxCells = 1048576;
    static bool fitsLimits(const QSize& size)
    {
        return size.width() <= MaxSide && size.height() <= MaxSide
            && qint64(size.width()) * size.height() <= MaxCells;
    }

    Map(const QString& name, QObject* parent);
    ~Map() override;

    QUuid id() const { return _id; }
    // For the project reader, which keeps the stored id.
    void setId(const QUuid& id) { _id = id; }
    QString name() const { return _name; }

    TileSet* tileSet() const;
    QUuid tileSetId() const { return _tileSetId; }
    void setTileSet(const QPointer<TileSet>& tiles);

    TileMap* tileMap() const;
    TileMap* objectMap() const;
    // The creator (project or project reader) hands over both layers before
    // setTileSet; the map does not own them.
    void setTileMap(TileMap* tileMap);
    void setObjectMap(TileMap* objectMap);

    AnimatedBlocks* animatedBlocks() const { return _animatedBlocks; }
    // The placed sprites in drawing order; the map editor and the project
    // change this list in place.
    QList<PlacedSprite>& sprites() { return _sprites; }
    const QList<PlacedSprite>& sprites() const { return _sprites; }
    // Gives a key of its own to every placed sprite without one, or whose
    // key an earlier one of the list holds (one placed again as a copy).
    // Every state recorded calls it, so the live list and its steps agree;
    // an editor that adds or copies a sprite needs not.
    void keySprites() const;
    // The same sprites, keys and all.
    static bool sameSprites(const QList<PlacedSprite>& a, const QList<PlacedSprite>& b);
    // The number a placed sprite shows in `bank` (its own bank, or null when
    // the project has none of that id): a single sprite's is its bank's
    // answer for its key (SpriteBank::shownNumberOf), -1 while that sprite
    // is deleted from the bank; a placed animation's the number it holds.
    static int spriteNumber(const PlacedSprite& sprite, const SpriteBank* bank);
    // The same, read in the bank of the map's project; of a bank deleted
    // since, the number its sprite had then (Project::deletedSpriteNumber).
    int spriteNumber(const PlacedSprite& sprite) const;
    // Whether the placed sprite names a sprite by key that its bank does not
    // show, deleted from it: the map keeps it but neither draws nor saves it
    // until the delete is undone.
    static bool isHidden(const PlacedSprite& sprite, const SpriteBank* bank);
    bool isHidden(const PlacedSprite& sprite) const;
    // A single placed sprite of the bank's sprite numbered `number` now
    // (SpriteBank::keyFor; without a bank, the key kept for the number).
    static PlacedSprite singleSprite(const SpriteBank* bank, const QUuid& bankId, int number);
    // The placed sprite naming its single sprite by its key in the bank of
    // the map's project, where it names it by the key kept for a number
    // that the bank has a sprite for.
    PlacedSprite namedByKey(PlacedSprite sprite) const;
    // For the project reader, which names each single placed sprite by the
    // key kept for the file's number (Numbering::numberKey), once every bank
    // is read: namedByKey for each.
    void nameSpritesByKey();

    // A block cell as the object layer shows it: visible, with the cell's
    // tile, bank and transforms.
    static TileMap::TileData blockCell(const AnimationFrame::Cell& cell);

    // Draws the block's first frame into the object layer from topLeft on;
    // cells outside the layer are skipped. The map draws each placement so;
    // a cell drawn here by anyone else stays only until the map redraws it.
    void placeAnimation(TileAnimation* block, const QPoint& topLeft);
    // For the project reader, once every block list is read: clears the tile
    // layer under every placement and draws the object layer anew.
    void placeAnimations();
    // Every block of the lists under its id, in the order the lists and their
    // tables give them; built once, it serves every map of a project.
    using BlocksById = QHash<QUuid, QList<QPointer<TileAnimation>>>;
    static BlocksById blocksById(const QList<QPointer<MapObjects>>& blockLists);
    // Adds a placement, drawn over the others.
    void addAnimation(const AnimationProperties::State& placement);
    // Moves placements and placed sprites by a number of cells and drops what
    // no longer lies on the map; the cells moved by as much (origin). Call it
    // after rows or columns were added to or removed from both layers.
    void moveObjects(const QPoint& offset);
    // Where the cells the map was made or loaded with would lie now: every
    // resize and every row or column added or removed before the others
    // moves it with the cells, so that the apply of a resize step knows how
    // far the cells it keeps moved. An undo or redo of a resize moves it
    // back and forth.
    QPoint origin() const { return _origin; }
    void resize(const QSize& size, const Qt::Alignment& alignment);

    State state() const;
    // Puts the state back as it was seen: cells and placed sprites name
    // their tiles and sprites by key; a cell of a deleted tile shows its
    // stand-in and a placed sprite of a deleted sprite nothing, until the
    // delete is undone.
    void restore(const State& state);
    // Puts a step's state back over the map as it is now, changing only what
    // the step changed: a tile layer cell, placement or placed sprite that
    // still shows what the step left (`replaced`) takes what `state` holds
    // there, and whatever was changed since stays; compared by the keys of
    // the tiles and sprites they name, whatever their sets and banks did
    // since. The object layer follows the placements. Emits restored when
    // anything changed.
    void apply(const State& state, const State& replaced);
    // Where a step's two states differ: in shape, or else in which rows and
    // columns of the tile layer (KeyedMerge::Differences). Found once for the
    // pair, kept with the layers it was found between to know them again,
    // and given to every apply of the step, which then reads no other cell
    // of theirs.
    // A tile layer cell by place.
    struct CellSpot
    {
        qsizetype x = 0;
        qsizetype y = 0;
    };
    struct StepRows
    {
        bool found = false;
        bool reshapes = false;
        KeyedMerge::Differences differ;
        TileMap::Rows between[2]; // by side
    };
    static StepRows stepRows(const State& a, const State& b);
    // The placed blocks and sprites as one apply found and left them. Given
    // to the next apply, the opposite command, it first takes back exactly
    // what that one changed, each item where it was taken from (the step's
    // own lists only say which item was before it when the step was made),
    // then applies the step's own change to whatever that left undone; it is
    // then updated for the command after. After a resize it also holds the
    // tile layer as found and left: the cells it took away come back as it
    // found them, while the map keeps the shape it left.
    struct Applied
    {
        bool seen = false;
        State found; // the lists and, after a resize, tile cells
        State left;
        // Cells the step changes that the apply found already as it leaves
        // them: it took nothing there, so the next apply, where they still
        // show that, takes nothing back. Not kept over a resize.
        std::vector<CellSpot> foundAsLeft;
        // Where the step's states differ, found by its first apply unless
        // given when the step is made.
        StepRows rows;
    };
    void apply(const State& state, const State& replaced, Applied* applied);
    // The Next tile map file of the tile layer: 2 bytes a cell, no header.
    // Refused, with nothing written, while exportRefusal() is not empty.
    bool exportData(const QString& fileName) const;
    // Why the tile map file cannot hold the tile layer as it is: the first
    // cell, row by row, whose tile number or palette offset the file does
    // not keep. Empty when every cell fits (or there is no tile layer).
    QString exportRefusal() const;

    // Display settings shared by every view; set directly by the map editor
    // and the project reader.
    bool spriteLayerVisible = true;
    bool gridVisible = false;
    int tileTransparencyIndex = -1;
    int backgroundTileIndex = -1;

signals:
    void nameChanged(QString name);
    void resized(QPointer<Map> map);
    // A step is about to be put back over the map (apply), then restored.
    void aboutToApply();
    void restored();
    // The object layer was drawn again for a change of the blocks it shows
    // (frames edited, undone or redone, a block deleted or added): nothing
    // of the map's own changed.
    void objectsRedrawn();

public slots:
    void setName(QString name);
    void setTileTransparencyIndex(int index);
    void setBackgroundTileIndex(int index);

private:
    QList<TileMap*> layers() const;
    // Adds a placement to the list alone; the caller brings the object layer
    // up to it.
    void appendPlacement(const AnimationProperties::State& placement);
    // The sprite bank of the project the map belongs to, or null.
    const SpriteBank* spriteBank(const QUuid& id) const;
    // Whether the apply of a step has nothing but its cells to merge: no
    // block or sprite anywhere, in the map, the step or the last apply.
    bool onlyCells(const State& state, const State& replaced, const Applied* applied) const;
    // Puts back the rows of the tile layer the step changed that still show
    // what it left (KeyedMerge::applyRows) and announces them; whether any
    // changed.
    static bool putBackRows(TileMap* cells, const TileMap::Rows& replaced, const TileMap::Rows& state,
                            const KeyedMerge::Differences& rows);
    // The apply of a step with nothing but its cells to merge (onlyCells),
    // read alike on both sides: the rows it changed put back, and the apply
    // noted as the whole merge would note it.
    void putBackCells(const State& state, const State& replaced, const StepRows& rows, Applied* applied);
    // The cells the step changes (`differ`, between `replaced` and `state`)
    // that `live` shows already as the apply leaves them, added to `found`.
    static void noteFoundAsLeft(const TileMap::Rows& live, const TileMap::Rows& replaced,
                                const TileMap::Rows& state, const KeyedMerge::Differences& differ,
                                std::vector<CellSpot>& found);
    // Of the cells the last apply found already as it left them (`found`),
    // those that `live` still shows as it left them (as `replaced` holds)
    // stay as they are in `result`.
    static void keepFoundAsLeft(const TileMap::Rows& live, const TileMap::Rows& replaced,
                                const std::vector<CellSpot>& found, TileMap::Rows& result);
    // Where the states differ: `kept` when it was found between them, else
    // found and kept there.
    static const StepRows& rowsBetween(const State& state, const State& replaced, StepRows& kept);
    State listsState() const;
    // What one merge of placed sprites reads besides the step's lists.
    struct SpriteMerge
    {
        const State* since = nullptr; // the lists the last apply left
        const QList<PlacedSprite>* found = nullptr; // the placed sprites as this apply found them
        const State* order = nullptr; // the lists whose order what comes back follows too
    };
    // The placed sprites of `sprites` that neither merge put there (from
    // `state`, or from `taken`, what the last apply found) move by `by`
    // cells with the cells they stand on, as a resize put back moves them,
    // and go where those cells are cut away.
    void moveKeptSprites(QList<PlacedSprite>& sprites, const QPoint& by, const State& state,
                         const QList<PlacedSprite>* taken) const;
    QList<PlacedSprite> appliedSprites(const QList<PlacedSprite>& sprites, const State& state,
                                       const State& replaced, const SpriteMerge& merge) const;

    // The object layer follows the placements and the blocks they show
    // (mapobjectlayer.cpp). What it shows of each placement, in list order.
    struct Drawn
    {
        QUuid block;
        QRect area;
        // The cells its block's first frame covered, unclipped; empty for
        // a block in no list or without a frame.
        QRect extent;
    };
    // The blocks of the project's lists with the id, in the lists' order;
    // given `known`, looked up there first and kept there, for a redraw
    // over many placements of the same blocks.
    using KnownBlocks = QHash<QUuid, QList<TileAnimation*>>;
    QList<TileAnimation*> blocksOf(const QUuid& id, KnownBlocks* known = nullptr) const;
    QRect extentOf(const QUuid& block, const QPoint& topLeft) const;
    // Brings the object layer up to the placements: only the cells of those
    // that changed are drawn again. Whether a cell changed.
    bool followPlacements();
    // Draws the object layer again where it lies in the areas: each cell
    // the last placement over it shows, empty under none.
    bool redrawAreas(const QList<QRect>& areas);
    bool redrawAll();
    // Every placement drawn again over the whole layer.
    void drawAnew();
    // Draws the placements of the blocks again, and those whose blocks were
    // found anew in the lists; emits objectsRedrawn when a cell changed.
    void redrawBlocks(const QList<QUuid>& blocks);
    // Watches the blocks the placements show: their frames, and their end.
    void watchBlocks();
    void followList(MapObjects* list);
    void placedBlockChanged();
    void placedBlockDestroyed(QObject* block);
    void blockListsChanged();

    QUuid _id;
    QString _name;
    QUuid _tileSetId;
    QPointer<TileSet> _tileSet;
    QPointer<TileMap> _tileMap;
    QPointer<TileMap> _objectMap;
    QPointer<AnimatedBlocks> _animatedBlocks;
    // Mutable for keySprites alone: a key given to a sprite changes nothing
    // it shows or saves.
    mutable QList<PlacedSprite> _sprites;
    QPoint _origin;
    std::vector<Drawn> _drawn;
    // The blocks watched, and under which id.
    QHash<QObject*, QUuid> _watched;
};

inline bool operator==(const Map::PlacedSprite& a, const Map::PlacedSprite& b)
{
    return a.bank == b.bank && a.animation == b.animation && a.sprite == b.sprite
        && a.spriteKey == b.spriteKey && a.x == b.x && a.y == b.y && a.mirror == b.mirror && a.flip == b.flip
        && a.rotate == b.rotate && a.startFrame == b.startFrame && a.initialDelay == b.initialDelay
        && a.repeatDelay == b.repeatDelay && a.paletteOffset == b.paletteOffset && a.name == b.name;
}
inline bool operator!=(const Map::PlacedSprite& a, const Map::PlacedSprite& b)
{
    return !(a == b);
}

inline bool operator==(const Map::State& a, const Map::State& b)
{
    return a.tiles == b.tiles && a.objects == b.objects && a.animations == b.animations
        && a.sprites == b.sprites;
}
inline bool operator!=(const Map::State& a, const Map::State& b)
{
    return !(a == b);
}

Q_DECLARE_METATYPE(Map::PlacedSprite)
