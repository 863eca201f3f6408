/*
 * Drives a real, shown Canvas with mouse, wheel and menu input and checks the resulting pixel
 * indices, signals, selection and cursor. Each test builds its own Fixture, picks a tool with
 * setMode(), attaches signal spies and sends events at points that at() derives from the canvas
 * area. Expected pixels are written as lists in row order, the order in which the image is
 * scanned. Spies must be attached before the input they count, and the canvas must be exposed
 * before any event is sent.
 */
#include "editors/canvas/canvas.h"

#include "editors/support/editortestsupport.h"

#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

using Quorvane::Ui::ToolButton;
using Points = QList<QPoint>;

namespace {

// Ink and paper differ from each other and from the background index 0, so pixelsOf() can tell
// which of them painted a pixel.
constexpr int Ink = 5;
constexpr int Paper = 7;

// A shown 8x8 canvas of index 0 at zoom 16 with ink 5 and paper 7.
struct Fixture
{
    // Declared before the canvas so that it is destroyed after it: the canvas is handed a plain
    // pointer to this palette.
    std::unique_ptr<Palette> palette = EditorTest::distinctPalette();
    Canvas canvas { QSize(8, 8) };

    Fixture()
    {
        canvas.setImage(EditorTest::indexedImage(QSize(8, 8), 0, palette.get()));
        canvas.setPalette(palette.get());
        canvas.setInk(Ink);
        canvas.setPaper(Paper);
        // The 8x8 image takes 128 points at zoom 16, so this size shows it whole with a margin
        // around it. pick() clicks in that margin.
        canvas.resize(300, 300);
        canvas.show();
        // Mouse events go to the native window, so the constructor waits until it is exposed. A
        // failure stops the whole run, as no test could work without it.
        if (!QTest::qWaitForWindowExposed(&canvas))
            qFatal("not exposed");
    }

    QWindow* window() const { return canvas.windowHandle(); }
    // Gives the centre of a cell, 8 points in from its corner, so small shifts cannot land in a
    // neighbour. The scroll is not taken into account: on a scrolled canvas the argument is the
    // cell's place in the visible area, not the image pixel.
    QPoint at(QPoint pixel) const { return canvas.area().topLeft() + pixel * 16 + QPoint(8, 8); }

    // Moves over the first pixel, presses, moves along the path and releases
    // over the last, as a user's drag does.
    void drag(Qt::MouseButton button, const Points& path)
    {
        // The path must not be empty. With a single pixel the loop below does nothing, and the
        // drag becomes a plain click.
        QTest::mouseMove(window(), at(path.first()));
        QTest::mousePress(window(), button, Qt::NoModifier, at(path.first()));
        for (const QPoint& pixel : path.mid(1))
            QTest::mouseMove(window(), at(pixel));
        QTest::mouseRelease(window(), button, Qt::NoModifier, at(path.last()));
    }

