#include "common/shownpicture.h"

#include "common/hangdeadline.h"

#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace ShownPicture {

QImage of(QWidget* widget, const QRect& rect)
{
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, rect.topLeft());
    return top->screen()
        ->grabWindow(top->winId(), at.x(), at.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage painted(QWidget* widget, const QRect& rect)
{
    return widget->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage awaited(QWidget* widget, const QRect& rect, const QImage& expected)
{
    // Repaints come from the event loop; only a view that is never repainted
    // reaches the deadline. The caller compares what showed last.
    QImage shown;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            shown = of(widget, rect);
            return shown == expected;
        },
        HangDeadline::Milliseconds));
    return shown;
}

} // namespace ShownPicture
