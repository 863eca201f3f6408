/*
 * Keeps an ordered list of frames, which are also QObject children, and moves the write count
 * whenever the list changes. Edits announced by a frame arrive at frameEdited, which turns the
 * sender into its index. For undo, state takes a snapshot, applied merges it with what is live
 * now, and apply hands the result to restore, which rebuilds the frames through setState and then
 * signals. Cells hold keys; the virtuals keyAt and shownNumberOf translate between keys and the
 * numbers shown.
 */
#include "model/animation.h"

#include <QColor>
#include <QMetaType>
#include <QPainter>

#include <algorithm>

#include "model/keyedmerge.h"
#include "model/modeltypes.h"

namespace {

void registerMetaTypes()
{
    ModelTypes::registerAll();
}

} // namespace

// Starts with no frame. A frame keys its cells through the pure virtual keyAt while it is being
// made, so addFrame must not be called before the derived constructor runs.
Animation::Animation(CellKind kind, const QString& name, QObject* parent)
    : QObject(parent)
    , _cellKind(kind)
    , _id(QUuid::createUuid())
    , _name(name)
{
    registerMetaTypes();
}

Animation::~Animation() = default;

AnimationFrame* Animation::frame(int index) const
{
    if (index < 0 || index >= _frames.size())
        return nullptr;
    return _frames.at(index);
}

AnimationFrame* Animation::addFrame()
{
    auto* frame = new AnimationFrame(this);
    // Sized before the connection is made; the frame then follows the animation's size through
    // setSize.
    frame->setSize(_size);
    _frames.append(frame);
    framesWritten();
    connect(frame, &AnimationFrame::frameChanged, this, &Animation::frameEdited);
    return frame;
}

AnimationFrame* Animation::appendFrame()
{
    AnimationFrame* frame = addFrame();
    emit contentChanged();
    return frame;
}

void Animation::deleteFrame(int index)
{
    if (index < 0 || index >= _frames.size())
        return;
    // Taken out of the list before it is deleted, so code that reacts to the deletion no longer
    // finds it there.
    QPointer<AnimationFrame> frame = _frames.takeAt(index);
    framesWritten();
    delete frame.data();
    if (_frames.isEmpty())
        addFrame();
    // Index 0 is reported whichever frame went, since later frames have moved down and a frame 0
    // exists in any case.
    emit frameChanged(0);
    emit contentChanged();
}

void Animation::clearFrames()
{
    // The list is emptied first and the frames deleted from a copy. Unlike deleteFrame this leaves
    // no frame at all, so the caller has to add some.
    const QList<QPointer<AnimationFrame>> frames = _frames;
    _frames.clear();
    framesWritten();
    for (const QPointer<AnimationFrame>& frame : frames)
        delete frame.data();
}

Animation::State Animation::state() const
{
    State state;
    state.size = _size;
    state.delay = _delay;
    state.frames.reserve(_frames.size());
    for (const QPointer<AnimationFrame>& frame : _frames) {
        if (frame)
            state.frames.append(frame->state());
    }
    return state;
}

void Animation::restore(const State& state)
{
    setState(state);
    emit sizeChanged(_size);
    emit frameChanged(0);
    emit contentChanged();
}

// The size is set before the frames are added, since addFrame reads it. The stored ids replace the
// random ones because applied matches frames by id; a state without frames leaves the animation
// empty.
void Animation::setState(const State& state)
{
    clearFrames();
    _size = state.size;
    _delay = state.delay;
    for (const AnimationFrame::State& record : state.frames) {
        AnimationFrame* frame = addFrame();
        frame->setId(record.id);
        frame->setCells(record.cells);
    }
}

Animation::ShownState Animation::shownState() const
{
    ShownState shown;
    shown.size = _size;
    shown.delay = _delay;
    for (const QPointer<AnimationFrame>& each : _frames) {
        const AnimationFrame* frame = each.data();
        if (!frame)
            continue;
        const AnimationFrame::Cells& cells = frame->cells();
        // The shape keeps different grids apart once flattened: 2 rows of 3 cells and 3 rows of 2
        // both give 6 cells, but shapes 2,3,3 and 3,2,2,2.
        shown.shape.append(cells.size());
        for (qsizetype y = 0; y < cells.size(); ++y) {
            const QList<AnimationFrame::Cell>& row = cells.at(y);
            shown.shape.append(row.size());
            for (qsizetype x = 0; x < row.size(); ++x) {
                const AnimationFrame::Cell& cell = row.at(x);
                shown.cells.append({ frame->numberAt(int(y), int(x)), cell.offset, cell.flip, cell.mirror,
                                     cell.rotate });
            }
        }
    }
    return shown;
}

