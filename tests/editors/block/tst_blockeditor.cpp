/*
 * Drives the block editor's view with clicks, key presses and direct slot or signal calls, then
 * checks the model, the widgets and the undo stack. Apart from the tool bar test, each test builds
 * its own Fixture, so no state passes between tests. The usual order is to make the blocks, call
 * open(), then select(), because the helpers that press buttons reach through the view that open()
 * creates. Undo steps are counted only after RecordedProject::settle(), when the changes made so
 * far have been gathered into steps.
 */
#include "common/modalanswerer.h"
#include "editors/block/blockeditorview.h"

#include "editors/canvas/payloads.h"
#include "editors/support/editortestsupport.h"
#include "editors/support/recordedproject.h"
#include "model/tile.h"

#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QtTest>

#include <functional>

using BlockEditor::AnimationEditorWidget;
using Quorvane::Ui::ToolButton;
using Cell = AnimationFrame::Cell;
using EditorTest::buttonFor;

namespace {

// A block list on a tile set of sixteen tiles (tile i has palette offset
// i % 16, drawn in index i) in a real project, and its view shown.
struct Fixture
{
    // The tile set has to exist before the block list, which is created from its id. Tile numbers
    // run from 0 to 15, so 16 is the first number past the set.
    Fixture()
    {
        EditorTest::RecordedProject& r = recorded;
        tiles = r.project().createTileSet(QStringLiteral("Tiles"), r.palette()->id(), 16);
        for (int i = 0; i < tiles->tileCount(); ++i) {
            tiles->tile(i)->setPaletteOffset(i % 16);
            // Every tile is one flat colour of its own index, so a single painted pixel tells
            // which tile was drawn.
            tiles->tile(i)->setImage(EditorTest::indexedImage(QSize(8, 8), i, r.palette()));
        }
        blocks = r.project().createBlockList(QStringLiteral("Blocks"), tiles->id());
    }

    // The cell showing tile `number` now, with the other fields given.
    Cell cell(int number, int offset, bool flip, bool mirror, bool rotate) const
    {
        // The key is looked up at the time of the call. Numbers outside the set are passed here
        // too: tests use 40, 100000 and -1 to build cells that name no existing tile.
        return EditorTest::frameCell(tiles->keyFor(number), offset, flip, mirror, rotate);
    }

    // Builds a block directly in the model, without the view. Call it before open() if the block
    // is to be in the list from the start. The size is set before frames are added, and the loop
    // tops up to `frames` whatever number of frames a new block starts with; it never removes any.
    QPointer<TileAnimation> block(const QString& name, QSize size, int frames, int delay = 0,
                                  MapObjectType type = Quorvane::Normal)
    {
        QPointer<TileAnimation> made = blocks->createTileAnimation(name);
        made->setTileSet(tiles);
        made->setSize(size);
        made->setDelay(delay);
        made->storeMapObjectType(type);
        while (made->frameCount() < frames)
            made->addFrame();
        return made;
    }

    // Creates and shows the view, since clicks and painting need an exposed window. QVERIFY
    // returns only from the function it stands in, so a failure here is recorded but the calling
    // test runs on; the same holds for the other checking helpers, which must return void for the
    // macro to compile.
    void open()
    {
        view = std::make_unique<BlockEditor::View>(blocks);
        view->resize(900, 600);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Lets the changes made while building the blocks settle before the test acts, so that
        // later counts of undo steps concern the test's own edits.
        EditorTest::RecordedProject::settle();
    }

    // Dereferences the view, so it may be used only once `view` has been set.
    AnimationEditorWidget& editor() { return *view->editor(); }

    // Picks the block as a user would, by clicking its row, so the path from list to editor is
    // exercised as well. visualItemRect() gives viewport coordinates, hence the click goes to the
    // viewport and not to the list widget. The final check proves the editor has taken the block
    // over.
    void select(Animation* animation)
    {
        QListWidget* list = view->list().list();
        QListWidgetItem* item = view->list().itemFor(animation->id());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(item).center());
        QCOMPARE(editor().animation(), animation);
    }

    // Clicks the button that belongs to the action instead of triggering the action. A checkable
    // action is therefore toggled, and pressing it twice releases it again.
    void press(AnimationControlWidget::Action action)
    {
        QTest::mouseClick(buttonFor(&editor().controls(), editor().controls().action(action)),
                          Qt::LeftButton);
    }

    // Clicks a palette button in the same way. Tools that write to a cell need one to be selected
    // first.
    void tool(ToolButton button)
    {
        QTest::mouseClick(buttonFor(&editor().tools(), editor().tools().action(button)), Qt::LeftButton);
    }

    // Runs one step of the preview at once, without waiting for the timer. The slot is found by
    // its name at run time, so renaming it still compiles but makes invokeMethod return false,
    // which the check reports.
    void tick() { QVERIFY(QMetaObject::invokeMethod(&editor(), "animate")); }
    QString counter() { return editor().controls().counterText(); }
    // The stack is looked up by the block list's id, so the list must still be alive.
    QUndoStack* stack() { return recorded.stack(blocks->id()); }

    // Members are destroyed in reverse order: the view goes first, while the project and its
    // blocks still exist. Keep `recorded` above `view`. The QPointers own nothing and turn null
    // when the project deletes their objects, which the deletion tests rely on.
    EditorTest::RecordedProject recorded;
    QPointer<TileSet> tiles;
    QPointer<MapObjects> blocks;
    std::unique_ptr<BlockEditor::View> view;
};

