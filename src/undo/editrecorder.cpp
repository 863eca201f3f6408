#include "undo/editrecorder.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUndoStack>
#include <QVariant>

#include <algorithm>
#include <type_traits>
#include <utility>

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

void EditRecorder::push(const QUuid& ownerId, QUndoCommand* command)
{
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
    static void restore(TileAnimation* block, const State& state) { block->restoreTileState(state); }
};

template<> struct FrameEdits<SpriteAnim>
{
    using State = Animation::State;
    static constexpr int Id = EditRecorder::SpriteAnimationEditId;
    static State capture(const SpriteAnim* animation) { return animation->state(); }
    static void restore(SpriteAnim* animation, const State& state) { animation->restore(state); }
};

template<> auto& EditRecorder::baselines<TileAnimation>()
{
    return _tileBaselines;
}

template<> auto& EditRecorder::baselines<SpriteAnim>()
{
    return _spriteBaselines;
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

    const auto changed = [this, animation = QPointer<Item>(animation), ownerId] {
        if (animation)
            animationChanged(animation.data(), ownerId);
    };
    connect(animation, &Animation::frameChanged, this, changed);
    connect(animation, &Animation::sizeChanged, this, changed);
    connect(animation, &Animation::delayChanged, this, changed);
    connect(animation, &Animation::contentChanged, this, changed);
    // The pointer only names the entry to drop; the object is no longer
    // usable when destroyed is emitted.
    connect(animation, &QObject::destroyed, this, [this, animation] { baselines<Item>().remove(animation); });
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

    auto apply = [recorder = QPointer<EditRecorder>(this),
                  animation = QPointer<Item>(animation)](const State& state) {
        if (!recorder || !animation)
            return;
        recorder->applyRestoring([&] { FrameEdits<Item>::restore(animation, state); });
        recorder->redrawPlaced(animation.data());
    };
    push(ownerId,
         new SnapshotCommand<State>(QCoreApplication::translate("Undo Commands", "Edit Frames"), before,
                                    current, std::move(apply), FrameEdits<Item>::Id,
                                    QVariant(animation->id().toString()), FrameEditWindow));
}

void EditRecorder::redrawPlaced(TileAnimation* block)
{
    if (!_project)
        return;
    // A copy: a listener of a map may change the project's table.
    const Project::Maps maps = _project->maps();
    for (const QPointer<Map>& map : maps) {
        if (map && block)
            map->redrawPlacements(block);
    }
}

void EditRecorder::trackBlocks(MapObjects* blocks)
{
    trackAnimations(blocks);
}

// Sprite banks ---------------------------------------------------------------

void EditRecorder::trackSprites(SpriteBank* bank)
{
    trackAnimations(bank);
    connect(bank, &SpriteBank::structureAboutToChange, this, [this, bank = QPointer<SpriteBank>(bank)] {
        if (_restoring || !bank)
            return;
        _pendingSpriteBanks.insert(bank, captureSpriteBankEdit(bank));
    });
    connect(bank, &SpriteBank::structureChanged, this,
            [this, bank = QPointer<SpriteBank>(bank)](const QString& text) {
                if (bank)
                    spriteBankStructureChanged(bank, text);
            });
    connect(bank, &QObject::destroyed, this, [this, bank] { _pendingSpriteBanks.remove(bank); });
}

void EditRecorder::spriteBankStructureChanged(SpriteBank* bank, const QString& text)
{
    if (_restoring)
        return;
    const auto pending = _pendingSpriteBanks.find(bank);
    if (pending == _pendingSpriteBanks.end())
        return;
    const SpriteBankEdit before = std::move(pending.value());
    _pendingSpriteBanks.erase(pending);
    SpriteBankEdit after = captureSpriteBankEdit(bank, &before);
    // Deleting a sprite renumbers animation cells; the next animation edit
    // must not carry that.
    refreshBaselines();

    auto apply = [recorder = QPointer<EditRecorder>(this), bank = QPointer<SpriteBank>(bank)](
                     const SpriteBankEdit& edit, const SpriteBankEdit& replaced) {
        if (!recorder || !bank)
            return;
        recorder->applyRestoring([&] { recorder->applySpriteBankEdit(bank, edit, replaced); });
    };
    push(bank->id(), SnapshotCommand<SpriteBankEdit>::over(text, before, after, std::move(apply)));
}

