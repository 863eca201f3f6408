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

    // Gives the deleted key the first of the choices (0 skipping) whose
    // cells show something; nothing when none does.
    template<typename NumberOf>
    void give(quint32 gone, std::initializer_list<quint32> choices, const NumberOf& numberOf)
    {
        for (const quint32 by : choices) {
            if (by != 0 && shownNumber(by, numberOf) >= 0) {
                _by.insert(gone, by);
                return;
            }
        }
    }

private:
    QHash<quint32, quint32> _by;
};
