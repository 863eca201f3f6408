#pragma once

#include <QList>
#include <QPoint>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

// How a step puts back only what it changed: it holds the state it leaves
// (`replaced`, what the live object held right after the step was made or
// last applied) and the state it puts back (`state`). Whatever of the live
// object still equals `replaced` takes `state`; whatever another step changed
// since stays as it is. Cells name their tiles or sprites by key, so each
// side reads as it is.
class KeyedMerge
{
public:
    template<typename Cell> using Grid = QList<QList<Cell>>;

    // Cells of a map layer or an animation frame as a step puts them back:
    // a cell that still shows what the step left (`replaced`) takes what the
    // step puts back (`state`); any other cell stays. A step that changed the
    // shape (a resize) puts its shape back, cell by cell from the top left: a
    // cell changed since stays where it is; after another resize since, it
    // changes nothing. `stateAt` is where the first cell of `state` lies in
    // `replaced`: a resize anchored elsewhere than the top left moves the
    // cells it keeps. Cells are matched from the top left when the grid was
    // resized since. Rows that come out equal to a row of `state` or `live`
    // share it.
    template<typename Cell>
    static Grid<Cell> applied(const Grid<Cell>& live, const Grid<Cell>& replaced, const Grid<Cell>& state,
                              const QPoint& stateAt = QPoint())
    {
        if (!sameShape(replaced, state))
            return sameShape(live, replaced) ? reshaped(live, replaced, state, stateAt) : live;
        // Resized since: the cells both hold, from the top left. A row the
        // step left as it found it stays.
        Grid<Cell> result;
        result.reserve(live.size());
        for (qsizetype y = 0; y < live.size(); ++y) {
            if (y >= replaced.size() || replaced.at(y).constData() == state.at(y).constData()
                || replaced.at(y) == state.at(y)) {
                result.append(live.at(y));
                continue;
            }
            result.append(row(live.at(y), replaced.at(y), state.at(y)));
        }
        return result;
    }

    // Where two grids of one shape differ (differingRows).
    struct Differences
    {
        // The rows that do not share their data, increasing.
        std::vector<qsizetype> rows;
        // Of each, increasing, the columns where an apply between the two
        // grids may write (the cells that differ, and the hidden ones, which
        // show alike whatever they name), row after row: those of rows[i]
        // end at ends[i]. None for a row of equal cells: no apply changes it.
        std::vector<qint32> columns;
        std::vector<size_t> ends;
    };

    // Whether the grids are of one shape (sameShape), and then in `differ`
    // where they differ: the only rows and columns `applied` may change
    // (applyRows).
    template<typename Cell>
    static bool differingRows(const Grid<Cell>& a, const Grid<Cell>& b, Differences& differ)
    {
        differ = Differences();
        if (a.size() != b.size())
            return false;
        const QList<Cell>* first = a.constData();
        const QList<Cell>* second = b.constData();
        for (qsizetype y = 0; y < a.size(); ++y) {
            if (first[y].size() != second[y].size()) {
                differ = Differences();
                return false;
            }
            if (first[y].constData() != second[y].constData())
                differ.rows.push_back(y);
        }
        for (const qsizetype y : differ.rows) {
            noteColumns(first[y], second[y], differ.columns);
            differ.ends.push_back(differ.columns.size());
        }
        return true;
    }

    // `applied` in place for grids of one shape, given where `replaced` and
    // `state` differ (differingRows): no other cell changes. Only the rows that
    // change are written, each taking the row of `state` where it comes out
    // equal to it; returns whether any did.
    template<typename Cell>
    static bool applyRows(Grid<Cell>& live, const Grid<Cell>& replaced, const Grid<Cell>& state,
                          const Differences& differ)
    {
        bool changed = false;
        const qint32* columns = differ.columns.data();
        size_t begin = 0;
        for (size_t i = 0; i < differ.rows.size(); begin = differ.ends[i++]) {
            const qsizetype y = differ.rows[i];
            if (y >= live.size())
                break;
            changed = applyColumns(live, y, replaced.at(y), state.at(y), columns + begin,
                                   columns + differ.ends[i])
                || changed;
        }
        return changed;
    }

    // Whether two cells look alike: a hidden map cell shows nothing, whatever
    // tile it names.
    template<typename Cell> static bool alike(const Cell& a, const Cell& b)
    {
        return a == b || (!shown(a, 0) && !shown(b, 0));
    }

