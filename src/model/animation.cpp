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
    frame->setSize(_size);
    _frames.append(frame);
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
    QPointer<AnimationFrame> frame = _frames.takeAt(index);
    delete frame.data();
    if (_frames.isEmpty())
        addFrame();
    emit frameChanged(0);
    emit contentChanged();
}

void Animation::clearFrames()
{
    const QList<QPointer<AnimationFrame>> frames = _frames;
    _frames.clear();
    for (const QPointer<AnimationFrame>& frame : frames)
        delete frame.data();
}

Animation::State Animation::state() const
{
    State state;
    state.size = _size;
    state.delay = _delay;
    state.numbering = cellNumbering();
    state.frames.reserve(_frames.size());
    for (const QPointer<AnimationFrame>& frame : _frames) {
        if (frame)
            state.frames.append(frame->state());
    }
    return state;
}

void Animation::restore(const State& state)
{
    clearFrames();
    _size = state.size;
    _delay = state.delay;
    // Cells of a tile or sprite deleted since show the first one, as they
    // would had they been there at the delete.
    const std::vector<int> translation = state.numbering.translationTo(cellNumbering(), 0);
    const int limit = int(translation.size());
    for (const AnimationFrame::State& record : state.frames) {
        AnimationFrame* frame = addFrame();
        frame->setId(record.id);
        frame->setCells(record.cells);
        if (limit > 0) {
            frame->renumberCells(
                [&](int index) { return index >= 0 && index < limit ? translation[size_t(index)] : index; });
        }
    }
    emit sizeChanged(_size);
    emit frameChanged(0);
    emit contentChanged();
}

Animation::State Animation::applied(const State& state, const State& replaced) const
{
    const Numbering live = cellNumbering();
    const KeyedMerge::Translation replacedToLive(
        replaced.numbering.sharedTranslationTo(live, KeyedMerge::NoMatch));
    const KeyedMerge::Translation stateToLive(state.numbering.sharedTranslationTo(live, KeyedMerge::NoMatch));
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
    for (qsizetype i = 0; asLeft && i < current.size(); ++i)
        asLeft = current.at(i).id == replaced.frames.at(i).id;

    const auto cellsOf = [&](const AnimationFrame::State& frame) {
        const auto now = byId(current, frame.id);
        const auto was = byId(replaced.frames, frame.id);
        if (now == current.cend() || was == replaced.frames.cend())
            return KeyedMerge::renumbered(frame.cells, stateToLive);
        return KeyedMerge::applied(now->cells, was->cells, replacedToLive, frame.cells, stateToLive);
    };

    State result;
    result.numbering = live;
    result.delay = _delay == replaced.delay ? state.delay : _delay;
    if (asLeft) {
        result.size = state.size;
        result.frames.reserve(state.frames.size());
        for (const AnimationFrame::State& frame : state.frames)
            result.frames.append({ frame.id, cellsOf(frame) });
        return result;
    }
    result.size = _size;
    result.frames = current;
    for (AnimationFrame::State& frame : result.frames) {
        const auto now = byId(state.frames, frame.id);
        const auto was = byId(replaced.frames, frame.id);
        if (now == state.frames.cend() || was == replaced.frames.cend()
            || !KeyedMerge::sameShape(now->cells, frame.cells) || !KeyedMerge::sameShape(was->cells, frame.cells))
            continue;
        frame.cells = KeyedMerge::applied(frame.cells, was->cells, replacedToLive, now->cells, stateToLive);
    }
    return result;
}

void Animation::apply(const State& state, const State& replaced)
{
    const State result = applied(state, replaced);
    noteGoneCells(state, result);
    if (result != this->state())
        restore(result);
}

void Animation::noteGoneCells(const State& state, const State& result)
{
    const Numbering live = cellNumbering();
    const std::vector<quint32> goneKeys = state.numbering.standInsIn(live);
    if (goneKeys.empty() && _goneCells.isEmpty())
        return;
    const auto frameOf = [](const QList<AnimationFrame::State>& frames, const QUuid& id) {
        const auto found = std::find_if(frames.cbegin(), frames.cend(),
                                        [&id](const AnimationFrame::State& frame) { return frame.id == id; });
        return found == frames.cend() ? nullptr : &*found;
    };
    const State now = this->state();
    for (const AnimationFrame::State& frame : result.frames) {
        const AnimationFrame::State* was = frameOf(now.frames, frame.id);
        const AnimationFrame::State* given = frameOf(state.frames, frame.id);
        for (qsizetype y = 0; y < frame.cells.size(); ++y) {
            const QList<AnimationFrame::Cell>& row = frame.cells.at(y);
            const bool hadRow = was && y < was->cells.size();
            if (hadRow && row.constData() == was->cells.at(y).constData())
                continue;
            for (qsizetype x = 0; x < row.size(); ++x) {
                if (hadRow && x < was->cells.at(y).size() && row.at(x) == was->cells.at(y).at(x))
                    continue;
                // A cell noted before stays noted: an undo may put the
                // stand-in back.
                const QPair<QUuid, quint32> place(frame.id, quint32(y) << 16 | quint32(x));
                if (!given || y >= given->cells.size() || x >= given->cells.at(y).size())
                    continue;
                const int number = given->cells.at(y).at(x).index;
                const AnimationFrame::Cell& cell = row.at(x);
                if (number < 0 || size_t(number) >= goneKeys.size() || goneKeys[size_t(number)] == 0
                    || cell.index < 0 || cell.index >= live.size())
                    continue;
                GoneCell gone { goneKeys[size_t(number)], cell };
                gone.shown.index = int(live.keys().at(cell.index));
                _goneCells.insert(place, gone);
            }
        }
    }
}

