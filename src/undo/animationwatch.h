#pragma once

#include <QObject>

#include <functional>

class Animation;

// What the edit recorder hears one animation's change signals through: a
// plain slot, connected by its meta method, that calls what the recorder
// gave it. A signal reaching a slot so costs no counting of references to a
// functor, as a signal reaching a lambda does; every undo and redo of a
// tile move announces each block it renumbered.
class AnimationWatch : public QObject
{
    Q_OBJECT

public:
    // Connects the animation's frameChanged, sizeChanged, delayChanged and
    // contentChanged to `changed`. Disconnected when either is destroyed.
    AnimationWatch(Animation* animation, std::function<void()> changed, QObject* parent);

public slots:
    void animationChanged();

private:
    std::function<void()> _changed;
};