// Replaces the box's text by key presses. Without selectAll() the new digits would be added to the
// old ones, so typing 11 over 5 could not give 11. Return is not pressed; a caller that wants the
// entry committed sends it itself.
void typeInto(QAbstractSpinBox* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

} // namespace

// QtTest calls the private slots as tests, with initTestCase() run once before them. A slot ending
// in _data fills a table for the test of the same name, which then runs once per row.
class TestBlockEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openShowsSortedBlocksAndNothingEdited();
    void toolBarFields();
    void oneFrameBlock();
    void delays_data();
    void delays();
    void previewLoopsWhileNextStops();
    void pauseAndStopKeepFrame();
    void addFrameShowsNewLast();
    void addBlock();
    void deleteQuestion_data();
    void deleteQuestion();
    void deleteWithoutSelection();
    void cloneKeepsFrameIds();
    void cloneOfForeignBlockIgnored();
    void typeChangeIsOneStep();
    void switchingBlocksMakesNoStep();
    void paletteResetIsOneStep();
    void selectionFollowsCell();
    void toolButtonsWriteSelectedCell();
    void unhandledToolLogged();
    void tileChangeRepaints();
    void blockListDeletedWhileEdited();
    void blockDeletedDirectlyWhilePlaying();
    void tilesPastTheSet_data();
    void tilesPastTheSet();
};

// Fusion comes with Qt itself, so widget geometry and painted pixels do not vary with the
// desktop's native style.
void TestBlockEditor::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

// Checks the state straight after construction, so the view is neither shown nor clicked. The
// blocks are made as Wall, Door, Lift and must be listed as Door, Lift, Wall, which rules out
// creation order.
void TestBlockEditor::openShowsSortedBlocksAndNothingEdited()
{
    Fixture f;
    f.block(QStringLiteral("Wall"), QSize(1, 1), 1);
    f.block(QStringLiteral("Door"), QSize(1, 1), 1);
    f.block(QStringLiteral("Lift"), QSize(1, 1), 1);
    f.view = std::make_unique<BlockEditor::View>(f.blocks);
    QListWidget* list = f.view->list().list();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Door"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("Lift"));
    QCOMPARE(list->item(2)->text(), QStringLiteral("Wall"));
    QCOMPARE(f.view->list().options(), 3);
    QCOMPARE(f.view->editor()->animation(), nullptr);
    QVERIFY(!f.view->editor()->isEnabled());
    QCOMPARE(f.view->count(), 2);
    QCOMPARE(f.view->widget(0), &f.view->list());
    QCOMPARE(f.view->widget(1), f.view->editor());
    // Qt's default coarse timer may be off by about five percent, which would show as uneven
    // animation.
    QCOMPARE(f.view->editor()->timer().timerType(), Qt::PreciseTimer);
    const QList<QAction*> cellActions = f.view->editor()->frameEditor().cellMenu()->actions();
    ToolPalette& tools = f.view->editor()->tools();
    // Compares pointers: the cell menu must hold the palette's own action objects, so that a
    // checked or triggered state is shared by both and needs no syncing.
    QCOMPARE(cellActions,
             (QList<QAction*> { tools.action(ToolButton::RotateCW), tools.action(ToolButton::Flip),
                                tools.action(ToolButton::Mirror) }));
    QCOMPARE(tools.action(ToolButton::PaintPalette)->toolTip(),
             QStringLiteral("Update palette offsets to default values"));
}

// Uses a tool bar on its own, without project or view, so that only its ranges, texts and signals
// are tested.
void TestBlockEditor::toolBarFields()
{
    BlockEditorToolBar bar;
    QCOMPARE(bar.name().placeholderText(), QStringLiteral("Name"));
    QCOMPARE(bar.width().minimum(), 1);
    QCOMPARE(bar.width().maximum(), 16);
    QCOMPARE(bar.height().toolTip(), QStringLiteral("Set the frame height in tiles"));
    QCOMPARE(bar.width().toolTip(), QStringLiteral("Set the frame width in tiles"));
    QCOMPARE(bar.delay().maximum(), 50);
    QCOMPARE(bar.delay().toolTip(),
             QStringLiteral("Set the delay between animation frames\n0 = No Delay, 1 = 25fps, 2 = 12.5fps"));
    QSignalSpy types(&bar, &BlockEditorToolBar::blockTypeChanged);
    QSignalSpy names(&bar, &BlockEditorToolBar::nameChanged);
    // The index is set from code, yet the signal must fire once and carry the type itself, not the
    // index.
    bar.type().setCurrentIndex(1);
    QCOMPARE(types.count(), 1);
    QCOMPARE(types.at(0).at(0).value<MapObjectType>(), Quorvane::HorizontalPlatform);
    // setText() also has to be announced, so nameChanged is not limited to text typed by a user.
    bar.name().setText(QStringLiteral("Lift"));
    QCOMPARE(names.count(), 1);
}

