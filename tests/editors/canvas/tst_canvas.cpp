/*
 * Checks how Canvas lays out, zooms, scrolls, selects and paints an indexed image, and how it
 * hands mouse input to a tool. Tests that send input through a window build a Fixture, which shows
 * a canvas with a known image and palette; a few others use a bare Canvas that is never shown. A
 * test then changes the canvas through its methods or through sent events, and compares its state,
 * its recorded signals or its grabbed pixels with values worked out from the image size, the
 * widget size and the zoom. Since pixel (x, y) holds index x + y, a painted colour tells which
 * image pixel lies at a widget point. Canvases, palettes and tools are local to each test, so no
 * state passes from one to the next.
 */
#include "editors/canvas/canvas.h"

#include "editors/support/editortestsupport.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QtTest>

using EditorTest::RecordingTool;

namespace {

// A shown canvas of the given widget size holding an image in the distinct
// palette; pixel (x, y) holds index (x + y) % 256.
struct Fixture
{
    // Declared before the canvas so that it is destroyed after it: the canvas gets only a raw
    // pointer to this palette.
    std::unique_ptr<Palette> palette = EditorTest::distinctPalette();
    Canvas canvas;

    // Sets image, palette, zoom and size before showing, so a test starts from a finished layout
    // and its spies do not record the set-up. The scroll offset starts at (0, 0).
    Fixture(QSize image, QSize widget, int zoom = 16)
        : canvas(image)
    {
        // The colour table has to be in place before the pixels: QImage::setPixel refuses an index
        // that lies beyond the table of an indexed image.
        QImage picture(image, QImage::Format_Indexed8);
        picture.setColorTable(palette->colourTable());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                picture.setPixel(x, y, uint((x + y) % 256));
        canvas.setImage(picture);
        canvas.setPalette(palette.get());
        canvas.setZoomLevel(zoom);
        canvas.resize(widget);
        canvas.show();
        // Input sent to the window and grabbed pixels need an exposed window. QVERIFY would only
        // return from this constructor and let the test run on, so a failure ends the whole
        // program instead.
        if (!QTest::qWaitForWindowExposed(&canvas))
            qFatal("canvas not exposed");
    }

    // Exists because the constructor has shown the canvas. Mouse events sent to the window take
    // the same path through Qt as real ones, unlike events sent straight to the widget.
    QWindow* window() const { return canvas.windowHandle(); }

    // The widget point at the centre of an image pixel.
    QPoint centreOf(QPoint pixel) const
    {
        // The inverse of the canvas's mapping from widget to image: subtract the scroll offset,
        // scale, then add half a cell. At zoom 16, scroll (0, 0) and area corner (4, 0), pixel (3,
        // 2) gives (4 + 48 + 8, 32 + 8) = (60, 40). Rows use pixelHeight() because tall pixels are
        // higher than they are wide. The result lies outside the area for a pixel that is scrolled
        // out of view.
        const QPoint offset = pixel - canvas.scroll();
        return canvas.area().topLeft()
            + QPoint(offset.x() * canvas.zoom() + canvas.zoom() / 2,
                     offset.y() * canvas.pixelHeight() + canvas.pixelHeight() / 2);
    }

