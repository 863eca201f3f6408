// Mouse selection, the cell menu, the tool tip and tile and sprite drops.
#include "editors/animation/frameeditorwidget.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>

#include "editors/animation/dropdecoding.h"

namespace AnimationEditor {

QPoint FrameEditorWidget::cellAt(const QPointF& position) const
{
    // The result may lie outside the grid, so callers check it with isValidCell. At an edge of 64
    // pixels, x = 130 and y = 70 give column 2, row 1.
    const int edge = cellSize();
    return QPoint(int(position.x()) / edge, int(position.y()) / edge);
}

void FrameEditorWidget::mousePressEvent(QMouseEvent* event)
{
    // Kept until the release, because a release event's own buttons() leaves out the button just
    // let go.
    _pressedButtons = event->buttons();
}

void FrameEditorWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint cell = cellAt(event->position());
    const Qt::MouseButtons buttons = _pressedButtons;
    _pressedButtons = Qt::NoButton;
    if (!isValidCell(cell.x(), cell.y()))
        return;
    // Stored before the signal, since receivers read the new selection back through
    // selectedCell().
    _selectedCell = cell;
    emit selectedCellChanged(_selectedCell);
    update();
    if (!(buttons & Qt::RightButton))
        return;
    // Loads the cell's flags into the actions before the menu opens. setChecked emits toggled but
    // not triggered, so applyCellActions does not write them back.
    const AnimationFrame::Cell selected = selectedCell();
    if (_rotated)
        _rotated->setChecked(selected.rotate);
    if (_flipped)
        _flipped->setChecked(selected.flip);
    if (_mirrored)
        _mirrored->setChecked(selected.mirror);
    _cellMenu->popup(event->globalPosition().toPoint());
}

bool FrameEditorWidget::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    showCellToolTip(help->pos(), help->globalPos());
    // An ignored tool tip event is offered to the parent widget next, although this handler
    // returns true.
    if (!currentFrame() || !isValidCell(cellAt(help->pos()).x(), cellAt(help->pos()).y()))
        event->ignore();
    return true;
}

void FrameEditorWidget::showCellToolTip(const QPoint& position, const QPoint& globalPosition)
{
    const QPoint column_row = cellAt(position);
    const QPointer<AnimationFrame> frame = currentFrame();
    if (!frame || !isValidCell(column_row.x(), column_row.y())) {
        // An empty text hides a tip still shown for another cell.
        QToolTip::showText(globalPosition, QString());
        return;
    }
    // Frames are addressed row first, while a QPoint holds the column in x and the row in y.
    const AnimationFrame::Cell cell = frame->cell(column_row.y(), column_row.x());
    const auto yesNo = [this](bool flag) {
        return flag ? tr("Yes") : tr("No");
    };
    QToolTip::showText(globalPosition,
                       tr("Index:\t%1\nOffset:\t%2\nFlip\t%3\nMirror:\t%4\nRotate:\t%5")
                           .arg(frame->numberAt(column_row.y(), column_row.x()))
                           .arg(cell.offset)
                           .arg(yesNo(cell.flip), yesNo(cell.mirror), yesNo(cell.rotate)),
                       this);
}

void FrameEditorWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(dragMimeType()))
        event->accept();
}

void FrameEditorWidget::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint cell = cellAt(event->position());
    // (-1, -1) stands for no hover; paintMarks tests x to skip the mark.
    _hoverCell = isValidCell(cell.x(), cell.y()) ? cell : QPoint(-1, -1);
    update();
}

void FrameEditorWidget::dropEvent(QDropEvent* event)
{
    // Cleared first, so that each way out below repaints without the hover mark.
    _hoverCell = QPoint(-1, -1);
    const QString format = dragMimeType();
    if (!currentFrame() || !event->mimeData()->hasFormat(format)) {
        update();
        return;
    }
    event->acceptProposedAction();
    const QPoint cell = cellAt(event->position());
    if (!isValidCell(cell.x(), cell.y())) {
        update();
        return;
    }
    if (!writeDrop(cell, event->mimeData()->data(format))) {
        // Takes back the acceptance given above, so the drag source does not see a refused item as
        // dropped.
        event->ignore();
        update();
        return;
    }
    _selectedCell = cell;
    emit selectedCellChanged(_selectedCell);
    update();
}

bool FrameEditorWidget::writeDrop(const QPoint& cell, const QByteArray& payload)
{
    const bool tiles = dragMimeType() == Payloads::TileDragMimeType;
    const Payloads::TileDrag tile = tiles ? decodeTileDrop(payload) : Payloads::TileDrag();
    const qint32 index = tiles ? tile.index : decodeSpriteDrop(payload);
    // Another program may name any number: only an item that exists is taken.
    if (_dropIndexCheck && !_dropIndexCheck(index))
        return false;
    const QPointer<AnimationFrame> frame = currentFrame();
    // The cell stores a key rather than the dropped number; painting asks the frame for the number
    // again.
    const quint32 key = _animation ? _animation->keyAt(index) : Numbering::numberKey(index);
    writeCell(cell, [key](AnimationFrame::Cell& target) { target.key = key; });
    // A sprite drop ends here, with the key replaced and the cell's flags and offset kept.
    if (!tiles || !frame)
        return true;
    // Read again: a receiver of the first signal may have changed the grid.
    writeCell(cell, [&tile](AnimationFrame::Cell& target) { target.offset = tile.paletteOffset; });
    return true;
}

} // namespace AnimationEditor