// With a single frame every way of moving has to stay on frame 0, and deleting must not leave the
// block without frames.
void TestBlockEditor::oneFrameBlock()
{
    Fixture f;
    QPointer<TileAnimation> one = f.block(QStringLiteral("One"), QSize(2, 1), 1);
    // Cells are addressed by row, then column, whereas QSize takes width, then height. In this
    // block, two wide and one high, (0, 1) is the right-hand cell.
    one->frame(0)->setCell(0, 1, f.cell(4, 4, false, false, false));
    f.open();
    f.select(one);
    QCOMPARE(f.counter(), QStringLiteral("Frame 1 of 1"));
    f.press(AnimationControlWidget::Next);
    QCOMPARE(f.editor().currentFrame(), 0);
    QCOMPARE(f.counter(), QStringLiteral("Frame 1 of 1"));
    f.press(AnimationControlWidget::Previous);
    QCOMPARE(f.editor().currentFrame(), 0);
    QCOMPARE(f.counter(), QStringLiteral("Frame 1 of 1"));
    f.press(AnimationControlWidget::Play);
    for (int i = 0; i < 3; ++i) {
        f.tick();
        QCOMPARE(f.counter(), QStringLiteral("Frame 1 of 1"));
    }
    // Deleting the only frame replaces it, so the count stays at 1. That is why the marked cell is
    // read afterwards: tile 4 turning into tile 0 is the proof that the frame is new.
    f.press(AnimationControlWidget::DeleteFrame);
    QCOMPARE(one->frameCount(), 1);
    // A fresh frame: its cells show tile 0.
    QCOMPARE(one->frame(0)->cell(0, 1), f.cell(0, 0, false, false, false));
    QCOMPARE(f.counter(), QStringLiteral("Frame 1 of 1"));
    // The frame editor must show the new frame, not keep hold of the deleted one.
    QCOMPARE(f.editor().frameEditor().currentFrame().data(), one->frame(0));
}

// The interval in milliseconds is 20 * (delay + 1): 0 gives 20, 1 gives 40 and 50, the largest
// delay the tool bar allows, gives 1020. A delay of 0 is shown as a word in place of the number.
void TestBlockEditor::delays_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("shown");
    QTest::newRow("0") << "0" << 0 << 20 << "None";
    QTest::newRow("1") << "1" << 1 << 40 << "1";
    QTest::newRow("50") << "50" << 50 << 1020 << "50";
}

void TestBlockEditor::delays()
{
    QFETCH(QString, typed);
    QFETCH(int, delay);
    QFETCH(int, interval);
    QFETCH(QString, shown);
    Fixture f;
    QPointer<TileAnimation> block = f.block(QStringLiteral("B"), QSize(1, 1), 2, 7);
    f.open();
    f.select(block);
    // The block was made with delay 7, and 20 * (7 + 1) = 160. This shows that selecting a block
    // already sets the timer, before anything is typed.
    QCOMPARE(f.editor().timer().interval(), 160);
    // The preview is started before the delay is typed, so the new interval has to reach a running
    // timer, which must still be running at the end.
    f.press(AnimationControlWidget::Play);
    QSignalSpy announced(block.data(), &Animation::delayChanged);
    typeInto(&f.editor().toolBar().delay(), typed);
    QTest::keyClick(&f.editor().toolBar().delay(), Qt::Key_Return);
    QCOMPARE(block->delay(), delay);
    // Typing two digits may announce a value in between, such as 5 on the way to 50. Hence only
    // the last announcement is compared, and the count just has a lower bound.
    QVERIFY(announced.count() >= 1);
    QCOMPARE(announced.last().at(0).toInt(), delay);
    QCOMPARE(f.editor().timer().interval(), interval);
    QCOMPARE(f.editor().timer().timerType(), Qt::PreciseTimer);
    QVERIFY(f.editor().timer().isActive());
    QCOMPARE(f.editor().toolBar().delay().text(), shown);
}

// Next and Previous stop at the ends, while the preview wraps round. The counter is one more than
// the frame index, so index 2 of three frames reads "Frame 3 of 3".
void TestBlockEditor::previewLoopsWhileNextStops()
{
    Fixture f;
    QPointer<TileAnimation> block = f.block(QStringLiteral("B"), QSize(1, 1), 3);
    f.open();
    f.select(block);
    f.press(AnimationControlWidget::GotoLast);
    QCOMPARE(f.editor().currentFrame(), 2);
    QCOMPARE(f.counter(), QStringLiteral("Frame 3 of 3"));
    f.press(AnimationControlWidget::Next);
    QCOMPARE(f.editor().currentFrame(), 2);
    QCOMPARE(f.counter(), QStringLiteral("Frame 3 of 3"));
    f.press(AnimationControlWidget::Play);
    // Play goes on from the last frame, index 2, so the first tick wraps to 0; the fourth tick
    // wraps once more. The ticks are direct calls with no event loop between them, so the real
    // timer can't add steps of its own.
    const QList<int> frames { 0, 1, 2, 0 };
    for (int frame : frames) {
        f.tick();
        QCOMPARE(f.editor().currentFrame(), frame);
        QCOMPARE(f.editor().frameEditor().currentFrameIndex(), frame);
        QCOMPARE(f.counter(), QStringLiteral("Frame %1 of 3").arg(frame + 1));
    }
    f.press(AnimationControlWidget::GotoFirst);
    QCOMPARE(f.editor().currentFrame(), 0);
    f.press(AnimationControlWidget::Previous);
    QCOMPARE(f.editor().currentFrame(), 0);
    QCOMPARE(f.counter(), QStringLiteral("Frame 1 of 3"));
}

