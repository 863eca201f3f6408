#include "undo/undostackprovider.h"

#include <utility>

UndoStackProvider::UndoStackProvider(QObject* parent)
    : QObject(parent)
    , _group(new QUndoGroup(this))
{ }

UndoStackProvider::~UndoStackProvider() = default;

QUndoStack* UndoStackProvider::undoStackFor(const QUuid& id)
{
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
    delete _stacks.take(id).data();
}

void UndoStackProvider::clear()
{
    const QHash<QUuid, QPointer<QUndoStack>> stacks = std::exchange(_stacks, {});
    for (const QPointer<QUndoStack>& stack : stacks)
        delete stack.data();
}