    template<typename Cell> static bool sameShape(const Grid<Cell>& a, const Grid<Cell>& b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype y = 0; y < a.size(); ++y) {
            if (a.at(y).size() != b.at(y).size())
                return false;
        }
        return true;
    }

    // Lists of plain values (placed blocks, placed sprites), each value
    // standing for itself: what the step removed from the live list goes, what
    // it added comes back (after the value before it in `state`), as long as
    // the live list holds that value as often as the step left it; values
    // added since stay where they are. With the live list untouched the result
    // is `state`. Hash gives a value's std::size_t hash. Given `since` (a
    // list as an earlier merge left it) and `found` (that list as found
    // later), only values whose count differs between the two are merged:
    // that merge already did what it could with the others. Given `order`
    // (another list holding the values added), a value added also goes after
    // the value before it there that `state` lacks, when that one is still to
    // come: `state` could not say where it goes relative to that one.
    template<typename Item, typename Hash>
    static QList<Item> list(const QList<Item>& live, const QList<Item>& replaced, const QList<Item>& state,
                            const Hash& hash, const QList<Item>* since = nullptr,
                            const QList<Item>* found = nullptr, const QList<Item>* order = nullptr)
    {
        // What comes out is of the live list's values and those the step
        // puts back.
        if (live.isEmpty() && state.isEmpty())
            return {};
        // Still as the step left it, with no earlier merge to follow: the
        // step's own list, equal values in their own places.
        if (live == replaced && !(since && found))
            return state;
        using Counts = std::unordered_map<Item, int, Hash>;
        // Above 0: the step removed that many going to state; below 0: added.
        // A value whose count changed since is left as it is.
        Counts surplus(size_t(replaced.size() + state.size()), hash);
        for (const Item& item : replaced)
            ++surplus[item];
        for (const Item& item : state)
            --surplus[item];
        {
            Counts liveCount(size_t(live.size()), hash);
            Counts replacedCount(size_t(replaced.size()), hash);
            for (const Item& item : live)
                ++liveCount[item];
            for (const Item& item : replaced)
                ++replacedCount[item];
            Counts changedSince(since && found ? size_t(since->size()) : 0, hash);
            if (since && found) {
                for (const Item& item : *since)
                    ++changedSince[item];
                for (const Item& item : *found)
                    --changedSince[item];
            }
            for (auto& [item, count] : surplus) {
                const auto held = liveCount.find(item);
                if ((held == liveCount.end() ? 0 : held->second) != replacedCount[item])
                    count = 0;
                const auto changed = changedSince.find(item);
                if (since && found && (changed == changedSince.end() || changed->second == 0))
                    count = 0;
            }
        }

        // Of equal values, those the step itself took out or put in go and
        // come: the two sides walked in step tell which occurrence they were.
        const std::vector<bool> takenOut = unshared(state, replaced, hash);
        const std::vector<bool> putIn = unshared(replaced, state, hash);
        Counts seen(size_t(replaced.size()), hash);
        std::unordered_map<Item, std::vector<int>, Hash> outOccurrences(size_t(replaced.size()), hash);
        for (qsizetype i = 0; i < replaced.size(); ++i) {
            const int occurrence = seen[replaced.at(i)]++;
            if (takenOut[size_t(i)])
                outOccurrences[replaced.at(i)].push_back(occurrence);
        }
        std::vector<bool> goes(size_t(live.size()), false);
        {
            Counts at(size_t(live.size()), hash);
            for (qsizetype i = 0; i < live.size(); ++i) {
                const Item& item = live.at(i);
                const int occurrence = at[item]++;
                const auto found = surplus.find(item);
                const auto out = outOccurrences.find(item);
                if (found == surplus.end() || found->second <= 0 || out == outOccurrences.end())
                    continue;
                if (std::find(out->second.cbegin(), out->second.cend(), occurrence) != out->second.cend()) {
                    --found->second;
                    goes[size_t(i)] = true;
                }
            }
            // Any still to go: the last ones.
            for (qsizetype i = live.size() - 1; i >= 0; --i) {
                const auto found = surplus.find(live.at(i));
                if (!goes[size_t(i)] && found != surplus.end() && found->second > 0) {
                    --found->second;
                    goes[size_t(i)] = true;
                }
            }
        }
        QList<Item> kept;
        kept.reserve(live.size());
        Counts left(size_t(live.size()), hash);
        for (qsizetype i = 0; i < live.size(); ++i) {
            if (goes[size_t(i)])
                continue;
            kept.append(live.at(i));
            ++left[live.at(i)];
        }
        std::vector<bool> comes(size_t(state.size()), false);
        for (qsizetype i = 0; i < state.size(); ++i) {
            auto found = surplus.find(state.at(i));
            if (putIn[size_t(i)] && found != surplus.end() && found->second < 0) {
                ++found->second;
                comes[size_t(i)] = true;
            }
        }
        for (qsizetype i = state.size() - 1; i >= 0; --i) {
            auto found = surplus.find(state.at(i));
            if (!comes[size_t(i)] && found != surplus.end() && found->second < 0) {
                ++found->second;
                comes[size_t(i)] = true;
            }
        }

        QList<Item> result;
        result.reserve(kept.size() + state.size());
        qsizetype next = 0;
        // The kept values up to the first still to come that equals `item`.
        const auto keepUpTo = [&](const Item& item) {
            while (next < kept.size()) {
                const Item& keep = kept.at(next++);
                --left[keep];
                result.append(keep);
                if (keep == item)
                    break;
            }
        };
        Counts added(size_t(state.size()), hash);
        Counts inState(size_t(order ? state.size() : 0), hash);
        if (order) {
            for (const Item& item : state)
                ++inState[item];
        }
        for (qsizetype i = 0; i < state.size(); ++i) {
            const Item& item = state.at(i);
            if (comes[size_t(i)]) {
                if (order) {
                    const Item* before = earlierStillToCome(*order, item, added[item]++, left, inState);
                    if (before)
                        keepUpTo(*before);
                }
                result.append(item);
                continue;
            }
            const auto held = left.find(item);
            if (held == left.end() || held->second == 0)
                continue; // changed or removed since
            keepUpTo(item);
        }
        while (next < kept.size())
            result.append(kept.at(next++));
        return result;
    }

