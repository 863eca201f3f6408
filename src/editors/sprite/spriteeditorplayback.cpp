// The media and frame buttons and the playback timer of the sprite editor.
#include "editors/sprite/spriteeditorview.h"

namespace SpriteEditor {

void View::animButtonClicked(AnimationControlWidget::Action action, bool checked)
{
    Animation* animation = _frameEditor->animation();
    if (!animation)
        return;
    const int current = _frameEditor->currentFrameIndex();
    switch (action) {
    case AnimationControlWidget::GotoFirst:
        _frameEditor->setCurrentFrame(0);
        break;
    case AnimationControlWidget::Previous:
        _frameEditor->setCurrentFrame(current - 1);
        break;
    case AnimationControlWidget::Play:
        _timer.start();
        break;
    case AnimationControlWidget::Pause:
        if (checked)
            _timer.stop();
        else
            _timer.start();
        break;
    case AnimationControlWidget::Stop:
        _timer.stop();
        break;
    case AnimationControlWidget::Next:
        _frameEditor->setCurrentFrame(current + 1);
        break;
    case AnimationControlWidget::GotoLast:
        _frameEditor->setCurrentFrame(animation->frameCount() - 1);
        break;
    case AnimationControlWidget::AddFrame:
        animation->appendFrame();
        _frameEditor->setCurrentFrame(animation->frameCount() - 1);
        _controls->setFrameCounter(animation->frameCount(), animation->frameCount());
        break;
    case AnimationControlWidget::DeleteFrame:
        animation->deleteFrame(current);
        _frameEditor->setCurrentFrame(qMax(0, current - 1));
        _controls->setFrameCounter(_frameEditor->currentFrameIndex() + 1, animation->frameCount());
        break;
    case AnimationControlWidget::Loop:
    case AnimationControlWidget::PingPong:
        break;
    }
}

void View::animate()
{
    Animation* animation = _frameEditor->animation();
    if (!animation) {
        _timer.stop();
        return;
    }
    const int count = animation->frameCount();
    _controls->setFrameCounter(_frame + 1, count);
    _frameEditor->setCurrentFrame(_frame);
    _frame = _frame + 1 < count ? _frame + 1 : 0;
}

void View::setAnimationDelay(int delay)
{
    _timer.setInterval(intervalFor(delay));
}

} // namespace SpriteEditor
