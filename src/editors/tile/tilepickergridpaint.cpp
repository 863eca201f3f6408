// Tile picker grid: painting.
#include "editors/tile/tilepickergrid.h"

#include "model/tile.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// Draws a solid black frame with white dots over it, so the outline shows on both light and dark
// tiles.
void drawDottedFrame(QPainter& painter, const QRect& rect)
{
    QPen dotted(Qt::DotLine);
    dotted.setColor(Qt::white);
    dotted.setWidth(2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(rect);
    painter.setPen(dotted);
    painter.drawRect(rect);
}

} // namespace

void TilePickerGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!_tileSet)
        return;
    const int cell = TilePickerGeometry::cellSize(_zoom);
    const int across = TilePickerGeometry::columns(grid());
    // Too narrow for one column: only the first tile is drawn.
    const int shown = across == 0 ? std::min(1, tileCount()) : tileCount();
    const int columns = std::max(1, across);
    // Only rows touching the exposed area are drawn. With 48-pixel cells and 8 columns, an area
    // from y 100 to 200 covers rows 2 to 4, so indexes 16 to 39.
    const int firstRow = std::max(0, event->rect().top() / cell);
    const int lastRow = event->rect().bottom() / cell;
    const QList<Tile*>& tiles = _tileSet->tiles();
    for (int index = firstRow * columns; index < shown && index / columns <= lastRow; ++index)
        painter.drawImage(TilePickerGeometry::cellRect(index, columns, cell), *tiles.at(index)->image());

    // Both pointer marks need the mouse over the widget, and the drop target takes the place of
    // the hover tint during a drag.
    if (testAttribute(Qt::WA_UnderMouse)) {
        if (_dropIndex != -1) {
            drawDottedFrame(painter, TilePickerGeometry::cellRect(_dropIndex, columns, cell));
        } else if (_hoverIndex != -1) {
            const QRect hover = TilePickerGeometry::cellRect(_hoverIndex, columns, cell);
            painter.fillRect(hover, QColor(160, 160, 255, 80));
            painter.setPen(QPen(QColor(160, 160, 255, 128), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(hover);
        }
    }
    // The selection shows wherever the mouse is; its frame is drawn one pixel smaller to the right
    // and below than the drop frame.
    if (_selectedIndex != -1)
        drawDottedFrame(painter,
                        TilePickerGeometry::cellRect(_selectedIndex, columns, cell).adjusted(0, 0, -1, -1));

    // Drawn last, so the shade also lies over any frame there. With 600 tiles it darkens 512 to
    // 599.
    for (int index = AddressableTiles; index < shown; ++index)
        painter.fillRect(TilePickerGeometry::cellRect(index, columns, cell), QColor(0, 0, 0, 64));
}