    // A wheel turn with the modifiers held, as the window system reports
    // them: the canvas reads the application's keyboard state.
    void wheel(QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key is pressed before the wheel event and released after it, so Ctrl counts as held
        // only during this turn and cannot turn a later plain wheel into a zoom. Only Ctrl is
        // handled this way; other modifiers would be set on the event alone.
        QWindow* window = canvas.windowHandle();
        if (modifiers.testFlag(Qt::ControlModifier))
            QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
        QWheelEvent event(at, canvas.mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        // Delivered synchronously and straight to the canvas, so the new zoom or offset can be
        // read as soon as this returns.
        QApplication::sendEvent(&canvas, &event);
        if (modifiers.testFlag(Qt::ControlModifier))
            QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot it is named after, which then runs once per row.
class TestCanvas : public QObject
{
    Q_OBJECT

private slots:
    void layoutEmitsTheScrollRange_data();
    void layoutEmitsTheScrollRange();
    void tallPixelsDoubleTheRows();
    void ctrlWheelZooms_data();
    void ctrlWheelZooms();
    void zoomButtonsStep_data();
    void zoomButtonsStep();
    void wheelScrollsInsideTheAreaOnly();
    void scrollByClamps_data();
    void scrollByClamps();
    void arrowKeysScrollWithoutModifiers_data();
    void arrowKeysScrollWithoutModifiers();
    void mouseReachesTheCurrentTool();
    void previewOnlyWhileStartIsInside();
    void leavingForgetsTheHover();
    void selectionFollowsTheGrid();
    void selectAllTakesTheVisiblePart();
    void inkAndPaperRanges_data();
    void inkAndPaperRanges();
    void remapOnlyInOffset16();
    void paintsPixelsInThePaletteColours();
    void overlaysFollowTheCells_data();
    void overlaysFollowTheCells();
    void paintsItsBackgroundWithoutPalette();
    void paletteChangesReachTheImage();
    void repaintsFollowEveryChange();
    void repaintTouchesOnlyItsRegion_data();
    void repaintTouchesOnlyItsRegion();
    void setImageKeepsInkPaletteAndEmits();
};

void TestCanvas::layoutEmitsTheScrollRange_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    // The signal carries the image size minus the whole cells that fit in the widget, and goes
    // negative when there is room to spare. Here 300 / 16 = 18 cells fit, so 8 - 18 = -10. The
    // area is the 128 pixel wide image, centred: (300 - 128) / 2 = 86.
    QTest::newRow("tile fits") << QSize(8, 8) << QSize(300, 300) << 16 << QRect(86, 86, 128, 128) << -10
                               << -10;
    // An overflowing image is cut to whole cells: 600 / 16 = 37 columns take 592 pixels, leaving a
    // margin of 4 on the left, and 256 - 37 = 219. The 25 rows fill the height exactly, so 192 -
    // 25 = 167.
    QTest::newRow("screen overflows")
        << QSize(256, 192) << QSize(600, 400) << 16 << QRect(4, 0, 592, 400) << 219 << 167;
    // The axes are independent. All 256 columns fit in the 300 available, giving -44 and a centred
    // width of 768, while only 500 / 3 = 166 of the 192 rows fit, giving 26 and a height of 498.
    QTest::newRow("rows overflow only")
        << QSize(256, 192) << QSize(900, 500) << 3 << QRect(66, 1, 768, 498) << -44 << 26;
}

void TestCanvas::layoutEmitsTheScrollRange()
{
    QFETCH(QSize, image);
    QFETCH(QSize, widget);
    QFETCH(int, zoom);
    // Starts at another size so that the resize below causes a fresh layout while the spy is
    // listening. No row uses 50 by 50, as a resize to the same size would lay out nothing.
    Fixture f(image, QSize(50, 50), zoom);
    QSignalSpy spy(&f.canvas, &Canvas::scrollValuesChanged);
    f.canvas.resize(widget);
    QVERIFY(!spy.isEmpty());
    // QTEST compares with the named column of the current row, so these columns need no QFETCH.
    QTEST(f.canvas.area(), "area");
    QTEST(spy.last().at(0).toInt(), "horizontal");
    QTEST(spy.last().at(1).toInt(), "vertical");
}

void TestCanvas::tallPixelsDoubleTheRows()
{
    Fixture f(QSize(8, 8), QSize(300, 300));
    QSignalSpy spy(&f.canvas, &Canvas::scrollValuesChanged);
    // A cell is now 16 wide and 32 high. Eight rows take 256 pixels, so the top moves to (300 -
    // 256) / 2 = 22, and 300 / 32 = 9 rows fit, giving 8 - 9 = -1.
    f.canvas.setTallPixels(true);
    QCOMPARE(f.canvas.sizeHint(), QSize(128, 256));
    QCOMPARE(f.canvas.area(), QRect(86, 22, 128, 256));
    QCOMPARE(spy.last().at(1).toInt(), -1);
    auto tool = std::make_shared<RecordingTool>(&f.canvas);
    f.canvas.setTool(Quorvane::Ui::Draw, tool);
    // Points 20 and 40 pixels down tell the row heights apart: with 32 pixel rows they fall in
    // rows 0 and 1, while 16 pixel rows would give 1 and 2.
    QTest::mousePress(f.window(), Qt::LeftButton, Qt::NoModifier, f.canvas.area().topLeft() + QPoint(3, 20));
    QCOMPARE(tool->calls.last().start, QPoint(0, 0));
    QTest::mouseRelease(f.window(), Qt::LeftButton, Qt::NoModifier,
                        f.canvas.area().topLeft() + QPoint(3, 40));
    QCOMPARE(tool->calls.last().current, QPoint(0, 1));
}

void TestCanvas::ctrlWheelZooms_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("expected");
    // A notch changes the zoom by 2, and the result is held between 1 and 64, so 63 goes to 64 and
    // 2 goes to 1.
    QTest::newRow("in from 16") << 16 << QPoint(0, 120) << 18;
    QTest::newRow("out from 16") << 16 << QPoint(0, -120) << 14;
    QTest::newRow("out from 2") << 2 << QPoint(0, -120) << 1;
    QTest::newRow("out from 1") << 1 << QPoint(0, -120) << 1;
    QTest::newRow("in from 63") << 63 << QPoint(0, 120) << 64;
    // Only the vertical part of the turn decides the direction. It is 0 here, and anything not
    // above 0 zooms out.
    QTest::newRow("sideways zooms out") << 16 << QPoint(120, 0) << 14;
}

void TestCanvas::ctrlWheelZooms()
{
    QFETCH(int, zoom);
    QFETCH(QPoint, angle);
    Fixture f(QSize(256, 192), QSize(300, 200), zoom);
    QSignalSpy spy(&f.canvas, &Canvas::scrollValuesChanged);
    f.wheel(QPoint(150, 100), angle, Qt::ControlModifier);
    QTEST(f.canvas.zoom(), "expected");
    QVERIFY(!spy.isEmpty());
    QCOMPARE(f.canvas.scroll(), QPoint(0, 0));
}

void TestCanvas::zoomButtonsStep_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("expected");
    QTest::newRow("in from 16") << 16 << int(Quorvane::Ui::ZoomIn) << 18;
    QTest::newRow("in from 63") << 63 << int(Quorvane::Ui::ZoomIn) << 64;
    // At a limit the zoom stays as it is, yet the test still expects one scrollValuesChanged from
    // the button press.
    QTest::newRow("in at 64") << 64 << int(Quorvane::Ui::ZoomIn) << 64;
    QTest::newRow("out from 16") << 16 << int(Quorvane::Ui::ZoomOut) << 14;
    QTest::newRow("out from 2") << 2 << int(Quorvane::Ui::ZoomOut) << 1;
    QTest::newRow("out at 1") << 1 << int(Quorvane::Ui::ZoomOut) << 1;
}

void TestCanvas::zoomButtonsStep()
{
    QFETCH(int, zoom);
    QFETCH(int, button);
    Fixture f(QSize(256, 192), QSize(600, 400), zoom);
    // Goes to the far end first, the offset (219, 167), because that is where zooming out can
    // leave the offset out of range. At zoom 14, 42 columns and 28 rows fit, so the largest offset
    // falls to (214, 164).
    f.canvas.scrollBy(QPoint(-1000, -1000));
    QSignalSpy spy(&f.canvas, &Canvas::scrollValuesChanged);
    f.canvas.setMode(Quorvane::Ui::ToolButton(button), true);
    QTEST(f.canvas.zoom(), "expected");
    QCOMPARE(spy.size(), 1);
    // The offset stays within the new range: the last pixel is still shown.
    QCOMPARE(f.canvas.scroll(),
             CanvasGeometry::clampScroll(f.canvas.scroll(),
                                         { f.canvas.image().size(), f.canvas.area(), QPoint(),
                                           f.canvas.zoom(), f.canvas.pixelHeight() }));
}

void TestCanvas::wheelScrollsInsideTheAreaOnly()
{
    Fixture f(QSize(256, 192), QSize(600, 400));
    // scrollBy takes the movement of the picture, not of the offset: a negative delta raises the
    // offset, here to (10, 10).
    f.canvas.scrollBy(QPoint(-10, -10));
    QSignalSpy spy(&f.canvas, &Canvas::scrollPositionChanged);
    f.wheel(QPoint(300, 200), QPoint(0, 120)); // away from the user: towards the top
    // One notch of 120 moves two cells, and a positive turn lowers the offset: row 10 becomes 8.
    QCOMPARE(f.canvas.scroll(), QPoint(10, 8));
    f.wheel(QPoint(300, 200), QPoint(-120, -120));
    QCOMPARE(f.canvas.scroll(), QPoint(12, 10));
    // The diagonal turn moved both axes but counts as one signal, so two turns give two.
    QCOMPARE(spy.size(), 2);
    f.wheel(QPoint(2, 200), QPoint(0, 120)); // left of the area at left 4
    QCOMPARE(f.canvas.scroll(), QPoint(12, 10));
    QCOMPARE(spy.size(), 2);
    QCOMPARE(f.canvas.zoom(), 16);
}

void TestCanvas::scrollByClamps_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QPoint>("expected");
    // The offset would be 300, but 256 - 37 = 219 is the last one that still fills the area.
    QTest::newRow("far right clamps") << QPoint(-300, 0) << QPoint(219, 0);
    QTest::newRow("far down clamps") << QPoint(0, -1000) << QPoint(0, 167);
    // The offset would be (-5, -5) and is held at (0, 0). One signal is expected here too,
    // although the offset has not moved.
    QTest::newRow("back past the start") << QPoint(5, 5) << QPoint(0, 0);
    QTest::newRow("inside") << QPoint(-3, -4) << QPoint(3, 4);
}

