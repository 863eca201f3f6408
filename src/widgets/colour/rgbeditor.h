#pragma once

#include <QColor>
#include <QWidget>

#include "widgets/colour/channelslider.h"

class QHBoxLayout;
class QSpinBox;

// Three eight-level sliders, red, green and blue from the top, with a spin box
// beside each showing its level.
class RgbEditor : public QWidget
{
    Q_OBJECT

public:
    explicit RgbEditor(QWidget* parent);
    ~RgbEditor() override;

    // Moves the sliders to the levels of the colour; the colour becomes the
    // one the sliders show.
    void setColour(const QColor& colour);
    QColor colour() const { return _colour; }
    void updateRamps();

    ChannelSlider _redSlider;
    ChannelSlider _blueSlider;
    ChannelSlider _greenSlider;

signals:
    void colourChanged(QColor colour);

private slots:
    void sliderValuesChanged(int);

private:
    QHBoxLayout* channelRow(const QString& name, ChannelSlider& slider);

    QColor _colour;
};
