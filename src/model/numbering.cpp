#include "model/numbering.h"

#include <QHash>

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

std::vector<int> Numbering::translationTo(const Numbering& now) const
{
    if (isEmpty() || now.isEmpty() || sameAs(now))
        return {};
    QHash<quint32, int> numberOf;
    numberOf.reserve(now.size());
    for (int number = 0; number < now.size(); ++number)
        numberOf.insert(now._keys.at(number), number);
    std::vector<int> translation(static_cast<size_t>(size()));
    for (int number = 0; number < size(); ++number)
        translation[size_t(number)] = numberOf.value(_keys.at(number), Gone);
    return translation;
}
