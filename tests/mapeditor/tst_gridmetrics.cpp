/*
 * Checks the arithmetic that places a map grid in a widget: layout, fitting, zoom, scrolling, and
 * conversions between widget points, map pixels and cells. Each test is a pair of slots, where the
 * _data slot fills a table and its partner runs once per row, usually on a GridMetrics made by
 * metricsWith() with further fields set by hand. The tests share no state, so the expected values
 * follow from the row and the constants in its test slot.
 */
#include <QTest>

#include "mapeditor/gridmetrics.h"
#include "mapeditor/tools/selecttool.h"

using MapEditor::GridMetrics;

// Qt Test pairs a slot with its table by the _data suffix, so the two must be renamed together.
// Values are streamed in the order of the addColumn() calls, and each QFETCH must repeat a
// column's name and type.
class TestGridMetrics : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void fit_data();
    void fit();
    void zoomSteps_data();
    void zoomSteps();
    void scroll_data();
    void scroll();
    void mapPixelToWidget_data();
    void mapPixelToWidget();
    void cellAt_data();
    void cellAt();
    void snappedCell_data();
    void snappedCell();
    void selectedCells_data();
    void selectedCells();
};

namespace {

// Sets the cell size and view port; a test that depends on mapRect, scrollPosition or snap has to
// assign it afterwards. The default view port size of (-1, -1) is what QSize() gives too, and
// stands for unset.
GridMetrics metricsWith(int cellSize, bool viewPort = false, QSize viewPortSize = QSize(-1, -1))
{
    GridMetrics metrics;
    metrics.cellSize = cellSize;
    metrics.viewPortEnabled = viewPort;
    metrics.viewPortSize = viewPortSize;
    return metrics;
}

} // namespace

void TestGridMetrics::layout_data()
{
    QTest::addColumn<QSize>("mapSize");
    QTest::addColumn<QSize>("widgetSize");
    QTest::addColumn<int>("cellSize");
    QTest::addColumn<bool>("viewPort");
    QTest::addColumn<QSize>("viewPortSize");
    QTest::addColumn<QRect>("mapRect");
    QTest::addColumn<QPoint>("scrollDelta");

    // 640 / 32 = 20 columns and 480 / 32 = 15 rows fit, so the largest scroll position is (100 -
    // 20, 50 - 15) = (80, 35).
    QTest::newRow("larger map fills the widget") << QSize(100, 50) << QSize(640, 480) << 32 << false
                                                 << QSize(-1, -1) << QRect(0, 0, 640, 480) << QPoint(80, 35);
    // The map takes 320 x 160 pixels, and half of what is left over on each axis is (160, 160).
    // Nothing is hidden, so the scroll range is 0.
    QTest::newRow("small map centred") << QSize(10, 5) << QSize(640, 480) << 32 << false << QSize(-1, -1)
                                       << QRect(160, 160, 320, 160) << QPoint(0, 0);
    // The widget has room for 62 x 46 cells, but 40 x 32 are shown: 1280 x 1024 pixels, centred at
    // (360, 238). The range grows to 100 - 40 = 60 and 100 - 32 = 68.
    QTest::newRow("view port limits the cells")
        << QSize(100, 100) << QSize(2000, 1500) << 32 << true << QSize(40, 32) << QRect(360, 238, 1280, 1024)
        << QPoint(60, 68);
    // The size is still set but the flag is off, so the full 62 x 46 cells come back.
    QTest::newRow("view port off again") << QSize(100, 100) << QSize(2000, 1500) << 32 << false
                                         << QSize(40, 32) << QRect(8, 14, 1984, 1472) << QPoint(38, 54);
    // 100 / 32 gives 3 whole columns and 70 / 32 gives 2 rows; the 4 and 6 pixels left over are
    // split around the area.
    QTest::newRow("partial cells at the edge are not shown")
        << QSize(100, 100) << QSize(100, 70) << 32 << false << QSize(-1, -1) << QRect(2, 3, 96, 64)
        << QPoint(97, 98);
    // An empty map gives an empty rectangle at the widget's centre, and a range of 0 rather than a
    // negative one.
    QTest::newRow("map without rows or columns") << QSize(0, 0) << QSize(640, 480) << 32 << false
                                                 << QSize(-1, -1) << QRect(320, 240, 0, 0) << QPoint(0, 0);
    QTest::newRow("cell size 6 after a fit") << QSize(100, 50) << QSize(640, 480) << 6 << false
                                             << QSize(-1, -1) << QRect(20, 90, 600, 300) << QPoint(0, 0);
}

