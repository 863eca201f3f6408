/*
 * Checks how a FlowLayout measures and places items by comparing it with row positions worked out
 * by hand. Most tests fill a parentless layout with FixedItem objects, which report a set size and
 * record the rectangle they are given. A test then asks for heightForWidth, sizeHint or
 * minimumSize, or calls setGeometry and reads the recorded rectangles back. The expected numbers
 * come from one rule: items keep their hint size, a row wraps when the next item would pass the
 * band, and half of a row's free width, rounded down, goes to its left. Further tests cover
 * ownership, empty items and nesting.
 */
#include "widgets/flowlayout.h"

#include <QPushButton>
#include <QtTest>

namespace {

// A layout item of fixed size that records where the layout put it.
class FixedItem : public QLayoutItem
{
public:
    // A default QSize is -1 x -1 and therefore invalid, which is how the constructor tells that no
    // minimum was given and falls back to the hint. The deleted flag is optional.
    explicit FixedItem(QSize hint, bool empty = false, QSize minimum = QSize(), bool* deleted = nullptr)
        : _hint(hint)
        , _minimum(minimum.isValid() ? minimum : hint)
        , _empty(empty)
        , _deleted(deleted)
    { }
    // Writes through the caller's pointer, so the flag has to outlive the item and must be
    // declared before the layout that owns it.
    ~FixedItem() override
    {
        if (_deleted) {
            *_deleted = true;
        }
    }
    QSize sizeHint() const override { return _hint; }
    QSize minimumSize() const override { return _minimum; }
    QSize maximumSize() const override { return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); }
    Qt::Orientations expandingDirections() const override { return {}; }
    // Counting the calls, not just storing the rectangle, lets a test prove that a measuring pass
    // placed nothing, even if an item would have been put at its old position.
    void setGeometry(const QRect& rect) override
    {
        _geometry = rect;
        ++_placed;
    }
    QRect geometry() const override { return _geometry; }
    bool isEmpty() const override { return _empty; }

    QSize _hint;
    QSize _minimum;
    bool _empty;
    bool* _deleted;
    QRect _geometry;
    int _placed = 0;
};

// The layout owns the new items. The returned pointers are only for looking at them and dangle
// once the layout is destroyed.
QList<FixedItem*> fill(FlowLayout& layout, const QList<QSize>& sizes)
{
    QList<FixedItem*> items;
    for (const QSize& size : sizes) {
        auto* item = new FixedItem(size);
        layout.addItem(item);
        items.append(item);
    }
    return items;
}

QList<QSize> squares(int count, int side = 36)
{
    return QList<QSize>(count, QSize(side, side));
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot whose name ends in _data is not a
// test itself: it fills the table for the slot of the same name, which then runs once per row.
class TestFlowLayout : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void heightForWidthMovesNothing();
    void placementHonoursRectOriginAndMargins();
    void sizeHint_data();
    void sizeHint();
    void emptyLayout();
    void minimumSizeIsLargestItemPlusMargins();
    void hiddenWidgetsTakeNoRoom();
    void negativeSpacing();
    void itemAccessOutOfRange();
    void destructionDeletesItems();
    void nestedFlowLayout();
};

