/*
 * Plays through the editor for the animations of a sprite bank: listing, adding, cloning and
 * deleting them, playback, cell editing, zooming and painting. A fixture holds a recorded project
 * with one bank; tests mostly create animations first, then open the view and select one by
 * clicking in its list. From there the edits travel from buttons and input fields through the view
 * into the bank, and the tests read them back from the model, the frame editor and the bank's undo
 * stack. The project groups edits into steps, so tests call settle() before they count them.
 */
#include "editors/sprite/spriteeditorview.h"

#include "editors/canvas/payloads.h"
#include "editors/support/editortestsupport.h"
#include "editors/support/recordedproject.h"
#include "model/nximage.h"
#include "model/spriteanim.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QtTest>

using Quorvane::Ui::ToolButton;
using Cell = AnimationFrame::Cell;
using EditorTest::buttonFor;

namespace {

// A sprite bank of a real project, four sprites of distinct indices, and its
// editor view shown.
struct Fixture
{
    // Leaves the view unopened, so that a test can put animations into the bank before the view
    // reads it.
    Fixture()
    {
        bank = recorded.project().createSpriteBank(Quorvane::EightBit, QStringLiteral("Bank"),
                                                   recorded.palette()->id());
        // A new bank already has one sprite, so three more make four.
        for (int i = 1; i < 4; ++i)
            bank->addSprite();
        // Sprite n is made with index 40 + n, which lets a test tell from a painted colour which
        // sprite it sees: 42 is sprite 2 and 43 is sprite 3.
        for (int i = 0; i < 4; ++i)
            bank->setImage(i, EditorTest::indexedImage(QSize(16, 16), 40 + i, recorded.palette()));
    }

    void open()
    {
        view = std::make_unique<SpriteEditor::View>(bank);
        view->resize(900, 600);
        view->show();
        // On failure this returns from open() only; the calling test goes on, already marked as
        // failed.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Step counts in the tests begin after this point. Animations made before open() add none:
        // toolBarEditsAnimation creates two and still finds 0 steps.
        EditorTest::RecordedProject::settle();
    }

    // The cell showing sprite `number` now, with the other fields given.
    Cell cell(int number, int offset, bool flip, bool mirror, bool rotate) const
    {
        // A cell names its sprite by key, looked up here at the time of the call. The number may
        // lie outside the bank, as 99 and -3 do in cellBeyondBankDrawnInEntryZero.
        return EditorTest::frameCell(bank->keyFor(number), offset, flip, mirror, rotate);
    }

    // A listed animation of the bank, made before the view opens.
    QPointer<SpriteAnim> animation(const QString& name, QSize size, int frames, int delay = 0)
    {
        // The bank owns the animation. The QPointer turns null when the bank deletes it, which the
        // deletion tests check.
        QPointer<SpriteAnim> made = bank->createAnimation();
        made->setName(name);
        made->setSize(size);
        made->setDelay(delay);
        // Fills up to the wanted number, so frames that a new animation already has are counted
        // in. It never removes any.
        while (made->frameCount() < frames)
            made->addFrame();
        return made;
    }

    void select(Animation* animation)
    {
        // Item rectangles are given in the coordinates of the list's viewport, so the click goes
        // to the viewport and not to the list itself.
        QListWidget* list = view->animationList()->list();
        QListWidgetItem* item = view->animationList()->itemFor(animation->id());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(item).center());
    }

    void press(AnimationControlWidget::Action action)
    {
        // The controls are disabled until an animation is selected, and a disabled button ignores
        // clicks, so select() has to come first.
        QTest::mouseClick(buttonFor(view->controls(), view->controls()->action(action)), Qt::LeftButton);
    }

    void tool(ToolButton button)
    {
        QTest::mouseClick(buttonFor(view->toolPalette(), view->toolPalette()->action(button)),
                          Qt::LeftButton);
    }

    // Steps the playback by one without waiting for the timer. The slot is called by name, and the
    // check fails if there is no slot of that name.
    void tick() { QVERIFY(QMetaObject::invokeMethod(view.get(), "animate")); }

    // Looks the stack up through the bank's id, so it must not be called once the bank has been
    // deleted.
    QUndoStack* stack() { return recorded.stack(bank->id()); }

