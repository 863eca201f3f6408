#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

// Where a colour palette picker of a given width puts its swatch and its grid
// of palette entries, and which entry lies under a point. All divisions
// truncate toward zero.
class ColourPaletteLayout
{
public:
    ColourPaletteLayout(Qt::Orientation orientation, bool sixteenColours, int offset, QSize size);

    // The height at which the cells of a picker of width w are square.
    static int heightForWidth(Qt::Orientation orientation, bool sixteenColours, int width);

    int columns() const { return _columns; }
    int rows() const { return _rows; }
    QSize cellSize() const { return _cell; }
    QPoint gridOrigin() const { return _origin; }
    QRect swatch() const { return _swatch; }
    // The swatch of the primary colour, centred inside the swatch area.
    QRect primarySwatch() const;

    // Palette index of the cell in column c and row r.
    int entry(int column, int row) const;
    // Top left corner of that cell.
    QPoint cellOrigin(int column, int row) const;
    // The entry under a point of the widget, or -1 outside the grid.
    int indexAt(QPoint point) const;

private:
    bool _vertical;
    int _base;
    int _columns;
    int _rows;
    QSize _cell;
    QPoint _origin;
    QRect _swatch;
};
