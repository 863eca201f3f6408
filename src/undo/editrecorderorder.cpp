// Edit recorder: what tile set and sprite bank structure steps share: the
// order a side puts back.
#include "undo/editrecorder.h"

#include <cstring>
#include <functional>

bool EditRecorder::samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    // Copies sharing one picture, as a tile and its record mostly are.
    if (a.constBits() == b.constBits())
        return true;
    const qsizetype bytes = qsizetype(a.width()) * a.depth() / 8;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(bytes)) != 0)
            return false;
    }
    return true;
}

namespace {

// Notes each key of `live` that goes with the gap it leaves: the keys kept
// right before and after it.
void noteGaps(const QList<quint32>& live, const std::function<bool(quint32)>& goes,
              EditRecorder::LeftFrom* leftFrom)
{
    QList<quint32> going;
    quint32 after = 0;
    for (const quint32 key : live) {
        if (goes(key)) {
            going.append(key);
            continue;
        }
        for (const quint32 gone : std::as_const(going))
            leftFrom->insert(gone, { after, key });
        going.clear();
        after = key;
    }
    for (const quint32 gone : std::as_const(going))
        leftFrom->insert(gone, { after, 0 });
}

} // namespace

QList<quint32> EditRecorder::orderApplied(const QList<quint32>& live, const Numbering& replaced,
                                          const Numbering& state,
                                          const std::function<bool(quint32)>& canComeBack,
                                          const std::function<bool(quint32)>& hidden,
                                          const LeftFrom& cameFrom, LeftFrom* leftFrom,
                                          const QList<quint32>* takenBack)
{
    const QSet<quint32> present(live.cbegin(), live.cend());
    // The second of a pair puts back the order the first found; an order as
    // the other side left it becomes this side's exactly, also with a tile
    // another step took out since (hidden): undoing every step newest first
    // gives back the first order.
    if (takenBack || live == replaced.keys()) {
        QList<quint32> exact;
        for (const quint32 key : takenBack ? *takenBack : state.keys()) {
            if (present.contains(key) || canComeBack(key) || (!takenBack && hidden(key)))
                exact.append(key);
        }
        const QSet<quint32> staying(exact.cbegin(), exact.cend());
        noteGaps(
            live, [&](quint32 key) { return !staying.contains(key); }, leftFrom);
        return exact;
    }

    const QSet<quint32> stateKeys(state.keys().cbegin(), state.keys().cend());
    const QSet<quint32> replacedKeys(replaced.keys().cbegin(), replaced.keys().cend());
    // A key the step moved: the one whose place among the keys both sides
    // hold differs (a step moves one at the most).
    QList<quint32> common;
    QList<quint32> commonWas;
    for (const quint32 key : state.keys()) {
        if (replacedKeys.contains(key))
            common.append(key);
    }
    for (const quint32 key : replaced.keys()) {
        if (stateKeys.contains(key))
            commonWas.append(key);
    }
    quint32 moved = 0;
    if (common != commonWas) {
        qsizetype first = 0;
        while (common.at(first) == commonWas.at(first))
            ++first;
        qsizetype last = common.size() - 1;
        while (common.at(last) == commonWas.at(last))
            --last;
        moved = commonWas.at(first) == common.at(last) ? commonWas.at(first) : common.at(first);
    }

    // The keys that go, and the moved one, are noted with their gap, so that
    // the opposite apply puts them back exactly there.
    const auto goes = [&](quint32 key) {
        return (replacedKeys.contains(key) && !stateKeys.contains(key)) || key == moved;
    };
    noteGaps(live, goes, leftFrom);
    QList<quint32> kept;
    kept.reserve(live.size());
    for (const quint32 key : live) {
        if (!goes(key))
            kept.append(key);
    }
    const QHash<quint32, int> keptAt = Numbering(kept).numbers();
    const QHash<quint32, int> stateAt = state.numbers();
    // Where a key comes back into its gap: after the keys that came into the
    // gap since and precede it in `state`; 0 for the front.
    const auto inGap = [&](quint32 key, const Gap& gap) {
        int at = gap.after == 0 ? -1 : keptAt.value(gap.after);
        const int end = gap.before == 0 ? int(kept.size()) : keptAt.value(gap.before, -1);
        if (end <= at)
            return gap.after;
        const int own = stateAt.value(key);
        while (at + 1 < end && stateAt.value(kept.at(at + 1), own) < own)
            ++at;
        return at < 0 ? 0 : kept.at(at);
    };
    // Keys that come (back) go where the opposite apply took them from, or
    // right after the key before them in `state` that is there; 0 stands for
    // the front.
    QHash<quint32, QList<quint32>> following;
    QSet<quint32> placed(kept.cbegin(), kept.cend());
    quint32 behind = 0;
    for (const quint32 key : state.keys()) {
        const bool comes = (key == moved && present.contains(key))
            || (!replacedKeys.contains(key) && !present.contains(key) && canComeBack(key));
        if (comes) {
            const auto from = cameFrom.constFind(key);
            const bool there = from != cameFrom.cend() && (from->after == 0 || keptAt.contains(from->after));
            following[there ? inGap(key, from.value()) : behind].append(key);
            placed.insert(key);
        }
        if (placed.contains(key))
            behind = key;
    }
    QList<quint32> keys;
    keys.reserve(kept.size() + 1);
    const std::function<void(quint32)> putAfter = [&](quint32 key) {
        for (const quint32 next : following.value(key)) {
            keys.append(next);
            putAfter(next);
        }
    };
    putAfter(0);
    for (const quint32 key : kept) {
        keys.append(key);
        putAfter(key);
    }
    return keys;
}
