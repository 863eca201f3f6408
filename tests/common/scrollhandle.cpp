/*
 * Measures a scroll bar's handle by asking the bar's own style for its rectangles, then compares
 * that with the handle a given view should produce. walk moves the bar, reads the view's first
 * unit after each move and hands it to mismatch, which measures through of. An empty string means
 * agreement; any other result is the failure text.
 */
#include "common/scrollhandle.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cstdlib>

namespace ScrollHandle {

Span of(const QScrollBar* bar)
{
    // The bar's own style option, field by field, as QScrollBar fills it.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    // A right-to-left layout mirrors a horizontal bar, so there it cancels an inverted appearance
    // when both are set. The layout direction has no effect on a vertical bar.
    option.upsideDown = bar->orientation() == Qt::Horizontal
        ? bar->invertedAppearance() != (bar->layoutDirection() == Qt::RightToLeft)
        : bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;

    QStyle* style = bar->style();
    const QRect groove
        = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
    const QRect handle
        = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const bool across = bar->orientation() == Qt::Horizontal;
    Span span;
    span.track = across ? groove.width() : groove.height();
    // Both rectangles are in the bar's coordinates, so taking off the groove's origin drops
    // whatever the style places before the track, such as an arrow button.
    span.start = across ? handle.left() - groove.left() : handle.top() - groove.top();
    span.length = across ? handle.width() : handle.height();
    span.minimum = style->pixelMetric(QStyle::PM_ScrollBarSliderMin, &option, bar);
    return span;
}

QString mismatch(const QScrollBar* bar, int first, int shown, int whole)
{
    const Span span = of(bar);
    if (span.track <= 0 || whole <= 0)
        return QStringLiteral("no track or nothing to show");
    // On a track of 200, 25 of 100 units give 50 pixels; a result under the style's minimum is
    // raised to it, and neither step may exceed the track.
    const int length
        = std::min(span.track, std::max(span.minimum, span.track * std::min(shown, whole) / whole));
    // The handle can travel track minus length pixels: with track 200, length 50 and first 30 of
    // 100 with 25 shown, it starts at 150 * 30 / 75 = 60. When everything fits there is no travel,
    // and the test also avoids dividing by zero.
    const int start = whole > shown ? (span.track - length) * first / (whole - shown) : 0;
    if (std::abs(span.length - length) > 1 || std::abs(span.start - start) > 1)
        return QStringLiteral("handle at %1 of length %2 on a track of %3, for %4 of %5 shown from %6: "
                              "expected at %7 of length %8")
            .arg(span.start)
            .arg(span.length)
            .arg(span.track)
            .arg(shown)
            .arg(whole)
            .arg(first)
            .arg(start)
            .arg(length);
    return QString();
}

QString walk(QScrollBar* bar, const std::function<int()>& first, int shown, int whole)
{
    const QString name = bar->orientation() == Qt::Vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal");
    // first is read after each setValue, because the expected handle depends on the view's new
    // position.
    for (const int value : { bar->maximum(), bar->minimum(), (bar->minimum() + bar->maximum()) / 2 }) {
        bar->setValue(value);
        const int at = first();
        const QString wrong = mismatch(bar, at, shown, whole);
        if (!wrong.isEmpty())
            return QStringLiteral("%1 bar: %2").arg(name, wrong);
        // The handle at the end of the track shows the last rows (columns).
        if (value == bar->maximum() && at + shown != whole)
            return QStringLiteral("%1 bar at its end shows up to %2 of %3").arg(name).arg(at + shown).arg(whole);
    }
    return QString();
}

} // namespace ScrollHandle
