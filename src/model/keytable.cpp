/*
 * Builds a key-to-number table held in pages. reset sizes the directory, mark flags the pages
 * needed, and layout replaces those flags with wrapping offsets, so layout runs once per reset,
 * after the last mark and before at or find.
 */
#include "model/keytable.h"

void KeyTable::reset(quint32 least, quint32 most)
{
    first = least;
    nearFirst = 0;
    nearSize = 0;
    // Both ends count: keys 10 to 265 need one page, 10 to 266 two.
    pages.assign(size_t((most - least) >> PageBits) + 1, 0);
    numbers.clear();
}

void KeyTable::layout(qint32 absent)
{
    std::vector<quint32> made;
    quint32 runFirst = 0;
    quint32 runPages = 0;
    quint32 nearPage = 0;
    quint32 nearPages = 0;
    for (quint32 page = 0; page < pages.size(); ++page) {
        if (pages[page] == 0) {
            runPages = 0;
            continue;
        }
        made.push_back(page);
        if (runPages++ == 0)
            runFirst = page;
        // Strictly greater, so the first of equally long runs wins.
        if (runPages > nearPages) {
            nearPage = runFirst;
            nearPages = runPages;
        }
    }
    numbers.assign((made.size() + 1) * PageSize, absent);
    // The longest run first, then the other pages made, then the page of
    // keys the set never had, where every other page starts.
    const quint32 absentAt = quint32(made.size()) * PageSize;
    // The flags are overwritten from here on; made, in ascending order, remembers which pages were
    // marked.
    size_t madeAt = 0;
    for (quint32 page = 0; page < pages.size(); ++page) {
        if (madeAt < made.size() && made[madeAt] == page)
            ++madeAt;
        else
            pages[page] = absentAt - page * PageSize;
    }
    quint32 next = 0;
    // With pages 0, 2 and 3 marked, page 2 gets 0 - 512, so offset 512 wraps to entry 0; page 0
    // then starts at 512 and the absent page at 768.
    for (quint32 page = nearPage; page < nearPage + nearPages; ++page, next += PageSize)
        pages[page] = next - page * PageSize;
    for (const quint32 page : made) {
        if (page < nearPage || page >= nearPage + nearPages) {
            pages[page] = next - page * PageSize;
            next += PageSize;
        }
    }
    nearFirst = first + nearPage * PageSize;
    nearSize = nearPages * PageSize;
}
