#include "widgets/numberrange.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>

NumberRange::NumberRange(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("NumberRange");

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* first = new QPushButton(QString::fromUtf8("\u21e4"), this);
    auto* previous = new QPushButton(QString::fromUtf8("\u2190"), this);
    auto* next = new QPushButton(QString::fromUtf8("\u2192"), this);
    auto* last = new QPushButton(QString::fromUtf8("\u21e5"), this);
    _edit = new QLineEdit(this);
    _edit->setAlignment(Qt::AlignCenter);

    // The stretches keep the group centred when the widget is wider than needed.
    layout->addStretch(1);
    layout->addWidget(first);
    layout->addWidget(previous);
    layout->addWidget(_edit, -1, Qt::AlignVCenter);
    layout->addWidget(next);
    layout->addWidget(last);
    layout->addStretch(1);

    connect(first, &QPushButton::clicked, this, &NumberRange::firstButton);
    connect(previous, &QPushButton::clicked, this, &NumberRange::previousButton);
    connect(next, &QPushButton::clicked, this, &NumberRange::nextButton);
    connect(last, &QPushButton::clicked, this, &NumberRange::lastButton);
    connect(_edit, &QLineEdit::editingFinished, this, &NumberRange::updateEdit);
    connect(_edit, &QLineEdit::returnPressed, this, &NumberRange::enterPressed);

    updateEdit();
}

NumberRange::~NumberRange() = default;

void NumberRange::setMaximum(int max)
{
    _minimum = 1;
    _maximum = max;
    _value = std::max(std::min(max, _value), 1);
    refreshPlaceholder();
}

// Every step keeps the value at or above the minimum, also in an empty range
// (maximum below 1), so owners never receive a number below 1.
void NumberRange::firstButton()
{
    _value = _minimum;
    updateEdit();
}

void NumberRange::lastButton()
{
    _value = std::max(_maximum, _minimum);
    updateEdit();
}

void NumberRange::nextButton()
{
    _value = std::max(std::min(_value + 1, _maximum), _minimum);
    updateEdit();
}

void NumberRange::previousButton()
{
    _value = std::max(_value - 1, _minimum);
    updateEdit();
}

void NumberRange::updateEdit()
{
    const QString text = _edit->text();
    if (!text.isEmpty()) {
        bool ok = false;
        const int number = text.toInt(&ok, 10);
        // The entry is always cleared: the value is shown by the placeholder.
        _edit->clear();
        // Not a number, beyond the int range, or 0: the entry is dropped.
        if (!ok || number == 0) {
            return;
        }
        _value = std::max(std::min(number, _maximum), _minimum);
    }
    refreshPlaceholder();
    emit currentValueChanged(_value);
}

void NumberRange::enterPressed()
{
    // The number itself is taken through editingFinished.
    _edit->clearFocus();
}

void NumberRange::refreshPlaceholder()
{
    _edit->setPlaceholderText(QString("%1 / %2").arg(_value).arg(_maximum));
}
