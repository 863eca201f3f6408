/*
 * Searches a list of guarded pointers for placements by exact area.
 */
#include "model/animatedblocks.h"

namespace {

bool sameArea(const QPointer<AnimationProperties>& placement, const QRect& area)
{
    // A placement whose object is gone reads as null and matches no area, so find passes over it
    // and remove leaves its entry in the list.
    return placement && placement->area() == area;
}

} // namespace

AnimatedBlocks::AnimatedBlocks(QObject* parent)
    : QObject(parent)
{ }

AnimatedBlocks::~AnimatedBlocks() = default;

QPointer<AnimationProperties> AnimatedBlocks::find(const QRect& area) const
{
    for (const QPointer<AnimationProperties>& placement : _animations) {
        if (sameArea(placement, area))
            return placement;
    }
    return nullptr;
}

void AnimatedBlocks::remove(const QRect& area)
{
    if (_animations.removeIf(
            [&](const QPointer<AnimationProperties>& placement) { return sameArea(placement, area); })
        > 0)
        emit removed();
}
