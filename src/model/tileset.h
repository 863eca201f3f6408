#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <utility>
#include <vector>

#include "model/keytable.h"
#include "model/numbering.h"
#include "model/palette.h"
#include "model/standins.h"

class MapObjects;
class Tile;

// The ordered 8x8 tiles of the Next's 4-bit tile layer, drawn through one
// palette. Owns its tiles.
class TileSet : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTileCount = 512;
    static constexpr int TileSize = 8;
    static constexpr int NxtBytesPerTile = 32;
    static constexpr int ZXCharBytes = 8;

    explicit TileSet(QObject* parent = nullptr);
    TileSet(int tileCount, QObject* parent);
    ~TileSet() override;

    QUuid id() const { return _id; }
    void setId(const QUuid& id) { _id = id; }
    QUuid paletteId() const { return _paletteId; }
    QString name() const { return _name; }
    bool hiRes() const { return _hiRes; }

    int tileCount() const { return int(_tiles.size()); }
    const QList<Tile*>& tiles() const { return _tiles; }
    // Direct access for the clone, the undo of structure edits and the tile
    // picker's move; who changes the list keeps it free of null pointers and
    // owns the signals.
    QList<Tile*>& tiles() { return _tiles; }
    // The keys of the tiles in their order now (Numbering).
    Numbering numbering() const;
    // Its serial, with no copy taken.
    quint64 numberingSerial() const
    {
        if (numberingCurrent())
            return _numbering.serial();
        return numbering().serial();
    }
    // The place in the list of the tile with the key now, or -1 when no tile
    // of the list has it (a deleted tile's, or a key of no tile): what the
    // steps that write a tile by key ask. What a place naming the key shows
    // is shownNumberOf's.
    int placeOf(quint32 key) const;
    // The key a write of the tile numbered `number` now names: that tile's,
    // or for a number the set has no tile for, the key kept for that number
    // (Numbering::numberKey), which shows it whatever the set holds.
    quint32 keyFor(int number) const;
    // The number a place (a map or block cell) naming the key shows now:
    // its tile's; while the tile is deleted (kept hidden, outside the
    // numbered tiles, until the delete is undone or the project closes),
    // that of the tile whose place its cells took then, or of the one that
    // took that one's, and so on; for a key kept for a number, that number;
    // 0 for any other key (one the set never had, or a chain that leads out
    // of the set).
    int shownNumberOf(quint32 key) const;
    // shownNumberOf in an array by key, for a pass that asks it of every
    // cell of a layer: made once a numbering, spanning the deleted tiles'
    // keys too, whose stand-ins it then finds in one look however many
    // deletes lie behind them. A negative number (a key outside the table,
    // one two tiles share, a key kept for a number) is asked of
    // shownNumberOf. Paged (KeyTable): a set's keys may lie far apart.
    using KeyTable = ::KeyTable;
    const KeyTable& shownTable() const;
    // Changes whenever the number a key shows may have changed (a tile
    // moved, inserted or deleted, or that undone): who keeps numbers worked
    // out by shownNumberOf keeps this beside them.
    quint64 shownVersion() const;
    // shownNumberOf of every key the set knows (its tiles' and the deleted
    // ones'), for a record kept when the set is deleted.
    QHash<quint32, int> shownNumbers() const;
    // The stand-in of a deleted tile: the tile whose place its cells took
    // when it went; 0 for a key that has none.
    quint32 standInOf(quint32 key) const { return _standIns.of(key); }
    // A deleted tile, kept hidden with its pixels, which the steps that drew
    // on it still write, until its delete is undone (the undo takes it back)
    // or the project closes; null for any other key.
    Tile* hiddenTile(quint32 key) const { return _hidden.value(key); }
    // Deletes its tiles, takes the ones make returns (never null, parented to
    // this set) and emits restored; for the undo of structure edits. The old
    // tiles go first, so their memory serves the new ones.
    void rebuildTiles(const std::function<QList<Tile*>()>& make);
    // Changes whenever tiles were put back or made again, whose pictures
    // may differ from those of the tiles their keys named before (restored,
    // but for a move, which changes no picture): who keeps pictures by key
    // or number drops them when it changes.
    quint64 remadeVersion() const { return _remadeVersion; }
    // The last move of a tile: the serials of the numbering before and
    // after it (Numbering::serial) and the places between which it
    // renumbered tiles, the two included. Only the tiles between them, and
    // the deleted ones whose stand-ins they are, show other numbers after
    // it.
    struct Move
    {
        quint64 before = 0;
        quint64 after = 0;
        int first = 0;
        int last = -1;
    };
    const Move& lastMove() const { return _lastMove; }
    QPointer<Palette> palette() const { return _palette; }

    // Block lists built on this tile set, keyed by their id; entries whose
    // block list is gone stay as null pointers.
    const QHash<QUuid, QPointer<MapObjects>>& blockLists() const { return _blockLists; }
    // Registers a block list (MapObjects::setTileSet); an id already present
    // is kept as it is.
    void addBlockList(const QUuid& id, const QPointer<MapObjects>& blockList);

    // The tile at index, or null outside 0..count-1.
    Tile* tile(int index) const;
    // Replaces the tile's image by a copy of the given one, in the colours of
    // the followed palette, and emits tileChanged; an index outside
    // 0..count-1 does nothing.
    void writeTileImage(int index, const QImage& image);
    // The tile's palette offset; 0 outside 0..count-1.
    int tilePaletteOffset(int index) const;
    // The tile as drawn for one placement: 8x8 indexed, low nibble of every
    // pixel plus paletteOffset * 16, then rotated, mirrored and flipped. An
    // index past the set gives index 0 pixels in one transparent colour.
    QImage tileImage(int index, bool rotate, bool flip, bool mirror, int paletteOffset) const;
    // The same for the 64 pixel indexes of a plain 8x8 tile image (rows of 8
    // bytes), written to out: what tileImage gives for an 8x8 Indexed8 image.
    static void drawTilePixels(const uchar* pixels, bool rotate, bool flip, bool mirror, int paletteOffset,
                               uchar* out);

    // Structure edits, bracketed by structureAboutToChange/structureChanged.
    void copyTile(int from, int to);
    // Announces the whole move once, by tileMoved: its listeners renumber
    // once, however far the tile goes.
    void moveTile(int from, int to);
    // True while moveTile announces structureAboutToChange: its listeners
    // learn there, before anything changes, that the edit only renumbers
    // tiles (the edit recorder then takes no snapshot).
    bool moving() const { return _moving; }
    // The undo and redo of a move: the tile at from goes to to as moveTile
    // puts it, outside any bracket and without tileMoved. Map and block
    // cells name their tiles by key; the blocks built on the set take the
    // new numbers before restored is emitted, so that its listeners find
    // tiles and blocks agreeing. Returns whether the tile moved.
    bool restoreMove(int from, int to);
    // The undo and redo of the other structure edits: takes the tiles in the
    // given order (never null, parented to this set; hidden ones among them
    // come back), hides those it held that are not among them, numbers the
    // blocks built on the set anew and emits restored. Cells naming a tile taken out show its stand-in until
    // it is back: the one `standIns` gives it, where that one (or one of
    // its chain) is here, else `fallback` (or one of its chain), else the
    // first tile.
    void restoreTiles(const QList<Tile*>& tiles, const QHash<quint32, quint32>& standIns = {},
                      quint32 fallback = 0);

    // The Next 4-bit tile file: 32 bytes a tile.
    bool exportNxt(QString fileName) const;