namespace {

// Names by key, in each cell made with no key (and with `byNumber`, each
// cell naming a number), the tile or sprite of its number; rows without
// such a cell are only read.
template<typename KeyAt> void keyFrameCells(AnimationFrame::Cells& cells, bool byNumber, const KeyAt& keyAt)
{
    const auto unkeyed = [byNumber](const AnimationFrame::Cell& cell) {
        return cell.key == 0 || (byNumber && Numbering::isNumberKey(cell.key));
    };
    for (qsizetype y = 0; y < cells.size(); ++y) {
        // Read as const so that a fully keyed row is not detached and stays shared with the
        // snapshots holding it; the loop below detaches the row it writes.
        const QList<AnimationFrame::Cell>& row = std::as_const(cells).at(y);
        if (std::none_of(row.cbegin(), row.cend(), unkeyed))
            continue;
        for (AnimationFrame::Cell& cell : cells[y]) {
            if (unkeyed(cell))
                cell.key = keyAt(Numbering::keptNumber(cell.key));
        }
    }
}

} // namespace

void Animation::keyBlankCells(AnimationFrame& frame) const
{
    keyFrameCells(frame._cells, false, [this](int number) { return keyAt(number); });
    // Counts as a write even when no key was filled in, so the kept numbers are worked out again.
    frame.cellsWritten();
}

void Animation::keyNumberedCells(AnimationFrame& frame) const
{
    keyFrameCells(frame._cells, true, [this](int number) { return keyAt(number); });
    frame.cellsWritten();
}

bool Animation::refreshNumbers()
{
    bool changed = false;
    // Goes through the whole list even after a change was found; stopping early would leave later
    // frames with old numbers.
    for (const QPointer<AnimationFrame>& frame : std::as_const(_frames)) {
        if (frame && frame->refreshNumbers())
            changed = true;
    }
    return changed;
}

bool Animation::followedNumbering(Numbering*) const
{
    // The argument stays untouched; on false the frame keeps its numbers until it is written or
    // refreshed.
    return false;
}

bool Animation::renumber(AnimationFrame& frame) const
{
    return frame.takeNumbers([this](quint32 key) { return shownNumberOf(key); });
}

// A three-way merge of the live frames, what the step left (replaced) and what it puts back
// (state). Changes nothing itself.
Animation::State Animation::applied(const State& state, const State& replaced) const
{
    const auto byId = [](const QList<AnimationFrame::State>& frames, const QUuid& id) {
        return std::find_if(frames.cbegin(), frames.cend(),
                            [&id](const AnimationFrame::State& frame) { return frame.id == id; });
    };
    QList<AnimationFrame::State> current;
    current.reserve(_frames.size());
    for (const QPointer<AnimationFrame>& frame : _frames) {
        if (frame)
            current.append(frame->state());
    }
    // Whether the frames and size are still those the step left: then its
    // frames, size and order come back, each frame's cells merged; otherwise
    // the live frames stay, and only cells of frames all three hold alike.
    bool asLeft = _size == replaced.size && current.size() == replaced.frames.size();
    // Order counts too: the same ids in another sequence mean that the frames were changed since.
    for (qsizetype i = 0; asLeft && i < current.size(); ++i)
        asLeft = current.at(i).id == replaced.frames.at(i).id;

    const auto cellsOf = [&](const AnimationFrame::State& frame) {
        const auto now = byId(current, frame.id);
        const auto was = byId(replaced.frames, frame.id);
        // A frame missing on either side has nothing to merge with and comes back as recorded.
        // Undoing the deletion of B, with state A,B and both others A, merges A and takes B whole.
        if (now == current.cend() || was == replaced.frames.cend())
            return frame.cells;
        return KeyedMerge::applied(now->cells, was->cells, frame.cells);
    };

    State result;
    // With state 5 and replaced 8, a live delay of 8 becomes 5, while a live 12 was set since and
    // stays.
    result.delay = _delay == replaced.delay ? state.delay : _delay;
    if (asLeft) {
        result.size = state.size;
        result.frames.reserve(state.frames.size());
        for (const AnimationFrame::State& frame : state.frames)
            result.frames.append({ frame.id, cellsOf(frame) });
        return result;
    }
    result.size = _size;
    // With state A, replaced A,B and live A,B,C the counts differ, so all three live frames stay
    // and only A can take cells from the step.
    result.frames = current;
    for (AnimationFrame::State& frame : result.frames) {
        // Here now is the step's frame, not the live one as in cellsOf. Both merge calls pass the
        // live cells first, then those the step left, then the step's.
        const auto now = byId(state.frames, frame.id);
        const auto was = byId(replaced.frames, frame.id);
        if (now == state.frames.cend() || was == replaced.frames.cend()
            || !KeyedMerge::sameShape(now->cells, frame.cells) || !KeyedMerge::sameShape(was->cells, frame.cells))
            continue;
        frame.cells = KeyedMerge::applied(frame.cells, was->cells, now->cells);
    }
    return result;
}