void TestCanvas::scrollByClamps()
{
    QFETCH(QPoint, delta);
    QFETCH(QPoint, expected);
    Fixture f(QSize(256, 192), QSize(600, 400));
    QSignalSpy spy(&f.canvas, &Canvas::scrollPositionChanged);
    f.canvas.scrollBy(delta);
    QCOMPARE(f.canvas.scroll(), expected);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().first().toPoint(), expected);
    // The last row and column are on screen at the far clamp.
    f.canvas.scrollBy(QPoint(-1000, -1000));
    const QImage shown = f.canvas.grab().toImage();
    // Two pixels in from the corner is still well inside the last 16 pixel cell. That cell must
    // show image pixel (255, 191), whose index is 446 % 256 = 190.
    const QPoint corner = f.canvas.area().bottomRight() - QPoint(2, 2);
    QCOMPARE(shown.pixel(corner), f.palette->colourTable().at((255 + 191) % 256));
}

void TestCanvas::arrowKeysScrollWithoutModifiers_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("left shows the column to the left") << int(Qt::Key_Left) << 0 << QPoint(9, 10);
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << QPoint(11, 10);
    QTest::newRow("up") << int(Qt::Key_Up) << 0 << QPoint(10, 9);
    QTest::newRow("down shows the row below") << int(Qt::Key_Down) << 0 << QPoint(10, 11);
    // With Shift held the key must leave the offset alone.
    QTest::newRow("shift belongs to the moves")
        << int(Qt::Key_Left) << int(Qt::ShiftModifier) << QPoint(10, 10);
    QTest::newRow("other keys") << int(Qt::Key_A) << 0 << QPoint(10, 10);
}

