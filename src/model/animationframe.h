#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QUuid>

#include <utility>

// One frame of an animation: a small grid of cells, each naming a tile or a
// sprite with a palette offset and three transforms. The frame never signals
// on its own; whoever writes its cells emits frameChanged with the frame's id.
class AnimationFrame : public QObject
{
    Q_OBJECT

public:
    // One cell of a frame. A default cell shows picture 0 untransformed.
    struct Cell
    {
        int index = 0; // tile or sprite number, 0-based
        int offset = 0; // palette offset (bank of 16 colours)
        bool flip = false; // top to bottom
        bool mirror = false; // left to right
        bool rotate = false; // quarter turn clockwise, before mirror and flip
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

    // The grid, one inner list per row, top row first. Writers change it in
    // place (or replace it) and then emit frameChanged themselves.
    const Cells& cells() const { return _cells; }
    Cells& cells() { return _cells; }
    void setCells(const Cells& cells) { _cells = cells; }

    // The cell at (row, column); a default cell outside the grid.
    Cell cell(int row, int column) const;
    // Writes one cell in place, no signal; false (and nothing written) outside
    // the grid.
    bool setCell(int row, int column, const Cell& cell);
    // The writers for code outside the frame: each writes and emits
    // frameChanged, so the animation and its views hear of it.
    void writeCells(const Cells& cells);
    bool writeCell(int row, int column, const Cell& cell);

    // Gives every cell the number newIndex(its number) in place, no signal.
    // A row in which no number changes is only read, never detached, so
    // snapshots sharing it (undo steps) stay shared. Returns whether any cell
    // changed.
    template<typename NewIndex> bool renumberCells(const NewIndex& newIndex)
    {
        bool changed = false;
        for (qsizetype y = 0; y < _cells.size(); ++y) {
            const QList<Cell>& row = std::as_const(_cells).at(y);
            const qsizetype end = row.size();
            qsizetype x = 0;
            while (x < end && newIndex(row.at(x).index) == row.at(x).index)
                ++x;
            if (x == end)
                continue;
            Cell* target = _cells[y].data();
            for (; x < end; ++x)
                target[x].index = newIndex(target[x].index);
            changed = true;
        }
        return changed;
    }

    // Rows and columns: height = rows, width = cells of the first row.
    QSize size() const;
    // Drops rows and cells past the new size and adds default cells; kept
    // cells stay where they were. A negative side counts as 0. No signal.
    void setSize(const QSize& size);

    State state() const { return State { _id, _cells }; }

signals:
    void frameChanged(QUuid id);

private:
    QUuid _id;
    Cells _cells;
};

inline bool operator==(const AnimationFrame::Cell& a, const AnimationFrame::Cell& b)
{
    return a.index == b.index && a.offset == b.offset && a.flip == b.flip && a.mirror == b.mirror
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