bool Animation::showsStandIn(AnimationFrame::Cell cell, const GoneCell& gone, const Numbering& live,
                             const QHash<quint32, int>& numberOf)
{
    cell.index = cell.index >= 0 && cell.index < live.size() ? int(live.keys().at(cell.index)) : 0;
    AnimationFrame::Cell shown = gone.shown;
    shown.index = int(Numbering::latest(quint32(shown.index), numberOf));
    return cell == shown;
}

bool Animation::showReturnedCells(const QSet<quint32>* returned)
{
    if (_goneCells.isEmpty())
        return false;
    const Numbering live = cellNumbering();
    const QHash<quint32, int> numberOf = live.numbers();
    bool changed = false;
    for (auto it = _goneCells.begin(); it != _goneCells.end();) {
        const auto number = numberOf.constFind(it->key);
        if (number == numberOf.cend() || (returned && !returned->contains(it->key))) {
            ++it;
            continue;
        }
        const int y = int(it.key().second >> 16);
        const int x = int(it.key().second & 0xFFFF);
        bool given = false;
        for (const QPointer<AnimationFrame>& frame : std::as_const(_frames)) {
            if (!frame || frame->id() != it.key().first || y >= frame->cells().size()
                || x >= frame->cells().at(y).size())
                continue;
            // Still as written, the stand-in read as it is now.
            if (showsStandIn(frame->cells().at(y).at(x), it.value(), live, numberOf)) {
                AnimationFrame::Cell back = frame->cells().at(y).at(x);
                back.index = number.value();
                frame->setCell(y, x, back);
                given = changed = true;
            }
        }
        // Given the tiles back, a cell changed since stays noted: an undo
        // may put the stand-in back before they come back again.
        it = given || !returned ? _goneCells.erase(it) : std::next(it);
    }
    return changed;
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
        if (copyIds)
            frame->setId(record.id);
        frame->setCells(record.cells);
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
    for (const QPointer<AnimationFrame>& frame : _frames) {
        if (frame)
            frame->setSize(size);
    }
    emit sizeChanged(size);
}

void Animation::setDelay(int delay)
{
    _delay = delay;
    emit delayChanged(delay);
}

void Animation::frameEdited()
{
    auto* frame = qobject_cast<AnimationFrame*>(sender());
    if (!frame)
        return;
    for (int i = 0; i < _frames.size(); ++i) {
        if (_frames.at(i) == frame) {
            emit frameChanged(i);
            return;
        }
    }
    emit frameChanged(-1);
}

void Animation::editEveryCell(const std::function<void(AnimationFrame::Cell&)>& edit)
{
    for (const QPointer<AnimationFrame>& frame : std::as_const(_frames)) {
        if (!frame)
            continue;
        for (QList<AnimationFrame::Cell>& row : frame->cells()) {
            for (AnimationFrame::Cell& cell : row)
                edit(cell);
        }
    }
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
    const int x0 = square && w < h ? (h - w) / 2 : 0;
    const int y0 = square && h < w ? (w - h) / 2 : 0;

    QPainter painter(&canvas);
    const AnimationFrame::Cells& cells = first->cells();
    for (int row = 0; row < cells.size() && row < height(); ++row) {
        const QList<AnimationFrame::Cell>& line = cells.at(row);
        for (int column = 0; column < line.size() && column < width(); ++column) {
            const QImage image = picture(line.at(column));
            // QPainter cannot draw an indexed image without colours (a sprite
            // bank whose palette is missing): such a cell keeps the fill.
            const bool drawable
                = !image.isNull() && (image.format() != QImage::Format_Indexed8 || image.colorCount() > 0);
            if (drawable)
                painter.drawImage(x0 + column * cellSide, y0 + row * cellSide, image);
        }
    }
    painter.end();
    return canvas.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
}

QImage Animation::emptyThumbnail(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(32, 32, 32));
    return image;
}
