/*
 * Covers the drawing model of a layer: an indexed image with its colour table, an ink and a paper
 * index, and the operations that change them. Shape tests draw with an ink that a blank layer does
 * not hold, collect the pixels that have it and compare them with a sorted list of expected
 * points. Flood fill is instead held against referenceFill, a slower implementation run on a copy
 * of the same image. Remapping and rotation are checked by pixel values worked out by hand.
 */
#include "editors/canvas/layer2image.h"

#include "editors/support/editortestsupport.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

namespace {

using Points = QList<QPoint>;

// The pixels holding index, row by row.
Points pixelsOf(const QImage& image, int index)
{
    Points points;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelIndex(x, y) == index)
                points << QPoint(x, y);
    return points;
}

// Puts expected points into the row-by-row order pixelsOf produces and drops repeats, so the data
// rows may list points in drawing order and more than once.
Points sorted(Points points)
{
    std::sort(points.begin(), points.end(), [](const QPoint& a, const QPoint& b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    // std::unique removes neighbouring repeats and nothing else, so it relies on the sort above.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

// The fill as first described: a stack of points, four neighbours in order,
// a pixel set again whenever it is taken. Slow, obviously right.
void referenceFill(QImage& image, QPoint start, uint index)
{
    if (!image.rect().contains(start))
        return;
    const uint target = uint(image.pixelIndex(start));
    // Without this return a filled pixel would still match target, so its neighbours would push it
    // again and the loop would never end.
    if (target == index)
        return;
    QList<QPoint> stack { start };
    while (!stack.isEmpty()) {
        // A pixel can be on the stack several times, because it is pushed before it is recoloured.
        // Setting it again does no harm, and its neighbours that already changed no longer match.
        const QPoint p = stack.takeLast();
        image.setPixel(p, index);
        for (const QPoint& n : { QPoint(p.x() + 1, p.y()), QPoint(p.x() - 1, p.y()), QPoint(p.x(), p.y() + 1),
                                 QPoint(p.x(), p.y() - 1) })
            if (image.rect().contains(n) && uint(image.pixelIndex(n)) == target)
                stack.append(n);
    }
}

// One character is one pixel, and its digit is the index, so these images can hold indices 0 to 9.
// The first row sets the width for the others.
QImage fromRows(const QList<QByteArray>& rows)
{
    QImage image(int(rows.first().size()), int(rows.size()), QImage::Format_Indexed8);
    image.setColorTable(Layer2Image::defaultColourTable());
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            image.setPixel(x, y, uint(rows[y][x] - '0'));
    return image;
}

} // namespace

class TestLayer2Image : public QObject
{
    Q_OBJECT

private slots:
    void newLayerIsBlankWithBlackAndWhite();
    void paletteReplacesTheColourTableOnly();
    void remap_data();
    void remap();
    void line_data();
    void line();
    void ellipse_data();
    void ellipse();
    void fillMatchesTheStackFill_data();
    void fillMatchesTheStackFill();
    void fillRefusals_data();
    void fillRefusals();
    void rotate();
};

void TestLayer2Image::newLayerIsBlankWithBlackAndWhite()
{
    QObject owner;
    Layer2Image layer(QSize(5, 3), &owner);
    QCOMPARE(layer.image().size(), QSize(5, 3));
    QCOMPARE(layer.image().format(), QImage::Format_Indexed8);
    QCOMPARE(pixelsOf(layer.image(), 0).size(), 15);
    QCOMPARE(layer.ink(), 1);
    QCOMPARE(layer.paper(), 0);
    QVERIFY(!layer.palette());
    const QList<QRgb> table = layer.image().colorTable();
    QCOMPARE(table.size(), 256);
    QCOMPARE(table[0], qRgba(0, 0, 0, 255));
    QCOMPARE(table[1], qRgba(255, 255, 255, 255));
    // Entries from 2 on are zero, which is fully transparent, unlike the opaque black of entry 0.
    QVERIFY(std::all_of(table.begin() + 2, table.end(), [](QRgb c) { return c == 0; }));
}

void TestLayer2Image::paletteReplacesTheColourTableOnly()
{
    auto palette = EditorTest::distinctPalette();
    // Marks an entry as transparent to show below that the layer's table still has it opaque.
    palette->setTransparencyIndex(3);
    Layer2Image layer(QSize(4, 4), nullptr);
    // Plotted before the palette arrives: index 7 must stay in the pixel and merely be shown in
    // another colour.
    layer.plot(1, 1, 7);
    layer.setPalette(palette.get());
    QCOMPARE(layer.image().colorTable(), palette->colourTable());
    QCOMPARE(qAlpha(layer.image().color(3)), 255);
    QCOMPARE(layer.image().pixelIndex(1, 1), 7);
    QCOMPARE(layer.palette().data(), palette.get());
}

void TestLayer2Image::remap_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("pixel");
    QTest::addColumn<int>("ink");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("expectedPixel");
    QTest::addColumn<int>("expectedInk");
    QTest::addColumn<int>("expectedPaper");
    // A remap keeps the low nibble and replaces the high one by (offset - 1) * 16. For offset 3
    // that is 0x20, so pixel 0x47 becomes 0x27, ink 1 becomes 0x21 and paper 0 becomes 0x20.
    QTest::newRow("bank 3") << 3 << 0x47 << 1 << 0 << 0x27 << 0x21 << 0x20;
    QTest::newRow("bank 1 clears the high nibble") << 1 << 0x47 << 0xF3 << 0x5A << 0x07 << 0x03 << 0x0A;
    // Offset 0 gives -16, whose bits under the mask 0xF0 are 0xF0, the same bank as offset 16
    // gives.
    QTest::newRow("offset 0 is the sixteenth bank") << 0 << 0x47 << 1 << 0 << 0xF7 << 0xF1 << 0xF0;
    QTest::newRow("bank 16") << 16 << 0x05 << 0x1E << 0x22 << 0xF5 << 0xFE << 0xF2;
}

void TestLayer2Image::remap()
{
    QFETCH(int, offset);
    QFETCH(int, pixel);
    Layer2Image layer(QSize(3, 2), nullptr);
    layer.image().fill(uint(pixel));
    // One of the six pixels gets a different low nibble, which has to survive the remap by itself;
    // the other five are counted below.
    layer.plot(2, 1, 0x1C);
    QFETCH(int, ink);
    QFETCH(int, paper);
    layer.setInk(ink);
    layer.setPaper(paper);
    layer.remap(offset);
    QFETCH(int, expectedPixel);
    QCOMPARE(pixelsOf(layer.image(), expectedPixel).size(), 5);
    QCOMPARE(layer.image().pixelIndex(2, 1), (0x0C | (((offset - 1) * 16) & 0xF0)));
    QTEST(layer.ink(), "expectedInk");
    QTEST(layer.paper(), "expectedPaper");
}

void TestLayer2Image::line_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<Points>("expected");
    // Halfway points stay on the earlier row: at x 1 the exact y is 0.5 and row 0 is drawn, at x 3
    // it is 1.5 and row 1 is drawn. The reversed line expects these same pixels, so the result
    // must not depend on which end comes first.
    const Points shallow { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 }, { 4, 2 } };
    QTest::newRow("shallow") << QPoint(0, 0) << QPoint(4, 2) << shallow;
    QTest::newRow("shallow reversed") << QPoint(4, 2) << QPoint(0, 0) << shallow;
    // Here y grows faster than x, so there is one pixel for every row: the exact x is 1, 1.33,
    // 1.67 and 2, drawn as 1, 1, 2 and 2.
    QTest::newRow("steep") << QPoint(1, 0) << QPoint(2, 3)
                           << Points { { 1, 0 }, { 1, 1 }, { 2, 2 }, { 2, 3 } };
    QTest::newRow("diagonal tie is not steep")
        << QPoint(0, 3) << QPoint(3, 0) << Points { { 3, 0 }, { 2, 1 }, { 1, 2 }, { 0, 3 } };
    QTest::newRow("one pixel") << QPoint(2, 2) << QPoint(2, 2) << Points { { 2, 2 } };
    // The part with negative x is dropped without moving the rest of the line.
    QTest::newRow("partly outside") << QPoint(-2, 1) << QPoint(1, 1) << Points { { 0, 1 }, { 1, 1 } };
}

