#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUuid>

#include <functional>

#include "model/animationframe.h"
#include "model/numbering.h"

// Base of sprite animations and blocks: an ordered list of frames that all
// share the animation's size in cells.
class Animation : public QObject
{
    Q_OBJECT

public:
    // What the cells index: 8x8 tiles or 16x16 sprites.
    enum CellKind { TileCells = 0, SpriteCells = 1 };
    Q_ENUM(CellKind)

    // Value snapshot for undo; name, id and kind are not part of it. Its
    // cells name their tiles or sprites by key: put back, they show them
    // under the numbers they have then.
    struct State
    {
        QSize size;
        int delay = 0;
        QList<AnimationFrame::State> frames;
    };

    ~Animation() override;

    QUuid id() const { return _id; }
    // For the project reader, which keeps the stored id.
    void setId(const QUuid& id) { _id = id; }
    QString name() const { return _name; }
    QSize size() const { return _size; }
    int width() const { return _size.width(); }
    int height() const { return _size.height(); }
    int delay() const { return _delay; }

    const QList<QPointer<AnimationFrame>>& frames() const { return _frames; }
    int frameCount() const { return int(_frames.size()); }
    // The frame at index, or null outside the list.
    AnimationFrame* frame(int index) const;

    CellKind cellKind() const { return _cellKind; }
    // The cell kind as a plain number: 0 for blocks, 1 for sprite animations.
    int kind() const { return int(_cellKind); }

    // Appends a frame of the animation's size; emits nothing, so callers that
    // add a frame for the user or from a file emit contentChanged themselves.
    AnimationFrame* addFrame();
    // Appends a frame of the animation's size and emits contentChanged.
    AnimationFrame* appendFrame();
    // Removes one frame; the last one is replaced by a fresh frame. Out of
    // range does nothing.
    void deleteFrame(int index);
    // Deletes every frame without a signal; for readers that then add the
    // stored frames.
    void clearFrames();

    State state() const;
    // Takes the state: every frame made again from it. Emits sizeChanged,
    // frameChanged(0) and contentChanged.
    void restore(const State& state);
    // The same without a signal, for an owner that restores many at once and
    // announces those that show otherwise afterwards (SpriteBank::restore).
    void setState(const State& state);

    // What one cell shows: the number of its tile or sprite now, and how.
    struct ShownCell
    {
        int number = 0;
        int offset = 0;
        bool flip = false;
        bool mirror = false;
        bool rotate = false;
    };
    // What the animation shows now: its size and delay, and every frame's
    // cells row by row with the numbers they show (AnimationFrame::
    // numberAt). Equal when every view draws the two alike, whatever keys
    // the cells name: what a restore compares to tell what it changed.
    struct ShownState
    {
        QSize size;
        int delay = 0;
        // For each frame its count of rows, then each row's count of cells.
        QList<qsizetype> shape;
        QList<ShownCell> cells;
    };
    ShownState shownState() const;
    // What a step puts back over the frames as they are now: a cell that
    // still names what the step left (`replaced`) takes the one of `state`,
    // whatever was changed since stays; the delay likewise. While the frames
    // and size are still those the step left, the step's frames and size
    // come back too; otherwise the live frames stay.
    State applied(const State& state, const State& replaced) const;
    // Restores applied(), when it differs from the frames now. A cell naming
    // a tile or sprite deleted since shows its stand-in until it is back.
    void apply(const State& state, const State& replaced);
    // Replaces the frames by copies of the source's and takes its size (not
    // its delay, name or type). Emits nothing.
    void copyFrames(const Animation* source, bool copyIds);

