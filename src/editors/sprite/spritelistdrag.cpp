// Sprite list: dragging a sprite within the list to move or copy it.
#include "editors/sprite/spritelist.h"

#include "editors/canvas/payloads.h"

#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>

namespace SpriteEditor {

void SpriteList::startDrag(int source)
{
    const int cell = 16 * _zoom;
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setData(Payloads::SpriteDragMimeType, Payloads::encodeSpriteDrag(source));
    drag->setMimeData(mime);
    drag->setPixmap(QPixmap::fromImage(_sprites->sprite(source).scaled(cell, cell)));
    execDrag(drag, Qt::MoveAction);
    drag->deleteLater();
}

void SpriteList::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(Payloads::SpriteDragMimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SpriteList::dragMoveEvent(QDragMoveEvent* event)
{
    const int index = indexAt(event->position().toPoint());
    if (index != _dropIndex) {
        _dropIndex = index;
        update();
    }
}

void SpriteList::dragLeaveEvent(QDragLeaveEvent*)
{
    _dropIndex = -1;
    update();
}

void SpriteList::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(Payloads::SpriteDragMimeType)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Only this list starts the drag, so the press that began it names the
    // source; the payload is for other receivers.
    const int source = indexAt(_pressPosition);
    const int target = _dropIndex;
    if (isValidIndex(source) && isValidIndex(target)) {
        const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
        if (modifiers == Qt::ShiftModifier)
            emit copySprite(source, target);
        else if (modifiers == Qt::NoModifier)
            emit moveSprite(source, target);
    }
    update();
    _dropIndex = -1;
}

} // namespace SpriteEditor
