// Times Layer2Image::floodFill on a 640x256 image of one colour and on a maze
// of walls. Beside it stands the floor: a span fill over the raw rows that
// reads each pixel once and writes each filled pixel once.

#include "editors/canvas/layer2image.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int Runs = 7;
constexpr int Repeats = 20;

double bestMs(const std::function<void()>& work)
{
    double best = 1e30;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6 / Repeats);
    }
    return best;
}

QImage blank()
{
    QImage image(640, 256, QImage::Format_Indexed8);
    image.setColorTable(Layer2Image::defaultColourTable());
    image.fill(0);
    return image;
}

// Corridors three pixels high between walls, joined at alternate ends, with
// a pillar every few pixels along each corridor's middle row: a fill that
// winds through every row in many short spans.
QImage maze()
{
    QImage image = blank();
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

// The floor: one span per row run, seeded from the rows above and below.
void spanFill(QImage& image, QPoint start, uchar index)
{
    const int width = image.width();
    const int height = image.height();
    const uchar target = image.constScanLine(start.y())[start.x()];
    if (target == index)
        return;
    QList<QPoint> stack { start };
    while (!stack.isEmpty()) {
        const QPoint seed = stack.takeLast();
        uchar* row = image.scanLine(seed.y());
        if (row[seed.x()] != target)
            continue;
        int left = seed.x();
        while (left > 0 && row[left - 1] == target)
            --left;
        int right = seed.x();
        while (right + 1 < width && row[right + 1] == target)
            ++right;
        std::fill(row + left, row + right + 1, index);
        for (int y : { seed.y() - 1, seed.y() + 1 }) {
            if (y < 0 || y >= height)
                continue;
            const uchar* next = image.constScanLine(y);
            for (int x = left; x <= right; ++x)
                if (next[x] == target && (x == left || next[x - 1] != target))
                    stack.append(QPoint(x, y));
        }
    }
}

volatile int sink;

void measure(const char* what, const QImage& source)
{
    QList<QImage> copies;
    const double ours = bestMs([&] {
        for (int i = 0; i < Repeats; ++i) {
            Layer2Image layer(source.copy());
            layer.floodFill(QPoint(0, 0), 5);
            sink = layer.image().constScanLine(0)[0];
        }
    });
    const double floor = bestMs([&] {
        for (int i = 0; i < Repeats; ++i) {
            QImage image = source.copy();
            spanFill(image, QPoint(0, 0), 5);
            sink = image.constScanLine(0)[0];
        }
    });
    std::printf("  %-12s %9.3f ms   floor %8.3f ms   ratio %6.2f\n", what, ours, floor, ours / floor);
}

} // namespace

int main()
{
    std::printf("Layer2Image::floodFill, 640x256 (best of %d, %d fills each)\n", Runs, Repeats);
    measure("one colour", blank());
    measure("maze", maze());
    return 0;
}
