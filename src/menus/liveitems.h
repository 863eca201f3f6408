#pragma once

#include <QList>
#include <QPointer>

#include <iterator>
#include <type_traits>

// The items of a project's list or table that still exist, in its order: a
// project keeps null entries for deleted items, which no dialog should offer.
template<typename Items> auto liveItems(const Items& items)
{
    using Item = std::decay_t<decltype(*std::cbegin(items))>;
    QList<Item> live;
    live.reserve(items.size());
    for (const Item& item : items) {
        if (item)
            live.append(item);
    }
    return live;
}
