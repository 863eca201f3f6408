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
    return bank ? bank->keyFor(number) : Numbering::numberKey(number);
}

int SpriteAnim::shownNumberOf(quint32 key) const
{
    const auto* bank = qobject_cast<const SpriteBank*>(parent());
    return bank ? bank->shownNumberOf(key) : Numbering::keptNumber(key);
}

const QObject* SpriteAnim::cellSet() const
{
    return qobject_cast<const SpriteBank*>(parent());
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
    return firstFrameThumbnail(size, SpriteBank::SpriteSize, false, [bank](const AnimationFrame::Cell& c, int number) {
        return NxImage::transformed(bank->sprite(number), c.rotate, c.flip, c.mirror);
    });
}
