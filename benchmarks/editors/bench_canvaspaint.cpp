// Times a full repaint of an image (640x256 unless sizes are given, "WxH") in
// a 1024x768 canvas at zoom 1, 4 and 16, first with the checker and grid lines
// off, then on, and last after every change of the image, so that nothing
// converted before is reused.
//
// The floor writes every pixel of the widget once. After a change nothing is
// ready: it fills the margins, then looks each visible index up in the colour
// table and writes it straight at screen scale, four pixels of one colour
// a store where the zoom allows. With overlays on a still image it copies
// the finished area pixels, worked out beforehand (image at screen scale
// with the overlays blended in), and fills the margins; without them it
// takes the cheaper of that copy and the look-up. Our repaints and the
// floor's are timed in turn, each first in every other turn, so that both
// meet the same state and load. The benchmark fails when a repaint's pixels
// differ from the floor's, which is checked before anything is timed and
// again after.

#include "common/benchtimer.h"
#include "editors/canvas/canvas.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

namespace {

constexpr int Runs = 7;
constexpr int Repeats = 20;

// The canvas's overlay colours: a checker of two greys at alpha 80 and grid
// lines of white at alpha 48.
const QColor CheckerColours[2] = { QColor(64, 64, 64, 80), QColor(80, 80, 80, 80) };
const QColor LineColour(255, 255, 255, 48);

QImage picture(QSize size, const Palette& palette)
{
    QImage image(size, QImage::Format_Indexed8);
    image.setColorTable(palette.colourTable());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, uint((x / 3 + y * 7) % 256));
    return image;
}

// What the floor knows of the view: where the image's pixels go.
struct View
{
    QRect area;
    QPoint scroll;
    int zoom;
    int pixelHeight;
    QRgb background;

    explicit View(const Canvas& canvas)
        : area(canvas.area())
        , scroll(canvas.scroll())
        , zoom(canvas.zoom())
        , pixelHeight(canvas.pixelHeight())
        , background(canvas.palette().color(QPalette::Window).rgba())
    { }
};

// The margins take the background through Qt's own fill: a fill is the
// least work there is for them, and Qt's, with the widest stores the
// processor has, is the fastest one at hand (about twice a plain loop's
// speed on 2.4 MB of margin at zoom 1).
void fillMargins(QImage& target, const View& view)
{
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QColor background = QColor::fromRgba(view.background);
    for (const QRect& part : QRegion(target.rect()).subtracted(view.area))
        painter.fillRect(part, background);
}

// Still image: the margins and one copy of each finished area row.
void paintFinished(QImage& target, const QImage& finished, const View& view)
{
    fillMargins(target, view);
    const size_t bytes = size_t(view.area.width()) * sizeof(QRgb);
    const qsizetype targetLine = target.bytesPerLine();
    uchar* const area = target.bits() + qsizetype(view.area.top()) * targetLine
        + qsizetype(view.area.left()) * qsizetype(sizeof(QRgb));
    const qsizetype finishedLine = finished.bytesPerLine();
    const uchar* const rows = finished.constBits();
    const int height = finished.height();
    for (int y = 0; y < height; ++y)
        std::memcpy(area + qsizetype(y) * targetLine, rows + qsizetype(y) * finishedLine, bytes);
}

// Looks up a row of indexes at zoom 1, reading them eight to a word: the
// fewest loads, and plain integer work. The one-index-a-time loop is turned
// by the compiler into vector shuffles, which run four to five times slower after
// Qt's own fills (QImage::fill, QPainter::fillRect) have left the upper
// vector registers in use; this form does not depend on what ran before.
void lookUpRow(QRgb* out, const uchar* source, int columns, const QRgb* colours)
{
    int column = 0;
    for (; column + 8 <= columns; column += 8) {
        quint64 eight = qFromLittleEndian<quint64>(source + column);
        for (int k = 0; k < 8; ++k, eight >>= 8)
            out[column + k] = colours[eight & 0xFF];
    }
    for (; column < columns; ++column)
        out[column] = colours[source[column]];
}

