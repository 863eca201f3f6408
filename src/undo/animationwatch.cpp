/*
 * Funnels four change signals of one animation into a single callback, which is not told which
 * signal fired.
 */
#include "undo/animationwatch.h"

#include "model/animation.h"

#include <QMetaMethod>

#include <utility>

AnimationWatch::AnimationWatch(Animation* animation, std::function<void()> changed, QObject* parent)
    : QObject(parent)
    , _changed(std::move(changed))
{
    // The slot is found by its text signature, so renaming it still compiles but makes every
    // connect below fail at run time.
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("animationChanged()"));
    for (const QMetaMethod& signal :
         { QMetaMethod::fromSignal(&Animation::frameChanged), QMetaMethod::fromSignal(&Animation::sizeChanged),
           QMetaMethod::fromSignal(&Animation::delayChanged), QMetaMethod::fromSignal(&Animation::contentChanged) })
        connect(animation, signal, this, slot);
}

void AnimationWatch::animationChanged()
{
    // Calling an empty std::function would throw.
    if (_changed)
        _changed();
}
