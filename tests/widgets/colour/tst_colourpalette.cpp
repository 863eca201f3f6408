/*
 * Tests ColourPalette, a picker made of a swatch and a grid of cells, together with
 * ColourPaletteLayout, which turns positions into entry numbers. The geometry checks use the
 * layout directly; the interaction checks mostly show a picker through Fixture, send it mouse
 * events and compare signals, indices, palette contents and grabbed pixels. Left and right clicks
 * change the picker's indices, while a middle click or a confirmed popover edit changes the
 * palette that both share. Spies are attached after any setOffset call meant as setup, because
 * setOffset itself emits.
 */
#include "widgets/colour/colourpalette.h"
#include "widgets/colour/colourpalettelayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QtTest>

#include "model/palette.h"
#include "widgets/support/colourtestsupport.h"

using ColourTest::Blue;
using ColourTest::Green;
using ColourTest::Red;

Q_DECLARE_METATYPE(Qt::Orientation)
Q_DECLARE_METATYPE(ColourTest::Channel)

namespace {

// Takes the height from the layout class, so the widget has the proportions its grid needs. A
// vertical 256-entry picker 96 wide gets 96 + 32 * 12 = 480.
QSize sizeFor(Qt::Orientation orientation, bool sixteen, int width)
{
    return QSize(width, ColourPaletteLayout::heightForWidth(orientation, sixteen, width));
}

// A picker of the given width and height for width, shown on the offscreen
// screen with a default Next palette.
struct Fixture
{
    // The mode is set before the widget is shown, so the first paint has the final grid. The tests
    // check shown themselves, because a QVERIFY in here would return from the constructor without
    // stopping the test.
    Fixture(Qt::Orientation orientation, bool sixteen, int width, QPoint at = QPoint(10, 10))
        : picker(orientation, nullptr)
    {
        palette.setEntries(Palette::defaultEntries());
        picker._sixteenColours = sixteen;
        picker.setPalette(&palette);
        picker.setFixedSize(sizeFor(orientation, sixteen, width));
        shown = ColourTest::showAt(picker, at);
    }
    // Declared before picker and so destroyed after it, since the picker is given this object's
    // address.
    Palette palette;
    ColourPalette picker;
    bool shown = false;
};

QPoint cellCentre(const ColourPaletteLayout& layout, int column, int row)
{
    return layout.cellOrigin(column, row)
        + QPoint(layout.cellSize().width() / 2, layout.cellSize().height() / 2);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for its
// namesake, which then runs once per row. Widgets and palettes are local to a test function, so
// the tests do not depend on their order.
class TestColourPalette : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void everyCellHitsItsOwnEntry_data();
    void everyCellHitsItsOwnEntry();
    void clicksPickPrimaryAndSecondary_data();
    void clicksPickPrimaryAndSecondary();
    void clicksOutsideTheGridDoNothing_data();
    void clicksOutsideTheGridDoNothing();
    void sixteenColourBankIsPicked();
    void setOffsetRebanksBothIndices();
    void setOffsetIgnoresBanksOutOfRange_data();
    void setOffsetIgnoresBanksOutOfRange();
    void middleClickSetsTransparencyIndexSilently();
    void horizontalHoverIsOutlined();
    void verticalHoverIsNotOutlined();
    void popoverOpensOnTheSideWithRoom_data();
    void popoverOpensOnTheSideWithRoom();
    void doubleClickOnTheSwatchOpensNothing();
    void confirmedEditStoresTheLevelsShown_data();
    void confirmedEditStoresTheLevelsShown();
    void deadPaletteDrawsBackgroundAndIgnoresClicks();
};

// Vertical grids number down the columns: at width 96 the cells are 12 pixels, so (13, 96 + 25) is
// column 1, row 2, entry 1 * 32 + 2 = 34. Horizontal grids number along the rows: (72, 8) is
// column 1, row 1, entry 1 * 32 + 1 = 33.
void TestColourPalette::geometry_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<bool>("sixteen");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("cell");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("entry");