EditRecorder::SpriteBankEdit EditRecorder::captureSpriteBankEdit(SpriteBank* bank,
                                                                 const SpriteBankEdit* before) const
{
    SpriteBankEdit edit;
    edit.bank = bank->state();
    if (!_project)
        return edit;
    const QUuid bankId = bank->id();
    for (const QPointer<Map>& map : std::as_const(_project->maps())) {
        if (!map)
            continue;
        // The after-capture keeps every map of the before-capture, also one
        // that no longer holds a sprite of the bank.
        bool holds = before && before->sprites.contains(map->id());
        for (int i = 0; !holds && i < map->sprites().size(); ++i)
            holds = map->sprites().at(i).bank == bankId;
        if (holds)
            edit.sprites.insert(map->id(), map->sprites());
    }
    return edit;
}

// Only what the step changed is put back: animations edited and sprites
// placed since, in other documents, stay. Both are merged before the sheet
// and its numbering are replaced, while the live numbers still read through
// the live numbering.
void EditRecorder::applySpriteBankEdit(SpriteBank* bank, const SpriteBankEdit& edit,
                                       const SpriteBankEdit& replaced)
{
    QHash<QUuid, QList<Map::PlacedSprite>> sprites;
    if (_project) {
        const QHash<QUuid, Numbering> numberings { { bank->id(), edit.bank.numbering } };
        const QHash<QUuid, Numbering> replacedNumberings { { bank->id(), replaced.bank.numbering } };
        for (auto it = edit.sprites.cbegin(); it != edit.sprites.cend(); ++it) {
            const QPointer<Map> map = _project->map(it.key());
            const auto was = replaced.sprites.constFind(it.key());
            if (map) {
                sprites.insert(
                    it.key(),
                    was == replaced.sprites.cend()
                        ? it.value()
                        : map->mergedSprites(was.value(), replacedNumberings, it.value(), numberings));
            }
        }
    }
    bank->restore(bank->merged(replaced.bank, edit.bank));
    for (auto it = sprites.cbegin(); it != sprites.cend(); ++it) {
        const QPointer<Map> map = _project->map(it.key());
        if (!map || map->sprites() == it.value())
            continue;
        map->restoreSprites(it.value());
    }
}

// Tile sets ------------------------------------------------------------------

void EditRecorder::trackTileSet(TileSet* tileSet)
{
    connect(tileSet, &TileSet::structureAboutToChange, this, [this, tileSet = QPointer<TileSet>(tileSet)] {
        if (_restoring || !tileSet)
            return;
        // A move is recorded by its two places: a snapshot of every map and
        // block would only be taken to be dropped, and the move would then
        // copy every row it renumbers, since the snapshot shares them.
        if (tileSet->moving())
            _pendingTileSets.remove(tileSet);
        else
            _pendingTileSets.insert(tileSet, captureTileSetEdit(tileSet));
        _brackets.insert(tileSet, Bracket());
    });
    connect(tileSet, &TileSet::tileSwapped, this, [this, tileSet](int first, int second) {
        const auto bracket = _brackets.find(tileSet);
        if (!_restoring && bracket != _brackets.end())
            bracket->swaps.append(qMakePair(first, second));
    });
    connect(tileSet, &TileSet::tileMoved, this, [this, tileSet](int from, int to) {
        const auto bracket = _brackets.find(tileSet);
        if (!_restoring && bracket != _brackets.end())
            bracket->moves.append(qMakePair(from, to));
    });
    const auto otherChange = [this, tileSet] {
        const auto bracket = _brackets.find(tileSet);
        if (!_restoring && bracket != _brackets.end())
            bracket->otherChange = true;
    };
    connect(tileSet, &TileSet::tileChanged, this, otherChange);
    connect(tileSet, &TileSet::tileDeleted, this, otherChange);
    connect(tileSet, &TileSet::tileInserted, this, otherChange);
    connect(tileSet, &TileSet::structureChanged, this,
            [this, tileSet = QPointer<TileSet>(tileSet)](const QString& text) {
                if (tileSet)
                    tileSetStructureChanged(tileSet, text);
            });
    connect(tileSet, &QObject::destroyed, this, [this, tileSet] {
        _pendingTileSets.remove(tileSet);
        _brackets.remove(tileSet);
    });
}

