#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>

// The rasterising geometry of the pixel tools, free of any widget: which
// pixels a line or an ellipse covers, and the flood fill over raw rows.
namespace PixelGeometry {

// The pixels of the line between two points, both ends included, in walking
// order; a float error term along the major axis, so a line and its reverse
// cover the same pixels.
QList<QPoint> linePoints(const QPoint& from, const QPoint& to);

// The outline of the ellipse inscribed in a normalised rectangle whose four
// edges are pixel coordinates (inclusive). Points may repeat; none lies
// outside the rectangle.
QList<QPoint> ellipsePoints(const QRect& bounds);

// Replaces the 4-connected area of the start pixel's index with index in an
// indexed image. Returns false, changing nothing, when start lies outside,
// index is the start pixel's own, or the colour table does not hold index.
bool floodFill(QImage& image, const QPoint& start, uint index);

// The rectangle spanned by two pixels, both included.
QRect span(const QPoint& a, const QPoint& b);

// The four sides of a rectangle outline as line ends: top, bottom, left,
// right.
QList<QPair<QPoint, QPoint>> outline(const QRect& rect);

// The pixels of a filled rectangle at non-negative coordinates.
QRect filledArea(const QRect& rect);

// Where a pasted image of the given size starts so that it is centred on the
// hovered pixel (integer halves, rounding the start up and left).
QPoint pasteTopLeft(const QPoint& hover, const QSize& size);

} // namespace PixelGeometry