    QTest::newRow("vertical 256") << Qt::Vertical << false << 0 << 96 << 480 << QSize(12, 12) << QPoint(0, 96)
                                  << QPoint(13, 96 + 25) << 34;
    QTest::newRow("vertical 256 ignores the offset")
        << Qt::Vertical << false << 5 << 96 << 480 << QSize(12, 12) << QPoint(0, 96) << QPoint(13, 96 + 25)
        << 34;
    // Sixteen colours stand in 2 columns of 8 rows. Offset 3 starts the bank at 48, and column 1,
    // row 1 adds 8 + 1, giving 57.
    QTest::newRow("vertical 16") << Qt::Vertical << true << 3 << 96 << 96 + 8 * 48 << QSize(48, 48)
                                 << QPoint(0, 96) << QPoint(50, 96 + 49) << 48 + 8 + 1;
    QTest::newRow("horizontal 256") << Qt::Horizontal << false << 0 << 320 << 64 << QSize(8, 8)
                                    << QPoint(64, 0) << QPoint(72, 8) << 33;
    // Cells stay whole pixels: 32 columns of 8 take 256 of the 330, and the 10 spare pixels widen
    // the swatch from 64 to 74. At y = 7 the point is still in row 0.
    QTest::newRow("horizontal 256 uneven width") << Qt::Horizontal << false << 0 << 330 << 64 << QSize(8, 8)
                                                 << QPoint(74, 0) << QPoint(74 + 31 * 8, 7) << 31;
    QTest::newRow("horizontal 16") << Qt::Horizontal << true << 3 << 320 << 64 << QSize(32, 32)
                                   << QPoint(64, 0) << QPoint(64, 0) << 48;
    QTest::newRow("horizontal 16 second row") << Qt::Horizontal << true << 2 << 320 << 64 << QSize(32, 32)
                                              << QPoint(64, 0) << QPoint(64 + 32 * 7, 32) << 32 + 15;
}

// Compares the widget's heightForWidth and the layout's geometry with the same row, so the two
// cannot drift apart. The picker needs neither a palette nor to be shown for this.
void TestColourPalette::geometry()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(bool, sixteen);
    QFETCH(int, offset);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSize, cell);
    QFETCH(QPoint, origin);
    QFETCH(QPoint, point);
    QFETCH(int, entry);

    ColourPalette picker(orientation, nullptr);
    picker._sixteenColours = sixteen;
    QVERIFY(picker.hasHeightForWidth());
    QCOMPARE(picker.heightForWidth(width), height);

    const ColourPaletteLayout layout(orientation, sixteen, offset, QSize(width, height));
    QCOMPARE(layout.cellSize(), cell);
    QCOMPARE(layout.gridOrigin(), origin);
    QCOMPARE(layout.indexAt(point), entry);
    // The swatch takes everything before the grid.
    QCOMPARE(layout.swatch(),
             orientation == Qt::Vertical ? QRect(0, 0, width, width) : QRect(0, 0, origin.x(), height));
}

void TestColourPalette::everyCellHitsItsOwnEntry_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<bool>("sixteen");
    QTest::addColumn<int>("offset");
    QTest::newRow("vertical 256") << Qt::Vertical << false << 0;
    QTest::newRow("vertical 16") << Qt::Vertical << true << 7;
    QTest::newRow("horizontal 256") << Qt::Horizontal << false << 0;
    QTest::newRow("horizontal 16") << Qt::Horizontal << true << 15;
}

// Checks that indexAt undoes entry: a number is computed from column and row, then looked up again
// from pixels of that cell.
void TestColourPalette::everyCellHitsItsOwnEntry()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(bool, sixteen);
    QFETCH(int, offset);
    const ColourPaletteLayout layout(orientation, sixteen, offset, sizeFor(orientation, sixteen, 320));
    const int count = layout.columns() * layout.rows();
    QCOMPARE(count, sixteen ? 16 : 256);

    QSet<int> seen;
    for (int row = 0; row < layout.rows(); ++row) {
        for (int column = 0; column < layout.columns(); ++column) {
            const int entry = layout.entry(column, row);
            const QPoint origin = layout.cellOrigin(column, row);
            // The cell's first and last pixel must both hit it; a boundary wrong by one would
            // return a neighbour. For an 8-pixel cell this is origin + (7, 7).
            const QPoint far = origin + QPoint(layout.cellSize().width() - 1, layout.cellSize().height() - 1);
            QCOMPARE(layout.indexAt(origin), entry);
            QCOMPARE(layout.indexAt(far), entry);
            seen.insert(entry);
        }
    }
    // Each entry of the bank (or of the palette) once, in the order of the
    // orientation: down the columns when vertical, along the rows otherwise.
    QCOMPARE(seen.size(), count);
    // The count alone would accept the wrong bank, so the lowest entry is checked too: offset 15
    // gives 240. The step from row 0 to row 1 then tells the orders apart: 1 when vertical, 32 or
    // 8 when horizontal.
    const int base = sixteen ? 16 * offset : 0;
    QCOMPARE(*std::min_element(seen.cbegin(), seen.cend()), base);
    QCOMPARE(layout.entry(0, 1) - layout.entry(0, 0), orientation == Qt::Vertical ? 1 : layout.columns());
}

