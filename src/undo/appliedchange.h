#pragma once

#include <QtGlobal>

// Every undo command is pushed after its change has been made, and
// QUndoStack::push calls its redo at once: that first redo must do nothing.
// Each command keeps one of these and lets it decide when to apply a state.
//
// It also tells an apply whether it takes back the apply its step made last
// with nothing undone, redone or pushed anywhere in between: an Undo+Redo
// (or Redo+Undo) pair. Such an apply puts back exactly what the one before
// found, wherever that one had to merge with changes made since; any other
// apply works from the step's own states, so that what a pair's merge did
// never carries over to a later undo.
class AppliedChange
{
public:
    // Puts the state before the change back; the next redo applies again.
    template<typename Apply> void undo(Apply&& apply)
    {
        run(apply);
        _applied = false;
    }

    // Applies the state after the change, unless it is already in place.
    template<typename Apply> void redo(Apply&& apply)
    {
        if (_applied) {
            // The push of a change made: whatever follows is no pair.
            ++_latest;
            return;
        }
        run(apply);
        _applied = true;
    }

    bool applied() const { return _applied; }

    // Whether the apply running now takes back its step's last apply, with
    // nothing applied or pushed since.
    static bool takesBackLast() { return _takesBackLast; }

private:
    template<typename Apply> void run(Apply& apply)
    {
        const bool outer = _takesBackLast;
        _takesBackLast = _last != 0 && _last == _latest;
        apply();
        _takesBackLast = outer;
        _last = ++_latest;
    }

    bool _applied = true;
    // The count of applies and pushes after this step's last apply (0: none
    // yet), and of all of them so far.
    quint64 _last = 0;
    inline static quint64 _latest = 0;
    inline static bool _takesBackLast = false;
};