    // Scans just the 8x8 image that the fixture sets up, row by row. Tests that load a larger
    // image run their own loop.
    Points pixelsOf(int index) const
    {
        Points points;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (canvas.image().pixelIndex(x, y) == index)
                    points << QPoint(x, y);
        return points;
    }
};

// QRect's bottom() and right() are inclusive, so a rectangle of one pixel gives one point, as a
// click with the rectangle tool should.
Points outlineOf(const QRect& r)
{
    Points points;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (y == r.top() || y == r.bottom() || x == r.left() || x == r.right())
                points << QPoint(x, y);
    return points;
}

Points inside(const QRect& r)
{
    Points points;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            points << QPoint(x, y);
    return points;
}

// Sorts by y and then x to match the scan in pixelsOf(), so a table row may list its pixels in the
// order they were drawn. The list is taken by value, and the caller's copy stays as it was.
Points rowOrder(Points points)
{
    std::sort(points.begin(), points.end(), [](const QPoint& a, const QPoint& b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    return points;
}

} // namespace

class TestCanvasTools : public QObject
{
    Q_OBJECT

private slots:
    void strokes_data();
    void strokes();
    void strokeOverTheInkMakesNoEdit();
    void sameColourIndicesAreStillAnEdit();
    void shapePreviewFollowsThePointer();
    void fillWithBothButtons();
    void pick_data();
    void pick();
    void selectDragAndMenu();
    void contextMenuActions();
    void cursors_data();
    void cursors();
    void clickAfterScrollActsUnderThePointer_data();
    void clickAfterScrollActsUnderThePointer();
    void strokeReachesTheReleaseAfterAScroll();
};

void TestCanvasTools::strokes_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("button");
    QTest::addColumn<Points>("path");
    // The index the stroke should leave behind. Draw and Fill use the paper for the right button,
    // while the shape tools use the ink for either button.
    QTest::addColumn<int>("index");
    QTest::addColumn<Points>("expected");
    QTest::addColumn<QString>("text");
    const int left = Qt::LeftButton;
    const int right = Qt::RightButton;
    QTest::newRow("draw, left") << int(Quorvane::Ui::Draw) << left << Points { { 1, 1 }, { 2, 1 }, { 2, 2 } }
                                << Ink << Points { { 1, 1 }, { 2, 1 }, { 2, 2 } } << "Draw";
    QTest::newRow("draw, right") << int(Quorvane::Ui::Draw) << right << Points { { 3, 3 }, { 3, 4 } } << Paper
                                 << Points { { 3, 3 }, { 3, 4 } } << "Draw";
    QTest::newRow("draw, one pixel") << int(Quorvane::Ui::Draw) << left << Points { { 6, 0 } } << Ink
                                     << Points { { 6, 0 } } << "Draw";
    // The pointer jumps from (0, 0) to (3, 0) with no event between, so the two skipped pixels
    // have to come from a line drawn between the positions.
    QTest::newRow("draw joins pixels the pointer skipped")
        << int(Quorvane::Ui::Draw) << left << Points { { 0, 0 }, { 3, 0 } } << Ink
        << Points { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } } << "Draw";
    // The line runs from the press to the release. It climbs half a pixel per column, and the
    // halves go to the upper row: x = 2 lies at y = 1.5 and is painted in row 1.
    QTest::newRow("line") << int(Quorvane::Ui::Line) << left << Points { { 1, 1 }, { 3, 2 }, { 5, 3 } } << Ink
                          << Points { { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, 2 }, { 5, 3 } } << "Line";
    QTest::newRow("line, a click") << int(Quorvane::Ui::Line) << left << Points { { 4, 4 } } << Ink
                                   << Points { { 4, 4 } } << "Line";
    // Dragged up and to the left, so the corners arrive in reverse. The outline must still span
    // (1, 1) to (4, 3), with nothing left from the stop at (2, 2).
    QTest::newRow("rectangle, right button uses the ink")
        << int(Quorvane::Ui::Rectangle) << right << Points { { 4, 3 }, { 2, 2 }, { 1, 1 } } << Ink
        << outlineOf(QRect(QPoint(1, 1), QPoint(4, 3))) << "Rectangle";
    QTest::newRow("rectangle, a click") << int(Quorvane::Ui::Rectangle) << left << Points { { 2, 5 } } << Ink
                                        << Points { { 2, 5 } } << "Rectangle";
    QTest::newRow("filled rectangle")
        << int(Quorvane::Ui::RectangleFill) << left << Points { { 2, 1 }, { 4, 3 } } << Ink
        << inside(QRect(QPoint(2, 1), QPoint(4, 3))) << "Filled Rectangle";
    // The drag spans a box of 5 by 5, and the circle touches the middle three pixels of each side,
    // which makes 12 in all.
    QTest::newRow("circle") << int(Quorvane::Ui::Circle) << left << Points { { 0, 0 }, { 4, 4 } } << Ink
                            << Points { { 1, 0 }, { 2, 0 }, { 3, 0 }, { 0, 1 }, { 4, 1 }, { 0, 2 },
                                        { 4, 2 }, { 0, 3 }, { 4, 3 }, { 1, 4 }, { 2, 4 }, { 3, 4 } }
                            << "Circle";
    QTest::newRow("circle, a click") << int(Quorvane::Ui::Circle) << right << Points { { 7, 7 } } << Ink
                                     << Points { { 7, 7 } } << "Circle";
    // The image is a single area of index 0, so a fill from any pixel takes all 64.
    QTest::newRow("fill, left") << int(Quorvane::Ui::Fill) << left << Points { { 0, 7 } } << Ink
                                << inside(QRect(0, 0, 8, 8)) << "Fill";
    QTest::newRow("fill, right") << int(Quorvane::Ui::Fill) << right << Points { { 0, 7 } } << Paper
                                 << inside(QRect(0, 0, 8, 8)) << "Fill";
}