void TestColourPalette::clicksPickPrimaryAndSecondary_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<int>("width");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("entry");
    QTest::newRow("vertical") << Qt::Vertical << 96 << QPoint(13, 96 + 25) << 34;
    QTest::newRow("horizontal") << Qt::Horizontal << 320 << QPoint(72, 8) << 33;
    // The bottom right pixel: column (319 - 64) / 8 = 31, row 63 / 8 = 7, so entry 7 * 32 + 31 =
    // 255.
    QTest::newRow("horizontal last cell") << Qt::Horizontal << 320 << QPoint(319, 63) << 255;
}

void TestColourPalette::clicksPickPrimaryAndSecondary()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(int, width);
    QFETCH(QPoint, point);
    QFETCH(int, entry);
    Fixture f(orientation, false, width);
    QVERIFY(f.shown);
    QSignalSpy primary(&f.picker, &ColourPalette::primaryIndexChanged);
    QSignalSpy secondary(&f.picker, &ColourPalette::secondaryIndexChanged);

    QTest::mouseClick(&f.picker, Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(primary.count(), 1);
    QCOMPARE(primary.at(0).at(0).toInt(), entry);
    QCOMPARE(f.picker.primaryIndex(), entry);
    QCOMPARE(secondary.count(), 0);

    QTest::mouseClick(&f.picker, Qt::RightButton, Qt::NoModifier, point);
    QCOMPARE(secondary.count(), 1);
    QCOMPARE(secondary.at(0).at(0).toInt(), entry);
    QCOMPARE(f.picker.secondaryIndex(), entry);
    QCOMPARE(primary.count(), 1);

    // The swatch shows the secondary colour around the primary one.
    f.picker.setPrimaryColour(3);
    // The primary index was moved to 3 because both clicks hit the same cell, and the ring and the
    // centre would otherwise have had one colour.
    const QImage image = ColourTest::grab(f.picker);
    const QRect swatch = f.picker.layoutNow().swatch();
    QCOMPARE(image.pixelColor(swatch.topLeft() + QPoint(1, 1)), f.palette.colour(entry));
    QCOMPARE(image.pixelColor(swatch.center()), f.palette.colour(3));
}

void TestColourPalette::clicksOutsideTheGridDoNothing_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<QPoint>("point");
    QTest::newRow("vertical swatch") << Qt::Vertical << QPoint(40, 40);
    QTest::newRow("horizontal swatch") << Qt::Horizontal << QPoint(30, 30);
}

// Sends all three buttons to the swatch, where the layout has no cell. Both indices must keep
// their starting value of 1, and the palette's transparency index must stay at -1.
void TestColourPalette::clicksOutsideTheGridDoNothing()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(QPoint, point);
    Fixture f(orientation, false, orientation == Qt::Vertical ? 96 : 320);
    QVERIFY(f.shown);
    QSignalSpy primary(&f.picker, &ColourPalette::primaryIndexChanged);
    QSignalSpy secondary(&f.picker, &ColourPalette::secondaryIndexChanged);
    QTest::mouseClick(&f.picker, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseClick(&f.picker, Qt::RightButton, Qt::NoModifier, point);
    QTest::mouseClick(&f.picker, Qt::MiddleButton, Qt::NoModifier, point);
    QCOMPARE(primary.count(), 0);
    QCOMPARE(secondary.count(), 0);
    QCOMPARE(f.picker.primaryIndex(), 1);
    QCOMPARE(f.picker.secondaryIndex(), 1);
    QCOMPARE(f.palette.transparencyIndex(), -1);
}

