#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QUuid>

#include <utility>

#include "model/numbering.h"

// One frame of an animation: a small grid of cells, each naming a tile or a
// sprite with a palette offset and three transforms. The frame never signals
// on its own; whoever writes its cells emits frameChanged with the frame's id.
class AnimationFrame : public QObject
{
    Q_OBJECT

public:
    // One cell of a frame. A default cell shows picture 0 untransformed.
    // A cell names its tile or sprite by key, so that whatever renumbers or
    // deletes them no step of another document need write it; `index` is
    // the number it shows now: a block's cells take it when read after the
    // tile set's numbering changed, a sprite animation's when its bank
    // renumbers it (Animation::refreshNumbers). A cell without a key (a
    // number its set had no tile or sprite for when written) names that
    // number.
    struct Cell
    {
        int index = 0; // tile or sprite number shown, 0-based
        int offset = 0; // palette offset (bank of 16 colours)
        bool flip = false; // top to bottom
        bool mirror = false; // left to right
        bool rotate = false; // quarter turn clockwise, before mirror and flip
        quint32 key = 0; // Tile::key or the sprite's key; 0 for none
    };

    using Cells = QList<QList<Cell>>;

    // Value snapshot of one frame for undo.
    struct State
    {
        QUuid id;
        Cells cells;
    };

    explicit AnimationFrame(QObject* parent = nullptr);
    ~AnimationFrame() override;

    QUuid id() const { return _id; }
    void setId(const QUuid& id) { _id = id; }

    // The grid, one inner list per row, top row first, every cell numbered
    // as its key shows now. Writers through the mutable grid change it in
    // place and then emit frameChanged themselves; they write cells as read,
    // keys and all.
    const Cells& cells() const
    {
        followNumbering(false);
        return _cells;
    }
    Cells& cells()
    {
        followNumbering(false);
        // Whatever is written here is numbered again on the next read.
        _numbered = false;
        return _cells;
    }
    // The grid as held, each cell with the number it was last given, which
    // a change of the numbering since has not brought up to date: for
    // readers that go by key or by the data alone (the edit recorder's
    // look whether its copy of an animation still shares the frame's cells).
    const Cells& heldCells() const { return _cells; }
    // Takes cells as recorded, naming their tiles or sprites by key (an undo,
    // a copy of a frame of the same set), and numbers them as they show now.
    // No signal.
    void setCells(const Cells& cells);

    // The cell at (row, column); a default cell outside the grid.
    Cell cell(int row, int column) const;
    // Writes one cell in place, no signal; false (and nothing written) outside
    // the grid. Written by number, as the editors and readers do: a cell as
    // read keeps its key, one given another number names that number's tile
    // or sprite (Animation::keyed).
    bool setCell(int row, int column, const Cell& cell);
    // The writers for code outside the frame: each writes by number, as
    // setCell does, and emits frameChanged, so the animation and its views
    // hear of it.
    void writeCells(const Cells& cells);
    bool writeCell(int row, int column, const Cell& cell);

    // Gives every cell the number numberOf(its key) where that differs, in
    // place, no signal; cells without a key, and keys numberOf answers -1
    // for, stay. A row in which no number changes is only read, never
    // detached, so snapshots sharing it (undo steps) stay shared. Returns
    // whether any cell changed.
    template<typename NumberOf> bool renumberCells(const NumberOf& numberOf)
    {
        return renumber(_cells, numberOf);
    }
    // The same for a grid held elsewhere (a recorded state's).
    template<typename NumberOf> static bool renumber(Cells& cells, const NumberOf& numberOf)
    {
        const auto numberNow = [&numberOf](const Cell& cell) {
            if (cell.key == 0)
                return cell.index;
            const int number = numberOf(cell.key);
            return number < 0 ? cell.index : number;
        };
        bool changed = false;
        for (qsizetype y = 0; y < cells.size(); ++y) {
            const QList<Cell>& row = std::as_const(cells).at(y);
            const qsizetype end = row.size();
            qsizetype x = 0;
            while (x < end && numberNow(row.at(x)) == row.at(x).index)
                ++x;
            if (x == end)
                continue;
            Cell* target = cells[y].data();
            for (; x < end; ++x)
                target[x].index = numberNow(target[x]);
            changed = true;
        }
        return changed;
    }

    // Brings the cells' numbers up to the numbering, as a read does, each
    // keyed cell numbered numberOf(its key) (see renumberCells):
    // for an owner renumbering many frames at once, which looks the
    // numbering up once for all. Returns whether any number changed.
    template<typename NumberOf> bool follow(const Numbering& numbering, const NumberOf& numberOf)
    {
        if (_numbered && _numberedSerial == numbering.serial())
            return false;
        _numberedSerial = numbering.serial();
        _numbered = true;
        return renumberCells(numberOf);
    }

    // Rows and columns: height = rows, width = cells of the first row.
    QSize size() const;
    // Drops rows and cells past the new size and adds default cells; kept
    // cells stay where they were. A negative side counts as 0. No signal.
    void setSize(const QSize& size);

    State state() const
    {
        followNumbering(false);
        return State { _id, _cells };
    }

    // Numbers every cell as its key shows now (Animation::renumber): for a
    // block, only when the tile set's numbering changed since the cells were
    // last numbered, as every read does; for a sprite animation, whose bank
    // asks for it when its numbering changes, always. No signal; returns
    // whether any number changed.
    bool refreshNumbers() { return followNumbering(true); }

signals:
    void frameChanged(QUuid id);

private:
    friend class Animation;

    // The cell as written by number (Animation::keyed), or as it is for a
    // frame of no animation.
    Cell keyed(const Cell& cell) const;
    // Brings the cells' numbers up to the numbering their animation follows
    // lazily (Animation::followedNumbering) when it changed since they were
    // numbered; `always` numbers the cells of an animation that follows
    // none too. Returns whether any number changed.
    bool followNumbering(bool always) const;

    QUuid _id;
    // Mutable for followNumbering alone: a number worked out again changes
    // nothing a cell names.
    mutable Cells _cells;
    // Whether the cells were numbered by the numbering of this serial
    // (Numbering::serial) and nothing wrote them since by another way than
    // by number.
    mutable bool _numbered = false;
    mutable quint64 _numberedSerial = 0;
};

// Cells name the same tile or sprite by key where both have one, else by
// number.
inline bool operator==(const AnimationFrame::Cell& a, const AnimationFrame::Cell& b)
{
    return (a.key != 0 && b.key != 0 ? a.key == b.key : a.index == b.index) && a.offset == b.offset && a.flip == b.flip && a.mirror == b.mirror
        && a.rotate == b.rotate;
}
inline bool operator!=(const AnimationFrame::Cell& a, const AnimationFrame::Cell& b)
{
    return !(a == b);
}

inline bool operator==(const AnimationFrame::State& a, const AnimationFrame::State& b)
{
    return a.id == b.id && a.cells == b.cells;
}
inline bool operator!=(const AnimationFrame::State& a, const AnimationFrame::State& b)
{
    return !(a == b);
}
