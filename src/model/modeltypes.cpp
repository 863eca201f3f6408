#include "model/modeltypes.h"

#include <QList>
#include <QMetaType>
#include <QPointer>

#include "model/animation.h"
#include "model/animationframe.h"
#include "model/map.h"
#include "model/project.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"

namespace ModelTypes {

void registerAll()
{
    static const bool registered = [] {
        qRegisterMetaType<TileMap::TileData>("TileMap::TileData");
        qRegisterMetaType<Map::PlacedSprite>("Map::PlacedSprite");
        qRegisterMetaType<QPointer<Map>>("QPointer<Map>");
        qRegisterMetaType<CreateAction>("CreateAction");
        qRegisterMetaType<Animation*>();
        // The one item also registered by value, whose default construction
        // makes a frame without a parent; other code that needs the frame in
        // a QVariant or queued connection takes the pointer.
        qRegisterMetaType<AnimationFrame>();
        qRegisterMetaType<AnimationFrame*>();
        qRegisterMetaType<TileAnimation*>();
        qRegisterMetaType<QPointer<TileAnimation>>();
        qRegisterMetaType<QPointer<SpriteAnim>>();
        qRegisterMetaType<QPointer<SpriteBank>>();
        qRegisterMetaType<QList<QPointer<SpriteBank>>>();
        qRegisterMetaType<QPointer<TileSet>>();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace ModelTypes
