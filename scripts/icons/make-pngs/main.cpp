// Draws the program's PNG resources from its SVG line icons:
//   make-pngs <resources folder>
// reads <folder>/icons/*.svg and writes <folder>/images/*.png. The output is
// fully determined by the icons, so running it again gives the same images.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

QString iconFolder;

QByteArray readIcon(QString const& name)
{
    QFile file(iconFolder + QLatin1Char('/') + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "Cannot read %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
    return file.readAll();
}

// Renders a line icon into target (the icon's 24x24 view box stretched onto
// it) in one colour with the given stroke width in view-box units.
void drawIcon(QPainter& painter, QByteArray svg, QRectF const& target, QColor const& colour,
              double strokeWidth)
{
    svg.replace("currentColor", colour.name().toLatin1());
    svg.replace("stroke-width=\"2\"", QStringLiteral("stroke-width=\"%1\"").arg(strokeWidth).toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "Invalid icon\n");
        std::exit(1);
    }
    renderer.render(&painter, target);
}

// A 32x32 cursor: the icon in black with a white rim, placed so that the point
// tip of the icon's 24x24 view box lands exactly on the hot spot.
QImage cursor(QString const& name, double scale, QPointF const& tip, QPointF const& hotSpot)
{
    QByteArray const svg = readIcon(name);
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF const target(hotSpot - tip * scale, QSizeF(24, 24) * scale);
    // Strokes of 2 device pixels with a rim of 1.25 pixels on each side.
    drawIcon(painter, svg, target, Qt::white, 4.5 / scale);
    drawIcon(painter, svg, target, Qt::black, 2.0 / scale);
    return image;
}

// The program's emblem: a dark rounded square crossed at its lower right by
// the four rainbow stripes of the machine, with a white pencil over a few
// coloured pixels.
void drawEmblem(QPainter& painter, QRectF const& rect)
{
    double const w = rect.width();
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, w, w), w * 0.19, w * 0.19);
    QLinearGradient background(0, 0, 0, w);
    background.setColorAt(0, QColor(0x2a, 0x2f, 0x5a));
    background.setColorAt(1, QColor(0x12, 0x15, 0x28));
    painter.fillPath(shape, background);

    painter.setClipPath(shape);
    QColor const stripes[] = { QColor(0xe0, 0x20, 0x20), QColor(0xf0, 0xd0, 0x00), QColor(0x20, 0xc0, 0x20),
                               QColor(0x20, 0xc0, 0xe0) };
    double const stripe = w * 0.1;
    for (int i = 0; i < 4; ++i) {
        // The band where x + y lies between a and b.
        double const a = w * 1.38 + i * stripe;
        double const b = a + stripe;
        QPolygonF band;
        band << QPointF(a - 2 * w, 2 * w) << QPointF(a + 2 * w, -2 * w) << QPointF(b + 2 * w, -2 * w)
             << QPointF(b - 2 * w, 2 * w);
        painter.setPen(Qt::NoPen);
        painter.setBrush(stripes[i]);
        painter.drawPolygon(band);
    }
    painter.setClipping(false);

    // Three pixels just drawn, under the pencil's point.
    double const pixel = w * 0.09;
    QPointF const origin(w * 0.16, w * 0.66);
    painter.fillRect(QRectF(origin, QSizeF(pixel, pixel)), stripes[3]);
    painter.fillRect(QRectF(origin + QPointF(pixel, 0), QSizeF(pixel, pixel)), stripes[2]);
    painter.fillRect(QRectF(origin + QPointF(pixel, -pixel), QSizeF(pixel, pixel)), stripes[1]);

    QRectF const icon(w * 0.2, w * 0.08, w * 0.66, w * 0.66);
    drawIcon(painter, readIcon(QStringLiteral("Paint")), icon, Qt::white, 1.75);
    painter.restore();
}

// The letters of the program's name in a 5x7 pixel font.
QStringList glyph(QChar letter)
{
    switch (letter.unicode()) {
    case 'Q':
        return { ".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#" };
    case 'U':
        return { "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###." };
    case 'O':
        return { ".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###." };
    case 'R':
        return { "####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#" };
    case 'V':
        return { "#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.." };
    case 'A':
        return { ".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#" };
    case 'N':
        return { "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#" };
    case 'E':
        return { "#####", "#....", "#....", "####.", "#....", "#....", "#####" };
    default:
        return {};
    }
}

void drawPixelText(QPainter& painter, QString const& text, QPointF const& origin, double pixel,
                   QColor const& colour)
{
    double x = origin.x();
    for (QChar const letter : text) {
        QStringList const rows = glyph(letter);
        for (int row = 0; row < rows.size(); ++row) {
            for (int column = 0; column < rows[row].size(); ++column) {
                if (rows[row][column] == QLatin1Char('#')) {
                    painter.fillRect(QRectF(x + column * pixel, origin.y() + row * pixel, pixel, pixel),
                                     colour);
                }
            }
        }
        x += 6 * pixel;
    }
}

QImage applicationIcon()
{
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawEmblem(painter, QRectF(8, 8, 240, 240));
    return image;
}

QImage logo()
{
    QImage image(384, 112, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, 384, 112), 20, 20);
    painter.fillPath(shape, QColor(0x12, 0x15, 0x28));
    drawEmblem(painter, QRectF(8, 8, 96, 96));
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawPixelText(painter, QStringLiteral("QUORVANE"), QPointF(124, 28), 5, Qt::white);
    QColor const stripes[] = { QColor(0xe0, 0x20, 0x20), QColor(0xf0, 0xd0, 0x00), QColor(0x20, 0xc0, 0x20),
                               QColor(0x20, 0xc0, 0xe0) };
    for (int i = 0; i < 4; ++i) {
        painter.fillRect(QRectF(124 + i * 60, 76, 55, 6), stripes[i]);
    }
    return image;
}

void save(QImage const& image, QString const& file)
{
    if (!image.save(file, "PNG")) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(file));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-pngs <resources folder>\n");
        return 2;
    }
    QDir const resources(QString::fromLocal8Bit(argv[1]));
    iconFolder = resources.filePath(QStringLiteral("icons"));
    QString const images = resources.filePath(QStringLiteral("images"));
    if (!QDir().mkpath(images)) {
        std::fprintf(stderr, "Cannot create %s\n", qPrintable(images));
        return 1;
    }

    // The paint bucket's drop (view box 20, 22) is where the fill pours.
    save(cursor(QStringLiteral("Fill"), 1.0, QPointF(20, 22), QPointF(29, 26)), images + "/FillCursor.png");
    // The pipette's point (view box 2, 22) is where the colour is picked.
    save(cursor(QStringLiteral("Picker"), 1.25, QPointF(2, 22), QPointF(5, 28)),
         images + "/PickerCursor.png");
    save(applicationIcon(), images + "/Application.png");
    save(logo(), images + "/Logo.png");
    return 0;
}