// Each finished stroke is one edit with its undo text and kind NoMerge, and
// changes exactly the expected pixels.
void TestCanvasTools::strokes()
{
    QFETCH(int, tool);
    QFETCH(int, button);
    QFETCH(Points, path);
    QFETCH(int, index);
    QFETCH(Points, expected);
    Fixture f;
    f.canvas.setMode(ToolButton(tool), true);
    // QImage shares its data until one copy is written to, so this keeps the pixels from before
    // the stroke while the canvas paints.
    const QImage before = f.canvas.image();
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    QSignalSpy changed(&f.canvas, &Canvas::imageChanged);
    f.drag(Qt::MouseButton(button), path);
    QCOMPARE(f.pixelsOf(index), rowOrder(expected));
    // Catches stray pixels: those still 0 and the expected ones must add up to all 64, which
    // leaves no room for a third index.
    QCOMPARE(f.pixelsOf(0).size() + expected.size(), 64);
    QCOMPARE(edited.size(), 1);
    QTEST(edited.first().at(0).toString(), "text");
    // The edit carries its text, the image before, the image after and the kind, in that order.
    // The two images must match the canvas on either side of the stroke, or undo and redo would
    // restore something else.
    QVERIFY(EditorTest::sameIndexedImage(edited.first().at(1).value<QImage>(), before));
    QVERIFY(EditorTest::sameIndexedImage(edited.first().at(2).value<QImage>(), f.canvas.image()));
    QCOMPARE(edited.first().at(3).value<PixelEditCommand::Kind>(), PixelEditCommand::NoMerge);
    QVERIFY(!changed.isEmpty());
}

void TestCanvasTools::strokeOverTheInkMakesNoEdit()
{
    Fixture f;
    f.canvas.setImage(EditorTest::indexedImage(QSize(8, 8), Ink, f.palette.get()));
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    QSignalSpy changed(&f.canvas, &Canvas::imageChanged);
    // The fixture sets no tool, so this first stroke relies on the canvas starting in Draw.
    f.drag(Qt::LeftButton, { { 1, 1 }, { 2, 1 } });
    f.canvas.setMode(Quorvane::Ui::Fill);
    f.drag(Qt::LeftButton, { { 5, 5 } });
    QCOMPARE(edited.size(), 0);
    // Both strokes paint ink over ink. Each image stays the same, so no edit is made, but
    // imageChanged is still emitted twice over the two drags.
    QCOMPARE(changed.size(), 2);
}

// Every entry of a new palette may be black: a stroke still changes indices
// and must still be an edit.
void TestCanvasTools::sameColourIndicesAreStillAnEdit()
{
    Fixture f;
    Palette black;
    black.setEntries(Palette::Entries {});
    // With one colour for all entries, a comparison of the images by colour would find no
    // difference and drop both edits. The indices have to be compared.
    f.canvas.setPalette(&black);
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    f.drag(Qt::LeftButton, { { 1, 1 } });
    f.canvas.setMode(Quorvane::Ui::Line);
    f.drag(Qt::RightButton, { { 0, 7 }, { 7, 7 } });
    QCOMPARE(edited.size(), 2);
    // One pixel from the Draw click and eight from the line along the bottom row. The line is
    // drawn with the right button and still uses the ink.
    QCOMPARE(f.pixelsOf(Ink).size(), 9);
}