void Animation::apply(const State& state, const State& replaced)
{
    const State result = applied(state, replaced);
    // Restoring deletes and remakes every frame object, so an equal result is skipped and pointers
    // to the frames stay valid.
    if (result != this->state())
        restore(result);
}

void Animation::copyFrames(const Animation* source, bool copyIds)
{
    if (!source)
        return;
    // Taken first so that copying an animation onto itself keeps its frames.
    const State copy = source->state();
    clearFrames();
    _size = copy.size;
    for (const AnimationFrame::State& record : copy.frames) {
        AnimationFrame* frame = addFrame();
        // Without copyIds each copy keeps the fresh id its constructor gave it.
        if (copyIds)
            frame->setId(record.id);
        // By number where the source names the tiles or sprites of another
        // set.
        AnimationFrame::Cells cells = record.cells;
        // A key has meaning only within its own set, so it goes to the number the source shows and
        // from there to this set's key for that number.
        if (source->cellSet() != cellSet()) {
            for (QList<AnimationFrame::Cell>& row : cells) {
                for (AnimationFrame::Cell& cell : row)
                    cell.key = keyAt(source->shownNumberOf(cell.key));
            }
        }
        frame->setCells(cells);
    }
}

void Animation::setName(QString name)
{
    if (name == _name)
        return;
    _name = name;
    emit nameChanged(name);
}

void Animation::setWidth(int w)
{
    setSize(QSize(w, _size.height()));
}

void Animation::setHeight(int h)
{
    setSize(QSize(_size.width(), h));
}

void Animation::setSize(QSize size)
{
    if (size == _size)
        return;
    _size = size;
    // The frames resize silently, so listeners hear one sizeChanged once all have the new size.
    for (const QPointer<AnimationFrame>& frame : _frames) {
        if (frame)
            frame->setSize(size);
    }
    emit sizeChanged(size);
}

// Emits even when the delay is unchanged, unlike setName and setSize.
void Animation::setDelay(int delay)
{
    _delay = delay;
    emit delayChanged(delay);
}

void Animation::frameEdited()
{
    // Relies on sender(), so it works only as a slot called by a frame's signal; a direct call
    // returns here.
    auto* frame = qobject_cast<AnimationFrame*>(sender());
    if (!frame)
        return;
    for (int i = 0; i < _frames.size(); ++i) {
        if (_frames.at(i) == frame) {
            emit frameChanged(i);
            return;
        }
    }
    // The frame is not in the list: -1 tells listeners that something changed without naming an
    // index.
    emit frameChanged(-1);
}

QImage Animation::firstFrameThumbnail(QSize size, int cellSide, bool square, const CellPicture& picture) const
{
    const AnimationFrame* first = frame(0);
    if (!first || width() <= 0 || height() <= 0)
        return emptyThumbnail(size);

    const int w = width() * cellSide;
    const int h = height() * cellSide;
    const int side = std::max(w, h);
    QImage canvas(square ? side : w, square ? side : h, QImage::Format_ARGB32);
    if (canvas.isNull())
        return emptyThumbnail(size);
    canvas.fill(QColor(32, 32, 32));
    // Centres the shorter side. 3 by 2 cells at 8 pixels give 24 by 16; on the square canvas of
    // 24, x0 is 0 and y0 is (24 - 16) / 2 = 4.
    const int x0 = square && w < h ? (h - w) / 2 : 0;
    const int y0 = square && h < w ? (w - h) / 2 : 0;

    QPainter painter(&canvas);
    const AnimationFrame::Cells& cells = first->cells();
    // Bounded by both the grid and the size, because setCells takes a grid of any shape.
    for (int row = 0; row < cells.size() && row < height(); ++row) {
        const QList<AnimationFrame::Cell>& line = cells.at(row);
        for (int column = 0; column < line.size() && column < width(); ++column) {
            const QImage image = picture(line.at(column), first->numberAt(row, column));
            // QPainter cannot draw an indexed image without colours (a sprite
            // bank whose palette is missing): such a cell keeps the fill.
            const bool drawable
                = !image.isNull() && (image.format() != QImage::Format_Indexed8 || image.colorCount() > 0);
            if (drawable)
                painter.drawImage(x0 + column * cellSide, y0 + row * cellSide, image);
        }
    }
    painter.end();
    // The result may be smaller than asked: 24 by 16 scaled into 48 by 48 gives 48 by 32. The fast
    // transformation keeps pixel edges hard.
    return canvas.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
}

QImage Animation::emptyThumbnail(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(32, 32, 32));
    return image;
}
