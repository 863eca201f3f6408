// Cutting a picture into distinct 8x8 tiles with ImageSlicer::sliceTiles, at
// 0 %, 50 % and 95 % repeated blocks, against the least work for the same
// answer: one pass over the indexed picture with each block's 64 raw pixel
// indexes as an exact key in a flat open-addressing table holding one entry
// per distinct block; a block's orientations, turned and mirrored on the raw
// words, are looked up in code order until the first is found (a block not
// found in any orientation is new and gets its own-colour pixels), and a
// found block's code is the lowest that shows the stored block as it. The
// picture's conversion to Next colours (NxImage::setImage and toIndexed,
// which sliceTiles does first) is inside both timings: the floor converts the
// same way, and the conversion alone is printed beside, so the slicing's own
// share can be read off. Both give the same distinct tiles in the same order
// (pixels and own colour tables) and the same cell references, which is
// checked; the benchmark exits with 1 when they differ.

#include "common/benchblocks.h"
#include "common/benchtimer.h"
#include "model/imageslicer.h"
#include "model/nximage.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace BenchBlocks;

constexpr int Runs = 3;
constexpr double Goal = 3.0;

// The floor's answer: distinct blocks in their own colours (the colours of
// block i are colours[colourEnd[i - 1] .. colourEnd[i])), and what every cell
// shows.
struct Cut
{
    std::vector<Block> pixels;
    std::vector<QRgb> colours;
    std::vector<int> colourEnd;
    std::vector<std::pair<int, int>> cells; // stored block, transform code
};

// One exact key per distinct block in a flat open-addressing table that
// doubles at half full; each slot keeps the key's hash beside its entry, so
// that a probe reads a stored block only when the hashes agree.
class KeyTable
{
public:
    KeyTable() { _slots.assign(1024, Slot {}); }

    // The index of the stored block equal to the key, or -1.
    int find(const Block& key, quint64 hash) const
    {
        const quint32 tag = quint32(hash >> 32);
        for (size_t s = size_t(hash) & (_slots.size() - 1);; s = (s + 1) & (_slots.size() - 1)) {
            const Slot& at = _slots[s];
            if (at.entry < 0)
                return -1;
            if (at.tag == tag && equal(_blocks[size_t(at.entry)], key))
                return at.entry;
        }
    }
    // Stores a block that find() did not find, as the next index.
    void add(const Block& key, quint64 hash)
    {
        if ((_blocks.size() + 1) * 2 > _slots.size())
            grow();
        place(hash, int(_blocks.size()));
        _blocks.push_back(key);
        _hashes.push_back(hash);
    }
    const Block& block(int index) const { return _blocks[size_t(index)]; }

private:
    struct Slot
    {
        quint32 tag = 0;
        int entry = -1;
    };

    void place(quint64 hash, int entry)
    {
        size_t s = size_t(hash) & (_slots.size() - 1);
        while (_slots[s].entry >= 0)
            s = (s + 1) & (_slots.size() - 1);
        _slots[s] = Slot { quint32(hash >> 32), entry };
    }
    void grow()
    {
        _slots.assign(_slots.size() * 2, Slot {});
        for (size_t i = 0; i < _hashes.size(); ++i)
            place(_hashes[i], int(i));
    }

    std::vector<Slot> _slots;
    std::vector<Block> _blocks;
    std::vector<quint64> _hashes;
};

void ownColours(const Block& block, const QList<QRgb>& table, Cut* cut)
{
    std::array<uchar, 256> slotOf;
    slotOf.fill(0xFF);
    const size_t first = cut->colours.size();
    Block own {};
    for (size_t y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int pixel = int((block[y] >> (8 * x)) & 0xFF);
            const int index = pixel < table.size() ? pixel : 0;
            if (slotOf[size_t(index)] == 0xFF) {
                const QRgb colour = table.value(index, qRgb(0, 0, 0));
                const auto begin = cut->colours.begin() + qsizetype(first);
                const auto at = std::find(begin, cut->colours.end(), colour);
                slotOf[size_t(index)] = uchar(at - begin);
                if (at == cut->colours.end())
                    cut->colours.push_back(colour);
            }
            own[y] |= quint64(slotOf[size_t(index)]) << (8 * x);
        }
    }
    cut->pixels.push_back(own);
    cut->colourEnd.push_back(int(cut->colours.size()));
}

// The lowest transform code that shows the stored block as the block.
int lowestCode(const Block& stored, const Block& block)
{
    const std::array<Block, 8> shown = orientationsOf(stored);
    int t = 0;
    while (t < 7 && !equal(shown[size_t(t)], block))
        ++t;
    return t;
}

