/*
 * Checks the image operations and the pixel geometry behind the drawing tools against small images
 * and rectangles worked out by hand. For the operations that change an image, input and
 * expectation are both written as rows of hexadecimal indices, built by fromHex and compared as
 * indexed images. The geometry tests need no image: they compare points and rectangles directly,
 * including ones with negative coordinates.
 */
#include "editors/canvas/imageops.h"
#include "editors/canvas/tools/pixelgeometry.h"

#include "editors/support/editortestsupport.h"

#include <QtTest>

namespace {

using Rows = QList<QByteArray>;

// Rows of hexadecimal pixel pairs, "00c8" being 0 then 200.
QImage fromHex(const Rows& rows, int colours = 256)
{
    // Two digits make one pixel. The first row sets the width, so there must be at least one row
    // and the others must be as long.
    const int width = int(rows.first().size() / 2);
    QImage image(width, int(rows.size()), QImage::Format_Indexed8);
    QList<QRgb> table;
    // No two entries are alike, since red equals the index; a wrong index therefore also shows as
    // a wrong colour.
    for (int i = 0; i < colours; ++i)
        table << qRgb(i, 255 - i, i / 2);
    image.setColorTable(table);
    for (int y = 0; y < rows.size(); ++y) {
        const QByteArray bytes = QByteArray::fromHex(rows[y]);
        // The cast to uchar matters from index 128 up: where char is signed, the byte c8 would
        // otherwise become a huge unsigned index instead of 200.
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, uchar(bytes[x]));
    }
    return image;
}

} // namespace

class TestImageOps : public QObject
{
    Q_OBJECT

private slots:
    void wrap_data();
    void wrap();
    void fillRect_data();
    void fillRect();
    void paste_data();
    void paste();
    void identityComparesIndices();
    void shapes_data();
    void shapes();
    void pasteTopLeft_data();
    void pasteTopLeft();
};

void TestImageOps::wrap_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<Rows>("expected");
    QTest::newRow("up: the top row goes last, indices kept")
        << int(ImageOps::Wrap::Up) << Rows { "040506", "070809", "c8c9ca" };
    QTest::newRow("down") << int(ImageOps::Wrap::Down) << Rows { "070809", "c8c9ca", "040506" };
    // Sideways wrapping works within a row: c8 leaves the left edge of c8c9ca and comes back at
    // its right, giving c9cac8.
    QTest::newRow("left") << int(ImageOps::Wrap::Left) << Rows { "c9cac8", "050604", "080907" };
    QTest::newRow("right") << int(ImageOps::Wrap::Right) << Rows { "cac8c9", "060405", "090708" };
}

void TestImageOps::wrap()
{
    QFETCH(int, direction);
    QFETCH(Rows, expected);
    QImage image = fromHex({ "c8c9ca", "040506", "070809" });
    ImageOps::wrap(image, ImageOps::Wrap(direction));
    QVERIFY(EditorTest::sameIndexedImage(image, fromHex(expected)));
}

void TestImageOps::fillRect_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<uint>("index");
    QTest::addColumn<int>("colours");
    QTest::addColumn<Rows>("expected");
    QTest::newRow("inside") << QRect(1, 0, 2, 2) << 9u << 256 << Rows { "000909", "000909", "000000" };
    // Columns -1 to 1 and rows 2 to 6 are asked for; what remains inside the 3x3 image is columns
    // 0 and 1 of row 2.
    QTest::newRow("clipped") << QRect(-1, 2, 3, 5) << 4u << 256 << Rows { "000000", "000000", "040400" };
    QTest::newRow("empty") << QRect(1, 1, 0, 2) << 4u << 256 << Rows { "000000", "000000", "000000" };
    // The table has entries 0 to 15, so filling with 20 must leave the image as it was.
    QTest::newRow("index the table lacks")
        << QRect(0, 0, 3, 3) << 20u << 16 << Rows { "000000", "000000", "000000" };
}

void TestImageOps::fillRect()
{
    QFETCH(QRect, rect);
    QFETCH(uint, index);
    QFETCH(int, colours);
    QFETCH(Rows, expected);
    QImage image = fromHex({ "000000", "000000", "000000" }, colours);
    ImageOps::fillRect(image, rect, index);
    // The expectation gets a table of the same size, so that the pixels are what can differ.
    QVERIFY(EditorTest::sameIndexedImage(image, fromHex(expected, colours)));
}

void TestImageOps::paste_data()
{
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<Rows>("expected");
    // The top-left corner may lie outside the target on any side. At (-1, -1) the source pixel (1,
    // 1), holding 04, lands on (0, 0); at (3, 2) the source pixel (0, 0), holding 01, is the one
    // that fits.
    QTest::newRow("inside") << QPoint(1, 1) << Rows { "00000000", "00010200", "00030400" };
    QTest::newRow("past the top-left: bottom-right part")
        << QPoint(-1, -1) << Rows { "04000000", "00000000", "00000000" };
    QTest::newRow("past the bottom-right") << QPoint(3, 2) << Rows { "00000000", "00000000", "00000001" };
    QTest::newRow("entirely outside") << QPoint(9, 0) << Rows { "00000000", "00000000", "00000000" };
}

