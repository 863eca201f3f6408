#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUndoGroup>
#include <QUndoStack>
#include <QUuid>

#include <functional>

// The per-document undo stacks of the open project and their group, whose
// active stack is the one the focused editor works on.
class UndoStackProvider : public QObject
{
    Q_OBJECT

public:
    using Provider = std::function<QUndoStack*(const QUuid&)>;

    explicit UndoStackProvider(QObject* parent = nullptr);
    ~UndoStackProvider() override;

    // The group every stack belongs to; owned by the provider.
    QUndoGroup* group() const { return _group; }

    // The document's own stack, made on first use as a child of the group and
    // added to it. Never null.
    QUndoStack* undoStackFor(const QUuid& id);

    // The stack the edit recorder pushes on: the group's active stack whenever
    // one is set, whatever the id; otherwise the document's own stack. Never
    // null.
    QUndoStack* recorderUndoStack(const QUuid& id);

    // recorderUndoStack as a function for the edit recorder; it yields null
    // once the provider is gone, so the recorder then drops its commands.
    Provider recorderProvider();

    // Forgets the document's stack and deletes it, so the map states its
    // commands hold go with it; the group drops it, also as its active stack.
    // A later undoStackFor makes a new, empty stack. The steps on it that
    // belong to other documents (UndoStep::owner, made while it was in front)
    // go to their owners' own stacks first, as they are, done or undone:
    // each among the steps there by when it was made, the done ones below
    // the index. Steps of documents removed before go with it too. The
    // document's own steps on the other stacks (made while another was in
    // front) go as well, the others there staying done or undone as they
    // were, each stack clean where it was.
    void remove(const QUuid& id);

    // The stacks made so far, by document id.
    QHash<QUuid, QUndoStack*> stacks() const;

    // Deletes every stack (the project is closing).
    void clear();

private:
    // Hands the steps of other documents on a stack that goes to their own.
    void handOn(QUndoStack* stack);

    QUndoGroup* _group;
    // Guarded: a stack may be deleted by whoever holds the group.
    QHash<QUuid, QPointer<QUndoStack>> _stacks;
    QSet<QUuid> _removed;
};
