/*
 * Tests a FrameEditorWidget, which shows one frame of an animation as a grid of cells, by sending
 * it mouse, drag and tool tip events and checking the stored cells, the signals and the painted
 * pixels. Most tests start from a Fixture, which builds the animation, hands it to the editor and
 * shows it. Cells are addressed in two ways: mouse positions, selectedPosition and hoverCell are
 * (column, row), while the frame's cell, setCell and numberAt take (row, column), so the position
 * (2, 1) is cell(1, 2). Tests that click wait for the window to be exposed first, and usually
 * create their spies after the setup so that it is not counted.
 */
#include "editors/animation/frameeditorwidget.h"

#include "editors/canvas/payloads.h"
#include "editors/support/editortestsupport.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"

#include <QHelpEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QToolTip>
#include <QtTest>

#include <memory>

using AnimationEditor::FrameEditorWidget;
using Cell = AnimationFrame::Cell;

namespace {

// A cell as a test writes or expects it: the number of the tile or sprite it
// shows, and its other fields.
struct Shown
{
    // The order of the fields matters, as tests fill them by position: Shown { 9, 3, true, false,
    // true } is number 9 at offset 3, flipped and rotated but not mirrored. The defaults describe
    // a newly made cell.
    int number = 0;
    int offset = 0;
    bool flip = false;
    bool mirror = false;
    bool rotate = false;
};

// A sprite bank with one animation, or a block, of the given size and frame
// count; the frame editor shows it at zoom 8 on a shown top-level widget.
struct Fixture
{
    explicit Fixture(int kind, QSize cells = QSize(3, 2), int frames = 1)
    {
        if (kind == Animation::SpriteCells) {
            animation = bank.createAnimation();
        } else {
            // Parented to the bank, which deletes it. A block starts without frames, so it gets
            // its first one here, while an animation made by the bank already has one.
            animation = new TileAnimation(&bank);
            animation->addFrame();
        }
        animation->setSize(cells);
        // Tops up to the requested count: for 4 frames it adds three to the one already there. All
        // of this happens before the editor sees the animation.
        while (animation->frameCount() < frames)
            animation->addFrame();
        editor.setAnimation(animation);
        editor.show();
    }

    AnimationFrame* frame(int index = 0) const { return animation->frame(index); }
    // The cell showing the tile or sprite numbered shown.number now.
    Cell cell(const Shown& shown) const
    {
        Cell cell;
        cell.offset = shown.offset;
        cell.flip = shown.flip;
        cell.mirror = shown.mirror;
        cell.rotate = shown.rotate;
        // The number is turned into a key when this is called. Expected and stored cells are
        // therefore compared by key, the way the frame keeps them.
        cell.key = animation->keyAt(shown.number);
        return cell;
    }
    QPoint centreOf(int column, int row) const
    {
        // Follows the current zoom and kind. For tiles at zoom 8 a cell is 64 pixels wide, so
        // column 2, row 1 has its centre at (160, 96); for sprites the edge is 128.
        const int edge = editor.cellSize();
        return QPoint(column * edge + edge / 2, row * edge + edge / 2);
    }

    // The order of these members matters on destruction: the editor goes first, then the pointer,
    // and last the bank with the animation still in it.
    SpriteBank bank { Quorvane::EightBit, nullptr };
    // Does not own the animation. It turns null when a test deletes the animation early.
    QPointer<Animation> animation;
    FrameEditorWidget editor;
};

// Each cell drawn as a flat colour naming the number it shows, so a pixel of
// the painted widget tells which cell was drawn there.
QImage flatCell(const Cell&, int number)
{
    QImage image(2, 2, QImage::Format_RGB32);
    // The number becomes the red channel, so 20 paints (20, 200, 10). Clamping keeps the colour
    // valid for the extreme numbers some drops store: -1 paints red 0 and 2147483647 paints red
    // 255.
    image.fill(QColor(qBound(0, number, 255), 200, 10));
    return image;
}

// Sends enter, move and drop in turn without a real drag. The drop is sent even when the enter was
// refused, so the drop handler has to reject foreign data by itself. The two flags report what was
// accepted, and a caller may leave them out.
void sendDrag(QWidget* target, const QString& format, const QByteArray& payload, const QPoint& at,
              bool* entered = nullptr, bool* dropped = nullptr)
{
    // The events keep only a pointer to the data, so it has to outlive all three of them.
    QMimeData data;
    data.setData(format, payload);
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (entered)
        *entered = enter.isAccepted();
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    if (dropped)
        *dropped = drop.isAccepted();
}

QString toolTipAt(QWidget* widget, const QPoint& pos)
{
    // Sent directly, without waiting for the hover delay. QToolTip::text() is shared by the whole
    // application, so the result may be a tip left from an earlier call if the widget shows none.
    QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &help);
    return QToolTip::text();
}

} // namespace

