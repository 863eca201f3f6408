// Times the Next colour conversion of imported pictures at the sizes given as
// arguments (default 640x256 and 2048x2048), each with few and with many
// colours: snapping and collecting the distinct colours (setImage), indexing
// over them (toIndexed) and remapping onto a palette (remap). Each beside its
// floor, one pass over the same pixels giving the same answer:
// - setImage: per pixel three channel lookups, the snapped pixel written, and
//   its 9-bit colour marked to collect the distinct colours in order;
// - toIndexed: per pixel the 9-bit colour looked up in a 512-entry table of
//   indexes, one byte written;
// - remap: the same with the palette index chosen once per distinct colour.
// The channel tables come from the Next's eight levels (Palette); the passes
// are this file's own. Every answer is compared with the floor's.

#include "colourfloor.h"
#include "common/benchtimer.h"
#include "model/nximage.h"
#include "model/palette.h"

#include <QImage>
#include <QPointer>
#include <QRandomGenerator>

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

using ColourFloor::Channels;
using ColourFloor::nearestEntry;

constexpr int Runs = 5;

QImage picture(int width, int height, int colourCount)
{
    QRandomGenerator random(quint32(width * 7 + height + colourCount));
    QList<QRgb> colours;
    for (int i = 0; i < colourCount; ++i)
        colours.append(qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Runs of equal pixels, as in drawn pictures, for few colours;
            // noise for many.
            const int pick
                = colourCount <= 16 ? ((x / 8 + y / 8) % colourCount) : random.bounded(colourCount);
            line[x] = colours.at(pick);
        }
    }
    return image;
}

volatile int sink;

struct Snapped
{
    QImage image;
    QList<QRgb> colours;
};

Snapped floorSetImage(const Channels& c, const QImage& source)
{
    Snapped result { QImage(source.size(), QImage::Format_RGB32), {} };
    bool seen[512] = {};
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = in[x];
            const int r = qRed(p);
            const int g = qGreen(p);
            const int b = qBlue(p);
            const QRgb snapped = qRgb(c.snapped[size_t(r)], c.snapped[size_t(g)], c.snapped[size_t(b)]);
            const int key = (c.level[size_t(r)] << 6) | (c.level[size_t(g)] << 3) | c.level[size_t(b)];
            if (!seen[key]) {
                seen[key] = true;
                result.colours.append(snapped);
            }
            out[x] = snapped;
        }
    }
    return result;
}

// One byte a pixel through a table of the 512 Next colours.
QImage indexBy(const Channels& c, const QImage& snapped, const std::array<uchar, 512>& indexOfKey)
{
    QImage result(snapped.size(), QImage::Format_Indexed8);
    const int width = snapped.width();
    for (int y = 0; y < snapped.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(snapped.constScanLine(y));
        uchar* out = result.scanLine(y);
        for (int x = 0; x < width; ++x)
            out[x] = indexOfKey[size_t(c.key(in[x]))];
    }
    return result;
}

QImage floorToIndexed(const Channels& c, const Snapped& snapped)
{
    std::array<uchar, 512> indexOfKey {};
    for (int i = 0; i < snapped.colours.size() && i < 256; ++i)
        indexOfKey[size_t(c.key(snapped.colours.at(i)))] = uchar(i);
    QImage result = indexBy(c, snapped.image, indexOfKey);
    QList<QRgb> table = snapped.colours.mid(0, 256);
    table.resize(256, qRgba(0, 0, 0, 0));
    result.setColorTable(table);
    return result;
}

QImage floorRemap(const Channels& c, const Snapped& snapped, const Palette& palette)
{
    const ColourFloor::Entries entries = ColourFloor::entriesOf(palette);
    std::array<uchar, 512> indexOfKey {};
    for (const QRgb colour : snapped.colours)
        indexOfKey[size_t(c.key(colour))] = uchar(nearestEntry(entries, colour));
    QImage result = indexBy(c, snapped.image, indexOfKey);
    result.setColorTable(palette.colourTable());
    return result;
}

bool samePixels(const QImage& ours, const QImage& floor)
{
    if (ours.size() != floor.size() || ours.format() != floor.format()
        || ours.colorTable() != floor.colorTable())
        return false;
    const size_t lineBytes = size_t(ours.width()) * size_t(ours.depth() / 8);
    for (int y = 0; y < ours.height(); ++y) {
        if (std::memcmp(ours.constScanLine(y), floor.constScanLine(y), lineBytes) != 0)
            return false;
    }
    return true;
}

// Returns false when an answer differs from its floor's.
bool measure(const Channels& channels, Palette& palette, const QSize& size, int colourCount,
             const char* label)
{
    const QImage source = picture(size.width(), size.height(), colourCount);

    NxImage image;
    const double setImage = BenchTimer::bestMs(Runs, [&] { image.setImage(source); });
    Snapped floorSnapped;
    const double setImageFloor
        = BenchTimer::bestMs(Runs, [&] { floorSnapped = floorSetImage(channels, source); });
    const QString name = QStringLiteral("%1x%2, %3 (%4), ")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(label)
                             .arg(image.colours().size());
    BenchTimer::report(name + "setImage", setImage, setImageFloor);
    bool same = samePixels(image.image(), floorSnapped.image) && image.colours() == floorSnapped.colours;

    QImage ours;
    QImage floor;
    const double toIndexed = BenchTimer::bestMs(Runs, [&] { ours = image.toIndexed(); });
    const double toIndexedFloor
        = BenchTimer::bestMs(Runs, [&] { floor = floorToIndexed(channels, floorSnapped); });
    BenchTimer::report(name + "toIndexed", toIndexed, toIndexedFloor);
    same = same && samePixels(ours, floor);

    const double remap = BenchTimer::bestMs(Runs, [&] { ours = image.remap(&palette); });
    const double remapFloor
        = BenchTimer::bestMs(Runs, [&] { floor = floorRemap(channels, floorSnapped, palette); });
    BenchTimer::report(name + "remap", remap, remapFloor);
    same = same && samePixels(ours, floor);
    sink = ours.constScanLine(0)[0] + floor.constScanLine(0)[0];
    if (!same)
        std::printf("%san answer differs from its floor's\n", qPrintable(name));
    return same;
}

} // namespace

int main(int argc, char** argv)
{
    const QList<QSize> sizes = BenchTimer::sizes(argc, argv, { QSize(640, 256), QSize(2048, 2048) });
    Palette palette;
    palette.setEntries(Palette::defaultEntries());
    const Channels channels;

    bool same = true;
    for (const QSize& size : sizes) {
        same = measure(channels, palette, size, 16, "few colours") && same;
        same = measure(channels, palette, size, 100000, "many colours") && same;
    }
    return same ? BenchTimer::goalsStatus() : 1;
}