void TestColourPalette::sixteenColourBankIsPicked()
{
    Fixture f(Qt::Horizontal, true, 320);
    QVERIFY(f.shown);
    // Done before the spy is attached: the bank switch moves the primary index from 1 to 49 and
    // emits, which would spoil the count below.
    f.picker.setOffset(3);
    QSignalSpy primary(&f.picker, &ColourPalette::primaryIndexChanged);
    const ColourPaletteLayout layout = f.picker.layoutNow();
    QTest::mouseClick(&f.picker, Qt::LeftButton, Qt::NoModifier, cellCentre(layout, 0, 0));
    QCOMPARE(primary.count(), 1);
    QCOMPARE(primary.at(0).at(0).toInt(), 48);

    // The grid shows entries 48..63.
    const QImage image = ColourTest::grab(f.picker);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 8; ++column)
            QCOMPARE(image.pixelColor(cellCentre(layout, column, row)),
                     f.palette.colour(48 + row * 8 + column));
    }
}

// An index keeps its place within its bank when the bank changes: 5 % 16 + 2 * 16 = 37 and 200 %
// 16 + 2 * 16 = 40. Both moves are announced, once each, so a listener can follow a bank switch as
// it does a click.
void TestColourPalette::setOffsetRebanksBothIndices()
{
    ColourPalette picker(Qt::Horizontal, nullptr);
    picker.setPrimaryColour(5);
    picker.setSecondaryColour(200);
    QSignalSpy primary(&picker, &ColourPalette::primaryIndexChanged);
    QSignalSpy secondary(&picker, &ColourPalette::secondaryIndexChanged);
    picker.setOffset(2);
    QCOMPARE(picker.offset(), 2);
    QCOMPARE(picker.primaryIndex(), 37);
    QCOMPARE(picker.secondaryIndex(), 40);
    QCOMPARE(primary.count(), 1);
    QCOMPARE(primary.at(0).at(0).toInt(), 37);
    QCOMPARE(secondary.count(), 1);
    QCOMPARE(secondary.at(0).at(0).toInt(), 40);
}

void TestColourPalette::setOffsetIgnoresBanksOutOfRange_data()
{
    QTest::addColumn<int>("offset");
    QTest::newRow("16") << 16;
    QTest::newRow("-1") << -1;
}

// A refused offset must change nothing and emit nothing. The secondary index is not set here: it
// starts at 1, and the accepted offset 4 takes it to 4 * 16 + 1 = 65. The spies come after that
// call so its signals are not counted.
void TestColourPalette::setOffsetIgnoresBanksOutOfRange()
{
    QFETCH(int, offset);
    ColourPalette picker(Qt::Horizontal, nullptr);
    picker.setOffset(4);
    picker.setPrimaryColour(70);
    QSignalSpy primary(&picker, &ColourPalette::primaryIndexChanged);
    QSignalSpy secondary(&picker, &ColourPalette::secondaryIndexChanged);
    picker.setOffset(offset);
    QCOMPARE(picker.offset(), 4);
    QCOMPARE(picker.primaryIndex(), 70);
    QCOMPARE(picker.secondaryIndex(), 65);
    QCOMPARE(primary.count(), 0);
    QCOMPARE(secondary.count(), 0);
}

// The entry is first seen in its own colour, so the black pixel at the end can be put down to the
// click. None of the four signals fires, so code listening to them does not learn of the new
// transparency index.
void TestColourPalette::middleClickSetsTransparencyIndexSilently()
{
    Fixture f(Qt::Horizontal, false, 320);
    QVERIFY(f.shown);
    const ColourPaletteLayout layout = f.picker.layoutNow();
    const QPoint centre = cellCentre(layout, 9, 0);
    QCOMPARE(ColourTest::grab(f.picker).pixelColor(centre), f.palette.colour(9));

    QSignalSpy primary(&f.picker, &ColourPalette::primaryIndexChanged);
    QSignalSpy secondary(&f.picker, &ColourPalette::secondaryIndexChanged);
    QSignalSpy changed(&f.palette, &Palette::colourChanged);
    QSignalSpy edited(&f.palette, &Palette::colourEdited);
    QTest::mouseClick(&f.picker, Qt::MiddleButton, Qt::NoModifier, centre);
    QCOMPARE(f.palette.transparencyIndex(), 9);
    QCOMPARE(primary.count() + secondary.count() + changed.count() + edited.count(), 0);
    QCOMPARE(f.palette.colour(9).alpha(), 0);

    // At the next paint the entry shows the background.
    QCOMPARE(ColourTest::grab(f.picker).pixelColor(centre), QColor(Qt::black));
}