    // Declared first and so destroyed last: the view goes before the project whose bank it shows.
    EditorTest::RecordedProject recorded;
    QPointer<SpriteBank> bank;
    std::unique_ptr<SpriteEditor::View> view;
};

} // namespace

class TestSpriteEditorView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bankWithoutAnimations();
    void listsEveryAnimation();
    void addSelectsNewAnimation();
    void cloneCopiesWithNewFrameIds();
    void playsInALoop();
    void delayChangeWhilePlaying();
    void toolBarEditsAnimation();
    void zoomLimits_data();
    void zoomLimits();
    void selectedCellChecksButtons();
    void toolButtonsWriteSelectedCell();
    void addFrameShowsNewLast();
    void unhandledButtonLogged();
    void deleteAnimationAsksNothing();
    void cellBeyondBankDrawnInEntryZero();
    void spriteDropIsOneUndoStep();
    void bankDeletedWhileOpen();
};

void TestSpriteEditorView::initTestCase()
{
    // Runs once before all tests. A fixed style keeps the layout and behaviour of the widgets from
    // varying with the desktop.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestSpriteEditorView::bankWithoutAnimations()
{
    Fixture f;
    f.open();
    QCOMPARE(f.view->animationList()->list()->count(), 0);
    QCOMPARE(f.view->animationList()->options(), 7);
    // Without a selected animation there is nothing to edit, so everything that would write into
    // one is switched off.
    QVERIFY(!f.view->controls()->isEnabled());
    QVERIFY(!f.view->toolPalette()->isEnabled());
    QVERIFY(!f.view->toolBar()->isEnabled());
    QVERIFY(!f.view->frameEditor()->isEnabled());
    QCOMPARE(f.view->timer().timerType(), Qt::CoarseTimer);
    QVERIFY(!f.view->timer().isSingleShot());
    QCOMPARE(f.view->toolBar()->nameEdit()->placeholderText(), QStringLiteral("Enter a name..."));
    // The frame editor's cell menu holds the tool palette's own actions.
    const QList<QAction*> cellActions = f.view->frameEditor()->cellMenu()->actions();
    // Compares pointers: the menu shares the palette's actions, so a tick set in one place shows
    // in the other.
    QCOMPARE(cellActions,
             (QList<QAction*> { f.view->toolPalette()->action(ToolButton::RotateCW),
                                f.view->toolPalette()->action(ToolButton::Flip),
                                f.view->toolPalette()->action(ToolButton::Mirror) }));
    for (QAction* action : cellActions)
        QVERIFY(action->isCheckable());
}

void TestSpriteEditorView::listsEveryAnimation()
{
    Fixture f;
    f.animation(QStringLiteral("Walk"), QSize(1, 1), 1);
    f.animation(QStringLiteral("Idle"), QSize(2, 1), 3);
    // Not shown: the focus a shown list takes makes its first item current.
    f.view = std::make_unique<SpriteEditor::View>(f.bank);
    QListWidget* list = f.view->animationList()->list();
    QCOMPARE(list->count(), 2);
    // Idle was made second and is still listed first, so the row does not follow the order of
    // creation. The size reads width before height.
    QCOMPARE(list->item(0)->text(), QStringLiteral("Idle\n3 frame(s) [2x1]"));
    // Nothing is preselected, which is why the controls stay disabled although the list is not
    // empty.
    QCOMPARE(list->currentItem(), nullptr);
    QVERIFY(!f.view->controls()->isEnabled());
}

void TestSpriteEditorView::addSelectsNewAnimation()
{
    Fixture f;
    f.open();
    const int before = f.stack()->count();
    QTest::mouseClick(f.view->animationList()->addButton(), Qt::LeftButton);
    QCOMPARE(f.bank->animations().size(), 1);
    // The container is keyed by id, so the new animation is fetched as its first value. The size
    // check above makes sure that there is one.
    SpriteAnim* added = f.bank->animations().cbegin().value();
    QCOMPARE(f.view->animationList()->currentAnimation(), added);
    QCOMPARE(added->name(), QStringLiteral("New Sprite"));
    QCOMPARE(added->size(), QSize(1, 1));
    QCOMPARE(added->frameCount(), 1);
    QCOMPARE(f.view->frameEditor()->animation(), added);
    QCOMPARE(f.view->controls()->counterText(), QStringLiteral("Frame 1 of 1"));
    // The interval is (delay + 1) * 20 ms in all these tests: 0 gives 20, 1 gives 40, 2 gives 60
    // and 4 gives 100.
    QCOMPARE(f.view->timer().interval(), 20);
    QVERIFY(f.view->controls()->isEnabled());
    QVERIFY(f.view->toolPalette()->isEnabled());
    QVERIFY(f.view->toolBar()->isEnabled());
    QCOMPARE(f.view->toolBar()->nameEdit()->text(), QStringLiteral("New Sprite"));
    // Selecting it wrote nothing back into it.
    EditorTest::RecordedProject::settle();
    QCOMPARE(f.stack()->count(), before);
}

void TestSpriteEditorView::cloneCopiesWithNewFrameIds()
{
    Fixture f;
    QPointer<SpriteAnim> walk = f.animation(QStringLiteral("Walk"), QSize(2, 3), 2, 4);
    // Row comes before column: (2, 1) is the bottom right cell of an animation 2 wide and 3 high.
    // The two frames get different cells so that a mix-up of frames would show.
    walk->frame(1)->setCell(2, 1, f.cell(3, 5, true, false, true));
    walk->frame(0)->setCell(0, 0, f.cell(2, 0, false, true, false));
    f.open();
    f.select(walk);
    f.view->timer();
    // Armed before the event is sent, because the menu opens while the event is being handled.
    EditorTest::chooseInNextPopup(f.view.get(), QStringLiteral("Clone"));
    QListWidget* list = f.view->animationList()->list();
    const QPoint at = list->visualItemRect(list->item(0)).center();
    // The position is needed twice, within the viewport to find the item and on the screen to
    // place the menu.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &menu);

    QCOMPARE(f.bank->animations().size(), 2);
    // The copy becomes the current animation, so the checks on the editor, the timer and the name
    // field below are about the copy too.
    auto* copy = qobject_cast<SpriteAnim*>(f.view->animationList()->currentAnimation());
    QVERIFY(copy && copy != walk);
    QCOMPARE(copy->name(), QStringLiteral("Walk (copy)"));
    QCOMPARE(copy->size(), QSize(2, 3));
    QCOMPARE(copy->delay(), 4);
    QCOMPARE(copy->frameCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(copy->frame(i)->cells(), walk->frame(i)->cells());
        // Equal cells but separate ids: the copy has frames of its own, so later edits of one
        // animation cannot be taken for edits of the other.
        QVERIFY(copy->frame(i)->id() != walk->frame(i)->id());
    }
    QCOMPARE(f.view->frameEditor()->animation(), copy);
    QCOMPARE(f.view->timer().interval(), 100);
    QCOMPARE(f.view->toolBar()->nameEdit()->text(), QStringLiteral("Walk (copy)"));
}

void TestSpriteEditorView::playsInALoop()
{
    Fixture f;
    QPointer<SpriteAnim> run = f.animation(QStringLiteral("Run"), QSize(1, 1), 3, 1);
    f.open();
    f.select(run);
    f.press(AnimationControlWidget::Play);
    QVERIFY(f.view->timer().isActive());
    QCOMPARE(f.view->timer().interval(), 40);
    // The first tick shows the frame playback starts at, not the one after it, and the third frame
    // is followed by the first again.
    const QStringList counters { "Frame 1 of 3", "Frame 2 of 3", "Frame 3 of 3", "Frame 1 of 3",
                                 "Frame 2 of 3" };
    const QList<int> shown { 0, 1, 2, 0, 1 };
    // The loop never goes back to the event loop, so the running timer cannot slip in a step
    // between two ticks.
    for (int i = 0; i < counters.size(); ++i) {
        f.tick();
        QCOMPARE(f.view->controls()->counterText(), counters.at(i));
        QCOMPARE(f.view->frameEditor()->currentFrameIndex(), shown.at(i));
    }
    // The real timer drives the same slot.
    QTRY_COMPARE(f.view->controls()->counterText(), QStringLiteral("Frame 3 of 3"));
    f.press(AnimationControlWidget::Pause);
    QVERIFY(!f.view->timer().isActive());
    // Pause is a toggle: pressed again while playback is halted, it starts the timer once more.
    // Stop then ends it for good.
    f.press(AnimationControlWidget::Pause);
    QVERIFY(f.view->timer().isActive());
    f.press(AnimationControlWidget::Stop);
    QVERIFY(!f.view->timer().isActive());
}

void TestSpriteEditorView::delayChangeWhilePlaying()
{
    Fixture f;
    QPointer<SpriteAnim> run = f.animation(QStringLiteral("Run"), QSize(1, 1), 2, 0);
    f.open();
    f.select(run);
    f.press(AnimationControlWidget::Play);
    QCOMPARE(f.view->timer().interval(), 20);
    QSpinBox* delay = f.view->toolBar()->delayBox();
    delay->setFocus();
    // Selecting the old 0 makes the typed 2 replace it instead of being added to it.
    delay->selectAll();
    QTest::keyClicks(delay, QStringLiteral("2"));
    QCOMPARE(run->delay(), 2);
    // (2 + 1) * 20 ms. The new delay reaches the running timer at once and without stopping
    // playback.
    QCOMPARE(f.view->timer().interval(), 60);
    QVERIFY(f.view->timer().isActive());
    // The delay is one recorded edit of the animation.
    EditorTest::RecordedProject::settle();
    QCOMPARE(f.stack()->count(), 1);
    QCOMPARE(f.stack()->text(0), QStringLiteral("Edit Frames"));
}

void TestSpriteEditorView::toolBarEditsAnimation()
{
    Fixture f;
    // The two animations differ in width, height and delay, so a field still showing the other
    // one's value, or writing it back, would be noticed.
    QPointer<SpriteAnim> a = f.animation(QStringLiteral("Alpha"), QSize(3, 2), 1, 5);
    QPointer<SpriteAnim> b = f.animation(QStringLiteral("Beta"), QSize(1, 4), 1, 0);
    f.open();
    f.select(a);
    QCOMPARE(f.view->toolBar()->widthBox()->value(), 3);
    QCOMPARE(f.view->toolBar()->heightBox()->value(), 2);
    QCOMPARE(f.view->toolBar()->delayBox()->value(), 5);
    f.select(b);
    QCOMPARE(f.view->toolBar()->heightBox()->value(), 4);
    // Switching animations wrote nothing into either.
    QCOMPARE(a->size(), QSize(3, 2));
    QCOMPARE(a->delay(), 5);
    QCOMPARE(b->size(), QSize(1, 4));
    EditorTest::RecordedProject::settle();
    // Loading an animation changes the fields, and those changes must not be taken for the user's
    // input and recorded.
    QCOMPARE(f.stack()->count(), 0);

    QLineEdit* name = f.view->toolBar()->nameEdit();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Gamma"));
    // Typing goes to the selected animation and is applied without pressing Return.
    QCOMPARE(b->name(), QStringLiteral("Gamma"));
    QCOMPARE(a->name(), QStringLiteral("Alpha"));
    f.view->toolBar()->widthBox()->setValue(5);
    QCOMPARE(b->size(), QSize(5, 4));
    // A cell measures 16 pixels at the starting zoom of 8, that is 128, so 5 x 4 cells take 640 x
    // 512.
    QCOMPARE(f.view->frameEditor()->size(), QSize(5 * 128, 4 * 128));
}

void TestSpriteEditorView::zoomLimits_data()
{
    QTest::addColumn<int>("startZoom");
    QTest::addColumn<int>("button");
    QTest::addColumn<QList<int>>("zooms");
    // The list holds the zoom expected after each click. Where a value repeats, the limit was
    // reached: 64 at the top, 1 at the bottom.
    QTest::newRow("in from 32") << 32 << int(ToolButton::ZoomIn) << QList<int> { 64, 64 };
    QTest::newRow("out from 2") << 2 << int(ToolButton::ZoomOut) << QList<int> { 1, 1 };
    QTest::newRow("in from 8") << 8 << int(ToolButton::ZoomIn) << QList<int> { 16, 32 };
}

void TestSpriteEditorView::zoomLimits()
{
    QFETCH(int, startZoom);
    QFETCH(int, button);
    QFETCH(QList<int>, zooms);
    Fixture f;
    QPointer<SpriteAnim> a = f.animation(QStringLiteral("A"), QSize(1, 1), 1);
    f.open();
    f.select(a);
    AnimationEditor::FrameEditorWidget* editor = f.view->frameEditor();
    // Zoom moves by doubling and halving, so a start value has to be a power of two. Above the
    // upper limit of 64 this loop would never end.
    while (editor->zoom() < startZoom)
        editor->zoomIn();
    while (editor->zoom() > startZoom)
        editor->zoomOut();
    for (int zoom : zooms) {
        f.tool(ToolButton(button));
        QCOMPARE(editor->zoom(), zoom);
        QCOMPARE(editor->size(), QSize(16 * zoom, 16 * zoom));
    }
}

void TestSpriteEditorView::selectedCellChecksButtons()
{
    Fixture f;
    QPointer<SpriteAnim> a = f.animation(QStringLiteral("A"), QSize(2, 1), 1);
    // The flags are passed as flip, mirror, rotate here, while the Case rows below list rotate
    // first.
    a->frame(0)->setCell(0, 0, f.cell(1, 0, false, false, true));
    a->frame(0)->setCell(0, 1, f.cell(1, 0, true, true, false));
    f.open();
    f.select(a);
    ToolPalette* tools = f.view->toolPalette();
    AnimationEditor::FrameEditorWidget* editor = f.view->frameEditor();
    struct Case
    {
        int column;
        bool rotate, flip, mirror;
    };
    for (const Case& c : { Case { 0, true, false, false }, Case { 1, false, true, true } }) {
        // Aims at the middle of a cell 128 pixels wide: x is 64 for column 0 and 192 for column 1.
        QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, QPoint(c.column * 128 + 64, 64));
        QCOMPARE(tools->action(ToolButton::RotateCW)->isChecked(), c.rotate);
        QCOMPARE(tools->action(ToolButton::Flip)->isChecked(), c.flip);
        QCOMPARE(tools->action(ToolButton::Mirror)->isChecked(), c.mirror);
    }
    // Another animation unchecks all three.
    QTest::mouseClick(f.view->animationList()->addButton(), Qt::LeftButton);
    // The new animation has no cell selected yet, so no state may be left over from the cell
    // selected before.
    for (ToolButton button : { ToolButton::RotateCW, ToolButton::Flip, ToolButton::Mirror })
        QVERIFY(!tools->action(button)->isChecked());
}

