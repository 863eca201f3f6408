/*
 * Hands out the keys and serials that identify tiles, sprites and numberings, and converts between
 * keys and numbers. Two counters and one pair of tables last for the whole run and are shared by
 * every numbering. Ordinary keys count up below the marker bit, while keys for bare numbers carry
 * it, so the two kinds can't collide.
 */
#include "model/numbering.h"

#include <QHash>

namespace {

// Model objects live in the GUI thread only.
struct NumberKeys
{
    QHash<int, quint32> byNumber;
    QHash<quint32, int> byKey;
};

NumberKeys& numberKeys()
{
    static NumberKeys keys;
    return keys;
}

} // namespace

quint32 Numbering::newKey()
{
    // Model objects live in the GUI thread only.
    static quint32 last = 0;
    Q_ASSERT(last + 1 < NumberKeyBit);
    return ++last;
}

quint32 Numbering::numberKey(int number)
{
    NumberKeys& keys = numberKeys();
    const auto found = keys.byNumber.constFind(number);
    if (found != keys.byNumber.cend())
        return found.value();
    // The table only grows, so its size is the next free index: the first number asked for gets
    // 0x80000000, the second 0x80000001.
    const quint32 key = NumberKeyBit | quint32(keys.byNumber.size());
    keys.byNumber.insert(number, key);
    keys.byKey.insert(key, number);
    return key;
}

int Numbering::keptNumber(quint32 key)
{
    return numberKeys().byKey.value(key, 0);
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
    // Copies that still share a buffer are equal without comparing each key.
    return _keys.constData() == other._keys.constData() || _keys == other._keys;
}