void TestCanvas::arrowKeysScrollWithoutModifiers()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Fixture f(QSize(256, 192), QSize(600, 400));
    f.canvas.scrollBy(QPoint(-10, -10));
    // Built by hand and passed straight to the method, so neither keyboard focus nor the window
    // takes part in this test.
    QKeyEvent event(QEvent::ShortcutOverride, key, Qt::KeyboardModifiers(modifiers));
    // False is expected in every row, including those where the offset moves: the return value
    // does not tell whether the canvas scrolled.
    QVERIFY(!f.canvas.scrollByKey(&event));
    QTEST(f.canvas.scroll(), "expected");
}

void TestCanvas::mouseReachesTheCurrentTool()
{
    Fixture f(QSize(16, 16), QSize(300, 300));
    auto tool = std::make_shared<RecordingTool>(&f.canvas);
    f.canvas.setTool(Quorvane::Ui::Draw, tool);
    QCOMPARE(f.canvas.currentTool(), tool.get());

    QTest::mouseMove(f.window(), f.centreOf(QPoint(2, 3)));
    QTest::mousePress(f.window(), Qt::RightButton, Qt::NoModifier, f.centreOf(QPoint(2, 3)));
    // Counts preview and overlay calls as well, so the check after the next move also shows that
    // no repaint took place in between.
    const int afterPress = tool->calls.size();
    // The centre is 8 pixels into a 16 pixel cell, so 3 more stays inside it. Only a move to
    // another image pixel is passed to the tool.
    QTest::mouseMove(f.window(), f.centreOf(QPoint(2, 3)) + QPoint(3, 3)); // same pixel
    QCOMPARE(tool->calls.size(), afterPress);
    tool->moveResult = true;
    QTest::mouseMove(f.window(), f.centreOf(QPoint(4, 3)));
    QTest::mouseRelease(f.window(), Qt::RightButton, Qt::NoModifier, f.centreOf(QPoint(5, 6)));

    QStringList names = tool->names();
    // Repaints may come at any time between the events, so their calls are dropped before the
    // order of the mouse calls is compared.
    names.removeAll("preview");
    names.removeAll("overlay");
    // The window system reports a move to where the button comes up first.
    QCOMPARE(names, QStringList({ "move", "press", "move", "move", "release" }));
    // Returns a copy of the nth call of that name, counting from 0, or a default call when there
    // are fewer, so that a missing call shows up as a failed comparison.
    const auto find = [&](const QString& what, int nth) {
        int seen = 0;
        for (const RecordingTool::Call& call : tool->calls)
            if (call.what == what && seen++ == nth)
                return call;
        return RecordingTool::Call();
    };
    const RecordingTool::Call press = find("press", 0);
    QCOMPARE(press.start, QPoint(2, 3));
    QCOMPARE(press.current, QPoint(2, 3));
    QCOMPARE(press.buttons, Qt::MouseButtons(Qt::RightButton));
    // Move 0 came before the press, so move 1 is the first one of the drag. It has to carry the
    // new pixel while start stays at the pressed one.
    const RecordingTool::Call move = find("move", 1);
    QCOMPARE(move.hover, QPoint(4, 3));
    QCOMPARE(move.current, QPoint(4, 3));
    QCOMPARE(move.start, QPoint(2, 3));
    // A true move result repaints at once, before the release.
    const QStringList all = tool->names();
    const int moveAt = all.indexOf("move", all.indexOf("press"));
    QCOMPARE(all.at(moveAt + 1), QString("preview"));
    const RecordingTool::Call release = find("release", 0);
    QCOMPARE(release.current, QPoint(5, 6));
    // Qt no longer lists a button in the event that releases it, so the canvas must remember the
    // pressed button for the tool to know which one ended.
    QCOMPARE(release.buttons, Qt::MouseButtons(Qt::RightButton));
    tool->calls.clear();
    QTest::mousePress(f.window(), Qt::LeftButton, Qt::NoModifier, f.centreOf(QPoint(1, 1)));
    QCOMPARE(tool->calls.last().buttons, Qt::MouseButtons(Qt::LeftButton));
}

void TestCanvas::previewOnlyWhileStartIsInside()
{
    Fixture f(QSize(8, 8), QSize(300, 300));
    auto tool = std::make_shared<RecordingTool>(&f.canvas);
    f.canvas.setTool(Quorvane::Ui::Draw, tool);
    // The image covers x from 86 to 213, so 290 lies in the margin. The press still reaches the
    // canvas but starts outside the image.
    QTest::mousePress(f.window(), Qt::LeftButton, Qt::NoModifier, QPoint(290, 150)); // right of the image
    // Cleared after the press so that the list holds only what the synchronous repaint() below
    // calls.
    tool->calls.clear();
    f.canvas.repaint();
    QCOMPARE(tool->names(), QStringList({ "overlay" }));
    // Pixel (7, 7) is the last one of the image, so this also checks that the far edge counts as
    // inside.
    QTest::mousePress(f.window(), Qt::LeftButton, Qt::NoModifier, f.centreOf(QPoint(7, 7)));
    tool->calls.clear();
    f.canvas.repaint();
    QCOMPARE(tool->names(), QStringList({ "preview", "overlay" }));
}

