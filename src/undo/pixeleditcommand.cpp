#include "undo/pixeleditcommand.h"

#include <utility>

#include "undo/editrecorder.h"

PixelEditCommand::PixelEditCommand(const QString& text, const QImage& before, const QImage& after,
                                   Apply apply, QVariant key, Kind kind)
    : QUndoCommand(text)
    , _before(before)
    , _after(after)
    , _key(std::move(key))
    , _kind(kind)
{
    if (apply)
        _apply = [apply = std::move(apply)](const QImage& image, const QImage& replaced) {
            if (!replaced.isNull())
                apply(image);
            return false;
        };
}

PixelEditCommand* PixelEditCommand::over(const QString& text, const QImage& before, const QImage& after,
                                         ApplyOver apply, QVariant key, Kind kind)
{
    auto* command = new PixelEditCommand(text, before, after, Apply(), std::move(key), kind);
    command->_apply = std::move(apply);
    return command;
}

PixelEditCommand::~PixelEditCommand() = default;

void PixelEditCommand::undo()
{
    _applied.undo([this] { apply(_before, _after); });
}

void PixelEditCommand::redo()
{
    _applied.redo([this] { apply(_after, _before); });
}

PixelEditCommand::Over PixelEditCommand::overShown(const QImage& shown, const QImage& image,
                                                   const QImage& replaced)
{
    if (EditRecorder::samePixels(shown, image))
        return Over::Showing;
    if (!replaced.isNull() && EditRecorder::samePixels(shown, replaced))
        return Over::Write;
    return Over::Leave;
}

void PixelEditCommand::apply(const QImage& image, const QImage& replaced)
{
    if (_apply)
        _foundAsLeft = _apply(image, _foundAsLeft ? QImage() : replaced);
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
