/*
 * Turns an orientation, a bank choice and a widget size into the rectangles of a colour picker.
 * The constructor does all the dividing and stores cell size, grid origin and swatch; the other
 * members only read these, so painting and hit testing agree as long as both use a layout built
 * from the same values. The static height calculation repeats the constructor's divisions and must
 * change along with them.
 */
#include "widgets/colour/colourpalettelayout.h"

namespace {
// The horizontal picker keeps at least this much width for its swatch.
constexpr int SwatchReserve = 64;
constexpr double InsetRatio = 1.7;
} // namespace

ColourPaletteLayout::ColourPaletteLayout(Qt::Orientation orientation, bool sixteenColours, int offset,
                                         QSize size)
    : _vertical(orientation == Qt::Vertical)
    , _base(sixteenColours ? 16 * offset : 0)
{
    const int w = size.width();
    if (_vertical) {
        _columns = sixteenColours ? 2 : 8;
        _rows = sixteenColours ? 8 : 32;
        // The remainder stays unused at the right: a width of 100 with 8 columns gives cells of 12
        // and a grid of 96.
        const int side = w / _columns;
        _cell = QSize(side, side);
        _origin = QPoint(0, w);
        _swatch = QRect(0, 0, w, w);
    } else {
        _columns = sixteenColours ? 8 : 32;
        _rows = sixteenColours ? 2 : 8;
        _cell = QSize((w - SwatchReserve) / _columns, size.height() / _rows);
        // The swatch takes what the truncated cells leave over: a width of 410 with 32 columns
        // gives cells of 10 and a swatch of 90, and the grid ends flush right.
        const int left = w - _columns * _cell.width();
        _origin = QPoint(left, 0);
        _swatch = QRect(0, 0, left, size.height());
    }
}

int ColourPaletteLayout::heightForWidth(Qt::Orientation orientation, bool sixteenColours, int width)
{
    // Swatch square plus rows of square cells: a width of 160 with all entries gives 160 + 32 * 20
    // = 800.
    if (orientation == Qt::Vertical)
        return sixteenColours ? width + 8 * (width / 2) : width + 32 * (width / 8);
    return sixteenColours ? 2 * ((width - SwatchReserve) / 8) : 8 * ((width - SwatchReserve) / 32);
}

QRect ColourPaletteLayout::primarySwatch() const
{
    // A swatch 100 wide gets an inner one of 58, starting 21 from its left edge.
    const QSize inner(int(_swatch.width() / InsetRatio), int(_swatch.height() / InsetRatio));
    const QPoint corner(_swatch.x() + (_swatch.width() - inner.width()) / 2,
                        _swatch.y() + (_swatch.height() - inner.height()) / 2);
    return QRect(corner, inner);
}

int ColourPaletteLayout::entry(int column, int row) const
{
    // The vertical picker counts down its columns, the horizontal one along its rows. With all
    // entries shown, column 1 of row 0 is entry 32 in the first and entry 1 in the second.
    return _vertical ? _base + column * _rows + row : _base + row * _columns + column;
}

QPoint ColourPaletteLayout::cellOrigin(int column, int row) const
{
    return _origin + QPoint(column * _cell.width(), row * _cell.height());
}

int ColourPaletteLayout::indexAt(QPoint point) const
{
    // A widget too small for its grid has cells of zero or negative size, which must not reach the
    // divisions below.
    if (_cell.width() <= 0 || _cell.height() <= 0)
        return -1;
    const QPoint local = point - _origin;
    // Tested before dividing: truncation would turn -5 / 10 into 0 and report a hit in the first
    // column.
    if (local.x() < 0 || local.y() < 0)
        return -1;
    const int column = local.x() / _cell.width();
    const int row = local.y() / _cell.height();
    if (column >= _columns || row >= _rows)
        return -1;
    return entry(column, row);
}
