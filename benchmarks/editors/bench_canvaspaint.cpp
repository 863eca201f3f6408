// Times a full repaint of a 640x256 image in a 1024x768 canvas at zoom 1, 4
// and 16, first with the checker and grid lines off, then on. Beside each
// stands the floor: one drawImage of the same visible source rectangle, from
// an image already in ARGB32, into the same target. A last row repaints
// after every change of the image, so that nothing converted before is
// reused.

#include "editors/canvas/canvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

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

QImage picture(const Palette& palette)
{
    QImage image(640, 256, QImage::Format_Indexed8);
    image.setColorTable(palette.colourTable());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, uint((x / 3 + y * 7) % 256));
    return image;
}

void measure(Canvas& canvas, const char* what, const std::function<void()>& beforeEach = {})
{
    QImage target(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    const double ours = bestMs([&] {
        for (int i = 0; i < Repeats; ++i) {
            if (beforeEach)
                beforeEach();
            canvas.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
        }
    });
    const QImage argb = canvas.image().convertToFormat(QImage::Format_ARGB32);
    const QRect area = canvas.area();
    const QRect source(canvas.scroll().x(), canvas.scroll().y(), area.width() / canvas.zoom(),
                       area.height() / canvas.pixelHeight());
    const double floor = bestMs([&] {
        for (int i = 0; i < Repeats; ++i) {
            QPainter painter(&target);
            painter.drawImage(QRectF(area), argb, QRectF(source));
        }
    });
    std::printf("  zoom %2d %-9s %8.3f ms   floor %8.3f ms   ratio %6.2f\n", canvas.zoom(), what, ours, floor,
                ours / floor);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Palette palette;
    Canvas canvas(QSize(640, 256));
    canvas.setImage(picture(palette));
    canvas.setPalette(&palette);
    canvas.resize(1024, 768);
    std::printf("Canvas repaint, 640x256 in 1024x768 (best of %d, %d repaints each)\n", Runs, Repeats);
    for (bool overlays : { false, true }) {
        canvas.setGridLinesVisible(overlays);
        canvas.setMode(Quorvane::Ui::Grid, overlays);
        for (int zoom : { 1, 4, 16 }) {
            canvas.setZoomLevel(zoom);
            measure(canvas, overlays ? "overlays" : "plain");
        }
    }
    canvas.setGridLinesVisible(false);
    canvas.setMode(Quorvane::Ui::Grid, false);
    const QImage images[2] = { canvas.image(), canvas.image().mirrored(true, false) };
    int next = 0;
    for (int zoom : { 1, 4, 16 }) {
        canvas.setZoomLevel(zoom);
        measure(canvas, "changed", [&] { canvas.setImage(images[++next % 2]); });
    }
    return 0;
}
