#include "editors/sprite/spriteeditorview.h"

#include <QMetaEnum>
#include <QScrollArea>
#include <QVBoxLayout>

#include "model/nximage.h"
#include "model/spriteanim.h"
#include "widgets/quorvaneui.h"
#include "widgets/toolcolumn.h"

namespace SpriteEditor {

using Quorvane::Ui::ToolButton;

View::View(SpriteBank* sprites, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
    , _sprites(sprites)
{
    _animationList = new AnimationEditor::AnimationListWidget(
        AnimationEditor::AnimationListWidget::ShowButtons | AnimationEditor::AnimationListWidget::ContextMenu
            | AnimationEditor::AnimationListWidget::ShowDetails,
        this);
    _toolBar = new ToolBar(this);
    _toolPalette = new ToolPalette(1, this);
    _toolPalette->setShortcutScope(this);
    _controls = new AnimationControlWidget(this);
    _frameEditor = new AnimationEditor::FrameEditorWidget(this);
    addWidget(_animationList);
    buildLayout();
    const QPointer<SpriteBank> bank = sprites;
    _frameEditor->setImageProvider(
        [bank](const AnimationFrame::Cell& cell, int number) { return cellImage(bank, cell, number); });
    connectParts();
    if (sprites) {
        for (const QPointer<SpriteAnim>& animation : sprites->animations()) {
            if (animation)
                _animationList->addAnimation(animation, false);
        }
    }
    setEditingEnabled(false);
}

View::~View() = default;

void View::buildLayout()
{
    auto* panel = new QWidget(this);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    auto* middle = new QHBoxLayout();

    _toolPalette->addButtons({ ToolButton::ZoomIn, ToolButton::ZoomOut, ToolButton::RotateCW,
                               ToolButton::Flip, ToolButton::Mirror });
    for (ToolButton button : { ToolButton::RotateCW, ToolButton::Flip, ToolButton::Mirror })
        _toolPalette->setCheckable(button);
    _frameEditor->setCellActions(_toolPalette->action(ToolButton::RotateCW),
                                 _toolPalette->action(ToolButton::Flip),
                                 _toolPalette->action(ToolButton::Mirror));

    auto* scrollArea = new QScrollArea(this);
    scrollArea->setAlignment(Qt::AlignCenter);
    scrollArea->setWidgetResizable(true);
    scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    scrollArea->setWidget(_frameEditor);

    middle->addWidget(new ToolColumn(_toolPalette), 0, Qt::AlignLeft);
    middle->addWidget(scrollArea, 1);
    column->addWidget(_toolBar, 0, Qt::AlignTop);
    column->addLayout(middle, 10);
    column->addWidget(_controls);
    addWidget(panel);
}

void View::connectParts()
{
    // The list and the frame editor follow the bank's sprites themselves.
    connect(_animationList, &AnimationEditor::AnimationListWidget::addRequested, this, &View::addAnimation);
    connect(_animationList, &AnimationEditor::AnimationListWidget::removeRequested, this,
            &View::deleteAnimation);
    connect(_animationList, &AnimationEditor::AnimationListWidget::cloneRequested, this,
            &View::cloneAnimation);
    connect(_animationList, &AnimationEditor::AnimationListWidget::selectedItemChanged, this,
            &View::changeAnim);
    connect(_toolPalette, &ToolPalette::actionActivated, this, &View::toolClicked);
    connect(_controls, &AnimationControlWidget::buttonClicked, this, &View::animButtonClicked);
    connect(_toolBar, &ToolBar::delayChanged, this, &View::setAnimationDelay);
    connect(&_timer, &QTimer::timeout, this, &View::animate);
    connect(_frameEditor, &AnimationEditor::FrameEditorWidget::selectedCellChanged, this,
            &View::updateToolPalette);
}

QImage View::cellImage(const QPointer<SpriteBank>& sprites, const AnimationFrame::Cell& cell, int number)
{
    if (!sprites)
        return QImage();
    const QImage sprite = sprites->sprite(number);
    // An indexed image without colours cannot be drawn; such a sheet (a bank
    // read without its palette) shows its cells black instead.
    if (sprite.colorCount() == 0)
        return QImage();
    return NxImage::transformed(sprite, cell.rotate, cell.flip, cell.mirror);
}

void View::setEditingEnabled(bool enabled)
{
    _controls->setEnabled(enabled);
    _toolPalette->setEnabled(enabled);
}

void View::addAnimation()
{
    if (!_sprites)
        return;
    _timer.stop();
    const QPointer<SpriteAnim> animation = _sprites->createAnimation();
    _animationList->addAnimation(animation, true);
}

void View::changeAnim(Animation* animation)
{
    if (!_sprites)
        return;
    auto* sprite = qobject_cast<SpriteAnim*>(animation);
    for (ToolButton button : { ToolButton::RotateCW, ToolButton::Flip, ToolButton::Mirror })
        _toolPalette->setChecked(button, false);
    _toolBar->setAnimation(sprite);
    _frameEditor->setAnimation(sprite);
    setEditingEnabled(sprite != nullptr);
    if (!sprite)
        return;
    _timer.setInterval(intervalFor(sprite->delay()));
    _controls->setFrameCounter(1, sprite->frameCount());
}

void View::cloneAnimation(Animation* animation)
{
    auto* source = qobject_cast<SpriteAnim*>(animation);
    if (!_sprites || !source)
        return;
    _timer.stop();
    const QPointer<SpriteAnim> copy = _sprites->createAnimation();
    copy->setName(tr("%1 (copy)").arg(source->name()));
    copy->setDelay(source->delay());
    copy->setSize(source->size());
    copy->copyFrames(source, false);
    _animationList->addAnimation(copy, true);
}

void View::deleteAnimation()
{
    if (!_sprites)
        return;
    _timer.stop();
    const QPointer<Animation> animation = _animationList->currentAnimation();
    _frameEditor->setAnimation(nullptr);
    if (animation) {
        const QUuid id = animation->id();
        _animationList->removeAnimation(id);
        _sprites->removeAnimation(id);
    }
    setEditingEnabled(false);
}

void View::toolClicked(ToolButton button, bool checked)
{
    switch (button) {
    case ToolButton::ZoomIn:
        _frameEditor->zoomIn();
        break;
    case ToolButton::ZoomOut:
        _frameEditor->zoomOut();
        break;
    case ToolButton::RotateCW:
        _frameEditor->setRotated(checked);
        break;
    case ToolButton::Flip:
        _frameEditor->setFlipped(checked);
        break;
    case ToolButton::Mirror:
        _frameEditor->setMirrored(checked);
        break;
    default:
        qWarning().noquote() << "Unhandled button"
                             << QMetaEnum::fromType<Quorvane::Ui::ToolButton>().valueToKey(button);
        break;
    }
}

void View::updateToolPalette()
{
    const AnimationFrame::Cell cell = _frameEditor->selectedCell();
    _toolPalette->setChecked(ToolButton::RotateCW, cell.rotate);
    _toolPalette->setChecked(ToolButton::Mirror, cell.mirror);
    _toolPalette->setChecked(ToolButton::Flip, cell.flip);
}

} // namespace SpriteEditor