void TestGridMetrics::layout()
{
    QFETCH(QSize, mapSize);
    QFETCH(QSize, widgetSize);
    QFETCH(int, cellSize);
    QFETCH(bool, viewPort);
    QFETCH(QSize, viewPortSize);
    QFETCH(QRect, mapRect);
    QFETCH(QPoint, scrollDelta);

    const MapEditor::GridLayout layout
        = MapEditor::layoutGrid(metricsWith(cellSize, viewPort, viewPortSize), mapSize, widgetSize);
    QCOMPARE(layout.mapRect, mapRect);
    QCOMPARE(layout.scrollDelta, scrollDelta);
}

void TestGridMetrics::fit_data()
{
    QTest::addColumn<QSize>("mapSize");
    QTest::addColumn<QSize>("widgetSize");
    QTest::addColumn<bool>("viewPort");
    QTest::addColumn<QSize>("viewPortSize");
    QTest::addColumn<int>("cellSize");

    // The smaller quotient wins, so that both axes fit: 640 / 100 = 6 and 480 / 50 = 9.
    QTest::newRow("wide 6, high 9") << QSize(100, 50) << QSize(640, 480) << false << QSize() << 6;
    // 640 / 20 = 32 and 480 / 10 = 48; the map's own size would give 6.
    QTest::newRow("view port counts, not the map")
        << QSize(100, 50) << QSize(640, 480) << true << QSize(20, 10) << 32;
    // 640 / 4096 is 0 in whole numbers, and a cell size of 0 could not be divided by later.
    QTest::newRow("huge map stays at 1") << QSize(4096, 256) << QSize(640, 480) << false << QSize() << 1;
    // Columns count as 1, giving 640, so the rows decide with 480 / 10 = 48.
    QTest::newRow("no columns divides by 1") << QSize(0, 10) << QSize(640, 480) << false << QSize() << 48;
    QTest::newRow("no rows or columns") << QSize(0, 0) << QSize(640, 480) << false << QSize() << 480;
    // An enabled view port is used even when empty or unset: its counts are raised to 1 and give
    // 480, where the 10 x 10 map would give 48.
    QTest::newRow("empty view port") << QSize(10, 10) << QSize(640, 480) << true << QSize(0, 0) << 480;
    QTest::newRow("unset view port") << QSize(10, 10) << QSize(640, 480) << true << QSize(-1, -1) << 480;
}

void TestGridMetrics::fit()
{
    QFETCH(QSize, mapSize);
    QFETCH(QSize, widgetSize);
    QFETCH(bool, viewPort);
    QFETCH(QSize, viewPortSize);
    QFETCH(int, cellSize);

    QCOMPARE(MapEditor::fitCellSize(metricsWith(32, viewPort, viewPortSize), mapSize, widgetSize), cellSize);
}

void TestGridMetrics::zoomSteps_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");

    QTest::newRow("lowest") << 1 << 2 << 1;
    QTest::newRow("middle") << 4 << 5 << 3;
    QTest::newRow("highest") << 8 << 8 << 7;
    // A zoom beyond the range of 1 to 8 is not pulled back into it. Stepping out from 9 is
    // accepted because it lands on 8, while 12 would land on 11 and stays.
    QTest::newRow("one above the highest") << 9 << 9 << 8;
    QTest::newRow("far above") << 12 << 12 << 12;
    // Stepping in from 0 reaches 1, but stepping out would go below the range and leaves 0.
    QTest::newRow("zero") << 0 << 1 << 0;
}

void TestGridMetrics::zoomSteps()
{
    QFETCH(int, zoom);
    QFETCH(int, in);
    QFETCH(int, out);

    QCOMPARE(MapEditor::zoomedIn(zoom), in);
    QCOMPARE(MapEditor::zoomedOut(zoom), out);
}