void TestLayer2Image::line()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(Points, expected);
    Layer2Image layer(QSize(6, 6), nullptr);
    layer.setInk(9);
    layer.drawLine(from.x(), from.y(), to.x(), to.y());
    QCOMPARE(pixelsOf(layer.image(), 9), sorted(expected));
}

void TestLayer2Image::ellipse_data()
{
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<Points>("expected");
    // Three pixels in the middle of each side of a 5x5 square, twelve in total, with the corners
    // left out.
    Points circle;
    for (int i = 1; i <= 3; ++i)
        circle << QPoint(i, 0) << QPoint(i, 4) << QPoint(0, i) << QPoint(4, i);
    // A QRect made from two points includes both, so (0, 0) to (4, 4) is five pixels wide and
    // high.
    QTest::newRow("5x5 circle, no corners") << QRect(QPoint(0, 0), QPoint(4, 4)) << circle;
    Points column, columns;
    for (int y = 0; y <= 5; ++y) {
        column << QPoint(0, y);
        columns << QPoint(0, y) << QPoint(1, y);
    }
    QTest::newRow("one column reaches both ends") << QRect(QPoint(0, 0), QPoint(0, 5)) << column;
    QTest::newRow("two columns reach both ends") << QRect(QPoint(0, 0), QPoint(1, 5)) << columns;
    QTest::newRow("one pixel") << QRect(QPoint(3, 3), QPoint(3, 3)) << Points { { 3, 3 } };
    // The bounds are the same circle moved by (-2, -2), so the points with x and y of at least 2
    // stay visible: (0, 2), (1, 2), (2, 0) and (2, 1) after the shift.
    Points clipped;
    for (const QPoint& p : circle)
        if (p.x() >= 2 && p.y() >= 2)
            clipped << p - QPoint(2, 2);
    QTest::newRow("partly outside draws what shows") << QRect(QPoint(-2, -2), QPoint(2, 2)) << clipped;
}

