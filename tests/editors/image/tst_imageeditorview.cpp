/*
 * Drives a shown image editor view with made-up mouse, key, wheel and dialog events and compares
 * what the canvas, the palettes, the scroll bars, the undo stack and the files on disk then hold.
 * Apart from the check of a bare view, each test builds its own fixture, so no image, palette or
 * undo step carries over from one test to the next. Input goes to the real buttons and the canvas,
 * while a chosen file is mostly simulated by emitting the dialog's fileSelected signal. Undo steps
 * are recorded only once a test has handed a stack to the view, so tests that count steps do that
 * first.
 */
#include "editors/image/view.h"

#include "common/forgedpng.h"
#include "common/picturefixture.h"
#include "common/testfiles.h"
#include "editors/support/editortestsupport.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <memory>

using ImageEditor::View;
using namespace Quorvane::Ui;

namespace {

// A shown view over a palette of distinct colours; image pixel (x, y) holds
// index (x + y) % 256 unless a test fills it otherwise.
struct Fixture
{
    // Members are destroyed in reverse order, so the view, which was handed a raw pointer to this
    // palette, goes before the palette does. Keep the palette declared first.
    std::unique_ptr<Palette> palette = EditorTest::distinctPalette();
    std::unique_ptr<View> view = std::make_unique<View>();
    // Not attached by the constructor: a test that wants steps recorded passes it to
    // setUndoStack() itself, and noStackRecordsNothing relies on it staying unattached.
    QUndoStack stack;

    // The default size is too small to show the whole picture at the starting zoom, which the
    // scroll bar tests need. The test with nothing to scroll asks for a larger view.
    explicit Fixture(QSize size = QSize(600, 500))
    {
        // Canvas and colour palette share one Palette object, so an index means the same colour in
        // both, and an import that rewrites the entries can be checked through the fixture's own
        // pointer.
        view->canvas()->setPalette(palette.get());
        view->colourPalette()->setPalette(palette.get());
        QImage image(256, 192, QImage::Format_Indexed8);
        image.setColorTable(palette->colourTable());
        // At a width of 256 the top row holds each index from 0 to 255 once. Further down the sum
        // wraps: pixel (7, 3) holds 10, and the last pixel (255, 191) holds 446 % 256 = 190.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, uint((x + y) % 256));
        view->canvas()->setImage(image);
        view->resize(size);
        view->show();
    }

    Canvas* canvas() const { return view->canvas(); }

    // The widget position of the centre of an image pixel.
    QPoint at(QPoint pixel) const
    {
        // Scroll counts in image pixels, so it is subtracted before scaling; half a pixel is added
        // to land in the middle. Width and height scale separately because a pixel need not be
        // square. With zoom and pixel height both 8 and no scroll, pixel (3, 2) lies at (28, 20)
        // from the area's corner. A pixel scrolled out of sight gives a point outside the area,
        // and nothing here checks for that.
        const Canvas* c = canvas();
        return c->area().topLeft()
            + QPoint((pixel.x() - c->scroll().x()) * c->zoom() + c->zoom() / 2,
                     (pixel.y() - c->scroll().y()) * c->pixelHeight() + c->pixelHeight() / 2);
    }

    // Matches on the default action, since that is what ties a button to its tool. Returns null if
    // no button carries the tool's action; click() checks for that.
    QToolButton* button(ToolButton tool) const
    {
        QAction* action = view->toolPalette()->action(tool);
        for (QToolButton* b : view->toolPalette()->findChildren<QToolButton*>())
            if (b->defaultAction() == action)
                return b;
        return nullptr;
    }

    void click(ToolButton tool) const
    {
        QToolButton* b = button(tool);
        // A failed QVERIFY marks the test as failed but returns only from this helper, so the
        // calling test carries on after it.
        QVERIFY(b);
        // The point lies near the left edge, on the button's face. The centre or right side could
        // meet the menu arrow that a button like the grid one has there. On a button 36 pixels
        // high this is (8, 18).
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(8, b->height() / 2));
    }

    // The tools draw where the pointer is, so it comes there first.
    void stroke(QPoint from, QPoint to) const
    {
        QTest::mouseMove(canvas(), at(from));
        QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, at(from));
        // With equal ends this move goes nowhere and the stroke is a single dot, which several
        // tests use to write exactly one pixel.
        QTest::mouseMove(canvas(), at(to));
        QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, at(to));
    }

    // Null as long as the view has no message box among its children, which the tests read as
    // "nothing was reported".
    QMessageBox* warning() const { return view->findChild<QMessageBox*>(); }
};

