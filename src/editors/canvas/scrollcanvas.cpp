#include "editors/canvas/scrollcanvas.h"

#include <QGridLayout>

ScrollCanvas::ScrollCanvas(QSize size, QWidget* parent)
    : QWidget(parent)
    , _canvas(new Canvas(size, this))
    , _vertical(new QScrollBar(Qt::Vertical, this))
    , _horizontal(new QScrollBar(Qt::Horizontal, this))
{
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(_canvas, 0, 0);
    grid->addWidget(_vertical, 0, 1);
    grid->addWidget(_horizontal, 1, 0);

    connect(_canvas, &Canvas::scrollValuesChanged, this, &ScrollCanvas::updateScrollAmounts);
    connect(_canvas, &Canvas::scrollPositionChanged, this, &ScrollCanvas::updateScrollBars);
    // Crossed on purpose: the canvas's "horizontal" position slot sets its
    // vertical offset, and the other way round.
    connect(_vertical, &QAbstractSlider::valueChanged, _canvas, &Canvas::setHorizontalPosition);
    connect(_horizontal, &QAbstractSlider::valueChanged, _canvas, &Canvas::setVerticalPosition);
}

ScrollCanvas::~ScrollCanvas() = default;

void ScrollCanvas::updateScrollAmounts(int horizontal, int vertical)
{
    // A page is the part of the image in view, so that the handle's length
    // over the track shows how much of it that is, as in any scroll area.
    const QRect area = _canvas->area();
    _vertical->setPageStep(qMax(1, area.height() / _canvas->pixelHeight()));
    _horizontal->setPageStep(qMax(1, area.width() / _canvas->zoom()));
    _vertical->setRange(0, vertical);
    _horizontal->setRange(0, horizontal);
    _vertical->setVisible(vertical >= 1);
    _horizontal->setVisible(horizontal >= 1);
}

void ScrollCanvas::updateScrollBars(QPoint pos)
{
    _vertical->setValue(pos.y());
    _horizontal->setValue(pos.x());
}
