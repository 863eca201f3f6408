// Fitting the distinct tiles' colours into the sixteen banks.

#include "model/imageslicer.h"

#include <QtDebug>

#include <array>
#include <climits>
#include <utility>
#include <vector>

namespace {

// Where the used slots of every bank hold each colour: a small
// open-addressing table from colour to a row of per-bank figures (how many
// used slots hold the colour, and the lowest of them). Only colours some bank
// holds have a row, so the table stays at a few hundred entries.
class SlotIndex
{
public:
    explicit SlotIndex(int bankCount)
        : _bankCount(size_t(bankCount))
        , _rowOf(1024, -1)
        , _colourOf(1024, 0)
    { }

    // The colour's row, or -1 when no used slot holds it.
    int row(QRgb colour) const
    {
        for (size_t at = probe(colour);; at = (at + 1) & (_rowOf.size() - 1)) {
            if (_rowOf[at] < 0 || _colourOf[at] == colour)
                return _rowOf[at];
        }
    }

    int count(int row, int bank) const { return _counts[size_t(row) * _bankCount + size_t(bank)]; }
    int lowest(int row, int bank) const { return _lowest[size_t(row) * _bankCount + size_t(bank)]; }

    // A used slot of the bank now holds the colour.
    void add(QRgb colour, int bank, int slot)
    {
        int r = row(colour);
        if (r < 0)
            r = addRow(colour);
        const size_t at = size_t(r) * _bankCount + size_t(bank);
        ++_counts[at];
        _lowest[at] = qMin(_lowest[at], slot);
    }

private:
    size_t probe(QRgb colour) const
    {
        return size_t((quint64(colour) * 0x9E3779B97F4A7C15ull) >> 40) & (_rowOf.size() - 1);
    }

    int addRow(QRgb colour)
    {
        if ((_rows + 1) * 2 > int(_rowOf.size()))
            grow();
        const int r = _rows++;
        place(colour, r);
        _counts.resize(size_t(_rows) * _bankCount, 0);
        _lowest.resize(size_t(_rows) * _bankCount, INT_MAX);
        return r;
    }

    void place(QRgb colour, int r)
    {
        size_t at = probe(colour);
        while (_rowOf[at] >= 0)
            at = (at + 1) & (_rowOf.size() - 1);
        _rowOf[at] = r;
        _colourOf[at] = colour;
    }

    void grow()
    {
        const std::vector<int> rows = _rowOf;
        const std::vector<QRgb> colours = _colourOf;
        _rowOf.assign(rows.size() * 2, -1);
        _colourOf.assign(rows.size() * 2, 0);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] >= 0)
                place(colours[i], rows[i]);
    }

    size_t _bankCount;
    int _rows = 0;
    std::vector<int> _rowOf;
    std::vector<QRgb> _colourOf;
    std::vector<int> _counts;
    std::vector<int> _lowest;
};

// The banks as the fitting sees them: the slots the fit test and the placing
// walk (as many as a bank has both bits and colours), which of them are used,
// the first unused one, and the free count (unused bits, all of them).
struct BankSlots
{
    int slotCount = 0;
    int free = 0;
    int firstUnused = 0;
    std::vector<bool> used;
};

// A colour a tile put into an unused slot, in order, so that the bank as a
// tile saw it can be told again if the fitting stops early.
struct Fill
{
    int bank;
    int slot;
    QRgb colour;
};

class BankFitter
{
public:
    explicit BankFitter(QList<ImageSlicer::Bank>& banks)
        : _banks(banks)
        , _index(int(banks.size()))
        , _matches(size_t(banks.size()), 0)
    {
        for (int b = 0; b < banks.size(); ++b) {
            const ImageSlicer::Bank& bank = banks[b];
            BankSlots state;
            state.slotCount = int(qMin(bank.used.size(), bank.colours.size()));
            state.free = int(bank.used.size()) - int(bank.used.count(true));
            state.used.resize(size_t(state.slotCount));
            for (int s = 0; s < state.slotCount; ++s) {
                state.used[size_t(s)] = bank.used.testBit(s);
                if (state.used[size_t(s)])
                    _index.add(bank.colours[s], b, s);
            }
            advance(state);
            _slots.push_back(std::move(state));
        }
    }

    // The first bank whose used slots already hold the tile's colours, or
    // enough of them for the rest to go into its free slots; -1 when none.
    int choose(const QList<QRgb>& colours)
    {
        std::fill(_matches.begin(), _matches.end(), 0);
        for (QRgb colour : colours) {
            const int row = _index.row(colour);
            if (row >= 0)
                for (size_t b = 0; b < _matches.size(); ++b)
                    _matches[b] += _index.count(row, int(b));
        }
        const int needed = int(colours.size());
        for (size_t b = 0; b < _matches.size(); ++b)
            if (_matches[b] == needed || needed - _matches[b] <= _slots[b].free)
                return int(b);
        return -1;
    }

