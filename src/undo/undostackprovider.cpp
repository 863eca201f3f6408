#include "undo/undostackprovider.h"

#include <QList>

#include <utility>

#include "undo/undostep.h"

namespace {

struct Placed
{
    const UndoStep* step;
    bool done;
};

// The two lists as one, each in its own order, by when the steps were made.
QList<Placed> interleaved(const QList<Placed>& a, const QList<Placed>& b)
{
    QList<Placed> out;
    out.reserve(a.size() + b.size());
    int i = 0;
    int j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && a[i].step->serial() < b[j].step->serial()))
            out.append(a[i++]);
        else
            out.append(b[j++]);
    }
    return out;
}

// Fills `stack` again with copies of `order`, none applied or undone on the
// way (UndoStep::moved): the first `done` below the index, and the stack
// clean at `clean` (-1: at none).
void refill(QUndoStack* stack, const QList<Placed>& order, int done, int clean)
{
    QList<UndoStep*> copies;
    copies.reserve(order.size());
    for (const Placed& placed : order)
        copies.append(placed.step->moved(placed.done));
    stack->clear();
    for (int i = 0; i < copies.size(); ++i) {
        if (i == clean)
            stack->setClean();
        stack->push(copies.at(i));
    }
    if (clean == copies.size())
        stack->setClean();
    stack->setIndex(done);
    for (UndoStep* copy : std::as_const(copies))
        copy->settle();
    if (clean < 0)
        stack->resetClean();
}

// Puts `steps` onto `stack` among its own. A stack hands out no command, so
// it is filled again with copies of its own and the moved steps.
void takeIn(QUndoStack* stack, const QList<Placed>& steps)
{
    QList<Placed> own[2];
    for (int i = 0; i < stack->count(); ++i) {
        const auto* step = dynamic_cast<const UndoStep*>(stack->command(i));
        // A command that cannot be copied keeps the stack as it is.
        if (!step)
            return;
        own[i < stack->index()].append({ step, i < stack->index() });
    }
    QList<Placed> moved[2];
    for (const Placed& placed : steps)
        moved[placed.done].append(placed);
    // The done steps stay below the index, the undone above it.
    const QList<Placed> done = interleaved(own[1], moved[1]);
    // No index of the stack now shows the project as it was saved.
    refill(stack, done + interleaved(own[0], moved[0]), int(done.size()), -1);
}

// Takes the steps of `owner`, a document that is gone, off `stack`: each
// undid and redid nothing, so every other step stays as it is, done or
// undone, and the stack is clean where it showed the project as saved.
void dropStepsOf(QUndoStack* stack, const QUuid& owner)
{
    QList<Placed> kept;
    int done = 0;
    int clean = -1;
    bool dropped = false;
    for (int i = 0; i < stack->count(); ++i) {
        const auto* step = dynamic_cast<const UndoStep*>(stack->command(i));
        // A command that cannot be copied keeps the stack as it is.
        if (!step)
            return;
        if (i == stack->cleanIndex())
            clean = int(kept.size());
        if (step->owner() == owner) {
            dropped = true;
            continue;
        }
        const bool isDone = i < stack->index();
        kept.append({ step, isDone });
        done += isDone ? 1 : 0;
    }
    if (!dropped)
        return;
    if (stack->cleanIndex() == stack->count())
        clean = int(kept.size());
    refill(stack, kept, done, clean);
}

} // namespace

UndoStackProvider::UndoStackProvider(QObject* parent)
    : QObject(parent)
    , _group(new QUndoGroup(this))
{ }

UndoStackProvider::~UndoStackProvider() = default;

QUndoStack* UndoStackProvider::undoStackFor(const QUuid& id)
{
    // Looked up without a write first: the stack is nearly always there.
    const auto found = std::as_const(_stacks).find(id);
    if (found != _stacks.cend() && *found)
        return *found;
    QPointer<QUndoStack>& stack = _stacks[id];
    if (!stack) {
        stack = new QUndoStack(_group);
        _group->addStack(stack);
    }
    return stack;
}

QUndoStack* UndoStackProvider::recorderUndoStack(const QUuid& id)
{
    if (QUndoStack* active = _group->activeStack())
        return active;
    return undoStackFor(id);
}

UndoStackProvider::Provider UndoStackProvider::recorderProvider()
{
    return [provider = QPointer<UndoStackProvider>(this)](const QUuid& id) -> QUndoStack* {
        return provider ? provider->recorderUndoStack(id) : nullptr;
    };
}

QHash<QUuid, QUndoStack*> UndoStackProvider::stacks() const
{
    QHash<QUuid, QUndoStack*> result;
    for (auto it = _stacks.cbegin(); it != _stacks.cend(); ++it) {
        if (it.value())
            result.insert(it.key(), it.value());
    }
    return result;
}

void UndoStackProvider::remove(const QUuid& id)
{
    _removed.insert(id);
    const QPointer<QUndoStack> stack = _stacks.take(id);
    if (stack)
        handOn(stack);
    delete stack.data();
    // Its steps made with another document in front would undo and redo
    // nothing now: no Undo or Redo offers them.
    for (const QPointer<QUndoStack>& other : std::as_const(_stacks)) {
        if (other)
            dropStepsOf(other, id);
    }
}

void UndoStackProvider::handOn(QUndoStack* stack)
{
    QList<QUuid> owners;
    QHash<QUuid, QList<Placed>> moving;
    for (int i = 0; i < stack->count(); ++i) {
        const auto* step = dynamic_cast<const UndoStep*>(stack->command(i));
        if (!step || step->owner().isNull() || _removed.contains(step->owner()))
            continue;
        if (!moving.contains(step->owner()))
            owners.append(step->owner());
        moving[step->owner()].append({ step, i < stack->index() });
    }
    for (const QUuid& owner : std::as_const(owners))
        takeIn(undoStackFor(owner), moving.value(owner));
}

void UndoStackProvider::clear()
{
    _removed.clear();
    const QHash<QUuid, QPointer<QUndoStack>> stacks = std::exchange(_stacks, {});
    for (const QPointer<QUndoStack>& stack : stacks)
        delete stack.data();
}
