/*
 * Converts between widget points and image pixels for a zoomed, scrolled image. layout settles the
 * area and offset, and the other functions take both back through a View. Bands are snapped to the
 * pixel grid in widget coordinates first, then divided down to image pixels. No state is kept, and
 * zoom and pixelHeight must not be zero, as they are divisors.
 */
#include "editors/canvas/canvasgeometry.h"

#include <QtGlobal>

namespace CanvasGeometry {

namespace {

struct Axis
{
    int extent; // area extent along the axis
    int offset; // scroll offset
    int maximum; // emitted largest offset
};

// With widget 100, 32 image pixels and step 16, whole is 96, six pixels show and maximum is 26.
// With widget 600 the image fits and maximum is 32 - 37 = -5, so the offset is 0.
Axis layoutAxis(int widget, int imagePixels, int step, int offset)
{
    const int whole = widget - widget % step;
    const int imageExtent = imagePixels * step;
    const int maximum = imagePixels - whole / step;
    if (imageExtent <= whole)
        return { imageExtent, 0, maximum };
    // Here the image exceeds whole, so maximum is at least 1 and the bounds are in order.
    return { whole, qBound(0, offset, maximum), maximum };
}

} // namespace

Layout layout(const QSize& widget, const View& view)
{
    const Axis x = layoutAxis(widget.width(), view.image.width(), view.zoom, view.scroll.x());
    const Axis y = layoutAxis(widget.height(), view.image.height(), view.pixelHeight, view.scroll.y());
    // Centres the area: an extent of 96 in a widget of 100 starts at 2.
    const QPoint topLeft((widget.width() - x.extent) / 2, (widget.height() - y.extent) / 2);
    return { QRect(topLeft, QSize(x.extent, y.extent)), QPoint(x.offset, y.offset), x.maximum, y.maximum };
}

QPoint maximumScroll(const View& view)
{
    return QPoint(view.image.width() - view.area.width() / view.zoom,
                  view.image.height() - view.area.height() / view.pixelHeight);
}

QPoint clampScroll(const QPoint& scroll, const View& view)
{
    const QPoint most = maximumScroll(view);
    return QPoint(scroll.x() < 0 ? 0 : qMin(scroll.x(), most.x()),
                  scroll.y() < 0 ? 0 : qMin(scroll.y(), most.y()));
}

QPoint pixelAt(const QPoint& point, const View& view)
{
    // With area left 2, zoom 16 and scroll 5, x = 50 gives 48 / 16 + 5 = 8. The result is not
    // limited to the image.
    return QPoint((point.x() - view.area.left()) / view.zoom + view.scroll.x(),
                  (point.y() - view.area.top()) / view.pixelHeight + view.scroll.y());
}

QPoint snap(const QPoint& point, const View& view)
{
    const int dx = point.x() - view.area.left();
    const int dy = point.y() - view.area.top();
    // The remainder keeps the sign of dx: at zoom 16, 37 snaps to 32 and -5 to 0.
    return QPoint(dx - dx % view.zoom + view.area.left(), dy - dy % view.pixelHeight + view.area.top());
}

QRect bandRect(const QPoint& from, const QPoint& to, const View& view)
{
    const QPoint a = snap(from, view);
    const QPoint b = snap(to, view);
    // Taking minimum and maximum per axis lets the drag run in any direction.
    const QPoint topLeft(qMax(qMin(a.x(), b.x()), view.area.left()),
                         qMax(qMin(a.y(), b.y()), view.area.top()));
    const QPoint bottomRight(qMin(qMax(a.x(), b.x()), view.area.right()),
                             qMin(qMax(a.y(), b.y()), view.area.bottom()));
    return QRect(topLeft, bottomRight);
}

QRect selectedRect(const QRect& band, const View& view)
{
    const QRect rect((band.left() - view.area.left()) / view.zoom + view.scroll.x(),
                     (band.top() - view.area.top()) / view.pixelHeight + view.scroll.y(),
                     band.width() / view.zoom, band.height() / view.pixelHeight);
    // At zoom 16 a band from 0 to 32 is 33 wide, as QRect includes both corners, and 33 / 16
    // covers two pixels.
    return rect & QRect(QPoint(0, 0), view.image);
}

int zoomedIn(int zoom)
{
    return qMin(zoom + ZoomStep, MaximumZoom);
}

int zoomedOut(int zoom)
{
    // From 2 this stops at 1 rather than 0; zooming in again then gives 3.
    return qMax(zoom - ZoomStep, MinimumZoom);
}

} // namespace CanvasGeometry
