#include "editors/canvas/drawimageinrect.h"

#include <QRectF>

void drawImageInRect(QPainter& painter, const QRect& target, const QImage& image)
{
    painter.drawImage(QRectF(target.left(), target.top(), target.width(), target.height()), image,
                      QRectF(0, 0, image.width(), image.height()));
}
