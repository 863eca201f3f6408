#pragma once

#include "model/quorvane.h"
#include "widgets/quorvaneui.h"

#include <QVBoxLayout>
#include <QWidget>

// A frameless, translucent floating panel drawn as a rounded rectangle with an
// arrow pointing at the anchor it was placed beside. Subclasses add their
// content to _layout.
class Popover : public QWidget
{
    Q_OBJECT

public:
    Popover();
    ~Popover() override;

    // Sizes the popover to its hint and moves it beside the global anchor
    // point, vertically centred on it. It neither shows the popover nor keeps
    // it on the screen: the caller picks the side and shows it.
    void placeAt(QPoint anchor, Quorvane::Ui::DialogPosition position);

protected:
    void paintEvent(QPaintEvent* event) override;

    QVBoxLayout _layout;
    Quorvane::Ui::DialogPosition _position = Quorvane::Ui::TopCentre;
};
