/*
 * Surrounds a scroll bar with four buttons and turns their clicks into add and remove signals that
 * say which end is meant. A click changes neither the range nor the value here; that is left to
 * whoever receives the signal.
 */
#include "widgets/scrollbar.h"

#include <QBoxLayout>
#include <QPushButton>

ScrollBar::ScrollBar(Qt::Orientation orientation)
    : QWidget(nullptr)
{
    setObjectName("ScrollBar");
    _scrollBar = new QScrollBar(orientation, this);

    auto* layout = new QBoxLayout(
        orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);

    auto makeButton = [this](const char* text) {
        auto* button = new QPushButton(QString::fromLatin1(text), this);
        button->setFixedSize(15, 15);
        return button;
    };
    QPushButton* addFirst = makeButton("+");
    QPushButton* subFirst = makeButton("-");
    QPushButton* subLast = makeButton("-");
    QPushButton* addLast = makeButton("+");

    // The order is mirrored around the bar, so "+" is the outermost button at both ends.
    layout->addWidget(addFirst, 0, Qt::AlignCenter);
    layout->addWidget(subFirst, 0, Qt::AlignCenter);
    // The large stretch, against 0 for the buttons, gives the bar all the spare length.
    layout->addWidget(_scrollBar, 10000);
    layout->addWidget(subLast, 0, Qt::AlignCenter);
    layout->addWidget(addLast, 0, Qt::AlignCenter);

    connect(addFirst, &QPushButton::clicked, this, &ScrollBar::addFirstClicked);
    connect(subFirst, &QPushButton::clicked, this, &ScrollBar::subFirstClicked);
    connect(subLast, &QPushButton::clicked, this, &ScrollBar::subLastClicked);
    connect(addLast, &QPushButton::clicked, this, &ScrollBar::addLastClicked);
}

ScrollBar::~ScrollBar() = default;

void ScrollBar::addFirstClicked()
{
    emit add(Quorvane::Begin);
}

void ScrollBar::addLastClicked()
{
    emit add(Quorvane::End);
}

void ScrollBar::subFirstClicked()
{
    emit remove(Quorvane::Begin);
}

void ScrollBar::subLastClicked()
{
    emit remove(Quorvane::End);
}
