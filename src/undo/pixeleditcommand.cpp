/*
 * Puts whole images back for undo and redo through one stored function, which gets the image to
 * show and the one it should replace. For tiles and sprites that function compares the place with
 * both and reports whether the wanted image was already there; the answer is kept in _foundAsLeft
 * and steers the next run. The place is found by key on each run, among the placed items first and
 * then the hidden ones. Steps of one kind and key can fuse when their images join up.
 */
#include "undo/pixeleditcommand.h"

#include <utility>

#include "model/spritebank.h"
#include "model/tile.h"
#include "model/tileset.h"
#include "undo/editrecorder.h"

PixelEditCommand::PixelEditCommand(const QString& text, const QImage& before, const QImage& after,
                                   Apply apply, QVariant key, Kind kind)
    : UndoStep(text)
    , _before(before)
    , _after(after)
    , _key(std::move(key))
    , _kind(kind)
{
    // A plain apply never sees the replaced image, so the wrapper only keeps the rule that null
    // means write nothing. Returning false means such a step never counts as found as left.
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
    // The empty Apply leaves _apply unset in the constructor, free for the two-image function.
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
    // Tested first, so where image and replaced are equal the answer is Showing and nothing is
    // written.
    if (EditRecorder::samePixels(shown, image))
        return Over::Showing;
    if (!replaced.isNull() && EditRecorder::samePixels(shown, replaced))
        return Over::Write;
    return Over::Leave;
}

void PixelEditCommand::apply(const QImage& image, const QImage& replaced)
{
    // Passing null after a run that found its image in place makes overShown answer Showing or
    // Leave, never Write.
    if (_apply)
        _foundAsLeft = _apply(image, _foundAsLeft ? QImage() : replaced);
}

PixelEditCommand::ApplyOver PixelEditCommand::onTile(const QPointer<TileSet>& tileSet, quint32 key, Writer write)
{
    return [tileSet, key, write = std::move(write)](const QImage& image, const QImage& replaced) {
        // Looked up on each run, as the place can change between runs; a deleted set gives -1 and
        // ends in false.
        const int index = tileSet ? tileSet->placeOf(key) : -1;
        if (index < 0) {
            // A deleted tile is the step's own still: drawn on hidden, it
            // comes back so.
            Tile* hidden = tileSet ? tileSet->hiddenTile(key) : nullptr;
            if (!hidden)
                return false;
            const Over over = overShown(*hidden->image(), image, replaced);
            if (over == Over::Write)
                hidden->setImage(image);
            return over == Over::Showing;
        }
        const Over over = overShown(*tileSet->tile(index)->image(), image, replaced);
        if (over != Over::Write)
            return over == Over::Showing;
        // Reached only for Write. A writer that returns false leaves the work to the model.
        if (!write || !write(index, image))
            tileSet->writeTileImage(index, image);
        return false;
    };
}

PixelEditCommand::ApplyOver PixelEditCommand::onSprite(const QPointer<SpriteBank>& bank, quint32 key, Writer write)
{
    return [bank, key, write = std::move(write)](const QImage& image, const QImage& replaced) {
        const int index = bank ? bank->placeOf(key) : -1;
        if (index < 0) {
            // A deleted sprite likewise, drawn on hidden.
            if (!bank || !bank->isHidden(key))
                return false;
            const Over over = overShown(bank->hiddenSprite(key), image, replaced);
            if (over == Over::Write)
                bank->setHiddenSprite(key, image);
            return over == Over::Showing;
        }
        const Over over = overShown(bank->sprite(index), image, replaced);
        if (over != Over::Write)
            return over == Over::Showing;
        if (!write || !write(index, image))
            bank->setImage(index, image);
        return false;
    };
}

int PixelEditCommand::id() const
{
    // NoMerge is -1, the id for which QUndoStack tries no merge.
    return int(_kind);
}

UndoStep* PixelEditCommand::copy() const
{
    return new PixelEditCommand(*this);
}

bool PixelEditCommand::absorb(const UndoStep& other)
{
    // NoMerge edits stay single steps even when offered a merge directly.
    const auto* next = dynamic_cast<const PixelEditCommand*>(&other);
    if (!next || _kind == NoMerge || next->_kind != _kind || next->_key != _key)
        return false;
    // A step of another document may have changed the image between the
    // two: the merged step would then put back pixels neither ever left.
    if (!EditRecorder::samePixels(next->_before, _after))
        return false;
    // _before stays as it is: A to B, then B to C, becomes A to C.
    _after = next->_after;
    // The later edit changed what this step's last undo or redo left: the
    // merged step's undo takes that change back, whatever the last found.
    _foundAsLeft = false;
    return true;
}
