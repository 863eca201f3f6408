/*
 * Holds the state of the frame grid: the animation shown, the frame index, the selected cell and
 * the zoom. Painting, hit testing and the size hint all derive from cellSize(), so a zoom or size
 * change goes through updateSize(). Edits from the setters, the menu actions and drops meet in
 * writeCell(), which changes a copy of the cell and hands it to the frame. The animation's signals
 * then bring the repaint, and selectedCellChanged tells the owner to read the selected cell again.
 */
#include "editors/animation/frameeditorwidget.h"

#include "editors/canvas/payloads.h"

namespace AnimationEditor {

FrameEditorWidget::FrameEditorWidget(QWidget* parent)
    : QWidget(parent)
    , _cells(this)
{
    _cellMenu = new QMenu(tr("Frame"), this);
    _rotated = new QAction(tr("Rotated"), this);
    _flipped = new QAction(tr("Flipped"), this);
    _mirrored = new QAction(tr("Mirrored"), this);
    for (QAction* action : { _rotated.data(), _flipped.data(), _mirrored.data() }) {
        _cellMenu->addAction(action);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, &FrameEditorWidget::applyCellActions);
    }
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A click brings the focus into the editor, where its tool keys work.
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAcceptDrops(true);
    setMouseTracking(true);
    // Stays disabled, and is painted grey, until setAnimation gets an animation.
    setEnabled(false);
    connect(&_cells, &ContentFollower::changed, this, qOverload<>(&QWidget::update));
}

FrameEditorWidget::~FrameEditorWidget() = default;

void FrameEditorWidget::setAnimation(Animation* animation)
{
    // The old animation may live on; its signals must no longer resize or repaint this view.
    if (_animation)
        disconnect(_animation, nullptr, this, nullptr);
    _animation = animation;
    // The cells show tiles or sprites: any change of them is drawn.
    _cells.clear();
    _cells.followCellsOf(animation);
    // The old position may not exist in the new grid. Neither reset is signalled, so an owner with
    // its own frame index has to reset that too.
    _selectedCell = QPoint(-1, -1);
    _currentFrame = 0;
    if (animation) {
        connect(animation, &Animation::sizeChanged, this, &FrameEditorWidget::updateSize);
        connect(animation, &Animation::frameChanged, this, qOverload<>(&QWidget::update));
        // Re-clamps the index when frames were added or deleted.
        connect(animation, &Animation::contentChanged, this, [this] { setCurrentFrame(_currentFrame); });
    }
    setEnabled(animation != nullptr);
    updateSize();
}

void FrameEditorWidget::setImageProvider(ImageProvider provider)
{
    _imageProvider = std::move(provider);
    update();
}

void FrameEditorWidget::setCurrentFrame(int index)
{
    if (!_animation)
        return;
    // With 4 frames, 9 becomes 3 and -2 becomes 0. With no frames the upper bound is -1, and the
    // outer qMax still gives 0.
    _currentFrame = qMax(0, qMin(index, _animation->frameCount() - 1));
    update();
    emit currentFrameChanged(_currentFrame);
    // The position is the same but the cell belongs to another frame, so listeners must reload its
    // flags and offset.
    if (_selectedCell.x() >= 0)
        emit selectedCellChanged(_selectedCell);
}

void FrameEditorWidget::setCellActions(QAction* rotated, QAction* flipped, QAction* mirrored)
{
    // The actions made in the constructor have this widget as parent and are replaced here;
    // actions handed in by an owner are left alone.
    for (const QPointer<QAction>& held : { _rotated, _flipped, _mirrored }) {
        if (held && held->parent() == this)
            held->deleteLater();
    }
    _cellMenu->clear();
    _rotated = rotated;
    _flipped = flipped;
    _mirrored = mirrored;
    // Not connected to applyCellActions: the owner has to pass their changes on through
    // setRotated, setFlipped and setMirrored.
    for (QAction* action : { rotated, flipped, mirrored }) {
        if (action)
            _cellMenu->addAction(action);
    }
}

void FrameEditorWidget::updateSize()
{
    resize(sizeHint());
    // The size policy is fixed, so a layout has to be told that the size hint changed.
    updateGeometry();
    update();
}