// Gives fewer bytes than asked for when the file is shorter, and none when it cannot be opened, so
// a comparison with expected content fails in both cases instead of needing a check of its own.
QByteArray head(const QString& file, int length)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.read(length) : QByteArray();
}

} // namespace

// Lets a PictureFixture travel in a QVariant, which a column of a test table needs. The macro has
// to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(PictureFixture)

class TestImageEditorView : public QObject
{
    Q_OBJECT

private slots:
    void stateAfterConstruction();
    void buttonOrderTwoPerRow();
    void gridButtonWithMenu();
    // Qt Test finds the table by name: it runs the slot ending in _data first and then the test
    // once per row. Renaming one of such a pair means renaming the other.
    void pickReturnsToDraw_data();
    void pickReturnsToDraw();
    void scrollBarsFollowWheelAndKeys();
    void scrollBarsMoveTheCanvas();
    void scrollBarsStayWithNothingToScroll();
    void movesMergeStrokesDoNot();
    void viewsNeverShareAStep();
    void noStackRecordsNothing();
    void undoAfterViewIsGone();
    void editCutIsOneEraseStep();
    void noticeTakesThePlaceOfTheEditor();
    void saveButtonOpensTheExportDialog();
    void exportNames_data();
    void exportNames();
    void failingExportIsReported_data();
    void failingExportIsReported();
    void failingImportChangesNothing_data();
    void failingImportChangesNothing();
    void importReplacesImageAndPalette();
    void importTakesExactlyThePicture_data();
    void importTakesExactlyThePicture();
};

