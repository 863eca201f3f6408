/*
 * Takes a new view through layout, signal wiring and filling, in an order that gives the editor
 * its tile set and the list its connections before the first block is listed.
 */
#include "editors/block/viewbuilder.h"

namespace BlockEditor {

ViewBuilder::ViewBuilder(View* view)
    : QObject(view)
    , _view(view)
{ }

ViewBuilder::~ViewBuilder() = default;

void ViewBuilder::build()
{
    layOut();
    connectList();
    if (_view && _view->_blocks)
        _view->_editor->setTiles(_view->_blocks->tileSet());
    fill();
}

void ViewBuilder::layOut()
{
    if (!_view)
        return;
    _view->_list.setContentsMargins(0, 0, 0, 0);
    _view->addWidget(&_view->_list);
    _view->addWidget(_view->_editor);
    _view->_editor->setEnabled(false);
}

void ViewBuilder::connectList()
{
    if (!_view)
        return;
    // The lambda below outlives the builder, so it captures the view itself and not the builder's
    // member; the connection ends with the view, its context object.
    View* view = _view;
    using List = AnimationEditor::AnimationListWidget;
    QObject::connect(&view->_list, &List::addRequested, view, &View::addNewAnimation);
    QObject::connect(&view->_list, &List::removeRequested, view, &View::deleteAnimation);
    QObject::connect(&view->_list, &List::selectedItemChanged, view, [view](Animation* animation) {
        // A null or another kind of animation casts to null and is passed on as no block.
        if (view->_editor)
            view->_editor->setAnimation(qobject_cast<TileAnimation*>(animation));
    });
    QObject::connect(&view->_list, &List::cloneRequested, view, &View::cloneAnimation);
}

void ViewBuilder::fill()
{
    if (!_view || !_view->_blocks)
        return;
    for (const QPointer<TileAnimation>& block : _view->_blocks->animations()) {
        if (block)
            _view->_list.addAnimation(block, false);
    }
}

} // namespace BlockEditor