private:
    // The places of `to` that `from` does not share, walking both in step:
    // a value `to` holds more often than `from` is taken where the two part.
    template<typename Item, typename Hash>
    static std::vector<bool> unshared(const QList<Item>& from, const QList<Item>& to, const Hash& hash)
    {
        std::unordered_map<Item, int, Hash> extra(size_t(to.size()), hash);
        for (const Item& item : to)
            ++extra[item];
        for (const Item& item : from)
            --extra[item];
        std::vector<bool> marks(size_t(to.size()), false);
        qsizetype j = 0;
        for (qsizetype i = 0; i < to.size(); ++i) {
            while (true) {
                if (j < from.size() && to.at(i) == from.at(j)) {
                    ++j;
                    break;
                }
                auto found = extra.find(to.at(i));
                if (found->second > 0) {
                    --found->second;
                    marks[size_t(i)] = true;
                    break;
                }
                if (j >= from.size())
                    break;
                ++j;
            }
        }
        return marks;
    }

    // The nearest value before the `occurrence`th `item` of `order` that
    // `pending` still counts, up to the nearest one `known` holds; null when
    // there is none.
    template<typename Item, typename Counts>
    static const Item* earlierStillToCome(const QList<Item>& order, const Item& item, int occurrence,
                                          const Counts& pending, const Counts& known)
    {
        qsizetype at = -1;
        for (qsizetype i = 0; i < order.size() && at < 0; ++i) {
            if (order.at(i) == item && occurrence-- == 0)
                at = i;
        }
        while (--at >= 0) {
            if (known.count(order.at(at)))
                return nullptr;
            const auto held = pending.find(order.at(at));
            if (held != pending.end() && held->second > 0)
                return &order.at(at);
        }
        return nullptr;
    }

    // Equal bytes, equal cells: a quick answer for the cells a copy made,
    // the others compared field by field.
    template<typename Cell> static bool sameBytes(const Cell& a, const Cell& b)
    {
        return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(Cell)) == 0;
    }
    template<typename Cell> static bool sameCells(const Cell* a, const Cell* b, qsizetype count)
    {
        return std::memcmp(static_cast<const void*>(a), static_cast<const void*>(b),
                           size_t(count) * sizeof(Cell))
            == 0
            || std::equal(a, a + count, b);
    }

    // Whether the live cell `in` takes what the step puts back there (`now`,
    // having left `was`).
    template<typename Cell> static bool takes(const Cell& in, const Cell& was, const Cell& now)
    {
        if (shown(was, 0) && (sameBytes(now, was) || now == was))
            return false; // shown alike only where the same: stays
        return alike(was, in) && now != in;
    }

    // The columns of two rows of one size where an apply may write
    // (Differences), added to `columns`; none when the rows are equal.
    template<typename Cell>
    static void noteColumns(const QList<Cell>& a, const QList<Cell>& b, std::vector<qint32>& columns)
    {
        const size_t begin = columns.size();
        bool differs = false;
        for (qsizetype x = 0; x < a.size(); ++x) {
            const bool same = sameBytes(a.at(x), b.at(x)) || a.at(x) == b.at(x);
            if (same && shown(a.at(x), 0))
                continue;
            differs = differs || !same;
            columns.push_back(qint32(x));
        }
        if (!differs)
            columns.resize(begin);
    }

    // One row of applyRows: the live row at `y` takes what the step puts
    // back at the columns from `first` to `last`, the only ones where it
    // may. A row that comes out as the step's own takes that one; any other
    // is written where it lies, copied first only when it is shared.
    template<typename Cell>
    static bool applyColumns(Grid<Cell>& live, qsizetype y, const QList<Cell>& replaced,
                             const QList<Cell>& state, const qint32* first, const qint32* last)
    {
        const QList<Cell>& row = std::as_const(live).at(y);
        const qsizetype width = std::min(row.size(), replaced.size());
        while (last != first && last[-1] >= width)
            --last;
        const Cell* was = replaced.constData();
        const Cell* now = state.constData();
        const Cell* in = row.constData();
        const auto put = [&](qint32 x) {
            return takes(in[x], was[x], now[x]);
        };
        const qint32* x = first;
        while (x != last && !put(*x))
            ++x;
        if (x == last)
            return false;
        // Elsewhere the step's sides hold equal cells: the row comes out as
        // the step's own where it holds those and the columns come out so.
        bool asState = row.size() == state.size();
        qsizetype from = 0;
        for (const qint32* at = first; asState && at != last; from = *at++ + 1) {
            const Cell& comes = put(*at) ? now[*at] : in[*at];
            asState = sameCells(in + from, now + from, *at - from)
                && (sameBytes(comes, now[*at]) || comes == now[*at]);
        }
        if (asState && sameCells(in + from, now + from, row.size() - from)) {
            live[y] = state;
            return true;
        }
        Cell* out = live[y].data();
        in = out;
        for (; x != last; ++x) {
            if (put(*x))
                out[*x] = now[*x];
        }
        return true;
    }

    template<typename Cell> static auto shown(const Cell& cell, int) -> decltype(bool(cell.visible))
    {
        return cell.visible;
    }
    template<typename Cell> static bool shown(const Cell&, long) { return true; }

    template<typename Cell>
    static Grid<Cell> reshaped(const Grid<Cell>& live, const Grid<Cell>& replaced, const Grid<Cell>& state,
                               const QPoint& stateAt)
    {
        // `live` and `replaced` are of one shape: a cell of `state` is
        // matched with theirs at the place the resize moved it to.
        Grid<Cell> result;
        result.reserve(state.size());
        for (qsizetype y = 0; y < state.size(); ++y) {
            const QList<Cell>& line = state.at(y);
            const qsizetype liveY = y + stateAt.y();
            const QList<Cell>* liveRow = liveY >= 0 && liveY < live.size() ? &live.at(liveY) : nullptr;
            QList<Cell> out;
            out.reserve(line.size());
            for (qsizetype x = 0; x < line.size(); ++x) {
                const qsizetype liveX = x + stateAt.x();
                const bool there = liveRow && liveX >= 0 && liveX < liveRow->size();
                if (there && !alike(replaced.at(liveY).at(liveX), liveRow->at(liveX)))
                    out.append(liveRow->at(liveX));
                else
                    out.append(line.at(x));
            }
            result.append(out == line ? line : out);
        }
        return result;
    }

    template<typename Cell>
    static QList<Cell> row(const QList<Cell>& live, const QList<Cell>& replaced, const QList<Cell>& state)
    {
        // The common case: the row as the step left it or untouched by it.
        if (live == replaced)
            return state;
        if (replaced == state)
            return live;
        const qsizetype width = std::min(live.size(), replaced.size());
        const Cell* was = replaced.constData();
        const Cell* now = state.constData();
        const Cell* in = live.constData();
        // Whether the cell at x takes what the step puts back.
        const auto put = [&](qsizetype x) {
            return takes(in[x], was[x], now[x]);
        };
        qsizetype x = 0;
        while (x < width && !put(x))
            ++x;
        if (x == width)
            return live;
        // A copy of the live row, made in one go.
        QList<Cell> result(live.size());
        Cell* out = result.data();
        std::copy(in, in + live.size(), out);
        out[x] = now[x];
        for (++x; x < width; ++x) {
            if (put(x))
                out[x] = now[x];
        }
        if (result.size() == state.size() && sameCells(result.constData(), now, state.size()))
            return state;
        return result;
    }
};
