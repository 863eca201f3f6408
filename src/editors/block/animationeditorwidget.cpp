/*
 * Joins the tool bar, tool buttons, palette offset box, frame editor and playback controls into an
 * editor for one block. setAnimation() cuts the old block's connections and connectBlock() makes
 * the new ones, then fills the fields. Edits of block properties go from the tool bar to the
 * block, while cell edits go through the frame editor. In the other direction, selectedCellChanged
 * loads the selected cell into the tools and the offset box. Playback is a timer that steps the
 * frame index, which is kept here and in the frame editor. The tile set is supplied separately
 * through setTiles().
 */
#include "editors/block/animationeditorwidget.h"
#include "widgets/quorvaneui.h"
#include "widgets/toolcolumn.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace BlockEditor {

using Quorvane::Ui::ToolButton;

AnimationEditorWidget::AnimationEditorWidget(QWidget* parent)
    : QWidget(parent)
    , _frameEditor(this)
    , _paletteOffset(this)
    , _tools(1, this)
    , _controls(this)
{
    _paletteOffset.setRange(0, 15);
    _timer.setTimerType(Qt::PreciseTimer);
    buildTools();
    buildLayout();
    connect(&_frameEditor, &AnimationEditor::FrameEditorWidget::selectedCellChanged, this,
            &AnimationEditorWidget::selectionChanged);
    _tools.setShortcutScope(this);
    connect(&_tools, &ToolPalette::actionActivated, this, &AnimationEditorWidget::changeTileState);
    connect(&_controls, &AnimationControlWidget::buttonClicked, this,
            &AnimationEditorWidget::mediaControlButtonClicked);
    connect(&_timer, &QTimer::timeout, this, &AnimationEditorWidget::animate);
    // Direct, so the type is in the block before the block's own setter runs.
    connect(&_toolBar, &BlockEditorToolBar::blockTypeChanged, this, &AnimationEditorWidget::storeBlockType,
            Qt::DirectConnection);
    setEnabled(false);
}

AnimationEditorWidget::~AnimationEditorWidget()
{
    _timer.stop();
    if (_animation)
        disconnect(_animation, nullptr, this, nullptr);
    // Members go before the QWidget base; none of their last signals may
    // reach this half-destroyed widget.
    disconnect(&_frameEditor, nullptr, this, nullptr);
    disconnect(&_toolBar, nullptr, this, nullptr);
    disconnect(&_tools, nullptr, this, nullptr);
    disconnect(&_controls, nullptr, this, nullptr);
}

void AnimationEditorWidget::buildTools()
{
    _tools.addButtons({ ToolButton::ZoomIn, ToolButton::ZoomOut, ToolButton::RotateCW, ToolButton::Flip,
                        ToolButton::Mirror, ToolButton::PaintPalette });
    for (ToolButton button : { ToolButton::RotateCW, ToolButton::Flip, ToolButton::Mirror })
        _tools.setCheckable(button);
    // The actions exist once addButtons has run. The cell menu and the tool buttons then share the
    // same three actions and so the same checked state.
    _frameEditor.setCellActions(_tools.action(ToolButton::RotateCW), _tools.action(ToolButton::Flip),
                                _tools.action(ToolButton::Mirror));
    _tools.action(ToolButton::PaintPalette)->setToolTip(tr("Update palette offsets to default values"));
}

void AnimationEditorWidget::buildLayout()
{
    auto* outer = new QHBoxLayout(this);
    outer->setSpacing(2);
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    outer->addLayout(column);
    column->addWidget(&_toolBar);
    auto* inner = new QHBoxLayout();
    column->addLayout(inner);

    auto* left = new QVBoxLayout();
    left->addWidget(new ToolColumn(&_tools), 0);
    left->addSpacing(5);
    left->addWidget(&_paletteOffset, 0, Qt::AlignTop);
    // The large stretch takes the spare height and keeps the tools and the offset box at the top.
    left->addStretch(1000);
    inner->addLayout(left);

    auto* right = new QVBoxLayout();
    auto* scrollArea = new QScrollArea(this);
    scrollArea->setAlignment(Qt::AlignCenter);
    scrollArea->setWidgetResizable(true);
    scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The scroll area becomes the parent. As a member, the frame editor is destroyed before the
    // QWidget base deletes the scroll area, so it is not deleted twice.
    scrollArea->setWidget(&_frameEditor);
    right->addWidget(scrollArea, 1);
    right->addWidget(&_controls);
    inner->addLayout(right);
}

void AnimationEditorWidget::setTiles(const QPointer<TileSet>& tiles)
{
    _tiles = tiles;
    // The callbacks hold their own guarded pointer: once the tile set is destroyed, cells get no
    // image and drops are refused. Another tile set takes effect through a new call of setTiles.
    const QPointer<TileSet> source = tiles;
    // The frame editor follows the tile set of the block it shows.
    _frameEditor.setImageProvider([source](const AnimationFrame::Cell& cell, int number) {
        if (!source)
            return QImage();
        return source->tileImage(number, cell.rotate, cell.flip, cell.mirror, cell.offset);
    });
    // Without a tile set every index is refused. With 256 tiles, 0 to 255 pass.
    _frameEditor.setDropIndexCheck(
        [source](qint32 index) { return source && index >= 0 && index < source->tileCount(); });
}

