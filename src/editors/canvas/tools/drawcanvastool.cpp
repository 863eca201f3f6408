/*
 * Draws straight into the canvas's layer during the drag. Press, move and release share
 * strokeToHover, which joins _last to the hovered pixel and then advances _last.
 */
#include "editors/canvas/tools/drawcanvastool.h"

#include "editors/canvas/canvas.h"

#include <QCoreApplication>

void DrawCanvasTool::activate()
{
    _canvas->setCursor(Qt::CrossCursor);
}

void DrawCanvasTool::strokeToHover()
{
    if (buttons().testFlag(Qt::LeftButton))
        layer().drawLine(_last, hover(), uint(layer().ink()));
    else if (buttons().testFlag(Qt::RightButton))
        layer().drawLine(_last, hover(), uint(layer().paper()));
    _last = hover();
}

void DrawCanvasTool::mousePress(QMouseEvent*)
{
    // Taken before the first pixel changes, so it holds the image as it was before the stroke.
    snapshot() = layer().image().copy();
    // Equal ends give a line of one pixel, so a click without a move still draws.
    _last = hover();
    strokeToHover();
    _canvas->update();
}

bool DrawCanvasTool::mouseMove(QMouseEvent*)
{
    strokeToHover();
    return true;
}

void DrawCanvasTool::mouseRelease(QMouseEvent*)
{
    // A release away from the last move still reaches the pixel under it.
    if (hover() != _last)
        strokeToHover();
    emit _canvas->imageChanged();
    _canvas->commitEdit(QCoreApplication::translate("Undo Commands", "Draw"), PixelEditCommand::NoMerge);
}
