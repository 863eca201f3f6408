/*
 * Checks the CanvasGeometry calculations with plain numbers, without putting a widget on screen.
 * Views are built in two stages: viewOf() fills in the image, zoom, pixel shape and scroll, and
 * laidOut() then adds the area and clamped scroll that layout() computes. Hit testing and
 * selection take positions relative to that area, so the tests set it before calling them. Most
 * tests compare against a table of worked rows, while one sweeps many combinations and checks
 * rules that must hold for each.
 */
#include "editors/canvas/canvasgeometry.h"

#include <QtTest>

using CanvasGeometry::View;

namespace {

// Leaves the area at its default, so the view is ready for layout() but not yet for pixelAt(). A
// tall pixel is twice as high as it is wide: zoom 16 gives cells of 16 by 32 points.
View viewOf(QSize image, int zoom, bool tall, QPoint scroll = QPoint())
{
    View view;
    view.image = image;
    view.zoom = zoom;
    view.pixelHeight = tall ? 2 * zoom : zoom;
    view.scroll = scroll;
    return view;
}

// Passes a view through layout() and copies the area and scroll back, which makes it usable for
// hit testing. A scroll beyond the end comes back as the furthest one allowed.
View laidOut(QSize widget, View view)
{
    const CanvasGeometry::Layout layout = CanvasGeometry::layout(widget, view);
    view.area = layout.area;
    view.scroll = layout.scroll;
    return view;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the table
// for its namesake. The two names must change together, or the QFETCH lines find no columns.
class TestCanvasGeometry : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void everyPixelIsReachable();
    void pixelAt_data();
    void pixelAt();
    void selection_data();
    void selection();
    void zoomSteps_data();
    void zoomSteps();
};

void TestCanvasGeometry::layout_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("tall");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("expectedScroll");
    // Both range columns hold the image's size in pixels minus the whole cells that fit in the
    // widget. A positive value is the furthest scroll; zero or less means the image fits and the
    // scroll must be 0.
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    // 300 / 16 gives 18 whole cells, so the range is 8 - 18 = -10. The image takes 8 * 16 = 128
    // points, and (300 - 128) / 2 = 86 centres it.
    QTest::newRow("tile fits, centred") << QSize(8, 8) << QSize(300, 300) << 16 << false << QPoint(3, 4)
                                        << QRect(86, 86, 128, 128) << QPoint(0, 0) << -10 << -10;
    // The area holds whole cells only: 600 / 16 is 37 columns or 592 points, and the 8 points left
    // over are split into a margin of 4. The range is 256 - 37 = 219.
    QTest::newRow("screen overflows both")
        << QSize(256, 192) << QSize(600, 400) << 16 << false << QPoint(7, 9) << QRect(4, 0, 592, 400)
        << QPoint(7, 9) << 219 << 167;
    // The axes are independent. 300 columns fit, so the x scroll drops to 0, while only 500 / 3 =
    // 166 rows fit and y is cut from 40 to 192 - 166 = 26.
    QTest::newRow("wide fits, tall overflows")
        << QSize(256, 192) << QSize(900, 500) << 3 << false << QPoint(5, 40) << QRect(66, 1, 768, 498)
        << QPoint(0, 26) << -44 << 26;
    // Rows are 40 points high here, so 256 / 40 shows 6 of the 8 and the scroll of 9 is cut to 2.
    // At 20 points wide, 12 columns would fit.
    QTest::newRow("hi-res tile overflows in rows only")
        << QSize(8, 8) << QSize(256, 256) << 20 << true << QPoint(0, 9) << QRect(48, 8, 160, 240)
        << QPoint(0, 2) << -4 << 2;
    QTest::newRow("hi-res tile fits") << QSize(8, 8) << QSize(300, 300) << 16 << true << QPoint()
                                      << QRect(86, 22, 128, 256) << QPoint(0, 0) << -10 << -1;
    QTest::newRow("exact fit") << QSize(16, 16) << QSize(256, 256) << 16 << false << QPoint(1, 1)
                               << QRect(0, 0, 256, 256) << QPoint(0, 0) << 0 << 0;
    QTest::newRow("640 wide at zoom 1") << QSize(640, 256) << QSize(1024, 768) << 1 << false << QPoint()
                                        << QRect(192, 256, 640, 256) << QPoint(0, 0) << -384 << -512;
    // Just one cell of 64 fits in 100 points, so the last valid offset is 16 - 1 = 15. The 20 is
    // cut to that, and the 3 is kept.
    QTest::newRow("zoom 64 clamps the offset")
        << QSize(16, 16) << QSize(100, 100) << 64 << false << QPoint(20, 3) << QRect(18, 18, 64, 64)
        << QPoint(15, 3) << 15 << 15;
}

