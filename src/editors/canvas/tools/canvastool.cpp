/*
 * Gives tools do-nothing default handlers and access to the canvas's own state. The accessors that
 * return references let a tool write straight into the canvas, while the buttons and the requested
 * ink and paper come back as copies.
 */
#include "editors/canvas/tools/canvastool.h"

#include "editors/canvas/canvas.h"

CanvasTool::CanvasTool(Canvas* canvas)
    : _canvas(canvas)
{ }

CanvasTool::~CanvasTool() = default;

void CanvasTool::activate() { }

void CanvasTool::mousePress(QMouseEvent*) { }

bool CanvasTool::mouseMove(QMouseEvent*)
{
    // Asks for a repaint by default, so an overlay that follows the pointer, such as the paste
    // tool's, keeps up.
    return true;
}

void CanvasTool::drawPreview(Layer2Image&) { }

void CanvasTool::paintOverlay(CanvasPaintContext&) { }

Layer2Image& CanvasTool::layer()
{
    return _canvas->_layer;
}

QPoint& CanvasTool::start()
{
    return _canvas->_start;
}

QPoint& CanvasTool::current()
{
    return _canvas->_current;
}

QPoint& CanvasTool::hover()
{
    return _canvas->_hover;
}

QPoint& CanvasTool::origin()
{
    return _canvas->_origin;
}

Qt::MouseButtons CanvasTool::buttons() const
{
    return _canvas->_buttons;
}

QImage& CanvasTool::snapshot()
{
    return _canvas->_snapshot;
}

QRubberBand& CanvasTool::rubberBand()
{
    return *_canvas->_rubberBand;
}

QMenu& CanvasTool::contextMenu()
{
    return _canvas->_contextMenu;
}

int CanvasTool::requestedInk() const
{
    return _canvas->_requestedInk;
}

int CanvasTool::requestedPaper() const
{
    return _canvas->_requestedPaper;
}