// Lets Shown be stored in a QVariant, which addColumn and QFETCH rely on. The macro specialises a
// template of Qt's, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Shown)

class TestFrameEditorWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void sizeByKindAndZoom_data();
    void sizeByKindAndZoom();
    void zoomStaysWithinLimits();
    void newWidgetIsDisabledAndPaintsGrey();
    void setCurrentFrameClamps_data();
    void setCurrentFrameClamps();
    void losingTheLastFrameMovesToTheNewLast();
    void leftClickSelectsAndOutsideKeepsSelection();
    void rightClickChecksMenuFromCell();
    void menuChoiceWritesAllThreeFlags();
    void setCellActionsReplacesOwnActions();
    void flagAndOffsetSlotsWriteSelectedCell_data();
    void flagAndOffsetSlotsWriteSelectedCell();
    void slotsWithoutSelectionWriteNothing();
    void writesDetachFromSnapshot();
    void drops_data();
    void drops();
    void dropOutsideGridWritesNothing();
    void toolTipShowsCell();
    void toolTipOutsideGridIsEmpty();
    void paintsCellsAndMarks();
    void deletedAnimationPaintsGrey();
};

void TestFrameEditorWidget::initTestCase()
{
    // Pixels are compared exactly in several tests, so the style must not vary with the platform.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestFrameEditorWidget::cleanup()
{
    // Runs after each test function and each data row, so that no tip text carries over into the
    // next one.
    QToolTip::hideText();
}

void TestFrameEditorWidget::sizeByKindAndZoom_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("cells");
    QTest::addColumn<int>("zoomSteps"); // positive: zoomIn calls, negative: zoomOut
    QTest::addColumn<QSize>("size");
    // The size is cells times cell edge times zoom, with an edge of 8 for tiles and 16 for
    // sprites: 3 * 8 * 8 = 192 by 2 * 8 * 8 = 128.
    QTest::newRow("tiles 3x2 at 8") << 0 << QSize(3, 2) << 0 << QSize(192, 128);
    QTest::newRow("sprites 3x2 at 8") << 1 << QSize(3, 2) << 0 << QSize(384, 256);
    QTest::newRow("tiles 3x2 at 16") << 0 << QSize(3, 2) << 1 << QSize(384, 256);
    // A zoom step halves or doubles. Two steps out lead from 8 to 2, so one sprite cell measures
    // 16 * 2 = 32.
    QTest::newRow("sprites 1x1 at 2") << 1 << QSize(1, 1) << -2 << QSize(32, 32);
    QTest::newRow("tiles 4x1 at 1") << 0 << QSize(4, 1) << -3 << QSize(32, 8);
}

void TestFrameEditorWidget::sizeByKindAndZoom()
{
    QFETCH(int, kind);
    QFETCH(QSize, cells);
    QFETCH(int, zoomSteps);
    QFETCH(QSize, size);
    Fixture f(kind, cells);
    // The sign picks the direction and the absolute value the number of calls; 0 leaves the
    // starting zoom of 8.
    for (int i = 0; i < qAbs(zoomSteps); ++i)
        zoomSteps > 0 ? f.editor.zoomIn() : f.editor.zoomOut();
    QCOMPARE(f.editor.sizeHint(), size);
    // The widget resizes itself to its hint, since no layout does it here.
    QCOMPARE(f.editor.size(), size);
    QVERIFY(f.editor.isEnabled());
    // The kind of animation decides which drags the editor takes: sprites for a sprite animation,
    // tiles for a block.
    QCOMPARE(f.editor.dragMimeType(), kind == 1 ? Payloads::SpriteDragMimeType : Payloads::TileDragMimeType);
}

void TestFrameEditorWidget::zoomStaysWithinLimits()
{
    Fixture f(0, QSize(1, 1));
    // From 8 the zoom doubles up to 64. The last entry repeats, because a step beyond the limit
    // changes nothing.
    const QList<int> in { 16, 32, 64, 64 };
    for (int expected : in) {
        f.editor.zoomIn();
        QCOMPARE(f.editor.zoom(), expected);
        QCOMPARE(f.editor.width(), 8 * expected);
    }
    f.editor.setAnimation(nullptr);
    FrameEditorWidget fresh;
    const QList<int> out { 4, 2, 1, 1 };
    for (int expected : out) {
        fresh.zoomOut();
        QCOMPARE(fresh.zoom(), expected);
        // Without an animation the hint is that of a single tile cell, so it still follows the
        // zoom: 8 * 4 = 32 after the first step.
        QCOMPARE(fresh.sizeHint(), QSize(8 * expected, 8 * expected));
    }
}

