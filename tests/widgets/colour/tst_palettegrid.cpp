/*
 * Drives a PaletteGrid through mouse events and checks which entries a drag selects, what is
 * painted, and which palette's edits cause a repaint. Most tests start from a Fixture, which shows
 * the grid on the default entries, and read the outcome from the selectionChanged signal, from
 * first() and last(), or from a grabbed image. Whole-pixel gestures go through QTest, fractional
 * ones and those outside the grid through send(). A press point is truncated while a drag point is
 * rounded and clamped, so the same position can fall in two different cells.
 */
#include "widgets/colour/palettegrid.h"
#include "widgets/colour/paletteselection.h"

#include <QMouseEvent>
#include <QPointingDevice>
#include <QtTest>

#include "model/palette.h"
#include "widgets/support/colourtestsupport.h"

namespace {

// Entries lie sixteen to a row in cells 16 pixels square, so entry 19 has its corner at (48, 16)
// and its centre at (56, 24). The centre is far enough from the edges that rounding cannot shift
// it into a neighbour.
QPoint cellCentre(int index)
{
    return PaletteSelection::cellPoint(index) + QPoint(8, 8);
}

// The palette is declared before the grid, so the grid is destroyed while its palette still
// exists. A failed show cannot end a test from inside the constructor; it is kept in shown, which
// each test using a Fixture verifies first.
struct Fixture
{
    Fixture()
        : grid(nullptr)
    {
        palette.setEntries(Palette::defaultEntries());
        grid.setPalette(&palette);
        shown = ColourTest::showAt(grid, QPoint(10, 10));
    }
    Palette palette;
    PaletteGrid grid;
    bool shown = false;
};

// QTest's mouse calls take whole pixels, so a position such as 15.7 needs an event built by hand.
// sendEvent() delivers at once and straight to the widget, also for points outside it, so state
// can be checked on the next line. The last argument is the button state after the event: a
// release passes Qt::NoButton.
void send(QWidget& widget, QEvent::Type type, QPointF position, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, position, widget.mapToGlobal(position), Qt::LeftButton, buttons, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(&widget, &event);
}

// Counts the paint events that reach the grid and still draws it, so a test can tell whether a
// repaint happened and also grab real pixels.
class CountingGrid : public PaletteGrid
{
public:
    CountingGrid()
        : PaletteGrid(nullptr)
    { }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        PaletteGrid::paintEvent(event);
    }
};

// A widget's update() posts a request to its window; delivering what is
// posted draws every repaint asked for so far, with no wait.
void drawPendingUpdates()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Whether any pixel of the cell differs from black.
bool litCell(const QImage& image, int index)
{
    // The scan takes in the full 16 by 16 pixels, borders included, so an outline that only runs
    // along an edge counts as lit.
    const QPoint origin = PaletteSelection::cellPoint(index);
    for (int y = origin.y(); y < origin.y() + 16; ++y) {
        for (int x = origin.x(); x < origin.x() + 16; ++x) {
            if (image.pixelColor(x, y) != QColor(Qt::black))
                return true;
        }
    }
    return false;
}

} // namespace

class TestPaletteGrid : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void pressTruncatesAndDragRoundsAndClamps_data();
    void pressTruncatesAndDragRoundsAndClamps();
    void selectionIsARunInReadingOrder_data();
    void selectionIsARunInReadingOrder();
    void fractionalPressAndMoveFallInDifferentColumns();
    void dragPastTheTopLeftStartsAtZero();
    void pressIgnoredWhenDisabledOrWithoutPalette();
    void paintsEntriesAndTheSelection();
    void followsThePaletteItShows();
};

void TestPaletteGrid::construction()
{
    PaletteGrid grid(nullptr);
    QCOMPARE(grid.windowTitle(), QStringLiteral("Palette Grid Colour Chooser"));
    QCOMPARE(grid.minimumSize(), QSize(256, 256));
    QCOMPARE(grid.maximumSize(), QSize(256, 256));
    // Both points start on entry 0, so it shows selected.
    QCOMPARE(grid.pressPoint(), QPoint(0, 0));
    QCOMPARE(grid.currentPoint(), QPoint(0, 0));
    QCOMPARE(grid.first(), 0);
    QCOMPARE(grid.last(), 0);
    QVERIFY(!grid.isDragging());
}