// The outline lies inside the cell: with 8-pixel cells its corners are at offsets 0 and 7, the
// inner pixel (3, 3) keeps the entry's colour, and offset 8 belongs to a neighbour that must stay
// unmarked.
void TestColourPalette::horizontalHoverIsOutlined()
{
    Fixture f(Qt::Horizontal, false, 320);
    QVERIFY(f.shown);
    const ColourPaletteLayout layout = f.picker.layoutNow();
    // Entry 42: column 10 of row 1, a dark colour between dark neighbours.
    const QPoint origin = layout.cellOrigin(10, 1);
    QTest::mouseMove(&f.picker, origin + QPoint(3, 3));
    // The move may arrive through the event loop, so the check is repeated while events are
    // processed.
    QTRY_COMPARE(f.picker.hoverIndex(), 42);

    const QImage image = ColourTest::grab(f.picker);
    const QColor white(Qt::white);
    QCOMPARE(image.pixelColor(origin), white);
    QCOMPARE(image.pixelColor(origin + QPoint(7, 0)), white);
    QCOMPARE(image.pixelColor(origin + QPoint(0, 7)), white);
    QCOMPARE(image.pixelColor(origin + QPoint(7, 7)), white);
    QCOMPARE(image.pixelColor(origin + QPoint(3, 3)), f.palette.colour(42));
    QVERIFY(image.pixelColor(origin + QPoint(8, 3)) != white);
    QVERIFY(image.pixelColor(origin + QPoint(3, 8)) != white);

    // Leaving takes the mark away.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&f.picker, &leave);
    QCOMPARE(f.picker.hoverIndex(), -1);
    QCOMPARE(ColourTest::grab(f.picker).pixelColor(origin), QColor(f.palette.colour(42)));
}

// The vertical picker still tracks the hovered entry, 1 * 32 + 2 = 34, but the cell's corner keeps
// the entry's colour where the horizontal picker would draw white.
void TestColourPalette::verticalHoverIsNotOutlined()
{
    Fixture f(Qt::Vertical, false, 96);
    QVERIFY(f.shown);
    const ColourPaletteLayout layout = f.picker.layoutNow();
    const QPoint origin = layout.cellOrigin(1, 2);
    QTest::mouseMove(&f.picker, origin + QPoint(3, 3));
    QTRY_COMPARE(f.picker.hoverIndex(), 34);
    QCOMPARE(ColourTest::grab(f.picker).pixelColor(origin), f.palette.colour(34));
}

void TestColourPalette::popoverOpensOnTheSideWithRoom_data()
{
    QTest::addColumn<int>("anchorX");
    QTest::addColumn<bool>("opensLeft");
    // The rows depend on a screen 800 wide: an anchor at 400, half of that, still opens to the
    // right, and 401 opens to the left. On another width this compare fails and returns before any
    // row is added.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().width(), 800);
    QTest::newRow("far from the edge") << 100 << false;
    QTest::newRow("anchor at 400") << 400 << false;
    QTest::newRow("anchor at 401") << 401 << true;
    QTest::newRow("near the edge") << 700 << true;
}

void TestColourPalette::popoverOpensOnTheSideWithRoom()
{
    QFETCH(int, anchorX);
    QFETCH(bool, opensLeft);
    const QPoint click(72, 8);
    Fixture f(Qt::Horizontal, false, 320, QPoint(anchorX - click.x(), 50));
    QVERIFY(f.shown);
    // Put the click exactly on the wanted screen column, whatever frame the
    // window system adds.
    const int shift = anchorX - f.picker.mapToGlobal(click).x();
    f.picker.move(f.picker.pos() + QPoint(shift, 0));
    QTRY_COMPARE(f.picker.mapToGlobal(click).x(), anchorX);

    // Stored before the double click, as the popover must open with this word: its new swatch
    // matches entry 33 and its priority box is checked.
    f.palette.setEntry(33, ushort(0xB5 << 8 | 0x80));
    QTest::mouseDClick(&f.picker, Qt::LeftButton, Qt::NoModifier, click);
    QVERIFY(f.picker.popover().isVisible());
    QCOMPARE(f.picker.editIndex(), 33);
    QCOMPARE(f.picker.popover()._editor._newSwatch._colour, f.palette.colour(33));
    QVERIFY(f.picker.popover()._editor._priorityBox.isChecked());

    const QPoint anchor = f.picker.mapToGlobal(click);
    const QRect frame = f.picker.popover().geometry();
    // Uses x + width because QRect::right() is one less and would miss the anchor by a pixel.
    if (opensLeft)
        QCOMPARE(frame.x() + frame.width(), anchor.x());
    else
        QCOMPARE(frame.x(), anchor.x());
    QCOMPARE(frame.y(), anchor.y() - frame.height() / 2);
}

