// Edit recorder: structure edits of sprite banks (Add, Delete, Clear, Copy and
// Move Sprite), recorded in keys.
#include "undo/editrecorder.h"

#include <QSet>

#include <algorithm>
#include <cstring>

#include "model/project.h"
#include "model/spriteanim.h"
#include "undo/snapshotcommand.h"

namespace {

constexpr int S = SpriteBank::SpriteSize;

// The sprite's rows of a sheet, as a picture of its own sharing nothing.
QImage spriteRows(const QImage& sheet, int number)
{
    return sheet.copy(0, number * S, S, S);
}

// The placed sprites a map step's apply could not put back while their
// sprite was gone come back with it, but for one put back already; returns
// whether any came.
bool putOwedBack(Map* map, const SpriteBank& bank, QList<Map::PlacedSprite>& sprites)
{
    bool changed = false;
    for (const Map::OwedSprite& owed : map->takeOwedBack(bank)) {
        if (std::any_of(sprites.cbegin(), sprites.cend(),
                        [&](const Map::PlacedSprite& other) { return other.key == owed.sprite.key; }))
            continue;
        sprites.insert(std::clamp<qsizetype>(owed.place, 0, sprites.size()), owed.sprite);
        changed = true;
    }
    return changed;
}

} // namespace

void EditRecorder::trackSprites(SpriteBank* bank)
{
    trackAnimations(bank);
    connect(bank, &SpriteBank::structureAboutToChange, this, [this, bank = QPointer<SpriteBank>(bank)] {
        if (_restoring || !bank)
            return;
        _pendingSpriteBanks.insert(bank, captureSpriteBank(bank));
    });
    connect(bank, &SpriteBank::structureChanged, this,
            [this, bank = QPointer<SpriteBank>(bank)](const QString& text) {
                if (bank)
                    spriteBankStructureChanged(bank, text);
            });
    connect(bank, &QObject::destroyed, this, [this, bank] { _pendingSpriteBanks.remove(bank); });
}

EditRecorder::SpriteBankCapture EditRecorder::captureSpriteBank(SpriteBank* bank) const
{
    SpriteBankCapture capture;
    capture.order = bank->numbering();
    capture.sheet = bank->sheet();
    for (const QPointer<SpriteAnim>& animation : std::as_const(bank->animations())) {
        if (animation)
            capture.animations.insert(animation->id(), animation->state());
    }
    if (_project) {
        for (const QPointer<Map>& map : std::as_const(_project->maps())) {
            if (!map || map->sprites().isEmpty())
                continue;
            map->keySprites();
            capture.sprites.insert(map->id(), map->sprites());
        }
    }
    return capture;
}

