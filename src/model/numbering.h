#pragma once

#include <QHash>
#include <QList>
#include <QtGlobal>

#include <memory>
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
    // The key whose tile or sprite the places of `gone` were given when it
    // left its set (the first one, then): a step that finds or puts back a
    // gone key reads it as that one, as every place of it turned into it.
    static void succeeded(quint32 gone, quint32 by);
    // The key that succeeded `key` (succeeded), if one did.
    static bool successorOf(quint32 key, quint32* next);
    // The key itself when `numberOf` has it, else the first of its
    // successors it has; the key itself when it has none of them.
    static quint32 latest(quint32 key, const QHash<quint32, int>& numberOf);

    const QList<quint32>& keys() const { return _keys; }
    bool isEmpty() const { return _keys.isEmpty(); }
    int size() const { return int(_keys.size()); }

    // Each key's number.
    QHash<quint32, int> numbers() const;

    // Whether both name the same keys in the same order.
    bool sameAs(const Numbering& other) const;

    // For each number of this numbering, the number its key has in `now`,
    // else (where `followSuccessors`) that of the key it was succeeded by,
    // or `gone` when no tile or sprite of `now` has either. Empty when both
    // agree or either is empty: nothing needs renumbering then.
    static constexpr int Gone = -1;
    std::vector<int> translationTo(const Numbering& now, int gone = Gone, bool followSuccessors = true) const;
    // The same, shared: the steps recorded at one moment share one numbering
    // and are often put back one after another, each asking for the same
    // translation, which is then made once. Null when empty.
    using SharedTranslation = std::shared_ptr<const std::vector<int>>;
    SharedTranslation sharedTranslationTo(const Numbering& now, int gone = Gone,
                                          bool followSuccessors = true) const;

    // By number of this numbering, the key of each tile or sprite gone from
    // `now` whose places show a successor there; 0 for the others. Empty
    // when there is none.
    std::vector<quint32> standInsIn(const Numbering& now) const;

private:
    QList<quint32> _keys;
};
