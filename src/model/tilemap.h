#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QUuid>
#include <QtEndian>

#include <memory>
#include <utility>
#include <vector>

#include "model/quorvane.h"

class QMimeData;
class TileImageCache;
class TileSet;

// One layer of a map: a grid of cells, each naming a tile of the tile set with a
// palette bank, three transforms and a visible flag. Keeps an indexed render of
// every cell at 8 pixels a cell, from which the views draw.
class TileMap : public QObject
{
    Q_OBJECT

public:
    // One cell. The zero cell (every field 0 or false) is hidden and shows
    // tile 0, untransformed, palette offset 0.
    //
    // A cell names its tile by key (Tile::key) and holds no number, so that
    // no step of the tile set (a tile moved, inserted or deleted) writes the
    // cell, and no copy of it can carry the number of another moment: it
    // shows that tile wherever it goes, and while the tile is deleted its
    // stand-in. The number a cell shows is the tile set's answer for its key
    // (TileSet::shownNumberOf); the layer keeps those of its cells at hand
    // (numbers()). A cell read with a number its set had no tile for names
    // the key kept for that number (Numbering::numberKey).
    struct TileData
    {
        bool rotate = false;
        bool flip = false;
        bool mirror = false;
        qint32 paletteOffset = 0;
        bool visible = false;
        quint32 key = 0;

        bool operator==(const TileData& other) const
        {
            return key == other.key && rotate == other.rotate && flip == other.flip && mirror == other.mirror
                && paletteOffset == other.paletteOffset && visible == other.visible;
        }
        bool operator!=(const TileData& other) const { return !(*this == other); }
    };
    using Rows = QList<QList<TileData>>;

    // Pixels a cell in the render.
    static constexpr int CellPixels = 8;
    // Bytes of one cell record and of the two counts and the tile set id that
    // frame the records in the cell stream.
    static constexpr int CellRecordBytes = 12;
    static constexpr int StreamHeaderBytes = 8;
    static constexpr int StreamTrailerBytes = 16;
    // One cell record of the stream at offset (tile number, visible,
    // palette offset, rotate, flip, mirror; numbers big-endian): every field
    // the bytes hold in full, the rest 0, as a QDataStream reads past its
    // end. The fields go into the cell in place, every one written but the
    // key; the tile's number is returned, for the caller to name the tile
    // it means (TileSet::keyFor). Inline: loading a map reads a record per
    // cell.
    static qint32 readCellRecord(const QByteArray& bytes, qint64 offset, TileData& cell)
    {
        cell.visible = recordFlag(bytes, offset + 4);
        cell.paletteOffset = recordInt32(bytes, offset + 5);
        cell.rotate = recordFlag(bytes, offset + 9);
        cell.flip = recordFlag(bytes, offset + 10);
        cell.mirror = recordFlag(bytes, offset + 11);
        return recordInt32(bytes, offset);
    }
    // Writes one record of the cell showing tile `number`; returns the byte
    // after it.
    static char* writeCellRecord(char* out, const TileData& cell, qint32 number);
    // The clipboard format of a block of cells.
    static constexpr char MimeType[] = "quorvane-map-toNextData";
    // Beside it, which tile each number named when the cells were copied
    // and its pixels (tileKeyData), so that a paste after the tiles were
    // renumbered, or the project opened again, shows the tiles copied.
    static constexpr char KeysMimeType[] = "quorvane-map-tileKeys";

    explicit TileMap(int width = 40, int height = 32, QObject* parent = nullptr);
    ~TileMap() override;

    QUuid id() const { return _id; }
    int width() const { return _width; }
    int height() const { return _height; }
    QSize size() const { return QSize(_width, _height); }
    QRect rect() const { return QRect(0, 0, _width, _height); }

    // The cell rows: tiles()[y][x] is the cell at column x, row y.
    const Rows& tiles() const { return _cells; }
    // The number each cell shows now (TileSet::shownNumberOf of its key),
    // row by row: numbers()[y * width() + x]. Kept by the layer and worked
    // out again on the first read after the tile set's numbering changed or
    // cells were written in place; shared by copies, as the rows are.
    const QList<qint32>& numbers() const
    {
        refreshNumbers();
        return _numbers;
    }
    // The number the cell at column x, row y shows; 0 outside the map.
    qint32 numberAt(int x, int y) const;
    // In-place access for editors that rewrite cell fields (not the row or
    // column counts) without a signal; they call dropImage() afterwards.
    // Prefer editCells, which cannot forget that.
    Rows& cells()
    {
        _numbered = false;
        return _cells;
    }
    // Rewrites cell fields in place (not the row or column counts) without a
    // signal: the edit returns whether it changed any cell, and then the
    // render is dropped. Returns the edit's answer.
    template<typename Edit> bool editCells(Edit&& edit)
    {
        const bool changed = edit(_cells);
        if (changed) {
            _numbered = false;
            dropImage();
        }
        return changed;
    }
    // The cell showing the tile numbered `number` now, with the other
    // fields of `cell`: what an editor writes for a tile it picked by
    // number (TileSet::keyFor). Every writer takes cells as they are, keys
    // and all.
    TileData withTile(TileData cell, int number) const;

    TileSet* tileSet() const;
    // Given when the layer is made or read: each cell naming a number (or
    // none) names the tile of that number in the set, where it has one.
    void setTileSet(QPointer<TileSet> tiles);

    // The cached render as last made (null while it is not built; renderArea
    // makes it current) and its release, which makes the next renderArea
    // render every cell again.
    const QImage& image() const { return _image; }
    void dropImage()
    {
        if (!_image.isNull())
            _image = QImage();
    }