// Pause and Stop must both leave the current frame where it is, and a later Play must go on from
// there and not from the first frame.
void TestBlockEditor::pauseAndStopKeepFrame()
{
    Fixture f;
    QPointer<TileAnimation> block = f.block(QStringLiteral("B"), QSize(1, 1), 4);
    f.open();
    f.select(block);
    for (AnimationControlWidget::Action halt :
         { AnimationControlWidget::Pause, AnimationControlWidget::Stop }) {
        f.press(AnimationControlWidget::Play);
        QVERIFY(f.editor().timer().isActive());
        f.tick();
        // Read back instead of assumed, because the second pass starts wherever the first one
        // ended. If 3 is shown, the tick after Play must give (3 + 1) % 4 = 0.
        const int shown = f.editor().currentFrame();
        f.press(halt);
        QVERIFY(!f.editor().timer().isActive());
        QCOMPARE(f.editor().currentFrame(), shown);
        f.press(AnimationControlWidget::Play);
        f.tick();
        QCOMPARE(f.editor().currentFrame(), (shown + 1) % 4);
        // Resets the controls for the next pass. A Pause button left checked would be released,
        // not set, by the next click on it, so it is clicked once more if needed.
        f.editor().stop();
        if (f.editor().controls().action(AnimationControlWidget::Pause)->isChecked())
            f.press(AnimationControlWidget::Pause);
    }
    // The real timer drives the same tick.
    f.editor().play();
    // Read before the event loop runs again, so no timer step can come in between. QTRY_VERIFY
    // then runs the loop until the frame changes or its time limit ends.
    const int before = f.editor().currentFrame();
    QTRY_VERIFY(f.editor().currentFrame() != before);
    f.editor().pause();
    QVERIFY(!f.editor().timer().isActive());
}

// The new frame takes the block's size, three by two, and becomes the current one. Adding it and
// moving to it must count as one undo step together.
void TestBlockEditor::addFrameShowsNewLast()
{
    Fixture f;
    QPointer<TileAnimation> block = f.block(QStringLiteral("B"), QSize(3, 2), 2);
    f.open();
    f.select(block);
    f.press(AnimationControlWidget::AddFrame);
    QCOMPARE(block->frameCount(), 3);
    QCOMPARE(block->frame(2)->size(), QSize(3, 2));
    QCOMPARE(f.editor().currentFrame(), 2);
    QCOMPARE(f.editor().frameEditor().currentFrame().data(), block->frame(2));
    QCOMPARE(f.counter(), QStringLiteral("Frame 3 of 3"));
    EditorTest::RecordedProject::settle();
    QCOMPARE(f.stack()->count(), 1);
    f.stack()->undo();
    QCOMPARE(block->frameCount(), 2);
}

// Starts with an empty list, so the block that Add creates is the only entry. It must be stored,
// announced once by the list and once by the view, selected, and opened in the editor, all from
// one click.
void TestBlockEditor::addBlock()
{
    Fixture f;
    f.open();
    QSignalSpy added(f.view.get(), &BlockEditor::View::animationAdded);
    QSignalSpy listChanged(f.blocks.data(), &MapObjects::animationsChanged);
    QTest::mouseClick(f.view->list().addButton(), Qt::LeftButton);
    QCOMPARE(f.blocks->animations().size(), 1);
    // The container is keyed by block id, which isn't known here; with one entry the first value
    // must be the new block.
    TileAnimation* block = f.blocks->animations().cbegin().value();
    QCOMPARE(block->name(), QStringLiteral("New Object"));
    QCOMPARE(block->parent(), f.blocks.data());
    QCOMPARE(block->tileSet().data(), f.tiles.data());
    QCOMPARE(block->frameCount(), 1);
    QCOMPARE(block->size(), QSize(1, 1));
    QCOMPARE(listChanged.count(), 1);
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).value<TileAnimation*>(), block);
    QCOMPARE(f.view->list().currentAnimation(), block);
    QCOMPARE(f.editor().animation(), block);
    QVERIFY(f.editor().isEnabled());
    QCOMPARE(f.editor().toolBar().name().text(), QStringLiteral("New Object"));
}

// The answers are kept as plain integers, a type QtTest columns accept without registration, and
// are cast back in the test. Two blocks exist at the start, so 2 means that nothing was removed.
void TestBlockEditor::deleteQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("blocksAfter");
    QTest::newRow("No") << int(QMessageBox::No) << 2;
    QTest::newRow("Yes") << int(QMessageBox::Yes) << 1;
}

// Asks with the preview running. It must be stopped after either answer, but only Yes may remove
// the block, send signals or change the selection.
void TestBlockEditor::deleteQuestion()
{
    QFETCH(int, answer);
    QFETCH(int, blocksAfter);
    Fixture f;
    QPointer<TileAnimation> a = f.block(QStringLiteral("A"), QSize(1, 1), 1);
    QPointer<TileAnimation> b = f.block(QStringLiteral("B"), QSize(1, 1), 1);
    f.open();
    f.select(a);
    f.press(AnimationControlWidget::Play);
    QSignalSpy removed(f.view.get(), &BlockEditor::View::animationRemoved);
    QSignalSpy listChanged(f.blocks.data(), &MapObjects::animationsChanged);
    ModalAnswerer answerer;
    // Must be set up before the click, because the click is what opens the modal box and nothing
    // else here would answer it.
    answerer.answerNextBox(QMessageBox::StandardButton(answer));
    QTest::mouseClick(f.view->list().deleteButton(), Qt::LeftButton);
    QVERIFY(answerer.waitForAnswers(1));
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().title, QStringLiteral("Delete?"));
    QCOMPARE(answerer.boxes().first().text, QStringLiteral("Are you sure you want to remove this animation?"));
    QVERIFY(!f.editor().timer().isActive());
    QCOMPARE(f.blocks->animations().size(), blocksAfter);
    if (answer == QMessageBox::No) {
        QVERIFY(!a.isNull());
        QCOMPARE(f.editor().animation(), a.data());
        QVERIFY(f.editor().isEnabled());
        QCOMPARE(removed.count(), 0);
        QCOMPARE(listChanged.count(), 0);
        QCOMPARE(f.view->list().list()->count(), 2);
        return;
    }
    // The QPointer being null shows that the block was destroyed, not just taken off the list. The
    // remaining block is then selected and edited without a further click.
    QVERIFY(a.isNull());
    QCOMPARE(removed.count(), 1);
    QCOMPARE(listChanged.count(), 1);
    QCOMPARE(f.view->list().list()->count(), 1);
    QCOMPARE(f.view->list().currentAnimation(), b.data());
    QCOMPARE(f.editor().animation(), b.data());

    // The last block: the list is left empty and nothing is edited.
    answerer.answerNextBox(QMessageBox::Yes);
    QTest::mouseClick(f.view->list().deleteButton(), Qt::LeftButton);
    // The number counts all answers given so far, so the second box needs 2 here, not 1.
    QVERIFY(answerer.waitForAnswers(2));
    QVERIFY(b.isNull());
    QCOMPARE(f.view->list().list()->count(), 0);
    QCOMPARE(f.editor().animation(), nullptr);
    QVERIFY(!f.editor().isEnabled());
}

