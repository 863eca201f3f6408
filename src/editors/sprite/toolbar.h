#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QWidget>

#include "model/animation.h"

// The strip above the sprite animation editor: the selected animation's name,
// size in cells and delay, written straight into the animation.
class ToolBar : public QWidget
{
    Q_OBJECT

public:
    explicit ToolBar(QWidget* parent = nullptr);
    ~ToolBar() override;

    // Fills the fields from the animation once, then edits it; null disables
    // the tool bar.
    void setAnimation(QPointer<Animation> animation);

    QLineEdit* nameEdit() const { return _name; }
    QSpinBox* widthBox() const { return _width; }
    QSpinBox* heightBox() const { return _height; }
    QSpinBox* delayBox() const { return _delay; }

signals:
    void delayChanged(int delay);

private:
    QPointer<QLineEdit> _name;
    QPointer<QSpinBox> _width;
    QPointer<QSpinBox> _height;
    QPointer<QSpinBox> _delay;
    QPointer<Animation> _animation;
};