int FrameEditorWidget::cellSize() const
{
    const bool sprites = _animation && _animation->cellKind() == Animation::SpriteCells;
    // Pixels per cell side: at the initial zoom of 8, a tile cell is 64 wide and a sprite cell
    // 128.
    return (sprites ? 16 : 8) * _zoom;
}

bool FrameEditorWidget::isValidCell(int column, int row) const
{
    return _animation && column >= 0 && column < _animation->width() && row >= 0
        && row < _animation->height();
}

QPointer<AnimationFrame> FrameEditorWidget::currentFrame() const
{
    if (!_animation || _animation->frameCount() == 0)
        return nullptr;
    // The index can be stale between a change of the frame list and the contentChanged that clamps
    // it; the first frame stands in until then.
    if (_currentFrame < 0 || _currentFrame >= _animation->frameCount())
        return _animation->frames().first();
    return _animation->frames().at(_currentFrame);
}

AnimationFrame::Cell FrameEditorWidget::selectedCell() const
{
    const QPointer<AnimationFrame> frame = currentFrame();
    if (!frame || !isValidCell(_selectedCell.x(), _selectedCell.y()))
        return AnimationFrame::Cell();
    return frame->cell(_selectedCell.y(), _selectedCell.x());
}

QString FrameEditorWidget::dragMimeType() const
{
    if (_animation && _animation->cellKind() == Animation::SpriteCells)
        return Payloads::SpriteDragMimeType;
    return Payloads::TileDragMimeType;
}

QSize FrameEditorWidget::sizeHint() const
{
    const int edge = cellSize();
    if (!_animation)
        return QSize(edge, edge);
    // A block of 4 by 2 tiles at zoom 8 asks for 256 by 128 pixels.
    return QSize(_animation->width() * edge, _animation->height() * edge);
}

void FrameEditorWidget::setRotated(bool rotated)
{
    writeSelected([rotated](AnimationFrame::Cell& cell) { cell.rotate = rotated; });
}

void FrameEditorWidget::setMirrored(bool mirrored)
{
    writeSelected([mirrored](AnimationFrame::Cell& cell) { cell.mirror = mirrored; });
}

void FrameEditorWidget::setFlipped(bool flipped)
{
    writeSelected([flipped](AnimationFrame::Cell& cell) { cell.flip = flipped; });
}

void FrameEditorWidget::setOffset(int offset)
{
    writeSelected([offset](AnimationFrame::Cell& cell) { cell.offset = offset; });
}

void FrameEditorWidget::zoomIn()
{
    // Doubling and halving keep the zoom on powers of two from 1 to 64. At 1, halving gives 0,
    // which qMax in zoomOut lifts back to 1.
    _zoom = qMin(_zoom * 2, MaxZoom);
    updateSize();
}

void FrameEditorWidget::zoomOut()
{
    _zoom = qMax(_zoom / 2, MinZoom);
    updateSize();
}

bool FrameEditorWidget::writeCell(const QPoint& cell, const std::function<void(AnimationFrame::Cell&)>& write)
{
    const QPointer<AnimationFrame> frame = currentFrame();
    if (!frame)
        return false;
    // The callback gets a copy of the whole cell, so the fields it does not touch are written back
    // as they were.
    AnimationFrame::Cell value = frame->cell(cell.y(), cell.x());
    write(value);
    return frame->writeCell(cell.y(), cell.x(), value);
}

bool FrameEditorWidget::writeSelected(const std::function<void(AnimationFrame::Cell&)>& write)
{
    return writeCell(_selectedCell, write);
}

void FrameEditorWidget::applyCellActions()
{
    if (!currentFrame() || _selectedCell.x() < 0)
        return;
    // The actions are read again before each write: a receiver of the frame's
    // signal may have replaced them.
    writeSelected([this](AnimationFrame::Cell& cell) { cell.rotate = _rotated && _rotated->isChecked(); });
    writeSelected([this](AnimationFrame::Cell& cell) { cell.flip = _flipped && _flipped->isChecked(); });
    writeSelected([this](AnimationFrame::Cell& cell) { cell.mirror = _mirrored && _mirrored->isChecked(); });
    // Sent once after the three writes, so listeners read the final flags.
    emit selectedCellChanged(_selectedCell);
}

} // namespace AnimationEditor
