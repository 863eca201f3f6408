/*
 * Copies a placement's five values out to a plain State and back in, without a signal to announce
 * the change.
 */
#include "model/animationproperties.h"

AnimationProperties::AnimationProperties(QObject* parent)
    : QObject(parent)
{ }

AnimationProperties::~AnimationProperties() = default;

AnimationProperties::State AnimationProperties::state() const
{
    // Filled by position: the three ints would swap unnoticed if State's members were reordered.
    return State { _id, _area, _initialDelay, _repeatDelay, _startFrame };
}

void AnimationProperties::setState(const State& state)
{
    _id = state.id;
    _area = state.area;
    _initialDelay = state.initialDelay;
    _repeatDelay = state.repeatDelay;
    _startFrame = state.startFrame;
}
