#include "model/numbering.h"

#include <QHash>

quint32 Numbering::newKey()
{
    // Model objects live in the GUI thread only.
    static quint32 last = 0;
    return ++last;
}

quint64 Numbering::newSerial()
{
    // Model objects live in the GUI thread only.
    static quint64 last = 0;
    return ++last;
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