void TestImageEditorView::stateAfterConstruction()
{
    // Built without the fixture, so there is no palette, image or stack from outside and the
    // values checked are the view's own defaults.
    View view;
    QCOMPARE(view.canvas()->image().size(), QSize(256, 192));
    QCOMPARE(view.canvas()->mode(), Draw);
    QCOMPARE(view.canvas()->requestedInk(), 1);
    QCOMPARE(view.canvas()->requestedPaper(), 0);
    QCOMPARE(view.colourPalette()->primaryIndex(), 1);
    QCOMPARE(view.colourPalette()->secondaryIndex(), 0);
    QCOMPARE(view.colourPalette()->orientation(), Qt::Vertical);
    QVERIFY(view.toolPalette()->action(Draw)->isChecked());
    QVERIFY(!view.toolPalette()->action(Grid)->isChecked());
    QVERIFY(!view.canvas()->gridOverlay());
    QVERIFY(!view.gridMenu()->actions().at(0)->isChecked());
    QVERIFY(!view.canvas()->gridLinesVisible());
    // Failing inside a loop would not tell which tool was wrong, so the message carries its
    // number.
    for (ToolButton tool : { Open, Resize, Crop, Erase })
        QVERIFY2(!view.toolPalette()->action(tool)->isEnabled(), qPrintable(QString::number(tool)));
    for (ToolButton tool : { Draw, Grid, MoveRight, Paste, Save })
        QVERIFY(view.toolPalette()->action(tool)->isEnabled());
    QVERIFY(!view.undoStack());
    QCOMPARE(view.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(view.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(view.exportDialog()->windowTitle(), QStringLiteral("Export Image"));
    QCOMPARE(view.exportDialog()->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(view.importDialog()->windowTitle(), QStringLiteral("Import Image"));
    QCOMPARE(view.importDialog()->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(view.exportDialog()->nameFilters(), QStringList({ "Images (*.png *.xpm *.jpg *.bmp)" }));
    QCOMPARE(view.exportDialog()->defaultSuffix(), QStringLiteral("png"));
    // Starting from a QWidget pointer makes the cast a run-time question: it succeeds only if the
    // view's meta-object declares EditTarget. Inheriting from it in C++ alone would not be enough.
    EditTarget* target = qobject_cast<EditTarget*>(static_cast<QWidget*>(&view));
    QCOMPARE(target, static_cast<EditTarget*>(&view));
}

void TestImageEditorView::buttonOrderTwoPerRow()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    QList<QToolButton*> buttons = f.view->toolPalette()->findChildren<QToolButton*>();
    // findChildren() returns the buttons in child order, not as they appear, so they are sorted
    // into reading order: by row, then from left to right. A button at (36, 0) comes before one at
    // (0, 36).
    std::sort(buttons.begin(), buttons.end(), [](QToolButton* a, QToolButton* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    const QStringList expected = { "Draw",
                                   "Line",
                                   "Rectangle",
                                   "Filled Rectangle",
                                   "Circle/Oval",
                                   "Fill",
                                   "Pick",
                                   "Select",
                                   "Resize",
                                   "Checkers",
                                   "Increase Magnification",
                                   "Decrease Magnification",
                                   "Erase",
                                   "Move Left",
                                   "Move Up",
                                   "Move Down",
                                   "Move Right",
                                   "Cut",
                                   "Copy",
                                   "Paste",
                                   "Crop",
                                   "Export Image",
                                   "Import Image" };
    QStringList texts;
    for (QToolButton* b : buttons)
        texts << b->defaultAction()->text();
    QCOMPARE(texts, expected);
    // At most two a row; the wider grid button may take a row of its own.
    QMap<int, int> perRow;
    // Buttons of one row share their y, so counting equal values gives the length of each row.
    for (QToolButton* b : buttons)
        ++perRow[b->y()];
    for (const int n : perRow)
        QVERIFY(n == 1 || n == 2);
    QCOMPARE(perRow.value(buttons.at(0)->y()), 2);
    // Guards against a palette that falls back to a single column. The 23 buttons would then fill
    // 23 rows, while this allows 17 at most.
    QVERIFY(perRow.size() < buttons.size() - 5);
}

void TestImageEditorView::gridButtonWithMenu()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    QToolButton* grid = f.button(Grid);
    QVERIFY(grid);
    // The grid button is 12 pixels wider than the others. Clicks at x = 10 below hit its face, and
    // those at 48 - 4 = 44 hit the menu arrow.
    QCOMPARE(grid->size(), QSize(48, 36));
    QCOMPARE(f.button(Draw)->size(), QSize(36, 36));
    QCOMPARE(grid->menu(), f.view->gridMenu());
    QCOMPARE(grid->popupMode(), QToolButton::MenuButtonPopup);
    QMenu* menu = f.view->gridMenu();
    QCOMPARE(menu->title(), QStringLiteral("Grid"));
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Lines"));
    // The same QAction object as the button's, not a second one with equal text, so the menu entry
    // and the button cannot disagree about being checked.
    QCOMPARE(menu->actions().at(1), f.view->toolPalette()->action(Grid));
    QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Checkers"));
    QCOMPARE(menu->actions().at(1)->toolTip(), QStringLiteral("Toggle Grid [G]"));

    // The button's face toggles the checkers; "Lines" the grid lines.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(10, 18));
    QVERIFY(f.canvas()->gridOverlay());
    // Checkers and lines are independent switches. Each toggle in this sequence is followed by a
    // look at the flags, so that one switch dragging the other along would show.
    QVERIFY(!f.canvas()->gridLinesVisible());
    menu->actions().at(0)->trigger();
    QVERIFY(f.canvas()->gridLinesVisible());
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(10, 18));
    QVERIFY(!f.canvas()->gridOverlay());
    QVERIFY(f.canvas()->gridLinesVisible());
    menu->actions().at(0)->trigger();
    QVERIFY(!f.canvas()->gridLinesVisible());

    // The arrow opens the menu.
    QPointer<QMenu> shown;
    // Has to be armed before the click: a tool button's menu runs its own event loop, and the
    // click does not return until the menu has closed.
    EditorTest::closeNextPopup(this, shown);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(grid->width() - 4, 18));
    QTRY_COMPARE(shown.data(), menu);
}

void TestImageEditorView::pickReturnsToDraw_data()
{
    // The button is stored as a plain int, and the test casts it back to Qt::MouseButton.
    QTest::addColumn<int>("button");
    QTest::newRow("right button picks the paper") << int(Qt::RightButton);
    QTest::newRow("left button picks the ink") << int(Qt::LeftButton);
}

void TestImageEditorView::pickReturnsToDraw()
{
    QFETCH(int, button);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    f.click(Pick);
    QCOMPARE(f.canvas()->mode(), Pick);
    // Holds 7 + 3 = 10, which is neither the default ink 1 nor the default paper 0, so a pick that
    // changed nothing cannot pass.
    const QPoint pixel(7, 3);
    const int index = f.canvas()->image().pixelIndex(pixel);
    QCOMPARE(index, 10);
    // The pointer comes to the pixel before the click, as a user's does.
    QTest::mouseMove(f.canvas(), f.at(QPoint(0, 0)));
    QTest::mouseMove(f.canvas(), f.at(pixel));
    QTest::mouseClick(f.canvas(), Qt::MouseButton(button), Qt::NoModifier, f.at(pixel));
    // Pick lasts for one click. The canvas goes back to Draw by itself, and the tool palette has
    // to follow with its checked action.
    QCOMPARE(f.canvas()->mode(), Draw);
    QVERIFY(f.view->toolPalette()->action(Draw)->isChecked());
    if (button == Qt::RightButton) {
        QCOMPARE(f.canvas()->requestedPaper(), index);
        QCOMPARE(f.view->colourPalette()->secondaryIndex(), index);
        QCOMPARE(f.canvas()->requestedInk(), 1);
    } else {
        QCOMPARE(f.canvas()->requestedInk(), index);
        QCOMPARE(f.view->colourPalette()->primaryIndex(), index);
        QCOMPARE(f.canvas()->requestedPaper(), 0);
    }
    // The next stroke draws with what was picked.
    f.stroke(QPoint(40, 40), QPoint(40, 40));
    // The stroke uses the left button and so writes the ink. After a right-button pick that is
    // still 1, after a left-button pick it is 10. The pixel held 40 + 40 = 80 before, so either
    // value proves that the stroke drew.
    QCOMPARE(f.canvas()->image().pixelIndex(40, 40), button == Qt::RightButton ? 1 : index);
}

void TestImageEditorView::scrollBarsFollowWheelAndKeys()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    QScrollBar* vertical = f.view->verticalScrollBar();
    QScrollBar* horizontal = f.view->horizontalScrollBar();
    // Without some range to move in, the wheel and key steps below would be stopped at the end of
    // the bar and show nothing.
    QVERIFY(vertical->maximum() > 4);
    QVERIFY(horizontal->maximum() > 4);
    // Reads both sides afresh at each call, so one lambda serves after every kind of input.
    const auto barsShowScroll = [&] {
        return vertical->value() == f.canvas()->scroll().y()
            && horizontal->value() == f.canvas()->scroll().x();
    };

    const QPoint inside = f.canvas()->area().center();
    // An angle delta of -120 is one notch of an ordinary wheel turned towards the user, which
    // moves the view down the picture. The event is sent directly and is handled before
    // sendEvent() returns.
    QWheelEvent down(inside, f.canvas()->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.canvas(), &down);
    QVERIFY(f.canvas()->scroll().y() > 0);
    QVERIFY(barsShowScroll());

    QWheelEvent right(inside, f.canvas()->mapToGlobal(inside), QPoint(), QPoint(-120, 0), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.canvas(), &right);
    QVERIFY(f.canvas()->scroll().x() > 0);
    QVERIFY(barsShowScroll());

    f.canvas()->setFocus();
    // How far a notch scrolls is left open above, so the key steps are measured from wherever the
    // wheel ended.
    const QPoint before = f.canvas()->scroll();
    QTest::keyClick(f.canvas(), Qt::Key_Right);
    QCOMPARE(f.canvas()->scroll(), before + QPoint(1, 0));
    QTest::keyClick(f.canvas(), Qt::Key_Down);
    QCOMPARE(f.canvas()->scroll(), before + QPoint(1, 1));
    QVERIFY(barsShowScroll());
    // Two steps up after one down end one above the start. There is room for that because the
    // wheel left the vertical scroll at 1 or more, so the canvas is not stopped at 0.
    QTest::keyClick(f.canvas(), Qt::Key_Up);
    QTest::keyClick(f.canvas(), Qt::Key_Up);
    QCOMPARE(f.canvas()->scroll(), before + QPoint(1, -1));
    QVERIFY(barsShowScroll());
    // With a modifier the arrows do not scroll.
    QTest::keyClick(f.canvas(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(f.canvas()->scroll(), before + QPoint(1, -1));
}

void TestImageEditorView::scrollBarsMoveTheCanvas()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    const QPoint start = f.canvas()->scroll();
    // Takes the same path as a click on the bar's arrow. One single step has to move the canvas by
    // exactly one image pixel.
    f.view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(f.canvas()->scroll(), start + QPoint(0, 1));
    f.view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    f.view->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(f.canvas()->scroll(), start + QPoint(2, 1));
}

void TestImageEditorView::scrollBarsStayWithNothingToScroll()
{
    Fixture f(QSize(900, 700));
    // At zoom 1 the 256 x 192 picture fits in the view with room to spare. The bars must then keep
    // their place with an empty range, 0 to 0, instead of hiding.
    f.canvas()->setZoomLevel(1);
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    for (QScrollBar* bar : { f.view->verticalScrollBar(), f.view->horizontalScrollBar() }) {
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 0);
    }
}

void TestImageEditorView::movesMergeStrokesDoNot()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    f.view->setUndoStack(&f.stack);
    // A deep copy, so that later edits of the canvas cannot reach the picture it is compared with.
    const QImage original = f.canvas()->image().copy();
    QSignalSpy changed(f.view.get(), &View::imageChanged);
    // Three clicks on one move tool merge into a single undo step, yet each one is announced: one
    // command on the stack, three signals.
    for (int i = 0; i < 3; ++i)
        f.click(MoveRight);
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(changed.last().at(0).value<QImage>(), f.canvas()->image());
    // Every row has moved three pixels to the right, wrapping round.
    QCOMPARE(f.canvas()->image().pixelIndex(3, 0), original.pixelIndex(0, 0));
    // Column 253 moves to 253 + 3 = 256, which wraps to column 0.
    QCOMPARE(f.canvas()->image().pixelIndex(0, 5), original.pixelIndex(253, 5));
    const QImage moved = f.canvas()->image().copy();

    // A horizontal stroke, a vertical one and a dot. They follow each other at once with the same
    // tool and still make a step each: one merged move plus three strokes gives 4.
    f.stroke(QPoint(2, 2), QPoint(4, 2));
    f.stroke(QPoint(2, 6), QPoint(2, 8));
    f.stroke(QPoint(9, 9), QPoint(9, 9));
    QCOMPARE(f.stack.count(), 4);
    QCOMPARE(f.canvas()->image().pixelIndex(9, 9), 1);

    // Three undos take back just the strokes. The fourth takes back the whole move of three pixels
    // at once, and the redo at the end brings all three back.
    f.stack.undo();
    f.stack.undo();
    f.stack.undo();
    QVERIFY(EditorTest::sameIndexedImage(f.canvas()->image(), moved));
    f.stack.undo();
    QVERIFY(EditorTest::sameIndexedImage(f.canvas()->image(), original));
    // Undo has to announce the restored picture too, or whoever listens to imageChanged would keep
    // the undone one.
    QCOMPARE(changed.last().at(0).value<QImage>(), f.canvas()->image());
    f.stack.redo();
    QVERIFY(EditorTest::sameIndexedImage(f.canvas()->image(), moved));
}