void TestGridMetrics::scroll_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QPoint>("step");
    QTest::addColumn<QPoint>("result");

    // A 100 x 50 map in a 640 x 480 area at cell 32: largest position (80, 35).
    QTest::newRow("right") << QPoint(0, 0) << QPoint(1, 0) << QPoint(1, 0);
    // A step of 7 moves one cell, so the size of the step does not set the distance.
    QTest::newRow("only the sign counts") << QPoint(0, 0) << QPoint(7, 0) << QPoint(1, 0);
    QTest::newRow("right at the end") << QPoint(80, 0) << QPoint(1, 0) << QPoint(80, 0);
    QTest::newRow("left at 0") << QPoint(0, 3) << QPoint(-1, 0) << QPoint(0, 3);
    QTest::newRow("left") << QPoint(5, 3) << QPoint(-4, 0) << QPoint(4, 3);
    QTest::newRow("diagonal moves a column only") << QPoint(0, 0) << QPoint(1, 1) << QPoint(1, 0);
    // The column is tried first, and the row gets its turn when the column cannot move. At column
    // 80 the same diagonal step therefore goes down.
    QTest::newRow("refused column lets the row move") << QPoint(80, 0) << QPoint(1, 1) << QPoint(80, 1);
    QTest::newRow("down at the end") << QPoint(0, 35) << QPoint(0, 1) << QPoint(0, 35);
    QTest::newRow("up") << QPoint(2, 35) << QPoint(0, -1) << QPoint(2, 34);
    QTest::newRow("up at 0") << QPoint(2, 0) << QPoint(0, -1) << QPoint(2, 0);
    QTest::newRow("no step") << QPoint(2, 2) << QPoint(0, 0) << QPoint(2, 2);
}

void TestGridMetrics::scroll()
{
    QFETCH(QPoint, position);
    QFETCH(QPoint, step);
    QFETCH(QPoint, result);

    GridMetrics metrics = metricsWith(32);
    // The visible cell count comes from this rectangle: 640 x 480 at cell size 32 is 20 x 15,
    // which sets the end positions the table relies on.
    metrics.mapRect = QRect(0, 0, 640, 480);
    metrics.scrollPosition = position;
    QCOMPARE(MapEditor::scrolledBy(metrics, QSize(100, 50), step), result);
}

void TestGridMetrics::mapPixelToWidget_data()
{
    QTest::addColumn<int>("cellSize");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QPoint>("widget");

    // A cell is 8 map pixels wide, so the scale is 32 / 8 = 4 and (16, 3) becomes (64, 12).
    QTest::newRow("cell 32 scales by 4")
        << 32 << QPoint(0, 0) << QPoint(0, 0) << QPoint(16, 3) << QPoint(64, 12);
    // Scrolling by (2, 1) cells takes off (16, 8) map pixels, which leaves the origin of the map
    // area.
    QTest::newRow("scroll and map origin")
        << 32 << QPoint(2, 1) << QPoint(10, 20) << QPoint(16, 8) << QPoint(10, 20);
    // 0.75 a map pixel: 2 * 0.75 = 1.5 rounds to 2, 6 * 0.75 = 4.5 to 5.
    QTest::newRow("halves round up") << 6 << QPoint(0, 0) << QPoint(0, 0) << QPoint(2, 6) << QPoint(2, 5);
    QTest::newRow("negative halves round down")
        << 6 << QPoint(0, 0) << QPoint(0, 0) << QPoint(-2, -6) << QPoint(-2, -5);
    // The scale is 1.5: (5 - 8) * 1.5 = -4.5 rounds to -5, and adding the origin 5 gives 0.
    // Rounding after the addition would turn 0.5 into 1, so the order matters.
    QTest::newRow("left of the scrolled view")
        << 12 << QPoint(1, 0) << QPoint(5, 5) << QPoint(5, 1) << QPoint(0, 7);
    QTest::newRow("below a half") << 6 << QPoint(0, 0) << QPoint(0, 0) << QPoint(1, -1) << QPoint(1, -1);
}

void TestGridMetrics::mapPixelToWidget()
{
    QFETCH(int, cellSize);
    QFETCH(QPoint, scroll);
    QFETCH(QPoint, topLeft);
    QFETCH(QPoint, position);
    QFETCH(QPoint, widget);

    GridMetrics metrics = metricsWith(cellSize);
    metrics.scrollPosition = scroll;
    metrics.mapRect = QRect(topLeft, QSize(100, 100));
    QCOMPARE(metrics.mapPixelToWidget(position), widget);
}

void TestGridMetrics::cellAt_data()
{
    QTest::addColumn<QPoint>("widget");
    QTest::addColumn<QPoint>("cell");

    // Map area at (160, 160), cell 32, scrolled to (3, 2).
    QTest::newRow("first cell") << QPoint(160, 160) << QPoint(3, 2);
    QTest::newRow("last pixel of the first cell") << QPoint(191, 191) << QPoint(3, 2);
    QTest::newRow("next cell") << QPoint(192, 224) << QPoint(4, 4);
    // 150 - 160 = -10, and -10 / 32 truncates to 0, so the column stays 3. At 120 the offset of
    // -40 gives -1 and column 2.
    QTest::newRow("a few pixels left truncates to the first column") << QPoint(150, 170) << QPoint(3, 2);
    QTest::newRow("a whole cell left") << QPoint(120, 170) << QPoint(2, 2);
}

