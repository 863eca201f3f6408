/*
 * Hosts a ColourEditor in a popover and relays its outcome: a confirm emits the colour before
 * hiding, a cancel hides before emitting closed.
 */
#include "widgets/colour/coloureditorpopover.h"

ColourEditorPopover::ColourEditorPopover()
    : _editor(this)
{
    _layout.addWidget(&_editor);
    connect(&_editor, &ColourEditor::colourChanged, this, &ColourEditorPopover::confirmColourChanged);
    connect(&_editor, &ColourEditor::cancelled, this, &ColourEditorPopover::cancelled);
}

ColourEditorPopover::~ColourEditorPopover() = default;

void ColourEditorPopover::confirmColourChanged(QColor colour, bool priority)
{
    emit colourChanged(colour, priority);
    hide();
}

void ColourEditorPopover::cancelled()
{
    hide();
    emit closed();
}