void TestImageEditorView::viewsNeverShareAStep()
{
    Fixture a;
    Fixture b;
    QVERIFY(QTest::qWaitForWindowExposed(b.view.get()));
    // One stack for both views, in place of the fixtures' own, since steps could only ever merge
    // within the same stack.
    QUndoStack stack;
    a.view->setUndoStack(&stack);
    b.view->setUndoStack(&stack);
    a.click(MoveRight);
    b.click(MoveRight);
    // Order matters: the second click on view a comes after a step of view b, so nothing may merge
    // and each click leaves a step of its own.
    a.click(MoveRight);
    QCOMPARE(stack.count(), 3);
    const auto* first = static_cast<const PixelEditCommand*>(stack.command(0));
    const auto* second = static_cast<const PixelEditCommand*>(stack.command(1));
    // Both steps come from the same button, so the key is what has to tell the two views apart.
    QVERIFY(first->key() != second->key());
    QCOMPARE(first->kind(), PixelEditCommand::Scroll);
}

void TestImageEditorView::noStackRecordsNothing()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    // Drawing must work without a stack. The pixel goes from its fill value 10 to the ink 1, and
    // no step turns up on the fixture's unattached stack.
    f.stroke(QPoint(5, 5), QPoint(5, 5));
    QCOMPARE(f.canvas()->image().pixelIndex(5, 5), 1);
    QCOMPARE(f.stack.count(), 0);
}