void EditRecorder::tileSetStructureChanged(TileSet* tileSet, const QString& text)
{
    if (_restoring)
        return;
    const auto open = _brackets.find(tileSet);
    if (open == _brackets.end())
        return;
    const Bracket bracket = std::move(open.value());
    _brackets.erase(open);
    int from = 0;
    int to = 0;
    if (bracketMove(bracket, _pendingTileSets.contains(tileSet), &from, &to)) {
        _pendingTileSets.remove(tileSet);
        pushTileMove(tileSet, from, to, text);
        return;
    }
    const auto pending = _pendingTileSets.find(tileSet);
    if (pending == _pendingTileSets.end())
        return;
    const TileSetEdit before = std::move(pending.value());
    _pendingTileSets.erase(pending);
    TileSetEdit after = captureTileSetEdit(tileSet);
    // A move exchanges tile numbers in block cells; the next block edit must
    // not carry that.
    refreshBaselines();

    auto apply = [recorder = QPointer<EditRecorder>(this), tileSet = QPointer<TileSet>(tileSet)](
                     const TileSetEdit& edit, const TileSetEdit& replaced) {
        if (!recorder || !tileSet)
            return;
        recorder->applyRestoring([&] { recorder->applyTileSetEdit(tileSet, edit, replaced); });
    };
    push(tileSet->id(), SnapshotCommand<TileSetEdit>::over(text, before, after, std::move(apply)));
}

bool EditRecorder::bracketMove(const Bracket& bracket, bool captured, int* from, int* to)
{
    if (bracket.moves.isEmpty())
        return !bracket.otherChange && isMove(bracket.swaps, from, to);
    if (bracket.moves.size() != 1 || !bracket.swaps.isEmpty())
        return false;
    // Another change in moveTile's bracket comes from one of its listeners,
    // whose own edit it is; with a snapshot at hand (a bracket someone else
    // opened) the step holds both.
    if (bracket.otherChange && captured)
        return false;
    *from = bracket.moves.first().first;
    *to = bracket.moves.first().second;
    return true;
}

// Whether the swaps are those of one tile moved from one place to another:
// each exchanges the moved tile with its neighbour, one place at a time.
bool EditRecorder::isMove(const QList<QPair<int, int>>& swaps, int* from, int* to)
{
    if (swaps.isEmpty())
        return false;
    const int step = swaps.first().second - swaps.first().first;
    if (step != 1 && step != -1)
        return false;
    int at = swaps.first().first;
    for (const QPair<int, int>& swap : swaps) {
        if (swap.first != at || swap.second != at + step)
            return false;
        at += step;
    }
    *from = swaps.first().first;
    *to = at;
    return true;
}

// A move is a permutation of tile numbers: its step holds the two places,
// and undo moves the tile back, renumbering every map and block on the tile
// set as the move did. Holding the maps before and after instead would keep
// a copy of every row the move changed, which for a much-used tile is every
// row of every map.
void EditRecorder::pushTileMove(TileSet* tileSet, int from, int to, const QString& text)
{
    // The move renumbered block cells; the next block edit must not carry
    // that.
    refreshBlockBaselines(tileSet);
    auto apply
        = [recorder = QPointer<EditRecorder>(this), tileSet = QPointer<TileSet>(tileSet)](int from, int to) {
              if (!recorder || !tileSet)
                  return;
              recorder->applyRestoring([&] { recorder->applyTileMove(tileSet, from, to); }, tileSet);
          };
    push(tileSet->id(), new TileMoveCommand(text, from, to, std::move(apply)));
}

// Listeners hear of it as of the other structure steps: the tile set's
// restored once, then restored of each map whose cells changed, and none of
// the swaps a move makes. The maps are renumbered in place, not put back,
// so cells drawn since the move keep what was drawn.
void EditRecorder::applyTileMove(TileSet* tileSet, int from, int to)
{
    const std::vector<int> renumbering = tileSet->restoreMove(from, to);
    if (renumbering.empty() || !_project)
        return;
    // A copy: a listener of a map may change the project's table.
    const Project::Maps maps = _project->maps();
    for (const QPointer<Map>& map : maps) {
        if (map && map->tileSet() == tileSet)
            map->renumberTiles(renumbering);
    }
}

EditRecorder::TileSetEdit EditRecorder::captureTileSetEdit(TileSet* tileSet) const
{
    TileSetEdit edit;
    // Images are implicitly shared: the record keeps this content even when
    // the tile is drawn on later, which detaches the tile's copy.
    edit.tiles.reserve(tileSet->tileCount());
    for (const Tile* tile : tileSet->tiles())
        edit.tiles.append(
            { *tile->image(), tile->paletteOffset(), tile->attributes(), tile->value(), tile->key() });
    if (const QPointer<Palette> palette = tileSet->palette())
        edit.paletteColours = palette->colourTable();

    if (_project) {
        for (const QPointer<Map>& map : std::as_const(_project->maps())) {
            if (map && map->tileSet() == tileSet)
                edit.maps.insert(map->id(), map->state());
        }
    }
    forEachBlock(tileSet, [&](TileAnimation* block) { edit.blocks.insert(block->id(), block->tileState()); });
    return edit;
}