// Changed image: each visible index looked up once and written zoom times
// along its row, the row then copied for the rest of the pixel's height.
void paintChanged(QImage& target, const QImage& image, const View& view)
{
    QRgb colours[256] = {};
    const QList<QRgb> table = image.colorTable();
    for (int i = 0; i < int(table.size()) && i < 256; ++i)
        colours[i] = qPremultiply(table.at(i));
    alignas(16) QRgb fours[256][4];
    for (int i = 0; i < 256; ++i)
        std::fill_n(fours[i], 4, colours[i]);
    fillMargins(target, view);
    // Everything in locals: a pixel store could alias the view's numbers,
    // which the loops would then read again after every pixel.
    const int zoom = view.zoom;
    const int pixelHeight = view.pixelHeight;
    const int columns = view.area.width() / zoom;
    const int rows = view.area.height() / pixelHeight;
    const size_t bytes = size_t(view.area.width()) * sizeof(QRgb);
    const qsizetype targetLine = target.bytesPerLine();
    uchar* const area = target.bits() + qsizetype(view.area.top()) * targetLine
        + qsizetype(view.area.left()) * qsizetype(sizeof(QRgb));
    const qsizetype sourceLine = image.bytesPerLine();
    const uchar* const shown = image.constBits() + qsizetype(view.scroll.y()) * sourceLine + view.scroll.x();
    for (int row = 0; row < rows; ++row) {
        const uchar* const source = shown + qsizetype(row) * sourceLine;
        uchar* const top = area + qsizetype(row) * pixelHeight * targetLine;
        QRgb* out = reinterpret_cast<QRgb*>(top);
        if (zoom == 1) {
            lookUpRow(out, source, columns, colours);
        } else if (zoom % 4 == 0) {
            // Four pixels of one colour a store.
            for (int column = 0; column < columns; ++column)
                for (int quad = 0; quad < zoom; quad += 4, out += 4)
                    std::memcpy(out, fours[source[column]], sizeof fours[0]);
        } else {
            for (int column = 0; column < columns; ++column, out += zoom)
                std::fill_n(out, zoom, colours[source[column]]);
        }
        for (int y = 1; y < pixelHeight; ++y)
            std::memcpy(top + qsizetype(y) * targetLine, top, bytes);
    }
}

// The area's pixels as they should look: the image at screen scale, then the
// checker of cells max(zoom, 16) wide and max(pixel height, 16) high from the
// area's corner, its colours alternating from the cell's place in the widget;
// then grid lines on every cell's top row and left column except the area's
// last row and column, blended twice where they cross.
QImage finishedPixels(const QImage& image, const View& view, bool overlays)
{
    QImage finished(view.area.size(), QImage::Format_ARGB32_Premultiplied);
    finished.fill(Qt::transparent);
    View local = view;
    local.area.moveTo(0, 0);
    paintChanged(finished, image, local);
    if (!overlays)
        return finished;
    const int width = finished.width();
    const int height = finished.height();
    const int cellWidth = std::max(view.zoom, 16);
    const int cellHeight = std::max(view.pixelHeight, 16);
    const int phase = ((view.area.left() / cellWidth) ^ (view.area.top() / cellHeight)) & 1;
    QPainter painter(&finished);
    for (int row = 0; row * cellHeight < height - 1; ++row)
        for (int column = 0; column * cellWidth < width - 1; ++column)
            painter.fillRect(QRect(column * cellWidth, row * cellHeight, cellWidth, cellHeight),
                             CheckerColours[(row ^ column ^ phase) & 1]);
    QImage crossing(1, 1, QImage::Format_ARGB32_Premultiplied);
    crossing.fill(Qt::transparent);
    {
        QPainter twice(&crossing);
        twice.fillRect(0, 0, 1, 1, LineColour);
        twice.fillRect(0, 0, 1, 1, LineColour);
    }
    const QColor crossingColour = QColor::fromRgba(qUnpremultiply(crossing.pixel(0, 0)));
    for (int y = 0; y < height; ++y) {
        const bool across = y % cellHeight == 0 && y < height - 1;
        for (int x = 0; x < width; ++x) {
            const bool down = x % cellWidth == 0 && x < width - 1;
            if (across && down)
                painter.fillRect(x, y, 1, 1, crossingColour);
            else if (across || down)
                painter.fillRect(x, y, 1, 1, LineColour);
        }
    }
    return finished;
}

// Per repaint, the best of each of two repaints, their runs taken in turn so
// that each side meets what the other leaves behind (caches, and the vector
// registers Qt's fills use) as often as the other does, each going first in
// every other turn.
std::pair<double, double> perRepaintInTurn(const std::function<void()>& first,
                                           const std::function<void()>& second)
{
    double best[2] = { std::numeric_limits<double>::max(), std::numeric_limits<double>::max() };
    const std::function<void()>* sides[2] = { &first, &second };
    for (int run = 0; run < Runs; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const int side = turn ^ (run & 1);
            const double elapsed = BenchTimer::onceMs([&] {
                for (int i = 0; i < Repeats; ++i)
                    (*sides[side])();
            });
            best[side] = std::min(best[side], elapsed);
        }
    }
    return { best[0] / Repeats, best[1] / Repeats };
}