void TestFrameEditorWidget::newWidgetIsDisabledAndPaintsGrey()
{
    FrameEditorWidget editor;
    QVERIFY(!editor.isEnabled());
    // One tile cell at the starting zoom, 8 * 8 = 64.
    QCOMPARE(editor.sizeHint(), QSize(64, 64));
    QCOMPARE(editor.dragMimeType(), Payloads::TileDragMimeType);
    // (-1, -1) stands for no cell, both for the selection and for the cell under a drag.
    QCOMPARE(editor.selectedPosition(), QPoint(-1, -1));
    QCOMPARE(editor.hoverCell(), QPoint(-1, -1));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QImage painted = editor.grab().toImage();
    QCOMPARE(painted.pixelColor(32, 32), QColor(Qt::darkGray));
    QCOMPARE(painted.pixelColor(0, 63), QColor(Qt::darkGray));
    // Without an animation nothing is shown and nothing is emitted.
    QSignalSpy frames(&editor, &FrameEditorWidget::currentFrameChanged);
    editor.setCurrentFrame(2);
    QCOMPARE(frames.count(), 0);
    QVERIFY(editor.currentFrame().isNull());
}

void TestFrameEditorWidget::setCurrentFrameClamps_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("shown");
    // Four frames have the indices 0 to 3, so 99 ends at 3 and -5 at 0.
    QTest::newRow("99 of 4") << 99 << false << 3;
    QTest::newRow("-5 of 4") << -5 << false << 0;
    QTest::newRow("2 of 4, cell selected") << 2 << true << 2;
    QTest::newRow("99 of 4, cell selected") << 99 << true << 3;
    QTest::newRow("unchanged 0, cell selected") << 0 << true << 0;
}

void TestFrameEditorWidget::setCurrentFrameClamps()
{
    QFETCH(int, index);
    QFETCH(bool, selected);
    QFETCH(int, shown);
    Fixture f(1, QSize(2, 1), 4);
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    // Clicked before the spies are created, so the click's own selection signal is not counted.
    if (selected)
        QTest::mouseClick(&f.editor, Qt::LeftButton, Qt::NoModifier, f.centreOf(1, 0));
    QSignalSpy frames(&f.editor, &FrameEditorWidget::currentFrameChanged);
    QSignalSpy cells(&f.editor, &FrameEditorWidget::selectedCellChanged);
    f.editor.setCurrentFrame(index);
    QCOMPARE(f.editor.currentFrameIndex(), shown);
    QCOMPARE(f.editor.currentFrame().data(), f.frame(shown));
    // The signal comes once even when the index stays at 0, and it carries the index after
    // clamping, not the one asked for.
    QCOMPARE(frames.count(), 1);
    QCOMPARE(frames.at(0).at(0).toInt(), shown);
    // With a cell selected, the change of frame also reports that cell once. Its position is kept,
    // but the cell behind it now belongs to another frame.
    QCOMPARE(cells.count(), selected ? 1 : 0);
    if (selected)
        QCOMPARE(cells.at(0).at(0).toPoint(), QPoint(1, 0));
}

void TestFrameEditorWidget::losingTheLastFrameMovesToTheNewLast()
{
    Fixture f(0, QSize(1, 1), 4);
    f.editor.setCurrentFrame(3);
    QSignalSpy frames(&f.editor, &FrameEditorWidget::currentFrameChanged);
    // Index 3 stops existing while it is shown. The editor has to move to 2 by itself and report
    // it once, without a call to setCurrentFrame.
    f.animation->deleteFrame(3);
    QCOMPARE(frames.count(), 1);
    QCOMPARE(frames.at(0).at(0).toInt(), 2);
    QCOMPARE(f.editor.currentFrame().data(), f.frame(2));
}

void TestFrameEditorWidget::leftClickSelectsAndOutsideKeepsSelection()
{
    Fixture f(0, QSize(3, 2));
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    f.frame()->setCell(1, 2, f.cell(Shown { 9, 3, true, false, true }));
    QSignalSpy cells(&f.editor, &FrameEditorWidget::selectedCellChanged);
    // The pixel (191, 64) is the last column of cell 2 and the first line of row 1: 191 / 64 = 2
    // and 64 / 64 = 1. An error of one pixel in the mapping would select a neighbour.
    QTest::mouseClick(&f.editor, Qt::LeftButton, Qt::NoModifier, QPoint(2 * 64 + 63, 64));
    QCOMPARE(cells.count(), 1);
    QCOMPARE(cells.at(0).at(0).toPoint(), QPoint(2, 1));
    QCOMPARE(f.editor.selectedCell(), f.cell(Shown { 9, 3, true, false, true }));
    QVERIFY(!f.editor.cellMenu()->isVisible());

    // Presses and releases right of and below the grid change nothing.
    for (const QPoint& outside : { QPoint(192, 10), QPoint(10, 128), QPoint(300, 300) }) {
        // The grid is 192 by 128 pixels, so x = 192 and y = 128 are the first positions past its
        // edges. Press and release are sent apart, as both have to ignore such points.
        QTest::mousePress(&f.editor, Qt::LeftButton, Qt::NoModifier, outside);
        QTest::mouseRelease(&f.editor, Qt::LeftButton, Qt::NoModifier, outside);
    }
    QCOMPARE(cells.count(), 1);
    QCOMPARE(f.editor.selectedPosition(), QPoint(2, 1));
}