void TestSpriteEditorView::toolButtonsWriteSelectedCell()
{
    Fixture f;
    QPointer<SpriteAnim> a = f.animation(QStringLiteral("A"), QSize(2, 1), 1);
    f.open();
    f.select(a);
    // Copies of both cells from before any edit: the second is the base for the expected values,
    // the first must stay as it is.
    const Cell first = a->frame(0)->cell(0, 0);
    const Cell second = a->frame(0)->cell(0, 1);
    QTest::mouseClick(f.view->frameEditor(), Qt::LeftButton, Qt::NoModifier, QPoint(128 + 64, 64));
    f.tool(ToolButton::Flip);
    Cell flipped = second;
    flipped.flip = true;
    QCOMPARE(a->frame(0)->cell(0, 1), flipped);
    f.tool(ToolButton::RotateCW);
    // A second press takes the flip away again, so only the rotation remains.
    f.tool(ToolButton::Flip);
    Cell rotated = second;
    rotated.rotate = true;
    QCOMPARE(a->frame(0)->cell(0, 1), rotated);
    // The buttons change flags only; the cell still shows sprite 0.
    QCOMPARE(a->frame(0)->numberAt(0, 1), 0);
    QCOMPARE(a->frame(0)->cell(0, 0), first);
    // Three edits of one animation inside the merge window: one step.
    EditorTest::RecordedProject::settle();
    QCOMPARE(f.stack()->count(), 1);
    // One undo takes back all three presses, back to the cell as it was before the first flip.
    f.stack()->undo();
    QCOMPARE(a->frame(0)->cell(0, 1), second);
}

