// Canvas: mouse routing to the current tool, wheel and key scrolling.
#include "editors/canvas/canvas.h"

#include "editors/canvas/tools/canvastool.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

QPoint Canvas::pixelAt(const QPointF& position) const
{
    return CanvasGeometry::pixelAt(position.toPoint(), view());
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    _buttons = event->buttons();
    // The wheel and the arrow keys scroll the image under a pointer that
    // stays put, so the pixel seen at the last move may no longer be the one
    // under it; the tools act on the hover pixel.
    _start = _current = _hover = pixelAt(event->position());
    _currentTool->mousePress(event);
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pixel = pixelAt(event->position());
    if (pixel == _hover)
        return;
    _hover = _current = pixel;
    if (_currentTool->mouseMove(event))
        repaint();
}

void Canvas::mouseReleaseEvent(QMouseEvent* event)
{
    _current = _hover = pixelAt(event->position());
    // A drag abandoned when the image was replaced has nothing to finish.
    if (_buttons == Qt::NoButton)
        return;
    _currentTool->mouseRelease(event);
    _buttons = Qt::NoButton;
}

void Canvas::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    _hover = QPoint(-1, -1);
    _origin = QPoint(-1, -1);
}

void Canvas::wheelEvent(QWheelEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (!_area.contains(p)) {
        event->ignore();
        return;
    }
    const QPoint angle = event->angleDelta();
    const QPoint d((angle.x() > 0) - (angle.x() < 0), (angle.y() > 0) - (angle.y() < 0));
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier)) {
        setZoomLevel(angle.y() > 0 ? CanvasGeometry::zoomedIn(_zoom) : CanvasGeometry::zoomedOut(_zoom));
    } else {
        scrollBy(d * 2);
    }
    event->accept();
}

bool Canvas::scrollByKey(QKeyEvent* event)
{
    if (event->modifiers() != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Left:
        scrollBy(QPoint(1, 0));
        break;
    case Qt::Key_Up:
        scrollBy(QPoint(0, 1));
        break;
    case Qt::Key_Right:
        scrollBy(QPoint(-1, 0));
        break;
    case Qt::Key_Down:
        scrollBy(QPoint(0, -1));
        break;
    default:
        break;
    }
    return false;
}