void TestFrameEditorWidget::rightClickChecksMenuFromCell()
{
    Fixture f(1, QSize(2, 2));
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    // Row 1, column 0, which is the position (0, 1) in the first case below.
    f.frame()->setCell(1, 0, f.cell(Shown { 4, 0, true, false, false }));
    f.frame()->setCell(0, 1, f.cell(Shown { 2, 0, false, true, true }));
    const QList<QAction*> entries = f.editor.cellMenu()->actions();
    QCOMPARE(entries.size(), 3);
    // The menu lists rotation first, while Shown lists flip, mirror, rotate. The positions of the
    // two must not be mixed up.
    QCOMPARE(entries.at(0)->text(), QStringLiteral("Rotated"));
    QCOMPARE(entries.at(1)->text(), QStringLiteral("Flipped"));
    QCOMPARE(entries.at(2)->text(), QStringLiteral("Mirrored"));
    QCOMPARE(f.editor.cellMenu()->title(), QStringLiteral("Frame"));

    struct Case
    {
        QPoint cell;
        bool rotated, flipped, mirrored;
    };
    for (const Case& c :
         { Case { QPoint(0, 1), false, true, false }, Case { QPoint(1, 0), true, false, true } }) {
        // Setting the check marks to match the cell is not a choice, so triggered has to stay
        // silent. It is checked after the menu has been opened and closed.
        QSignalSpy triggered(entries.at(0), &QAction::triggered);
        QTest::mouseClick(&f.editor, Qt::RightButton, Qt::NoModifier, f.centreOf(c.cell.x(), c.cell.y()));
        QCOMPARE(f.editor.selectedPosition(), c.cell);
        QCOMPARE(entries.at(0)->isChecked(), c.rotated);
        QCOMPARE(entries.at(1)->isChecked(), c.flipped);
        QCOMPARE(entries.at(2)->isChecked(), c.mirrored);
        // Polled, as the menu may appear only after the click has been handled. It is closed again
        // so that the next case really waits for a new opening.
        QTRY_VERIFY(f.editor.cellMenu()->isVisible());
        f.editor.cellMenu()->close();
        QCOMPARE(triggered.count(), 0);
    }
}

void TestFrameEditorWidget::menuChoiceWritesAllThreeFlags()
{
    Fixture f(0, QSize(2, 1));
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    f.frame()->setCell(0, 1, f.cell(Shown { 7, 1, true, false, false }));
    QSignalSpy written(f.frame(), &AnimationFrame::frameChanged);
    QSignalSpy cells(&f.editor, &FrameEditorWidget::selectedCellChanged);
    QTest::mouseClick(&f.editor, Qt::RightButton, Qt::NoModifier, f.centreOf(1, 0));
    QTRY_VERIFY(f.editor.cellMenu()->isVisible());
    QAction* mirrored = f.editor.cellMenu()->actions().at(2);
    // Picks the entry as a user would with the keyboard, which toggles its check mark and triggers
    // it.
    f.editor.cellMenu()->setActiveAction(mirrored);
    QTest::keyClick(f.editor.cellMenu(), Qt::Key_Return);
    // The menu's marks were set from the cell when it opened, so flip is written back as it was
    // and only mirror changes. Number and offset stay 7 and 1.
    QCOMPARE(f.frame()->cell(0, 1), f.cell(Shown { 7, 1, true, true, false }));
    // One write per flag, unchanged ones included, then one selection signal.
    QCOMPARE(written.count(), 3);
    QCOMPARE(written.at(0).at(0).toUuid(), f.frame()->id());
    // The right click selected the cell and gave the first signal; the menu choice gave the
    // second.
    QCOMPARE(cells.count(), 2);
}