void TestSpriteEditorView::addFrameShowsNewLast()
{
    Fixture f;
    QPointer<SpriteAnim> a = f.animation(QStringLiteral("A"), QSize(2, 2), 2);
    f.open();
    f.select(a);
    f.press(AnimationControlWidget::AddFrame);
    QCOMPARE(a->frameCount(), 3);
    // The new frame takes the animation's size and not some default one.
    QCOMPARE(a->frame(2)->size(), QSize(2, 2));
    QCOMPARE(f.view->frameEditor()->currentFrameIndex(), 2);
    QCOMPARE(f.view->controls()->counterText(), QStringLiteral("Frame 3 of 3"));
    QCOMPARE(f.view->animationList()->itemFor(a->id())->text(), QStringLiteral("A\n3 frame(s) [2x2]"));
    f.press(AnimationControlWidget::GotoFirst);
    QCOMPARE(f.view->frameEditor()->currentFrameIndex(), 0);
    // Stepping back from the first frame stays there; only playback wraps round.
    f.press(AnimationControlWidget::Previous);
    QCOMPARE(f.view->frameEditor()->currentFrameIndex(), 0);
    f.press(AnimationControlWidget::GotoLast);
    QCOMPARE(f.view->frameEditor()->currentFrameIndex(), 2);
}