void TestCanvas::leavingForgetsTheHover()
{
    Fixture f(QSize(8, 8), QSize(300, 300));
    QTest::mouseMove(f.window(), f.centreOf(QPoint(3, 3)));
    QCOMPARE(f.canvas.hover(), QPoint(3, 3));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&f.canvas, &leave);
    // (-1, -1) stands for no hovered pixel; it can never be an image pixel.
    QCOMPARE(f.canvas.hover(), QPoint(-1, -1));
}

void TestCanvas::selectionFollowsTheGrid()
{
    Fixture f(QSize(256, 192), QSize(600, 400));
    QVERIFY(!f.canvas.hasSelection());
    const QPoint a = f.canvas.area().topLeft();
    // The band is given in widget points. With 16 pixel cells its ends fall in cells (1, 1) and
    // (3, 2), and the far cell is not included, which leaves 2 columns and 1 row.
    f.canvas.setRubberBand(a + QPoint(20, 20), a + QPoint(60, 40));
    QVERIFY(f.canvas.hasSelection());
    QCOMPARE(f.canvas.selectedRect(), QRect(1, 1, 2, 1));
    f.canvas.scrollBy(QPoint(-4, -1)); // the band stays, the pixels under it move
    QCOMPARE(f.canvas.selectedRect(), QRect(5, 2, 2, 1));
    f.canvas.selectNone();
    QVERIFY(!f.canvas.hasSelection());
}

void TestCanvas::selectAllTakesTheVisiblePart()
{
    Fixture scrolled(QSize(256, 192), QSize(600, 400));
    scrolled.canvas.scrollBy(QPoint(-30, -50));
    scrolled.canvas.selectAll();
    // 37 whole columns and 25 whole rows are visible, and they start at the scroll offset. The
    // selection stops there instead of covering all 256 by 192 pixels.
    QCOMPARE(scrolled.canvas.selectedRect(), QRect(30, 50, 37, 25));

    Fixture fits(QSize(8, 8), QSize(300, 300), 3);
    fits.canvas.selectAll();
    QVERIFY(fits.canvas.hasSelection());
    QCOMPARE(fits.canvas.selectedRect(), QRect(0, 0, 8, 8));
}

void TestCanvas::inkAndPaperRanges_data()
{
    QTest::addColumn<int>("colours");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("applied");
    QTest::newRow("inside") << 256 << 5 << true;
    QTest::newRow("last entry") << 256 << 255 << true;
    QTest::newRow("past the table") << 256 << 256 << false;
    QTest::newRow("negative") << 256 << -1 << false;
    // The limit is the length of the image's own colour table, not a fixed 256.
    QTest::newRow("past a 16-entry table") << 16 << 20 << false;
    QTest::newRow("inside a 16-entry table") << 16 << 15 << true;
}

void TestCanvas::inkAndPaperRanges()
{
    QFETCH(int, colours);
    QFETCH(int, index);
    QFETCH(bool, applied);
    Canvas canvas(QSize(8, 8));
    QImage image = EditorTest::indexedImage(QSize(8, 8), 0);
    image.setColorCount(colours);
    canvas.setImage(image);
    // Valid values set beforehand, different from each other, so that a refused index is seen to
    // leave the earlier ink and paper in the layer.
    canvas.setInk(3);
    canvas.setPaper(4);
    canvas.setInk(index);
    canvas.setPaper(index);
    // The requested value is kept even when it is out of range; only the layer's ink and paper are
    // protected from it.
    QCOMPARE(canvas.requestedInk(), index);
    QCOMPARE(canvas.requestedPaper(), index);
    QCOMPARE(canvas.layer().ink(), applied ? index : 3);
    QCOMPARE(canvas.layer().paper(), applied ? index : 4);
}

void TestCanvas::remapOnlyInOffset16()
{
    Canvas canvas(QSize(8, 8));
    canvas.setImage(EditorTest::indexedImage(QSize(8, 8), 0x13));
    canvas.setInk(0x15);
    canvas.setPaper(0x1A);
    canvas.remap(2);
    QCOMPARE(canvas.image().pixelIndex(4, 4), 0x13);
    QCOMPARE(canvas.requestedInk(), 0x15);

    canvas.setImageType(Quorvane::Ui::Offset16);
    canvas.remap(3);
    // The low hex digit survives and the high one changes: 0x13 becomes 0x23. Ink and paper move
    // the same way, 0x15 to 0x25 and 0x1A to 0x2A, so they still match the remapped pixels.
    QCOMPARE(canvas.image().pixelIndex(4, 4), 0x23);
    QCOMPARE(canvas.layer().ink(), 0x25);
    QCOMPARE(canvas.requestedInk(), 0x25);
    QCOMPARE(canvas.requestedPaper(), 0x2A);
}

