#include "undo/pixeleditcommand.h"

#include <utility>

PixelEditCommand::PixelEditCommand(const QString& text, const QImage& before, const QImage& after,
                                   Apply apply, QVariant key, Kind kind)
    : QUndoCommand(text)
    , _before(before)
    , _after(after)
    , _apply(std::move(apply))
    , _key(std::move(key))
    , _kind(kind)
{ }

PixelEditCommand::~PixelEditCommand() = default;

void PixelEditCommand::undo()
{
    _applied.undo([this] {
        if (_apply)
            _apply(_before);
    });
}

void PixelEditCommand::redo()
{
    _applied.redo([this] {
        if (_apply)
            _apply(_after);
    });
}

int PixelEditCommand::id() const
{
    return int(_kind);
}

bool PixelEditCommand::mergeWith(const QUndoCommand* other)
{
    // NoMerge edits stay single steps even when offered a merge directly.
    const auto* next = dynamic_cast<const PixelEditCommand*>(other);
    if (!next || _kind == NoMerge || next->_kind != _kind || next->_key != _key)
        return false;
    _after = next->_after;
    return true;
}