void TestSpriteEditorView::unhandledButtonLogged()
{
    Fixture f;
    f.open();
    QTest::ignoreMessage(QtWarningMsg, "Unhandled button Draw");
    // Emitted by hand, because the tool palette is disabled while no animation is selected and a
    // click would not get through.
    emit f.view->toolPalette()->actionActivated(ToolButton::Draw, true);
    QCOMPARE(f.view->frameEditor()->zoom(), 8);
}

void TestSpriteEditorView::deleteAnimationAsksNothing()
{
    Fixture f;
    QPointer<SpriteAnim> a = f.animation(QStringLiteral("A"), QSize(1, 1), 1);
    QPointer<SpriteAnim> b = f.animation(QStringLiteral("B"), QSize(1, 1), 1);
    f.open();
    f.select(a);
    // Deleting during playback is the harder case: the timer has to stop, or its next tick would
    // find the animation gone.
    f.press(AnimationControlWidget::Play);
    const int before = f.stack()->count();
    QTest::mouseClick(f.view->animationList()->deleteButton(), Qt::LeftButton);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(a.isNull());
    QCOMPARE(f.bank->animations().size(), 1);
    QVERIFY(f.bank->animations().contains(b->id()));
    QCOMPARE(f.view->animationList()->list()->count(), 1);
    // The list moves its current item on to B, but the controls and the tool palette stay disabled
    // and nothing plays.
    QCOMPARE(f.view->animationList()->currentAnimation(), b.data());
    QVERIFY(!f.view->timer().isActive());
    QVERIFY(!f.view->controls()->isEnabled());
    QVERIFY(!f.view->toolPalette()->isEnabled());
    EditorTest::RecordedProject::settle();
    // Deleting an animation leaves no step on the bank's stack.
    QCOMPARE(f.stack()->count(), before);

    // With nothing selected the button changes nothing in the bank.
    f.view->animationList()->list()->setCurrentItem(nullptr);
    QTest::mouseClick(f.view->animationList()->deleteButton(), Qt::LeftButton);
    QCOMPARE(f.bank->animations().size(), 1);
}