void TestLayer2Image::ellipse()
{
    QFETCH(QRect, bounds);
    QFETCH(Points, expected);
    Layer2Image layer(QSize(7, 7), nullptr);
    layer.setInk(5);
    layer.drawEllipse(bounds);
    QCOMPARE(pixelsOf(layer.image(), 5), sorted(expected));
}

void TestLayer2Image::fillMatchesTheStackFill_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<uint>("index");
    // The fill spreads sideways, up and down but not diagonally. From (0, 0) it reaches (1, 0) and
    // (0, 1) and stops at the slanted wall.
    QTest::newRow("diagonal gap stops the fill")
        << fromRows({ "0010", "0100", "1000", "0000" }) << QPoint(0, 0) << 2u;
    QTest::newRow("ring keeps its inside")
        << fromRows({ "11111", "10001", "10101", "10001", "11111" }) << QPoint(1, 1) << 3u;
    // The start pixel is a wall here, and the new index 0 is already in use next to it. The 16
    // border pixels change, while the lone 1 in the centre is not connected and stays.
    QTest::newRow("fill the walls") << fromRows({ "11111", "10001", "10101", "10001", "11111" })
                                    << QPoint(0, 0) << 0u;
    // A fixed seed, so a failing noise image comes back on the next run.
    QRandomGenerator random(11);
    for (int n = 0; n < 6; ++n) {
        QImage noise(23, 17, QImage::Format_Indexed8);
        noise.setColorTable(Layer2Image::defaultColourTable());
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, random.bounded(n % 2 ? 2 : 3));
        // Odd n uses indices 0 and 1 and fills with 3, which is new to the image. Even n uses 0 to
        // 2 and fills with 2, so the fill also meets pixels that already have its index.
        const QPoint start(random.bounded(23), random.bounded(17));
        QTest::addRow("noise %d", n) << noise << start << uint(2 + n % 2);
    }
    // Few walls: long runs that start, end and meet walls at every place
    // within the eight-byte steps the fill reads rows in.
    for (const int width : { 7, 8, 9, 31, 64, 77 }) {
        QImage sparse(width, 13, QImage::Format_Indexed8);
        sparse.setColorTable(Layer2Image::defaultColourTable());
        for (int y = 0; y < sparse.height(); ++y)
            for (int x = 0; x < sparse.width(); ++x)
                sparse.setPixel(x, y, random.bounded(9) == 0 ? 1u : 0u);
        const QPoint start(random.bounded(width), random.bounded(13));
        // The start holds 0 or 1, so the new index is 2 or 3 and never occurs in the image
        // beforehand.
        QTest::addRow("sparse walls, %d wide", width) << sparse << start << uint(sparse.pixelIndex(start) + 2);
    }
}

