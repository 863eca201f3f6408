#pragma once

#include <QPoint>
#include <QSize>

namespace MapEditor {

struct GridMetrics;

// Placed sprites sit on map pixels: 8 a cell, whatever the zoom.

// The map pixel under a widget point, by division truncating toward zero.
QPoint mapPixelAt(const GridMetrics& metrics, const QPoint& widget);

// A map pixel moved onto the grid of `snap` cells: each coordinate loses its
// remainder, so negative ones move toward zero. A snap of 1 or less keeps
// the point.
QPoint snappedMapPixel(const QPoint& pixel, int snap);

// Whether a map pixel lies on a map of the given size in cells.
bool insideMapPixels(const QPoint& pixel, const QSize& cells);

} // namespace MapEditor
