#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QUuid>
#include <QVarLengthArray>

#include <algorithm>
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
    // A cell names its tile or sprite by key and holds no number, so that
    // whatever renumbers or deletes them no step of another document need
    // write it, and no copy of it carries the number of another moment. The
    // number it shows is its set's answer for the key (Animation::
    // shownNumberOf), which the frame keeps at hand (numberAt). A cell read
    // with a number its set had no tile or sprite for names the key kept
    // for that number (Numbering::numberKey).
    struct Cell
    {
        int offset = 0; // palette offset (bank of 16 colours)
        bool flip = false; // top to bottom
        bool mirror = false; // left to right
        bool rotate = false; // quarter turn clockwise, before mirror and flip
        quint32 key = 0; // Tile::key or the sprite's key; 0 for number 0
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

    // The grid, one inner list per row, top row first.
    const Cells& cells() const { return _cells; }
    // The grid to write in place: counts as a write of every cell (the
    // kept numbers go, the animation's count of writes moves), whether or
    // not any is written, so no read takes it. Writers emit frameChanged
    // themselves.
    Cells& cellsToWrite()
    {
        cellsWritten();
        return _cells;
    }
    // Takes cells as recorded (an undo, a copy of a frame of the same set),
    // keys as they are: a cell naming the key kept for a number keeps
    // showing that number (Animation::keyBlankCells). No signal.
    void setCells(const Cells& cells);

    // The cell at (row, column); a default cell outside the grid.
    Cell cell(int row, int column) const;
    // The number the cell at (row, column) shows now; 0 outside the grid.
    int numberAt(int row, int column) const;
    // Writes one cell in place, as it is, no signal; false (and nothing
    // written) outside the grid. An editor writing a tile or sprite it
    // picked by number names it by Animation::keyAt.
    bool setCell(int row, int column, const Cell& cell);
    // The writers for code outside the frame: each writes as setCell does
    // and emits frameChanged, so the animation and its views hear of it.
    void writeCells(const Cells& cells);
    bool writeCell(int row, int column, const Cell& cell);

    // A cell's key and the number it shows, as the frame keeps them.
    struct Kept
    {
        quint32 key = 0;
        int number = 0;
    };

    // A change of numbering that renumbered only some numbers (a move: the
    // tiles between its two places, and the deleted ones standing in for
    // them): the serials of the numbering before and after it, and the
    // numbers it renumbered as numberBits gives them.
    struct Renumbered
    {
        quint64 before = 0;
        quint64 after = 0;
        quint64 bits = ~quint64(0);
    };
    // Works out the number each cell shows (numberOf(its key)) for the
    // numbering of serial `serial` (Numbering::serial) of the owner's set,
    // unless the frame's numbers are already those of it, or `renumbered`
    // led to it from the numbering they were worked out by and renumbered
    // none of them: for an owner renumbering many frames at once, which
    // looks the numbering up once for all. Returns whether any number
    // changed.
    template<typename NumberOf> bool follow(quint64 serial, const Renumbered& renumbered, const NumberOf& numberOf)
    {
        if (_numbered && _numberedSerial == serial)
            return false;
        const bool known
            = _numbered && _keysKept && _numberedSerial == renumbered.before && serial == renumbered.after;
        _numberedSerial = serial;
        _numbered = true;
        if (!known)
            return takeNumbers(numberOf);
        if ((_numberBits & renumbered.bits) == 0)
            return false;
        // The numbers it renumbered stay among those it renumbered: the
        // bits need no count of the numbers.
        _numberBits |= renumbered.bits;
        return renumberKept<false>(numberOf);
    }
    // Works out the numbers the cells show as numberOf(key) gives them, in
    // place of those kept; returns whether any changed since they were last
    // worked out (never for the first time: nobody saw others).
    template<typename NumberOf> bool takeNumbers(const NumberOf& numberOf) const
    {
        if (_keysKept)
            return renumberKept<true>(numberOf);
        const bool shown = std::exchange(_everNumbered, true);
        const QList<Cell>* rows = _cells.constData();
        const qsizetype height = _cells.size();
        const qsizetype width = height > 0 ? rows[0].size() : 0;
        qsizetype count = 0;
        bool even = true;
        for (qsizetype y = 0; y < height; ++y) {
            count += rows[y].size();
            even = even && rows[y].size() == width;
        }
        _numbersWidth = even ? width : -1;
        bool changed = false;
        if (_kept.size() != count) {
            _kept.resize(count);
            std::fill(_kept.begin(), _kept.end(), Kept {});
            changed = true;
        }
        Kept* kept = _kept.data();
        quint64 bits = 0;
        for (qsizetype y = 0; y < height; ++y) {
            const Cell* cell = rows[y].constData();
            for (const Cell* end = cell + rows[y].size(); cell != end; ++cell, ++kept) {
                kept->key = cell->key;
                const int number = numberOf(cell->key);
                bits |= numberBit(number);
                if (kept->number != number) {
                    kept->number = number;
                    changed = true;
                }
            }
        }
        _numberBits = bits;
        _keysKept = true;
        return shown && changed;
    }

    // A bit for each run of 16 numbers, the runs of 1024 numbers on sharing
    // those before: what a frame keeps of its numbers, so that a move
    // renumbering none of them passes it by.
    static quint64 numberBit(int number) { return quint64(1) << ((unsigned(number) >> 4) & 63); }
    // The bits of the numbers first to last; every bit when last < first.
    static quint64 numberBits(int first, int last);
    // The numberBit of every kept number, and perhaps of others.
    quint64 numberBits() const { return _numberBits; }
    // The kept keys and numbers of every cell, row by row, when they are
    // those of the numbering of serial `serial`; null (and no count)
    // otherwise.
    const Kept* keptCells(quint64 serial, qsizetype* count) const
    {
        if (!_numbered || !_keysKept || _numberedSerial != serial)
            return nullptr;
        *count = _kept.size();
        return _kept.constData();
    }

    // Rows and columns: height = rows, width = cells of the first row.
    QSize size() const;
    // Drops rows and cells past the new size and adds default cells; kept
    // cells stay where they were. A negative side counts as 0. No signal.
    void setSize(const QSize& size);

    State state() const { return State { _id, _cells }; }

    // Works out the numbers every cell shows now (Animation::renumber): for
    // a block, only when the tile set's numbering changed since they were
    // last worked out, as every read does; for a sprite animation, whose
    // bank asks for it when its numbering changes, always. No signal;
    // returns whether any number changed.
    bool refreshNumbers() { return followNumbering(true); }

signals:
    void frameChanged(QUuid id);

private:
    friend class Animation;

    // Brings the kept numbers up to the numbering their animation follows
    // lazily (Animation::followedNumbering) when it changed since they were
    // worked out, or cells were written; `always` numbers the cells of an
    // animation that follows none too. Returns whether any number changed.
    bool followNumbering(bool always) const;

    QUuid _id;
    Cells _cells;
    // takeNumbers for the cells as last numbered: their keys at hand in one
    // array, as the numbers are. Every undo of a tile set step renumbers
    // every block, most of them a few cells a frame, where walking the rows
    // would cost more than the cells. Counts the numbers' bits when
    // CountBits is set.
    template<bool CountBits, typename NumberOf> bool renumberKept(const NumberOf& numberOf) const
    {
        const bool shown = std::exchange(_everNumbered, true);
        bool changed = false;
        quint64 bits = 0;
        Kept* kept = _kept.data();
        for (Kept* const end = kept + _kept.size(); kept != end; ++kept) {
            const int number = numberOf(kept->key);
            if constexpr (CountBits)
                bits |= numberBit(number);
            if (kept->number != number) {
                kept->number = number;
                changed = true;
            }
        }
        if constexpr (CountBits)
            _numberBits = bits;
        return shown && changed;
    }
    // Where the cell at (row, column), inside the grid, is kept in _kept.
    // The numbers must be worked out for the cells now.
    qsizetype numberIndex(int row, int column) const;
    // The kept numbers and keys no longer go with the cells; the owner
    // hears of it (Animation::framesWritten).
    void cellsWritten() const;

    // The frame's cache of shown numbers is _kept: each cell's key and the
    // number it shows under the numbering of serial _numberedSerial
    // (Numbering::serial) of the owner's set, with _numberBits. The
    // numbers are worked out again on the first read under another
    // numbering (only those a move renumbered, where it led here from
    // theirs), and all of them after a write of cells, which clears
    // _numbered.
    mutable quint64 _numberedSerial = 0;
    // numberBit of every kept number, and perhaps of others.
    mutable quint64 _numberBits = ~quint64(0);
    mutable bool _numbered = false;
    mutable bool _everNumbered = false;
    // Whether _kept holds the cells' keys: since the numbers were last
    // worked out, only setCell wrote a cell, and it writes the key there
    // too.
    mutable bool _keysKept = false;
    // The cells a row when every row has as many, as they almost always
    // do; -1 when they differ.
    mutable qsizetype _numbersWidth = 0;
    // _kept, row by row, for numberAt; in the frame itself, beside the
    // fields above, for frames of up to Inline cells, as most blocks' are:
    // renumbering every block reads little other memory.
    static constexpr qsizetype Inline = 16;
    mutable QVarLengthArray<Kept, Inline> _kept;
};

inline bool operator==(const AnimationFrame::Cell& a, const AnimationFrame::Cell& b)
{
    return a.key == b.key && a.offset == b.offset && a.flip == b.flip && a.mirror == b.mirror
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
