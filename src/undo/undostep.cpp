/*
 * Numbers undo steps from one counter shared by all stacks, copies them for another stack and
 * refuses merges while either step is moving.
 */
#include "undo/undostep.h"

namespace {

quint64 stepsMade = 0;

} // namespace

UndoStep::UndoStep(const QString& text)
    : QUndoCommand(text)
    , _serial(++stepsMade)
{ }

// _moving is not copied, so a copy can merge until moved() marks it.
UndoStep::UndoStep(const UndoStep& other)
    : QUndoCommand(other.text())
    , _applied(other._applied)
    , _owner(other._owner)
    , _serial(other._serial)
{ }

UndoStep::~UndoStep() = default;

UndoStep* UndoStep::moved(bool done) const
{
    UndoStep* step = copy();
    step->_applied.moveIn(done);
    step->_moving = true;
    return step;
}

bool UndoStep::mergeWith(const QUndoCommand* other)
{
    const auto* next = dynamic_cast<const UndoStep*>(other);
    if (!next || _moving || next->_moving || !absorb(*next))
        return false;
    _serial = next->_serial;
    return true;
}

bool UndoStep::absorb(const UndoStep&)
{
    return false;
}
