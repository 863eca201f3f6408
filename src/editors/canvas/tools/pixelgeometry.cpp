#include "editors/canvas/tools/pixelgeometry.h"

#include <QtGlobal>

#include <cstdlib>
#include <limits>
#include <utility>

namespace PixelGeometry {

QList<QPoint> linePoints(const QPoint& from, const QPoint& to)
{
    const bool steep = std::abs(to.y() - from.y()) > std::abs(to.x() - from.x());
    int a0 = steep ? from.y() : from.x();
    int b0 = steep ? from.x() : from.y();
    int a1 = steep ? to.y() : to.x();
    int b1 = steep ? to.x() : to.y();
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const int step = b0 < b1 ? 1 : -1;
    const float da = float(a1) - float(a0);
    const float db = qAbs(float(b1) - float(b0));
    float err = da * 0.5f;
    QList<QPoint> points;
    points.reserve(a1 - a0 + 1);
    int b = b0;
    for (int a = a0; a <= a1; ++a) {
        points.append(steep ? QPoint(b, a) : QPoint(a, b));
        err -= db;
        if (err < 0) {
            err += da;
            b += step;
        }
    }
    return points;
}

QList<QPoint> ellipsePoints(const QRect& bounds)
{
    qint64 left = bounds.left();
    qint64 right = bounds.right();
    const qint64 a = right - left;
    const qint64 b = qint64(bounds.bottom()) - bounds.top();
    const qint64 b1 = b & 1;
    qint64 dx = 4 * (1 - a) * b * b;
    qint64 dy = 4 * (b1 + 1) * a * a;
    qint64 err = dx + dy + b1 * a * a;
    qint64 y0 = bounds.top() + (b + 1) / 2;
    qint64 y1 = y0 - b1;
    const qint64 a8 = 8 * a * a;
    const qint64 b8 = 8 * b * b;
    QList<QPoint> points;
    auto plot = [&points](qint64 x, qint64 y) {
        points.append(QPoint(int(x), int(y)));
    };
    do {
        plot(right, y0);
        plot(left, y0);
        plot(left, y1);
        plot(right, y1);
        const qint64 e2 = 2 * err;
        if (e2 <= dy) {
            ++y0;
            --y1;
            dy += a8;
            err += dy;
        }
        if (e2 >= dx || 2 * err > dy) {
            ++left;
            --right;
            dx += b8;
            err += dx;
        }
    } while (left <= right);
    // The tips of flat ellipses: the rows the loop above left out.
    while (y0 - y1 <= b) {
        plot(left - 1, y0);
        plot(right + 1, y0);
        plot(left - 1, y1);
        plot(right + 1, y1);
        ++y0;
        --y1;
    }
    return points;
}

namespace {

// One span at a time: a seed grows left and right along its row, is filled
// there, and plants one seed per run of the target in the rows above and
// below. Each pixel is read a bounded number of times and written once.
void scanlineFill(QImage& image, const QPoint& start, uchar target, uchar index)
{
    const int width = image.width();
    const int height = image.height();
    QList<QPoint> seeds { start };
    while (!seeds.isEmpty()) {
        const QPoint seed = seeds.takeLast();
        uchar* row = image.scanLine(seed.y());
        if (row[seed.x()] != target)
            continue;
        int left = seed.x();
        while (left > 0 && row[left - 1] == target)
            --left;
        int right = seed.x();
        while (right + 1 < width && row[right + 1] == target)
            ++right;
        for (int x = left; x <= right; ++x)
            row[x] = index;
        for (const int y : { seed.y() - 1, seed.y() + 1 }) {
            if (y < 0 || y >= height)
                continue;
            const uchar* next = image.constScanLine(y);
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool match = next[x] == target;
                if (match && !inRun)
                    seeds.append(QPoint(x, y));
                inRun = match;
            }
        }
    }
}

// Any other indexed format, through QImage's own pixel access.
void genericFill(QImage& image, const QPoint& start, uint target, uint index)
{
    QList<QPoint> stack { start };
    while (!stack.isEmpty()) {
        const QPoint p = stack.takeLast();
        if (uint(image.pixelIndex(p)) != target)
            continue;
        image.setPixel(p, index);
        for (const QPoint& n : { QPoint(p.x() + 1, p.y()), QPoint(p.x() - 1, p.y()), QPoint(p.x(), p.y() + 1),
                                 QPoint(p.x(), p.y() - 1) }) {
            if (image.rect().contains(n) && uint(image.pixelIndex(n)) == target)
                stack.append(n);
        }
    }
}

} // namespace

bool floodFill(QImage& image, const QPoint& start, uint index)
{
    if (!image.rect().contains(start) || image.colorCount() == 0)
        return false;
    if (index >= uint(image.colorCount()))
        return false;
    const uint target = uint(image.pixelIndex(start));
    if (target == index)
        return false;
    if (image.format() == QImage::Format_Indexed8)
        scanlineFill(image, start, uchar(target), uchar(index));
    else
        genericFill(image, start, target, index);
    return true;
}

QRect span(const QPoint& a, const QPoint& b)
{
    return QRect(QPoint(qMin(a.x(), b.x()), qMin(a.y(), b.y())),
                 QPoint(qMax(a.x(), b.x()), qMax(a.y(), b.y())));
}

QList<QPair<QPoint, QPoint>> outline(const QRect& rect)
{
    return { { rect.topLeft(), rect.topRight() },
             { rect.bottomLeft(), rect.bottomRight() },
             { rect.topLeft(), rect.bottomLeft() },
             { rect.topRight(), rect.bottomRight() } };
}

QRect filledArea(const QRect& rect)
{
    return rect & QRect(0, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
}

QPoint pasteTopLeft(const QPoint& hover, const QSize& size)
{
    return QPoint(hover.x() - size.width() / 2, hover.y() - size.height() / 2);
}

} // namespace PixelGeometry
