#pragma once

#include <QHash>
#include <QtGlobal>

#include <initializer_list>

// Which tile or sprite shows in the cells of each deleted one, by key: the
// one that took its place when it went, or, once that one went too, its own
// stand-in, and so on.
class StandIns
{
public:
    // The stand-in given to a deleted key, 0 for none.
    quint32 of(quint32 gone) const { return _by.value(gone); }
    // How many keys have one.
    qsizetype size() const { return _by.size(); }
    // Calls visit(gone, by) for each deleted key and its stand-in.
    template<typename Visit> void forEach(const Visit& visit) const
    {
        for (auto it = _by.cbegin(); it != _by.cend(); ++it)
            visit(it.key(), it.value());
    }

    // The number the key's cells show: its own where numberOf (number by
    // key, -1 for none) knows it, else that of the first of its stand-ins it
    // knows; -1 when none.
    template<typename NumberOf>
    int shownNumber(quint32 key, const NumberOf& numberOf) const
    {
        // Each step of the chain was deleted after the one before it took
        // its place; the count only guards against a cycle.
        for (qsizetype step = 0; step <= _by.size(); ++step) {
            const int number = numberOf(key);
            if (number >= 0)
                return number;
            const auto next = _by.constFind(key);
            if (next == _by.cend())
                break;
            key = next.value();
        }
        return -1;
    }

    // The same for a key numberOf does not know, worked out once for each
    // numbering (told apart by `numbering`, which changes with it): every
    // delete of the first sprite lengthens the chain of the cells that
    // showed it, and a read asks it of each of those cells. (A tile set
    // works every chain out in its table of shown numbers instead.)
    template<typename NumberOf>
    int shownNumber(quint32 key, quint64 numbering, const NumberOf& numberOf) const
    {
        if (_shownOf != numbering) {
            _shown.clear();
            _shownOf = numbering;
        }
        const auto known = _shown.constFind(key);
        if (known != _shown.cend())
            return known.value();
        const int number = shownNumber(key, numberOf);
        _shown.insert(key, number);
        return number;
    }

    // Gives the deleted key the first of the choices (0 skipping) whose
    // cells show something; nothing when none does.
    template<typename NumberOf>
    void give(quint32 gone, std::initializer_list<quint32> choices, const NumberOf& numberOf)
    {
        for (const quint32 by : choices) {
            if (by != 0 && shownNumber(by, numberOf) >= 0) {
                // What shownNumber kept stays: a key is given one only as
                // it leaves the numbering, before the new one is read, so
                // all that is kept is of an older numbering, dropped on
                // the next read.
                _by.insert(gone, by);
                return;
            }
        }
    }

private:
    QHash<quint32, quint32> _by;
    // The shown number of each key shownNumber was asked of under the
    // numbering _shownOf; dropped when it is asked under another.
    mutable QHash<quint32, int> _shown;
    mutable quint64 _shownOf = 0;
};
