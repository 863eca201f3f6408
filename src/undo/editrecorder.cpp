#include "undo/editrecorder.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QTimer>
#include <QUndoStack>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spriteanim.h"
#include "model/tile.h"
#include "model/tileset.h"
#include "undo/palettecolourcommand.h"
#include "undo/snapshotcommand.h"
#include "undo/tilemovecommand.h"

EditRecorder::EditRecorder(Project* project, StackProvider provider, QObject* parent)
    : QObject(parent)
    , _project(project)
    , _stackProvider(std::move(provider))
{
    if (!project)
        return;
    for (const QPointer<Palette>& palette : std::as_const(project->palettes())) {
        if (palette)
            trackPalette(palette);
    }
    for (const QPointer<TileSet>& tileSet : std::as_const(project->tileSets())) {
        if (tileSet)
            trackTileSet(tileSet);
    }
    for (const QPointer<MapObjects>& blocks : std::as_const(project->blockLists())) {
        if (blocks)
            trackBlocks(blocks);
    }
    for (const QPointer<SpriteBank>& bank : std::as_const(project->spriteBanks())) {
        if (bank)
            trackSprites(bank);
    }

    connect(project, &Project::paletteCreated, this, [this](QPointer<Palette> palette) {
        if (palette)
            trackPalette(palette);
    });
    connect(project, &Project::tilesetCreated, this, [this](QPointer<TileSet> tileSet) {
        if (tileSet)
            trackTileSet(tileSet);
    });
    connect(project, &Project::blocksCreated, this, [this](QPointer<MapObjects> blocks) {
        if (blocks)
            trackBlocks(blocks);
    });
    connect(project, &Project::spritesCreated, this, [this](QPointer<SpriteBank> bank) {
        if (bank)
            trackSprites(bank);
    });
}

EditRecorder::~EditRecorder() = default;

void EditRecorder::push(const QUuid& ownerId, UndoStep* command)
{
    // Told, so that the step can go to the owner's own stack should the
    // stack it lands on (the one in front) be removed.
    command->setOwner(ownerId);
    QUndoStack* stack = _stackProvider ? _stackProvider(ownerId) : nullptr;
    if (!stack) {
        // The change stays made; it is simply not recorded.
        delete command;
        return;
    }
    stack->push(command);
}

// Palettes -------------------------------------------------------------------

void EditRecorder::trackPalette(Palette* palette)
{
    connect(palette, &Palette::colourEdited, this,
            [this, palette = QPointer<Palette>(palette)](int index, ushort before, ushort after) {
                if (palette)
                    paletteColourEdited(palette, index, before, after);
            });
}

void EditRecorder::paletteColourEdited(Palette* palette, int index, ushort before, ushort after)
{
    // Undo and redo write through Palette::setEntry, which never emits
    // colourEdited, so no muting is needed here.
    push(palette->id(), new PaletteColourCommand(palette, index, before, after));
}

// Blocks and sprite animations ------------------------------------------------

// What differs between recording a block and a sprite animation.
template<typename Item> struct FrameEdits;

template<> struct FrameEdits<TileAnimation>
{
    using State = TileAnimation::State;
    static constexpr int Id = EditRecorder::BlockEditId;
    static State capture(const TileAnimation* block) { return block->tileState(); }
    static void apply(TileAnimation* block, const State& state, const State& replaced)
    {
        block->applyTileState(state, replaced);
    }
};

template<> struct FrameEdits<SpriteAnim>
{
    using State = Animation::State;
    static constexpr int Id = EditRecorder::SpriteAnimationEditId;
    static State capture(const SpriteAnim* animation) { return animation->state(); }
    static void apply(SpriteAnim* animation, const State& state, const State& replaced)
    {
        animation->apply(state, replaced);
    }
};

template<> auto& EditRecorder::baselines<TileAnimation>()
{
    return _tileBaselines;
}

template<> auto& EditRecorder::baselines<SpriteAnim>()
{
    return _spriteBaselines;
}