void TestFrameEditorWidget::setCellActionsReplacesOwnActions()
{
    Fixture f(1, QSize(2, 1));
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    // Guarded pointers, so the test can see when the editor's own actions are deleted.
    QList<QPointer<QAction>> own;
    for (QAction* action : f.editor.cellMenu()->actions())
        own.append(action);
    QObject owner;
    // Lives on the stack and is declared after its parent, so it is destroyed first and the parent
    // never tries to delete it. The other two are left for the parent to delete.
    QAction rotate(QStringLiteral("Rotate"), &owner);
    auto* flip = new QAction(QStringLiteral("Flip"), &owner);
    auto* mirror = new QAction(QStringLiteral("Mirror"), &owner);
    for (QAction* action : { &rotate, flip, mirror })
        action->setCheckable(true);
    f.editor.setCellActions(&rotate, flip, mirror);
    QCOMPARE(f.editor.cellMenu()->actions(), (QList<QAction*> { &rotate, flip, mirror }));
    // Polled, because the old actions may be deleted only when the event loop runs.
    QTRY_VERIFY(own.at(0).isNull() && own.at(1).isNull() && own.at(2).isNull());

    f.frame()->setCell(0, 0, f.cell(Shown { 1, 0, true, false, false }));
    QSignalSpy written(f.frame(), &AnimationFrame::frameChanged);
    QTest::mouseClick(&f.editor, Qt::RightButton, Qt::NoModifier, f.centreOf(0, 0));
    // The replacement actions take over the check marks: they are set from the clicked cell just
    // like the editor's own.
    QVERIFY(!rotate.isChecked());
    QVERIFY(flip->isChecked());
    QVERIFY(!mirror->isChecked());
    QTRY_VERIFY(f.editor.cellMenu()->isVisible());
    f.editor.cellMenu()->close();
    // The editor's actions keep their own connections: triggering one does
    // not write into the frame here.
    mirror->trigger();
    QCOMPARE(written.count(), 0);

    // Replacing them again leaves actions of another parent alone; null
    // entries are skipped.
    QPointer<QAction> kept(flip);
    f.editor.setCellActions(nullptr, flip, nullptr);
    // Carries out pending deferred deletions at once. Without it an action wrongly marked for
    // deletion would still be alive at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!kept.isNull());
    QCOMPARE(f.editor.cellMenu()->actions(), (QList<QAction*> { flip }));
    QTest::mouseClick(&f.editor, Qt::RightButton, Qt::NoModifier, f.centreOf(1, 0));
    QTRY_VERIFY(f.editor.cellMenu()->isVisible());
    f.editor.cellMenu()->close();
    // The action was still checked from the flipped cell at (0, 0). The cell at (1, 0) is new and
    // has no flags, so the mark has to be cleared; the null entries must not get in the way.
    QVERIFY(!flip->isChecked());
}

void TestFrameEditorWidget::flagAndOffsetSlotsWriteSelectedCell_data()
{
    // The value is an int for all slots; the flag slots take it as a bool, the offset slot as a
    // number.
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("value");
    QTest::addColumn<Shown>("expected");
    // The same cell the test stores before it calls the slot, so each row differs from it in at
    // most one field.
    const Shown start { 6, 2, false, true, false };
    QTest::newRow("rotated") << "rotated" << 1 << Shown { 6, 2, false, true, true };
    QTest::newRow("mirrored off") << "mirrored" << 0 << Shown { 6, 2, false, false, false };
    QTest::newRow("flipped") << "flipped" << 1 << Shown { 6, 2, true, true, false };
    QTest::newRow("offset") << "offset" << 11 << Shown { 6, 11, false, true, false };
    QTest::newRow("unchanged flip still signals") << "flipped" << 0 << start;
}

void TestFrameEditorWidget::flagAndOffsetSlotsWriteSelectedCell()
{
    QFETCH(QString, slot);
    QFETCH(int, value);
    QFETCH(Shown, expected);
    Fixture f(0, QSize(2, 2));
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    f.frame()->setCell(1, 1, f.cell(Shown { 6, 2, false, true, false }));
    QTest::mouseClick(&f.editor, Qt::LeftButton, Qt::NoModifier, f.centreOf(1, 1));
    QSignalSpy written(f.frame(), &AnimationFrame::frameChanged);
    QSignalSpy repainted(f.animation.data(), &Animation::frameChanged);
    QSignalSpy cells(&f.editor, &FrameEditorWidget::selectedCellChanged);
    if (slot == "rotated")
        f.editor.setRotated(value);
    else if (slot == "flipped")
        f.editor.setFlipped(value);
    else if (slot == "mirrored")
        f.editor.setMirrored(value);
    else
        f.editor.setOffset(value);
    QCOMPARE(f.frame()->cell(1, 1), f.cell(expected));
    QCOMPARE(f.frame()->numberAt(1, 1), expected.number);
    // One call makes one write, even in the row where the flag already had that value.
    QCOMPARE(written.count(), 1);
    QCOMPARE(written.at(0).at(0).toUuid(), f.frame()->id());
    // The frame's signal is passed on by the animation once, for those who listen to the animation
    // and not to single frames.
    QCOMPARE(repainted.count(), 1);
    // Unlike a choice from the menu, these slots do not report the selected cell again.
    QCOMPARE(cells.count(), 0);
    QCOMPARE(f.frame()->cell(0, 0), f.cell(Shown {})); // a new cell, showing 0
}

