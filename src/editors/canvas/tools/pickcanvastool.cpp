/*
 * Reads the index under the pointer on release and makes it the ink or the paper, leaving the
 * image unchanged.
 */
#include "editors/canvas/tools/pickcanvastool.h"

#include "editors/canvas/canvas.h"

#include <QCursor>
#include <QPixmap>

void PickCanvasTool::activate()
{
    _canvas->setCursor(QCursor(QPixmap(":/PickerCursor"), 5, 28));
}

void PickCanvasTool::mouseRelease(QMouseEvent*)
{
    const QImage& image = layer().image();
    if (!image.rect().contains(hover()))
        return;
    const int index = image.pixelIndex(hover());
    if (buttons().testFlag(Qt::LeftButton)) {
        _canvas->setInk(index);
        // Sent after setInk, and carries the canvas's requested ink rather than the index just
        // read.
        emit _canvas->foregroundPicked(_canvas->requestedInk());
    } else if (buttons().testFlag(Qt::RightButton)) {
        _canvas->setPaper(index);
        emit _canvas->backgroundPicked(_canvas->requestedPaper());
    }
}