void TestImageEditorView::undoAfterViewIsGone()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    f.view->setUndoStack(&f.stack);
    f.stroke(QPoint(5, 5), QPoint(6, 5));
    f.click(MoveUp);
    QCOMPARE(f.stack.count(), 2);
    // The stack still holds two commands whose view is now destroyed. Undoing and redoing them
    // must not touch it; all that is left to check is that the stack's index moves from 2 to 0 and
    // then to 1.
    f.view.reset();
    f.stack.undo();
    f.stack.undo();
    QCOMPARE(f.stack.index(), 0);
    f.stack.redo();
    QCOMPARE(f.stack.index(), 1);
}

void TestImageEditorView::editCutIsOneEraseStep()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    f.view->setUndoStack(&f.stack);
    f.click(Select);
    // With Select active the same drag marks an area instead of painting, so it leaves no undo
    // step.
    f.stroke(QPoint(2, 3), QPoint(5, 4));
    QVERIFY(f.canvas()->hasSelection());
    // Taken from the canvas instead of being worked out from the drag, so the checks below hold
    // whatever way the corners are rounded.
    const QRect selected = f.canvas()->selectedRect();
    QVERIFY(!selected.isEmpty());
    const QImage original = f.canvas()->image().copy();
    EditorTest::EditMenuDouble menu;
    menu.target = f.view.get();
    menu.cut();
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.text(0), QStringLiteral("Erase"));
    // The block reaches beyond the drag, which ended at (5, 4), to catch an erase that spills
    // over. Inside the selection the paper index 0 is expected, outside it the old value.
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            QCOMPARE(f.canvas()->image().pixelIndex(x, y),
                     selected.contains(x, y) ? 0 : original.pixelIndex(x, y));
    CanvasClipboard::Content content;
    // The copy must have been taken before the erase: its first pixel is compared with the
    // original picture, not with the canvas as it is now.
    QVERIFY(CanvasClipboard::readClipboard(content));
    QCOMPARE(content.image.size(), selected.size());
    QCOMPARE(content.image.pixelIndex(0, 0), original.pixelIndex(selected.topLeft()));
    f.stack.undo();
    QVERIFY(EditorTest::sameIndexedImage(f.canvas()->image(), original));
}