void TestFrameEditorWidget::slotsWithoutSelectionWriteNothing()
{
    Fixture f(0, QSize(2, 2));
    QSignalSpy written(f.frame(), &AnimationFrame::frameChanged);
    f.editor.setRotated(true);
    f.editor.setOffset(4);
    QCOMPARE(written.count(), 0);

    // A selection the animation's size allows but the grid does not hold is
    // skipped too.
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    QTest::mouseClick(&f.editor, Qt::LeftButton, Qt::NoModifier, f.centreOf(1, 1));
    // Shrinks only this frame's grid. The animation still says 2 by 2 and the selection stays at
    // (1, 1), so a check against the animation's size alone would let the write through.
    f.frame()->setSize(QSize(1, 1));
    f.editor.setFlipped(true);
    f.editor.setOffset(3);
    QCOMPARE(written.count(), 0);
    // The skipped writes did not grow the grid back either: one row is left.
    QCOMPARE(f.frame()->cells().size(), 1);
    // A selection outside the grid reads as a default cell.
    QCOMPARE(f.editor.selectedCell(), Cell());
}

void TestFrameEditorWidget::writesDetachFromSnapshot()
{
    Fixture f(0, QSize(2, 1));
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    QTest::mouseClick(&f.editor, Qt::LeftButton, Qt::NoModifier, f.centreOf(0, 0));
    // Held as a copy across the write, as a stored earlier state would be. The copy has to keep
    // offset 0 while the frame moves on to 9.
    const AnimationFrame::Cells snapshot = f.frame()->cells();
    f.editor.setOffset(9);
    QCOMPARE(snapshot.at(0).at(0).offset, 0);
    QCOMPARE(f.frame()->cell(0, 0).offset, 9);
}

void TestFrameEditorWidget::drops_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<Shown>("expected");
    QTest::addColumn<int>("emitted");
    using namespace Payloads;
    const QString tile = TileDragMimeType;
    const QString sprite = SpriteDragMimeType;
    // The cell starts as { 3, 4, flip }.
    QTest::newRow("tile 37 offset 2")
        << 0 << tile << encodeTileDrag({ 37, 2 }) << true << Shown { 37, 2, true, false, false } << 2;
    // A sprite drag carries no offset, so the cell keeps its 4 and only one write is made.
    QTest::newRow("sprite 5") << 1 << sprite << encodeSpriteDrag(5) << true
                              << Shown { 5, 4, true, false, false } << 1;
    // The format alone decides whether a drop is taken. A refused one changes nothing, while a
    // damaged payload of the right format is still accepted below.
    QTest::newRow("sprite onto a block refused")
        << 0 << sprite << encodeSpriteDrag(5) << false << Shown { 3, 4, true, false, false } << 0;
    QTest::newRow("tile onto a sprite animation refused")
        << 1 << tile << encodeTileDrag({ 37, 2 }) << false << Shown { 3, 4, true, false, false } << 0;
    // The four bytes are the number 9, high byte first. The missing offset reads as 0 and replaces
    // the 4 the cell had.
    QTest::newRow("tile index only") << 0 << tile << QByteArray::fromHex("00000009") << true
                                     << Shown { 9, 0, true, false, false } << 2;
    QTest::newRow("tile cut inside the offset")
        << 0 << tile << QByteArray::fromHex("0000000900") << true << Shown { 9, 0, true, false, false } << 2;
    // Two bytes are too few for a number, so the result is 0 and not 5.
    QTest::newRow("tile two bytes") << 0 << tile << QByteArray::fromHex("0005") << true
                                    << Shown { 0, 0, true, false, false } << 2;
    QTest::newRow("sprite empty") << 1 << sprite << QByteArray() << true << Shown { 0, 4, true, false, false }
                                  << 1;
    QTest::newRow("sprite three bytes")
        << 1 << sprite << QByteArray::fromHex("000001") << true << Shown { 0, 4, true, false, false } << 1;
    // Only the first four bytes count, 0x0c = 12; the rest is ignored.
    QTest::newRow("sprite longer than its format") << 1 << sprite << QByteArray::fromHex("0000000cffff")
                                                   << true << Shown { 12, 4, true, false, false } << 1;
    // Numbers are stored as they come, without clamping to what the bank holds, so painting and
    // tool tips have to cope with any value.
    QTest::newRow("tile negative") << 0 << tile << encodeTileDrag({ -1, -7 }) << true
                                   << Shown { -1, -7, true, false, false } << 2;
    QTest::newRow("tile huge") << 0 << tile << encodeTileDrag({ 2147483647, 1000000 }) << true
                               << Shown { 2147483647, 1000000, true, false, false } << 2;
    QTest::newRow("sprite huge") << 1 << sprite << encodeSpriteDrag(2147483647) << true
                                 << Shown { 2147483647, 4, true, false, false } << 1;
}

