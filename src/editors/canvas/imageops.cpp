/*
 * Edits and compares images in place, working on raw scan lines. wrap shifts by one row or column
 * and brings the lost edge back on the other side. Column shifts, fillRect and paste treat a byte
 * as a pixel, so they leave images that are not Indexed8 untouched. fillRect and paste also clip
 * to the image and write only indices within its colour table.
 */
#include "editors/canvas/imageops.h"

#include <algorithm>
#include <cstring>

namespace ImageOps {

namespace {

// Moves whole lines, so it works for any pixel format. Rows A B C become B C A when up is true,
// else C A B.
void rotateRows(QImage& image, bool up)
{
    const int height = image.height();
    if (height < 2)
        return;
    const qsizetype bytes = image.bytesPerLine();
    // The edge row is copied out first, because the loop overwrites it.
    QByteArray saved(reinterpret_cast<const char*>(image.constScanLine(up ? 0 : height - 1)), bytes);
    if (up) {
        for (int y = 0; y < height - 1; ++y)
            std::memcpy(image.scanLine(y), image.constScanLine(y + 1), size_t(bytes));
    } else {
        // Runs from the bottom up so that each row is read before it is overwritten.
        for (int y = height - 1; y > 0; --y)
            std::memcpy(image.scanLine(y), image.constScanLine(y - 1), size_t(bytes));
    }
    std::memcpy(image.scanLine(up ? height - 1 : 0), saved.constData(), size_t(bytes));
}

void rotateColumns(QImage& image, bool left)
{
    const int width = image.width();
    if (width < 2 || image.format() != QImage::Format_Indexed8)
        return;
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        if (left)
            std::rotate(row, row + 1, row + width);
        else
            std::rotate(row, row + width - 1, row + width);
    }
}

} // namespace

void wrap(QImage& image, Wrap direction)
{
    switch (direction) {
    case Wrap::Up:
        rotateRows(image, true);
        break;
    case Wrap::Down:
        rotateRows(image, false);
        break;
    case Wrap::Left:
        rotateColumns(image, true);
        break;
    case Wrap::Right:
        rotateColumns(image, false);
        break;
    }
}

void fillRect(QImage& image, const QRect& rect, uint index)
{
    const QRect inside = rect & image.rect();
    if (inside.isEmpty() || image.format() != QImage::Format_Indexed8 || index >= uint(image.colorCount()))
        return;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        uchar* row = image.scanLine(y);
        // right() is the last column inside, so the end is one past it.
        std::fill(row + inside.left(), row + inside.right() + 1, uchar(index));
    }
}

// Copies source over target, skipping indices the target has no colour for; those target pixels
// stay.
void paste(QImage& target, const QImage& source, const QPoint& topLeft)
{
    if (target.format() != QImage::Format_Indexed8 || source.format() != QImage::Format_Indexed8)
        return;
    const QRect placed = QRect(topLeft, source.size()) & target.rect();
    const int colours = target.colorCount();
    for (int y = placed.top(); y <= placed.bottom(); ++y) {
        // With topLeft.x at -2, placed.left() is 0 and reading starts at source column 2.
        const uchar* from = source.constScanLine(y - topLeft.y()) + (placed.left() - topLeft.x());
        uchar* to = target.scanLine(y) + placed.left();
        for (int x = 0; x < placed.width(); ++x)
            if (from[x] < colours)
                to[x] = from[x];
    }
}

bool identical(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format() || a.colorTable() != b.colorTable())
        return false;
    // Counts only the bytes that hold pixels, rounded up, so the padding at the end of a scan line
    // cannot make equal images differ.
    const size_t bytes = size_t((qint64(a.width()) * a.depth() + 7) / 8);
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), bytes) != 0)
            return false;
    return true;
}

} // namespace ImageOps
