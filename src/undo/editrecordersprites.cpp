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
// added, deleted, moved or drawn since stay, and every animation of the bank
// keeps showing its sprites. Placed sprites name their sprites by key: no map
// changes.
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
    }
    const quint32 first = keys.isEmpty() ? 0 : keys.first();
    for (ForcedCell& cell : forced)
        cell.now.index = qint32(first);
    QList<ForcedCell> again
        = forcedAsBefore(forced, previous, first, QSet<quint32>(keys.cbegin(), keys.cend()));
    const Numbering now = bank->numbering();
    const auto animationOf = [bank](const QUuid& id) -> Animation* { return bank->animations().value(id).data(); };
    QList<ForcedCell> pending = previous;
    giveBack(now, pending, animationOf, false);
    applied.forced = stillForced(std::move(forced), pending);
    giveBack(now, again, animationOf);
    giveBack(now, took.forced, animationOf);
    // Cells other steps put back as a sprite that had gone show it again.
    for (const QPointer<SpriteAnim>& animation : std::as_const(bank->animations())) {
        if (animation && animation->showReturnedCells())
            emit animation->contentChanged();
    }
}
