/*
 * Builds a row of five input fields and passes their changes on as the tool bar's own signals.
 * Values come in through the field accessors or showType, and the fields themselves are the only
 * place they are kept. The text and number fields also signal changes made by code, so loading a
 * block's values into them emits.
 */
#include "editors/block/blockeditortoolbar.h"

#include <QHBoxLayout>
#include <QLabel>

BlockEditorToolBar::BlockEditorToolBar()
    : QWidget(nullptr)
    , _name(this)
    , _type(this)
    , _width(this)
    , _height(this)
    , _delay(this)
{
    _name.setPlaceholderText(tr("Name"));
    _width.setRange(1, 16);
    _width.setToolTip(tr("Set the frame width in tiles"));
    _height.setRange(1, 16);
    _height.setToolTip(tr("Set the frame height in tiles"));
    _delay.setRange(0, 50);
    // The special text stands in for the lowest value, so a delay of 0 reads None.
    _delay.setSpecialValueText(tr("None"));
    _delay.setToolTip(tr("Set the delay between animation frames\n0 = No Delay, 1 = 25fps, 2 = 12.5fps"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 5);
    layout->setSpacing(2);
    layout->addWidget(&_name);
    layout->addWidget(&_type);
    layout->addSpacing(5);
    layout->addWidget(new QLabel(tr("W:"), this));
    layout->addWidget(&_width);
    layout->addSpacing(5);
    layout->addWidget(new QLabel(tr("H:"), this));
    layout->addWidget(&_height);
    layout->addSpacing(5);
    layout->addWidget(new QLabel(tr("Delay:"), this));
    layout->addWidget(&_delay);
    layout->addSpacing(5);

    // Connected last: a new spin box holds 0, so setRange(1, 16) above has already moved width and
    // height to 1 without a signal from the tool bar.
    connect(&_name, &QLineEdit::textChanged, this, &BlockEditorToolBar::nameChanged);
    connect(&_type, &MapObjectTypeCombo::currentTypeChanged, this, &BlockEditorToolBar::blockTypeChanged);
    connect(&_width, &QSpinBox::valueChanged, this, &BlockEditorToolBar::widthChanged);
    connect(&_height, &QSpinBox::valueChanged, this, &BlockEditorToolBar::heightChanged);
    connect(&_delay, &QSpinBox::valueChanged, this, &BlockEditorToolBar::delayChanged);
}

BlockEditorToolBar::~BlockEditorToolBar()
{
    // The fields are members, destroyed before the QWidget base; their last
    // changes must not reach receivers of a half-destroyed tool bar.
    disconnect(&_name, nullptr, this, nullptr);
    disconnect(&_type, nullptr, this, nullptr);
    disconnect(&_width, nullptr, this, nullptr);
    disconnect(&_height, nullptr, this, nullptr);
    disconnect(&_delay, nullptr, this, nullptr);
}

void BlockEditorToolBar::showType(MapObjectType type)
{
    // Matches the int stored with each item; findData gives -1 for a type that is not in the list,
    // and the field then keeps what it shows.
    const int index = _type.findData(int(type), Qt::UserRole);
    if (index >= 0)
        _type.setCurrentIndex(index);
}