void EditRecorder::spriteBankStructureChanged(SpriteBank* bank, const QString& text)
{
    if (_restoring)
        return;
    const auto pending = _pendingSpriteBanks.find(bank);
    if (pending == _pendingSpriteBanks.end())
        return;
    const SpriteBankCapture captured = std::move(pending.value());
    _pendingSpriteBanks.erase(pending);
    // Deleting a sprite renumbers animation cells; the next animation edit
    // must not carry that.
    refreshBaselines();

    SpriteBankEdit before;
    SpriteBankEdit after;
    before.order = captured.order;
    after.order = bank->numbering();
    const QSet<quint32> afterKeys(after.order.keys().cbegin(), after.order.keys().cend());
    const QHash<quint32, int> numberOf = after.order.numbers();
    std::vector<bool> gone(size_t(before.order.size()), false);
    bool anyGone = false;
    for (int number = 0; number < before.order.size(); ++number) {
        const quint32 key = before.order.keys().at(number);
        const QImage was = spriteRows(captured.sheet, number);
        const auto now = numberOf.constFind(key);
        if (now == numberOf.cend()) {
            after.applied->removed.insert(key, was);
            gone[size_t(number)] = anyGone = true;
            continue;
        }
        const QImage live = spriteRows(bank->sheet(), now.value());
        if (!samePixels(was, live)) {
            before.contents.insert(key, was);
            after.contents.insert(key, live);
        }
    }
    // Sprites added are recorded when an undo takes them out.
    if (anyGone) {
        const quint32 first = after.order.isEmpty() ? 0 : after.order.keys().first();
        for (auto it = captured.animations.cbegin(); it != captured.animations.cend(); ++it) {
            for (const AnimationFrame::State& frame : it->frames)
                forcedCells(frame.cells, gone, before.order, first, it.key(), frame.id, after.applied->forced);
        }
        for (auto it = captured.sprites.cbegin(); it != captured.sprites.cend(); ++it) {
            const Map* map = _project ? _project->map(it.key()).data() : nullptr;
            const QPoint origin = map ? map->origin() : QPoint();
            for (int place = 0; place < it->size(); ++place) {
                const Map::PlacedSprite& sprite = it->at(place);
                if (sprite.bank != bank->id() || !sprite.animation.isNull() || sprite.sprite < 0
                    || sprite.sprite >= before.order.size() || !gone[size_t(sprite.sprite)])
                    continue;
                after.applied->dropped.append(
                    { it.key(), place, sprite, before.order.keys().at(sprite.sprite), origin });
            }
        }
        after.madeDropped = after.applied->dropped;
    }

    auto apply = [recorder = QPointer<EditRecorder>(this), bank = QPointer<SpriteBank>(bank)](
                     const SpriteBankEdit& edit, const SpriteBankEdit& replaced) {
        if (!recorder || !bank)
            return;
        recorder->applyRestoring([&] { recorder->applySpriteBankEdit(bank, edit, replaced); });
    };
    push(bank->id(), SnapshotCommand<SpriteBankEdit>::over(text, before, after, std::move(apply)));
}

