// Cutting a picture into distinct 8x8 tiles with ImageSlicer::sliceTiles, at
// 0 %, 50 % and 95 % repeated blocks, against the least work for the same
// answer: one pass over the picture, eight lines at a time, snapping each
// pixel to the Next's colours and numbering the colours in order of first
// appearance (the floor's own code, from the Next's channel levels), then
// each block's 64 pixel indexes as an exact key in a flat open-addressing
// table holding one entry per distinct block; a block's orientations, turned
// and mirrored on the raw words, are looked up in code order until the first
// is found (a block not found in any orientation is new and gets its
// own-colour pixels), and a found block's code is the lowest that shows the
// stored block as it.
//
// The goal holds for the first cut in a fresh process, where every byte of
// working memory is new to the process: each run of ours and of the floor is
// a child process of its own that reads the picture as raw pixels (one
// allocation) and cuts it once, timed by its processor time, page faults
// included, so that a child the loaded machine keeps waiting is not charged
// for the wait; the peak resident memory each adds is printed beside. The tile images, which the slicer makes only when they are asked
// for, are timed apart. The cut in this warm process, best of nine, is
// printed too. Ours and the floor take turns, so that both meet the same
// load. Both give the same distinct tiles in the same order (pixels
// and own colour tables) and the same cell references, which is checked; the
// benchmark exits with 1 when they differ.

#include "common/benchblocks.h"
#include "common/benchtimer.h"
#include "model/imageslicer.h"
#include "model/nximage.h"

#include "model/palette.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

using namespace BenchBlocks;

constexpr int Runs = 7;
// Runs in this process cost no process start: more of them, against noise.
constexpr int WarmRuns = 9;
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