void TestCanvasGeometry::layout()
{
    QFETCH(QSize, image);
    QFETCH(QSize, widget);
    QFETCH(int, zoom);
    QFETCH(bool, tall);
    QFETCH(QPoint, scroll);
    const CanvasGeometry::Layout result = CanvasGeometry::layout(widget, viewOf(image, zoom, tall, scroll));
    QTEST(result.area, "area");
    QTEST(result.scroll, "expectedScroll");
    QTEST(result.horizontal, "horizontal");
    QTEST(result.vertical, "vertical");
}

// At either end of the scroll range the first and the last row and column are
// on screen, the area stays inside the widget, and the emitted range is the
// clamp's range, for every image, widget, zoom and pixel shape.
void TestCanvasGeometry::everyPixelIsReachable()
{
    const QList<QSize> images { { 8, 8 }, { 16, 16 }, { 128, 96 }, { 256, 192 }, { 320, 256 }, { 640, 256 } };
    const QList<QSize> widgets { { 100, 80 },  { 256, 256 },  { 300, 300 },
                                 { 900, 500 }, { 1024, 768 }, { 37, 53 } };
    for (const QSize& image : images) {
        for (const QSize& widget : widgets) {
            for (int zoom : { 1, 2, 3, 5, 14, 16, 20, 64 }) {
                for (bool tall : { false, true }) {
                    const QByteArray what = QStringLiteral("%1x%2 in %3x%4 zoom %5%6")
                                                .arg(image.width())
                                                .arg(image.height())
                                                .arg(widget.width())
                                                .arg(widget.height())
                                                .arg(zoom)
                                                .arg(tall ? " tall" : "")
                                                .toLatin1();
                    // The scroll is far beyond any of these images, so laidOut() leaves the view
                    // at the end of its range.
                    View view = laidOut(widget, viewOf(image, zoom, tall, QPoint(100000, 100000)));
                    const CanvasGeometry::Layout layout = CanvasGeometry::layout(widget, view);
                    QVERIFY2(QRect(QPoint(0, 0), widget).contains(view.area) || view.area.isEmpty(), what);
                    const QPoint most = CanvasGeometry::maximumScroll(view);
                    // layout() may report a negative range where maximumScroll() reports 0, so the
                    // two need to be equal only when there is something to scroll.
                    QVERIFY2(layout.horizontal == most.x() || (layout.horizontal < 1 && most.x() == 0), what);
                    QVERIFY2(layout.vertical == most.y() || (layout.vertical < 1 && most.y() == 0), what);
                    // A cell can be larger than the widget, as with zoom 64 in a widget 37 points
                    // wide. No whole cell fits then, and the corner checks below have no points to
                    // test.
                    if (view.area.isEmpty())
                        continue;
                    QCOMPARE(view.scroll, QPoint(qMax(0, most.x()), qMax(0, most.y())));
                    // QRect's bottomRight() is the last point inside the rectangle, so it must hit
                    // the last pixel and not the one after it.
                    QVERIFY2(CanvasGeometry::pixelAt(view.area.bottomRight(), view)
                                 == QPoint(image.width() - 1, image.height() - 1),
                             what);
                    // A negative scroll has to clamp to 0, which brings the first pixel back to
                    // the top left corner.
                    view.scroll = CanvasGeometry::clampScroll(QPoint(-5, -5), view);
                    QVERIFY2(CanvasGeometry::pixelAt(view.area.topLeft(), view) == QPoint(0, 0), what);
                }
            }
        }
    }
}

void TestCanvasGeometry::pixelAt_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("tall");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("pixel");
    const QRect area(10, 10, 320, 320);
    // With the area starting at x = 10, x = 25 is 15 points in and still in the first cell, which
    // shows column 3 because of the scroll. The next row is 16 points in and moves on to column 4.
    QTest::newRow("last point of the first column")
        << 16 << false << area << QPoint(3, 0) << QPoint(25, 10) << QPoint(3, 0);
    QTest::newRow("first point of the second")
        << 16 << false << area << QPoint(3, 0) << QPoint(26, 10) << QPoint(4, 0);
    // A point before the area counts as the first visible column, not as a negative one.
    QTest::newRow("left of the area") << 16 << false << area << QPoint(3, 0) << QPoint(5, 10) << QPoint(3, 0);
    // Rows are 32 points high from y = 22: y = 42 is 20 points in, so row 0, and y = 54 is exactly
    // 32 in, so row 1.
    QTest::newRow("tall row 0") << 16 << true << QRect(86, 22, 128, 256) << QPoint() << QPoint(90, 42)
                                << QPoint(0, 0);
    QTest::newRow("tall row 1") << 16 << true << QRect(86, 22, 128, 256) << QPoint() << QPoint(90, 54)
                                << QPoint(0, 1);
    QTest::newRow("zoom 1 scrolled") << 1 << false << QRect(0, 0, 100, 100) << QPoint(40, 7) << QPoint(99, 0)
                                     << QPoint(139, 7);
}

