#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

#include "model/animation.h"

// An animation of a sprite bank: its cells index the bank's 16x16 sprites.
// The bank must be the animation's QObject parent.
class SpriteAnim : public Animation
{
    Q_OBJECT

public:
    // Named "New Sprite", 1x1 cells, with one frame.
    explicit SpriteAnim(QObject* parent);
    ~SpriteAnim() override;

    // The first frame, 16 pixels a cell from the parent bank's sheet, scaled
    // into size keeping the aspect ratio. Without a frame or a bank the result
    // is a plain (32, 32, 32) image of exactly size.
    QImage thumbnail(QSize size) const override;
    quint32 keyAt(int number) const override;
    int shownNumberOf(quint32 key) const override;
    const QObject* cellSet() const override;
};
