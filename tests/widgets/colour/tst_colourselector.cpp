/*
 * Tests ColourSelector, a strip 48 pixels high with the fore and back swatches at the left and a
 * grid of 2 rows by 8 columns showing one bank of 16 entries. Banks count from 1 here, so offset n
 * starts at entry (n - 1) * 16. Clicks in the grid store an index and emit, while the setters and
 * setOffset store silently. Fixture connects a default palette to a selector and shows it; the
 * tests then send mouse events and read back indices, signals and pixels.
 */
#include "widgets/colour/colourselector.h"

#include <QtTest>

#include "model/palette.h"
#include "widgets/support/colourtestsupport.h"

namespace {

// Fixes the width alone, as the selector keeps its own height of 48. The palette is declared first
// and so outlives the selector that is given its address.
struct Fixture
{
    explicit Fixture(int width)
        : selector(nullptr)
    {
        palette.setEntries(Palette::defaultEntries());
        selector.setPalette(&palette);
        selector.setFixedWidth(width);
        shown = ColourTest::showAt(selector, QPoint(20, 20));
    }
    Palette palette;
    ColourSelector selector;
    bool shown = false;
};

} // namespace

class TestColourSelector : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void geometry_data();
    void geometry();
    void clicksPickForeAndBack_data();
    void clicksPickForeAndBack();
    void clicksLeftOfTheGridDoNothing_data();
    void clicksLeftOfTheGridDoNothing();
    void doubleClickReportsTheEntryOnly();
    void setOffsetRebanksSilently();
    void settersStoreSilently();
    void paintsTheBankWithMarksAndSwatches();
    void tooNarrowForCellsIgnoresClicks();
    void withoutPaletteShowsGreyAndIgnoresClicks();
};

void TestColourSelector::construction()
{
    ColourSelector selector(nullptr);
    QCOMPARE(selector.height(), 48);
    QCOMPARE(selector.minimumHeight(), 48);
    QCOMPARE(selector.maximumHeight(), 48);
    QCOMPARE(selector.offset(), 1);
    QCOMPARE(selector.foreIndex(), 7);
    QCOMPARE(selector.backIndex(), 0);
    QVERIFY(selector.palette().isNull());
}

// Cells have whole-pixel widths and the remainder stays left of the grid, so gridLeft is width - 8
// * cellWidth: 200 - 8 * 18 = 56 and 300 - 8 * 31 = 52.
void TestColourSelector::geometry_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("cellWidth");
    QTest::addColumn<int>("gridLeft");
    QTest::newRow("200") << 200 << 18 << 56;
    QTest::newRow("300") << 300 << 31 << 52;
    QTest::newRow("57") << 57 << 1 << 49;
}

void TestColourSelector::geometry()
{
    QFETCH(int, width);
    QFETCH(int, cellWidth);
    QFETCH(int, gridLeft);
    Fixture f(width);
    QVERIFY(f.shown);
    QCOMPARE(f.selector.width(), width);
    QCOMPARE(f.selector.cellWidth(), cellWidth);
    QCOMPARE(f.selector.gridLeft(), gridLeft);
}

// At width 200 the grid starts at 56 with cells 18 wide and 24 high. (57, 30) is column 0, row 1,
// so bank 2 gives 16 + 8 = 24. (199, 47) is column 143 / 18 = 7, row 1, so bank 16 gives 240 + 15
// = 255.
void TestColourSelector::clicksPickForeAndBack_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("entry");
    QTest::newRow("bank 2, second row, first cell") << 2 << QPoint(57, 30) << 24;
    QTest::newRow("bank 1, top row, last cell") << 1 << QPoint(199, 0) << 7;
    QTest::newRow("bank 16, bottom right") << 16 << QPoint(199, 47) << 255;
    // The first x of column 1 and the last y of row 0, so a boundary off by one would give another
    // entry than 32 + 1 = 33.
    QTest::newRow("bank 3, second cell") << 3 << QPoint(56 + 18, 23) << 33;
}

