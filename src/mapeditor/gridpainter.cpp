/*
 * Draws frames around cells and previews of blocks on the map grid. The GridPainter methods turn
 * cells into widget positions through the metrics and leave the drawing to two free functions that
 * work in plain pixels. Painter and metrics are held by reference, so both must outlive the
 * GridPainter.
 */
#include "mapeditor/gridpainter.h"

#include <QPainter>
#include <QPen>

#include "mapeditor/gridmetrics.h"
#include "mapeditor/usableblock.h"
#include "model/animationframe.h"
#include "model/tileanimation.h"
#include "model/tileset.h"

namespace MapEditor {

GridPainter::GridPainter(QPainter& painter, MapGrid* grid, const GridMetrics& metrics)
    : painter(painter)
    , grid(grid)
    , metrics(metrics)
{ }

void GridPainter::drawCellFrame(const QRect& cells)
{
    drawSelectionFrame(painter, metrics.cellsToWidget(cells), Qt::darkGray, Qt::lightGray);
}

void GridPainter::drawBlockPreview(const QPoint& cell, TileAnimation* block)
{
    const QImage frame = blockFirstFrame(block);
    if (frame.isNull())
        return;
    const QSize size(metrics.cellSize * block->width(), metrics.cellSize * block->height());
    // The target has the proportions of the frame image, so keeping the aspect ratio still fills
    // the block's cells; the fast transformation leaves the enlarged pixels unsmoothed.
    painter.drawImage(metrics.cellToWidget(cell),
                      frame.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation));
}

QImage blockFirstFrame(const TileAnimation* block)
{
    if (!isUsableBlock(block) || !block->tileSet())
        return QImage();
    const int cell = TileSet::TileSize;
    QImage image(block->width() * cell, block->height() * cell, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const TileSet* tiles = block->tileSet();
    const AnimationFrame* first = block->frame(0);
    const AnimationFrame::Cells& cells = first->cells();
    // Bounded by both the frame's own cells and the block's size, as the two may differ; places
    // the frame has no cell for stay transparent.
    for (int y = 0; y < cells.size() && y < block->height(); ++y) {
        const QList<AnimationFrame::Cell>& row = cells.at(y);
        for (int x = 0; x < row.size() && x < block->width(); ++x) {
            const AnimationFrame::Cell& c = row.at(x);
            painter.drawImage(QPoint(x * cell, y * cell),
                              tiles->tileImage(first->numberAt(y, x), c.rotate, c.flip, c.mirror, c.offset));
        }
    }
    return image;
}

void drawSelectionFrame(QPainter& painter, const QRect& rect, Qt::GlobalColor outline, Qt::GlobalColor dots)
{
    painter.setBrush(Qt::transparent);
    painter.setPen(QPen(QBrush(outline), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRects(&rect, 1);
    // Drawn over the solid outline, which shows through between the dots.
    painter.setPen(QPen(QBrush(dots), 2.0, Qt::DotLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawRects(&rect, 1);
    painter.setBrush(Qt::darkCyan);
    painter.setPen(QPen(QBrush(Qt::white), 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // QRect::right() and bottom() lie one pixel inside the drawn outline, hence the + 1. Each
    // handle spans -3 to +2 around its corner, 6 pixels in all.
    const QPoint corners[]
        = { QPoint(rect.left(), rect.top()), QPoint(rect.right() + 1, rect.top()),
            QPoint(rect.right() + 1, rect.bottom() + 1), QPoint(rect.left(), rect.bottom() + 1) };
    for (const QPoint& corner : corners)
        painter.drawEllipse(QRect(corner - QPoint(3, 3), corner + QPoint(2, 2)));
}

} // namespace MapEditor