void TestFrameEditorWidget::drops()
{
    QFETCH(int, kind);
    QFETCH(QString, format);
    QFETCH(QByteArray, payload);
    QFETCH(bool, accepted);
    QFETCH(Shown, expected);
    QFETCH(int, emitted);
    Fixture f(kind, QSize(3, 2));
    f.editor.setImageProvider(flatCell);
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    // Row 1, column 2 is the cell at position (2, 1), where the drop lands.
    f.frame()->setCell(1, 2, f.cell(Shown { 3, 4, true, false, false }));
    QSignalSpy written(f.frame(), &AnimationFrame::frameChanged);
    QSignalSpy cells(&f.editor, &FrameEditorWidget::selectedCellChanged);
    bool entered = false;
    bool dropped = false;
    sendDrag(&f.editor, format, payload, f.centreOf(2, 1), &entered, &dropped);
    QCOMPARE(entered, accepted);
    QCOMPARE(dropped, accepted);
    QCOMPARE(f.frame()->cell(1, 2), f.cell(expected));
    QCOMPARE(f.frame()->numberAt(1, 2), expected.number);
    QCOMPARE(written.count(), emitted);
    QCOMPARE(cells.count(), accepted ? 1 : 0);
    // An accepted drop also selects the cell it landed on. Refused ones leave the selection empty,
    // and the hover mark is gone in both cases.
    QCOMPARE(f.editor.selectedPosition(), accepted ? QPoint(2, 1) : QPoint(-1, -1));
    QCOMPARE(f.editor.hoverCell(), QPoint(-1, -1));
    // Whatever was stored, painting the cell and its tool tip stay in bounds.
    const QImage painted = f.editor.grab().toImage();
    QCOMPARE(painted.size(), f.editor.size());
    // The tool tip gives the stored number unchanged, even for a negative or huge one that has no
    // picture of its own.
    QVERIFY(
        toolTipAt(&f.editor, f.centreOf(2, 1)).startsWith(QStringLiteral("Index:\t%1").arg(expected.number)));
}

void TestFrameEditorWidget::dropOutsideGridWritesNothing()
{
    Fixture f(0, QSize(1, 1));
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    // The events are built by hand here because the hover cell has to be read between them, which
    // sendDrag does not allow.
    QMimeData data;
    data.setData(Payloads::TileDragMimeType, Payloads::encodeTileDrag({ 37, 2 }));
    QDragEnterEvent enter(QPoint(4, 4), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.editor, &enter);
    QDragMoveEvent move(QPoint(4, 4), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.editor, &move);
    QCOMPARE(f.editor.hoverCell(), QPoint(0, 0));
    // The grid is one cell of 64 pixels, so x = 70 is past its right edge. Leaving the grid clears
    // the hover cell while the drag goes on.
    QDragMoveEvent away(QPoint(70, 4), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.editor, &away);
    QCOMPARE(f.editor.hoverCell(), QPoint(-1, -1));
    QSignalSpy written(f.frame(), &AnimationFrame::frameChanged);
    QDropEvent drop(QPoint(70, 4), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.editor, &drop);
    // The format is the right one, so only the position keeps this drop from writing or selecting.
    QCOMPARE(written.count(), 0);
    QCOMPARE(f.frame()->cell(0, 0), f.cell(Shown {})); // a new cell, showing 0
    QCOMPARE(f.editor.selectedPosition(), QPoint(-1, -1));
}

void TestFrameEditorWidget::toolTipShowsCell()
{
    Fixture f(1, QSize(2, 1));
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    f.frame()->setCell(0, 1, f.cell(Shown { 5, 0, true, false, false }));
    const QString tip = toolTipAt(&f.editor, f.centreOf(1, 0));
    const QStringList lines = tip.split(QLatin1Char('\n'));
    // Compared as a whole to fix the order of the lines, the tabs and the label "Flip", which has
    // no colon.
    QCOMPARE(
        lines,
        (QStringList { QStringLiteral("Index:\t5"), QStringLiteral("Offset:\t0"), QStringLiteral("Flip\tYes"),
                       QStringLiteral("Mirror:\tNo"), QStringLiteral("Rotate:\tNo") }));
    f.frame()->setCell(0, 0, f.cell(Shown { 12, 3, false, true, true }));
    // The first tip is still set at this point, so this also shows that a new cell replaces the
    // text.
    QCOMPARE(toolTipAt(&f.editor, f.centreOf(0, 0)),
             QStringLiteral("Index:\t12\nOffset:\t3\nFlip\tNo\nMirror:\tYes\nRotate:\tYes"));
}

