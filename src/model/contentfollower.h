#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class Animation;
class SpriteBank;
class TileSet;

// How a view that draws tiles or sprites hears that what it draws changed:
// every change of a followed tile set or sprite bank that can alter a drawn
// pixel comes out as one changed() signal. That is new pixels, other colours
// (entries of the followed palette, or another palette followed), a structure
// edit (a tile or sprite moved, copied, inserted, deleted or added) and an
// undo or redo that puts a snapshot back.
//
// Views follow through one of these rather than listing the signals
// themselves, so that every view hears every such change, and a change
// announced in a new way is taught to all of them here.
//
// A move is heard once, when its structure edit closes, not once per
// exchange of neighbours it makes.
class ContentFollower : public QObject
{
    Q_OBJECT

public:
    explicit ContentFollower(QObject* parent = nullptr);
    ~ContentFollower() override;

    // Follows one more tile set or sprite bank besides those followed
    // already; null, or one already followed, adds nothing.
    void follow(const TileSet* tiles);
    void follow(const SpriteBank* sprites);
    // The bank as follow() takes it, and its sprite animations as well:
    // their frames, sizes and speeds, and which animations it holds.
    void followWithAnimations(const SpriteBank* sprites);
    // Follows what the animation's cells show: a block's tile set, a sprite
    // animation's bank. The animation's own frames are the view's to follow.
    void followCellsOf(const Animation* animation);
    // Follows nothing any more.
    void clear();

    bool follows(const QObject* source) const;

signals:
    void changed();

private:
    // False (and nothing taken) for null or a source already followed.
    bool take(const QObject* source);
    // Follows every animation the bank holds that is not followed yet.
    void followAnimations(const SpriteBank* sprites);

    QList<QPointer<const QObject>> _sources;
    // The banks whose animations are followed, new ones included.
    QList<QPointer<const QObject>> _animationBanks;
};