// While a notice shows, the canvas and the tools are out of reach: the
// notice covers the view, and an Edit command erases nothing.
void TestImageEditorView::noticeTakesThePlaceOfTheEditor()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    f.view->setUndoStack(&f.stack);
    f.click(Select);
    f.stroke(QPoint(2, 3), QPoint(5, 4));
    QVERIFY(f.canvas()->hasSelection());
    const QImage original = f.canvas()->image().copy();
    // Worked out while the canvas is still visible and laid out, and in the view's coordinates,
    // which childAt() expects.
    const QPoint middle = f.canvas()->mapTo(f.view.get(), f.at(QPoint(3, 3)));

    f.view->setNotice("Nothing to draw in.");
    QVERIFY(f.view->noticeShown());
    QLabel* notice = f.view->noticeLabel();
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("Nothing to draw in."));
    QCOMPARE(notice->geometry(), f.view->rect());
    // childAt() returns the child that a click there would meet. The canvas was at this point
    // before, so the label has to lie over it.
    QCOMPARE(f.view->childAt(middle), notice);
    QVERIFY(!f.canvas()->isVisible());
    QVERIFY(!f.view->toolPalette()->isVisible());
    QVERIFY(!f.view->colourPalette()->isVisible());
    EditorTest::EditMenuDouble menu;
    menu.target = f.view.get();
    // Emptied first, so that any picture found afterwards could only come from the cut below.
    QGuiApplication::clipboard()->clear();
    menu.cut();
    menu.paste();
    CanvasClipboard::Content content;
    QVERIFY(!CanvasClipboard::readClipboard(content));
    QCOMPARE(f.canvas()->mode(), Select);
    QCOMPARE(f.stack.count(), 0);
    QVERIFY(EditorTest::sameIndexedImage(f.canvas()->image(), original));
    // The label is no longer being placed by setNotice() here, so it has to follow the view's
    // resize by itself.
    f.view->resize(f.view->size() + QSize(40, 30));
    QCOMPARE(notice->geometry(), f.view->rect());

    f.view->setNotice(QString());
    QVERIFY(!f.view->noticeShown());
    QVERIFY(!notice->isVisible());
    QVERIFY(f.canvas()->isVisible() && f.view->toolPalette()->isVisible());
    // The selection outlived the notice: the cut that did nothing before now records its one step.
    menu.cut();
    QCOMPARE(f.stack.count(), 1);
}

void TestImageEditorView::saveButtonOpensTheExportDialog()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    // A view offers its file dialogs without building any before it is asked.
    QVERIFY(f.view->findChildren<QFileDialog*>().isEmpty());
    f.click(Save);
    const QList<QFileDialog*> dialogs = f.view->findChildren<QFileDialog*>();
    // Counted before exportDialog() is called, because that call could build the dialog itself.
    // One dialog also means that the import dialog was not built along with it.
    QCOMPARE(dialogs.size(), 1);
    QFileDialog* dialog = dialogs.first();
    QCOMPARE(dialog, f.view->exportDialog());
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Export Image"));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    dialog->reject();
    QVERIFY(!dialog->isVisible());
}

void TestImageEditorView::exportNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("magic");
    // The first bytes prove the format that was written, which the name alone does not. The escape
    // \x89 ends before the P, as that is no hexadecimal digit.
    QTest::newRow("no suffix") << "picture"
                               << "picture.png" << QByteArray("\x89PNG");
    QTest::newRow(".png") << "picture.png"
                          << "picture.png" << QByteArray("\x89PNG");
    QTest::newRow(".bmp") << "picture.bmp"
                          << "picture.bmp" << QByteArray("BM");
    QTest::newRow(".xpm") << "picture.xpm"
                          << "picture.xpm" << QByteArray("/* XPM */");
}

