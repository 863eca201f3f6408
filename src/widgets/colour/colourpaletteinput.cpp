// Mouse handling and painting of the colour palette picker.
#include "widgets/colour/colourpalette.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "widgets/colour/colourpalettelayout.h"
#include "widgets/colour/paletteentries.h"
#include "widgets/quorvaneui.h"

namespace {
// Room the popover needs beside the click; nearer the screen's right edge it
// opens to the left.
constexpr int PopoverRoom = 400;
} // namespace

void ColourPalette::mouseMoveEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position().toPoint());
    // Repaints only when the pointer crosses into another entry, not on each pixel of movement.
    if (index != _hoverIndex) {
        _hoverIndex = index;
        update();
    }
}

void ColourPalette::leaveEvent(QEvent* /*event*/)
{
    _hoverIndex = -1;
    update();
}

void ColourPalette::mouseReleaseEvent(QMouseEvent* event)
{
    // The entry under the release counts, wherever the press was. A double click sends a release
    // first, so it also picks the entry it goes on to edit.
    const int index = indexAt(event->position().toPoint());
    if (index < 0 || !_palette)
        return;
    switch (event->button()) {
    case Qt::LeftButton:
        setPrimaryColour(index);
        break;
    case Qt::RightButton:
        setSecondaryColour(index);
        break;
    case Qt::MiddleButton:
        // Straight into the palette: no signal, no repaint, no undo step.
        _palette->setTransparencyIndex(index);
        break;
    default:
        break;
    }
}

void ColourPalette::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // Returns before _editIndex is touched, so a double click on the swatch leaves the current
    // edit target as it was.
    if (layoutNow().swatch().contains(point))
        return;
    // Outside the grid this becomes -1, which makes updateColour and paletteEntryChanged leave the
    // editor and the palette alone.
    _editIndex = indexAt(point);
    if (_palette && _editIndex >= 0)
        openEditor(_editIndex, event->globalPosition().toPoint());
}

void ColourPalette::openEditor(int index, QPoint anchor)
{
    ColourEditorPopover& popover = this->popover();
    // A popover still open from an earlier edit is hidden while its editor is reloaded and it is
    // moved to the new anchor.
    popover.hide();
    PaletteEntries::load(popover._editor, _palette, index);
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    // On a screen 1920 wide the limit is 1520: an anchor at x 1520 still gets LeftOf, one at 1521
    // gets TopCentre.
    popover.placeAt(anchor,
                    anchor.x() > screenWidth - PopoverRoom ? Quorvane::Ui::TopCentre : Quorvane::Ui::LeftOf);
    popover.show();
    popover.raise();
}

void ColourPalette::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // This black also forms the lines between the cells, and it is all that is drawn without a
    // palette.
    painter.fillRect(rect(), Qt::black);
    if (!_palette)
        return;

    const ColourPaletteLayout layout = layoutNow();
    // The secondary colour fills the whole swatch first; the primary one then covers its middle,
    // so the order matters.
    painter.fillRect(layout.swatch(), _palette->colour(_secondaryIndex));
    painter.fillRect(layout.primarySwatch(), _palette->colour(_primaryIndex));

    const QSize cell = layout.cellSize();
    for (int row = 0; row < layout.rows(); ++row) {
        for (int column = 0; column < layout.columns(); ++column) {
            const QColor colour = _palette->colour(layout.entry(column, row));
            // The transparency index keeps the black background.
            if (colour.alpha() == 0)
                continue;
            // One pixel short in both directions, which leaves a black line to the right of and
            // below each cell.
            painter.fillRect(QRect(layout.cellOrigin(column, row), cell - QSize(1, 1)), colour);
        }
    }

    // Only the horizontal picker outlines the hovered entry.
    if (_orientation != Qt::Horizontal)
        return;
    for (int row = 0; row < layout.rows(); ++row) {
        for (int column = 0; column < layout.columns(); ++column) {
            // Entries are never negative, so a hover index of -1 matches no cell and no outline
            // appears.
            if (layout.entry(column, row) != _hoverIndex)
                continue;
            // Without antialiasing the outline stays a sharp line one pixel wide.
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(Qt::white);
            painter.setBrush(Qt::NoBrush);
            // A one-pixel pen draws the right and bottom edges just past the rectangle, so for a
            // 20 x 20 cell the outline of this 19 x 19 rectangle covers all 20 pixels, black line
            // included.
            painter.drawRect(QRect(layout.cellOrigin(column, row), cell - QSize(1, 1)));
        }
    }
}