void AnimationEditorWidget::setAnimation(TileAnimation* anim)
{
    // Stopped before the switch, so that no tick steps the new block with the old playback.
    _timer.stop();
    if (_animation) {
        disconnect(&_toolBar, nullptr, _animation, nullptr);
        disconnect(_animation, nullptr, this, nullptr);
        disconnect(_animation, nullptr, &_frameEditor, nullptr);
    }
    // Not tied to the block, so dropped whether or not it still exists.
    disconnect(&_toolBar, &BlockEditorToolBar::delayChanged, this, &AnimationEditorWidget::setAnimationDelay);
    // connectBlock makes these two connections again for each block; left in place they would add
    // up, and one change would be handled several times.
    disconnect(&_paletteOffset, nullptr, &_frameEditor, nullptr);

    // Set before connectBlock, because filling the delay field can call setAnimationDelay, which
    // works on _animation.
    _animation = anim;
    _currentFrame = 0;
    if (anim)
        connectBlock(anim);
    else
        _frameEditor.setAnimation(nullptr);
    setEnabled(anim != nullptr);
}

void AnimationEditorWidget::connectBlock(TileAnimation* block)
{
    connect(&_paletteOffset, &QSpinBox::valueChanged, &_frameEditor,
            &AnimationEditor::FrameEditorWidget::setOffset);
    connect(&_toolBar, &BlockEditorToolBar::nameChanged, block, &Animation::setName);
    connect(&_toolBar, &BlockEditorToolBar::widthChanged, block, &Animation::setWidth);
    connect(&_toolBar, &BlockEditorToolBar::heightChanged, block, &Animation::setHeight);
    connect(&_toolBar, &BlockEditorToolBar::delayChanged, this, &AnimationEditorWidget::setAnimationDelay);
    connect(&_toolBar, &BlockEditorToolBar::blockTypeChanged, block, &TileAnimation::setMapObjectType);
    connect(block, &QObject::destroyed, this, &AnimationEditorWidget::blockDestroyed);

    // Filled after the connections: values the block already has travel back
    // into it and change nothing.
    _toolBar.name().setText(block->name());
    _toolBar.width().setValue(block->width());
    _toolBar.height().setValue(block->height());
    _toolBar.delay().setValue(block->delay());
    _toolBar.showType(block->mapObjectType());
    // Also resets the frame editor to frame 0 without a signal, which matches _currentFrame and
    // the counter set to 1 below.
    _frameEditor.setAnimation(block);
    _controls.setFrameCounter(1, block->frameCount());
    emit block->delayChanged(block->delay());
    // Set here as well, since setAnimationDelay does not run when the delay field already held
    // this value.
    _timer.setInterval(intervalFor(block->delay()));
}

void AnimationEditorWidget::blockDestroyed()
{
    // The block went without the view clearing it first: show no block.
    _timer.stop();
    // destroyed comes from the QObject destructor, when the block's own part is gone, so nothing
    // may be called on it. Qt removes the connections tied to the block; the two below are not and
    // are cut by hand.
    _animation = nullptr;
    _currentFrame = 0;
    disconnect(&_toolBar, &BlockEditorToolBar::delayChanged, this, &AnimationEditorWidget::setAnimationDelay);
    disconnect(&_paletteOffset, nullptr, &_frameEditor, nullptr);
    _frameEditor.setAnimation(nullptr);
    setEnabled(false);
}

void AnimationEditorWidget::storeBlockType(MapObjectType type)
{
    if (!_animation)
        return;
    _animation->storeMapObjectType(type);
    // The frame editor listens to this too and clamps its frame index again.
    emit _animation->contentChanged();
}

void AnimationEditorWidget::play()
{
    if (!_animation)
        return;
    _timer.setTimerType(Qt::PreciseTimer);
    // The delay is read afresh at each start. The frame on show stays for one full interval before
    // the first step.
    _timer.setInterval(intervalFor(_animation->delay()));
    _timer.start();
}

void AnimationEditorWidget::pause()
{
    // Neither pause nor stop goes back to frame 0, so play continues from the frame on show.
    _timer.stop();
}

void AnimationEditorWidget::stop()
{
    _timer.stop();
}

void AnimationEditorWidget::setAnimationDelay(int delay)
{
    if (!_animation)
        return;
    // Stored as Animation::setDelay does, signal included.
    _animation->setDelay(delay);
    // Takes effect on a running preview too, without a new start.
    _timer.setInterval(intervalFor(delay));
}

void AnimationEditorWidget::selectionChanged()
{
    // Without a valid selection this is a default cell, so the tools show its default values.
    const AnimationFrame::Cell cell = _frameEditor.selectedCell();
    _tools.setChecked(ToolButton::RotateCW, cell.rotate);
    _tools.setChecked(ToolButton::Flip, cell.flip);
    _tools.setChecked(ToolButton::Mirror, cell.mirror);
    // A differing value makes the box emit valueChanged, which calls setOffset. The frame editor
    // already holds the new selection, so going from a cell with offset 2 to one with 5 writes 5
    // into the cell that has it.
    _paletteOffset.setValue(cell.offset);
}

} // namespace BlockEditor
