#include "model/numbering.h"

#include <QHash>

#include <algorithm>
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

} // namespace

void Numbering::succeeded(quint32 gone, quint32 by)
{
    if (gone != by)
        successors().insert(gone, by);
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

std::vector<int> Numbering::translationTo(const Numbering& now, int gone, bool followSuccessors) const
{
    if (isEmpty() || now.isEmpty() || sameAs(now))
        return {};
    // The steps recorded at one moment share one numbering, and are often put
    // back one after another: the last translation serves them all. It keeps
    // both numberings, so neither list can be freed and another take its
    // place while it is kept.
    struct Last
    {
        Numbering from;
        Numbering now;
        std::vector<int> translation;
    };
    static Last last;
    const auto withGone = [this, &now, gone, followSuccessors](std::vector<int> translation,
                                                               QHash<quint32, int> numberOf) {
        const bool follow = followSuccessors && !successors().isEmpty();
        for (size_t number = 0; number < translation.size(); ++number) {
            if (translation[number] != Gone)
                continue;
            if (follow && numberOf.isEmpty())
                numberOf = now.numbers();
            if (follow)
                translation[number] = numberOf.value(latest(_keys.at(qsizetype(number)), numberOf), gone);
            else
                translation[number] = gone;
        }
        return translation;
    };
    if (last.from._keys.constData() == _keys.constData()
        && last.now._keys.constData() == now._keys.constData())
        return withGone(last.translation, {});
    QHash<quint32, int> numberOf = now.numbers();
    std::vector<int> translation(static_cast<size_t>(size()));
    for (int number = 0; number < size(); ++number)
        translation[size_t(number)] = numberOf.value(_keys.at(number), Gone);
    last = { *this, now, translation };
    return withGone(std::move(translation), std::move(numberOf));
}

std::vector<quint32> Numbering::standInsIn(const Numbering& now) const
{
    std::vector<quint32> gone;
    if (successors().isEmpty())
        return gone;
    const std::vector<int> followed = translationTo(now, Gone);
    const std::vector<int> exact = translationTo(now, Gone, false);
    for (size_t number = 0; number < exact.size() && number < followed.size(); ++number) {
        if (exact[number] != Gone || followed[number] == Gone)
            continue;
        if (gone.empty())
            gone.resize(exact.size(), 0);
        gone[number] = _keys.at(qsizetype(number));
    }
    return gone;
}
