#include "editors/canvas/drawimageinrect.h"

#include <QRectF>

void drawImageInRect(QPainter& painter, const QRect& target, const QImage& image)
{
    // QPainter cannot draw an indexed image without colours: nothing is drawn.
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() == 0)
        return;
    painter.drawImage(QRectF(target.left(), target.top(), target.width(), target.height()), image,
                      QRectF(0, 0, image.width(), image.height()));
}