// Only what the edit changed is put back, over the bank as it is now: sprites
// added, deleted, moved or drawn since stay, and every placed sprite and
// animation of the bank keeps showing its sprites.
void EditRecorder::applySpriteBankEdit(SpriteBank* bank, const SpriteBankEdit& edit, const SpriteBankEdit& replaced)
{
    const Numbering live = bank->numbering();
    const QList<quint32>& liveKeys = live.keys();
    const QHash<quint32, int> liveNumber = live.numbers();

    SpriteBankEdit::Applied& applied = *edit.applied;
    SpriteBankEdit::Applied& took = *replaced.applied;
    applied.foundAsLeft.clear();
    for (auto it = edit.contents.cbegin(); it != edit.contents.cend(); ++it) {
        const auto was = replaced.contents.constFind(it.key());
        const auto number = liveNumber.constFind(it.key());
        if (number == liveNumber.cend())
            continue;
        const QImage pixels = spriteRows(bank->sheet(), number.value());
        if (samePixels(pixels, it.value()))
            applied.foundAsLeft.insert(it.key());
        if (was == replaced.contents.cend() || took.foundAsLeft.contains(it.key()) || !samePixels(pixels, was.value()))
            continue;
        bank->setImage(number.value(), it.value());
    }

    applied.removed.clear();
    applied.leftFrom.clear();
    const QList<ForcedCell> previous = std::exchange(applied.forced, {});
    applied.dropped.clear();
    const QList<quint32> keys = orderApplied(
        liveKeys, replaced.order, edit.order, [&took](quint32 key) { return took.removed.contains(key); },
        took.leftFrom, &applied.leftFrom, liveKeys == took.orderLeft ? &took.orderFound : nullptr);
    applied.orderFound = liveKeys;
    applied.orderLeft = keys;
    const QSet<quint32> staying(keys.cbegin(), keys.cend());
    std::vector<bool> gone(size_t(live.size()), false);
    bool anyGone = false;
    for (int number = 0; number < live.size(); ++number) {
        if (staying.contains(liveKeys.at(number)))
            continue;
        applied.removed.insert(liveKeys.at(number), spriteRows(bank->sheet(), number));
        gone[size_t(number)] = anyGone = true;
    }

    QList<ForcedCell> forced;
    if (anyGone) {
        for (const QPointer<SpriteAnim>& animation : std::as_const(bank->animations())) {
            if (!animation)
                continue;
            for (const QPointer<AnimationFrame>& frame : animation->frames()) {
                if (frame)
                    forcedCells(frame->cells(), gone, live, 0, animation->id(), frame->id(), forced);
            }
        }
    }

    if (keys != liveKeys) {
        const QImage& old = bank->sheet();
        QImage sheet(S, int(keys.size()) * S, QImage::Format_Indexed8);
        sheet.setColorTable(old.colorTable());
        QHash<quint32, int> newNumber;
        for (int number = 0; number < keys.size(); ++number) {
            const quint32 key = keys.at(number);
            newNumber.insert(key, number);
            const auto was = liveNumber.constFind(key);
            const QImage source = was == liveNumber.cend() ? took.removed.value(key) : QImage();
            for (int y = 0; y < S; ++y) {
                const uchar* from = was == liveNumber.cend()
                    ? (y < source.height() ? source.constScanLine(y) : nullptr)
                    : old.constScanLine(was.value() * S + y);
                if (from)
                    std::memcpy(sheet.scanLine(number * S + y), from, size_t(S));
                else
                    std::memset(sheet.scanLine(number * S + y), 0, size_t(S));
            }
        }
        std::vector<int> renumbering(size_t(live.size()));
        for (int number = 0; number < live.size(); ++number)
            renumbering[size_t(number)] = gone[size_t(number)] ? 0 : newNumber.value(liveKeys.at(number));
        const auto renumber = [&](int index) {
            return index >= 0 && index < int(renumbering.size()) ? renumbering[size_t(index)] : index;
        };
        for (const QPointer<SpriteAnim>& animation : std::as_const(bank->animations())) {
            if (!animation)
                continue;
            const Animation::State was = animation->state();
            animation->editEveryCell([&](AnimationFrame::Cell& cell) { cell.index = renumber(cell.index); });
            if (animation->state() != was)
                emit animation->contentChanged();
        }
        bank->restoreSprites(sheet, keys);
        placeSprites(bank, renumbering, gone, live, toPutBack(replaced), &applied.dropped);
    } else {
        placeSprites(bank, {}, gone, live, toPutBack(replaced), &applied.dropped);
    }
    applied.spritesLeft.clear();
    for (const QPointer<Map>& map : _project ? _project->maps() : Project::Maps()) {
        if (map && !map->sprites().isEmpty())
            applied.spritesLeft.insert(map->id(), map->sprites());
    }
    const quint32 first = keys.isEmpty() ? 0 : keys.first();
    for (ForcedCell& cell : forced)
        cell.now.index = qint32(first);
    QList<ForcedCell> again
        = forcedAsBefore(forced, previous, first, QSet<quint32>(keys.cbegin(), keys.cend()));
    const Numbering now = bank->numbering();
    const auto animationOf = [bank](const QUuid& id) -> Animation* { return bank->animations().value(id).data(); };
    QList<ForcedCell> pending = previous;
    giveBack(now, pending, nullptr, animationOf, nullptr, false);
    applied.forced = stillForced(std::move(forced), pending);
    giveBack(now, again, nullptr, animationOf);
    giveBack(now, took.forced, nullptr, animationOf);
    // Cells other steps put back as a sprite that had gone show it again.
    for (const QPointer<SpriteAnim>& animation : std::as_const(bank->animations())) {
        if (animation && animation->showReturnedCells())
            emit animation->contentChanged();
    }
}

