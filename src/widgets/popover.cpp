/*
 * Sizes, positions and paints a floating panel whose arrow is part of its outline. placeAt stores
 * the side, and the margin it reserves is the strip that paintEvent leaves out of the rounded
 * panel, so the content stays clear of the arrow. The content has to be in the layout before
 * placeAt runs, because the size is taken from the hint at that moment.
 */
#include "widgets/popover.h"
#include "widgets/quorvaneui.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace {
// Room reserved beside the panel for the arrow.
constexpr int ArrowMargin = 10;
} // namespace

Popover::Popover()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setContentsMargins(0, 0, 0, 0);
    setVisible(false);
    // The layout is a member, so it is destroyed, and leaves the child list, before the QWidget
    // base deletes its children.
    setLayout(&_layout);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
}

Popover::~Popover() = default;

void Popover::placeAt(QPoint anchor, Quorvane::Ui::DialogPosition position)
{
    _position = position;
    // The arrow's margin is reserved before measuring, so the content gets its
    // full preferred size also the first time the popover opens.
    if (position == Quorvane::Ui::LeftOf) {
        setContentsMargins(ArrowMargin, 0, 0, 0);
    } else {
        setContentsMargins(0, 0, ArrowMargin, 0);
    }
    resize(sizeHint());
    const int w = width();
    const int h = height();
    if (position == Quorvane::Ui::LeftOf) {
        move(anchor.x(), anchor.y() - h / 2);
    } else {
        // The right edge meets the anchor: for (300, 200) and a 120 by 80 popover the corner goes
        // to (180, 160).
        move(anchor.x() - w, anchor.y() - h / 2);
    }
}

void Popover::paintEvent(QPaintEvent* /*event*/)
{
    const int w = width();
    const int h = height();
    const int mid = h / 2;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));

    QPolygon arrow;
    QRect panel(0, 0, w, h);
    switch (_position) {
    case Quorvane::Ui::TopCentre:
        // The arrow's base lies 16 in from the edge but the panel ends 10 in, so they overlap by 6
        // and united() leaves no seam.
        arrow << QPoint(w - 1, mid) << QPoint(w - 16, mid + 20) << QPoint(w - 16, mid - 20);
        panel = QRect(0, 0, w - ArrowMargin, h);
        break;
    case Quorvane::Ui::LeftOf:
        arrow << QPoint(0, mid) << QPoint(15, mid + 20) << QPoint(15, mid - 20);
        panel = QRect(ArrowMargin, 0, w - ArrowMargin, h);
        break;
    case Quorvane::Ui::RightOf:
    case Quorvane::Ui::Above:
    case Quorvane::Ui::Below:
        break;
    }

    QPainterPath outline;
    outline.addRoundedRect(panel, 10, 10, Qt::AbsoluteSize);
    if (!arrow.isEmpty()) {
        QPainterPath arrowPath;
        arrowPath.addPolygon(arrow);
        arrowPath.closeSubpath();
        outline = outline.united(arrowPath);
    }
    painter.fillPath(outline, QBrush(palette().color(QPalette::Window)));
    painter.drawPath(outline);
}