// The block in its own colours, in order of first appearance. Every Next
// colour has an index of its own, so an index new to the block is a colour
// new to it: no search among the colours it has.
void ownColours(const Block& block, const std::vector<QRgb>& table, Cut* cut)
{
    std::array<uchar, 256> slotOf;
    slotOf.fill(0xFF);
    uchar used = 0;
    const QRgb* colours = table.data();
    const size_t count = table.size();
    Block own {};
    for (size_t y = 0; y < 8; ++y) {
        const quint64 row = block[y];
        quint64 out = 0;
        for (int x = 0; x < 8; ++x) {
            const uchar pixel = uchar(row >> (8 * x));
            const uchar index = pixel < count ? pixel : 0;
            uchar& slot = slotOf[index];
            if (slot == 0xFF) {
                slot = used++;
                cut->colours.push_back(index < count ? colours[index] : qRgb(0, 0, 0));
            }
            out |= quint64(slot) << (8 * x);
        }
        own[y] = out;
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

// `keys` is a new table, made before the timing as ours makes its store
// when the slicer is made.
Cut floorCut(const QImage& picture, const Levels& levels, KeyTable& keys)
{
    const int width = picture.width();
    const int height = picture.height();
    const int across = width / 8;
    const int down = height / 8;
    Cut cut;
    cut.cells.reserve(size_t(across) * size_t(down));
    NextColours colours(levels);
    std::vector<uchar> band(size_t(width) * 8);
    for (int top = 0; top < height; top += 8) {
        for (int y = 0; y < 8 && top + y < height; ++y)
            colours.indexLine(reinterpret_cast<const QRgb*>(picture.constScanLine(top + y)),
                              band.data() + size_t(y) * size_t(width), width);
        if (top / 8 >= down)
            continue;
        for (int bx = 0; bx < across; ++bx) {
            Block block;
            for (int y = 0; y < 8; ++y)
                block[size_t(y)]
                    = qFromLittleEndian<quint64>(band.data() + size_t(y) * size_t(width) + size_t(bx) * 8);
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
            ownColours(block, colours.colours(), &cut);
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

constexpr char ChildArgument[] = "--child";

// What one child reports: its time, the peak resident memory the cut added,
// and for ours the time the tile images take when asked for.
struct Fresh
{
    double ms = 1e300;
    qint64 peak = 0;
    double imagesMs = 0;
    bool ok = false;
};

QImage readRaw(const QString& path, const QSize& size)
{
    QImage picture(size, QImage::Format_RGB32);
    QFile file(path);
    const qint64 bytes = qint64(picture.sizeInBytes());
    if (picture.isNull() || !file.open(QIODevice::ReadOnly)
        || file.read(reinterpret_cast<char*>(picture.bits()), bytes) != bytes)
        return QImage();
    return picture;
}

// The child: one cut, ours or the floor's, of the raw picture in a process
// that has done nothing else. Ours is checked against the floor's answer
// after the timing.
int runChild(bool floor, const QString& path, const QSize& size)
{
    const QImage picture = readRaw(path, size);
    if (picture.isNull())
        return 1;
    const Levels levels = nextLevels();
    const qint64 before = BenchTimer::peakResidentBytes();
    Fresh result;
    result.ok = true;
    if (floor) {
        Cut cut;
        KeyTable keys;
        result.ms = BenchTimer::onceCpuMs([&] { cut = floorCut(picture, levels, keys); });
        result.peak = BenchTimer::peakResidentBytes() - before;
    } else {
        ImageSlicer slicer(picture);
        result.ms = BenchTimer::onceCpuMs([&] { slicer.sliceTiles(); });
        result.peak = BenchTimer::peakResidentBytes() - before;
        result.imagesMs = BenchTimer::onceMs([&] { slicer.distinctTiles(); });
        KeyTable keys;
        result.ok = sameCut(slicer, floorCut(picture, levels, keys));
    }
    std::printf("%.3f %lld %.3f\n", result.ms, static_cast<long long>(result.peak), result.imagesMs);
    return result.ok ? 0 : 3;
}

// One child's report; not ok when it failed or its cut differed.
Fresh runFresh(bool floor, const QString& path, const QSize& size)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                { QString::fromLatin1(ChildArgument), QLatin1String(floor ? "floor" : "ours"), path,
                  QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) });
    const QList<QByteArray> fields = child.waitForFinished(600000)
        ? child.readAllStandardOutput().trimmed().split(' ')
        : QList<QByteArray>();
    Fresh result;
    result.ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && fields.size() == 3;
    if (result.ok) {
        result.ms = fields.at(0).toDouble();
        result.peak = fields.at(1).toLongLong();
        result.imagesMs = fields.at(2).toDouble();
    }
    return result;
}

// The fastest of `Runs` children of each side, ours and the floor's in turn
// so that both meet the same load, with the highest peak of each.
void bestFresh(const QString& path, const QSize& size, Fresh* ours, Fresh* floor)
{
    ours->ok = floor->ok = true;
    for (int run = 0; run < Runs && ours->ok && floor->ok; ++run) {
        for (Fresh* best : { ours, floor }) {
            const Fresh one = runFresh(best == floor, path, size);
            best->ok = one.ok;
            if (!one.ok)
                break;
            best->ms = std::min(best->ms, one.ms);
            best->peak = std::max(best->peak, one.peak);
            best->imagesMs = one.imagesMs;
        }
    }
}

double mib(qint64 bytes)
{
    return double(bytes) / 1048576.0;
}

bool measure(const QSize& size, int duplicatePercent, const QTemporaryDir& dir)
{
    const QImage picture = repeatPicture(size, duplicatePercent);
    const QString path = dir.filePath(QStringLiteral("picture.raw"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes())
                != picture.sizeInBytes())
            return false;
    }
    const QString name = QStringLiteral("slice %1x%2 %3% repeats")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(duplicatePercent);

    Fresh ours;
    Fresh floor;
    bestFresh(path, size, &ours, &floor);
    if (!ours.ok || !floor.ok) {
        std::printf("%s: MISMATCH or failed child: the slicer's tiles or cells differ from the floor's\n",
                    qPrintable(name));
        return false;
    }
    BenchTimer::reportGoal(name + QStringLiteral(", fresh process"), ours.ms, floor.ms, Goal);
    std::printf("    peak memory added: ours %.1f MiB, floor %.1f MiB; tile images when asked for %.3f ms\n",
                mib(ours.peak), mib(floor.peak), ours.imagesMs);

    // The same in this process, whose allocator has memory to hand back.
    const Levels levels = nextLevels();
    std::unique_ptr<ImageSlicer> slicer;
    std::unique_ptr<KeyTable> keys;
    Cut cut;
    const BenchTimer::Pair warm = BenchTimer::bestInTurn(
        WarmRuns, [&] { slicer->sliceTiles(); }, [&] { cut = floorCut(picture, levels, *keys); },
        [&] { slicer = std::make_unique<ImageSlicer>(picture); },
        [&] {
            keys = std::make_unique<KeyTable>();
            cut = Cut();
        });
    BenchTimer::report(QStringLiteral("    warm process"), warm.ours, warm.floor);
    std::printf("    %d distinct of %d blocks\n", int(cut.pixels.size()), int(cut.cells.size()));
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
    if (argc == 5 && std::strcmp(argv[1], ChildArgument) == 0) {
        const QStringList parts = QString::fromLocal8Bit(argv[4]).split(QLatin1Char('x'));
        const QSize size(parts.value(0).toInt(), parts.value(1).toInt());
        return runChild(std::strcmp(argv[2], "floor") == 0, QString::fromLocal8Bit(argv[3]), size);
    }
    const QList<QSize> sizes = BenchTimer::sizes(argc, argv, { QSize(320, 256), QSize(2048, 2048) });
    // In this process both sides cut in memory it already holds: freed
    // blocks stay with it (up to the largest size glibc allows), so that
    // neither pays for fresh pages by the chance of which block was freed
    // last. The children keep the allocator as it comes.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("Image slicer, best of %d runs (%d in the warm process); floor: raw 64-byte keys, one entry a "
                "distinct block\n",
                Runs, WarmRuns);
    bool same = true;
    for (const QSize& size : sizes)
        for (int duplicates : { 0, 50, 95 })
            same = measure(size, duplicates, dir) && same;
    return same ? BenchTimer::goalsStatus() : 1;
}
