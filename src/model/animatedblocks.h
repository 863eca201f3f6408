#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include "model/animationproperties.h"

// The block animations placed on one map, in placing order. A placement is
// found and removed by its exact area.
class AnimatedBlocks : public QObject
{
    Q_OBJECT

public:
    using Placements = QList<QPointer<AnimationProperties>>;

    explicit AnimatedBlocks(QObject* parent = nullptr);
    ~AnimatedBlocks() override;

    const Placements& animations() const { return _animations; }
    Placements& animations() { return _animations; }

    // The first placement whose area has the same four edges, or null.
    QPointer<AnimationProperties> find(const QRect& area) const;
    // Takes every placement with exactly that area out of the list; the
    // others keep their order. Emits removed when one was taken out.
    void remove(const QRect& area);

signals:
    // Placements were taken out of the list: the map draws its object
    // layer without them.
    void removed();

private:
    Placements _animations;
};