void TestSpriteEditorView::cellBeyondBankDrawnInEntryZero()
{
    Fixture f;
    QPointer<SpriteAnim> a = f.animation(QStringLiteral("A"), QSize(3, 1), 1);
    // One sprite inside the bank, one number past its end and one below zero.
    a->frame(0)->setCell(0, 0, f.cell(2, 0, false, false, false));
    a->frame(0)->setCell(0, 1, f.cell(99, 0, false, false, false));
    a->frame(0)->setCell(0, 2, f.cell(-3, 0, false, false, false));
    f.open();
    f.select(a);
    // Cells are 128 pixels wide, so their centres lie at x = 64, 192 and 320.
    const QImage painted = f.view->frameEditor()->grab().toImage();
    const QRgb entry0 = f.recorded.palette()->colour(0).rgb();
    QVERIFY(EditorTest::closeColour(painted.pixel(64, 64), f.recorded.palette()->colour(42).rgb(), 0));
    QVERIFY(EditorTest::closeColour(painted.pixel(128 + 64, 64), entry0, 0));
    QVERIFY(EditorTest::closeColour(painted.pixel(256 + 64, 64), entry0, 0));

    // The provider turns and reflects the sprite as the cell says.
    QImage sprite = f.bank->sprite(1);
    sprite.setPixel(15, 0, 7);
    f.bank->setImage(1, sprite);
    // The cell's offset of 9 is ignored here: the plain pixels keep the index 41 of sprite 1.
    const QImage turned = SpriteEditor::View::cellImage(f.bank, f.cell(1, 9, false, true, true), 1);
    // A quarter turn takes the top-right pixel to the bottom right, the
    // mirror then to the bottom left.
    QCOMPARE(turned.pixelIndex(0, 15), 7);
    QCOMPARE(turned.pixelIndex(15, 0), 41);
    // Compares the whole picture, since two corners alone would not tell each mistaken turn apart.
    QVERIFY(EditorTest::sameIndexedImage(turned, NxImage::transformed(f.bank->sprite(1), true, false, true)));

    // A sheet without colours (a bank read without its palette) cannot be
    // drawn: its cells are left black rather than painted from no colours.
    SpriteBank bare(Quorvane::EightBit, nullptr);
    QCOMPARE(bare.sheet().colorCount(), 0);
    // A null image is the agreed sign for "cannot be drawn", also when there is no bank at all, as
    // bankDeletedWhileOpen checks.
    QVERIFY(SpriteEditor::View::cellImage(&bare, Cell(), 0).isNull());
}

