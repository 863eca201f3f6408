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
    // The animations' rows the edit renumbered are held once.
    refreshBaselines();

    SpriteBankEdit before;
    SpriteBankEdit after;
    before.order = captured.order;
    after.order = bank->numbering();
    const QHash<quint32, int> numberOf = after.order.numbers();
    for (int number = 0; number < before.order.size(); ++number) {
        const quint32 key = before.order.keys().at(number);
        const QImage was = spriteRows(captured.sheet, number);
        const auto now = numberOf.constFind(key);
        if (now == numberOf.cend()) {
            after.applied->removed.insert(key, was);
            after.applied->standIns.insert(key, bank->standInOf(key));
            continue;
        }
        const QImage live = spriteRows(bank->sheet(), now.value());
        if (!samePixels(was, live)) {
            before.contents.insert(key, was);
            after.contents.insert(key, live);
        }
    }
    // Sprites added are recorded when an undo takes them out.

    auto apply = [recorder = QPointer<EditRecorder>(this), bank = QPointer<SpriteBank>(bank)](
                     const SpriteBankEdit& edit, const SpriteBankEdit& replaced) {
        if (!recorder || !bank)
            return;
        recorder->applyRestoring([&] { recorder->applySpriteBankEdit(bank, edit, replaced); });
    };
    push(bank->id(), SnapshotCommand<SpriteBankEdit>::over(text, before, after, std::move(apply)));
}

// Only what the edit changed is put back, over the bank as it is now: sprites
// added, deleted, moved or drawn since stay. Animation cells and placed
// sprites name their sprites by key: nothing but the bank is written.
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
        // A sprite deleted since is the step's own still, hidden.
        const bool hidden = number == liveNumber.cend();
        if (hidden && !bank->isHidden(it.key()))
            continue;
        const QImage pixels = hidden ? bank->hiddenSprite(it.key()) : spriteRows(bank->sheet(), number.value());
        if (samePixels(pixels, it.value()))
            applied.foundAsLeft.insert(it.key());
        if (was == replaced.contents.cend() || took.foundAsLeft.contains(it.key()) || !samePixels(pixels, was.value()))
            continue;
        if (hidden)
            bank->setHiddenSprite(it.key(), it.value());
        else
            bank->setImage(number.value(), it.value());
    }

    applied.removed.clear();
    applied.leftFrom.clear();
    const QList<quint32> keys = orderApplied(
        liveKeys, replaced.order, edit.order, [&took](quint32 key) { return took.removed.contains(key); },
        [bank](quint32 key) { return bank->isHidden(key); }, took.leftFrom, &applied.leftFrom, liveKeys == took.orderLeft ? &took.orderFound : nullptr);
    applied.orderFound = liveKeys;
    applied.orderLeft = keys;
    const QSet<quint32> staying(keys.cbegin(), keys.cend());
    for (int number = 0; number < live.size(); ++number) {
        if (!staying.contains(liveKeys.at(number)))
            applied.removed.insert(liveKeys.at(number), spriteRows(bank->sheet(), number));
    }
    if (keys == liveKeys)
        return;

    const QImage& old = bank->sheet();
    QImage sheet(S, int(keys.size()) * S, QImage::Format_Indexed8);
    sheet.setColorTable(old.colorTable());
    for (int number = 0; number < keys.size(); ++number) {
        const quint32 key = keys.at(number);
        const auto was = liveNumber.constFind(key);
        // A sprite comes back as it is hidden: drawn on or undone since by
        // the steps that drew on it.
        const QImage source = was != liveNumber.cend() ? QImage()
            : bank->isHidden(key)                      ? bank->hiddenSprite(key)
                                                       : took.removed.value(key);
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
    // The cells of sprites that go show the stand-in this side gave them
    // last, else the first sprite.
    bank->restoreSprites(sheet, keys, applied.standIns);
    applied.standIns.clear();
    for (auto it = applied.removed.cbegin(); it != applied.removed.cend(); ++it)
        applied.standIns.insert(it.key(), bank->standInOf(it.key()));
}