template<> auto& EditRecorder::baselineOrder<TileAnimation>()
{
    return _tileBaselineOrder;
}

template<> auto& EditRecorder::baselineOrder<SpriteAnim>()
{
    return _spriteBaselineOrder;
}

template<typename Owner> void EditRecorder::trackAnimations(Owner* owner)
{
    rescanAnimations(owner);
    // New animations are tracked once the editor that added them has
    // finished: the rescan runs on the next pass of the event loop, and is
    // dropped with the owner (its timer context) or skipped once the recorder
    // is gone.
    connect(owner, &Owner::animationsChanged, this,
            [recorder = QPointer<EditRecorder>(this), owner = QPointer<Owner>(owner)] {
                if (!owner)
                    return;
                QTimer::singleShot(0, owner, [recorder, owner] {
                    if (recorder && owner)
                        recorder->rescanAnimations(owner.data());
                });
            });
}

// Sprite banks are tracked from their own source.
template void EditRecorder::trackAnimations<SpriteBank>(SpriteBank* owner);

template<typename Owner> void EditRecorder::rescanAnimations(Owner* owner)
{
    const QUuid ownerId = owner->id();
    for (const auto& animation : std::as_const(owner->animations())) {
        if (animation && !baselines<std::remove_pointer_t<decltype(animation.data())>>().contains(animation))
            trackAnimation(animation.data(), ownerId);
    }
}

template<typename Item> void EditRecorder::trackAnimation(Item* animation, const QUuid& ownerId)
{
    baselines<Item>().insert(animation, FrameEdits<Item>::capture(animation));
    baselineOrder<Item>().clear();

    const auto changed = [this, animation = QPointer<Item>(animation), ownerId] {
        if (animation)
            animationChanged(animation.data(), ownerId);
    };
    connect(animation, &Animation::frameChanged, this, changed);
    connect(animation, &Animation::sizeChanged, this, changed);
    connect(animation, &Animation::delayChanged, this, changed);
    // Every undo and redo of a tile set's step announces each block it
    // renumbered with contentChanged: reaching a plain slot, connected by
    // its meta method, the signal costs no counting of references to a
    // functor.
    static const QMetaMethod contentSlot
        = staticMetaObject.method(staticMetaObject.indexOfSlot("animationContentChanged()"));
    connect(animation, QMetaMethod::fromSignal(&Animation::contentChanged), this, contentSlot);
    _animationOwners.insert(animation, ownerId);
    // The pointer only names the entries to drop; the object is no longer
    // usable when destroyed is emitted.
    connect(animation, &QObject::destroyed, this, [this, animation, key = static_cast<const QObject*>(animation)] {
        baselines<Item>().remove(animation);
        baselineOrder<Item>().clear();
        _animationOwners.remove(key);
    });
}

void EditRecorder::animationContentChanged()
{
    // Nothing is recorded while a step is applied, which is when most such
    // signals come: the sender is looked for only outside it.
    if (_restoring)
        return;
    QObject* animation = sender();
    const auto owner = _animationOwners.constFind(animation);
    if (owner == _animationOwners.cend())
        return;
    if (auto* block = qobject_cast<TileAnimation*>(animation))
        animationChanged(block, owner.value());
    else if (auto* sprites = qobject_cast<SpriteAnim*>(animation))
        animationChanged(sprites, owner.value());
}