// Over the lists the opposite apply left, its places are right; over others,
// the edit's own: the lists are as the edit left them again once the steps
// made since are undone, whatever an apply in between merged.
QList<EditRecorder::SpriteBankEdit::Dropped> EditRecorder::toPutBack(const SpriteBankEdit& replaced) const
{
    QList<SpriteBankEdit::Dropped> back = replaced.applied->dropped;
    if (replaced.madeDropped.isEmpty() || !_project)
        return back;
    QList<bool> used(replaced.madeDropped.size(), false);
    for (SpriteBankEdit::Dropped& sprite : back) {
        const Map* map = _project->maps().value(sprite.map);
        const auto left = replaced.applied->spritesLeft.constFind(sprite.map);
        if (map && left != replaced.applied->spritesLeft.cend() && map->sprites() == left.value())
            continue;
        for (qsizetype i = 0; i < replaced.madeDropped.size(); ++i) {
            // The same placed sprite, by its key: a resize since may have
            // moved it.
            const SpriteBankEdit::Dropped& made = replaced.madeDropped.at(i);
            if (used.at(i) || made.map != sprite.map || made.key != sprite.key
                || made.sprite.key != sprite.sprite.key)
                continue;
            used[i] = true;
            sprite.place = made.place;
            break;
        }
    }
    // Put back in the order of their places, each before the ones after it.
    std::stable_sort(back.begin(), back.end(), [](const auto& a, const auto& b) { return a.place < b.place; });
    return back;
}

// Each map's placed sprites change once: renumbered, those of a gone sprite
// dropped, those the other side dropped put back where they still fit.
void EditRecorder::placeSprites(const SpriteBank* bank, const std::vector<int>& renumbering,
                                const std::vector<bool>& gone, const Numbering& numbering,
                                const QList<SpriteBankEdit::Dropped>& putBack,
                                QList<SpriteBankEdit::Dropped>* dropped)
{
    if (!_project)
        return;
    QHash<QUuid, QList<const SpriteBankEdit::Dropped*>> back;
    for (const SpriteBankEdit::Dropped& sprite : putBack)
        back[sprite.map].append(&sprite);
    const int limit = int(renumbering.size());
    // A copy: a listener of a map may change the project's table.
    const Project::Maps maps = _project->maps();
    for (const QPointer<Map>& map : maps) {
        if (!map)
            continue;
        map->keySprites();
        QList<Map::PlacedSprite> sprites;
        sprites.reserve(map->sprites().size());
        bool changed = false;
        for (int place = 0; place < map->sprites().size(); ++place) {
            Map::PlacedSprite sprite = map->sprites().at(place);
            if (sprite.bank == bank->id() && sprite.animation.isNull() && sprite.sprite >= 0
                && sprite.sprite < limit) {
                if (gone[size_t(sprite.sprite)]) {
                    dropped->append(
                        { map->id(), place, sprite, keyOf(numbering, sprite.sprite), map->origin() });
                    changed = true;
                    continue;
                }
                const int number = renumbering[size_t(sprite.sprite)];
                changed = changed || number != sprite.sprite;
                sprite.sprite = number;
            }
            sprites.append(sprite);
        }
        const QRect onMap(QPoint(), map->tileMap() ? map->tileMap()->size() * TileMap::CellPixels : QSize());
        for (const SpriteBankEdit::Dropped* sprite : back.value(map->id())) {
            // Each comes back, also when an equal one stands there: two
            // placed alike are two placed sprites. It goes where the cells
            // it stood on lie now. One that cannot come back, its sprite
            // gone or its cells cut away by a resize, stays owed: this
            // apply keeps it as dropped, for the next one to put back.
            // Taken away since by its own step's undo or redo, which could
            // not reach it then: it stays away.
            if (map->takeOwedAway(sprite->sprite, sprite->key))
                continue;
            const int number = bank->numberOf(sprite->key);
            Map::PlacedSprite placed = sprite->sprite;
            placed.sprite = number;
            const QPoint moved = (map->origin() - sprite->origin) * TileMap::CellPixels;
            placed.x += moved.x();
            placed.y += moved.y();
            if (number < 0 || !onMap.contains(placed.x, placed.y)) {
                dropped->append(*sprite);
                continue;
            }
            sprites.insert(std::clamp<qsizetype>(sprite->place, 0, sprites.size()), placed);
            changed = true;
        }
        changed = putOwedBack(map, *bank, sprites) || changed;
        if (changed)
            map->restoreSprites(sprites);
    }
}
