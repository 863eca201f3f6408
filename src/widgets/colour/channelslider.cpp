/*
 * Paints a slider as a colour ramp with a rounded knob, leaving input and value handling to
 * QSlider. The style's handle rectangle sets both the groove's ends and the knob's centre.
 */
#include "widgets/colour/channelslider.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {
constexpr int GrooveHeight = 6;
constexpr int HandleWidth = 10;
constexpr int HandleHeight = 14;
constexpr qreal Radius = 3;
} // namespace

ChannelSlider::ChannelSlider(const QColor& channelColour, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , _channelColour(channelColour)
{
    setMinimumHeight(18);
}

ChannelSlider::~ChannelSlider() = default;

void ChannelSlider::setRamp(const QColor& start, const QColor& end)
{
    _rampStart = start;
    _rampEnd = end;
    // A new ramp leaves the slider's value alone, so the repaint has to be asked for here.
    update();
}

void ChannelSlider::paintEvent(QPaintEvent* /*event*/)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int halfHandle = handle.width() / 2;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Inset by half the handle on each side, so the ramp spans the travel of the knob's centre:
    // width 200 with a 20 wide handle gives x 10, width 180.
    const QRect groove(halfHandle, height() / 2 - GrooveHeight / 2, width() - 2 * halfHandle, GrooveHeight);
    QLinearGradient ramp(groove.left(), 0, groove.right(), 0);
    ramp.setColorAt(0, _rampStart);
    ramp.setColorAt(1, _rampEnd);
    painter.setBrush(ramp);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRoundedRect(groove, Radius, Radius);

    // A handle covering 40 to 59 has centre 49, so the knob starts at 44.
    const int centre = (handle.left() + handle.right()) / 2;
    const QRect knob(centre - HandleWidth / 2, height() / 2 - HandleHeight / 2, HandleWidth, HandleHeight);
    if (isEnabled()) {
        painter.setPen(_channelColour.darker(250));
        painter.setBrush(_channelColour);
    } else {
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(palette().color(QPalette::Disabled, QPalette::Button));
    }
    painter.drawRoundedRect(knob, Radius, Radius);
}
