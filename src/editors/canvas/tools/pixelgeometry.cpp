#include "editors/canvas/tools/pixelgeometry.h"

#include <QtAlgorithms>
#include <QtGlobal>

#include <cstdlib>
#include <cstring>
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

// Eight bytes of a row as one word, and the word of eight copies of a byte.
quint64 wordAt(const uchar* bytes)
{
    quint64 word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

constexpr quint64 everyByte(uchar value)
{
    return quint64(value) * 0x0101010101010101ull;
}

// The place of the first byte that is not zero in a word read from memory.
int firstSetByte(quint64 word)
{
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        return qCountTrailingZeroBits(word) / 8;
    else
        return qCountLeadingZeroBits(word) / 8;
}

int lastSetByte(quint64 word)
{
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        return 7 - int(qCountLeadingZeroBits(word)) / 8;
    else
        return 7 - int(qCountTrailingZeroBits(word)) / 8;
}

// The first x in [from, to) whose byte is not value; to when there is none.
// Eight bytes a step, as long runs of one index are what fills meet most.
int firstOther(const uchar* row, int from, int to, uchar value)
{
    const quint64 all = everyByte(value);
    int x = from;
    for (; x + 8 <= to; x += 8) {
        const quint64 differing = wordAt(row + x) ^ all;
        if (differing)
            return x + firstSetByte(differing);
    }
    while (x < to && row[x] == value)
        ++x;
    return x;
}

// The last x in [to, from] whose byte is not value, stepping back from
// from; to - 1 when there is none.
int lastOther(const uchar* row, int from, int to, uchar value)
{
    const quint64 all = everyByte(value);
    int x = from;
    for (; x - 7 >= to; x -= 8) {
        const quint64 differing = wordAt(row + x - 7) ^ all;
        if (differing)
            return x - 7 + lastSetByte(differing);
    }
    while (x >= to && row[x] == value)
        --x;
    return x;
}

// The first x in [from, to) whose byte is value; to when there is none.
int firstEqual(const uchar* row, int from, int to, uchar value)
{
    if (from >= to)
        return to;
    const void* found = std::memchr(row + from, value, size_t(to - from));
    return found ? int(static_cast<const uchar*>(found) - row) : to;
}

// One span at a time: a seed grows left and right along its row, is filled
// there, and plants one seed per run of the target in the rows above and
// below. Each pixel is read a bounded number of times and written once; the
// reads go a word at a time.
void scanlineFill(QImage& image, const QPoint& start, uchar target, uchar index)
{
    const int width = image.width();
    const int height = image.height();
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    QList<QPoint> seeds { start };
    while (!seeds.isEmpty()) {
        const QPoint seed = seeds.takeLast();
        uchar* row = bits + seed.y() * stride;
        if (row[seed.x()] != target)
            continue;
        const int left = lastOther(row, seed.x(), 0, target) + 1;
        const int right = firstOther(row, seed.x(), width, target) - 1;
        std::memset(row + left, index, size_t(right - left + 1));
        for (const int y : { seed.y() - 1, seed.y() + 1 }) {
            if (y < 0 || y >= height)
                continue;
            const uchar* next = bits + y * stride;
            for (int x = firstEqual(next, left, right + 1, target); x <= right;
                 x = firstEqual(next, firstOther(next, x, right + 1, target), right + 1, target))
                seeds.append(QPoint(x, y));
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
