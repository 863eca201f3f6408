#pragma once

#include <QList>

#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

// How a structure step of a tile set or sprite bank puts back only what it
// changed: it holds the state it leaves (`replaced`, what the live object held
// right after the step was made or last applied) and the state it puts back
// (`state`). Whatever of the live object still equals `replaced` takes
// `state`; whatever another document changed since stays as it is. Cells are
// compared by the tile or sprite they show, not by number: each side is read
// through a translation of numbers.
class KeyedMerge
{
public:
    // Number -> number; empty when every number stays, and numbers past its
    // end stay.
    class Translation
    {
    public:
        Translation() = default;
        explicit Translation(std::vector<int> to)
            : _to(std::move(to))
        { }

        bool isIdentity() const { return _to.empty(); }
        int operator()(int number) const
        {
            return number >= 0 && size_t(number) < _to.size() ? _to[size_t(number)] : number;
        }

    private:
        std::vector<int> _to;
    };

    // What a number of `replaced` becomes when its tile or sprite is gone
    // now: no live cell shows it.
    static constexpr int NoMatch = std::numeric_limits<int>::min();

    template<typename Cell> using Grid = QList<QList<Cell>>;

    // Cells of a map layer or an animation frame. `live` is read through
    // liveToResult into the numbers of `state` (a tile gone there gives 0, as
    // a delete does), `replaced` through replacedToLive into the live numbers.
    // A grid or row whose shape changed since keeps the live cells. Rows that
    // come out equal to a row of `state` or `live` share it.
    template<typename Cell>
    static Grid<Cell> cells(const Grid<Cell>& live, const Translation& liveToResult,
                            const Grid<Cell>& replaced, const Translation& replacedToLive,
                            const Grid<Cell>& state)
    {
        if (live.size() != replaced.size() || replaced.size() != state.size())
            return renumbered(live, liveToResult);
        Grid<Cell> result;
        result.reserve(live.size());
        for (qsizetype y = 0; y < live.size(); ++y)
            result.append(row(live.at(y), liveToResult, replaced.at(y), replacedToLive, state.at(y)));
        return result;
    }

    // The cells with every number translated; untouched rows stay shared.
    template<typename Cell>
    static Grid<Cell> renumbered(const Grid<Cell>& rows, const Translation& translation)
    {
        if (translation.isIdentity())
            return rows;
        Grid<Cell> result;
        result.reserve(rows.size());
        for (const QList<Cell>& line : rows)
            result.append(renumberedRow(line, translation));
        return result;
    }

    // Lists of plain values (placed blocks, placed sprites), each value
    // standing for itself: what the step removed from the live list goes (when
    // still there), what it added comes back (after the value before it in
    // `state`), and values added since stay where they are. With the live list
    // untouched the result is `state`. Hash gives a value's std::size_t hash.
    template<typename Item, typename Hash>
    static QList<Item> list(const QList<Item>& live, const QList<Item>& replaced, const QList<Item>& state,
                            const Hash& hash)
    {
        using Counts = std::unordered_map<Item, int, Hash>;
        // Above 0: the step removed that many going to state; below 0: added.
        Counts surplus(size_t(replaced.size() + state.size()), hash);
        for (const Item& item : replaced)
            ++surplus[item];
        for (const Item& item : state)
            --surplus[item];

        QList<Item> kept;
        kept.reserve(live.size());
        Counts left(size_t(live.size()), hash);
        for (const Item& item : live) {
            const auto found = surplus.find(item);
            if (found != surplus.end() && found->second > 0) {
                --found->second;
                continue;
            }
            kept.append(item);
            ++left[item];
        }

        QList<Item> result;
        result.reserve(kept.size() + state.size());
        qsizetype next = 0;
        for (const Item& item : state) {
            auto& count = surplus[item];
            if (count < 0) {
                ++count;
                result.append(item);
                continue;
            }
            const auto held = left.find(item);
            if (held == left.end() || held->second == 0)
                continue; // changed or removed since
            while (next < kept.size()) {
                const Item& keep = kept.at(next++);
                --left[keep];
                result.append(keep);
                if (keep == item)
                    break;
            }
        }
        while (next < kept.size())
            result.append(kept.at(next++));
        return result;
    }

private:
    template<typename Cell>
    static QList<Cell> renumberedRow(const QList<Cell>& line, const Translation& translation)
    {
        qsizetype x = 0;
        while (x < line.size() && translation(line.at(x).index) == line.at(x).index)
            ++x;
        if (x == line.size())
            return line;
        QList<Cell> result = line;
        for (; x < result.size(); ++x)
            result[x].index = translation(result.at(x).index);
        return result;
    }

    template<typename Cell>
    static QList<Cell> row(const QList<Cell>& live, const Translation& liveToResult,
                           const QList<Cell>& replaced, const Translation& replacedToLive,
                           const QList<Cell>& state)
    {
        if (live.size() != replaced.size() || replaced.size() != state.size())
            return renumberedRow(live, liveToResult);
        if (replacedToLive.isIdentity() && live == replaced)
            return state;
        const qsizetype width = live.size();
        const auto unchanged = [&](qsizetype x) {
            Cell was = replaced.at(x);
            was.index = replacedToLive(was.index);
            return was == live.at(x);
        };
        qsizetype x = 0;
        while (x < width && unchanged(x))
            ++x;
        if (x == width)
            return state;
        QList<Cell> merged;
        merged.reserve(width);
        merged.append(state.mid(0, x));
        for (; x < width; ++x) {
            if (unchanged(x)) {
                merged.append(state.at(x));
            } else {
                Cell cell = live.at(x);
                cell.index = liveToResult(cell.index);
                merged.append(cell);
            }
        }
        if (merged == live)
            return live;
        if (merged == state)
            return state;
        return merged;
    }
};