// For a row, x starts at (width - row width) / 2 in whole pixels, and y grows by the row's height
// plus the spacing. The height column is the bottom of the last row, with no spacing after it.
void TestFlowLayout::placement_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<QList<QPoint>>("positions");
    QTest::addColumn<int>("height");

    // 36 + 1 + 36 = 73 in a band of 75: one pixel free on each side.
    QTest::newRow("two per row in 75")
        << 75 << 1 << squares(4) << QList<QPoint> { { 1, 0 }, { 38, 0 }, { 1, 37 }, { 38, 37 } } << 73;
    // 72 cannot hold 73: every button on its own row, centred (offset 18).
    QTest::newRow("one per row in 72")
        << 72 << 1 << squares(3) << QList<QPoint> { { 18, 0 }, { 18, 37 }, { 18, 74 } } << 110;
    QTest::newRow("exact fit, free 1 not shifted")
        << 74 << 1 << squares(2) << QList<QPoint> { { 0, 0 }, { 37, 0 } } << 36;
    QTest::newRow("free 3 shifts by 1")
        << 76 << 1 << squares(2) << QList<QPoint> { { 1, 0 }, { 38, 0 } } << 36;
    // Three buttons take 36 * 3 + 2 = 110 of 111, so the free pixel halves to 0. The fourth is
    // alone with 111 - 36 = 75 free and starts at 37.
    QTest::newRow("last row centred on its own")
        << 111 << 1 << squares(4) << QList<QPoint> { { 0, 0 }, { 37, 0 }, { 74, 0 }, { 37, 37 } } << 73;
    // The 100 pixel item has negative free width, which must count as 0 or the item would start
    // left of the band. The next row is 10 + 1 + 10 = 21 wide, so (50 - 21) / 2 = 14.
    QTest::newRow("wider than band stays left, next wraps")
        << 50 << 1 << QList<QSize> { { 100, 20 }, { 10, 10 }, { 10, 10 } }
        << QList<QPoint> { { 0, 0 }, { 14, 21 }, { 25, 21 } } << 31;
    QTest::newRow("rows take the tallest item, items top-aligned")
        << 100 << 2 << QList<QSize> { { 30, 10 }, { 30, 40 }, { 30, 20 }, { 60, 5 } }
        << QList<QPoint> { { 3, 0 }, { 35, 0 }, { 67, 0 }, { 20, 42 } } << 47;
    // The first item leaves the row's width at 0, so the 40 pixel item joins it although 0 + 4 +
    // 40 = 44 exceeds the band of 40. The last item wraps to y = 10 + 4 and is centred at (40 - 5)
    // / 2 = 17.
    QTest::newRow("zero-width first item pulls the next onto its row")
        << 40 << 4 << QList<QSize> { { 0, 10 }, { 40, 10 }, { 5, 10 } }
        << QList<QPoint> { { 0, 0 }, { 4, 0 }, { 17, 14 } } << 24;
    QTest::newRow("spacing 0") << 72 << 0 << squares(3) << QList<QPoint> { { 0, 0 }, { 36, 0 }, { 18, 36 } }
                               << 72;
}

void TestFlowLayout::placement()
{
    QFETCH(int, width);
    QFETCH(int, spacing);
    QFETCH(QList<QSize>, sizes);
    QFETCH(QList<QPoint>, positions);
    QFETCH(int, height);

    FlowLayout layout(nullptr, 8);
    layout.setContentsMargins(0, 0, 0, 0);
    layout.setSpacing(spacing);
    QList<FixedItem*> items = fill(layout, sizes);

    // Measured before anything is placed, so the answer cannot depend on an earlier setGeometry.
    // The positions below then have to agree with this height.
    QCOMPARE(layout.heightForWidth(width), height);
    layout.setGeometry(QRect(0, 0, width, height));
    QCOMPARE(layout.geometry(), QRect(0, 0, width, height));
    for (int i = 0; i < items.size(); ++i) {
        // Items get exactly their hint size, never stretched.
        QCOMPARE(items[i]->_geometry, QRect(positions[i], sizes[i]));
    }
}

void TestFlowLayout::heightForWidthMovesNothing()
{
    FlowLayout layout(nullptr, 8);
    layout.setSpacing(1);
    QList<FixedItem*> items = fill(layout, squares(5));
    QVERIFY(layout.hasHeightForWidth());
    // Rows of 2, 2 and 1 give three heights and two spacings. At 1000 all five fit, as they need
    // only 5 * 36 + 4 = 184.
    QCOMPARE(layout.heightForWidth(75), 36 * 3 + 2);
    QCOMPARE(layout.heightForWidth(1000), 36);
    for (FixedItem* item : items) {
        QCOMPARE(item->_placed, 0);
    }
    QCOMPARE(layout.expandingDirections(), Qt::Orientations());
}

void TestFlowLayout::placementHonoursRectOriginAndMargins()
{
    FlowLayout layout(nullptr, 8);
    layout.setContentsMargins(3, 5, 7, 11);
    layout.setSpacing(1);
    QList<FixedItem*> items = fill(layout, squares(3));

    // Band: 10 + 3 .. 10 + 95 - 1 - 7, i.e. 13..97, 85 wide: two per row, free 12.
    const QRect rect(10, 20, 95, 300);
    layout.setGeometry(rect);
    // 13 + 12 / 2 = 19 across and 20 + 5 = 25 down; the second button follows 37 further on. The
    // third has 85 - 36 = 49 free, so it starts at 13 + 24 = 37, one row lower at 25 + 37 = 62.
    QCOMPARE(items[0]->_geometry.topLeft(), QPoint(19, 25));
    QCOMPARE(items[1]->_geometry.topLeft(), QPoint(56, 25));
    QCOMPARE(items[2]->_geometry.topLeft(), QPoint(37, 62));
    // Margins top and bottom plus two rows and one spacing.
    QCOMPARE(layout.heightForWidth(95), 5 + 36 + 1 + 36 + 11);
}

