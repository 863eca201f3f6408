#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

// Draws the whole image stretched into target, with no conversion flags. The
// pixel canvas and the map grid both paint through it. An indexed image
// without colours draws nothing.
void drawImageInRect(QPainter& painter, const QRect& target, const QImage& image);
