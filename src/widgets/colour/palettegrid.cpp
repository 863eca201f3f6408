/*
 * Displays a palette as a square grid and lets the user drag out a run of entries. The selection
 * is stored only as two points, the press and the current position; first and last are worked out
 * from them on demand, so they are ordered whichever way the drag went. Press starts a drag, moves
 * shift the current point, and the left button's release emits the result. All conversion between
 * points and entries is left to PaletteSelection.
 */
#include "widgets/colour/palettegrid.h"

#include <QMouseEvent>
#include <QPainter>

#include "widgets/colour/paletteselection.h"

PaletteGrid::PaletteGrid(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(tr("Palette Grid Colour Chooser"));
    // The size is fixed because cells have a fixed pixel size and do not scale with the widget.
    setFixedSize(PaletteSelection::GridSize, PaletteSelection::GridSize);
}

PaletteGrid::~PaletteGrid() = default;

void PaletteGrid::setPalette(QPointer<Palette> palette)
{
    if (_palette)
        disconnect(_palette, nullptr, this, nullptr);
    _palette = palette;
    if (_palette)
        Palette::onEntriesChanged(_palette, this, [this] { update(); });
    update();
}

void PaletteGrid::selectIndex(int index)
{
    // Both points go to the corner of the same cell, which makes first and last equal to the
    // index.
    _pressPoint = PaletteSelection::cellPoint(index);
    _currentPoint = _pressPoint;
    update();
}

int PaletteGrid::first() const
{
    return PaletteSelection::first(_pressPoint, _currentPoint);
}

int PaletteGrid::last() const
{
    return PaletteSelection::last(_pressPoint, _currentPoint);
}

void PaletteGrid::mousePressEvent(QMouseEvent* event)
{
    // A press without a palette leaves the old selection in place and starts no drag.
    if (event->button() != Qt::LeftButton || !_palette || !isEnabled())
        return;
    _pressPoint = PaletteSelection::pressPoint(event->position());
    _currentPoint = _pressPoint;
    _dragging = true;
    update();
}

void PaletteGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (!_dragging || !_palette)
        return;
    // Qt keeps sending moves to the pressed widget when the pointer leaves it, so the point is
    // limited to the grid.
    _currentPoint = PaletteSelection::dragPoint(event->position());
    update();
}

void PaletteGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !_palette)
        return;
    _dragging = false;
    update();
    // Sent once per release, not during the drag. The run ends at the last move's point; the
    // position of the release itself is not read.
    emit selectionChanged(first(), last());
}

void PaletteGrid::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int from = first();
    const int to = last();
    const QPen selectionPen(Qt::white, 1, Qt::DotLine);
    constexpr int Cell = PaletteSelection::CellSize;

    for (int index = 0; index < Palette::EntryCount; ++index) {
        const QPoint origin = PaletteSelection::cellPoint(index);
        // A disabled grid shows no selection, even though the points are kept.
        const bool selected = isEnabled() && from <= index && index <= to;
        painter.setPen(selected ? selectionPen : QPen(Qt::NoPen));
        painter.setBrush(Qt::black);
        // A full black cell first: it supplies the dividing line and the look of a transparent
        // entry.
        painter.drawRect(QRect(origin, QSize(Cell, Cell)));
        if (!_palette)
            continue;
        // The transparency index comes back with alpha 0 and leaves its cell black.
        painter.setBrush(_palette->colour(index));
        // One pixel smaller, so without a pen a black line stays visible at the right and bottom
        // of the cell.
        painter.drawRect(QRect(origin, QSize(Cell - 1, Cell - 1)));
    }
}
