#include "widgets/toolcolumn.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

ToolColumn::ToolColumn(QWidget* buttons, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    setWidget(buttons);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Buttons may be added after the column is made.
    buttons->installEventFilter(this);
    fitWidth();
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ToolColumn::fitWidth);
}

ToolColumn::~ToolColumn()
{
    if (QWidget* buttons = widget())
        buttons->removeEventFilter(this);
}

QSize ToolColumn::sizeHint() const
{
    const QWidget* buttons = widget();
    return buttons ? QSize(width(), buttons->sizeHint().height()) : QScrollArea::sizeHint();
}

bool ToolColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        fitWidth();
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

void ToolColumn::fitWidth()
{
    QWidget* buttons = widget();
    if (!buttons)
        return;
    const QSize wanted = buttons->sizeHint();
    buttons->resize(wanted);
    // Room for three rows of square buttons at least.
    setMinimumHeight(std::min(3 * wanted.width(), wanted.height()));
    QScrollBar* bar = verticalScrollBar();
    setFixedWidth(wanted.width() + (bar->maximum() > 0 ? bar->sizeHint().width() : 0));
}
