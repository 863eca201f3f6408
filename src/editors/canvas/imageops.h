#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

// Whole-image pixel edits of the canvas, on 8-bit indexed images, as pure
// functions: wrap-around moves, rectangle fills, pasting, and the equality an
// edit is judged by.
namespace ImageOps {

enum class Wrap { Up, Down, Left, Right };

// Moves every pixel by one; the row or column pushed out re-enters on the
// other side.
void wrap(QImage& image, Wrap direction);

// Sets every pixel of rect that lies inside the image to index (refused when
// the colour table lacks it).
void fillRect(QImage& image, const QRect& rect, uint index);

// Writes source's indices with its top-left at topLeft; pixels falling
// outside the target, and indices its colour table lacks, are skipped. Both
// images are 8-bit indexed.
void paste(QImage& target, const QImage& source, const QPoint& topLeft);

// Same size, format, colour table and pixel indices. QImage's own equality
// compares indexed images by the colours their indices show, which would
// hide a change between two entries of one colour.
bool identical(const QImage& a, const QImage& b);

} // namespace ImageOps
