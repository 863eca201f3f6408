// Times the Next colour conversion of imported pictures: snapping and
// collecting the distinct colours (setImage), indexing over them (toIndexed)
// and remapping onto a palette (remap). Beside each stands the floor: one
// pass over the same pixels that reads each pixel, looks it up in a 512-entry
// table keyed by its 9-bit colour and writes one byte.

#include "common/benchtimer.h"
#include "model/nximage.h"
#include "model/palette.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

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

double bestMs(const std::function<void()>& work)
{
    return BenchTimer::bestMs(Runs, work);
}

volatile int sink;

double floorMs(const QImage& image)
{
    uchar table[512];
    for (int i = 0; i < 512; ++i)
        table[i] = uchar(i * 31);
    QImage out(image.size(), QImage::Format_Indexed8);
    const double ms = bestMs([&] {
        for (int y = 0; y < image.height(); ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            uchar* dst = out.scanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = src[x];
                dst[x] = table[((qRed(p) >> 5) << 6) | ((qGreen(p) >> 5) << 3) | (qBlue(p) >> 5)];
            }
        }
    });
    sink = out.constScanLine(0)[0];
    return ms;
}

void report(const char* what, double ours, double floor)
{
    std::printf("  %-10s %9.2f ms   floor %8.2f ms   ratio %6.2f\n", what, ours, floor, ours / floor);
}

} // namespace

int main()
{
    Palette palette;
    palette.setEntries(Palette::defaultEntries());

    struct Case
    {
        int width;
        int height;
        int colours;
        const char* label;
    };
    const Case cases[] = {
        { 640, 256, 16, "few colours" },
        { 640, 256, 100000, "many colours" },
        { 2048, 2048, 16, "few colours" },
        { 2048, 2048, 100000, "many colours" },
    };

    for (const Case& c : cases) {
        const QImage source = picture(c.width, c.height, c.colours);
        const double floor = floorMs(source);

        NxImage image;
        const double convert = bestMs([&] { image.setImage(source); });
        std::printf("%dx%d, %s (%lld distinct Next colours)\n", c.width, c.height, c.label,
                    static_cast<long long>(image.colours().size()));
        report("setImage", convert, floor);
        QImage result;
        report("toIndexed", bestMs([&] { result = image.toIndexed(); }), floor);
        report("remap", bestMs([&] { result = image.remap(&palette); }), floor);
        sink = result.constScanLine(0)[0];
    }
    return 0;
}
