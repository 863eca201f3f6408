// The media and frame buttons, the preview timer and the tool buttons of the
// block editor.
#include "editors/block/animationeditorwidget.h"

#include "model/tile.h"
#include "widgets/quorvaneui.h"

namespace BlockEditor {

using Quorvane::Ui::ToolButton;

void AnimationEditorWidget::mediaControlButtonClicked(AnimationControlWidget::Action action, bool)
{
    if (!_animation)
        return;
    switch (action) {
    case AnimationControlWidget::GotoFirst:
        setCurrentFrame(0);
        break;
    case AnimationControlWidget::Previous:
        // Stepping does not wrap: setCurrentFrame refuses -1 here and the frame count in Next, so
        // the buttons do nothing at either end.
        setCurrentFrame(_currentFrame - 1);
        break;
    case AnimationControlWidget::Play:
        play();
        break;
    case AnimationControlWidget::Pause:
    case AnimationControlWidget::Stop:
        _timer.stop();
        break;
    case AnimationControlWidget::Next:
        setCurrentFrame(_currentFrame + 1);
        break;
    case AnimationControlWidget::GotoLast:
        setCurrentFrame(_animation->frameCount() - 1);
        break;
    case AnimationControlWidget::AddFrame:
        _animation->appendFrame();
        // The new frame is the last one, so the count is read after appending.
        setCurrentFrame(_animation->frameCount() - 1);
        break;
    case AnimationControlWidget::DeleteFrame:
        _animation->deleteFrame(_currentFrame);
        // Calls showFrame directly, because setCurrentFrame returns early for an unchanged index.
        // Deleting frame 0 shows index 0 again, yet its content and the frame count are new.
        // Deleting index 2 of 4 frames shows index 1, counted as 2 of 3.
        showFrame(qMax(0, _currentFrame - 1));
        break;
    default:
        break;
    }
    update();
}

void AnimationEditorWidget::setCurrentFrame(int index)
{
    if (!_animation || index == _currentFrame || index < 0 || index >= _animation->frameCount())
        return;
    showFrame(index);
}

// Sets the index here, in the frame editor and in the counter together, so the three agree.
// Callers make sure that there is a block and that the index fits; the counter starts at 1.
void AnimationEditorWidget::showFrame(int index)
{
    _currentFrame = index;
    _frameEditor.setCurrentFrame(index);
    _controls.setFrameCounter(index + 1, _animation->frameCount());
}

void AnimationEditorWidget::animate()
{
    if (!_animation || _animation->frameCount() == 0) {
        _timer.stop();
        return;
    }
    // Playback wraps, unlike the step buttons: 3 frames run 0, 1, 2, 0.
    showFrame(_currentFrame + 1 < _animation->frameCount() ? _currentFrame + 1 : 0);
}

// The zoom and palette buttons ignore the checked state; the three flag buttons write it into the
// selected cell of the frame shown.
void AnimationEditorWidget::changeTileState(ToolButton button, bool checked)
{
    switch (button) {
    case ToolButton::ZoomIn:
        _frameEditor.zoomIn();
        break;
    case ToolButton::ZoomOut:
        _frameEditor.zoomOut();
        break;
    case ToolButton::RotateCW:
        _frameEditor.setRotated(checked);
        break;
    case ToolButton::Flip:
        _frameEditor.setFlipped(checked);
        break;
    case ToolButton::Mirror:
        _frameEditor.setMirrored(checked);
        break;
    case ToolButton::PaintPalette:
        resetPaletteOffsets();
        break;
    default:
        qWarning("Unhandled tool button");
        break;
    }
}

void AnimationEditorWidget::resetPaletteOffsets()
{
    if (!_animation || !_tiles)
        return;
    // Each write below emits signals whose receivers may delete the block, a frame or the tile
    // set, so guarded pointers are tested again at each step.
    const QPointer<TileAnimation> block = _animation;
    // A copy: receivers of the frame signals may change the frame list.
    const QList<QPointer<AnimationFrame>> frames = block->frames();
    for (const QPointer<AnimationFrame>& frame : frames) {
        for (int y = 0; frame && block && y < block->height(); ++y) {
            for (int x = 0; frame && block && x < block->width(); ++x) {
                if (!_tiles)
                    continue;
                AnimationFrame::Cell cell = frame->cell(y, x);
                const int number = frame->numberAt(y, x);
                // A cell whose number is not in the tile set has no default to take and keeps its
                // offset.
                if (number < 0 || number >= _tiles->tileCount())
                    continue;
                // Covers all frames, not just the one shown: a cell showing a tile with palette
                // offset 3 gets offset 3, whatever was set by hand.
                cell.offset = _tiles->tile(number)->paletteOffset();
                frame->writeCell(y, x, cell);
            }
        }
        if (!block)
            return;
    }
}

} // namespace BlockEditor
