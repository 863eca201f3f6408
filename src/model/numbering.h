#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <utility>

// Which tile or sprite each number named at one moment: the keys of a tile
// set's tiles or a sprite bank's sprites in their order then. A key stays
// with its tile or sprite whatever renumbers them (moves, inserts, deletes
// and their undo): cells name their tiles and sprites by key. Copies share
// the keys.
class Numbering
{
public:
    Numbering() = default;
    explicit Numbering(QList<quint32> keys)
        : _keys(std::move(keys))
        , _serial(newSerial())
    { }

    // A key no tile or sprite had before.
    static quint32 newKey();
    // The key a place read with a number that names no tile or sprite (a
    // file's number past its set) is given: one key a number, the same for
    // every set, which shows that number whatever the set holds, so that the
    // place is written back as it was read. Such keys never name a tile or
    // sprite (isNumberKey).
    static quint32 numberKey(int number);
    static bool isNumberKey(quint32 key) { return (key & NumberKeyBit) != 0; }
    // The number a key of numberKey was given for; 0 for any other key.
    static int keptNumber(quint32 key);

    const QList<quint32>& keys() const { return _keys; }
    // The same keys with the one at `from` moved to `to`, as a numbering of
    // its own (a new serial); copies taken before keep the old order.
    void moveKey(int from, int to)
    {
        _keys.move(from, to);
        _serial = newSerial();
    }
    // Tells this numbering and its copies from every other made in this
    // run, also one of the same keys: whoever numbered cells by it need
    // keep nothing of it to know whether it still holds. 0 for the empty
    // numbering made by default.
    quint64 serial() const { return _serial; }
    bool isEmpty() const { return _keys.isEmpty(); }
    int size() const { return int(_keys.size()); }

    // Each key's number.
    QHash<quint32, int> numbers() const;

    // Whether both name the same keys in the same order.
    bool sameAs(const Numbering& other) const;

private:
    // Keys of tiles and sprites count up from 1 and never reach it.
    static constexpr quint32 NumberKeyBit = 0x80000000u;

    static quint64 newSerial();

    QList<quint32> _keys;
    quint64 _serial = 0;
};
