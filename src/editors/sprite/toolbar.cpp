/*
 * Lets the user edit one animation at a time by connecting the fields straight to the animation's
 * setters. The constructor builds the fields and starts disabled; setAnimation then cuts the old
 * animation's connections, fills the fields and connects the new one, in that order. Changes of
 * the delay box also leave through delayChanged, on a connection that stays for the tool bar's
 * whole life.
 */
#include "editors/sprite/toolbar.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

QSpinBox* spinBox(int minimum, int maximum, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(minimum, maximum);
    return box;
}

} // namespace

ToolBar::ToolBar(QWidget* parent)
    : QWidget(parent)
{
    _name = new QLineEdit(this);
    _name->setPlaceholderText(tr("Enter a name..."));
    _width = spinBox(1, 16, this);
    _height = spinBox(1, 16, this);
    _delay = spinBox(0, 50, this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(_name);
    layout->addSpacing(5);
    layout->addWidget(new QLabel(tr("W:"), this));
    layout->addWidget(_width);
    layout->addSpacing(5);
    layout->addWidget(new QLabel(tr("H:"), this));
    layout->addWidget(_height);
    layout->addSpacing(5);
    layout->addWidget(new QLabel(tr("Delay:"), this));
    layout->addWidget(_delay);

    setAnimation(nullptr);
    // The receiver here is the tool bar, so the disconnects in setAnimation leave this alone, and
    // filling in a different delay there emits delayChanged too.
    connect(_delay, &QSpinBox::valueChanged, this, &ToolBar::delayChanged);
}

ToolBar::~ToolBar() = default;

void ToolBar::setAnimation(QPointer<Animation> animation)
{
    // A destroyed animation reads as null here, and Qt has already dropped its connections.
    if (_animation) {
        disconnect(_name, nullptr, _animation, nullptr);
        disconnect(_width, nullptr, _animation, nullptr);
        disconnect(_height, nullptr, _animation, nullptr);
        disconnect(_delay, nullptr, _animation, nullptr);
    }
    _animation = animation;
    if (!animation) {
        setEnabled(false);
        return;
    }
    setEnabled(true);
    // Filled before the connections exist, so nothing is written back.
    _name->setText(animation->name());
    // The box clamps to 1..16 for display; the animation keeps its own width until the box
    // changes.
    _width->setValue(animation->width());
    _height->setValue(animation->height());
    _delay->setValue(animation->delay());
    connect(_name, &QLineEdit::textEdited, animation, &Animation::setName);
    connect(_width, &QSpinBox::valueChanged, animation, &Animation::setWidth);
    connect(_height, &QSpinBox::valueChanged, animation, &Animation::setHeight);
    connect(_delay, &QSpinBox::valueChanged, animation, &Animation::setDelay);
}