// The hint's width is that of the first maximum items side by side, and its height is what all the
// items need at that width. For eight of ten that is 295 wide, and the remaining two make a second
// row: 36 + 1 + 36 = 73.
void TestFlowLayout::sizeHint_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("hint");

    QTest::newRow("eight of ten") << 8 << 10 << QSize(8 * 36 + 7, 73);
    QTest::newRow("fewer items than maximum") << 8 << 3 << QSize(3 * 36 + 2, 36);
    QTest::newRow("one per row") << 1 << 4 << QSize(36, 4 * 36 + 3);
    // With a width of 0 no two buttons share a row, so the height is the same as for one per row.
    QTest::newRow("maximum 0 counts nothing") << 0 << 4 << QSize(0, 4 * 36 + 3);
}

void TestFlowLayout::sizeHint()
{
    QFETCH(int, maximum);
    QFETCH(int, count);
    QFETCH(QSize, hint);

    FlowLayout layout(nullptr, maximum);
    layout.setContentsMargins(0, 0, 0, 0);
    layout.setSpacing(1);
    fill(layout, squares(count));
    QCOMPARE(layout.sizeHint(), hint);
}

void TestFlowLayout::emptyLayout()
{
    FlowLayout layout(nullptr, 8);
    layout.setContentsMargins(3, 5, 7, 11);
    layout.setSpacing(1);
    QCOMPARE(layout.count(), 0);
    QCOMPARE(layout.heightForWidth(200), 16);
    QCOMPARE(layout.heightForWidth(0), 16);
    QCOMPARE(layout.sizeHint(), QSize(10, 16));
    // One less in both directions than the margins of 10 x 16: the result equals the margins added
    // to an invalid size of -1 x -1, not to 0 x 0.
    QCOMPARE(layout.minimumSize(), QSize(9, 15));

    // Only empty items count as none at all.
    layout.addItem(new FixedItem(QSize(36, 36), true));
    // An empty item still has an index and is counted here, while the measurements below stay
    // those of a layout without items.
    QCOMPARE(layout.count(), 1);
    QCOMPARE(layout.heightForWidth(200), 16);
    QCOMPARE(layout.sizeHint(), QSize(10, 16));
    QCOMPARE(layout.minimumSize(), QSize(9, 15));
}

// Width and height are maximised separately, so 40 comes from the first item and 30 from the
// second. The third is empty; if it were measured, the result would be 90 plus margins.
void TestFlowLayout::minimumSizeIsLargestItemPlusMargins()
{
    FlowLayout layout(nullptr, 8);
    layout.setContentsMargins(1, 2, 3, 4);
    layout.addItem(new FixedItem(QSize(50, 50), false, QSize(40, 10)));
    layout.addItem(new FixedItem(QSize(50, 50), false, QSize(20, 30)));
    layout.addItem(new FixedItem(QSize(90, 90), true, QSize(90, 90)));
    QCOMPARE(layout.minimumSize(), QSize(40 + 4, 30 + 6));
}

void TestFlowLayout::hiddenWidgetsTakeNoRoom()
{
    QWidget parent;
    // Passing the widget installs the layout on it and hands over ownership, hence the heap
    // allocation. The parent is never shown, so the results depend on a button's own hidden state,
    // not on its being visible on screen.
    auto* layout = new FlowLayout(&parent, 2);
    QCOMPARE(parent.layout(), layout);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    QList<QPushButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(&parent);
        button->setFixedSize(36, 36);
        layout->addWidget(button);
        buttons.append(button);
    }
    QCOMPARE(layout->count(), 3);
    QCOMPARE(layout->sizeHint(), QSize(73, 73));

    // The hidden first button neither counts towards the maximum nor wraps.
    buttons[0]->hide();
    QCOMPARE(layout->sizeHint(), QSize(73, 36));
    layout->setGeometry(QRect(0, 0, 73, 36));
    QCOMPARE(buttons[1]->geometry(), QRect(0, 0, 36, 36));
    QCOMPARE(buttons[2]->geometry(), QRect(37, 0, 36, 36));

    buttons[0]->show();
    buttons[2]->hide();
    QCOMPARE(layout->sizeHint(), QSize(73, 36));
    buttons[2]->show();
    QCOMPARE(layout->sizeHint(), QSize(73, 73));
}