void TestLayer2Image::fillMatchesTheStackFill()
{
    QFETCH(QImage, image);
    QFETCH(QPoint, start);
    QFETCH(uint, index);
    // The reference works on its own copy, so the layer starts from the untouched image.
    QImage expected = image.copy();
    referenceFill(expected, start, index);
    Layer2Image layer(image);
    layer.floodFill(start, index);
    QVERIFY(EditorTest::sameIndexedImage(layer.image(), expected));
}

void TestLayer2Image::fillRefusals_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<uint>("index");
    QTest::addColumn<int>("colours");
    QTest::newRow("index already there") << QPoint(1, 1) << 1u << 256;
    QTest::newRow("start outside") << QPoint(-1, 2) << 4u << 256;
    // The image is four wide, so x 4 is the first column outside.
    QTest::newRow("start past the end") << QPoint(4, 0) << 4u << 256;
    QTest::newRow("index the colour table lacks") << QPoint(1, 1) << 20u << 16;
    // Index 256 does not fit the single byte of an indexed pixel, whatever the table holds.
    QTest::newRow("index past any table") << QPoint(1, 1) << 256u << 256;
}

void TestLayer2Image::fillRefusals()
{
    QFETCH(QPoint, start);
    QFETCH(uint, index);
    QFETCH(int, colours);
    QImage image = fromRows({ "0000", "0110", "0000" });
    image.setColorCount(colours);
    Layer2Image layer(image);
    layer.floodFill(start, index);
    QVERIFY(EditorTest::sameIndexedImage(layer.image(), image));
}

void TestLayer2Image::rotate()
{
    QImage square = fromRows({ "12", "34" });
    Layer2Image layer(square);
    layer.rotateClockwise();
    QVERIFY(EditorTest::sameIndexedImage(layer.image(), fromRows({ "31", "42" })));

    QImage tile = fromRows(
        { "12300000", "00000004", "00500000", "00000000", "00000060", "00000000", "70000000", "00000089" });
    Layer2Image turning(tile);
    turning.rotateClockwise();
    // A clockwise turn moves (x, y) to (7 - y, x) in this 8x8 tile. The digits sit unevenly, so a
    // mirrored or wrongly directed turn cannot pass for the right one.
    QCOMPARE(turning.image().pixelIndex(7, 0), 1); // top-left goes to the top-right corner
    // Three more turns make four in total, which must restore the tile.
    for (int i = 0; i < 3; ++i)
        turning.rotateClockwise();
    QVERIFY(EditorTest::sameIndexedImage(turning.image(), tile));
}

QTEST_MAIN(TestLayer2Image)
#include "tst_layer2image.moc"
