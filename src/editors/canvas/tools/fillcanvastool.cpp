/*
 * Fills on release from the hovered pixel, after taking a snapshot of the unfilled image.
 */
#include "editors/canvas/tools/fillcanvastool.h"

#include "editors/canvas/canvas.h"

#include <QCoreApplication>
#include <QCursor>
#include <QPixmap>

void FillCanvasTool::activate()
{
    _canvas->setCursor(QCursor(QPixmap(":/FillCursor"), 29, 26));
}

void FillCanvasTool::mouseRelease(QMouseEvent*)
{
    snapshot() = layer().image().copy();
    if (buttons().testFlag(Qt::LeftButton))
        layer().floodFill(hover(), uint(requestedInk()));
    // With both buttons held this starts from the result of the first fill, so the paper replaces
    // the ink there.
    if (buttons().testFlag(Qt::RightButton))
        layer().floodFill(hover(), uint(requestedPaper()));
    _canvas->update();
    emit _canvas->imageChanged();
    _canvas->commitEdit(QCoreApplication::translate("Undo Commands", "Fill"), PixelEditCommand::NoMerge);
}