void TestFlowLayout::negativeSpacing()
{
    // Without a parent and without setSpacing the layout's spacing is -1.
    FlowLayout layout(nullptr, 8);
    layout.setContentsMargins(0, 0, 0, 0);
    QCOMPARE(layout.spacing(), -1);
    QList<FixedItem*> items = fill(layout, squares(3));

    // 108 is exactly 3 * 36, so the three buttons share the row edge to edge only because
    // placement treats the spacing of -1 as 0.
    layout.setGeometry(QRect(0, 0, 108, 36));
    QCOMPARE(items[0]->_geometry.topLeft(), QPoint(0, 0));
    QCOMPARE(items[1]->_geometry.topLeft(), QPoint(36, 0));
    QCOMPARE(items[2]->_geometry.topLeft(), QPoint(72, 0));

    // The hint adds the spacing unclamped, so it is two pixels too narrow and
    // the third item wraps at that width.
    QCOMPARE(layout.sizeHint(), QSize(106, 72));
}

void TestFlowLayout::itemAccessOutOfRange()
{
    FlowLayout layout(nullptr, 8);
    QList<FixedItem*> items = fill(layout, squares(2));
    QCOMPARE(layout.itemAt(-1), nullptr);
    QCOMPARE(layout.itemAt(2), nullptr);
    QCOMPARE(layout.takeAt(-1), nullptr);
    QCOMPARE(layout.takeAt(2), nullptr);
    QCOMPARE(layout.count(), 2);
    QCOMPARE(layout.itemAt(0), items[0]);
    QCOMPARE(layout.itemAt(1), items[1]);

    // takeAt passes ownership to the caller, which is why the test deletes the item itself. The
    // later item moves down to index 0.
    QLayoutItem* taken = layout.takeAt(0);
    QCOMPARE(taken, items[0]);
    QCOMPARE(layout.count(), 1);
    QCOMPARE(layout.itemAt(0), items[1]);
    delete taken;
}

// The inner block ends the layout's life while the flags and the parent widget are still there to
// be checked. One item is empty, which shows that deletion does not depend on an item taking room.
void TestFlowLayout::destructionDeletesItems()
{
    bool firstDeleted = false;
    bool secondDeleted = false;
    QWidget parent;
    // QPointer turns null when its widget is destroyed, so the check after the block never touches
    // a dead button.
    QPointer<QPushButton> button = new QPushButton(&parent);
    {
        FlowLayout layout(nullptr, 8);
        layout.addItem(new FixedItem(QSize(1, 1), false, QSize(), &firstDeleted));
        layout.addItem(new FixedItem(QSize(1, 1), true, QSize(), &secondDeleted));
        layout.addWidget(button);
    }
    QVERIFY(firstDeleted);
    QVERIFY(secondDeleted);
    // Widgets belong to their parent widget, not to the layout.
    QVERIFY(!button.isNull());
}

void TestFlowLayout::nestedFlowLayout()
{
    FlowLayout outer(nullptr, 8);
    outer.setContentsMargins(0, 0, 0, 0);
    outer.setSpacing(1);
    // Allocated on the heap because the outer layout takes it as an item and deletes it with the
    // others.
    auto* inner = new FlowLayout(nullptr, 2);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(1);
    QList<FixedItem*> innerItems = fill(*inner, squares(2, 10));
    auto* before = new FixedItem(QSize(10, 10));
    outer.addItem(before);
    outer.addItem(inner);

    QCOMPARE(inner->sizeHint(), QSize(21, 10));
    outer.setGeometry(QRect(0, 0, 32, 100));
    // 10 + 1 + 21 fills the band: the nested layout runs its own pass there.
    QCOMPARE(before->_geometry.topLeft(), QPoint(0, 0));
    // The nested layout gets its rectangle in the outer layout's coordinates and places its own
    // items in them too: 11 for the first and 11 + 10 + 1 = 22 for the second.
    QCOMPARE(inner->geometry(), QRect(11, 0, 21, 10));
    QCOMPARE(innerItems[0]->_geometry.topLeft(), QPoint(11, 0));
    QCOMPARE(innerItems[1]->_geometry.topLeft(), QPoint(22, 0));
}

// The test class is declared in a .cpp file, so its moc output has to be included below or the
// slots' meta-object code would be missing at link time.
QTEST_MAIN(TestFlowLayout)
#include "tst_flowlayout.moc"