void TestFrameEditorWidget::toolTipOutsideGridIsEmpty()
{
    Fixture f(0, QSize(1, 1));
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    // Brings up a tip first, so that the event outside the grid has something to take away.
    QVERIFY(!toolTipAt(&f.editor, QPoint(4, 4)).isEmpty());
    QHelpEvent outside(QEvent::ToolTip, QPoint(100, 4), f.editor.mapToGlobal(QPoint(100, 4)));
    // The widget handles the event, so sendEvent returns true, yet it leaves the event unaccepted
    // because there is nothing to show at that point.
    QVERIFY(QApplication::sendEvent(&f.editor, &outside));
    QVERIFY(!outside.isAccepted());
    // Qt hides a tip with a short delay, so either an empty text or an invisible tip counts, and
    // the check is repeated until one holds.
    QTRY_VERIFY(QToolTip::text().isEmpty() || !QToolTip::isVisible());
}

void TestFrameEditorWidget::paintsCellsAndMarks()
{
    Fixture f(0, QSize(3, 1));
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    // No provider: the cells stay black.
    QCOMPARE(f.editor.grab().toImage().pixelColor(f.centreOf(1, 0)), QColor(Qt::black));
    for (int column = 0; column < 3; ++column)
        f.frame()->setCell(0, column, f.cell(Shown { 10 * (column + 1), 0, false, false, false }));
    f.editor.setImageProvider(flatCell);
    // Selects the middle cell, x = 64 to 127, so that it has a neighbour on both sides.
    QTest::mouseClick(&f.editor, Qt::LeftButton, Qt::NoModifier, f.centreOf(1, 0));
    const QImage painted = f.editor.grab().toImage();
    for (int column = 0; column < 3; ++column)
        QCOMPARE(painted.pixelColor(f.centreOf(column, 0)), QColor(10 * (column + 1), 200, 10));
    // The selection's outline: its top-left corner is black (the dots start
    // on it in grey on every other pixel); the neighbouring cells keep their
    // colour at the shared edge.
    const QColor corner = painted.pixelColor(64, 0);
    QVERIFY(corner == QColor(Qt::black) || corner == QColor(127, 127, 127));
    // x = 63 and x = 128 are the neighbours' pixels next to the selection, so the outline has to
    // stay inside its own cell. x = 126 shows that it does not fill the cell either.
    QCOMPARE(painted.pixelColor(63, 32), QColor(10, 200, 10));
    QCOMPARE(painted.pixelColor(128, 32), QColor(30, 200, 10));
    QCOMPARE(painted.pixelColor(64 + 62, 32), QColor(20, 200, 10));
    bool outlined = false;
    // One pixel of the left edge that differs from the cell's colour is enough, as the dots may
    // leave any single pixel in doubt.
    for (int y = 0; y < 63; ++y)
        outlined |= painted.pixelColor(64, y) != QColor(20, 200, 10);
    QVERIFY(outlined);

    // A null image from the provider leaves the cell black.
    f.editor.setImageProvider(
        [](const Cell& cell, int number) { return number == 30 ? QImage() : flatCell(cell, number); });
    QCOMPARE(f.editor.grab().toImage().pixelColor(f.centreOf(2, 0)), QColor(Qt::black));
}

void TestFrameEditorWidget::deletedAnimationPaintsGrey()
{
    Fixture f(1, QSize(2, 1));
    f.editor.setImageProvider(flatCell);
    QVERIFY(QTest::qWaitForWindowExposed(&f.editor));
    // Deleted behind the editor's back, without a call to setAnimation(nullptr). Everything below
    // has to notice that by itself.
    delete f.animation.data();
    QVERIFY(f.editor.currentFrame().isNull());
    QCOMPARE(f.editor.grab().toImage().pixelColor(4, 4), QColor(Qt::darkGray));
    // Starts as true so that the check fails unless the drop event really came back unaccepted.
    bool dropped = true;
    sendDrag(&f.editor, Payloads::TileDragMimeType, Payloads::encodeTileDrag({ 1, 1 }), QPoint(4, 4), nullptr,
             &dropped);
    QVERIFY(!dropped);
    // There is no result to compare: the call only has to return without touching the deleted
    // frame.
    f.editor.setOffset(3);
    QVERIFY(toolTipAt(&f.editor, QPoint(4, 4)).isEmpty() || !QToolTip::isVisible());
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included below because
// the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestFrameEditorWidget)
#include "tst_frameeditorwidget.moc"
