#include "model/spriteanim.h"
#include "model/modeltypes.h"

#include <QMetaType>
#include <QPointer>

#include "model/nximage.h"
#include "model/spritebank.h"

SpriteAnim::SpriteAnim(QObject* parent)
    : Animation(SpriteCells, tr("New Sprite"), parent)
{
    ModelTypes::registerAll();

    addFrame();
    emit contentChanged();
}

SpriteAnim::~SpriteAnim() = default;

quint32 SpriteAnim::keyAt(int number) const
{
    const auto* bank = qobject_cast<const SpriteBank*>(parent());
    return bank ? bank->keyAt(number) : 0;
}

int SpriteAnim::shownNumberOf(quint32 key) const
{
    const auto* bank = qobject_cast<const SpriteBank*>(parent());
    if (!bank)
        return -1;
    const int number = bank->numberOf(key);
    if (number >= 0)
        return number;
    // A key the bank never had stays as it was written.
    return bank->standInOf(key) != 0 ? bank->shownNumberOf(key) : -1;
}

QImage SpriteAnim::thumbnail(QSize size) const
{
    const auto* bank = qobject_cast<const SpriteBank*>(parent());
    // A damaged project file can bring a sprite animation without frames (or
    // of no size); it shows as an empty tile rather than failing. The sheet's
    // colour table is opaque, so the cells normally cover every pixel; the
    // background only shows where a sheet has no colour table.
    if (!bank)
        return emptyThumbnail(size);
    return firstFrameThumbnail(size, SpriteBank::SpriteSize, false, [bank](const AnimationFrame::Cell& c) {
        return NxImage::transformed(bank->sprite(c.index), c.rotate, c.flip, c.mirror);
    });
}