void TestImageEditorView::exportNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, magic);
    QTemporaryDir dir;
    Fixture f;
    // The spy has to be connected before the dialog is accepted, since the name with the suffix
    // added is read from the signal's argument.
    QSignalSpy selected(f.view->exportDialog(), &QFileDialog::fileSelected);
    f.view->exportDialog()->setDirectory(dir.path());
    f.view->exportDialog()->selectFile(dir.filePath(typed));
    // accept() is protected in QFileDialog, but as a slot it can be invoked by name. This runs the
    // dialog's own handling of the typed name, including the default suffix.
    QVERIFY(QMetaObject::invokeMethod(f.view->exportDialog(), "accept"));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(QFileInfo(selected.at(0).at(0).toString()).fileName(), written);
    const QString file = dir.filePath(written);
    QCOMPARE(head(file, magic.size()), magic);
    // Colours are compared instead of indices, since a format is free to store the picture with
    // another colour table or with none. The points are two opposite corners and one in between.
    const QImage read(file);
    QCOMPARE(read.size(), QSize(256, 192));
    for (const QPoint p : { QPoint(0, 0), QPoint(100, 50), QPoint(255, 191) })
        QCOMPARE(read.pixel(p), f.palette->colour(f.canvas()->image().pixelIndex(p)).rgb());
    QVERIFY(!f.warning());
}

void TestImageEditorView::failingExportIsReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("reason"); // a pattern the text must match; empty: not looked at
    // The folder does not exist, so there is no older file to keep and nothing may appear on disk.
    QTest::newRow("folder missing") << "missing/picture.png" << false << QString();
    QTest::newRow("suffix without a writer") << "picture.qqq" << true << QString();
    QTest::newRow("no suffix at all") << "picture" << true << QString();
    // Formats that would give back other colours than the image shows.
    const QString changed = QStringLiteral("\\nThe %1 format cannot keep the image's colours: the pixel at "
                                           "x \\d+, y \\d+ would change\\. Nothing was exported\\.$");
    // Each row fills the format's name into the shared pattern. The pattern is anchored at the end
    // of the text, so the explanation has to be the last thing the box says.
    QTest::newRow("grey format, older file") << "picture.pgm" << true << changed.arg("PGM");
    QTest::newRow("two-colour format") << "picture.xbm" << false << changed.arg("XBM");
    QTest::newRow("two-colour format, older file") << "picture.pbm" << true << changed.arg("PBM");
}

void TestImageEditorView::failingExportIsReported()
{
    QFETCH(QString, name);
    QFETCH(bool, existing);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    const QByteArray kept("the user's own file");
    if (existing)
        QVERIFY(writeBytes(file, kept));
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    const QImage before = f.canvas()->image().copy();
    // Has to be set up before the export. It also makes the warning compulsory: Qt Test fails the
    // test if an expected message never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not export the image to .*picture"));
    // Emitting the signal skips the dialog's own checks, such as asking before overwriting, so
    // that any path reaches the view.
    emit f.view->exportDialog()->fileSelected(file);
    // Asks for 100 bytes although the older file has only 19, so bytes added behind the old text
    // would show as well.
    if (existing)
        QCOMPARE(head(file, 100), kept);
    else
        QVERIFY(!QFile::exists(file));
    // Catches leftovers under another name, such as a half-written temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), existing ? 1 : 0);
    QMessageBox* box = f.warning();
    QVERIFY(box);
    // The box may come up only once the event loop runs, so its visibility is waited for.
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QVERIFY2(box->text().contains(QDir::toNativeSeparators(file)), qPrintable(box->text()));
    if (!reason.isEmpty())
        QVERIFY2(QRegularExpression(reason).match(box->text()).hasMatch(), qPrintable(box->text()));
    QVERIFY(EditorTest::sameIndexedImage(f.canvas()->image(), before));
    box->close();
}

void TestImageEditorView::failingImportChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content"); // empty for no file at all
    QTest::addColumn<QString>("message"); // %1: the file
    QTest::addColumn<QString>("suffix");
    const QString unreadable = QStringLiteral("Could not read the image %1.");
    const QString png = QStringLiteral(".png");
    // Begins with a proper PNG signature and goes wrong after it, so it is the reading that fails
    // and not the recognition of the format.
    QTest::newRow("damaged") << QByteArray("\x89PNG\r\n\x1a\n not really") << unreadable << png;
    QTest::newRow("missing") << QByteArray() << unreadable << png;
    // 32-bit pixels past the reader's limit, which it reports only as a
    // failed read.
    QImage colours(8, 8, QImage::Format_RGB32);
    colours.fill(Qt::red);
    // 8000 x 8000 pixels of 4 bytes are 256,000,000 bytes, or 244.1 MB of 1024 x 1024 bytes, given
    // as 245. The limit is asked of QImageReader so that the text follows its setting. Putting
    // "%1" in for %1 keeps that place open for the file name, which the test fills in later; the
    // form of arg() with two values does not replace inside what it has just inserted.
    QTest::newRow("too large") << pngAnnouncing(colours, 8000, 8000)
                               << QStringLiteral(
                                      "The image %1 is too large: its 8000 x 8000 pixels need 245 MB, "
                                      "more than the %2 MB a picture may take.")
                                      .arg(QStringLiteral("%1"),
                                           QString::number(QImageReader::allocationLimit()))
                               << png;
    // Picture files cut short or too large at the size they decode to.
    for (const PictureFixture& fixture : pictureFixtures())
        if (fixture.outcome != PictureFixture::Imports)
            QTest::addRow("%s", fixture.name.constData())
                << fixture.bytes << fixture.refusal("%1") << (fixture.suffix.isEmpty() ? png : fixture.suffix);
}

