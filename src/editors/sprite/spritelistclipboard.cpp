// Sprite list: copying a sprite's image out and pasting a picture in.
#include "editors/sprite/spritelist.h"

#include "editors/canvas/canvasclipboard.h"
#include "editors/sprite/spritepicture.h"
#include "widgets/quorvaneui.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace SpriteEditor {

void SpriteList::copyImage()
{
    const int index = indexAt(_pressPosition);
    if (!isValidIndex(index))
        return;
    CanvasClipboard::Content content;
    content.image = _sprites->sprite(index);
    content.reserved = 0;
    content.imageType
        = _sprites->depth() == Quorvane::FourBit ? Quorvane::Ui::Offset16 : Quorvane::Ui::Full256;
    content.paletteId = _sprites->palette() ? _sprites->palette()->id() : QUuid();
    CanvasClipboard::writeClipboard(content);
}

void SpriteList::pasteImage()
{
    const int index = indexAt(_pressPosition);
    if (!isValidIndex(index))
        return;
    QImage picture;
    CanvasClipboard::Content content;
    // The canvas's own clipboard content comes first; any other image serves only when that cannot
    // be read. With neither, picture stays null, fromPicture() returns null and the bank is left
    // alone.
    if (CanvasClipboard::readClipboard(content)) {
        picture = content.image;
    } else if (const QMimeData* mime = QGuiApplication::clipboard()->mimeData(); mime && mime->hasImage()) {
        picture = QGuiApplication::clipboard()->pixmap().toImage();
    }
    const QImage sprite = SpritePicture::fromPicture(picture, _sprites->palette());
    if (sprite.isNull())
        return;
    // The bank's imageChanged signal is what lets SpriteWindow put the new pixels on its canvas
    // when this sprite is the one shown there.
    _sprites->setImage(index, sprite);
    update();
}

} // namespace SpriteEditor
