#include "editors/canvas/tools/selectcanvastool.h"

#include "editors/canvas/canvas.h"

#include <QMenu>
#include <QMouseEvent>

void SelectCanvasTool::activate()
{
    _canvas->setCursor(Qt::ArrowCursor);
}

void SelectCanvasTool::mousePress(QMouseEvent* event)
{
    origin() = event->position().toPoint();
    if (buttons().testFlag(Qt::LeftButton))
        _canvas->setRubberBand(origin(), event->position().toPoint());
}

bool SelectCanvasTool::mouseMove(QMouseEvent* event)
{
    if (buttons().testFlag(Qt::LeftButton))
        _canvas->setRubberBand(origin(), event->position().toPoint());
    return false;
}

void SelectCanvasTool::mouseRelease(QMouseEvent* event)
{
    if (buttons().testFlag(Qt::RightButton))
        contextMenu().exec(_canvas->mapToGlobal(event->position().toPoint()));
    else
        origin() = QPoint(-1, -1);
}
