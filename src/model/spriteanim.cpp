#include "model/spriteanim.h"

#include <QMetaType>
#include <QPainter>
#include <QPointer>

#include "model/nximage.h"
#include "model/spritebank.h"

SpriteAnim::SpriteAnim(QObject* parent)
    : Animation(SpriteCells, QStringLiteral("New Sprite"), parent)
{
    static const bool registered = [] {
        qRegisterMetaType<QPointer<SpriteAnim>>();
        return true;
    }();
    Q_UNUSED(registered);

    addFrame();
    emit contentChanged();
}

SpriteAnim::~SpriteAnim() = default;

QImage SpriteAnim::thumbnail(QSize size) const
{
    const auto* bank = qobject_cast<const SpriteBank*>(parent());
    AnimationFrame* first = frame(0);
    // A damaged project file can bring a sprite animation without frames (or
    // of no size); it shows as an empty tile rather than failing.
    if (!bank || !first || width() <= 0 || height() <= 0)
        return emptyThumbnail(size);

    const int cell = SpriteBank::SpriteSize;
    QImage canvas(width() * cell, height() * cell, QImage::Format_ARGB32);
    if (canvas.isNull())
        return emptyThumbnail(size);
    // The sheet's colour table is opaque, so the cells normally cover every
    // pixel; the fill only shows where a sheet has no colour table.
    canvas.fill(QColor(32, 32, 32));

    QPainter painter(&canvas);
    const AnimationFrame::Cells& cells = first->cells();
    for (int row = 0; row < cells.size() && row < height(); ++row) {
        const QList<AnimationFrame::Cell>& line = cells.at(row);
        for (int column = 0; column < line.size() && column < width(); ++column) {
            const AnimationFrame::Cell& c = line.at(column);
            const QImage picture = NxImage::transformed(bank->sprite(c.index), c.rotate, c.flip, c.mirror);
            // QPainter cannot draw an indexed image without colours (a bank
            // whose palette is missing): such a cell keeps the fill.
            if (picture.colorCount() > 0)
                painter.drawImage(column * cell, row * cell, picture);
        }
    }
    painter.end();
    return canvas.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
}
