#pragma once

#include <QImage>
#include <QPoint>
#include <Qt>

class Canvas;
class Layer2Image;
class QMenu;
class QMouseEvent;
class QPainter;
class QRubberBand;

// What a repaint hands to the current tool's overlay.
struct CanvasPaintContext
{
    QPainter& painter;
    Canvas* canvas;
    int pixelHeight;
};

// A pointer tool of the canvas. The canvas calls the current tool's press
// after storing the buttons and setting start and current; its move only when
// the pointer entered another pixel (a true result repaints at once); its
// release after setting current and before clearing the buttons; its preview
// on every repaint while start lies inside the image, with a copy of the
// image; its overlay at the end of every repaint.
class CanvasTool
{
public:
    explicit CanvasTool(Canvas* canvas);
    virtual ~CanvasTool();

    virtual void activate();
    virtual void mousePress(QMouseEvent* event);
    virtual bool mouseMove(QMouseEvent* event);
    virtual void mouseRelease(QMouseEvent* event) = 0;
    virtual void drawPreview(Layer2Image& layer);
    virtual void paintOverlay(CanvasPaintContext& context);

protected:
    // The canvas's drag state and parts, which tools read and write.
    Layer2Image& layer();
    QPoint& start();
    QPoint& current();
    QPoint& hover();
    QPoint& origin();
    Qt::MouseButtons buttons() const;
    QImage& snapshot();
    QRubberBand& rubberBand();
    QMenu& contextMenu();
    int requestedInk() const;
    int requestedPaper() const;

    Canvas* _canvas;
};
