#pragma once

#include <QtGlobal>

#include <vector>

// A number for each key of a set whose keys may lie far apart (keys come
// from one counter for the whole run): a plain array by key held in pages of
// PageSize keys, only the pages the set's keys fall in made, and a directory
// by key saying where each page starts. The longest run of pages made one
// after the other lies first, so a key there is found in one look, any
// other in two, whatever the span.
class KeyTable
{
public:
    static constexpr quint32 PageBits = 8;
    static constexpr quint32 PageSize = 1u << PageBits;

    quint32 first = 0;
    // The longest run of pages made one after the other, from the key
    // nearFirst, held from the start of numbers: a plain array by key
    // for the keys of most cells (a set's tiles are mostly made
    // together).
    quint32 nearFirst = 0;
    quint32 nearSize = 0;
    // Page n holds the keys from first + n * PageSize, and starts in
    // numbers at pages[n] + n * PageSize (wrapping round): the key at
    // offset `at` from the first is then at pages[n] + at, with no
    // further sum. A page none of the set's keys falls in starts where
    // the one page of what a key the set never had gets does.
    std::vector<quint32> pages;
    std::vector<qint32> numbers;

    // The number of a key, or a negative one when the table has none.
    qint32 find(quint32 key) const
    {
        // A key below the first wraps round past the end.
        const quint32 near = key - nearFirst;
        if (near < nearSize)
            return numbers[near];
        const quint32 at = key - first;
        const size_t page = at >> PageBits;
        return page < pages.size() ? numbers[quint32(pages[page] + at)] : -1;
    }
    bool empty() const { return pages.empty(); }
    // The place of a key whose page was made (layout).
    qint32& at(quint32 key)
    {
        const quint32 offset = key - first;
        return numbers[quint32(pages[offset >> PageBits] + offset)];
    }
    // Starts a table for keys from least to most: mark each key it is
    // to hold, then lay it out, every entry, and what a key the set
    // never had gets, reading `absent`.
    void reset(quint32 least, quint32 most);
    void mark(quint32 key) { pages[(key - first) >> PageBits] = 1; }
    void layout(qint32 absent);
};
