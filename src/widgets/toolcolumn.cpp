/*
 * Wraps a widget of buttons in a vertical scroll area whose width is fixed to that content.
 * fitWidth does the sizing: it runs at construction, when the content asks for a new layout (seen
 * by the event filter) and when the scroll bar's range changes, which is how the bar's own width
 * is added or dropped.
 */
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
    return widget() ? QSize(width(), contentSize().height()) : QScrollArea::sizeHint();
}

QSize ToolColumn::contentSize() const
{
    const QWidget* content = widget();
    QSize wanted = content->sizeHint();
    // A colour grid's height follows its width; its hint says nothing of it.
    if (content->hasHeightForWidth())
        wanted.setHeight(content->heightForWidth(wanted.width()));
    return wanted;
}

bool ToolColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        fitWidth();
        // The hint depends on the content, so the surrounding layout has to ask for it again.
        updateGeometry();
    }
    return QScrollArea::eventFilter(watched, event);
}

void ToolColumn::fitWidth()
{
    QWidget* buttons = widget();
    if (!buttons)
        return;
    const QSize wanted = contentSize();
    // The scroll area does not resize its widget by default, so it is done here. The minimum
    // height below is 120 for 40x600 content but 80 for 40x80.
    buttons->resize(wanted);
    // Room for three rows of square buttons at least.
    setMinimumHeight(std::min(3 * wanted.width(), wanted.height()));
    QScrollBar* bar = verticalScrollBar();
    // A maximum above 0 means the content is taller than the viewport.
    setFixedWidth(wanted.width() + (bar->maximum() > 0 ? bar->sizeHint().width() : 0));
}
