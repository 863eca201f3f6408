#pragma once

#include <QString>

#include <functional>

class QScrollBar;

// Where a scroll bar's handle lies on its track as the bar's style draws it,
// in pixels along the bar from the start of the track.
namespace ScrollHandle {

struct Span
{
    int track = 0; // the groove's length
    int start = 0; // the handle's first pixel, from the groove's start
    int length = 0;
    int minimum = 0; // the shortest handle the style draws
};

Span of(const QScrollBar* bar);

// Empty when the bar shows a view of `shown` of `whole` units (rows,
// columns, cells) whose first is `first`, as any scroll area's bar does: the
// handle is as long over the track as shown over whole (the style's shortest
// handle at least), and lies as far along the rest of the track as first
// along the rest of whole. Otherwise what differs; a pixel either way is
// rounding.
QString mismatch(const QScrollBar* bar, int first, int shown, int whole);

// Sets the bar to its end, its start and midway; empty when at each the
// handle matches the view (`first` reads the first unit shown then), and at
// the end the last units are in view. Otherwise what differs.
QString walk(QScrollBar* bar, const std::function<int()>& first, int shown, int whole);

} // namespace ScrollHandle