void TestColourSelector::clicksPickForeAndBack()
{
    QFETCH(int, offset);
    QFETCH(QPoint, point);
    QFETCH(int, entry);
    Fixture f(200);
    QVERIFY(f.shown);
    f.selector.setOffset(offset);
    QSignalSpy fore(&f.selector, &ColourSelector::foreColourChanged);
    QSignalSpy back(&f.selector, &ColourSelector::backColourChanged);

    QTest::mouseClick(&f.selector, Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(fore.count(), 1);
    QCOMPARE(fore.at(0).at(0).toInt(), entry);
    QCOMPARE(f.selector.foreIndex(), entry);
    QCOMPARE(back.count(), 0);

    QTest::mouseClick(&f.selector, Qt::RightButton, Qt::NoModifier, point);
    QCOMPARE(back.count(), 1);
    QCOMPARE(back.at(0).at(0).toInt(), entry);
    QCOMPARE(f.selector.backIndex(), entry);
    QCOMPARE(fore.count(), 1);
}

void TestColourSelector::clicksLeftOfTheGridDoNothing_data()
{
    QTest::addColumn<QPoint>("point");
    // An x equal to gridLeft still counts as outside; column 0 is first hit at 57.
    QTest::newRow("on the grid's left edge") << QPoint(56, 10);
    QTest::newRow("on the swatches") << QPoint(20, 20);
    QTest::newRow("left border") << QPoint(1, 1);
}

void TestColourSelector::clicksLeftOfTheGridDoNothing()
{
    QFETCH(QPoint, point);
    Fixture f(200);
    QVERIFY(f.shown);
    QSignalSpy fore(&f.selector, &ColourSelector::foreColourChanged);
    QSignalSpy back(&f.selector, &ColourSelector::backColourChanged);
    QSignalSpy doubled(&f.selector, &ColourSelector::doubleClicked);
    QTest::mouseClick(&f.selector, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseClick(&f.selector, Qt::RightButton, Qt::NoModifier, point);
    QTest::mouseDClick(&f.selector, Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(fore.count() + back.count() + doubled.count(), 0);
    QCOMPARE(f.selector.foreIndex(), 7);
    QCOMPARE(f.selector.backIndex(), 0);
}

// Column 2, row 1 of bank 4 is entry 58. The double click reports it through its own signal and
// leaves the fore index at 55, the starting 7 carried into bank 4 by setOffset.
void TestColourSelector::doubleClickReportsTheEntryOnly()
{
    Fixture f(200);
    QVERIFY(f.shown);
    f.selector.setOffset(4);
    QSignalSpy doubled(&f.selector, &ColourSelector::doubleClicked);
    QSignalSpy fore(&f.selector, &ColourSelector::foreColourChanged);
    QTest::mouseDClick(&f.selector, Qt::LeftButton, Qt::NoModifier, QPoint(56 + 18 * 2 + 1, 25));
    QCOMPARE(doubled.count(), 1);
    QCOMPARE(doubled.at(0).at(0).toInt(), 48 + 8 + 2);
    QCOMPARE(fore.count(), 0);
    QCOMPARE(f.selector.foreIndex(), 48 + 7);
}

// Indices keep their place within the bank: 7 becomes 32 + 7 = 39, and 16, the first of its bank,
// becomes 32. As nothing is emitted, a caller has to read the indices again after a bank switch.
void TestColourSelector::setOffsetRebanksSilently()
{
    ColourSelector selector(nullptr);
    selector.setForeIndex(7);
    selector.setBackIndex(16);
    QSignalSpy fore(&selector, &ColourSelector::foreColourChanged);
    QSignalSpy back(&selector, &ColourSelector::backColourChanged);
    selector.setOffset(3);
    QCOMPARE(selector.offset(), 3);
    QCOMPARE(selector.foreIndex(), 39);
    QCOMPARE(selector.backIndex(), 32);
    QCOMPARE(fore.count() + back.count(), 0);
}

// Both values lie outside the bank on show, entries 0 to 15, and are still stored as given.
void TestColourSelector::settersStoreSilently()
{
    ColourSelector selector(nullptr);
    QSignalSpy fore(&selector, &ColourSelector::foreColourChanged);
    QSignalSpy back(&selector, &ColourSelector::backColourChanged);
    selector.setForeIndex(200);
    selector.setBackIndex(201);
    QCOMPARE(selector.foreIndex(), 200);
    QCOMPARE(selector.backIndex(), 201);
    QCOMPARE(fore.count() + back.count(), 0);
}

// Bank 2 starts at 16, so fore entry 19 is column 3 of row 0 and back entry 28 is column 4 of row
// 1. The marks are looked for in those two cells.
void TestColourSelector::paintsTheBankWithMarksAndSwatches()
{
    Fixture f(200);
    QVERIFY(f.shown);
    f.selector.setOffset(2);
    f.selector.setForeIndex(16 + 3);
    f.selector.setBackIndex(16 + 12);
    const QImage image = ColourTest::grab(f.selector);

    // Cells: the colour at a corner away from the centred mark.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 8; ++column) {
            const QPoint corner(56 + column * 18 + 1, row * 24 + 1);
            QCOMPARE(image.pixelColor(corner), f.palette.colour(16 + row * 8 + column));
        }
    }
    // A grey line between the cells.
    QCOMPARE(image.pixelColor(56 + 17, 5), QColor(127, 127, 127));
    // The last pixel column and the last pixel row of a cell belong to the line, leaving 17 by 23
    // pixels of colour.
    QCOMPARE(image.pixelColor(60, 23), QColor(127, 127, 127));
    // The back colour around the inset fore colour.
    QCOMPARE(image.pixelColor(2, 2), f.palette.colour(28));
    QCOMPARE(image.pixelColor(54, 47), f.palette.colour(28));
    QCOMPARE(image.pixelColor(10, 10), f.palette.colour(19));
    // The inset's last pixel; one further right is back colour again.
    QCOMPARE(image.pixelColor(44, 37), f.palette.colour(19));
    QCOMPARE(image.pixelColor(45, 37), f.palette.colour(28));

    // The marks show in white in the fore and back cells only.
    auto hasWhite = [&image](int column, int row) {
        // Scans the 17 by 23 coloured pixels without the line. A cell that was itself pure white
        // would count as marked, so the cells passed in must have another colour.
        for (int y = row * 24; y < row * 24 + 23; ++y) {
            for (int x = 56 + column * 18; x < 56 + column * 18 + 17; ++x) {
                if (image.pixelColor(x, y) == QColor(Qt::white))
                    return true;
            }
        }
        return false;
    };
    QVERIFY(hasWhite(3, 0));
    QVERIFY(hasWhite(4, 1));
    QVERIFY(!hasWhite(2, 0));
    QVERIFY(!hasWhite(5, 1));
}

// At width 52 the cells are 0 pixels wide, so even a click on the last pixel column has no entry
// to pick.
void TestColourSelector::tooNarrowForCellsIgnoresClicks()
{
    Fixture f(52);
    QVERIFY(f.shown);
    QCOMPARE(f.selector.cellWidth(), 0);
    QSignalSpy fore(&f.selector, &ColourSelector::foreColourChanged);
    QTest::mouseClick(&f.selector, Qt::LeftButton, Qt::NoModifier, QPoint(51, 10));
    QTest::mouseDClick(&f.selector, Qt::LeftButton, Qt::NoModifier, QPoint(51, 10));
    QCOMPARE(fore.count(), 0);
    QCOMPARE(f.selector.foreIndex(), 7);
}

// (100, 10) would be column 2 of row 0 if there were a palette. Without one, neither click emits,
// and grid and swatches share the grey of the lines.
void TestColourSelector::withoutPaletteShowsGreyAndIgnoresClicks()
{
    Fixture f(200);
    QVERIFY(f.shown);
    f.selector.setPalette(nullptr);
    QSignalSpy fore(&f.selector, &ColourSelector::foreColourChanged);
    QSignalSpy doubled(&f.selector, &ColourSelector::doubleClicked);
    QTest::mouseClick(&f.selector, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    QTest::mouseDClick(&f.selector, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    QCOMPARE(fore.count() + doubled.count(), 0);
    const QImage image = ColourTest::grab(f.selector);
    QCOMPARE(image.pixelColor(100, 10), QColor(127, 127, 127));
    QCOMPARE(image.pixelColor(20, 20), QColor(127, 127, 127));
}

QTEST_MAIN(TestColourSelector)
#include "tst_colourselector.moc"