// Calls the slot by name with no current row. It has to return before asking anything: no box, no
// signal, and the block still there.
void TestBlockEditor::deleteWithoutSelection()
{
    Fixture f;
    QPointer<TileAnimation> a = f.block(QStringLiteral("A"), QSize(1, 1), 1);
    f.open();
    f.view->list().list()->setCurrentItem(nullptr);
    QSignalSpy removed(f.view.get(), &BlockEditor::View::animationRemoved);
    QVERIFY(QMetaObject::invokeMethod(f.view.get(), "deleteAnimation"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(removed.count(), 0);
    QVERIFY(!a.isNull());
    QVERIFY(!f.editor().isEnabled());
}

// A copy gets an id of its own as a block, but its frames keep the ids of the source's frames. The
// cell marked in the second frame checks that cells are copied beyond the first frame.
void TestBlockEditor::cloneKeepsFrameIds()
{
    Fixture f;
    QPointer<TileAnimation> door
        = f.block(QStringLiteral("Door"), QSize(2, 3), 2, 6, Quorvane::HorizontalPlatform);
    door->frame(1)->setCell(2, 1, f.cell(9, 3, true, false, true));
    f.open();
    f.select(door);
    QSignalSpy added(f.view.get(), &BlockEditor::View::animationAdded);
    // Set up before the event is sent, since the popup opens while that event is being handled.
    EditorTest::chooseInNextPopup(f.view.get(), QStringLiteral("Clone"));
    QListWidget* list = f.view->list().list();
    const QPoint at = list->visualItemRect(list->item(0)).center();
    // Sent to the viewport with the same point in local and global coordinates. Door is the only
    // block, so it is row 0.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &menu);

    QCOMPARE(f.blocks->animations().size(), 2);
    auto* copy = qobject_cast<TileAnimation*>(f.view->list().currentAnimation());
    QVERIFY(copy && copy != door);
    QCOMPARE(copy->name(), QStringLiteral("Door (Copy)"));
    QCOMPARE(copy->mapObjectType(), Quorvane::HorizontalPlatform);
    QCOMPARE(copy->delay(), 6);
    QCOMPARE(copy->size(), QSize(2, 3));
    QCOMPARE(copy->tileSet().data(), f.tiles.data());
    QCOMPARE(copy->parent(), f.blocks.data());
    // Two entries in a container keyed by id mean that the copy did not take over the source's id.
    QVERIFY(f.blocks->animations().contains(copy->id()));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(copy->frame(i)->cells(), door->frame(i)->cells());
        QCOMPARE(copy->frame(i)->id(), door->frame(i)->id());
    }
    QCOMPARE(f.editor().animation(), copy);
    QCOMPARE(f.editor().toolBar().type().currentData().toInt(), int(Quorvane::HorizontalPlatform));
    QCOMPARE(added.count(), 1);
    // Editing the copy leaves the source alone.
    f.press(AnimationControlWidget::AddFrame);
    QCOMPARE(door->frameCount(), 2);
}

// Neither a block of another list nor a null pointer may be cloned. The slot is called by name, so
// the type written in Q_ARG has to match its declared parameter, Animation*.
void TestBlockEditor::cloneOfForeignBlockIgnored()
{
    Fixture f;
    f.open();
    MapObjects other;
    QPointer<TileAnimation> foreign = other.createTileAnimation(QStringLiteral("Elsewhere"));
    QVERIFY(QMetaObject::invokeMethod(f.view.get(), "cloneAnimation", Q_ARG(Animation*, foreign.data())));
    QVERIFY(QMetaObject::invokeMethod(f.view.get(), "cloneAnimation", Q_ARG(Animation*, nullptr)));
    QCOMPARE(f.blocks->animations().size(), 0);
    QCOMPARE(other.animations().size(), 1);
}

// One key press moves the type box one entry down, from Normal to HorizontalPlatform. The block
// announces two content changes for it, yet after settling they must form a single undo step.
void TestBlockEditor::typeChangeIsOneStep()
{
    Fixture f;
    QPointer<TileAnimation> block = f.block(QStringLiteral("Lift"), QSize(1, 1), 1);
    f.open();
    f.select(block);
    QSignalSpy content(block.data(), &Animation::contentChanged);
    QComboBox& type = f.editor().toolBar().type();
    type.setFocus();
    QTest::keyClick(&type, Qt::Key_Down);
    QCOMPARE(block->mapObjectType(), Quorvane::HorizontalPlatform);
    QCOMPARE(content.count(), 2);
    EditorTest::RecordedProject::settle();
    QCOMPARE(f.stack()->count(), 1);
    QCOMPARE(f.stack()->text(0), QStringLiteral("Edit Frames"));
    f.stack()->undo();
    QCOMPARE(block->mapObjectType(), Quorvane::Normal);
}

// Selecting a block fills the tool bar, and those writes must not travel back into a block. The
// two blocks differ in size, delay and type, so a value left over from A, such as width 3, would
// show up in B's state.
void TestBlockEditor::switchingBlocksMakesNoStep()
{
    Fixture f;
    QPointer<TileAnimation> a = f.block(QStringLiteral("A"), QSize(3, 2), 2, 4, Quorvane::HorizontalPlatform);
    QPointer<TileAnimation> b = f.block(QStringLiteral("B"), QSize(1, 5), 1, 0, Quorvane::Normal);
    a->frame(1)->setCell(1, 2, f.cell(7, 2, true, true, false));
    const TileAnimation::State aBefore = a->tileState();
    const TileAnimation::State bBefore = b->tileState();
    f.open();
    // Goes round twice, so that A is also loaded while the fields still hold B's values.
    for (int i = 0; i < 2; ++i) {
        f.select(a);
        QCOMPARE(f.editor().toolBar().width().value(), 3);
        QCOMPARE(f.editor().toolBar().delay().value(), 4);
        f.select(b);
        QCOMPARE(f.editor().toolBar().height().value(), 5);
        QCOMPARE(f.editor().toolBar().type().currentData().toInt(), int(Quorvane::Normal));
    }
    QCOMPARE(a->tileState(), aBefore);
    QCOMPARE(b->tileState(), bBefore);
    QCOMPARE(a->name(), QStringLiteral("A"));
    EditorTest::RecordedProject::settle();
    QCOMPARE(f.stack()->count(), 0);
    // The tool bar now edits B only.
    f.editor().toolBar().width().setValue(2);
    QCOMPARE(b->size(), QSize(2, 5));
    QCOMPARE(a->size(), QSize(3, 2));
}

// The reset gives each cell the default offset of its tile, i % 16, in all frames and not just the
// one shown: tile 3 goes from 9 to 3, tile 12 in the second frame from 1 to 12. Flip is left as it
// was.
void TestBlockEditor::paletteResetIsOneStep()
{
    Fixture f;
    QPointer<TileAnimation> block = f.block(QStringLiteral("B"), QSize(2, 1), 2);
    block->frame(0)->setCell(0, 0, f.cell(3, 9, false, false, false));
    block->frame(0)->setCell(0, 1, f.cell(5, 0, true, false, false));
    block->frame(1)->setCell(0, 0, f.cell(12, 1, false, false, false));
    // A tile number outside the tile set keeps its offset.
    block->frame(1)->setCell(0, 1, f.cell(40, 6, false, false, false));
    f.open();
    f.select(block);
    QSignalSpy frame0(block->frame(0), &AnimationFrame::frameChanged);
    f.tool(ToolButton::PaintPalette);
    QCOMPARE(block->frame(0)->cell(0, 0), f.cell(3, 3, false, false, false));
    QCOMPARE(block->frame(0)->cell(0, 1), f.cell(5, 5, true, false, false));
    QCOMPARE(block->frame(1)->cell(0, 0), f.cell(12, 12, false, false, false));
    QCOMPARE(block->frame(1)->cell(0, 1), f.cell(40, 6, false, false, false));
    // One signal for each cell changed: both cells of this frame had a wrong offset.
    QCOMPARE(frame0.count(), 2);
    EditorTest::RecordedProject::settle();
    QCOMPARE(f.stack()->count(), 1);
    QCOMPARE(f.stack()->text(0), QStringLiteral("Edit Frames"));
    // A single undo has to restore both frames, hence one cell is checked in each.
    f.stack()->undo();
    QCOMPARE(block->frame(0)->cell(0, 0).offset, 9);
    QCOMPARE(block->frame(1)->cell(0, 0).offset, 1);
}

// Follows both directions: clicking a cell loads the tools and the offset box from it, and typing
// an offset writes to that cell.
void TestBlockEditor::selectionFollowsCell()
{
    Fixture f;
    QPointer<TileAnimation> block = f.block(QStringLiteral("B"), QSize(2, 1), 1);
    block->frame(0)->setCell(0, 1, f.cell(2, 5, true, false, true));
    f.open();
    f.select(block);
    AnimationEditor::FrameEditorWidget& frames = f.editor().frameEditor();
    QSignalSpy written(block->frame(0), &AnimationFrame::frameChanged);
    // A cell is 64 pixels wide at the starting zoom, 8 tile pixels times 8, so this is the middle
    // of the second cell.
    QTest::mouseClick(&frames, Qt::LeftButton, Qt::NoModifier, QPoint(64 + 32, 32));
    ToolPalette& tools = f.editor().tools();
    QVERIFY(tools.action(ToolButton::RotateCW)->isChecked());
    QVERIFY(tools.action(ToolButton::Flip)->isChecked());
    QVERIFY(!tools.action(ToolButton::Mirror)->isChecked());
    QCOMPARE(f.editor().paletteOffset().value(), 5);
    typeInto(&f.editor().paletteOffset(), QStringLiteral("11"));
    QCOMPARE(block->frame(0)->cell(0, 1).offset, 11);
    // Typing 11 may write 1 first, so the number of writes has only a lower bound.
    QVERIFY(written.count() >= 1);

    // No selected cell: everything reads zero.
    f.editor().setAnimation(block);
    // The slot is run by hand after the block has been set again, which leaves no cell selected.
    // Clearing the offset box must not be taken for an edit: the cell's 11 has to survive, as the
    // last check shows.
    QVERIFY(QMetaObject::invokeMethod(&f.editor(), "selectionChanged"));
    QCOMPARE(f.editor().paletteOffset().value(), 0);
    for (ToolButton button : { ToolButton::RotateCW, ToolButton::Flip, ToolButton::Mirror })
        QVERIFY(!tools.action(button)->isChecked());
    QCOMPARE(block->frame(0)->cell(0, 1).offset, 11);
}

// Each tool changes just its own flag in the selected cell. The expected value is built from the
// cell as it was before, so any other field that changed would fail the comparison.
void TestBlockEditor::toolButtonsWriteSelectedCell()
{
    Fixture f;
    QPointer<TileAnimation> block = f.block(QStringLiteral("B"), QSize(1, 1), 1);
    f.open();
    f.select(block);
    Cell turned = block->frame(0)->cell(0, 0);
    QTest::mouseClick(&f.editor().frameEditor(), Qt::LeftButton, Qt::NoModifier, QPoint(32, 32));
    f.tool(ToolButton::Mirror);
    f.tool(ToolButton::RotateCW);
    turned.mirror = true;
    turned.rotate = true;
    QCOMPARE(block->frame(0)->cell(0, 0), turned);
    QCOMPARE(block->frame(0)->numberAt(0, 0), 0);
    f.tool(ToolButton::ZoomIn);
    // Each zoom step doubles or halves: 8 becomes 16, which makes the one-cell frame 8 * 16 = 128
    // pixels wide, and two steps out give 4.
    QCOMPARE(f.editor().frameEditor().zoom(), 16);
    QCOMPARE(f.editor().frameEditor().size(), QSize(128, 128));
    f.tool(ToolButton::ZoomOut);
    f.tool(ToolButton::ZoomOut);
    QCOMPARE(f.editor().frameEditor().zoom(), 4);
}

// The signal is emitted directly with a tool the editor has no case for. ignoreMessage() does more
// than hide the text: QtTest fails the test if the warning never comes.
void TestBlockEditor::unhandledToolLogged()
{
    Fixture f;
    f.open();
    QTest::ignoreMessage(QtWarningMsg, "Unhandled tool button");
    emit f.editor().tools().actionActivated(ToolButton::Fill, true);
}

// The cell shows tile 2 with offset 0, so its middle has colour 2. After the tile is redrawn in
// index 7 and announced as changed, the same point must have colour 7.
void TestBlockEditor::tileChangeRepaints()
{
    Fixture f;
    QPointer<TileAnimation> block = f.block(QStringLiteral("B"), QSize(1, 1), 1);
    block->frame(0)->setCell(0, 0, f.cell(2, 0, false, false, false));
    f.open();
    f.select(block);
    // Paints the widget afresh on each call, so the second reading shows what the editor draws
    // after the change and not an old screen image.
    const auto centre = [&] {
        return f.editor().frameEditor().grab().toImage().pixel(32, 32);
    };
    QVERIFY(EditorTest::closeColour(centre(), f.recorded.palette()->colour(2).rgb(), 0));
    f.tiles->tile(2)->setImage(EditorTest::indexedImage(QSize(8, 8), 7, f.recorded.palette()));
    emit f.tiles->tileChanged(2);
    QVERIFY(EditorTest::closeColour(centre(), f.recorded.palette()->colour(7).rgb(), 0));
}

// Deletes the whole list through the project at the worst moment, with a cell selected and the
// preview running. The editor must let go of the block by itself, since nobody calls
// setAnimation(nullptr) first.
void TestBlockEditor::blockListDeletedWhileEdited()
{
    Fixture f;
    QPointer<TileAnimation> block = f.block(QStringLiteral("B"), QSize(2, 2), 3, 1);
    f.open();
    f.select(block);
    QTest::mouseClick(&f.editor().frameEditor(), Qt::LeftButton, Qt::NoModifier, QPoint(32, 32));
    f.press(AnimationControlWidget::Play);
    QVERIFY(f.editor().timer().isActive());
    QVERIFY(f.recorded.project().deleteBlocks(f.blocks->id()));
    QVERIFY(f.blocks.isNull());
    QVERIFY(block.isNull());

    // No block: the preview stops and the editor is disabled.
    QCOMPARE(f.editor().animation(), nullptr);
    QVERIFY(!f.editor().timer().isActive());
    QVERIFY(!f.editor().isEnabled());
    QVERIFY(f.editor().frameEditor().animation() == nullptr);

    // Every handler copes.
    f.editor().play();
    // Without a block play() must not start the timer, and a tick that still arrives must do
    // nothing.
    QVERIFY(!f.editor().timer().isActive());
    f.tick();
    // Emits the signals directly, because the disabled editor would not react to clicks. The loop
    // relies on the actions having consecutive values from GotoFirst to PingPong; an action added
    // outside that range would not be covered.
    for (int action = AnimationControlWidget::GotoFirst; action <= AnimationControlWidget::PingPong; ++action)
        emit f.editor().controls().buttonClicked(AnimationControlWidget::Action(action), false);
    for (ToolButton button : { ToolButton::ZoomIn, ToolButton::RotateCW, ToolButton::Flip, ToolButton::Mirror,
                               ToolButton::PaintPalette })
        emit f.editor().tools().actionActivated(button, true);
    // These fields still send their change signals when set from code, now with no block to
    // receive them. What is tested up to the clone call is that none of the handlers reaches for
    // the deleted objects.
    f.editor().toolBar().delay().setValue(9);
    f.editor().toolBar().type().setCurrentIndex(1);
    f.editor().toolBar().name().setText(QStringLiteral("Gone"));
    f.editor().paletteOffset().setValue(3);
    f.editor().frameEditor().grab();
    QTest::mouseClick(f.view->list().addButton(), Qt::LeftButton);
    QVERIFY(QMetaObject::invokeMethod(f.view.get(), "cloneAnimation", Q_ARG(Animation*, nullptr)));

    // Another block can be edited again.
    QObject owner;
    // Belongs to no block list and has no tile set, yet it must be editable. `owner` deletes it at
    // the end of the test.
    auto* next = new TileAnimation(&owner);
    next->addFrame();
    f.editor().setAnimation(next);
    QVERIFY(f.editor().isEnabled());
    f.editor().toolBar().width().setValue(4);
    QCOMPARE(next->size(), QSize(4, 1));
    // Makes the editor release the block before `owner`, declared after the fixture and so
    // destroyed before it, deletes it.
    f.editor().setAnimation(nullptr);
}

// Here neither the project nor the view takes part in the deletion, so the editor can learn of it
// only from the block's own destruction.
void TestBlockEditor::blockDeletedDirectlyWhilePlaying()
{
    Fixture f;
    QPointer<TileAnimation> a = f.block(QStringLiteral("A"), QSize(1, 1), 2);
    f.open();
    f.select(a);
    f.editor().play();
    QVERIFY(f.editor().timer().isActive());
    // The entry is taken out before the object is deleted, so that the list is not left with a
    // pointer to a dead block.
    f.blocks->animations().remove(a->id());
    delete a.data();
    QVERIFY(!f.editor().timer().isActive());
    QVERIFY(!f.editor().isEnabled());
    f.tick();
    // Setting null after the old block is gone must not touch that block, for instance to
    // disconnect from it.
    f.editor().setAnimation(nullptr);
    QCOMPARE(f.editor().animation(), nullptr);
}

// The set has tiles 0 to 15, so 16 and 15 test both sides of the limit, and -1 tests the lower
// end. A stored cell keeps any number, while a drop is taken only for a tile that exists.
void TestBlockEditor::tilesPastTheSet_data()
{
    QTest::addColumn<bool>("dropped"); // else stored in the cell, as a loaded file leaves it
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("taken");
    QTest::newRow("stored, one past the last tile") << false << 16 << true;
    QTest::newRow("stored, far past") << false << 100000 << true;
    QTest::newRow("stored, negative") << false << -1 << true;
    QTest::newRow("dropped, one past the last tile") << true << 16 << false;
    QTest::newRow("dropped, negative") << true << -1 << false;
    QTest::newRow("dropped, the last tile") << true << 15 << true;
}

// A cell naming a tile the set does not have keeps its number and is drawn
// as an empty cell; a drop naming one is refused.
void TestBlockEditor::tilesPastTheSet()
{
    QFETCH(bool, dropped);
    QFETCH(int, index);
    QFETCH(bool, taken);
    Fixture f;
    const QPointer<TileAnimation> wall = f.block(QStringLiteral("Wall"), QSize(2, 1), 1);
    // The right-hand cell shows a real tile, as a control: it must be painted whatever the
    // left-hand cell holds.
    QVERIFY(wall->frame(0)->writeCell(0, 1, f.cell(3, 3, false, false, false)));
    if (!dropped)
        QVERIFY(wall->frame(0)->writeCell(0, 0, f.cell(index, 0, false, false, false)));
    f.open();
    f.select(wall);
    AnimationEditor::FrameEditorWidget& frames = f.editor().frameEditor();
    // Taken from the widget, so the points below stay in the middle of a cell if the starting zoom
    // changes.
    const int edge = frames.cellSize();
    const QPoint first(edge / 2, edge / 2);

    if (dropped) {
        QMimeData data;
        data.setData(Payloads::TileDragMimeType, Payloads::encodeTileDrag({ index, 2 }));
        // Qt sends a drag-enter event before a drop, so the test keeps that order. The data object
        // lives on the stack and has to outlast both events.
        QDragEnterEvent enter(first, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frames, &enter);
        QDropEvent drop(first, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frames, &drop);
        QCOMPARE(drop.isAccepted(), taken);
        // A refused drop must leave the cell as it was, showing tile 0.
        QCOMPARE(wall->frame(0)->numberAt(0, 0), taken ? index : 0);
        // A tile of the set is named by its own key, so that the cell
        // follows it wherever it moves.
        if (taken)
            QCOMPARE(wall->frame(0)->cell(0, 0).key, f.tiles->tile(index)->key());
    } else {
        QCOMPARE(wall->frame(0)->numberAt(0, 0), index);
    }

    const QImage painted = frames.grab().toImage();
    QVERIFY(f.view->grab().toImage().size().isValid());
    // Judged by what the cell holds now, not by `index`. After a refused drop of 16 the cell still
    // names tile 0, which exists, so black is not expected there.
    const bool exists = wall->frame(0)->numberAt(0, 0) >= 0 && wall->frame(0)->numberAt(0, 0) < 16;
    if (!exists)
        QCOMPARE(painted.pixel(first), QColor(Qt::black).rgb());
    // The neighbour is drawn as always.
    QVERIFY(painted.pixel(QPoint(edge + edge / 2, edge / 2)) != QColor(Qt::black).rgb());
}

// Supplies main() with the application object that widgets need. The .moc file must be included
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestBlockEditor)
#include "tst_blockeditor.moc"
#include "widgets/quorvaneui.h"
