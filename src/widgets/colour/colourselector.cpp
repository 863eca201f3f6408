/*
 * Shows one bank of sixteen palette entries and lets the user choose two of them. A resize fixes
 * the cell width and the left edge of the grid, which hit testing and painting then share. Indices
 * are absolute palette entries, while the bank offset counts from 1, so both directions subtract
 * one before multiplying by sixteen. Mouse presses store the choice and emit a signal; the setters
 * store and repaint silently, so an owner can pass an index back without causing a loop.
 */
#include "widgets/colour/colourselector.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace {
constexpr int StripHeight = 48;
// Two rows of this height fill StripHeight exactly; indexAt has no row check of its own and
// depends on that.
constexpr int RowHeight = 24;
// The swatches keep at least this much of the width.
constexpr int SwatchReserve = 49;
constexpr int Inset = 10;
} // namespace

ColourSelector::ColourSelector(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(StripHeight);
    setContentsMargins(0, 0, 0, 0);
    // The first bank is number 1 and starts at entry 0.
    _offset = 1;
    // Brings both indices into that first bank, entries 0 to 15.
    _foreIndex &= 15;
    _backIndex &= 15;
    update();
}

ColourSelector::~ColourSelector() = default;

void ColourSelector::setOffset(int offset)
{
    _offset = offset;
    // Keeps the place within the bank: index 7 with offset 3 becomes 7 + 32 = 39. No signal
    // reports the new indices.
    _foreIndex = (_foreIndex & 15) + ((offset - 1) << 4);
    _backIndex = (_backIndex & 15) + ((offset - 1) << 4);
    update();
}

void ColourSelector::setPalette(QPointer<Palette> pal)
{
    if (_palette)
        disconnect(_palette, nullptr, this, nullptr);
    // The old palette is disconnected before this line, since afterwards the pointer to it is
    // gone.
    _palette = pal;
    if (_palette)
        Palette::onEntriesChanged(_palette, this, [this] { update(); });
    update();
}

void ColourSelector::setForeIndex(int index)
{
    _foreIndex = index;
    update();
}

void ColourSelector::setBackIndex(int index)
{
    _backIndex = index;
    update();
}

void ColourSelector::paletteChanged(int /*first*/, int /*last*/, QColor /*colour*/)
{
    update();
}

void ColourSelector::resizeEvent(QResizeEvent* event)
{
    // A width of 215 gives (215 - 49) / 8 = 20 per cell, and the grid starts at 215 - 160 = 55.
    // The pixels lost to truncation widen the swatches, and the grid always ends at the right
    // edge.
    _cellWidth = (width() - SwatchReserve) / _columns;
    _gridLeft = width() - _columns * _cellWidth;
    QWidget::resizeEvent(event);
}

int ColourSelector::indexAt(QPoint point) const
{
    const int d = point.x() - _gridLeft;
    // A strip too narrow for its cells has no grid to hit.
    if (d <= 0 || _cellWidth <= 0)
        return -1;
    // In bank 2 with cells of 20, a point 45 to the right of the grid's edge and 30 down gives 16
    // + 1 * 8 + 2 = 26. The point must lie inside the widget, as the row and column are not
    // limited here.
    return (_offset - 1) * 16 + (point.y() / RowHeight) * _columns + d / _cellWidth;
}

void ColourSelector::mousePressEvent(QMouseEvent* event)
{
    const int entry = indexAt(event->position().toPoint());
    if (!_palette || entry < 0)
        return;
    if (event->button() == Qt::LeftButton) {
        _foreIndex = entry;
        update();
        emit foreColourChanged(entry);
    } else if (event->button() == Qt::RightButton) {
        _backIndex = entry;
        emit backColourChanged(entry);
        update();
    }
}

void ColourSelector::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}

void ColourSelector::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press of the double click has already made this entry the fore or back colour, if
    // it was a left or right one.
    const int entry = indexAt(event->position().toPoint());
    if (_palette && entry >= 0)
        emit doubleClicked(entry);
}

void ColourSelector::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
}

void ColourSelector::drawCell(QPainter& painter, int row, int column)
{
    const int entry = (_offset - 1) * 16 + _columns * row + column;
    // One pixel smaller than its place in the grid, so the grey background shows as a line between
    // cells.
    const QRect cell(_gridLeft + column * _cellWidth, RowHeight * row, _cellWidth - 1, RowHeight - 1);
    painter.fillRect(cell, _palette->colour(entry));

    QString mark;
    // The fore colour wins when both indices name the same entry: the cell then shows only "1".
    if (entry == _foreIndex)
        mark = QStringLiteral("1");
    else if (entry == _backIndex)
        mark = QStringLiteral("2");
    if (mark.isEmpty())
        return;
    // A black copy one pixel down and right lies under the white text, which keeps the mark
    // readable on light and dark entries.
    painter.setPen(Qt::black);
    painter.drawText(cell.translated(1, 1), Qt::AlignCenter, mark);
    painter.setPen(Qt::white);
    painter.drawText(cell, Qt::AlignCenter, mark);
}

void ColourSelector::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The widget declares its painting opaque, so the exposed area has to be filled even without a
    // palette.
    painter.fillRect(event->rect(), QColor(127, 127, 127));
    if (!_palette)
        return;
    for (int row = 0; row < _rows; ++row) {
        for (int column = 0; column < _columns; ++column)
            drawCell(painter, row, column);
    }
    // A QRect made from two points includes both. With the grid at 55 the back colour covers x 0
    // to 53, leaving one grey column before the cells.
    painter.fillRect(QRect(QPoint(0, 0), QPoint(_gridLeft - 2, StripHeight - 1)),
                     _palette->colour(_backIndex));
    // The right edge is the back colour's moved in by Inset: 55 - 12 = 43, ten less than 53.
    painter.fillRect(QRect(QPoint(Inset, Inset), QPoint(_gridLeft - 12, StripHeight - 1 - Inset)),
                     _palette->colour(_foreIndex));
}