void TestCanvasTools::shapePreviewFollowsThePointer()
{
    Fixture f;
    f.canvas.setMode(Quorvane::Ui::RectangleFill);
    QTest::mouseMove(f.window(), f.at(QPoint(1, 1)));
    QTest::mousePress(f.window(), Qt::LeftButton, Qt::NoModifier, f.at(QPoint(1, 1)));
    QTest::mouseMove(f.window(), f.at(QPoint(3, 2)));
    // Taken while the button is still down, so it shows the preview. Points from at() index the
    // grabbed image directly when the device pixel ratio is 1.
    const QImage shown = f.canvas.grab().toImage();
    const QRgb ink = f.palette->colourTable().at(Ink);
    QCOMPARE(shown.pixel(f.at(QPoint(3, 2))), ink);
    QCOMPARE(shown.pixel(f.at(QPoint(1, 1))), ink);
    // The column just past the pointer must still show the background, so the preview ends exactly
    // at the cell under the pointer.
    QCOMPARE(shown.pixel(f.at(QPoint(4, 2))), f.palette->colourTable().at(0));
    QCOMPARE(f.pixelsOf(Ink).size(), 0); // only the preview holds it
    QTest::mouseRelease(f.window(), Qt::LeftButton, Qt::NoModifier, f.at(QPoint(3, 2)));
    // Columns 1 to 3 by rows 1 and 2 make 6 pixels, written to the image only on release.
    QCOMPARE(f.pixelsOf(Ink).size(), 6);
    // After the release no rubber shape is left in the preview.
    QTest::mouseMove(f.window(), f.at(QPoint(6, 6)));
    QCOMPARE(f.canvas.grab().toImage().pixel(f.at(QPoint(6, 6))), f.palette->colourTable().at(0));
}

// Ink first, then paper from the same pixel over the result: the paper also
// takes a patch of ink that touched the filled area.
void TestCanvasTools::fillWithBothButtons()
{
    Fixture f;
    QImage image = EditorTest::indexedImage(QSize(8, 8), 0, f.palette.get());
    for (int y = 0; y < 8; ++y)
        image.setPixel(4, y, 3); // a wall
    // This pixel already has the ink's index before the fill. The left fill flows around it, and
    // it then joins the filled area, so the right fill takes it as well. Painting paper only where
    // the first fill went would leave it behind.
    image.setPixel(0, 0, Ink);
    f.canvas.setImage(image);
    f.canvas.setMode(Quorvane::Ui::Fill);
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    QTest::mouseMove(f.window(), f.at(QPoint(2, 5)));
    QTest::mousePress(f.window(), Qt::LeftButton, Qt::NoModifier, f.at(QPoint(2, 5)));
    // The right button goes down while the left is still held, so the second fill starts before
    // the first press has ended.
    QTest::mousePress(f.window(), Qt::RightButton, Qt::NoModifier, f.at(QPoint(2, 5)));
    QTest::mouseRelease(f.window(), Qt::RightButton, Qt::NoModifier, f.at(QPoint(2, 5)));
    QTest::mouseRelease(f.window(), Qt::LeftButton, Qt::NoModifier, f.at(QPoint(2, 5)));
    // All four columns left of the wall turn to paper, including (0, 0), and no ink is left. The
    // three columns on the other side keep index 0.
    QCOMPARE(f.pixelsOf(Paper), inside(QRect(0, 0, 4, 8)));
    QCOMPARE(f.pixelsOf(0), inside(QRect(5, 0, 3, 8)));
    // The two fills overlap in time and are reported as a single edit, so one undo takes back
    // both.
    QCOMPARE(edited.size(), 1);
}