// Truncation goes toward zero, so -0.6 presses at 0, while a drag rounds it to -1 and clamps that
// to 0. The press is not clamped: -30 and 300 come back as they are. At the other end a drag
// rounds 255.6 to 256, one past the last pixel, and the clamp gives 255.
void TestPaletteGrid::pressTruncatesAndDragRoundsAndClamps_data()
{
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("drag");
    QTest::newRow("whole") << QPointF(20, 30) << QPoint(20, 30) << QPoint(20, 30);
    QTest::newRow("15.7") << QPointF(15.7, 15.7) << QPoint(15, 15) << QPoint(16, 16);
    QTest::newRow("15.4") << QPointF(15.4, 0.2) << QPoint(15, 0) << QPoint(15, 0);
    QTest::newRow("left of and above") << QPointF(-30, -0.6) << QPoint(-30, 0) << QPoint(0, 0);
    QTest::newRow("right of and below") << QPointF(300, 255.6) << QPoint(300, 255) << QPoint(255, 255);
}

void TestPaletteGrid::pressTruncatesAndDragRoundsAndClamps()
{
    QFETCH(QPointF, position);
    QFETCH(QPoint, press);
    QFETCH(QPoint, drag);
    QCOMPARE(PaletteSelection::pressPoint(position), press);
    QCOMPARE(PaletteSelection::dragPoint(position), drag);
}

// An index is row times 16 plus column: cell (3, 1) is 19 and cell (1, 2) is 33. The run holds the
// indexes between the two ends, not the rectangle they span, so a drag from 200 up to 15 gives 15
// to 200.
void TestPaletteGrid::selectionIsARunInReadingOrder_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("cell (3, 1) to cell (1, 2)") << 19 << cellCentre(33) << 19 << 33;
    QTest::newRow("backwards") << 33 << cellCentre(19) << 19 << 33;
    QTest::newRow("one cell") << 77 << cellCentre(77) << 77 << 77;
    QTest::newRow("up and right") << 200 << cellCentre(15) << 15 << 200;
    QTest::newRow("off the bottom right") << 250 << QPoint(255, 255) << 250 << 255;
}

void TestPaletteGrid::selectionIsARunInReadingOrder()
{
    QFETCH(int, from);
    QFETCH(QPoint, to);
    QFETCH(int, first);
    QFETCH(int, last);
    Fixture f;
    QVERIFY(f.shown);
    QSignalSpy selection(&f.grid, &PaletteGrid::selectionChanged);
    QTest::mousePress(&f.grid, Qt::LeftButton, Qt::NoModifier, cellCentre(from));
    QVERIFY(f.grid.isDragging());
    QTest::mouseMove(&f.grid, to);
    QTest::mouseRelease(&f.grid, Qt::LeftButton, Qt::NoModifier, to);
    QVERIFY(!f.grid.isDragging());
    // The whole gesture gives one signal, with the lower index first whichever way the drag went.
    QCOMPARE(selection.count(), 1);
    QCOMPARE(selection.at(0).at(0).toInt(), first);
    QCOMPARE(selection.at(0).at(1).toInt(), last);
    QCOMPARE(f.grid.first(), first);
    QCOMPARE(f.grid.last(), last);
}

void TestPaletteGrid::fractionalPressAndMoveFallInDifferentColumns()
{
    Fixture f;
    QVERIFY(f.shown);
    QSignalSpy selection(&f.grid, &PaletteGrid::selectionChanged);
    send(f.grid, QEvent::MouseButtonPress, QPointF(15.7, 3), Qt::LeftButton);
    QCOMPARE(f.grid.pressPoint(), QPoint(15, 3));
    // The position is the same but the rule is not: the move rounds 15.7 to 16, the first pixel of
    // column 1, where the press truncated it to 15 in column 0. Entries 0 and 1 end up selected
    // without any motion.
    send(f.grid, QEvent::MouseMove, QPointF(15.7, 3), Qt::LeftButton);
    QCOMPARE(f.grid.currentPoint(), QPoint(16, 3));
    send(f.grid, QEvent::MouseButtonRelease, QPointF(15.7, 3), Qt::NoButton);
    QCOMPARE(selection.count(), 1);
    QCOMPARE(selection.at(0).at(0).toInt(), 0);
    QCOMPARE(selection.at(0).at(1).toInt(), 1);
}

