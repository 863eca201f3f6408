/*
 * Checks where a Popover puts itself beside an anchor point and what it paints. placeAt takes the
 * anchor and a position, and from these follow the window's side, a 10 pixel margin on the edge
 * facing the anchor, the size and the top left corner. LeftOf opens to the right of the anchor and
 * the other positions open to the left. Placement is read from the geometry of a popover that is
 * never shown, while painting is checked by rendering it into a transparent image and sampling
 * pixels. Coordinates are relative to the screen's available area, so the tests need a primary
 * screen.
 */
#include "widgets/popover.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QtTest>

// Lets the enum travel through the QVariant cells behind addColumn and QFETCH. It has to stand at
// global scope, ahead of the first use of the type in a table.
Q_DECLARE_METATYPE(Quorvane::Ui::DialogPosition)

namespace {

// A popover with a fixed preferred size, as its subclasses' content gives.
class SizedPopover : public Popover
{
public:
    explicit SizedPopover(QSize hint)
        : _hint(hint)
    { }
    QSize sizeHint() const override { return _hint; }
    // Exposes the position stored by the base class so that tests can compare it.
    Quorvane::Ui::DialogPosition position() const { return _position; }

    QSize _hint;
};

class Block : public QWidget
{
public:
    using QWidget::QWidget;
    // 190 plus the 10 pixel arrow margin gives a popover 200 wide, the same size as the
    // SizedPopover in most other tests.
    QSize sizeHint() const override { return QSize(190, 120); }
};

// A popover whose size comes from a content widget in its layout.
class ContentPopover : public Popover
{
public:
    ContentPopover()
        : _content(this)
    {
        _layout.setContentsMargins(0, 0, 0, 0);
        _layout.addWidget(&_content);
    }
    // A member that is also a child widget. Members are destroyed before the base class, so the
    // block leaves its parent's child list before the popover would delete its remaining children.
    Block _content;
};

// The image starts fully transparent, and DrawChildren without DrawWindowBackground keeps Qt from
// filling it first. A pixel with alpha 0 was therefore not painted by the popover.
QImage render(Popover& popover)
{
    QImage image(popover.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    popover.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The available area leaves out space reserved by the desktop, such as panels, so it need not
// start at 0, 0.
QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

class TestPopover : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void placement_data();
    void placement();
    void placementIgnoresScreenEdges_data();
    void placementIgnoresScreenEdges();
    void firstPlacementGivesContentItsFullSize();
    void painting_data();
    void painting();
    void oddHeightCentresArrowOnTruncatedHalf();
};

void TestPopover::construction()
{
    SizedPopover popover(QSize(200, 120));
    QVERIFY(popover.isWindow());
    QCOMPARE(popover.parentWidget(), nullptr);
    // Pins the complete set of window flags, so adding or losing a single one fails here.
    QCOMPARE(int(popover.windowFlags()), 0x80F);
    QVERIFY(popover.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(popover.isHidden());
    // No room is kept for the arrow yet. The initial position is already TopCentre, but its margin
    // on the right appears only after placeAt.
    QCOMPARE(popover.contentsMargins(), QMargins());
    QVERIFY(qobject_cast<QVBoxLayout*>(popover.layout()));
    QCOMPARE(popover.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    QCOMPARE(popover.sizePolicy().verticalPolicy(), QSizePolicy::MinimumExpanding);
    QCOMPARE(popover.position(), Quorvane::Ui::TopCentre);
}

// The offset is (0, -height / 2) for LeftOf and (-width, -height / 2) for the others, with the
// half rounded down: 121 gives 60 and 75 gives 37. The margin lies on the edge that touches the
// anchor.
void TestPopover::placement_data()
{
    QTest::addColumn<Quorvane::Ui::DialogPosition>("position");
    QTest::addColumn<QSize>("hint");
    QTest::addColumn<QPoint>("offset"); // the window's top left relative to the anchor
    QTest::addColumn<QMargins>("margins");

    const QMargins arrowLeft(10, 0, 0, 0);
    const QMargins arrowRight(0, 0, 10, 0);
    QTest::newRow("LeftOf opens to the right")
        << Quorvane::Ui::LeftOf << QSize(200, 120) << QPoint(0, -60) << arrowLeft;
    QTest::newRow("TopCentre opens to the left")
        << Quorvane::Ui::TopCentre << QSize(200, 120) << QPoint(-200, -60) << arrowRight;
    QTest::newRow("RightOf") << Quorvane::Ui::RightOf << QSize(200, 120) << QPoint(-200, -60) << arrowRight;
    QTest::newRow("Above") << Quorvane::Ui::Above << QSize(200, 120) << QPoint(-200, -60) << arrowRight;
    QTest::newRow("Below") << Quorvane::Ui::Below << QSize(200, 120) << QPoint(-200, -60) << arrowRight;
    QTest::newRow("odd height truncates")
        << Quorvane::Ui::LeftOf << QSize(150, 121) << QPoint(0, -60) << arrowLeft;
    QTest::newRow("odd height, left side")
        << Quorvane::Ui::TopCentre << QSize(151, 75) << QPoint(-151, -37) << arrowRight;
}

void TestPopover::placement()
{
    QFETCH(Quorvane::Ui::DialogPosition, position);
    QFETCH(QSize, hint);
    QFETCH(QPoint, offset);
    QFETCH(QMargins, margins);

    // Anchored in the middle of the screen, away from every edge.
    const QPoint anchor = available().center();
    SizedPopover popover(hint);
    // A previous placement on the other side must not leak into this one.
    popover.placeAt(anchor,
                    position == Quorvane::Ui::LeftOf ? Quorvane::Ui::TopCentre : Quorvane::Ui::LeftOf);
    popover.placeAt(anchor, position);

    QCOMPARE(popover.position(), position);
    // The margin is not added on top here, since SizedPopover returns its hint unchanged; the
    // arrow's 10 pixels are part of those 200.
    QCOMPARE(popover.size(), hint);
    QCOMPARE(popover.pos(), anchor + offset);
    QCOMPARE(popover.contentsMargins(), margins);
    // placeAt never shows the popover.
    QVERIFY(popover.isHidden());
}

// The rows pair a position with an edge that the popover must cross. LeftOf extends right from the
// right edge, TopCentre extends left from the left edge, and at the top or bottom half of the
// height sticks out.
void TestPopover::placementIgnoresScreenEdges_data()
{
    QTest::addColumn<Quorvane::Ui::DialogPosition>("position");
    QTest::addColumn<int>("edge"); // 0 left, 1 right, 2 top, 3 bottom

    QTest::newRow("LeftOf at right edge") << Quorvane::Ui::LeftOf << 1;
    QTest::newRow("TopCentre at left edge") << Quorvane::Ui::TopCentre << 0;
    QTest::newRow("LeftOf at top edge") << Quorvane::Ui::LeftOf << 2;
    QTest::newRow("TopCentre at bottom edge") << Quorvane::Ui::TopCentre << 3;
}

void TestPopover::placementIgnoresScreenEdges()
{
    QFETCH(Quorvane::Ui::DialogPosition, position);
    QFETCH(int, edge);

    const QRect screen = available();
    QPoint anchor = screen.center();
    if (edge == 0) {
        anchor.setX(screen.left());
    } else if (edge == 1) {
        anchor.setX(screen.right());
    } else if (edge == 2) {
        anchor.setY(screen.top());
    } else {
        anchor.setY(screen.bottom());
    }

    // The caller keeps the popover on the screen; placeAt puts it exactly
    // beside the anchor even where that runs past the edge.
    SizedPopover popover(QSize(200, 120));
    popover.placeAt(anchor, position);
    const int x = position == Quorvane::Ui::LeftOf ? anchor.x() : anchor.x() - 200;
    QCOMPARE(popover.geometry(), QRect(x, anchor.y() - 60, 200, 120));
    QVERIFY(!screen.contains(popover.geometry()));

    // The side with room, as the callers choose it, stays on the screen.
    Quorvane::Ui::DialogPosition const other
        = position == Quorvane::Ui::LeftOf ? Quorvane::Ui::TopCentre : Quorvane::Ui::LeftOf;
    // Only the left and right edges are tried with the other side. Changing sides moves the
    // popover horizontally, so at the top or bottom edge it would still stick out by half its
    // height.
    if (edge < 2) {
        popover.placeAt(anchor, other);
        QVERIFY(popover.geometry().left() >= screen.left());
        QVERIFY(popover.geometry().right() <= screen.right());
    }
}

// The arrow margin has to be in force before the size hint is read. If the size were taken first,
// the popover would be 190 wide and the margin would then squeeze the block to 180.
void TestPopover::firstPlacementGivesContentItsFullSize()
{
    ContentPopover popover;
    const QPoint anchor = available().center();

    popover.placeAt(anchor, Quorvane::Ui::LeftOf);
    QCOMPARE(popover.size(), QSize(200, 120));
    QCOMPARE(popover.pos(), anchor + QPoint(0, -60));
    // The popover is hidden, so its layout is activated by hand to give the block its geometry
    // before it is read.
    popover.layout()->activate();
    QCOMPARE(popover._content.geometry(), QRect(10, 0, 190, 120));

    // Changing sides must replace the old margin. If both margins stayed, the width would grow to
    // 210.
    popover.placeAt(anchor, Quorvane::Ui::TopCentre);
    QCOMPARE(popover.size(), QSize(200, 120));
    QCOMPARE(popover.pos(), anchor + QPoint(-200, -60));
    popover.layout()->activate();
    QCOMPARE(popover._content.geometry(), QRect(0, 0, 190, 120));
}

void TestPopover::painting_data()
{
    QTest::addColumn<Quorvane::Ui::DialogPosition>("position");
    QTest::addColumn<QList<QPoint>>("painted");
    QTest::addColumn<QList<QPoint>>("clear");

    // 200 x 120: mid 60; the arrow is 40 pixels tall at its base.
    QTest::newRow("LeftOf") << Quorvane::Ui::LeftOf
                            << QList<QPoint> { { 3, 60 }, { 13, 44 }, { 13, 76 }, { 100, 60 }, { 196, 60 } }
                            << QList<QPoint> { { 3, 30 }, { 5, 5 }, { 5, 114 }, { 3, 70 }, { 199, 0 } };
    // Mirrors the LeftOf row with x turned into 199 - x, apart from the centre point at 100. At 3
    // pixels from the tip the arrow is still too narrow to reach y = 70, while (196, 60) lies on
    // its axis.
    QTest::newRow("TopCentre")
        << Quorvane::Ui::TopCentre
        << QList<QPoint> { { 196, 60 }, { 186, 44 }, { 186, 76 }, { 100, 60 }, { 3, 60 } }
        << QList<QPoint> { { 196, 30 }, { 194, 5 }, { 194, 114 }, { 196, 70 }, { 0, 0 } };
    // These positions get no arrow: the points at y = 30 near both sides are painted here but
    // clear on the arrow side above. The panel covers the full width, including the 10 pixels held
    // back as margin, and only the corners stay clear.
    for (Quorvane::Ui::DialogPosition position :
         { Quorvane::Ui::RightOf, Quorvane::Ui::Above, Quorvane::Ui::Below }) {
        QTest::addRow("%s", QMetaEnum::fromType<Quorvane::Ui::DialogPosition>().valueToKey(position))
            << position << QList<QPoint> { { 3, 60 }, { 196, 60 }, { 196, 30 }, { 3, 30 }, { 100, 60 } }
            << QList<QPoint> { { 0, 0 }, { 199, 0 }, { 0, 119 }, { 199, 119 } };
    }
}

void TestPopover::painting()
{
    QFETCH(Quorvane::Ui::DialogPosition, position);
    QFETCH(QList<QPoint>, painted);
    QFETCH(QList<QPoint>, clear);

    SizedPopover popover(QSize(200, 120));
    popover.placeAt(available().center(), position);
    const QImage image = render(popover);
    // Demands full opacity, and the loop below demands none at all, so the sample points must keep
    // away from smoothed edges, where the alpha lies in between.
    for (const QPoint& point : painted) {
        QVERIFY2(qAlpha(image.pixel(point)) == 255,
                 qPrintable(QString("(%1, %2) not painted").arg(point.x()).arg(point.y())));
    }
    for (const QPoint& point : clear) {
        QVERIFY2(qAlpha(image.pixel(point)) == 0,
                 qPrintable(QString("(%1, %2) painted").arg(point.x()).arg(point.y())));
    }
    // The panel is filled with the window colour.
    QCOMPARE(QColor(image.pixel(100, 60)), popover.palette().color(QPalette::Window));
}

// 121 / 2 is 60 in whole pixels, while the exact middle would be 60.5. The arrow has to follow the
// truncated half, as placeAt does, so that its tip meets the anchor's line.
void TestPopover::oddHeightCentresArrowOnTruncatedHalf()
{
    SizedPopover popover(QSize(200, 121));
    popover.placeAt(available().center(), Quorvane::Ui::LeftOf);
    const QImage image = render(popover);
    // The tip sits on the line y = 60, so the arrow covers rows 57..62 next
    // to it and mirrors row 59 - k onto row 60 + k.
    QCOMPARE(qAlpha(image.pixel(1, 56)), 0);
    QVERIFY(qAlpha(image.pixel(1, 57)) > 0);
    QVERIFY(qAlpha(image.pixel(1, 62)) > 0);
    QCOMPARE(qAlpha(image.pixel(1, 63)), 0);
    // Compares rows outwards from the tip line, from 59 against 60 up to 48 against 71, in two
    // columns of the arrow. A difference of 2 in alpha is allowed for rounding in the smoothed
    // edges.
    for (int x : { 1, 4 }) {
        for (int k = 0; k < 12; ++k) {
            QVERIFY(qAbs(qAlpha(image.pixel(x, 59 - k)) - qAlpha(image.pixel(x, 60 + k))) <= 2);
        }
    }
}

QTEST_MAIN(TestPopover)
#include "tst_popover.moc"
#include "widgets/quorvaneui.h"
