// Fitting the distinct tiles' colours into the sixteen banks with
// ImageSlicer::assignBanks (one tile for every 8x8 block of a picture of the
// given size), against the least work for the same answer: one pass over the
// tiles' colour sets with each bank as a prefix of used slots, a small table
// from colour to the banks (and slots) holding it, and each tile's pixels
// re-indexed in place in an image of its own with the final 256-colour table.
// Both give the same chosen banks, bank colours and tile images, which is
// checked. Cases: every tile over one bank's worth of colours; tiles over
// sixteen groups of 16 colours, each group filling a bank (the fit test walks
// up to sixteen banks). A fitting that runs out of banks stops at the first
// tile that fits nowhere, which the tests cover.

#include "common/benchtimer.h"
#include "model/imageslicer.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int Runs = 3;
constexpr double Goal = 3.0;

QRgb colourOf(int n)
{
    return qRgb((n * 37 + 5) & 0xFF, (n * 91 + 16) & 0xFF, (n * 53 + 32) & 0xFF);
}

// An 8x8 tile in its own colours, as the slicer stores it: the table in
// order of first appearance, random pixels over it.
QImage tileOver(const QList<QRgb>& colours, QRandomGenerator& random)
{
    QImage image(8, 8, QImage::Format_Indexed8);
    image.setColorTable(colours);
    for (int i = 0; i < 64; ++i) {
        const int value = i < colours.size() ? i : int(random.bounded(int(colours.size())));
        image.scanLine(i / 8)[i % 8] = uchar(value);
    }
    return image;
}

enum class Case { OneBank, SixteenGroups };

QList<ImageSlicer::Tile> makeTiles(int count, Case kind)
{
    QRandomGenerator random(17);
    QList<ImageSlicer::Tile> tiles;
    for (int i = 0; i < count; ++i) {
        const int group = kind == Case::SixteenGroups ? i % 16 : 0;
        // The first tile of each group brings all its colours.
        const int size = kind == Case::SixteenGroups && i < 16 ? 16 : 2 + int(random.bounded(15));
        QList<QRgb> colours;
        while (colours.size() < size) {
            const QRgb colour = colourOf(group * 16 + int(random.bounded(16)));
            if (!colours.contains(colour))
                colours << colour;
        }
        tiles << ImageSlicer::Tile { tileOver(colours, random), 0 };
    }
    return tiles;
}

// The floor's answer beside the tiles it re-indexed in place.
struct Fit
{
    std::array<std::array<QRgb, 16>, 16> colours {};
    std::array<int, 16> used {};
    std::vector<int> banks;
    int handled = 0;
};

// Colour to the banks holding it (bit b) and its slot in each.
class Holders
{
public:
    struct Entry
    {
        QRgb colour = 0;
        quint32 banks = 0;
        std::array<uchar, 16> slot {};
    };

    Holders()
        : _entries(1024)
    { }

    Entry* find(QRgb colour)
    {
        for (size_t at = spot(colour);; at = (at + 1) & 1023) {
            if (_entries[at].banks == 0 || _entries[at].colour == colour)
                return _entries[at].banks == 0 ? nullptr : &_entries[at];
        }
    }
    Entry& add(QRgb colour)
    {
        size_t at = spot(colour);
        while (_entries[at].banks != 0 && _entries[at].colour != colour)
            at = (at + 1) & 1023;
        _entries[at].colour = colour;
        return _entries[at];
    }

private:
    static size_t spot(QRgb colour) { return size_t((colour * 2654435761u) >> 22) & 1023; }
    std::vector<Entry> _entries; // at most 256 colours are ever held
};