void TestPaletteGrid::dragPastTheTopLeftStartsAtZero()
{
    Fixture f;
    QVERIFY(f.shown);
    QSignalSpy selection(&f.grid, &PaletteGrid::selectionChanged);
    QTest::mousePress(&f.grid, Qt::LeftButton, Qt::NoModifier, cellCentre(40));
    send(f.grid, QEvent::MouseMove, QPointF(-40, -25), Qt::LeftButton);
    QCOMPARE(f.grid.currentPoint(), QPoint(0, 0));
    send(f.grid, QEvent::MouseButtonRelease, QPointF(-40, -25), Qt::NoButton);
    QCOMPARE(selection.count(), 1);
    QCOMPARE(selection.at(0).at(0).toInt(), 0);
    QCOMPARE(selection.at(0).at(1).toInt(), 40);
}

// An accepted press on entry 50 would put the press point at (40, 56). That it stays at (0, 0)
// shows the press was dropped, first for want of a palette, then, with the palette back, because
// of the right button.
void TestPaletteGrid::pressIgnoredWhenDisabledOrWithoutPalette()
{
    Fixture f;
    QVERIFY(f.shown);
    f.grid.setPalette(nullptr);
    QTest::mousePress(&f.grid, Qt::LeftButton, Qt::NoModifier, cellCentre(50));
    QVERIFY(!f.grid.isDragging());
    QCOMPARE(f.grid.pressPoint(), QPoint(0, 0));

    f.grid.setPalette(&f.palette);
    QTest::mousePress(&f.grid, Qt::RightButton, Qt::NoModifier, cellCentre(50));
    QVERIFY(!f.grid.isDragging());
    QCOMPARE(f.grid.pressPoint(), QPoint(0, 0));
}

void TestPaletteGrid::paintsEntriesAndTheSelection()
{
    Fixture f;
    QVERIFY(f.shown);
    f.palette.setTransparencyIndex(70);
    const QImage colours = ColourTest::grab(f.grid);
    for (int index : { 1, 19, 128, 255 }) {
        const QPoint origin = PaletteSelection::cellPoint(index);
        QCOMPARE(colours.pixelColor(origin + QPoint(7, 7)), f.palette.colour(index));
        // A black line on the right and bottom of every cell.
        QCOMPARE(colours.pixelColor(origin + QPoint(15, 7)), QColor(Qt::black));
        QCOMPARE(colours.pixelColor(origin + QPoint(7, 15)), QColor(Qt::black));
    }
    QCOMPARE(colours.pixelColor(cellCentre(70)), QColor(Qt::black));

    // On a black palette only the selection's outline is lit.
    f.palette.setEntries(Palette::Entries {});
    QTest::mousePress(&f.grid, Qt::LeftButton, Qt::NoModifier, cellCentre(19));
    QTest::mouseMove(&f.grid, cellCentre(33));
    QTest::mouseRelease(&f.grid, Qt::LeftButton, Qt::NoModifier, cellCentre(33));
    const QImage outline = ColourTest::grab(f.grid);
    // The run fills row 1 from column 3 to its end and row 2 up to column 1. An outline around the
    // two end cells alone would fail at 25.
    for (int index : { 19, 20, 25, 31, 32, 33 })
        QVERIFY2(litCell(outline, index), qPrintable(QString::number(index)));
    for (int index : { 0, 1, 50, 100, 200, 255 })
        QVERIFY2(!litCell(outline, index), qPrintable(QString::number(index)));

    // A disabled grid shows no selection.
    f.grid.setEnabled(false);
    const QImage disabled = ColourTest::grab(f.grid);
    QVERIFY(!litCell(disabled, 25));
}

void TestPaletteGrid::followsThePaletteItShows()
{
    Palette first;
    Palette second;
    CountingGrid grid;
    grid.setPalette(&first);
    QVERIFY(ColourTest::showAt(grid, QPoint(10, 10)));
    // The switch comes while the grid is on the screen, so the grid has to stop reacting to the
    // first palette as well as start reacting to the second.
    grid.setPalette(&second);
    QTRY_VERIFY(grid.paints > 0);
    // Every repaint asked for so far is drawn before the count restarts.
    drawPendingUpdates();

    // Edits of the palette no longer shown leave the grid alone: an update
    // they asked for would be drawn here.
    grid.paints = 0;
    first.setColour(5, QColor(255, 255, 255));
    drawPendingUpdates();
    // Zero means something only because pending updates were delivered just before; otherwise a
    // repaint still waiting would go unseen.
    QCOMPARE(grid.paints, 0);

    // Edits of the one shown are drawn.
    second.setColour(5, QColor(0, 255, 0));
    QTRY_VERIFY(grid.paints > 0);
    QCOMPARE(ColourTest::grab(grid).pixelColor(cellCentre(5)), QColor(0, 255, 0));
}

QTEST_MAIN(TestPaletteGrid)
#include "tst_palettegrid.moc"
