#pragma once

// Every undo command is pushed after its change has been made, and
// QUndoStack::push calls its redo at once: that first redo must do nothing.
// Each command keeps one of these and lets it decide when to apply a state.
class AppliedChange
{
public:
    // Puts the state before the change back; the next redo applies again.
    template<typename Apply> void undo(Apply&& apply)
    {
        if (!_arriving)
            apply();
        _arriving = false;
        _applied = false;
    }

    // Applies the state after the change, unless it is already in place.
    template<typename Apply> void redo(Apply&& apply)
    {
        if (_applied)
            return;
        apply();
        _applied = true;
    }

    bool applied() const { return _applied; }

    // The command's copy goes onto another stack as it stands: the push
    // finds it applied, and an undone one (`done` false) is then taken below
    // the stack's index by an undo that applies nothing.
    void moveIn(bool done)
    {
        _arriving = !done;
        _applied = true;
    }

private:
    bool _applied = true;
    bool _arriving = false;
};
