// Painting of the frame: the cells through the image provider, then the hover
// and selection marks.
#include "editors/animation/frameeditorwidget.h"

#include <QPaintEvent>
#include <QPainter>

#include "editors/canvas/drawimageinrect.h"

namespace AnimationEditor {

void FrameEditorWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QPointer<AnimationFrame> frame = currentFrame();
    // WA_OpaquePaintEvent stops Qt from clearing the background, so this branch has to fill the
    // exposed area itself.
    if (!isEnabled() || !frame) {
        painter.fillRect(event->rect(), Qt::darkGray);
        return;
    }
    // Cells for which the provider has no image draw nothing and stay black.
    painter.fillRect(rect(), Qt::black);
    paintCells(painter, *frame);
    paintMarks(painter);
}

void FrameEditorWidget::paintCells(QPainter& painter, const AnimationFrame& frame)
{
    if (!_imageProvider)
        return;
    const int edge = cellSize();
    const AnimationFrame::Cells& cells = frame.cells();
    for (int row = 0; row < cells.size(); ++row) {
        const QList<AnimationFrame::Cell>& line = cells.at(row);
        for (int column = 0; column < line.size(); ++column) {
            // At an edge of 32, the cell in row 1, column 2 is drawn at (64, 32).
            const QImage image = _imageProvider(line.at(column), frame.numberAt(row, column));
            if (!image.isNull())
                drawImageInRect(painter, QRect(column * edge, row * edge, edge, edge), image);
        }
    }
}

void FrameEditorWidget::paintMarks(QPainter& painter)
{
    const int edge = cellSize();
    const auto markAt = [edge](const QPoint& cell) {
        // A one-pixel outline adds a pixel at the right and bottom, so edge - 1 makes the mark
        // cover exactly one cell: 64 pixels for an edge of 64.
        return QRect(cell.x() * edge, cell.y() * edge, edge - 1, edge - 1);
    };
    if (_hoverCell.x() >= 0) {
        QColor colour = palette().color(QPalette::Highlight);
        // Half transparent, so the cell under the drag stays visible.
        colour.setAlpha(128);
        painter.setPen(QPen(colour, 1));
        painter.setBrush(colour);
        painter.drawRect(markAt(_hoverCell));
    }
    if (_selectedCell.x() >= 0) {
        // Drops the brush the hover mark may have left, which would cover the cell.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(markAt(_selectedCell));
        // Grey dots over the black outline keep the selection visible on dark and bright cells
        // alike.
        painter.setPen(QPen(QColor(127, 127, 127), 1, Qt::DotLine));
        painter.drawRect(markAt(_selectedCell));
    }
}

} // namespace AnimationEditor