void TestCanvas::paintsPixelsInThePaletteColours()
{
    Fixture f(QSize(16, 16), QSize(300, 300), 8);
    f.canvas.scrollBy(QPoint()); // nothing to scroll: the image fits
    const QImage shown = f.canvas.grab().toImage();
    const QList<QRgb> colours = f.palette->colourTable();
    // The four corners catch a shifted or cut image, and (7, 9) one with its axes mixed up in
    // scale. The largest index is 15 + 15 = 30, so no wrap at 256 is needed.
    for (const QPoint& pixel : { QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15), QPoint(7, 9) })
        QCOMPARE(shown.pixel(f.centreOf(pixel)), colours.at(pixel.x() + pixel.y()));
    const QRgb window = f.canvas.palette().color(QPalette::Window).rgb();
    QCOMPARE(shown.pixel(2, 2), window);
    QCOMPARE(shown.pixel(f.canvas.area().right() + 2, 150), window);
}

namespace {

// What a failing pixel comparison reports.
QString mismatch(QPoint at, QRgb shown, QRgb expected)
{
    return QStringLiteral("pixel %1, %2: %3 instead of %4")
        .arg(at.x())
        .arg(at.y())
        .arg(shown, 0, 16)
        .arg(expected, 0, 16);
}

// colour drawn over base by QPainter's source-over, as the canvas composes.
QRgb over(QRgb base, const QColor& colour, int times = 1)
{
    // Blending in a real QPainter on one pixel gives the same rounding as the canvas, which a
    // formula written here might miss by one. The painter ends before the pixel is read.
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(base);
    QPainter painter(&pixel);
    for (int i = 0; i < times; ++i)
        painter.fillRect(QRect(0, 0, 1, 1), colour);
    painter.end();
    return pixel.pixel(0, 0);
}

} // namespace

void TestCanvas::overlaysFollowTheCells_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("checkers");
    QTest::addColumn<bool>("lines");
    // Zoom 4 is below the smallest cell, so one 16 pixel cell spans four image pixels; at 16 and
    // 20 a cell is one image pixel.
    for (int zoom : { 4, 16, 20 }) {
        QTest::addRow("checkers, zoom %d", zoom) << zoom << true << false;
        QTest::addRow("lines, zoom %d", zoom) << zoom << false << true;
        QTest::addRow("both, zoom %d", zoom) << zoom << true << true;
    }
}

// Every widget pixel of the area against the overlay rules: cells of
// max(zoom, 16) from the area's corner, each in checker colour
// ((y / cell) xor (x / cell)) & 1 of its corner at alpha 80, then white lines
// at alpha 48 on each cell's first row and column.
void TestCanvas::overlaysFollowTheCells()
{
    QFETCH(int, zoom);
    QFETCH(bool, checkers);
    QFETCH(bool, lines);
    Fixture f(QSize(16, 16), QSize(300, 300), zoom);
    // A single colour everywhere, so that any difference between pixels comes from the overlays.
    f.canvas.setImage(EditorTest::indexedImage(QSize(16, 16), 9, f.palette.get()));
    f.canvas.setPalette(f.palette.get());
    f.canvas.setMode(Quorvane::Ui::Grid, checkers);
    f.canvas.setGridLinesVisible(lines);
    const QImage shown = f.canvas.grab().toImage();
    const QRect area = f.canvas.area();
    const int cell = qMax(zoom, 16);
    const QRgb base = f.palette->colourTable().at(9);
    const QColor shades[2] = { QColor(64, 64, 64, 80), QColor(80, 80, 80, 80) };
    const QColor white(255, 255, 255, 48);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Integer division snaps the point back to the first column of its cell, counted from
            // the area's corner.
            const int cellX = area.left() + (x - area.left()) / cell * cell;
            const int cellY = area.top() + (y - area.top()) / cell * cell;
            // The parity uses the cell corner's widget coordinates, not its number within the
            // area. At zoom 4 the 64 pixel area starts at 118: 118 / 16 = 7 on both axes gives 7
            // xor 7 = 0, the first shade, and the next column, 134 / 16 = 8, gives the second.
            QRgb expected = checkers ? over(base, shades[((cellY / cell) ^ (cellX / cell)) & 1]) : base;
            // Counts the lines through this pixel: 2 where a row line meets a column line, so
            // white is blended twice there.
            const int crossings = int(lines && y == cellY && y < area.bottom())
                + int(lines && x == cellX && x < area.right());
            if (crossings)
                expected = over(expected, white, crossings);
            // Crossings blend their two lines first: one unit of rounding.
            if (!EditorTest::closeColour(shown.pixel(x, y), expected, crossings == 2 ? 1 : 0))
                QFAIL(qPrintable(mismatch(QPoint(x, y), shown.pixel(x, y), expected)));
        }
    }
}

