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
    { }

    // A key no tile or sprite had before.
    static quint32 newKey();

    const QList<quint32>& keys() const { return _keys; }
    bool isEmpty() const { return _keys.isEmpty(); }
    int size() const { return int(_keys.size()); }

    // Each key's number.
    QHash<quint32, int> numbers() const;

    // Whether both name the same keys in the same order.
    bool sameAs(const Numbering& other) const;

private:
    QList<quint32> _keys;
};
