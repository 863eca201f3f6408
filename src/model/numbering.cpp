#include "model/numbering.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <utility>

quint32 Numbering::newKey()
{
    // Model objects live in the GUI thread only.
    static quint32 last = 0;
    return ++last;
}

namespace {

// Keys are unique in the program, so one table serves every set.
QHash<quint32, quint32>& successors()
{
    static QHash<quint32, quint32> table;
    return table;
}

// Counts the successors recorded: a translation that follows them is made
// again once one is added.
quint64 successorsRevision = 0;

} // namespace

void Numbering::succeeded(quint32 gone, quint32 by)
{
    if (gone == by)
        return;
    successors().insert(gone, by);
    ++successorsRevision;
}

bool Numbering::successorOf(quint32 key, quint32* next)
{
    const auto found = successors().constFind(key);
    if (found == successors().cend())
        return false;
    *next = found.value();
    return true;
}

quint32 Numbering::latest(quint32 key, const QHash<quint32, int>& numberOf)
{
    // Each record names a key present when it was made, so the chain cannot
    // close on itself; the count only guards against that.
    const QHash<quint32, quint32>& table = successors();
    quint32 at = key;
    for (qsizetype step = 0; step <= table.size() && !numberOf.contains(at); ++step) {
        const auto next = table.constFind(at);
        if (next == table.cend())
            return key;
        at = next.value();
    }
    return numberOf.contains(at) ? at : key;
}

QHash<quint32, int> Numbering::numbers() const
{
    QHash<quint32, int> numberOf;
    numberOf.reserve(size());
    for (int number = 0; number < size(); ++number)
        numberOf.insert(_keys.at(number), number);
    return numberOf;
}

bool Numbering::sameAs(const Numbering& other) const
{
    return _keys.constData() == other._keys.constData() || _keys == other._keys;
}

namespace {

// A translation made, with both numberings it was made between: keeping
// them, neither list can be freed and another take its place while it is
// kept.
struct KeptTranslation
{
    Numbering from;
    Numbering now;
    int gone = 0;
    bool followSuccessors = false;
    quint64 revision = 0;
    Numbering::SharedTranslation translation; // null: the numberings agree
};

bool sameList(const QList<quint32>& a, const QList<quint32>& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace

std::vector<int> Numbering::translationTo(const Numbering& now, int gone, bool followSuccessors) const
{
    const SharedTranslation translation = sharedTranslationTo(now, gone, followSuccessors);
    return translation ? *translation : std::vector<int>();
}

Numbering::SharedTranslation Numbering::sharedTranslationTo(const Numbering& now, int gone,
                                                            bool followSuccessors) const
{
    if (isEmpty() || now.isEmpty())
        return nullptr;
    // The last few made serve the steps put back one after another; the
    // latest is looked at first.
    static std::array<KeptTranslation, 8> kept;
    static size_t next = 0;
    for (size_t back = 1; back <= kept.size(); ++back) {
        const KeptTranslation& made = kept[(next + kept.size() - back) % kept.size()];
        if (sameList(made.from._keys, _keys) && sameList(made.now._keys, now._keys) && made.gone == gone
            && made.followSuccessors == followSuccessors && made.revision == successorsRevision)
            return made.translation;
    }
    SharedTranslation translation;
    if (!sameAs(now)) {
        const QHash<quint32, int> numberOf = now.numbers();
        std::vector<int> to(static_cast<size_t>(size()));
        const bool follow = followSuccessors && !successors().isEmpty();
        for (int number = 0; number < size(); ++number) {
            const quint32 key = _keys.at(number);
            const auto found = numberOf.constFind(key);
            if (found != numberOf.cend())
                to[size_t(number)] = found.value();
            else
                to[size_t(number)] = follow ? numberOf.value(latest(key, numberOf), gone) : gone;
        }
        translation = std::make_shared<const std::vector<int>>(std::move(to));
    }
    kept[next] = { *this, now, gone, followSuccessors, successorsRevision, translation };
    next = (next + 1) % kept.size();
    return translation;
}

std::vector<quint32> Numbering::standInsIn(const Numbering& now) const
{
    std::vector<quint32> gone;
    if (successors().isEmpty())
        return gone;
    const SharedTranslation followed = sharedTranslationTo(now, Gone);
    const SharedTranslation exact = sharedTranslationTo(now, Gone, false);
    if (!followed || !exact)
        return gone;
    for (size_t number = 0; number < exact->size() && number < followed->size(); ++number) {
        if ((*exact)[number] != Gone || (*followed)[number] == Gone)
            continue;
        if (gone.empty())
            gone.resize(exact->size(), 0);
        gone[number] = _keys.at(qsizetype(number));
    }
    return gone;
}