signals:
    void nameChanged(QString name);
    void tileChanged(int index);
    void tileDeleted(int index);
    void tileInserted(int index);
    void tileSwapped(int first, int second);
    void structureAboutToChange();
    void structureChanged(QString text);
    void restored();
    // The colours the tiles are drawn in changed: another palette is
    // followed, or entries of the followed one changed. The tiles' colour
    // tables are the palette's by then.
    void paletteChanged();
    // moveTile's one change: the tile at from went to to and the tiles
    // between shifted by one toward from.
    void tileMoved(int from, int to);

public slots:
    void setName(QString name);
    void setHiRes(bool hiRes);
    void setPalette(QPointer<Palette> palette);
    void notifyImageChanged(int index);
    bool importZXFont(int index, int foreIndex, int backIndex, int offset, QString filename);
    void importImage(int index, QImage image, int offset);
    bool importNxt(QString filename);
    void clearImage(int index);
    void deleteTile(int index);
    void insertTile(int index);

private slots:
    void updateColour(int index, QColor colour);

private:
    bool validIndex(int index) const { return index >= 0 && index < _tiles.size(); }
    // Whether _numbering holds the keys of the tiles now.
    bool numberingCurrent() const
    {
        return _numberedTiles.constData() == _tiles.constData() && _numberedTiles.size() == _tiles.size();
    }
    // The blocks built on the set take the numbers their tiles have now.
    // Run before a restore changes anything, so that each block list knows
    // what its blocks show then; run after it with `announce`, each block
    // whose numbers changed since announces it, once the list's blocks are
    // all renumbered.
    void numberBlocks(bool announce);
    // Moves the tile at from to to, as moveTile puts it, carrying the
    // numbering and the table of shown numbers (or else the table by key)
    // along where they are current, and noting the move (lastMove).
    void moveInList(int from, int to);
    // Brings the table of shown numbers, current before the move, to the
    // numbering after it.
    void moveShownTable(int from, int to);
    // Keeps a tile taken out of the list hidden (hiddenTile), its cells
    // showing the first of the choices whose cells show a tile here
    // (StandIns::give).
    void hide(Tile* tile, std::initializer_list<quint32> standIns);
    // The number of the tile a key's cells show (shownNumberOf), or -1 when
    // neither its tile nor any of its chain of stand-ins is in the set.
    int standInNumber(quint32 key) const;
    // Each key's place in a plain array by key (placeOf's table): -1 for a
    // key no tile has, -2 for one two have.
    const KeyTable& keyTable() const;
    // The colour table new tile images get: the palette's, or the blank tile's
    // when no palette is followed.
    QList<QRgb> newImageColourTable() const;
    // Gives every tile the followed palette's colour table and announces it.
    void followPalette();
    // Gives one tile the followed palette's colour table.
    void takePaletteColours(Tile* tile) const;

    QUuid _id;
    QUuid _paletteId;
    QString _name;
    bool _hiRes = false;
    bool _moving = false;
    QList<Tile*> _tiles;
    QPointer<Palette> _palette;
    QHash<QUuid, QPointer<MapObjects>> _blockLists;
    // The same in the order registered, for numberBlocks.
    QList<QPointer<MapObjects>> _blockListOrder;
    // Taken again when the tiles no longer match it: every snapshot taken
    // meanwhile shares one copy.
    mutable Numbering _numbering;
    // The list _numbering was read from, sharing its data with _tiles: any
    // change of _tiles, also through tiles(), detaches it, so the numbering
    // is read again only then.
    mutable QList<Tile*> _numberedTiles;
    // Each tile key's place (keyTable, for placeOf), made for the numbering
    // of serial _keyTableOf: made again on the first ask after the
    // numbering changes (a move carries it along instead).
    mutable quint64 _keyTableOf = 0;
    mutable KeyTable _keyTable;
    // The number every key the set knows shows (shownTable: its tiles' and
    // the deleted ones', through their stand-ins), made for the numbering
    // of serial _shownTableOf: made again on the first ask after
    // shownVersion moves (a new numbering, or a deleted tile given a
    // stand-in, which sets _shownTableOf to 0; a move carries it along
    // instead). The one cache of shown numbers the layers, block frames and
    // placeOf read through.
    mutable quint64 _shownTableOf = 0;
    mutable KeyTable _shownTable;
    // Whether two tiles share a key of _shownTable (marked -2 there); set
    // too while there is no such table.
    mutable bool _shownShared = false;
    // Each deleted key of _shownTable with the tile key its chain of
    // stand-ins ends at, for moveShownTable.
    mutable std::vector<std::pair<quint32, quint32>> _shownLinks;
    // shownVersion's, and the serial of the numbering it was last given for.
    mutable quint64 _shownVersion = 0;
    mutable quint64 _shownVersionOf = 0;
    // Each deleted tile's stand-in: the tile whose place its cells took when
    // it went (shownNumberOf).
    StandIns _standIns;
    // Deleted tiles by key (hiddenTile); owned.
    QHash<quint32, Tile*> _hidden;
    quint64 _remadeVersion = 0;
    Move _lastMove;
};
