/*
 * Turns a picture into a sprite in two stages: painting onto a 16x16 square does the cropping and
 * padding, then NxImage converts the colours to the palette.
 */
#include "editors/sprite/spritepicture.h"

#include "model/nximage.h"
#include "model/palette.h"

#include <QPainter>

namespace SpritePicture {

QImage fromPicture(const QImage& picture, QPointer<Palette> palette)
{
    if (picture.isNull())
        return QImage();
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(QColor(Qt::black));
    {
        // The inner scope ends the painter before the square is read.
        QPainter painter(&square);
        painter.drawImage(QPoint(0, 0), picture.convertToFormat(QImage::Format_ARGB32));
    }
    NxImage next;
    next.setImage(square);
    return next.remap(palette);
}

} // namespace SpritePicture
