/*
 * Keeps three sliders, their spin boxes and one stored colour in step. A slider that moves,
 * whether dragged, typed into its spin box or set by setColour, runs sliderValuesChanged, which
 * rebuilds the colour from all three levels, redraws the ramps and emits colourChanged. The spin
 * boxes follow the sliders at once but act on them only when editing finishes.
 */
#include "widgets/colour/rgbeditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "widgets/colour/colourlevels.h"

RgbEditor::RgbEditor(QWidget* parent)
    : QWidget(parent)
    , _redSlider(QColor(221, 51, 51), this)
    , _blueSlider(QColor(51, 51, 221), this)
    , _greenSlider(QColor(51, 221, 51), this)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(5, 0, 0, 0);
    layout->addLayout(channelRow(QStringLiteral("red"), _redSlider));
    layout->addLayout(channelRow(QStringLiteral("green"), _greenSlider));
    layout->addLayout(channelRow(QStringLiteral("blue"), _blueSlider));
}

RgbEditor::~RgbEditor() = default;

QHBoxLayout* RgbEditor::channelRow(const QString& name, ChannelSlider& slider)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);

    // The name serves three uses: "red" gives the label "R" and the object names "redSlider" and
    // "redValue".
    auto* label = new QLabel(name.left(1).toUpper(), this);
    label->setFixedWidth(20);

    slider.setObjectName(name + QStringLiteral("Slider"));
    // The slider and its spin box need the same range, or one would clamp a level the other
    // accepts.
    slider.setRange(0, ColourLevels::Top);
    slider.setPageStep(1);
    slider.setTickInterval(1);
    slider.setTickPosition(QSlider::NoTicks);
    slider.setFocusProxy(this);

    // It shows the level, and a level typed and confirmed (Enter, or leaving
    // the field) moves the slider as a drag does.
    auto* spin = new QSpinBox(this);
    spin->setObjectName(name + QStringLiteral("Value"));
    spin->setRange(0, ColourLevels::Top);
    spin->setSingleStep(1);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    spin->setAlignment(Qt::AlignCenter);
    spin->setFixedWidth(30);

    // Slots run in the order they are connected, so the colour is rebuilt and announced before the
    // spin box shows the new level. The loop ends by itself, as setting an unchanged value emits
    // nothing.
    connect(&slider, &QSlider::valueChanged, this, &RgbEditor::sliderValuesChanged);
    connect(&slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
    // With the slider as context object, the connection ends when the slider is destroyed, so the
    // captured reference is not used after that.
    connect(spin, &QSpinBox::editingFinished, &slider, [spin, &slider] { slider.setValue(spin->value()); });

    row->addWidget(label);
    row->addWidget(&slider);
    row->addWidget(spin);
    return row;
}

void RgbEditor::sliderValuesChanged(int)
{
    // Reads all three sliders and ignores the argument, so one slot can serve every channel.
    _colour = ColourLevels::colour({ _redSlider.value(), _greenSlider.value(), _blueSlider.value() });
    updateRamps();
    emit colourChanged(_colour);
}

void RgbEditor::setColour(const QColor& colour)
{
    _colour = ColourLevels::reduced(colour);
    // The levels are taken before any slider moves, because each change below overwrites _colour.
    // Going from levels 0, 0, 0 to 7, 3, 0 emits colourChanged for 7, 0, 0 and then for 7, 3, 0;
    // blue does not change and emits nothing.
    const ColourLevels::Levels levels = ColourLevels::levels(colour);
    _redSlider.setValue(levels.red);
    _greenSlider.setValue(levels.green);
    _blueSlider.setValue(levels.blue);
    // Needed when no slider had to move, since no signal has then redrawn the ramps.
    updateRamps();
}

void RgbEditor::updateRamps()
{
    const int r = _colour.red();
    const int g = _colour.green();
    const int b = _colour.blue();
    // Each ramp varies its own channel and holds the other two. For pure red the green ramp runs
    // from (255, 0, 0) to (255, 255, 0).
    _redSlider.setRamp(QColor(0, g, b), QColor(255, g, b));
    _greenSlider.setRamp(QColor(r, 0, b), QColor(r, 255, b));
    _blueSlider.setRamp(QColor(r, g, 0), QColor(r, g, 255));
}