    // The bank's slot for the colour: the first slot that is unused or used
    // by the colour, filled with it when unused; -1 when there is none.
    int place(int bank, QRgb colour)
    {
        BankSlots& state = _slots[size_t(bank)];
        const int row = _index.row(colour);
        const int held = row >= 0 ? _index.lowest(row, bank) : INT_MAX;
        if (held < state.firstUnused)
            return held;
        const int slot = state.firstUnused;
        if (slot >= state.slotCount)
            return -1;
        ImageSlicer::Bank& target = _banks[bank];
        target.colours[slot] = colour;
        target.used.setBit(slot);
        state.used[size_t(slot)] = true;
        --state.free;
        advance(state);
        _index.add(colour, bank, slot);
        _fills.push_back(Fill { bank, slot, colour });
        return slot;
    }

    int fillCount() const { return int(_fills.size()); }
    const std::vector<Fill>& fills() const { return _fills; }

private:
    static void advance(BankSlots& state)
    {
        while (state.firstUnused < state.slotCount && state.used[size_t(state.firstUnused)])
            ++state.firstUnused;
    }

    QList<ImageSlicer::Bank>& _banks;
    SlotIndex _index;
    std::vector<BankSlots> _slots;
    std::vector<int> _matches;
    std::vector<Fill> _fills;
};

// The tile's pixels moved to the slots of its bank. A pixel past the tile's
// colour table reads as its colour 0.
QImage reindexed(const QImage& tile, const std::array<uchar, 256>& slotOf)
{
    const int width = tile.width();
    const int height = tile.height();
    QImage image(width, height, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    const int tableSize = int(tile.colorCount());
    const uchar* in = tile.constBits();
    uchar* out = image.bits();
    for (int y = 0; y < height; ++y, in += tile.bytesPerLine(), out += image.bytesPerLine())
        for (int x = 0; x < width; ++x)
            out[x] = in[x] < tableSize ? slotOf[in[x]] : slotOf[0];
    return image;
}

// A tile that is not indexed: converted as it stands, each colour of the
// conversion's table to the first equal entry of the bank's table.
QImage reindexedConverted(const QImage& tile, const QList<QRgb>& bankColours)
{
    QImage probe(1, 1, QImage::Format_Indexed8);
    probe.setColorTable(bankColours);
    probe.setColorCount(256);
    const QList<QRgb> table = probe.colorTable();
    const QImage old = tile.convertToFormat(QImage::Format_Indexed8);
    const QList<QRgb> oldTable = old.colorTable();
    std::array<uchar, 256> slotOf;
    slotOf.fill(0);
    for (int i = 0; i < oldTable.size() && i < 256; ++i)
        slotOf[size_t(i)] = uchar(qMax(int(table.indexOf(oldTable[i])), 0));
    return reindexed(old, slotOf);
}

} // namespace

bool ImageSlicer::assignBanks()
{
    makeTileImages();
    const QList<Bank> before = _banks;
    BankFitter fitter(_banks);
    // For each tile handled, how many fills the banks had seen once it was
    // placed: its colour table, should the fitting stop, is its bank then.
    std::vector<int> fillsSeen;
    fillsSeen.reserve(size_t(_distinctTiles.size()));
    bool fitted = true;
    for (Tile& tile : _distinctTiles) {
        const QList<QRgb> tileColours = tile.image.colorTable();
        const int chosen = fitter.choose(tileColours);
        if (chosen < 0) {
            qWarning() << "Palette full!";
            fitted = false;
            break;
        }
        std::array<uchar, 256> slotOf;
        slotOf.fill(0);
        bool placed = true;
        for (int i = 0; i < tileColours.size() && placed; ++i) {
            const int slot = fitter.place(chosen, tileColours[i]);
            placed = slot >= 0;
            if (placed && i < 256)
                slotOf[size_t(i)] = uchar(slot);
        }
        if (!placed) {
            qWarning() << "Palette index out of range";
            fitted = false;
            break;
        }
        // Every colour of an indexed tile now sits in the bank at the slot
        // the first equal entry of the bank's table has.
        tile.image = tile.image.format() == QImage::Format_Indexed8
            ? reindexed(tile.image, slotOf)
            : reindexedConverted(tile.image, _banks[chosen].colours);
        tile.bank = chosen;
        fillsSeen.push_back(fitter.fillCount());
    }

    if (fitted) {
        const QList<QRgb> all = colourTable();
        for (Tile& tile : _distinctTiles)
            tile.image.setColorTable(all);
        return true;
    }

    // The tiles handled keep the 256-entry table of their bank as it stood
    // once each was placed.
    QList<QList<QRgb>> seen;
    for (const Bank& bank : before)
        seen.append(bank.colours);
    size_t replayed = 0;
    for (size_t t = 0; t < fillsSeen.size(); ++t) {
        for (; replayed < size_t(fillsSeen[t]); ++replayed) {
            const Fill& fill = fitter.fills()[replayed];
            seen[fill.bank][fill.slot] = fill.colour;
        }
        QImage& image = _distinctTiles[qsizetype(t)].image;
        image.setColorTable(seen[_distinctTiles[qsizetype(t)].bank]);
        image.setColorCount(256);
    }
    return false;
}