QImage blankTarget(const Canvas& canvas)
{
    QImage target(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    target.fill(qRgba(1, 2, 3, 4));
    return target;
}

// False when our repaint and the floor's leave different pixels.
bool same(const QString& name, const QImage& ours, const QImage& floor)
{
    if (ours == floor)
        return true;
    std::fprintf(stderr, "%s: the repaint differs from the floor's\n", qPrintable(name));
    return false;
}

bool measureStill(Canvas& canvas, const QString& name, bool overlays)
{
    QImage target = blankTarget(canvas);
    const auto repaint = [&] { canvas.render(&target, QPoint(), QRegion(), QWidget::RenderFlags()); };
    const View view(canvas);
    const QImage finished = finishedPixels(canvas.image(), view, overlays);
    QImage floorTarget = blankTarget(canvas);
    // Both once, untimed, so that the answers are compared before any time
    // is taken. The canvas draws its last row and column of checker cells
    // whole, so with overlays on they may reach into the margin; only the
    // area, where the image is, is compared then.
    repaint();
    paintFinished(floorTarget, finished, view);
    if (!(overlays ? same(name, target.copy(view.area), floorTarget.copy(view.area))
                   : same(name, target, floorTarget)))
        return false;
    // Without overlays, looking the indexes up again writes no more and
    // reads far less than copying finished pixels: the floor is the cheaper.
    QImage lookUpTarget = blankTarget(canvas);
    if (!overlays) {
        paintChanged(lookUpTarget, canvas.image(), view);
        if (!same(name, target, lookUpTarget))
            return false;
    }
    auto [ours, floor] = perRepaintInTurn(repaint, [&] { paintFinished(floorTarget, finished, view); });
    if (!overlays) {
        const auto [oursAgain, lookUp]
            = perRepaintInTurn(repaint, [&] { paintChanged(lookUpTarget, canvas.image(), view); });
        ours = std::min(ours, oursAgain);
        floor = std::min(floor, lookUp);
    }
    const bool ok = overlays ? same(name, target.copy(view.area), floorTarget.copy(view.area))
                             : same(name, target, floorTarget) && same(name, target, lookUpTarget);
    if (overlays)
        BenchTimer::reportGoal(name, ours, floor, 3);
    else
        BenchTimer::report(name, ours, floor);
    return ok;
}

bool measureChanged(Canvas& canvas, const QString& name)
{
    const QImage images[2] = { canvas.image(), canvas.image().mirrored(true, false) };
    int next = 0;
    QImage target = blankTarget(canvas);
    const View view(canvas);
    QImage floorTarget = blankTarget(canvas);
    // The answers compared once, untimed, before any time is taken.
    canvas.setImage(images[1]);
    canvas.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    paintChanged(floorTarget, images[1], view);
    if (!same(name, target, floorTarget))
        return false;
    canvas.setImage(images[0]);
    canvas.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    int floorNext = 0;
    const auto [ours, floor] = perRepaintInTurn(
        [&] {
            canvas.setImage(images[++next % 2]);
            canvas.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
        },
        [&] { paintChanged(floorTarget, images[++floorNext % 2], view); });
    BenchTimer::reportGoal(name, ours, floor, 2);
    canvas.setImage(images[0]);
    canvas.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    paintChanged(floorTarget, images[0], view);
    return same(name, target, floorTarget);
}

bool measureSize(const QSize& size, Palette& palette)
{
    Canvas canvas(size);
    canvas.setImage(picture(size, palette));
    canvas.setPalette(&palette);
    canvas.resize(1024, 768);
    const QString prefix = QStringLiteral("%1x%2 zoom %3 ").arg(size.width()).arg(size.height());
    bool ok = true;
    for (bool overlays : { false, true }) {
        canvas.setGridLinesVisible(overlays);
        canvas.setMode(Quorvane::Ui::Grid, overlays);
        for (int zoom : { 1, 4, 16 }) {
            canvas.setZoomLevel(zoom);
            const QString name = prefix.arg(zoom, 2) + (overlays ? "overlays" : "plain");
            ok = measureStill(canvas, name, overlays) && ok;
        }
    }
    canvas.setGridLinesVisible(false);
    canvas.setMode(Quorvane::Ui::Grid, false);
    for (int zoom : { 1, 4, 16 }) {
        canvas.setZoomLevel(zoom);
        ok = measureChanged(canvas, prefix.arg(zoom, 2) + "changed") && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QList<QSize> sizes = BenchTimer::sizes(argc, argv, { QSize(640, 256) }, "[WxH ...]");
    QApplication app(argc, argv);
    Palette palette;
    std::printf("Canvas repaint in 1024x768 (best of %d, %d repaints each, time per repaint)\n", Runs,
                Repeats);
    bool ok = true;
    for (const QSize& size : sizes)
        ok = measureSize(size, palette) && ok;
    return ok ? BenchTimer::goalsStatus() : 1;
}