void TestCanvasTools::pick_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("pixel");
    // In this column and the next, -1 means that the signal must not be emitted at all.
    QTest::addColumn<int>("foreground");
    QTest::addColumn<int>("background");
    QTest::addColumn<int>("ink");
    QTest::addColumn<int>("paper");
    QTest::newRow("left takes the ink") << int(Qt::LeftButton) << QPoint(2, 2) << 42 << -1 << 42 << Paper;
    QTest::newRow("right takes the paper") << int(Qt::RightButton) << QPoint(2, 2) << -1 << 42 << Ink << 42;
    // Picking the index that is already the ink leaves the value as it was, but the signal must
    // still arrive.
    QTest::newRow("the ink again still emits")
        << int(Qt::LeftButton) << QPoint(6, 6) << Ink << -1 << Ink << Paper;
    QTest::newRow("middle picks nothing")
        << int(Qt::MiddleButton) << QPoint(2, 2) << -1 << -1 << Ink << Paper;
}

void TestCanvasTools::pick()
{
    QFETCH(int, button);
    QFETCH(QPoint, pixel);
    QFETCH(int, foreground);
    QFETCH(int, background);
    Fixture f;
    QImage image = f.canvas.image();
    image.setPixel(2, 2, 42);
    image.setPixel(6, 6, Ink);
    f.canvas.setImage(image);
    f.canvas.setMode(Quorvane::Ui::Pick);
    QSignalSpy fore(&f.canvas, &Canvas::foregroundPicked);
    QSignalSpy back(&f.canvas, &Canvas::backgroundPicked);
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    f.drag(Qt::MouseButton(button), { pixel });
    QCOMPARE(fore.size(), foreground < 0 ? 0 : 1);
    QCOMPARE(back.size(), background < 0 ? 0 : 1);
    if (foreground >= 0)
        QCOMPARE(fore.first().first().toInt(), foreground);
    if (background >= 0)
        QCOMPARE(back.first().first().toInt(), background);
    QTEST(f.canvas.requestedInk(), "ink");
    QTEST(f.canvas.requestedPaper(), "paper");
    QCOMPARE(edited.size(), 0);
    // Outside the image nothing is picked.
    QTest::mouseMove(f.window(), QPoint(295, 150));
    QTest::mousePress(f.window(), Qt::LeftButton, Qt::NoModifier, QPoint(295, 150));
    QTest::mouseRelease(f.window(), Qt::LeftButton, Qt::NoModifier, QPoint(295, 150));
    QCOMPARE(fore.size(), foreground < 0 ? 0 : 1);
}

void TestCanvasTools::selectDragAndMenu()
{
    Fixture f;
    f.canvas.setMode(Quorvane::Ui::Select);
    f.drag(Qt::LeftButton, { { 1, 1 }, { 2, 2 }, { 4, 3 } });
    QVERIFY(f.canvas.hasSelection());
    // The drag ends over (4, 3), and that column and row are left out: columns 1 to 3 and rows 1
    // and 2 are selected.
    QCOMPARE(f.canvas.selectedRect(), QRect(1, 1, 3, 2)); // up to the cell under the pointer

    QPointer<QMenu> shown;
    // Has to be set up before the right click, because the menu opens during that drag.
    EditorTest::closeNextPopup(&f.canvas, shown);
    f.drag(Qt::RightButton, { { 6, 6 } });
    QCOMPARE(shown.data(), &f.canvas.contextMenu());
    // The right click lands at (6, 6), outside the selection. It must open the menu without
    // starting a new selection or dropping the old one.
    QVERIFY(f.canvas.hasSelection());
    QCOMPARE(f.canvas.selectedRect(), QRect(1, 1, 3, 2));

    f.drag(Qt::LeftButton, { { 5, 5 } }); // a click selects no pixel
    // An empty selection is not the same as none: after a click hasSelection() is still true
    // although the rectangle is empty. "Select None" is what makes it false.
    QVERIFY(f.canvas.hasSelection());
    QVERIFY(f.canvas.selectedRect().isEmpty());
}