    // Replaces every cell, taking the cells as they are (a cell naming the
    // key kept for a number keeps it); the height is the number of rows,
    // the width the size of the first row. Emits tilesChanged().
    void setTiles(const Rows& rows);
    // Writes one cell and redraws it; false when the cell already held equal
    // data or lies outside the map.
    bool setCell(const QPoint& position, const TileData& data);
    // One cell to write, for setCells.
    struct CellWrite
    {
        QPoint position;
        TileData data;
    };
    // Writes the cells in order as setCell would, each redrawn; returns how
    // many changed. For callers writing thousands of cells at once (the map
    // animator each tick): the render's tile images are looked up once for
    // the batch rather than once a cell.
    int setCells(const std::vector<CellWrite>& writes);
    // Tile 0 with tile 0's palette offset and the given flag into every cell of
    // the area that lies in the map.
    void fillRect(const QRect& area, bool visible);
    // The same cell into every cell of the area that lies in the map, with
    // the result of setCell on each, the tile image fetched once.
    void fillArea(const QRect& area, const TileData& data);

    void addRow(Quorvane::Position where);
    void addColumn(Quorvane::Position where);
    void removeRow(Quorvane::Position where);
    void removeColumn(Quorvane::Position where);
    // New size with the old cells anchored by the alignment; returns where old
    // cell (0, 0) now lies.
    QPoint resize(const QSize& size, const Qt::Alignment& alignment);

    // Cells of the area drawn into a new image that starts at cell (0, 0).
    QImage render(const QRect& area);
    // The area of the cached render scaled to cellSize pixels a cell, every
    // colour whose low four bits equal transparentIndex made transparent.
    QImage renderArea(const QRect& area, int cellSize, int transparentIndex);

    // The map cell stream of the area; cells outside the map are zero records.
    QByteArray cellData(const QRect& area) const;
    // The same of cells held apart from a layer: the rows of a layer of this
    // width, the numbers they showed (numbers()) and the id of its tile set.
    static QByteArray cellData(const Rows& cells, const QList<qint32>& numbers, int width,
                               const QUuid& tileSetId, const QRect& area);
    // The keys and pixels of the tile set's tiles in their order now,
    // marked with this run of the program and the tile set, for
    // KeysMimeType.
    QByteArray tileKeyData() const;
    // Writes the cells of a cell stream from the MIME data from position on;
    // with the tiles of this tile set beside it, each cell names the tile it
    // was copied from: by key in this run, also one deleted since, which it
    // shows once it is back; else the tile showing the copied pixels.
    void paste(const QPoint& position, const QMimeData* data);

    // Whether the layer is shown.
    bool visible = true;

signals:
    void tilesChanged();

private:
    static qint32 recordInt32(const QByteArray& bytes, qint64 offset)
    {
        if (offset < 0 || offset + 4 > bytes.size())
            return 0;
        return qFromBigEndian<qint32>(bytes.constData() + offset);
    }
    static bool recordFlag(const QByteArray& bytes, qint64 offset)
    {
        return offset >= 0 && offset < bytes.size() && bytes.at(offset) != 0;
    }

    // Draws one cell, showing tile `number`, into the cached render (which
    // must be built).
    void drawCell(int x, int y, const TileData& data, qint32 number);
    // The number a cell just written at (x, y) shows, set among the kept
    // numbers where they are valid.
    qint32 writtenNumber(int x, int y, const TileData& data) const;
    void tileChangedHandler(int index);
    void forgetTileImages();
    // Drops the render and the kept tile pictures when the tile set's
    // numbering changed since they were made (a tile moved, inserted or
    // deleted, or any of that undone): the cells of a deleted tile, or of
    // one back, show another picture; or when tiles were put back
    // (TileSet::remadeVersion). Asked before the render or the pictures are
    // used, so that no step of the tile set need reach the layer.
    void followNumbering();
    // Works out the number every cell shows now (numbers()), unless they
    // are known to agree with the cells and the numbering.
    void refreshNumbers() const;
    // The number a cell naming the key shows: the tile set's answer, or
    // without one what the key alone says.
    qint32 numberOf(quint32 key) const;
    // Whether the kept numbers agree with the cells and the numbering.
    bool numbersCurrent() const;
    // Names tile 0 of the set by key in each cell made with no key (key 0:
    // a cell made before the layer had a tile set, or a blank one); a cell
    // naming the key kept for a number keeps it, showing that number
    // whatever the set comes to hold. For cells put back whole (setTiles:
    // the undo of a step that reshapes the map), taken as they are.
    void keyBlankCells();
    // The same, and the tile of the number each cell naming a number shows
    // (Numbering::numberKey) where the set has one: for cells written by
    // number while the layer had no set (withTile), when it is given one
    // (setTileSet). Cells read by the loader name the tiles their set has
    // then, and keep the numbers it has none for.
    void keyNumberedCells();

    QUuid _id;
    int _width = 0;
    int _height = 0;
    Rows _cells;
    // The number each cell shows (numbers()), worked out from the set's
    // table of shown numbers on the first read after what a cell shows may
    // have changed: the set's shownVersion moving past _numberedVersion (a
    // step of the set), or a write that leaves cells unnumbered clearing
    // _numbered (a write of one cell numbers it beside the others instead).
    mutable QList<qint32> _numbers;
    mutable bool _numbered = false;
    mutable quint64 _numberedVersion = 0;
    // The tile set's keys and remadeVersion when the render was made
    // (followNumbering).
    QList<quint32> _drawnKeys;
    quint64 _drawnRemade = 0;
    QPointer<TileSet> _tiles;
    QImage _image;
    std::unique_ptr<TileImageCache> _cache;
};

Q_DECLARE_METATYPE(TileMap::TileData)
