#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The geometry of the zoomed canvas as pure functions: where the image is
// drawn, how far it scrolls, which pixel lies under a point and which pixels
// a rubber band covers.
namespace CanvasGeometry {

// What a layout or a mapping needs to know of the canvas.
struct View
{
    QSize image;
    QRect area; // widget rectangle the visible image pixels fill
    QPoint scroll; // image pixel at the area's top-left corner
    int zoom = 16; // widget pixels per image column
    int pixelHeight = 16; // widget pixels per image row
};

struct Layout
{
    QRect area;
    QPoint scroll;
    int horizontal = 0; // largest useful horizontal offset; below 1: no scrolling
    int vertical = 0;
};

// Lays the image out in a widget of the given size, axis by axis: an axis
// whose image extent fits gets that extent and offset 0; the other gets the
// widget extent rounded down to whole image pixels, its offset clamped.
Layout layout(const QSize& widget, const View& view);

// Largest scroll offset along each axis with the current area.
QPoint maximumScroll(const View& view);

// The offset clamped to 0 .. maximumScroll.
QPoint clampScroll(const QPoint& scroll, const View& view);

// The image pixel under a widget point (truncating towards zero, so points
// less than one pixel left of or above the area map to the first one).
QPoint pixelAt(const QPoint& point, const View& view);

// A widget point snapped towards the area's top-left to the pixel grid.
QPoint snap(const QPoint& point, const View& view);

// The band between two widget points, snapped and kept inside the area.
QRect bandRect(const QPoint& from, const QPoint& to, const View& view);

// The image pixels a band covers, within the image.
QRect selectedRect(const QRect& band, const View& view);

constexpr int MinimumZoom = 1;
constexpr int MaximumZoom = 64;
constexpr int ZoomStep = 2;
int zoomedIn(int zoom);
int zoomedOut(int zoom);

} // namespace CanvasGeometry
