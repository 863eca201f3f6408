#pragma once

#include <QUndoCommand>
#include <QUuid>

#include "undo/appliedchange.h"

// An undo step of this editor. It knows the document it belongs to and when
// it was made, and can copy itself onto another stack: a document's stack
// that goes hands the steps of other documents on it to their own stacks.
class UndoStep : public QUndoCommand
{
public:
    explicit UndoStep(const QString& text);
    ~UndoStep() override;

    // The document whose own stack the step would be on with no stack
    // active (the tile set, sprite bank, block list or palette it changes).
    // Null when not told: the step belongs to the stack it is on.
    const QUuid& owner() const { return _owner; }
    void setOwner(const QUuid& owner) { _owner = owner; }

    // The order steps are made in, across every stack. A merged step takes
    // the newest edit's: it stands where it last changed.
    quint64 serial() const { return _serial; }

    // A copy of the step as it stands, for another stack, where it merges
    // with nothing until settled. The push that puts it there does nothing;
    // an undone one (`done` false) then lies above that stack's index, and
    // the undo that takes the index below it does nothing either. Nothing
    // is applied either way: the model stays as it is.
    UndoStep* moved(bool done) const;
    void settle() { _moving = false; }

    // Final: steps being moved merge with nothing; a merge is asked of
    // absorb.
    bool mergeWith(const QUndoCommand* other) final;

protected:
    // Copies the step's text, owner, serial and applied state, for a
    // subclass's copy.
    UndoStep(const UndoStep& other);

    virtual UndoStep* copy() const = 0;
    // Takes a newer step of the same id into this one; false when they do
    // not merge. None do unless a subclass says.
    virtual bool absorb(const UndoStep& next);

    AppliedChange _applied;

private:
    QUuid _owner;
    quint64 _serial;
    bool _moving = false;
};