// The Select tool's menu, chosen from with the keyboard: each action works on
// the selection the right click kept.
void TestCanvasTools::contextMenuActions()
{
    Fixture f;
    f.canvas.setMode(Quorvane::Ui::Select);
    f.drag(Qt::LeftButton, { { 1, 1 }, { 3, 3 } });
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    QSignalSpy copied(f.canvas.clipboard(), &CanvasClipboard::copied);
    // The choice is queued before the right click that opens the menu. The click is at (6, 6),
    // away from the selected pixels, so the selection from the first drag serves every action in
    // turn.
    const auto choose = [&f](const QString& text) {
        EditorTest::chooseInNextPopup(&f.canvas, text);
        f.drag(Qt::RightButton, { { 6, 6 } });
    };
    choose("Fill");
    QCOMPARE(f.pixelsOf(Ink), inside(QRect(1, 1, 2, 2)));
    choose("Erase");
    QCOMPARE(f.pixelsOf(Paper), inside(QRect(1, 1, 2, 2)));
    // Erase has just left paper in the selection. Filling it again gives Cut something to change,
    // since painting an index over itself makes no edit.
    choose("Fill");
    choose("Cut");
    QCOMPARE(copied.size(), 1);
    QCOMPARE(copied.first().first().toBool(), true);
    QCOMPARE(f.pixelsOf(Paper), inside(QRect(1, 1, 2, 2)));
    QStringList texts;
    for (const QList<QVariant>& edit : edited)
        texts << edit.first().toString();
    // Cut does two things: it copies to the clipboard, counted above, and it erases the selection,
    // which is reported with the text "Erase". That accounts for the fourth entry.
    QCOMPARE(texts, QStringList({ "Fill", "Erase", "Fill", "Erase" }));
    choose("Paste");
    QCOMPARE(f.canvas.mode(), Quorvane::Ui::Paste);
    QVERIFY(!f.canvas.hasSelection());
    // Paste has switched the tool and cleared the selection, so Select must be chosen again before
    // its menu can be opened.
    f.canvas.setMode(Quorvane::Ui::Select);
    choose("Select All");
    QCOMPARE(f.canvas.selectedRect(), QRect(0, 0, 8, 8));
    choose("Select None");
    QVERIFY(!f.canvas.hasSelection());
}

void TestCanvasTools::cursors_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<int>("shape");
    // Read only for bitmap cursors. The rows with a standard shape hold an empty point that is
    // never compared.
    QTest::addColumn<QPoint>("hotSpot");
    QTest::newRow("draw") << int(Quorvane::Ui::Draw) << int(Qt::CrossCursor) << QPoint();
    QTest::newRow("line") << int(Quorvane::Ui::Line) << int(Qt::CrossCursor) << QPoint();
    QTest::newRow("select") << int(Quorvane::Ui::Select) << int(Qt::ArrowCursor) << QPoint();
    QTest::newRow("fill") << int(Quorvane::Ui::Fill) << int(Qt::BitmapCursor) << QPoint(29, 26);
    QTest::newRow("pick") << int(Quorvane::Ui::Pick) << int(Qt::BitmapCursor) << QPoint(5, 28);
}

void TestCanvasTools::cursors()
{
    QFETCH(int, tool);
    Fixture f;
    f.canvas.setMode(ToolButton(tool));
    QCOMPARE(f.canvas.mode(), ToolButton(tool));
    QTEST(int(f.canvas.cursor().shape()), "shape");
    if (f.canvas.cursor().shape() == Qt::BitmapCursor) {
        QTEST(f.canvas.cursor().hotSpot(), "hotSpot");
        // A bitmap cursor whose picture failed to load could still report the right shape and hot
        // spot, so the pixmap is checked as well.
        QVERIFY(!f.canvas.cursor().pixmap().isNull());
    }
}

void TestCanvasTools::clickAfterScrollActsUnderThePointer_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<Points>("inked");
    QTest::addColumn<int>("ink");
    // The pointer rests over row 3 of the visible area, and the wheel moves the image by two rows,
    // so row 5 ends up beneath it.
    const QPoint underPointer(3, 5);
    QTest::newRow("draw") << int(Quorvane::Ui::Draw) << Points { underPointer } << Ink;
    QTest::newRow("fill") << int(Quorvane::Ui::Fill) << Points { underPointer } << Ink;
    // Pick changes no pixel, so the inked list is empty. The ink becomes 9, the index planted at
    // (3, 5).
    QTest::newRow("pick") << int(Quorvane::Ui::Pick) << Points {} << 9;
}