// Only what the step changed is put back: cells, placements, placed sprites
// and block frames edited since in other documents stay. The merges are taken
// before the tiles are replaced, while the live cells still read through the
// live numbering.
void EditRecorder::applyTileSetEdit(TileSet* tileSet, const TileSetEdit& edit, const TileSetEdit& replaced)
{
    QHash<QUuid, Map::State> maps;
    if (_project) {
        for (auto it = edit.maps.cbegin(); it != edit.maps.cend(); ++it) {
            // Maps deleted since the capture are skipped.
            const QPointer<Map> map = _project->map(it.key());
            const auto was = replaced.maps.constFind(it.key());
            if (map)
                maps.insert(it.key(),
                            was == replaced.maps.cend() ? it.value() : map->merged(was.value(), it.value()));
        }
    }
    QHash<QUuid, TileAnimation::State> blocks;
    forEachBlock(tileSet, [&](TileAnimation* block) {
        const auto found = edit.blocks.constFind(block->id());
        if (found == edit.blocks.cend())
            return;
        const auto was = replaced.blocks.constFind(block->id());
        blocks.insert(block->id(),
                      was == replaced.blocks.cend() ? found.value()
                                                    : block->mergedTileState(was.value(), found.value()));
    });

    tileSet->rebuildTiles([&] {
        QList<Tile*> tiles;
        tiles.reserve(edit.tiles.size());
        for (const TileSetEdit::TileRecord& record : edit.tiles) {
            auto* tile = new Tile(record.paletteOffset, tileSet);
            tile->setImage(record.image);
            tile->setAttributes(record.attributes);
            tile->setValue(record.value);
            tile->setKey(record.key);
            tiles.append(tile);
        }
        replayPaletteChanges(tileSet->palette(), tiles, edit.paletteColours);
        return tiles;
    });

    for (auto it = maps.cbegin(); it != maps.cend(); ++it) {
        if (const QPointer<Map> map = _project->map(it.key()))
            map->restore(it.value());
    }
    forEachBlock(tileSet, [&](TileAnimation* block) {
        const auto found = blocks.constFind(block->id());
        if (found != blocks.cend())
            block->restoreTileState(found.value());
    });
}

void EditRecorder::forEachBlock(const TileSet* tileSet, const std::function<void(TileAnimation*)>& visit)
{
    for (const QPointer<MapObjects>& blocks : tileSet->blockLists()) {
        if (!blocks)
            continue;
        for (const QPointer<TileAnimation>& block : std::as_const(blocks->animations())) {
            if (block)
                visit(block);
        }
    }
}

void EditRecorder::replayPaletteChanges(const Palette* palette, const QList<Tile*>& tiles,
                                        const QList<QRgb>& captured)
{
    // The tile set keeps its tiles' colour tables in step with its palette,
    // but the captured images still hold the colours of capture time. Setting
    // the entries whose palette colour changed since, as the tile set does on
    // each change, leaves every tile as if it had lived through them; the
    // other entries keep what the tile had, its own colours included.
    if (captured.isEmpty() || !palette)
        return;
    const QList<QRgb> current = palette->colourTable();
    const int count = int(std::min(captured.size(), current.size()));
    for (int index = 0; index < count; ++index) {
        if (current.at(index) == captured.at(index))
            continue;
        const QRgb rgb = current.at(index);
        for (Tile* tile : tiles)
            tile->setColour(index, rgb);
    }
}

// Applying -------------------------------------------------------------------

void EditRecorder::applyRestoring(const std::function<void()>& step, const TileSet* blocksOf)
{
    _restoring = true;
    step();
    _restoring = false;
    if (blocksOf)
        refreshBlockBaselines(blocksOf);
    else
        refreshBaselines();
}

void EditRecorder::refreshBaselines()
{
    for (auto it = _tileBaselines.begin(); it != _tileBaselines.end(); ++it)
        it.value() = it.key()->tileState();
    for (auto it = _spriteBaselines.begin(); it != _spriteBaselines.end(); ++it)
        it.value() = it.key()->state();
}

void EditRecorder::refreshBlockBaselines(const TileSet* tileSet)
{
    forEachBlock(tileSet, [this](TileAnimation* block) {
        const auto baseline = _tileBaselines.find(block);
        if (baseline != _tileBaselines.end())
            baseline.value() = block->tileState();
    });
}
