// Times Layer2Image::floodFill from the top-left corner of an image of one
// colour and of a maze of walls (640x256 unless sizes are given, "WxH").
// Beside it stands the floor: a fill by runs that reads each pixel once,
// eight at a time where it can (every row cut into runs of the target
// colour, runs joined to the runs they touch in the next row), then writes
// each filled pixel once. The two take turns. The benchmark fails when the
// two fills leave different images.

#include "common/benchtimer.h"
#include "editors/canvas/layer2image.h"

#include <QImage>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

constexpr int Runs = 7;
constexpr int Repeats = 20;

QImage blank(QSize size)
{
    QImage image(size, QImage::Format_Indexed8);
    image.setColorTable(Layer2Image::defaultColourTable());
    image.fill(0);
    return image;
}

// Corridors three pixels high between walls, joined at alternate ends, with
// a pillar every few pixels along each corridor's middle row: a fill that
// winds through every row in many short spans.
QImage maze(QSize size)
{
    QImage image = blank(size);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        if (y % 4 == 3) {
            std::fill(row, row + image.width(), uchar(1));
            row[(y / 4) % 2 ? 0 : image.width() - 1] = 0;
        } else if (y % 4 == 1) {
            for (int x = 3 + (y / 4) % 5; x < image.width(); x += 5)
                row[x] = 1;
        }
    }
    return image;
}

// The first x in [from, to) whose byte is not value, eight bytes a step;
// to when there is none.
int firstOther(const uchar* row, int from, int to, uchar value)
{
    const quint64 all = 0x0101010101010101ull * value;
    int x = from;
    for (; x + 8 <= to; x += 8) {
        quint64 word;
        std::memcpy(&word, row + x, sizeof word);
        if (const quint64 differing = word ^ all)
            return x + __builtin_ctzll(differing) / 8;
    }
    while (x < to && row[x] == value)
        ++x;
    return x;
}

// The first x in [from, to) whose byte is value; to when there is none.
int firstEqual(const uchar* row, int from, int to, uchar value)
{
    if (from >= to)
        return to;
    const void* found = std::memchr(row + from, value, size_t(to - from));
    return found ? int(static_cast<const uchar*>(found) - row) : to;
}

// The floor's working store, kept between fills as a fill tool would.
struct RunFill
{
    struct Run
    {
        int y;
        int left;
        int right;
    };
    std::vector<Run> runs;
    std::vector<int> rowStart;
    std::vector<int> parent;

    int root(int run)
    {
        while (parent[size_t(run)] != run) {
            parent[size_t(run)] = parent[size_t(parent[size_t(run)])];
            run = parent[size_t(run)];
        }
        return run;
    }

    void join(int a, int b)
    {
        a = root(a);
        b = root(b);
        if (a != b)
            parent[size_t(std::max(a, b))] = std::min(a, b);
    }

    void fill(QImage& image, QPoint start, uchar index)
    {
        const int width = image.width();
        const int height = image.height();
        const uchar target = image.constScanLine(start.y())[start.x()];
        if (target == index)
            return;
        runs.clear();
        rowStart.assign(size_t(height) + 1, 0);
        for (int y = 0; y < height; ++y) {
            rowStart[size_t(y)] = int(runs.size());
            const uchar* row = image.constScanLine(y);
            for (int left = firstEqual(row, 0, width, target); left < width;) {
                const int end = firstOther(row, left, width, target);
                runs.push_back(Run { y, left, end - 1 });
                left = firstEqual(row, end, width, target);
            }
        }
        rowStart[size_t(height)] = int(runs.size());
        parent.resize(runs.size());
        std::iota(parent.begin(), parent.end(), 0);
        for (int y = 0; y + 1 < height; ++y) {
            int a = rowStart[size_t(y)];
            int b = rowStart[size_t(y) + 1];
            const int aEnd = b;
            const int bEnd = rowStart[size_t(y) + 2];
            while (a < aEnd && b < bEnd) {
                const Run& upper = runs[size_t(a)];
                const Run& lower = runs[size_t(b)];
                if (upper.left <= lower.right && lower.left <= upper.right)
                    join(a, b);
                if (upper.right < lower.right)
                    ++a;
                else
                    ++b;
            }
        }
        int seed = rowStart[size_t(start.y())];
        while (runs[size_t(seed)].right < start.x())
            ++seed;
        const int region = root(seed);
        for (int run = region; run < int(runs.size()); ++run) {
            if (root(run) != region)
                continue;
            const Run& r = runs[size_t(run)];
            std::memset(image.scanLine(r.y) + r.left, index, size_t(r.right - r.left + 1));
        }
    }
};

volatile int sink;

// False when the product's fill and the floor's differ.
bool measure(const QString& what, const QImage& source)
{
    RunFill runFill;
    const BenchTimer::Pair best = BenchTimer::bestInTurn(
        Runs,
        [&] {
            for (int i = 0; i < Repeats; ++i) {
                Layer2Image layer(source.copy());
                layer.floodFill(QPoint(0, 0), 5);
                sink = layer.image().constScanLine(0)[0];
            }
        },
        [&] {
            for (int i = 0; i < Repeats; ++i) {
                QImage image = source.copy();
                runFill.fill(image, QPoint(0, 0), 5);
                sink = image.constScanLine(0)[0];
            }
        });
    const double ours = best.ours / Repeats;
    const double floor = best.floor / Repeats;
    BenchTimer::reportGoal(what, ours, floor, 3);

    Layer2Image layer(source.copy());
    layer.floodFill(QPoint(0, 0), 5);
    QImage expected = source.copy();
    runFill.fill(expected, QPoint(0, 0), 5);
    if (layer.image() == expected)
        return true;
    std::fprintf(stderr, "%s: the fill differs from the floor's\n", qPrintable(what));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const QList<QSize> sizes = BenchTimer::sizes(argc, argv, { QSize(640, 256) }, "[WxH ...]");
    std::printf("Layer2Image::floodFill (best of %d, %d fills each, time per fill)\n", Runs, Repeats);
    bool same = true;
    for (const QSize& size : sizes) {
        const QString name = QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height());
        same = measure(name + QStringLiteral("one colour"), blank(size)) && same;
        same = measure(name + QStringLiteral("maze"), maze(size)) && same;
    }
    return same ? BenchTimer::goalsStatus() : 1;
}
