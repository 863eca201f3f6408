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

    // Value snapshot for undo; name, id and kind are not part of it.
    struct State
    {
        QSize size;
        int delay = 0;
        QList<AnimationFrame::State> frames;
        // What the cell numbers named then; restore renumbers the cells to
        // show the same tiles or sprites. Not compared: it says how to read
        // the cells, not what was edited.
        Numbering numbering;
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
    void restore(const State& state);
    // What a step puts back over the frames as they are now, in today's
    // numbers: a cell that still shows what the step left (`replaced`) takes
    // the one of `state`, whatever was changed since stays, compared by the
    // tiles or sprites shown; the delay likewise. While the frames and size
    // are still those the step left, the step's frames and size come back
    // too; otherwise the live frames stay.
    State applied(const State& state, const State& replaced) const;
    // Restores applied(), when it differs from the frames now. A cell given
    // a tile or sprite gone since shows the one its cells were given
    // (Numbering::succeeded) until it comes back (showReturnedCells).
    void apply(const State& state, const State& replaced);
    // Cells apply gave a gone tile or sprite, still showing the one that
    // stood for it, show it again where it is back; given the keys just
    // brought back, only their cells, and the others stay noted. Emits
    // nothing; returns whether a cell changed.
    bool showReturnedCells(const QSet<quint32>* returned = nullptr);
    // Replaces the frames by copies of the source's and takes its size (not
    // its delay, name or type). Emits nothing.
    void copyFrames(const Animation* source, bool copyIds);

    // The numbering of what the cells index: the block's tile set, the
    // sprite animation's bank; empty without one.
    virtual Numbering cellNumbering() const = 0;

    // The picture the animation lists show: the first frame, scaled into size.
    virtual QImage thumbnail(QSize size) const = 0;

    // Rewrites every cell of every frame in place, without a signal; whoever
    // calls it emits what the change needs.
    void editEveryCell(const std::function<void(AnimationFrame::Cell&)>& edit);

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

    // The picture of one cell; a null image leaves the cell background.
    using CellPicture = std::function<QImage(const AnimationFrame::Cell&)>;
    // The first frame drawn cell by cell at cellSide pixels a cell, centred
    // on a square canvas when square is set, scaled into size keeping its
    // aspect; the empty thumbnail when there is no first frame or no size.
    QImage firstFrameThumbnail(QSize size, int cellSide, bool square, const CellPicture& picture) const;
    // Notes the cells `result` writes over the frames now that show a stand-in
    // for a gone tile or sprite of `state`; before `result` is restored.
    void noteGoneCells(const State& state, const State& result);

private:
    // Cells that show another tile or sprite for one gone, by frame and
    // place: the gone one's key, and the cell as written, its number read
    // as the key of the one that stood in.
    struct GoneCell
    {
        quint32 key = 0;
        AnimationFrame::Cell shown;
    };
    // Whether the cell shows what the note says stood in, read through the
    // live numbering.
    static bool showsStandIn(AnimationFrame::Cell cell, const GoneCell& gone, const Numbering& live,
                             const QHash<quint32, int>& numberOf);
    QHash<QPair<QUuid, quint32>, GoneCell> _goneCells;
    QList<QPointer<AnimationFrame>> _frames;
    CellKind _cellKind;
    QUuid _id;
    QString _name;
    QSize _size { 1, 1 };
    int _delay = 0;
};

inline bool operator==(const Animation::State& a, const Animation::State& b)
{
    return a.size == b.size && a.delay == b.delay && a.frames == b.frames;
}
inline bool operator!=(const Animation::State& a, const Animation::State& b)
{
    return !(a == b);
}