// Without a palette the canvas has no pixels to show, yet it paints
// opaquely: it shows its own blank background, never what lay there before.
void TestCanvas::paintsItsBackgroundWithoutPalette()
{
    Canvas canvas(QSize(8, 8));
    canvas.resize(200, 200);
    const QRgb window = canvas.palette().color(QPalette::Window).rgb();
    QPixmap target(200, 200);
    // A colour that marks whatever the canvas fails to paint.
    target.fill(Qt::magenta);
    canvas.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    QImage shown = target.toImage();
    QCOMPARE(shown.pixel(100, 100), window);
    QCOMPARE(shown.pixel(3, 3), window);

    auto palette = EditorTest::distinctPalette();
    canvas.setPalette(palette.get());
    canvas.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    // No image was set, so the pixels are those the canvas was constructed with, all expected to
    // be index 0 at this point.
    QCOMPARE(target.toImage().pixel(100, 100), palette->colourTable().at(0));
    // The canvas holds no ownership and gets no call about this. It must notice the deletion by
    // itself and go back to the plain background.
    palette.reset(); // deleted under the canvas
    target.fill(Qt::magenta);
    canvas.render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    shown = target.toImage();
    QCOMPARE(shown.pixel(100, 100), window);
    QCOMPARE(shown.pixel(199, 199), window);
}

void TestCanvas::paletteChangesReachTheImage()
{
    Fixture f(QSize(8, 8), QSize(200, 200));
    f.palette->setColour(3, QColor(255, 0, 0), false);
    QCOMPARE(f.canvas.image().color(3), f.palette->colour(3).rgb());
    // Declared after the fixture and so destroyed before it: at the end of the test the canvas
    // outlives the palette it follows.
    auto other = EditorTest::distinctPalette();
    other->setColour(3, QColor(0, 0, 255), false);
    f.canvas.setPalette(other.get());
    QCOMPARE(f.canvas.image().color(3), qRgb(0, 0, 255));
    f.palette->setColour(3, QColor(0, 255, 0), false); // the old palette is no longer followed
    QCOMPARE(f.canvas.image().color(3), qRgb(0, 0, 255));
}

// What a repaint shows follows the colours, the pixels and the scroll
// offset, however the previous repaint's pixels were kept.
void TestCanvas::repaintsFollowEveryChange()
{
    Fixture f(QSize(256, 192), QSize(600, 400));
    // Worked out once and kept as a fixed widget point. The changes below alter what lies under
    // it, so each grab must show a new colour there, and a stale copy of the previous repaint
    // would fail.
    const QPoint spot = f.centreOf(QPoint(3, 2)); // index 5
    QCOMPARE(f.canvas.grab().toImage().pixel(spot), f.palette->colour(5).rgb());
    f.palette->setColour(5, QColor(255, 0, 0), false);
    QCOMPARE(f.canvas.grab().toImage().pixel(spot), qRgb(255, 0, 0));
    f.canvas.setMode(Quorvane::Ui::MoveLeft); // pixel (3, 2) now holds index 6
    QCOMPARE(f.canvas.grab().toImage().pixel(spot), f.palette->colour(6).rgb());
    f.canvas.scrollBy(QPoint(-1, 0)); // the pixel under the spot is (4, 2): index 7
    QCOMPARE(f.canvas.grab().toImage().pixel(spot), f.palette->colour(7).rgb());
    f.canvas.setImage(EditorTest::indexedImage(QSize(256, 192), 9, f.palette.get()));
    QCOMPARE(f.canvas.grab().toImage().pixel(spot), f.palette->colour(9).rgb());
}

void TestCanvas::repaintTouchesOnlyItsRegion_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("tall");
    QTest::addColumn<QRegion>("region");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("format");
    QTest::addColumn<qreal>("ratio");
    const QRegion all(0, 0, 300, 200);
    // At zoom 3 the 40 by 30 image fills 120 by 90 pixels from (90, 55). This rectangle, x 20 to
    // 159 and y 30 to 74, then covers both margin and image.
    const QRegion edge(QRect(20, 30, 140, 45)); // over the area's edge and the margin
    // The gap between the parts lies inside their bounding rectangle, so painting the whole
    // bounding rectangle would be caught.
    const QRegion two = QRegion(QRect(3, 3, 40, 17)) + QRegion(QRect(90, 100, 33, 64));
    const int argb = int(QImage::Format_ARGB32_Premultiplied);
    const int rgb = int(QImage::Format_RGB32);
    QTest::newRow("zoom 1") << 1 << false << all << QPoint() << argb << 1.0;
    QTest::newRow("zoom 3, offset") << 3 << false << all << QPoint(5, 7) << argb << 1.0;
    QTest::newRow("zoom 7, 32-bit opaque target") << 7 << false << all << QPoint() << rgb << 1.0;
    QTest::newRow("zoom 5 tall, offset") << 5 << true << all << QPoint(11, 2) << argb << 1.0;
    QTest::newRow("zoom 16, 32-bit opaque target") << 16 << false << all << QPoint() << rgb << 1.0;
    QTest::newRow("zoom 4, high density target") << 4 << false << all << QPoint(1, 1) << argb << 2.0;
    QTest::newRow("zoom 3, edge, offset") << 3 << false << edge << QPoint(5, 7) << argb << 1.0;
    QTest::newRow("zoom 7, two parts") << 7 << false << two << QPoint() << rgb << 1.0;
    QTest::newRow("zoom 5 tall, two parts, offset") << 5 << true << two << QPoint(11, 2) << argb << 1.0;
    QTest::newRow("zoom 16, edge") << 16 << false << edge << QPoint() << rgb << 1.0;
    QTest::newRow("zoom 4, edge, high density target") << 4 << false << edge << QPoint(1, 1) << argb << 2.0;
}