void TestCanvasGeometry::pixelAt()
{
    QFETCH(int, zoom);
    QFETCH(bool, tall);
    QFETCH(QRect, area);
    QFETCH(QPoint, scroll);
    QFETCH(QPoint, point);
    View view = viewOf(QSize(256, 192), zoom, tall, scroll);
    view.area = area;
    QTEST(CanvasGeometry::pixelAt(point, view), "pixel");
}

void TestCanvasGeometry::selection_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("tall");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("band");
    QTest::addColumn<QRect>("selected");
    // Both corners snap down to the start of their cell: 20 to 16, 60 to 48 and 40 to 32. The cell
    // under the far corner is left out, so columns 1 and 2 and row 1 are selected.
    QTest::newRow("cells up to the one under the pointer")
        << 16 << false << QPoint() << QPoint(20, 20) << QPoint(60, 40)
        << QRect(QPoint(16, 16), QPoint(48, 32)) << QRect(1, 1, 2, 1);
    QTest::newRow("dragged backwards") << 16 << false << QPoint() << QPoint(60, 40) << QPoint(20, 20)
                                       << QRect(QPoint(16, 16), QPoint(48, 32)) << QRect(1, 1, 2, 1);
    // Both corners snap to the same point, and a band of one point holds no whole cell of 2
    // points.
    QTest::newRow("within one cell selects nothing") << 2 << false << QPoint() << QPoint(4, 4) << QPoint(5, 5)
                                                     << QRect(QPoint(4, 4), QPoint(4, 4)) << QRect();
    // At zoom 1 each point is a cell, and the band's corners are inclusive, so 20 to 22 selects
    // three columns.
    QTest::newRow("zoom 1 includes the last") << 1 << false << QPoint() << QPoint(20, 20) << QPoint(22, 21)
                                              << QRect(QPoint(20, 20), QPoint(22, 21)) << QRect(20, 20, 3, 2);
    // The lower corner stops at 399, the last point of the area, rather than at a cell start. Its
    // 400 points hold 25 whole rows, so the bottom row can be selected.
    QTest::newRow("kept inside the area") << 16 << false << QPoint() << QPoint(-30, -30) << QPoint(40, 5000)
                                          << QRect(QPoint(0, 0), QPoint(32, 399)) << QRect(0, 0, 2, 25);
    QTest::newRow("scrolled") << 16 << false << QPoint(5, 2) << QPoint(0, 0) << QPoint(33, 17)
                              << QRect(QPoint(0, 0), QPoint(32, 16)) << QRect(5, 2, 2, 1);
    QTest::newRow("tall rows") << 16 << true << QPoint() << QPoint(0, 0) << QPoint(17, 70)
                               << QRect(QPoint(0, 0), QPoint(16, 64)) << QRect(0, 0, 1, 2);
}

void TestCanvasGeometry::selection()
{
    QFETCH(int, zoom);
    QFETCH(bool, tall);
    QFETCH(QPoint, scroll);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    View view = viewOf(QSize(256, 192), zoom, tall, scroll);
    view.area = QRect(0, 0, 592, 400);
    // The band is in widget points and the selection in image pixels. The scroll is added only in
    // the second: the "scrolled" row has a band from 0 but selects from column 5.
    const QRect band = CanvasGeometry::bandRect(from, to, view);
    QTEST(band, "band");
    QTEST(CanvasGeometry::selectedRect(band, view), "selected");
}

void TestCanvasGeometry::zoomSteps_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    // A step is 2 and the result stays within 1 to 64, so 2 goes down to 1 and 63 goes up to 64.
    // Steps are therefore not always reversible: 1 goes up to 3.
    QTest::newRow("start") << 16 << 18 << 14;
    QTest::newRow("bottom") << 2 << 4 << 1;
    QTest::newRow("floor") << 1 << 3 << 1;
    QTest::newRow("near the top") << 63 << 64 << 61;
    QTest::newRow("top") << 64 << 64 << 62;
}

void TestCanvasGeometry::zoomSteps()
{
    QFETCH(int, zoom);
    QTEST(CanvasGeometry::zoomedIn(zoom), "in");
    QTEST(CanvasGeometry::zoomedOut(zoom), "out");
}

QTEST_MAIN(TestCanvasGeometry)
#include "tst_canvasgeometry.moc"
