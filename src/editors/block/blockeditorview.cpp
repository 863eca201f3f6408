/*
 * Keeps the block model, the list widget and the editor in step when a block is added, cloned or
 * deleted. Adding goes to the model first, then to the list and the editor, and is announced last.
 * Deleting is announced first, then leaves the list and finally the model.
 */
#include "editors/block/blockeditorview.h"

#include <QMessageBox>

#include "editors/block/viewbuilder.h"

namespace BlockEditor {

View::View(MapObjects* blocks, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent)
    , _blocks(blocks)
    , _list(AnimationEditor::AnimationListWidget::ShowButtons
                | AnimationEditor::AnimationListWidget::ContextMenu,
            this)
    , _editor(new AnimationEditorWidget(this))
{
    auto* builder = new ViewBuilder(this);
    builder->build();
    delete builder;
}

View::~View()
{
    // The list is a member and goes before the splitter: its last selection
    // change must not reach the editor.
    disconnect(&_list, nullptr, this, nullptr);
}

void View::addNewAnimation()
{
    if (!_blocks)
        return;
    auto* block = new TileAnimation(_blocks);
    block->setName(tr("New Object"));
    block->setTileSet(_blocks->tileSet());
    _blocks->addAnimation(block);
    block->appendFrame();
    showAdded(block);
}

void View::cloneAnimation(Animation* animation)
{
    auto* source = qobject_cast<TileAnimation*>(animation);
    // Only a block that this view's model still holds can be cloned; another kind of animation
    // casts to null and is refused.
    if (!source || !_blocks || !_blocks->animations().contains(source->id()))
        return;
    // Filled while it has no parent, then given the model as its owner before it is added.
    auto* copy = new TileAnimation(nullptr);
    copy->setName(tr("%1 (Copy)").arg(source->name()));
    copy->setTileSet(source->tileSet());
    copy->storeMapObjectType(source->mapObjectType());
    copy->setDelay(source->delay());
    copy->copyFrames(source, true);
    copy->setParent(_blocks);
    _blocks->addAnimation(copy);
    showAdded(copy);
}

void View::showAdded(TileAnimation* block)
{
    _list.addAnimation(block, true);
    if (_editor)
        _editor->setAnimation(block);
    emit animationAdded(block);
}

void View::deleteAnimation()
{
    // Guarded because exec() below runs an event loop in which the block may be deleted; it is
    // tested again after the answer.
    const QPointer<TileAnimation> block = qobject_cast<TileAnimation*>(_list.currentAnimation());
    if (_editor)
        _editor->setAnimation(nullptr);
    if (!block)
        return;

    QMessageBox question(QMessageBox::Question, tr("Delete?"),
                         tr("Are you sure you want to remove this animation?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::NoButton);
    if (question.exec() != QMessageBox::Yes) {
        if (_editor && block)
            _editor->setAnimation(block);
        return;
    }
    if (!block)
        return;
    // The id is copied first, since a receiver of the signal could delete the block; both removals
    // then work by id alone.
    const QUuid id = block->id();
    emit animationRemoved(block);
    _list.removeAnimation(id);
    if (_blocks)
        _blocks->removeAnimation(id);
}

} // namespace BlockEditor
