/*
 * Tests a canvas together with its two scroll bars, which have to agree in both directions.
 * Zooming makes the canvas announce its scroll ranges, and the bars take them over or hide. Moving
 * a bar changes the canvas offset, while the wheel and keys change the offset and must move the
 * bars. Where the visible result matters, the tests grab the widget and compare a colour with that
 * of the expected image pixel.
 */
#include "editors/canvas/scrollcanvas.h"

#include "editors/support/editortestsupport.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Shows a view of 300 by 300 with a numbered picture. The palette is declared before the view and
// is therefore destroyed after it, so the pointer given to the canvas stays valid for the view's
// whole life.
struct Fixture
{
    std::unique_ptr<Palette> palette = EditorTest::distinctPalette();
    ScrollCanvas view { QSize(16, 16) };
    Canvas* canvas = view.canvas();

    explicit Fixture(QSize image = QSize(16, 16))
    {
        // Pixel (x, y) holds x + 16 * y: every pixel of a 16x16 sprite differs.
        QImage picture(image, QImage::Format_Indexed8);
        picture.setColorTable(palette->colourTable());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                picture.setPixel(x, y, uint((x + 16 * y) % 256));
        canvas->setImage(picture);
        canvas->setPalette(palette.get());
        view.resize(300, 300);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qFatal("not exposed");
    }

    // The index shown in the top-left and bottom-right visible pixels.
    QRgb shownAt(QPoint widgetPoint) const { return canvas->grab().toImage().pixel(widgetPoint); }
    // The colour the picture has at image pixel (x, y), for comparison with what shownAt reads at
    // a widget point. Pixel (0, 3) is entry 48.
    QRgb colour(int x, int y) const { return palette->colourTable().at((x + 16 * y) % 256); }
};

} // namespace

class TestScrollCanvas : public QObject
{
    Q_OBJECT

private slots:
    void barsHiddenWhileTheImageFits();
    void barsTakeTheCanvasRanges();
    void barsMoveTheCrossedOffsets();
    void bothEndsOfTheBarsShowTheEdges_data();
    void bothEndsOfTheBarsShowTheEdges();
    void wheelAndKeysMoveTheHandles();
};

void TestScrollCanvas::barsHiddenWhileTheImageFits()
{
    Fixture f;
    QVERIFY(!f.view.verticalBar()->isVisible());
    QVERIFY(!f.view.horizontalBar()->isVisible());
    QCOMPARE(f.canvas->size(), QSize(300, 300));
    // The 16 pixels take 16 screen pixels each, 256 in total, and the remaining 44 are split into
    // margins of 22.
    QCOMPARE(f.canvas->area(), QRect(22, 22, 256, 256));
}

void TestScrollCanvas::barsTakeTheCanvasRanges()
{
    Fixture f;
    QSignalSpy spy(f.canvas, &Canvas::scrollValuesChanged);
    // At 32 the image is 512 wide and high, too large for the 300 of the view.
    f.canvas->setZoomLevel(32);
    QVERIFY(!spy.isEmpty());
    QVERIFY(f.view.verticalBar()->isVisible());
    QVERIFY(f.view.horizontalBar()->isVisible());
    // Showing the bars shrinks the canvas, which lays out again: the ranges
    // are those of its final size.
    const QSize canvasSize = f.canvas->size();
    QVERIFY(canvasSize.width() < 300);
    // Counted in whole image pixels: a canvas 284 wide would show 284 / 32 = 8 of the 16 columns,
    // leaving 8 steps to scroll.
    QCOMPARE(f.view.horizontalBar()->maximum(), 16 - canvasSize.width() / 32);
    QCOMPARE(f.view.verticalBar()->maximum(), 16 - canvasSize.height() / 32);
    QCOMPARE(f.view.verticalBar()->minimum(), 0);
    // At 4 the image is 64 wide and high and fits again, so the bars must go away.
    f.canvas->setZoomLevel(4);
    QVERIFY(!f.view.verticalBar()->isVisible());
    QVERIFY(!f.view.horizontalBar()->isVisible());
}

void TestScrollCanvas::barsMoveTheCrossedOffsets()
{
    Fixture f;
    f.canvas->setZoomLevel(32);
    f.view.verticalBar()->setValue(3);
    QCOMPARE(f.canvas->scroll(), QPoint(0, 3));
    // Two pixels in from the corner is still within the first image pixel, which is 32 wide at
    // this zoom.
    QCOMPARE(f.shownAt(f.canvas->area().topLeft() + QPoint(2, 2)), f.colour(0, 3));
    f.view.horizontalBar()->setValue(2);
    QCOMPARE(f.canvas->scroll(), QPoint(2, 3));
    QCOMPARE(f.shownAt(f.canvas->area().topLeft() + QPoint(2, 2)), f.colour(2, 3));
}

void TestScrollCanvas::bothEndsOfTheBarsShowTheEdges_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("tall");
    // Zoom 18 makes the image 288 wide, which fits a canvas of 300, while 20 makes it 320, which
    // does not. The list so covers both sides of the point where scrolling begins.
    for (int zoom : { 18, 20, 32, 64 })
        for (bool tall : { false, true })
            QTest::addRow("zoom %d%s", zoom, tall ? " tall" : "") << zoom << tall;
}

void TestScrollCanvas::bothEndsOfTheBarsShowTheEdges()
{
    QFETCH(int, zoom);
    QFETCH(bool, tall);
    Fixture f;
    f.canvas->setTallPixels(tall);
    f.canvas->setZoomLevel(zoom);
    QScrollBar* vertical = f.view.verticalBar();
    QScrollBar* horizontal = f.view.horizontalBar();
    vertical->setValue(vertical->maximum());
    horizontal->setValue(horizontal->maximum());
    // Sampled one pixel inside the drawn area. At the maximum the last image pixel must be there,
    // so no row or column at the far edge is out of reach.
    QCOMPARE(f.shownAt(f.canvas->area().bottomRight() - QPoint(1, 1)), f.colour(15, 15));
    vertical->setValue(vertical->minimum());
    horizontal->setValue(horizontal->minimum());
    QCOMPARE(f.shownAt(f.canvas->area().topLeft() + QPoint(1, 1)), f.colour(0, 0));
    // No value of a bar moves the view past the image.
    QCOMPARE(f.canvas->scroll().y() + f.canvas->area().height() / f.canvas->pixelHeight() <= 16, true);
}

void TestScrollCanvas::wheelAndKeysMoveTheHandles()
{
    Fixture f;
    f.canvas->setZoomLevel(64);
    const QPoint at = f.canvas->area().center();
    // An angle delta of -120 is one notch towards the user, and it scrolls down by two image rows.
    QWheelEvent wheel(at, f.canvas->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.canvas, &wheel);
    QCOMPARE(f.view.verticalBar()->value(), 2);
    QCOMPARE(f.view.horizontalBar()->value(), 0);
    QKeyEvent right(QEvent::ShortcutOverride, Qt::Key_Right, Qt::NoModifier);
    // The key event goes straight to the canvas, so the test does not depend on keyboard focus.
    // One press moves one column and keeps the two rows from the wheel.
    f.canvas->scrollByKey(&right);
    QCOMPARE(f.view.horizontalBar()->value(), 1);
    QCOMPARE(f.canvas->scroll(), QPoint(1, 2));
}

QTEST_MAIN(TestScrollCanvas)
#include "tst_scrollcanvas.moc"