void TestGridMetrics::cellAt()
{
    QFETCH(QPoint, widget);
    QFETCH(QPoint, cell);

    GridMetrics metrics = metricsWith(32);
    metrics.mapRect = QRect(160, 160, 320, 160);
    metrics.scrollPosition = QPoint(3, 2);
    QCOMPARE(metrics.cellAt(widget), cell);
    // The way back yields the cell's top-left corner, not the point that was asked for: (191, 191)
    // is in cell (3, 2), whose corner is (160, 160).
    QCOMPARE(metrics.cellToWidget(cell), QPoint(160 + (cell.x() - 3) * 32, 160 + (cell.y() - 2) * 32));
}

void TestGridMetrics::snappedCell_data()
{
    QTest::addColumn<int>("snap");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QPoint>("widget");
    QTest::addColumn<QPoint>("cell");

    QTest::newRow("snap 1") << 1 << QPoint(0, 0) << QPoint(5 * 32 + 3, 7 * 32) << QPoint(5, 7);
    QTest::newRow("snap 4") << 4 << QPoint(0, 0) << QPoint(5 * 32 + 3, 7 * 32) << QPoint(4, 4);
    QTest::newRow("snap 4 on a multiple")
        << 4 << QPoint(0, 0) << QPoint(8 * 32, 12 * 32 + 31) << QPoint(8, 12);
    // View cell (5, 7) snaps to (4, 4), plus (2, 1) is (6, 5), snapped again (4, 4).
    QTest::newRow("snap 4 scrolled") << 4 << QPoint(2, 1) << QPoint(5 * 32, 7 * 32) << QPoint(4, 4);
}

void TestGridMetrics::snappedCell()
{
    QFETCH(int, snap);
    QFETCH(QPoint, scroll);
    QFETCH(QPoint, widget);
    QFETCH(QPoint, cell);

    GridMetrics metrics = metricsWith(32);
    metrics.snap = snap;
    metrics.scrollPosition = scroll;
    metrics.mapRect = QRect(0, 0, 640, 480);
    QCOMPARE(metrics.snappedCellAt(widget), cell);
}

void TestGridMetrics::selectedCells_data()
{
    QTest::addColumn<QRect>("band");
    QTest::addColumn<QRect>("cells");

    // Map area at (160, 112), cell 32, scrolled to (2, 1).
    QTest::newRow("one pixel") << QRect(170, 120, 1, 1) << QRect(2, 1, 1, 1);
    // A QRect made from two points includes both. The last point is (230 - 160) / 32 = 2 and (180
    // - 112) / 32 = 2 cells in, and the scroll (2, 1) makes it (4, 3).
    QTest::newRow("across cells") << QRect(QPoint(170, 120), QPoint(230, 180))
                                  << QRect(QPoint(2, 1), QPoint(4, 3));
    QTest::newRow("last pixel of a cell") << QRect(QPoint(191, 143), QPoint(191, 143)) << QRect(2, 1, 1, 1);
    // A press left of or above the map area rounds down, not toward zero.
    QTest::newRow("from outside the map area")
        << QRect(QPoint(150, 100), QPoint(200, 150)) << QRect(QPoint(1, 0), QPoint(3, 2));
    // -160 / 32 = -5 plus 2 is -3, and -112 / 32 = -3.5 rounds down to -4, plus 1 is -3. Cells
    // before the map's first are returned as they are, so a caller must clip them.
    QTest::newRow("far outside") << QRect(QPoint(0, 0), QPoint(161, 113))
                                 << QRect(QPoint(-3, -3), QPoint(2, 1));
}

void TestGridMetrics::selectedCells()
{
    QFETCH(QRect, band);
    QFETCH(QRect, cells);

    QCOMPARE(MapEditor::selectedCells(band, QRect(160, 112, 320, 256), 32, QPoint(2, 1)), cells);
}

// The tested functions take plain sizes, points and rectangles, so no GUI application is started;
// a test that creates a widget would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestGridMetrics)
#include "tst_gridmetrics.moc"
