#include "editors/canvas/tools/drawcanvastool.h"

#include "editors/canvas/canvas.h"

#include <QCoreApplication>

void DrawCanvasTool::activate()
{
    _canvas->setCursor(Qt::CrossCursor);
}

void DrawCanvasTool::paintHover()
{
    if (buttons().testFlag(Qt::LeftButton))
        layer().plot(hover().x(), hover().y(), uint(layer().ink()));
    else if (buttons().testFlag(Qt::RightButton))
        layer().plot(hover().x(), hover().y(), uint(layer().paper()));
}

void DrawCanvasTool::mousePress(QMouseEvent*)
{
    snapshot() = layer().image().copy();
    paintHover();
    _canvas->update();
}

bool DrawCanvasTool::mouseMove(QMouseEvent*)
{
    paintHover();
    return true;
}

void DrawCanvasTool::mouseRelease(QMouseEvent*)
{
    emit _canvas->imageChanged();
    _canvas->commitEdit(QCoreApplication::translate("Undo Commands", "Draw"), PixelEditCommand::NoMerge);
}
