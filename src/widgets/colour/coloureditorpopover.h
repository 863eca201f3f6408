#pragma once

#include <QColor>

#include "widgets/colour/coloureditor.h"
#include "widgets/popover.h"

// The colour editor in a floating panel; it hides itself after a confirm or a
// cancel. Owners load the colour into _editor before showing it.
class ColourEditorPopover : public Popover
{
    Q_OBJECT

public:
    ColourEditorPopover();
    ~ColourEditorPopover() override;

    ColourEditor _editor;

signals:
    void colourChanged(QColor colour, bool priority);
    void closed();

private slots:
    void confirmColourChanged(QColor colour, bool priority);
    void cancelled();
};