// The wheel scrolls the image under a pointer that stays put: a click that
// follows without a move acts on the pixel now under the pointer, not on the
// one that was there before the scroll.
void TestCanvasTools::clickAfterScrollActsUnderThePointer()
{
    QFETCH(int, tool);
    Fixture f;
    // At zoom 16 this image takes 512 points, more than the 300 of the canvas. The fixture's 8x8
    // image fits completely and could not scroll.
    QImage image = EditorTest::indexedImage(QSize(32, 32), 0, f.palette.get());
    // A lone pixel tells right from wrong for all three tools. A fill at (3, 5) stays within this
    // one pixel, while a fill at the old position (3, 3) would flood the rest of the image.
    // Picking there would give 0 instead of 9.
    image.setPixel(3, 5, 9);
    f.canvas.setImage(image);
    f.canvas.setMode(ToolButton(tool));
    const QPoint point = f.at(QPoint(3, 3));
    QTest::mouseMove(f.window(), point);
    // An angle delta of -120 is one wheel notch downwards. sendEvent() delivers it directly to the
    // canvas, and no mouse move comes with it, so the canvas must work out for itself which pixel
    // is now under the pointer.
    QWheelEvent wheel(point, f.canvas.mapToGlobal(point), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f.canvas, &wheel);
    // Confirms that the scroll happened. Without it the click would land on the old pixel for a
    // reason that has nothing to do with the tools.
    QCOMPARE(f.canvas.scroll(), QPoint(0, 2));
    QTest::mousePress(f.window(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(f.window(), Qt::LeftButton, Qt::NoModifier, point);
    Points inked;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (f.canvas.image().pixelIndex(x, y) == Ink)
                inked << QPoint(x, y);
    QTEST(inked, "inked");
    QTEST(f.canvas.requestedInk(), "ink");
}

// The wheel scrolls the image under a pointer held still in a Draw stroke:
// the release, with no move after the scroll, is the first event over the
// pixel now under the pointer, and the stroke still reaches it along the
// line from the last pixel it painted.
void TestCanvasTools::strokeReachesTheReleaseAfterAScroll()
{
    Fixture f;
    f.canvas.setImage(EditorTest::indexedImage(QSize(32, 32), 0, f.palette.get()));
    f.canvas.setMode(Quorvane::Ui::Draw);
    const QPoint point = f.at(QPoint(4, 3));
    QTest::mouseMove(f.window(), f.at(QPoint(2, 3)));
    QTest::mousePress(f.window(), Qt::LeftButton, Qt::NoModifier, f.at(QPoint(2, 3)));
    QTest::mouseMove(f.window(), point);
    // The left button is reported as held, because the wheel turns in the middle of the stroke.
    QWheelEvent wheel(point, f.canvas.mapToGlobal(point), QPoint(), QPoint(0, -120), Qt::LeftButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f.canvas, &wheel);
    QCOMPARE(f.canvas.scroll(), QPoint(0, 2));
    // Attached after the press and the move, so it counts only what the release sends: the whole
    // stroke must arrive as one edit.
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    QTest::mouseRelease(f.window(), Qt::LeftButton, Qt::NoModifier, point);
    Points inked;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (f.canvas.image().pixelIndex(x, y) == Ink)
                inked << QPoint(x, y);
    // The press and the move paint columns 2 to 4 of row 3. The scroll puts (4, 5) under the
    // pointer, and the release adds (4, 4) and (4, 5), joining the stroke downwards from its last
    // pixel.
    QCOMPARE(inked, (Points { { 2, 3 }, { 3, 3 }, { 4, 3 }, { 4, 4 }, { 4, 5 } }));
    QCOMPARE(edited.size(), 1);
    // The edit's second image must include the pixels added on release, or redo would bring back a
    // shorter stroke.
    QVERIFY(EditorTest::sameIndexedImage(edited.first().at(2).value<QImage>(), f.canvas.image()));
}

QTEST_MAIN(TestCanvasTools)
#include "tst_canvastools.moc"
#include "widgets/quorvaneui.h"
