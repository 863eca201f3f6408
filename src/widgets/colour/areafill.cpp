/*
 * Fills the exposed part of the widget with one colour, at first the palette's window colour.
 */
#include "widgets/colour/areafill.h"

#include <QPaintEvent>
#include <QPainter>

AreaFill::AreaFill(QWidget* parent)
    : QWidget(parent)
    , _colour(palette().color(QPalette::Window))
{
    // Qt then skips erasing the background, so paintEvent must cover it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

AreaFill::~AreaFill() = default;

void AreaFill::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(event->rect(), _colour);
}
