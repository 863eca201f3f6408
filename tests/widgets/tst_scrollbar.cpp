/*
 * Checks a scroll bar widget that carries an add and a remove button at each end of a real
 * QScrollBar. One test walks the widget's layout item by item and then shows it to see where the
 * parts land; the other clicks one button per row and watches both signals. Qt Test runs each
 * _data function first, and its rows feed the QFETCH lines of the test with the same name. Both
 * tests reach the parts by layout index, so the order in the layout is what they rest on.
 */
#include "widgets/scrollbar.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QtTest>

// Test columns store their values through the metatype system, so the enum has to be known there
// before addColumn can use it.
Q_DECLARE_METATYPE(Qt::Orientation)

class TestScrollBar : public QObject
{
    Q_OBJECT

private slots:
    void partsInOrder_data();
    void partsInOrder();
    void buttonsEmit_data();
    void buttonsEmit();
};

void TestScrollBar::partsInOrder_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::newRow("horizontal") << Qt::Horizontal;
    QTest::newRow("vertical") << Qt::Vertical;
}

void TestScrollBar::partsInOrder()
{
    QFETCH(Qt::Orientation, orientation);

    ScrollBar bar(orientation);
    QCOMPARE(bar.objectName(), QString("ScrollBar"));
    QVERIFY(bar._scrollBar);
    QCOMPARE(bar._scrollBar->orientation(), orientation);
    QCOMPARE(bar._scrollBar->parentWidget(), &bar);

    auto* layout = qobject_cast<QBoxLayout*>(bar.layout());
    QVERIFY(layout);
    QCOMPARE(layout->direction(),
             orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    QCOMPARE(layout->contentsMargins(), QMargins(2, 2, 2, 2));
    QCOMPARE(layout->spacing(), 1);
    QCOMPARE(layout->count(), 5);
    // The signs mirror each other around the bar: "+" is outermost on both sides. The empty entry
    // only keeps the indexes in step with the layout, since index 2 is the bar itself.
    const QStringList texts { "+", "-", QString(), "-", "+" };
    for (int i = 0; i < 5; ++i) {
        if (i == 2) {
            QCOMPARE(layout->itemAt(i)->widget(), bar._scrollBar.data());
            // The buttons are fixed at 15 pixels, so this large stretch hands the remaining length
            // to the bar.
            QCOMPARE(layout->stretch(i), 10000);
            continue;
        }
        auto* button = qobject_cast<QPushButton*>(layout->itemAt(i)->widget());
        QVERIFY(button);
        QCOMPARE(button->text(), texts[i]);
        QCOMPARE(button->minimumSize(), QSize(15, 15));
        QCOMPARE(button->maximumSize(), QSize(15, 15));
        QCOMPARE(layout->itemAt(i)->alignment(), Qt::AlignCenter);
    }

    // Laid out, the parts follow each other along the orientation.
    bar.resize(orientation == Qt::Vertical ? QSize(24, 300) : QSize(300, 24));
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Positions must grow strictly, so two parts lying on top of each other fail as well as
    // swapped ones.
    int previous = -1;
    for (int i = 0; i < 5; ++i) {
        const QRect geometry = layout->itemAt(i)->widget()->geometry();
        const int position = orientation == Qt::Vertical ? geometry.top() : geometry.left();
        QVERIFY2(position > previous, qPrintable(QString("part %1").arg(i)));
        previous = position;
    }
    // Of 300 pixels the four buttons take 60, the margins 4 and the four gaps 4, which leaves
    // about 232 for the bar.
    QVERIFY((orientation == Qt::Vertical ? bar._scrollBar->height() : bar._scrollBar->width()) > 200);
}

void TestScrollBar::buttonsEmit_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("adds");
    QTest::addColumn<int>("where");

    for (Qt::Orientation orientation : { Qt::Horizontal, Qt::Vertical }) {
        const char* name = orientation == Qt::Vertical ? "vertical" : "horizontal";
        // The part is the layout index to click; 2 is left out because the bar sits there.
        QTest::addRow("%s add begin", name) << orientation << 0 << true << int(Quorvane::Begin);
        QTest::addRow("%s remove begin", name) << orientation << 1 << false << int(Quorvane::Begin);
        QTest::addRow("%s remove end", name) << orientation << 3 << false << int(Quorvane::End);
        QTest::addRow("%s add end", name) << orientation << 4 << true << int(Quorvane::End);
    }
}

void TestScrollBar::buttonsEmit()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(int, part);
    QFETCH(bool, adds);
    QFETCH(int, where);

    ScrollBar bar(orientation);
    // Both spies have to be connected before the click, or the emission would be missed.
    QSignalSpy addSpy(&bar, &ScrollBar::add);
    QSignalSpy removeSpy(&bar, &ScrollBar::remove);
    auto* button = qobject_cast<QPushButton*>(bar.layout()->itemAt(part)->widget());
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);

    QSignalSpy& fired = adds ? addSpy : removeSpy;
    // Watching the opposite signal too catches a button that is wired to both.
    QSignalSpy& quiet = adds ? removeSpy : addSpy;
    QCOMPARE(fired.count(), 1);
    QCOMPARE(quiet.count(), 0);
    QCOMPARE(fired.at(0).at(0).value<Quorvane::Position>(), Quorvane::Position(where));
}

QTEST_MAIN(TestScrollBar)
#include "tst_scrollbar.moc"
