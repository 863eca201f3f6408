#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

// Steps a 1-based item number between 1 and a maximum with four arrow buttons;
// a number can also be typed. The edit stays empty between entries and shows
// "value / maximum" as its placeholder.
class NumberRange : public QWidget
{
    Q_OBJECT

public:
    explicit NumberRange(QWidget* parent);
    ~NumberRange() override;

    // Sets the range to 1..max and clamps the value into it; emits nothing.
    void setMaximum(int max);

signals:
    void currentValueChanged(int value);

private slots:
    void firstButton();
    void lastButton();
    void nextButton();
    void previousButton();

public slots:
    // Takes a typed number, refreshes the placeholder and emits the value;
    // owners call it after writing _value to publish it.
    void updateEdit();

private slots:
    void enterPressed();

public:
    // Owners write _value directly (unclamped) and then call updateEdit().
    int _minimum = 1;
    int _maximum = 256;
    int _value = 1;
    QPointer<QLineEdit> _edit;

private:
    void refreshPlaceholder();
};
