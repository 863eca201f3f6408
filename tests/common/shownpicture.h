#pragma once

#include <QImage>
#include <QRect>

class QWidget;

// What the screen shows of a widget, as opposed to QWidget::grab, which paints
// the widget afresh: a view that was never told to repaint still shows its old
// picture here.
namespace ShownPicture {

// The rectangle of the widget (widget coordinates) as its window's backing
// store holds it, in RGB32.
QImage of(QWidget* widget, const QRect& rect);

// The widget's rectangle as QWidget::grab paints it, in RGB32.
QImage painted(QWidget* widget, const QRect& rect);

// Waits, up to the hang deadline, until the screen shows the picture there;
// returns what it shows at the end.
QImage awaited(QWidget* widget, const QRect& rect, const QImage& expected);

} // namespace ShownPicture
