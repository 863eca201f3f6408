#pragma once

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "widgets/colour/areafill.h"
#include "widgets/colour/rgbeditor.h"

// Edits one Next colour: three eight-level sliders, a swatch of the colour the
// edit started from above one of the colour being edited, the priority flag,
// confirm and cancel. It never writes a palette: its owner writes the colour
// it announces with colourChanged. Every colour it shows and announces is the
// one the sliders show, each channel the value of its level, as the palette
// reads it back.
class ColourEditor : public QWidget
{
    Q_OBJECT

public:
    explicit ColourEditor(QWidget* parent);
    ~ColourEditor() override;

    // Starts an edit of the colour with its priority flag.
    void setColour(QColor colour, bool priority);
    // Replaces the colour being edited.
    void setCurrentColour(QColor colour);

    // Whether the edit differs from where it started.
    bool isChanged() const;

    RgbEditor _sliders;
    AreaFill _oldSwatch;
    AreaFill _newSwatch;
    QPushButton _confirmButton;
    QPushButton _cancelButton;
    QLabel _label;
    QCheckBox _priorityBox;
    bool _startingPriority = false;

signals:
    void colourChanged(QColor colour, bool priority);
    void cancelled();

private slots:
    void rgbValueChanged(QColor colour);
    void okClick();
    void cancelClick();
    void priorityChanged(bool checked);

public slots:
    void darken();
    void lighten();

private:
    void buildLayout();
    void setSwatch(AreaFill& swatch, const QColor& colour);
    void updateConfirm();
};