template<typename Item> void EditRecorder::animationChanged(Item* animation, const QUuid& ownerId)
{
    using State = typename FrameEdits<Item>::State;
    if (_restoring)
        return;
    auto& kept = baselines<Item>();
    const auto baseline = kept.find(animation);
    if (baseline == kept.end())
        return;
    State current = FrameEdits<Item>::capture(animation);
    if (current == baseline.value())
        return;
    // The baseline moves on before the command is built, so it holds even
    // when the provider then gives no stack.
    State before = std::exchange(baseline.value(), current);

    // Only what the edit changed is put back: cells renumbered or given back
    // since by structure steps stay.
    auto apply = [recorder = QPointer<EditRecorder>(this),
                  animation = QPointer<Item>(animation)](const State& state, const State& replaced) {
        if (!recorder || !animation)
            return;
        recorder->applyRestoring([&] { FrameEdits<Item>::apply(animation, state, replaced); });
    };
    push(ownerId,
         SnapshotCommand<State>::over(QCoreApplication::translate("Undo Commands", "Edit Frames"), before, current,
                                      std::move(apply), FrameEdits<Item>::Id,
                                      QVariant(animation->id().toString()), FrameEditWindow));
}

void EditRecorder::trackBlocks(MapObjects* blocks)
{
    trackAnimations(blocks);
}

// Applying -------------------------------------------------------------------

namespace {

// Whether a baseline already holds the animation's state: the same size and
// delay and the same frames sharing the same cells. Read
// without copying anything, as a refresh finds most baselines so; a state
// made anew would equal the baseline in every member.
bool holdsState(const Animation::State& baseline, const Animation& animation)
{
    if (baseline.size != animation.size() || baseline.delay != animation.delay())
        return false;
    qsizetype at = 0;
    for (const QPointer<AnimationFrame>& frame : animation.frames()) {
        if (!frame)
            continue;
        if (at == baseline.frames.size())
            return false;
        const AnimationFrame::State& kept = baseline.frames.at(at++);
        // A copy sharing them names the same tiles or sprites.
        const AnimationFrame::Cells& cells = std::as_const(*frame).cells();
        if (kept.id != frame->id() || kept.cells.constData() != cells.constData()
            || kept.cells.size() != cells.size())
            return false;
    }
    return at == baseline.frames.size();
}

bool holdsState(const TileAnimation::State& baseline, const TileAnimation& block)
{
    return baseline.type == block.mapObjectType()
        && holdsState(static_cast<const Animation::State&>(baseline), static_cast<const Animation&>(block));
}

// Brings every baseline up to its animation's state, making a new state
// only for those that changed. The animations are read in the order they lie
// in memory, which their creation mostly gave them, so that the reads of one
// run ahead of the next instead of waiting on each; the order is kept until
// an animation is tracked or dropped (which clears it), as is the place of
// each baseline, which only those move.
template<typename Item, typename State>
void refreshInPlace(QHash<Item*, State>& baselines, std::vector<std::pair<Item*, State*>>& order)
{
    if (order.size() != size_t(baselines.size())) {
        order.clear();
        order.reserve(size_t(baselines.size()));
        for (auto it = baselines.begin(); it != baselines.end(); ++it)
            order.emplace_back(it.key(), &it.value());
        std::sort(order.begin(), order.end(),
                  [](const auto& a, const auto& b) { return std::less<Item*>()(a.first, b.first); });
    }
    // Each animation's reads wait on one another (the animation, its list
    // of frames, each frame): the animations a few places ahead, then their
    // lists of frames and their baselines' are asked for meanwhile.
    constexpr size_t Ahead = 8;
    const size_t count = order.size();
    for (size_t at = 0; at < count; ++at) {
#if defined(__GNUC__)
        if (at + Ahead < count) {
            __builtin_prefetch(order[at + Ahead].first);
            __builtin_prefetch(order[at + Ahead].second);
        }
        if (at + Ahead / 2 < count) {
            __builtin_prefetch(order[at + Ahead / 2].first->frames().constData());
            __builtin_prefetch(order[at + Ahead / 2].second->frames.constData());
        }
#endif
        const auto& [animation, state] = order[at];
        if (!holdsState(*state, *animation))
            *state = FrameEdits<Item>::capture(animation);
    }
}

} // namespace

void EditRecorder::refreshBaselines()
{
    refreshInPlace(_tileBaselines, _tileBaselineOrder);
    refreshInPlace(_spriteBaselines, _spriteBaselineOrder);
}
