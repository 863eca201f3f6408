/*
 * Stores a grid of keyed cells beside a cache of the numbers they show. A write of the grid drops
 * the cache, a write of one cell patches it, and both move the write count of the owning
 * animation, which is found as the QObject parent. Reads by number first pass through
 * followNumbering, which refills the cache when it is out of date. Without an animation as parent,
 * a number comes from the key alone.
 */
#include "model/animationframe.h"

#include "model/animation.h"
#include "model/modeltypes.h"

#include <QMetaType>

#include <algorithm>

AnimationFrame::AnimationFrame(QObject* parent)
    : QObject(parent)
    , _id(QUuid::createUuid())
{
    ModelTypes::registerAll();

    setSize(QSize(1, 1));
}

AnimationFrame::~AnimationFrame() = default;

AnimationFrame::Cell AnimationFrame::cell(int row, int column) const
{
    if (row < 0 || row >= _cells.size())
        return Cell {};
    const QList<Cell>& cells = _cells.at(row);
    if (column < 0 || column >= cells.size())
        return Cell {};
    return cells.at(column);
}

int AnimationFrame::numberAt(int row, int column) const
{
    if (row < 0 || row >= _cells.size() || column < 0 || column >= _cells.at(row).size())
        return 0;
    followNumbering(false);
    return _kept[numberIndex(row, column)].number;
}

qsizetype AnimationFrame::numberIndex(int row, int column) const
{
    // Row 2, column 1 is at 2 * 4 + 1 = 9 with even rows of 4; with uneven rows of 3 and 5 before
    // it, at 1 + 3 + 5 = 9.
    if (_numbersWidth >= 0)
        return qsizetype(row) * _numbersWidth + column;
    qsizetype at = column;
    for (int y = 0; y < row; ++y)
        at += _cells.at(y).size();
    return at;
}

// Unlike setCells this does not run keyBlankCells, so a key of 0 is stored as it is.
bool AnimationFrame::setCell(int row, int column, const Cell& cell)
{
    if (row < 0 || row >= _cells.size() || column < 0 || column >= _cells.at(row).size())
        return false;
    // The kept numbers stay those the cells showed, the written one's beside
    // them, so that a later change of the numbering is told by what it
    // changes (follow), not by the write.
    followNumbering(false);
    _cells[row][column] = cell;
    const auto* owner = qobject_cast<const Animation*>(parent());
    const qsizetype at = numberIndex(row, column);
    const int number = owner ? owner->shownNumberOf(cell.key) : Numbering::keptNumber(cell.key);
    _kept[at] = { cell.key, number };
    // The bit of the overwritten number is left set. An extra bit costs at most a needless
    // renumbering; a missing one would let follow skip a needed one.
    _numberBits |= numberBit(number);
    if (owner)
        owner->framesWritten();
    return true;
}

void AnimationFrame::cellsWritten() const
{
    _numbered = false;
    // Makes takeNumbers read the keys from the cells again instead of reusing those in the cache.
    _keysKept = false;
    if (const auto* owner = qobject_cast<const Animation*>(parent()))
        owner->framesWritten();
}

quint64 AnimationFrame::numberBits(int first, int last)
{
    // Past 64 runs every bit is taken.
    if (last < first || qint64(last) - first >= 63 * 16)
        return ~quint64(0);
    quint64 bits = 0;
    for (qint64 number = first; number <= last; number += 16)
        bits |= numberBit(int(number));
    // Steps of 16 can miss the run of the last number: 5 to 20 visits only 5, in run 0, while 20
    // is in run 1.
    return bits | numberBit(last);
}

bool AnimationFrame::followNumbering(bool always) const
{
    const auto* owner = qobject_cast<const Animation*>(parent());
    Numbering now;
    if (owner && owner->followedNumbering(&now)) {
        // The serial alone decides here, whatever always says.
        if (_numbered && _numberedSerial == now.serial())
            return false;
        _numberedSerial = now.serial();
        _numbered = true;
        // The cast is for the signature of renumber; takeNumbers writes only mutable fields.
        return owner->renumber(const_cast<AnimationFrame&>(*this));
    }
    // Nothing tells the frame of a new numbering here, so its numbers stand until a write or
    // refreshNumbers.
    if (_numbered && !always)
        return false;
    _numbered = true;
    _numberedSerial = 0;
    if (owner)
        return owner->renumber(const_cast<AnimationFrame&>(*this));
    return takeNumbers([](quint32 key) { return Numbering::keptNumber(key); });
}

void AnimationFrame::setCells(const Cells& cells)
{
    _cells = cells;
    cellsWritten();
    if (const auto* owner = qobject_cast<const Animation*>(parent()))
        owner->keyBlankCells(*this);
}

void AnimationFrame::writeCells(const Cells& cells)
{
    setCells(cells);
    emit frameChanged(_id);
}

bool AnimationFrame::writeCell(int row, int column, const Cell& cell)
{
    if (!setCell(row, column, cell))
        return false;
    emit frameChanged(_id);
    return true;
}

QSize AnimationFrame::size() const
{
    // The width is read from the first row, so a grid without rows reports 0 by 0 whatever width
    // setSize was given.
    return QSize(_cells.isEmpty() ? 0 : int(_cells.first().size()), int(_cells.size()));
}

void AnimationFrame::setSize(const QSize& size)
{
    const int rows = std::max(0, size.height());
    const int columns = std::max(0, size.width());
    // Added rows start empty and get their cells in the loop below.
    _cells.resize(rows);
    for (QList<Cell>& row : _cells)
        row.resize(columns);
    cellsWritten();
    // New cells name the tile or sprite numbered 0 now.
    if (const auto* owner = qobject_cast<const Animation*>(parent()))
        owner->keyBlankCells(*this);
}