Fit floorFit(QList<ImageSlicer::Tile>& tiles)
{
    Fit fit;
    for (auto& bank : fit.colours)
        bank.fill(qRgba(0, 0, 0, 255));
    fit.banks.reserve(size_t(tiles.size()));
    Holders holders;
    std::array<int, 16> matches;
    std::array<uchar, 256> slotOf;
    for (ImageSlicer::Tile& tile : tiles) {
        const QList<QRgb> colours = tile.image.colorTable();
        const int needed = int(colours.size());
        matches.fill(0);
        for (QRgb colour : colours)
            if (const Holders::Entry* held = holders.find(colour))
                for (quint32 banks = held->banks; banks != 0; banks &= banks - 1)
                    ++matches[size_t(qCountTrailingZeroBits(banks))];
        int chosen = 0;
        while (chosen < 16 && matches[size_t(chosen)] != needed
               && needed - matches[size_t(chosen)] > 16 - fit.used[size_t(chosen)])
            ++chosen;
        if (chosen == 16)
            break;
        for (int i = 0; i < needed; ++i) {
            Holders::Entry* held = holders.find(colours[i]);
            if (held == nullptr || (held->banks & (1u << chosen)) == 0) {
                Holders::Entry& entry = held != nullptr ? *held : holders.add(colours[i]);
                entry.banks |= 1u << chosen;
                entry.slot[size_t(chosen)] = uchar(fit.used[size_t(chosen)]);
                fit.colours[size_t(chosen)][size_t(fit.used[size_t(chosen)]++)] = colours[i];
                held = &entry;
            }
            slotOf[size_t(i)] = held->slot[size_t(chosen)];
        }
        uchar* pixels = tile.image.bits();
        for (int p = 0; p < 64; ++p)
            pixels[p] = pixels[p] < needed ? slotOf[pixels[p]] : slotOf[0];
        fit.banks.push_back(chosen);
        ++fit.handled;
    }
    if (fit.handled == tiles.size()) {
        QList<QRgb> all;
        for (const auto& bank : fit.colours)
            all.append(QList<QRgb>(bank.begin(), bank.end()));
        for (ImageSlicer::Tile& tile : tiles)
            tile.image.setColorTable(all);
    }
    return fit;
}

// The floor's pixels are compared only for the tiles it handled, and its
// tables only when it handled all.
bool sameFit(const ImageSlicer& slicer, const QList<ImageSlicer::Tile>& floorTiles, const Fit& fit)
{
    for (int b = 0; b < 16; ++b) {
        const ImageSlicer::Bank& bank = slicer.banks()[b];
        if (bank.used.count(true) != fit.used[size_t(b)])
            return false;
        for (int s = 0; s < 16; ++s)
            if (bank.used.testBit(s) != (s < fit.used[size_t(b)])
                || bank.colours[s] != fit.colours[size_t(b)][size_t(s)])
                return false;
    }
    const bool all = fit.handled == floorTiles.size();
    for (int i = 0; i < fit.handled; ++i) {
        const QImage& ours = slicer.distinctTiles()[i].image;
        const QImage& floor = floorTiles[i].image;
        if (slicer.distinctTiles()[i].bank != fit.banks[size_t(i)])
            return false;
        for (int y = 0; y < 8; ++y)
            if (std::memcmp(ours.constScanLine(y), floor.constScanLine(y), 8) != 0)
                return false;
        if (all && ours.colorTable() != floor.colorTable())
            return false;
    }
    return true;
}

bool measure(const QSize& size, Case kind, const char* label)
{
    const int count = (size.width() / 8) * (size.height() / 8);
    const QList<ImageSlicer::Tile> tiles = makeTiles(count, kind);

    // Every run, ours and the floor's, starts from tiles of its own made
    // outside the timing: the list and every image private, so that neither
    // side pays for copying what it shares with the benchmark's copy.
    ImageSlicer slicer { QImage() };
    double ours = 1e300;
    bool fitted = false;
    for (int run = 0; run < Runs; ++run) {
        slicer.reset();
        slicer.distinctTiles() = tiles;
        for (ImageSlicer::Tile& tile : slicer.distinctTiles())
            tile.image.detach();
        ours = std::min(ours, BenchTimer::onceMs([&] { fitted = slicer.assignBanks(); }));
    }
    QList<ImageSlicer::Tile> floorTiles;
    Fit fit;
    double floor = 1e300;
    for (int run = 0; run < Runs; ++run) {
        floorTiles = tiles;
        for (ImageSlicer::Tile& tile : floorTiles)
            tile.image.detach();
        floor = std::min(floor, BenchTimer::onceMs([&] { fit = floorFit(floorTiles); }));
    }

    BenchTimer::reportGoal(
        QStringLiteral("banks %1x%2 %3").arg(size.width()).arg(size.height()).arg(QLatin1String(label)), ours,
        floor, Goal);
    std::printf("    %d tiles, %d fitted, %d banks used\n", count, fit.handled,
                int(std::count_if(fit.used.begin(), fit.used.end(), [](int used) { return used > 0; })));
    if (fitted != (fit.handled == count) || !sameFit(slicer, floorTiles, fit)) {
        std::printf("    MISMATCH: the slicer's banks or tiles differ from the floor's\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QList<QSize> sizes = BenchTimer::sizes(argc, argv, { QSize(320, 256), QSize(2048, 2048) });
    std::printf("Bank fitting, best of %d runs; floor: one pass over the colour sets, pixels in place\n",
                Runs);
    bool same = true;
    for (const QSize& size : sizes) {
        same = measure(size, Case::OneBank, "one bank") && same;
        same = measure(size, Case::SixteenGroups, "sixteen groups") && same;
    }
    return same ? BenchTimer::goalsStatus() : 1;
}
