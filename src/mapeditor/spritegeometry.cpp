/*
 * Converts widget points to map pixels, snaps them and tests them against the map's size, all in
 * integers.
 */
#include "mapeditor/spritegeometry.h"

#include "mapeditor/gridmetrics.h"

namespace MapEditor {

QPoint mapPixelAt(const GridMetrics& metrics, const QPoint& widget)
{
    constexpr int Pixels = GridMetrics::MapPixelsPerCell;
    const QPoint offset = widget - metrics.mapRect.topLeft();
    // Multiplying before dividing keeps the position inside the cell: at cell size 24, offset 30
    // gives 30 * 8 / 24 = 10. The scroll position counts cells.
    return QPoint(offset.x() * Pixels / metrics.cellSize, offset.y() * Pixels / metrics.cellSize)
        + metrics.scrollPosition * Pixels;
}

QPoint snappedMapPixel(const QPoint& pixel, int snap)
{
    if (snap <= 1)
        return pixel;
    const int step = GridMetrics::MapPixelsPerCell * snap;
    // With snap 2 the step is 16, so 37 becomes 32.
    return QPoint(pixel.x() - pixel.x() % step, pixel.y() - pixel.y() % step);
}

bool insideMapPixels(const QPoint& pixel, const QSize& cells)
{
    constexpr int Pixels = GridMetrics::MapPixelsPerCell;
    return pixel.x() >= 0 && pixel.y() >= 0 && pixel.x() < cells.width() * Pixels
        && pixel.y() < cells.height() * Pixels;
}

} // namespace MapEditor
