// State, geometry and slots of the colour palette picker.
#include "widgets/colour/colourpalette.h"

#include "widgets/colour/colourlevels.h"
#include "widgets/colour/colourpalettelayout.h"
#include "widgets/colour/paletteentries.h"

namespace {
// Banks of sixteen entries in a palette of 256, so offsets run from 0 to 15.
constexpr int BankCount = 16;
} // namespace

ColourPalette::ColourPalette(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , _orientation(orientation == Qt::Vertical ? Qt::Vertical : Qt::Horizontal)
    , _popover([this] {
        auto* popover = new ColourEditorPopover;
        // Connected inside the factory, so the link is made together with the popover, and nothing
        // needs connecting while no entry has been edited.
        connect(popover, &ColourEditorPopover::colourChanged, this, &ColourPalette::updateColour);
        return popover;
    })
{
    // Allowed because paintEvent fills the whole rectangle before drawing anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive with no button held, or the hovered entry could not be followed.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

ColourPalette::~ColourPalette() = default;

ColourPaletteLayout ColourPalette::layoutNow() const
{
    // Computed afresh on each call: owners write _sixteenColours directly, so a stored layout
    // would go stale unnoticed.
    return ColourPaletteLayout(_orientation, _sixteenColours, _offset, size());
}

int ColourPalette::heightForWidth(int width) const
{
    return ColourPaletteLayout::heightForWidth(_orientation, _sixteenColours, width);
}

bool ColourPalette::hasHeightForWidth() const
{
    return true;
}

int ColourPalette::indexAt(QPoint point) const
{
    return layoutNow().indexAt(point);
}

void ColourPalette::setPalette(QPointer<Palette> palette)
{
    // Taken before _palette is overwritten. Setting the same palette again must not reload the
    // editor and discard an unfinished edit.
    const bool other = palette != _palette;
    if (_palette)
        disconnect(_palette, nullptr, this, nullptr);
    _palette = palette;
    if (_palette) {
        Palette::onEntriesChanged(_palette, this, [this] { paletteEntryChanged(); });
        update();
    }
    // An entry editor left open edits the entry of this palette now: a
    // confirm must not write the old palette's colour into it.
    if (other && _popover.isBuilt() && _editIndex >= 0)
        PaletteEntries::load(_popover.get()._editor, _palette, _editIndex);
}

void ColourPalette::setPrimaryColour(int index)
{
    // The index is absolute, not relative to the bank, and is stored unchecked. The signal goes
    // out even when the value stays the same.
    _primaryIndex = index;
    emit primaryIndexChanged(index);
    update();
}

void ColourPalette::setSecondaryColour(int index)
{
    _secondaryIndex = index;
    emit secondaryIndexChanged(index);
    update();
}

void ColourPalette::setOffset(int offset)
{
    // An offset outside the banks is ignored: no state changes and no signal is sent.
    if (offset < 0 || offset >= BankCount)
        return;
    _offset = offset;
    // Moves the index to the same place in the new bank: with index 37 and offset 3, 37 & 15 is 5,
    // and 5 | 48 gives 53.
    _primaryIndex = (_primaryIndex & 15) | offset << 4;
    emit primaryIndexChanged(_primaryIndex);
    update();
    _secondaryIndex = (_secondaryIndex & 15) | offset << 4;
    emit secondaryIndexChanged(_secondaryIndex);
    update();
}

void ColourPalette::paletteEntryChanged()
{
    update();
    // isBuilt() is asked first, because get() would build the popover just to refresh an editor
    // nobody has opened.
    if (_popover.isBuilt() && _editIndex >= 0)
        PaletteEntries::refresh(_popover.get()._editor, _palette, _editIndex);
}

void ColourPalette::updateColour(QColor colour, bool priority)
{
    // The levels the editor's sliders showed, so each one is stored as shown.
    if (_palette && _editIndex >= 0)
        _palette->setColour(_editIndex, ColourLevels::reduced(colour), priority);
}
