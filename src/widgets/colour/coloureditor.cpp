/*
 * Keeps sliders, two swatches, a priority box and the confirm button in step during one colour
 * edit. setColour loads the start of the edit; slider moves, darken and lighten then change only
 * the new swatch, and updateConfirm compares it with the start. Confirm announces the new colour,
 * and cancel loads the start again.
 */
#include "widgets/colour/coloureditor.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "widgets/colour/colourlevels.h"

namespace {
constexpr int ButtonSize = 32;
} // namespace

// The child widgets are members, so they are destroyed before the QWidget base deletes its
// remaining children, and none is deleted twice.
ColourEditor::ColourEditor(QWidget* parent)
    : QWidget(parent)
    , _sliders(this)
    , _oldSwatch(this)
    , _newSwatch(this)
    , _confirmButton(QString::fromUtf8("\u2713"), this)
    , _cancelButton(QString::fromUtf8("\u2a09"), this)
    , _label(this)
    , _priorityBox(tr("Priority"), this)
{
    _priorityBox.setToolTip(tr("Layer 2 priority\nIf set, this colour will always appear on top"));
    buildLayout();

    // Focus meant for the buttons or the box goes to the editor itself.
    _confirmButton.setFocusProxy(this);
    _cancelButton.setFocusProxy(this);
    _priorityBox.setFocusProxy(this);
    // No colour is loaded yet: setColour enables the priority box, and confirm waits for a
    // difference.
    _confirmButton.setEnabled(false);
    _priorityBox.setEnabled(false);

    connect(&_sliders, &RgbEditor::colourChanged, this, &ColourEditor::rgbValueChanged);
    connect(&_confirmButton, &QPushButton::clicked, this, &ColourEditor::okClick);
    connect(&_cancelButton, &QPushButton::clicked, this, &ColourEditor::cancelClick);
    connect(&_priorityBox, &QCheckBox::toggled, this, &ColourEditor::priorityChanged);
}

ColourEditor::~ColourEditor() = default;

void ColourEditor::buildLayout()
{
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);

    auto* swatches = new QVBoxLayout;
    _oldSwatch.setFixedSize(48, 32);
    _newSwatch.setFixedSize(48, 32);
    swatches->addWidget(&_oldSwatch);
    swatches->addWidget(&_newSwatch);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(1, 1, 1, 1);
    top->setSpacing(1);
    top->addLayout(swatches, 1);
    top->addWidget(&_sliders, 2);

    _label.setMinimumWidth(100);
    _label.setContentsMargins(0, 0, 20, 0);
    _label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _confirmButton.setFixedSize(ButtonSize, ButtonSize);
    _cancelButton.setFixedSize(ButtonSize, ButtonSize);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(1);
    bottom->addWidget(&_priorityBox, 0, Qt::AlignVCenter);
    bottom->addWidget(&_label, 1000);
    bottom->addWidget(&_confirmButton);
    bottom->addWidget(&_cancelButton);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 0, 4, 4);
    outer->setSpacing(1);
    outer->setAlignment(Qt::AlignTop);
    outer->addLayout(top, 1);
    outer->setAlignment(top, Qt::AlignTop);
    outer->addLayout(bottom, 1);
    outer->setAlignment(bottom, Qt::AlignTop);
    // The large stretch takes the spare height, which keeps both rows at the top.
    outer->addStretch(10000);
}

void ColourEditor::setSwatch(AreaFill& swatch, const QColor& colour)
{
    swatch._colour = colour;
    swatch.update();
}

// Compares states instead of recording edits, so returning to the starting colour and flag
// disables confirm again.
bool ColourEditor::isChanged() const
{
    return _newSwatch._colour != _oldSwatch._colour || _priorityBox.isChecked() != _startingPriority;
}

void ColourEditor::updateConfirm()
{
    _confirmButton.setEnabled(isChanged());
}

void ColourEditor::setColour(QColor colour, bool priority)
{
    _sliders.setColour(colour);
    // Set before setChecked, whose toggled signal reaches isChanged through priorityChanged and
    // compares the box with this value.
    _startingPriority = priority;
    // Reduced to slider levels, so that a colour between levels does not count as an edit: a
    // channel of 100 has level 700 / 255 = 2 and becomes 73.
    setSwatch(_oldSwatch, ColourLevels::reduced(colour));
    _priorityBox.setChecked(priority);
    _priorityBox.setEnabled(true);
    _confirmButton.setEnabled(false);
    setCurrentColour(colour);
}

void ColourEditor::setCurrentColour(QColor colour)
{
    _sliders.setColour(colour);
    // Read back from the sliders, so the swatch shows what they hold and not the raw argument.
    setSwatch(_newSwatch, _sliders.colour());
    updateConfirm();
}

void ColourEditor::rgbValueChanged(QColor colour)
{
    // The colour comes from the sliders, so it is not written back to them as setCurrentColour
    // would do.
    setSwatch(_newSwatch, colour);
    updateConfirm();
}

void ColourEditor::priorityChanged(bool /*checked*/)
{
    updateConfirm();
}

void ColourEditor::okClick()
{
    setSwatch(_oldSwatch, _newSwatch._colour);
    emit colourChanged(_newSwatch._colour, _priorityBox.isChecked());
}

void ColourEditor::cancelClick()
{
    // Reloading keeps the old swatch as it is, since a level's value reduces to itself: 73 gives
    // level 2, which reads 73 again.
    setColour(_oldSwatch._colour, _startingPriority);
    emit cancelled();
}

void ColourEditor::darken()
{
    setCurrentColour(ColourLevels::colour(ColourLevels::darker(_sliders.colour())));
}

// Steps from the sliders' present colour, so repeated calls go on until white. Black becomes 37,
// 37, 37, one level up in each channel.
void ColourEditor::lighten()
{
    setCurrentColour(ColourLevels::colour(ColourLevels::lighter(_sliders.colour())));
}
