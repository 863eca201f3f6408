/*
 * Keeps a header button and an optional content widget in step, with the button's checked state as
 * the record of open or closed. A click or expand changes that state, and the toggled signal then
 * runs followHeader, which sets the arrow and the visibility.
 */
#include "widgets/expandable.h"

Expandable::Expandable(QWidget* parent)
    : QWidget(parent)
    , _layout(this)
    , _headerButton(this)
{
    _headerButton.setObjectName("expandableHeader");
    _headerButton.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _headerButton.setArrowType(Qt::RightArrow);
    _headerButton.setCheckable(true);
    _headerButton.setChecked(false);
    _headerButton.setAutoRaise(true);
    _headerButton.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    _layout.setContentsMargins(0, 0, 0, 0);
    _layout.setSpacing(2);
    _layout.addWidget(&_headerButton);

    // Maximum keeps the section from growing taller than its size hint when there is height to
    // spare.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    connect(&_headerButton, &QToolButton::toggled, this, &Expandable::followHeader);
}

Expandable::~Expandable() = default;

void Expandable::setContent(QWidget* content)
{
    if (_content) {
        _layout.removeWidget(_content);
    }
    _content = content;
    if (_content) {
        _layout.addWidget(_content);
    }
    // Brings a widget that arrives shown or hidden into line with the header at once.
    followHeader(_headerButton.isChecked());
}

void Expandable::expand()
{
    _headerButton.setChecked(true);
}

void Expandable::collapse()
{
    _headerButton.setChecked(false);
    // toggled stays silent if the header was already unchecked, so arrow and visibility are set
    // here too.
    _headerButton.setArrowType(Qt::RightArrow);
    if (_content) {
        _content->setVisible(false);
    }
}

void Expandable::followHeader(bool checked)
{
    _headerButton.setArrowType(checked ? Qt::DownArrow : Qt::RightArrow);
    if (_content) {
        _content->setVisible(checked);
    }
}
