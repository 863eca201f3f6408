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
    followNumbering(false);
    if (row < 0 || row >= _cells.size())
        return Cell {};
    const QList<Cell>& cells = _cells.at(row);
    if (column < 0 || column >= cells.size())
        return Cell {};
    return cells.at(column);
}

bool AnimationFrame::setCell(int row, int column, const Cell& cell)
{
    if (row < 0 || row >= _cells.size() || column < 0 || column >= _cells.at(row).size())
        return false;
    _cells[row][column] = keyed(cell);
    return true;
}

AnimationFrame::Cell AnimationFrame::keyed(const Cell& cell) const
{
    const auto* owner = qobject_cast<const Animation*>(parent());
    return owner ? owner->keyed(cell) : cell;
}

bool AnimationFrame::followNumbering(bool always) const
{
    const auto* owner = qobject_cast<const Animation*>(parent());
    if (!owner)
        return false;
    Numbering now;
    if (owner->followedNumbering(&now)) {
        if (_numbered && _numberedSerial == now.serial())
            return false;
        _numberedSerial = now.serial();
        _numbered = true;
    } else if (!always) {
        return false;
    }
    return owner->renumber(const_cast<AnimationFrame&>(*this));
}

void AnimationFrame::setCells(const Cells& cells)
{
    _cells = cells;
    _numbered = false;
    if (const auto* owner = qobject_cast<const Animation*>(parent()))
        owner->numberCells(*this);
}

void AnimationFrame::writeCells(const Cells& cells)
{
    _cells = cells;
    _numbered = false;
    for (QList<Cell>& row : _cells) {
        for (Cell& cell : row)
            cell = keyed(cell);
    }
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
    return QSize(_cells.isEmpty() ? 0 : int(_cells.first().size()), int(_cells.size()));
}

void AnimationFrame::setSize(const QSize& size)
{
    const int rows = std::max(0, size.height());
    const int columns = std::max(0, size.width());
    _cells.resize(rows);
    for (QList<Cell>& row : _cells)
        row.resize(columns);
    // New cells name the tile or sprite numbered 0 now.
    if (const auto* owner = qobject_cast<const Animation*>(parent()))
        owner->numberCells(*this);
}
