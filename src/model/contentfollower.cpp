/*
 * Funnels the change signals of tile sets, sprite banks and sprite animations into one changed().
 * Each source passes take() before its drawing signals are connected, so one reached by several
 * routes is connected only once. Sources are held in QPointers: a deleted one turns null and stops
 * matching, and its entry stays until clear().
 */
#include "model/contentfollower.h"

#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "model/tileset.h"

ContentFollower::ContentFollower(QObject* parent)
    : QObject(parent)
{ }

ContentFollower::~ContentFollower() = default;

bool ContentFollower::take(const QObject* source)
{
    if (!source || follows(source))
        return false;
    _sources.append(source);
    return true;
}

bool ContentFollower::follows(const QObject* source) const
{
    for (const QPointer<const QObject>& followed : _sources) {
        // Without the first test a null source would match the null that a deleted one leaves
        // behind.
        if (followed && followed == source)
            return true;
    }
    return false;
}

void ContentFollower::follow(const TileSet* tiles)
{
    if (!take(tiles))
        return;
    // Tiles deleted, inserted or exchanged during a structure edit are heard
    // with the edit's end: a move of one tile across the whole set is one
    // redraw, not one per exchange.
    connect(tiles, &TileSet::tileChanged, this, &ContentFollower::changed);
    connect(tiles, &TileSet::structureChanged, this, &ContentFollower::changed);
    connect(tiles, &TileSet::restored, this, &ContentFollower::changed);
    connect(tiles, &TileSet::paletteChanged, this, &ContentFollower::changed);
}

void ContentFollower::follow(const SpriteBank* sprites)
{
    if (!take(sprites))
        return;
    connect(sprites, &SpriteBank::imageChanged, this, &ContentFollower::changed);
    connect(sprites, &SpriteBank::countChanged, this, &ContentFollower::changed);
    connect(sprites, &SpriteBank::structureChanged, this, &ContentFollower::changed);
    connect(sprites, &SpriteBank::restored, this, &ContentFollower::changed);
    connect(sprites, &SpriteBank::paletteChanged, this, &ContentFollower::changed);
}

void ContentFollower::followWithAnimations(const SpriteBank* sprites)
{
    follow(sprites);
    // Asked apart from take(): a bank that was already followed without its animations still needs
    // them connected here.
    if (!sprites || _animationBanks.contains(sprites))
        return;
    _animationBanks.append(sprites);
    followAnimations(sprites);
    // An animation added or taken out changes what shows its placements.
    connect(sprites, &SpriteBank::animationsChanged, this, [this, sprites] {
        // Connected before the signal goes out, so a new animation is already followed when the
        // views redraw.
        followAnimations(sprites);
        emit changed();
    });
}

void ContentFollower::followAnimations(const SpriteBank* sprites)
{
    for (const QPointer<SpriteAnim>& animation : sprites->animations()) {
        // Skips those connected earlier: when a bank of three gains a fourth, only the fourth is
        // connected.
        if (!take(animation))
            continue;
        connect(animation, &Animation::frameChanged, this, &ContentFollower::changed);
        connect(animation, &Animation::contentChanged, this, &ContentFollower::changed);
        connect(animation, &Animation::sizeChanged, this, &ContentFollower::changed);
        connect(animation, &Animation::delayChanged, this, &ContentFollower::changed);
    }
}

void ContentFollower::followCellsOf(const Animation* animation)
{
    // A null animation fails both casts, and a parent that is no bank casts to null, which
    // follow() ignores.
    if (const auto* block = qobject_cast<const TileAnimation*>(animation))
        follow(block->tileSet().data());
    else if (const auto* sprites = qobject_cast<const SpriteAnim*>(animation))
        follow(qobject_cast<const SpriteBank*>(sprites->parent()));
}

void ContentFollower::clear()
{
    // Each call drops all connections from the source to this object, the animationsChanged lambda
    // included, since that was connected with this object as its context.
    for (const QPointer<const QObject>& source : std::as_const(_sources)) {
        if (source)
            disconnect(source, nullptr, this, nullptr);
    }
    _sources.clear();
    _animationBanks.clear();
}