Cut floorCut(const QImage& picture)
{
    NxImage next;
    next.setImage(picture);
    const QImage indexed = next.toIndexed();
    const QList<QRgb> table = indexed.colorTable();
    const int across = indexed.width() / 8;
    const int down = indexed.height() / 8;
    Cut cut;
    cut.cells.reserve(size_t(across) * size_t(down));
    KeyTable keys;
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            Block block;
            for (int y = 0; y < 8; ++y)
                block[size_t(y)] = qFromLittleEndian<quint64>(indexed.constScanLine(by * 8 + y) + bx * 8);
            // The block's orientations in code order, turned only when the
            // four unturned ones are all new; the first one stored wins.
            int found = -1;
            Block base = block;
            for (int t = 0; t < 8 && found < 0; ++t) {
                if (t == 4)
                    base = turn(block);
                Block oriented = (t & 2) ? mirror(base) : base;
                if (t & 1)
                    oriented = flip(oriented);
                found = keys.find(oriented, mix(oriented));
            }
            if (found >= 0) {
                cut.cells.emplace_back(found, lowestCode(keys.block(found), block));
                continue;
            }
            const int index = int(cut.pixels.size());
            keys.add(block, mix(block));
            ownColours(block, table, &cut);
            cut.cells.emplace_back(index, 0);
        }
    }
    return cut;
}

bool sameCut(const ImageSlicer& slicer, const Cut& cut)
{
    const QList<ImageSlicer::Tile>& tiles = slicer.distinctTiles();
    if (size_t(tiles.size()) != cut.pixels.size() || size_t(slicer.cells().size()) != cut.cells.size())
        return false;
    for (size_t i = 0; i < cut.pixels.size(); ++i) {
        const QImage& image = tiles[qsizetype(i)].image;
        const int first = i == 0 ? 0 : cut.colourEnd[i - 1];
        const QList<QRgb> colours(cut.colours.begin() + first, cut.colours.begin() + cut.colourEnd[i]);
        if (image.format() != QImage::Format_Indexed8 || image.size() != QSize(8, 8)
            || image.colorTable() != colours)
            return false;
        for (int y = 0; y < 8; ++y)
            if (qFromLittleEndian<quint64>(image.constScanLine(y)) != cut.pixels[i][size_t(y)])
                return false;
    }
    for (size_t c = 0; c < cut.cells.size(); ++c) {
        const ImageSlicer::TileRef ref = slicer.cells()[qsizetype(c)];
        if (ref.index != cut.cells[c].first || ref.transform != cut.cells[c].second)
            return false;
    }
    return true;
}

bool measure(const QSize& size, int duplicatePercent)
{
    const QImage picture = repeatPicture(size, duplicatePercent);

    // Every run starts from a fresh slicer made outside the timing, so that
    // no run pays for freeing the last one's tiles.
    std::unique_ptr<ImageSlicer> slicer;
    double ours = 1e300;
    for (int run = 0; run < Runs; ++run) {
        slicer = std::make_unique<ImageSlicer>(picture);
        ours = std::min(ours, BenchTimer::onceMs([&] { slicer->sliceTiles(); }));
    }
    Cut cut;
    double floor = 1e300;
    for (int run = 0; run < Runs; ++run) {
        cut = Cut();
        floor = std::min(floor, BenchTimer::onceMs([&] { cut = floorCut(picture); }));
    }
    const double conversion = BenchTimer::bestMs(Runs, [&] {
        NxImage next;
        next.setImage(picture);
        next.toIndexed();
    });

    const QString name = QStringLiteral("slice %1x%2 %3% repeats")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(duplicatePercent);
    BenchTimer::reportGoal(name, ours, floor, Goal);
    std::printf("    %d distinct of %d blocks; conversion alone %.3f ms\n", int(cut.pixels.size()),
                int(cut.cells.size()), conversion);
    if (!sameCut(*slicer, cut)) {
        std::printf("    MISMATCH: the slicer's tiles or cells differ from the floor's\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QList<QSize> sizes = BenchTimer::sizes(argc, argv, { QSize(320, 256), QSize(2048, 2048) });
    std::printf("Image slicer, best of %d runs; floor: raw 64-byte keys, one entry a distinct block\n", Runs);
    bool same = true;
    for (const QSize& size : sizes)
        for (int duplicates : { 0, 50, 95 })
            same = measure(size, duplicates) && same;
    return same ? 0 : 1;
}