void TestColourPalette::doubleClickOnTheSwatchOpensNothing()
{
    Fixture f(Qt::Vertical, false, 96);
    QVERIFY(f.shown);
    QTest::mouseDClick(&f.picker, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QVERIFY(!f.picker.popover().isVisible());
    QCOMPARE(f.picker.editIndex(), -1);
}

// Makes 24 rows, three channels by eight levels. The channel also indexes names, so the enum
// values must run 0, 1, 2 as red, green, blue.
void TestColourPalette::confirmedEditStoresTheLevelsShown_data()
{
    QTest::addColumn<ColourTest::Channel>("channel");
    QTest::addColumn<int>("level");
    const char* names[] = { "red", "green", "blue" };
    for (ColourTest::Channel channel : { Red, Green, Blue }) {
        for (int level = 0; level < 8; ++level)
            QTest::addRow("%s %d", names[channel], level) << channel << level;
    }
}

// Follows an edit from the double click to the stored word. Since 7 is odd, 7 - level never equals
// level. Red at level 3 starts from { 4, 5, 2 } and is stored as { 3, 5, 2 } with priority, which
// odd levels switch on.
void TestColourPalette::confirmedEditStoresTheLevelsShown()
{
    QFETCH(ColourTest::Channel, channel);
    QFETCH(int, level);
    Fixture f(Qt::Vertical, false, 96);
    QVERIFY(f.shown);
    // The entry starts at the opposite level so the slider has to move.
    const ColourTest::Levels start = ColourTest::withLevel({ 3, 5, 2 }, channel, 7 - level);
    const bool priority = level % 2 == 1;
    f.palette.setEntry(34, ColourTest::word(start, false));

    QTest::mouseDClick(&f.picker, Qt::LeftButton, Qt::NoModifier, QPoint(13, 96 + 25));
    QVERIFY(f.picker.popover().isVisible());
    ColourEditor& editor = f.picker.popover()._editor;
    ColourTest::moveSlider(editor, channel, level);
    if (priority)
        ColourTest::click(&editor._priorityBox);
    ColourTest::click(&editor._confirmButton);

    QVERIFY(!f.picker.popover().isVisible());
    const ColourTest::Levels expected = ColourTest::withLevel(start, channel, level);
    QCOMPARE(f.palette.entry(34), ColourTest::word(expected, priority));
    // The picker repaints with the colour the palette now reads.
    QCOMPARE(ColourTest::grab(f.picker).pixelColor(QPoint(13, 96 + 25)), f.palette.colour(34));
}

// Takes the palette away from a visible picker. A click on what was cell 33 then picks nothing, a
// double click opens no popover, and swatch and grid are both drawn black.
void TestColourPalette::deadPaletteDrawsBackgroundAndIgnoresClicks()
{
    Fixture f(Qt::Horizontal, false, 320);
    QVERIFY(f.shown);
    f.picker.setPalette(nullptr);
    QSignalSpy primary(&f.picker, &ColourPalette::primaryIndexChanged);
    QTest::mouseClick(&f.picker, Qt::LeftButton, Qt::NoModifier, QPoint(72, 8));
    QTest::mouseDClick(&f.picker, Qt::LeftButton, Qt::NoModifier, QPoint(72, 8));
    QCOMPARE(primary.count(), 0);
    QVERIFY(!f.picker.popover().isVisible());
    const QImage image = ColourTest::grab(f.picker);
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::black));
    QCOMPARE(image.pixelColor(72, 8), QColor(Qt::black));
}

// The .moc file is included below because the Q_OBJECT class is defined in a .cpp, so its
// meta-object code must be compiled in this same unit.
QTEST_MAIN(TestColourPalette)
#include "tst_colourpalette.moc"