    // What the cells name: the block's tile set's tiles, the sprite
    // animation's bank's sprites. The key a cell showing the one numbered
    // `number` now names (TileSet::keyFor, SpriteBank::keyFor; without a
    // set, the key kept for the number).
    virtual quint32 keyAt(int number) const = 0;
    // The number a cell naming the key shows now (TileSet::shownNumberOf,
    // SpriteBank::shownNumberOf; without a set, what the key alone says).
    virtual int shownNumberOf(quint32 key) const = 0;
    // The tile set or sprite bank the keys are of; null for none.
    virtual const QObject* cellSet() const = 0;
    // Names by key the tile or sprite numbered 0 now in each of the frame's
    // cells made with no key (key 0: a new cell); a cell naming the key kept
    // for a number keeps it, showing that number whatever the set holds
    // (AnimationFrame::setCells, setSize).
    void keyBlankCells(AnimationFrame& frame) const;
    // Names by key the tile or sprite of the number each cell naming a
    // number (or none) shows now, where the set has one: for cells written
    // by number before the set was given or held its tiles or sprites
    // (TileAnimation::setTileSet, a sprite bank's animations read before
    // its sheet). Steps that put cells back take them as they are
    // (keyBlankCells).
    void keyNumberedCells(AnimationFrame& frame) const;
    // Numbers every cell as its key shows now, after the numbering of the
    // set changed; rows that keep their numbers stay shared. Emits nothing;
    // returns whether a number changed (for a block: since its cells were
    // last read or numbered).
    bool refreshNumbers();
    // Whether the cells follow the numbering of their set lazily, each
    // frame renumbering itself on its first read after it changed (blocks,
    // on which no step of the tile set need spend a look); then the
    // numbering now goes to `numbering`. An animation whose owner has it
    // renumbered when the numbering changes (a sprite animation) follows
    // none.
    virtual bool followedNumbering(Numbering* numbering) const;
    // Works out the numbers the frame's cells show now (shownNumberOf of
    // their keys), no signal; returns whether any changed.
    virtual bool renumber(AnimationFrame& frame) const;
    // Counts the writes of the frames' cells and the frames added and taken
    // out here, so that what is kept of them can tell it still holds.
    quint64 framesVersion() const { return _framesVersion; }
    // Counts framesWritten of every animation, so that what is kept of many
    // at once can tell it still holds without a look at each.
    static quint64 anyFramesVersion() { return _anyFramesVersion; }
    // Called by a frame whose cells were written.
    void framesWritten() const
    {
        ++_framesVersion;
        ++_anyFramesVersion;
    }

    // The picture the animation lists show: the first frame, scaled into size.
    virtual QImage thumbnail(QSize size) const = 0;

signals:
    void nameChanged(QString name);
    void sizeChanged(QSize size);
    void frameChanged(int index);
    void contentChanged();
    void delayChanged(int delay);

public slots:
    void setName(QString name);
    void setWidth(int w);
    void setHeight(int h);
    void setSize(QSize size);
    void setDelay(int delay);

private slots:
    void frameEdited();

protected:
    Animation(CellKind kind, const QString& name, QObject* parent);

    // Colour the thumbnails use for anything they cannot draw.
    static QImage emptyThumbnail(QSize size);

    // The picture of one cell, showing the number given; a null image
    // leaves the cell background.
    using CellPicture = std::function<QImage(const AnimationFrame::Cell&, int)>;
    // The first frame drawn cell by cell at cellSide pixels a cell, centred
    // on a square canvas when square is set, scaled into size keeping its
    // aspect; the empty thumbnail when there is no first frame or no size.
    QImage firstFrameThumbnail(QSize size, int cellSide, bool square, const CellPicture& picture) const;

private:
    QList<QPointer<AnimationFrame>> _frames;
    CellKind _cellKind;
    QUuid _id;
    QString _name;
    QSize _size { 1, 1 };
    int _delay = 0;
    mutable quint64 _framesVersion = 0;
    // Model objects live on one thread.
    static inline quint64 _anyFramesVersion = 0;
};

inline bool operator==(const Animation::ShownCell& a, const Animation::ShownCell& b)
{
    return a.number == b.number && a.offset == b.offset && a.flip == b.flip && a.mirror == b.mirror
        && a.rotate == b.rotate;
}
inline bool operator!=(const Animation::ShownCell& a, const Animation::ShownCell& b)
{
    return !(a == b);
}

inline bool operator==(const Animation::ShownState& a, const Animation::ShownState& b)
{
    return a.size == b.size && a.delay == b.delay && a.shape == b.shape && a.cells == b.cells;
}
inline bool operator!=(const Animation::ShownState& a, const Animation::ShownState& b)
{
    return !(a == b);
}

inline bool operator==(const Animation::State& a, const Animation::State& b)
{
    return a.size == b.size && a.delay == b.delay && a.frames == b.frames;
}
inline bool operator!=(const Animation::State& a, const Animation::State& b)
{
    return !(a == b);
}