void TestSpriteEditorView::spriteDropIsOneUndoStep()
{
    Fixture f;
    QPointer<SpriteAnim> a = f.animation(QStringLiteral("A"), QSize(2, 1), 1);
    f.open();
    f.select(a);
    AnimationEditor::FrameEditorWidget* editor = f.view->frameEditor();
    // The events keep only a pointer to the data, so it has to outlive them both.
    QMimeData data;
    data.setData(Payloads::SpriteDragMimeType, Payloads::encodeSpriteDrag(3));
    // Ten pixels into the second column, so the drop belongs in row 0, column 1.
    const QPoint at(128 + 10, 10);
    // A drop is preceded by an enter event in a real drag, in which a widget decides whether it
    // takes the data.
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &drop);
    QCOMPARE(a->frame(0)->numberAt(0, 1), 3);
    // Named by the sprite's own key, so that the cell follows it when the
    // bank renumbers it.
    QCOMPARE(a->frame(0)->cell(0, 1).key, f.bank->keyFor(3));
    EditorTest::RecordedProject::settle();
    QCOMPARE(f.stack()->count(), 1);
    QCOMPARE(f.stack()->text(0), QStringLiteral("Edit Frames"));
    f.stack()->undo();
    QCOMPARE(a->frame(0)->numberAt(0, 1), 0);
    f.stack()->redo();
    QCOMPARE(a->frame(0)->numberAt(0, 1), 3);
    // Painted after the redo, so the editor has to show the restored cell: sprite 3, made with
    // index 43.
    const QImage painted = editor->grab().toImage();
    QVERIFY(EditorTest::closeColour(painted.pixel(128 + 64, 64), f.recorded.palette()->colour(43).rgb(), 0));
}

void TestSpriteEditorView::bankDeletedWhileOpen()
{
    Fixture f;
    QPointer<SpriteAnim> a = f.animation(QStringLiteral("A"), QSize(1, 1), 2);
    f.open();
    f.select(a);
    f.press(AnimationControlWidget::Play);
    // Takes the bank away under an open view that is playing. Both guarded pointers have to be
    // null at once, without waiting for the event loop.
    QVERIFY(f.recorded.project().deleteSpriteBank(f.bank->id()));
    QVERIFY(f.bank.isNull());
    QVERIFY(a.isNull());
    // A tick that arrives late finds no bank; it must stop the timer and do nothing else.
    f.tick();
    QVERIFY(!f.view->timer().isActive());
    QTest::mouseClick(f.view->animationList()->addButton(), Qt::LeftButton);
    // The row from before is still listed, and the click on the add button has not made a second
    // one.
    QCOMPARE(f.view->animationList()->list()->count(), 1);
    QVERIFY(SpriteEditor::View::cellImage(f.bank, Cell(), 0).isNull());
    // The picture itself is of no interest: painting without a bank just has to get through, and
    // so does the click on the delete button after it.
    f.view->frameEditor()->grab();
    QTest::mouseClick(f.view->animationList()->deleteButton(), Qt::LeftButton);
}

// Creates the QApplication before any slot runs, which initTestCase() needs in order to set the
// style.
QTEST_MAIN(TestSpriteEditorView)
#include "tst_spriteeditorview.moc"
#include "widgets/quorvaneui.h"
