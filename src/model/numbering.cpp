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

bool Numbering::sameAs(const Numbering& other) const
{
    return _keys.constData() == other._keys.constData() || _keys == other._keys;
}

std::vector<int> Numbering::translationTo(const Numbering& now, int gone) const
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
    const auto withGone = [gone](std::vector<int> translation) {
        if (gone != Gone)
            std::replace(translation.begin(), translation.end(), int(Gone), gone);
        return translation;
    };
    if (last.from._keys.constData() == _keys.constData()
        && last.now._keys.constData() == now._keys.constData())
        return withGone(last.translation);
    QHash<quint32, int> numberOf;
    numberOf.reserve(now.size());
    for (int number = 0; number < now.size(); ++number)
        numberOf.insert(now._keys.at(number), number);
    std::vector<int> translation(static_cast<size_t>(size()));
    for (int number = 0; number < size(); ++number)
        translation[size_t(number)] = numberOf.value(_keys.at(number), Gone);
    last = { *this, now, translation };
    return withGone(std::move(translation));
}