void TestImageEditorView::failingImportChangesNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    const QString file = dir.filePath("picture" + suffix);
    // Empty content stands for a file that is missing, so nothing is written and the path leads
    // nowhere.
    if (!content.isEmpty())
        QVERIFY(writeBytes(file, content));
    const QString expected = message.arg(QDir::toNativeSeparators(file));
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
    const QImage before = f.canvas()->image().copy();
    // Kept as well as the picture: an import sets both, so one that fails halfway could leave new
    // colours under the old pixels.
    const Palette::Entries entries = f.palette->entries();
    QSignalSpy changed(f.view.get(), &View::imageChanged);
    // Either of the two beginnings will do, as unreadable and oversized pictures are worded
    // differently. The exact text is compared further down in the box.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^(Could not read the image |The image )"));
    emit f.view->importDialog()->fileSelected(file);
    QVERIFY(EditorTest::sameIndexedImage(f.canvas()->image(), before));
    QVERIFY(f.palette->entries() == entries);
    QCOMPARE(changed.count(), 0);
    QMessageBox* box = f.warning();
    QVERIFY(box);
    QCOMPARE(box->text(), expected);
    box->close();
}

void TestImageEditorView::importReplacesImageAndPalette()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("two.png");
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));
    // One blue pixel among 31 red ones, so that a picture shifted or filled with one colour would
    // not pass.
    picture.setPixelColor(1, 1, QColor(0, 0, 255));
    QVERIFY(picture.save(file));
    Fixture f;
    QSignalSpy changed(f.view.get(), &View::imageChanged);
    emit f.view->importDialog()->fileSelected(file);
    // Picture and palette both change, but listeners hear of it once.
    QCOMPARE(changed.count(), 1);
    const QImage image = f.canvas()->image();
    QCOMPARE(image.size(), QSize(8, 4));
    // The pixels now name palette entries of the two colours.
    QCOMPARE(f.palette->colour(image.pixelIndex(0, 0)), QColor(255, 0, 0));
    QCOMPARE(f.palette->colour(image.pixelIndex(1, 1)), QColor(0, 0, 255));
    QVERIFY(!f.warning());
}

void TestImageEditorView::importTakesExactlyThePicture_data()
{
    QTest::addColumn<PictureFixture>("fixture");
    // Takes the fixtures that import; the others go into the table of failing imports. Between
    // them the two tables use every fixture.
    for (const PictureFixture& fixture : pictureFixtures())
        if (fixture.outcome == PictureFixture::Imports)
            QTest::addRow("%s", fixture.name.constData()) << fixture;
}

// Under the suffix the dialog offers, every picture file that imports shows
// exactly its own pixels, through the palette it set.
void TestImageEditorView::importTakesExactlyThePicture()
{
    QFETCH(PictureFixture, fixture);
    QTemporaryDir dir;
    const QString file = fixture.fileIn(dir.path(), "picture", ".png");
    QVERIFY(writeBytes(file, fixture.bytes));
    Fixture f;
    QSignalSpy changed(f.view.get(), &View::imageChanged);
    emit f.view->importDialog()->fileSelected(file);
    QCOMPARE(changed.count(), 1);
    const QImage image = f.canvas()->image();
    // Builds what the user sees by looking up each index in the palette. QColor::rgb() is always
    // opaque, so the picture compared has full alpha throughout.
    QImage shown(image.size(), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            shown.setPixel(x, y, f.palette->colour(image.pixelIndex(x, y)).rgb());
    // An empty text means that the pictures agree; otherwise the text itself becomes the failure
    // message.
    const QString difference = pixelDifference(fixture.pixels, shown);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(!f.warning());
}

// Supplies main() with a QApplication and runs the slots. The class is declared in a source file,
// so its moc output has to be included below, after the declaration.
QTEST_MAIN(TestImageEditorView)
#include "tst_imageeditorview.moc"
#include "widgets/quorvaneui.h"