// A full repaint writes the image's colours in the area and the window
// colour around it. A repaint of a region writes the same pixels as the
// full one there and leaves every other pixel of the target as it was,
// however it is placed: the region's bounding rectangle lands at the
// offset.
void TestCanvas::repaintTouchesOnlyItsRegion()
{
    QFETCH(int, zoom);
    QFETCH(bool, tall);
    QFETCH(QRegion, region);
    QFETCH(QPoint, offset);
    QFETCH(int, format);
    QFETCH(qreal, ratio);
    Fixture f(QSize(40, 30), QSize(300, 200), zoom);
    f.canvas.setTallPixels(tall);
    // Becomes an offset of (3, 2) only where the image overflows. At zoom 7 all 40 columns fit but
    // only 28 of the 30 rows do, which gives (0, 2); at zoom 1 it stays (0, 0).
    f.canvas.scrollBy(QPoint(-3, -2));
    const QRgb untouched = qRgb(255, 0, 255);
    const auto blank = [&](QSize size) {
        // The size is in device pixels, and the ratio makes render() work in widget units: at
        // ratio 2 a 300 by 200 canvas needs 600 by 400 pixels.
        QImage image(size * ratio, QImage::Format(format));
        image.setDevicePixelRatio(ratio);
        image.fill(untouched);
        return image;
    };

    QImage full = blank(f.canvas.size());
    // An empty region makes render() draw the whole widget.
    f.canvas.render(&full, QPoint(), QRegion(), QWidget::RenderFlags());
    const QRect area = f.canvas.area();
    const QList<QRgb> colours = f.palette->colourTable();
    const QRgb window = f.canvas.palette().color(QPalette::Window).rgb();
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            const QPoint widget(int(x / ratio), int(y / ratio));
            // Outside the area this gives no real image pixel, but the value is used only after
            // area.contains() has accepted the point.
            const QPoint pixel = f.canvas.scroll()
                + QPoint((widget.x() - area.left()) / zoom, (widget.y() - area.top()) / f.canvas.pixelHeight());
            const QRgb expected = area.contains(widget) ? colours.at((pixel.x() + pixel.y()) % 256) : window;
            if (full.pixel(x, y) != expected)
                QFAIL(qPrintable(mismatch(QPoint(x, y), full.pixel(x, y), expected)));
        }
    }

    // Larger than the canvas, so that writes beyond the widget's edge are seen as well.
    QImage target = blank(QSize(320, 220));
    f.canvas.render(&target, offset, region, QWidget::RenderFlags());
    // Target pixels minus shift are the same pixels of the full repaint.
    const QPoint placed = offset - region.boundingRect().topLeft();
    const QPoint shift(qRound(placed.x() * ratio), qRound(placed.y() * ratio));
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const QPoint widget = QPoint(int(x / ratio), int(y / ratio)) - placed;
            const QRgb expected = region.contains(widget) && f.canvas.rect().contains(widget)
                ? full.pixel(QPoint(x, y) - shift)
                : untouched;
            if (target.pixel(x, y) != expected)
                QFAIL(qPrintable(mismatch(QPoint(x, y), target.pixel(x, y), expected)));
        }
    }
}

void TestCanvas::setImageKeepsInkPaletteAndEmits()
{
    Fixture f(QSize(8, 8), QSize(300, 300));
    f.canvas.setInk(7);
    f.canvas.setRubberBand(f.centreOf(QPoint(1, 1)), f.centreOf(QPoint(4, 4)));
    QSignalSpy changed(&f.canvas, &Canvas::imageChanged);
    QSignalSpy values(&f.canvas, &Canvas::scrollValuesChanged);
    const QImage bigger = EditorTest::indexedImage(QSize(64, 64), 2);
    f.canvas.setImage(bigger);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(values.size(), 1);
    // The image is 64 wide and the 300 pixel widget shows 288 / 16 = 18 columns, so the value is
    // 46.
    QCOMPARE(values.first().at(0).toInt(), 64 - 288 / 16);
    // The pixels as given, in the colours of the palette the canvas follows
    // (the given image brought others).
    QVERIFY(EditorTest::sameIndexedImage(f.canvas.image(),
                                         EditorTest::indexedImage(QSize(64, 64), 2, f.palette.get())));
    QCOMPARE(f.canvas.layer().ink(), 7);
    QCOMPARE(f.canvas.imagePalette().data(), f.palette.get());
    // The rubber band was set over the old image and has to survive the new one.
    QVERIFY(f.canvas.hasSelection());
}

// Supplies main() with a QApplication, which widgets need. The moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
#include "widgets/quorvaneui.h"