void TestImageOps::paste()
{
    QFETCH(QPoint, topLeft);
    QFETCH(Rows, expected);
    QImage target = fromHex({ "00000000", "00000000", "00000000" });
    ImageOps::paste(target, fromHex({ "0102", "0304" }), topLeft);
    QVERIFY(EditorTest::sameIndexedImage(target, fromHex(expected)));
}

// Indices that show the same colour are still a change; QImage's own
// equality would call the two images equal.
void TestImageOps::identityComparesIndices()
{
    QImage a(4, 4, QImage::Format_Indexed8);
    // With 256 black entries, index 5 looks exactly like index 0.
    a.setColorTable(QList<QRgb>(256, qRgb(0, 0, 0)));
    a.fill(0);
    QImage b = a.copy();
    b.setPixel(2, 3, 5);
    QVERIFY(a == b);
    QVERIFY(!ImageOps::identical(a, b));
    QVERIFY(ImageOps::identical(a, a.copy()));
    QImage c = a.copy();
    // No pixel holds index 7, so the tables are all that differs here; that alone makes the images
    // not identical. A different size or format does too.
    c.setColor(7, qRgb(1, 2, 3));
    QVERIFY(!ImageOps::identical(a, c));
    QVERIFY(!ImageOps::identical(a, a.copy(0, 0, 4, 3)));
    QVERIFY(!ImageOps::identical(a, a.convertToFormat(QImage::Format_RGB32)));
}

void TestImageOps::shapes_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("current");
    QTest::addColumn<QRect>("span");
    QTest::addColumn<QRect>("filled");
    // Both end pixels belong to the span, so x 1 to 4 is four wide and y 2 to 3 is two high.
    // Dragging the other way gives the same rectangle.
    QTest::newRow("down right") << QPoint(1, 2) << QPoint(4, 3) << QRect(1, 2, 4, 2) << QRect(1, 2, 4, 2);
    QTest::newRow("up left") << QPoint(4, 3) << QPoint(1, 2) << QRect(1, 2, 4, 2) << QRect(1, 2, 4, 2);
    QTest::newRow("one pixel") << QPoint(3, 3) << QPoint(3, 3) << QRect(3, 3, 1, 1) << QRect(3, 3, 1, 1);
    // The span keeps its negative corner, while the filled area loses what lies left of or above
    // the origin: x -2 to 1 becomes 0 to 1.
    QTest::newRow("past the corner") << QPoint(-2, -1) << QPoint(1, 1) << QRect(-2, -1, 4, 3)
                                     << QRect(0, 0, 2, 2);
}

void TestImageOps::shapes()
{
    QFETCH(QPoint, start);
    QFETCH(QPoint, current);
    QFETCH(QRect, span);
    const QRect rect = PixelGeometry::span(start, current);
    QCOMPARE(rect, span);
    QTEST(PixelGeometry::filledArea(rect), "filled");
    const auto sides = PixelGeometry::outline(rect);
    // The sides come in the order top, bottom, left, right and end on the corner pixels inside the
    // rectangle. They follow the unclipped span, and for a single pixel the four of them start and
    // end on that same pixel.
    QCOMPARE(sides.size(), 4);
    QCOMPARE(sides[0], qMakePair(span.topLeft(), span.topRight()));
    QCOMPARE(sides[1], qMakePair(span.bottomLeft(), span.bottomRight()));
    QCOMPARE(sides[2], qMakePair(span.topLeft(), span.bottomLeft()));
    QCOMPARE(sides[3], qMakePair(span.topRight(), span.bottomRight()));
}

void TestImageOps::pasteTopLeft_data()
{
    QTest::addColumn<QPoint>("hover");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("topLeft");
    // The hover pixel is the centre of the pasted image, with half the size rounded down: 10 - 5 /
    // 2 is 8 and 10 - 3 / 2 is 9. An even size has no middle pixel, so 2x2 at (4, 6) starts at (3,
    // 5).
    QTest::newRow("5x3 at (10, 10)") << QPoint(10, 10) << QSize(5, 3) << QPoint(8, 9);
    QTest::newRow("16x16 at the origin") << QPoint(0, 0) << QSize(16, 16) << QPoint(-8, -8);
    QTest::newRow("1x1") << QPoint(4, 6) << QSize(1, 1) << QPoint(4, 6);
    QTest::newRow("2x2") << QPoint(4, 6) << QSize(2, 2) << QPoint(3, 5);
}

void TestImageOps::pasteTopLeft()
{
    QFETCH(QPoint, hover);
    QFETCH(QSize, size);
    QTEST(PixelGeometry::pasteTopLeft(hover, size), "topLeft");
}

QTEST_MAIN(TestImageOps)
#include "tst_imageops.moc"
