#pragma once

#include <QList>
#include <QtGlobal>

#include <utility>
#include <vector>

// Which tile or sprite each number named at one moment: the keys of a tile
// set's tiles or a sprite bank's sprites in their order then. A key stays
// with its tile or sprite whatever renumbers them (moves, inserts, deletes
// and their undo), so a snapshot that keeps the numbering of its moment can
// be put back showing what it showed, however the numbers changed since.
// Copies share the keys.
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

    // Whether both name the same keys in the same order.
    bool sameAs(const Numbering& other) const;

    // For each number of this numbering, the number its key has in `now`, or
    // `gone` when no tile or sprite of `now` has it. Empty when both agree or
    // either is empty: nothing needs renumbering then.
    static constexpr int Gone = -1;
    std::vector<int> translationTo(const Numbering& now, int gone = Gone) const;

private:
    QList<quint32> _keys;
};
