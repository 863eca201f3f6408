#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

#include "undo/mergeid.h"
#include "undo/undoclock.h"
#include "undo/undostep.h"

// An undo step that holds a value snapshot of something before and after a
// change and a function that puts a snapshot back into the model. It is
// pushed after the change has been made, so its first redo does nothing.
//
// Commands with the same id (not MergeId::NoMerge) and equal keys merge when the newer one
// comes at most `window` milliseconds after the newest change already held
// (a negative window means no limit); the merged step keeps the earliest
// before-state and the newest after-state.
template<typename T> class SnapshotCommand : public UndoStep
{
public:
    using Apply = std::function<void(const T&)>;
    // Applies a state given also the one it replaces (the one applied last,
    // or made by the change): for steps that put back only what they changed.
    using ApplyOver = std::function<void(const T& state, const T& replaced)>;

    SnapshotCommand(const QString& text, const T& before, const T& after, Apply apply, int id, QVariant key,
                    qint64 window)
        : SnapshotCommand(text, before, after, id, std::move(key), window)
    {
        if (apply)
            _apply = [apply = std::move(apply)](const T& state, const T&) {
                apply(state);
            };
    }

    // A step that never merges, applied through ApplyOver.
    static SnapshotCommand* over(const QString& text, const T& before, const T& after, ApplyOver apply)
    {
        return over(text, before, after, std::move(apply), MergeId::NoMerge, QVariant(), -1);
    }

    // The same, merging as the constructor says.
    static SnapshotCommand* over(const QString& text, const T& before, const T& after, ApplyOver apply, int id,
                                 QVariant key, qint64 window)
    {
        auto* command = new SnapshotCommand(text, before, after, id, std::move(key), window);
        command->_apply = std::move(apply);
        return command;
    }

    ~SnapshotCommand() override = default;

    void undo() override
    {
        _applied.undo([this] { apply(_before, _after); });
    }
    void redo() override
    {
        _applied.redo([this] { apply(_after, _before); });
    }

    int id() const override { return _id; }

    const T& before() const { return _before; }
    const T& after() const { return _after; }
    const QVariant& key() const { return _key; }
    qint64 window() const { return _window; }
    qint64 time() const { return _time; }
    bool applied() const { return _applied.applied(); }

protected:
    UndoStep* copy() const override { return new SnapshotCommand(*this); }

    bool absorb(const UndoStep& other) override
    {
        const auto* next = dynamic_cast<const SnapshotCommand<T>*>(&other);
        if (!next || next->_key != _key)
            return false;
        if (_window >= 0 && next->_time - _time > _window)
            return false;
        _after = next->_after;
        _time = next->_time;
        return true;
    }

private:
    SnapshotCommand(const QString& text, const T& before, const T& after, int id, QVariant key, qint64 window)
        : UndoStep(text)
        , _before(before)
        , _after(after)
        , _id(id)
        , _key(std::move(key))
        , _window(window)
        , _time(UndoClock::now())
    { }
    SnapshotCommand(const SnapshotCommand&) = default;

    void apply(const T& state, const T& replaced) const
    {
        if (_apply)
            _apply(state, replaced);
    }

    T _before;
    T _after;
    ApplyOver _apply;
    int _id;
    QVariant _key;
    qint64 _window;
    qint64 _time;
};
