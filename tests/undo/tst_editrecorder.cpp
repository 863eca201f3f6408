/*
 * Drives palettes, tile sets, sprite banks and block lists through model edits, then checks which
 * undo commands the recorder pushes, on which stack, and what undoing and redoing them does to the
 * project. A test builds its own fixture, makes an edit, and reads the owner's stack or compares
 * captures of the project. Several data-driven tests take the edit itself as a column, a function
 * run on the fixture. Time comes from a fake clock moved by explicit advances, and new blocks and
 * sprite animations need a turn of the event loop before their edits are recorded.
 */
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

#include "model/numbering.h"
#include "model/project.h"
#include "model/tile.h"
#include "support/undotestsupport.h"
#include "undo/editrecorder.h"
#include "undo/mapeditcommand.h"
#include "undo/pixeleditcommand.h"
#include "undo/snapshotcommand.h"
#include "undo/support/editrecorderfixture.h"
#include "undo/undostackprovider.h"

namespace {

using namespace EditRecorderTest;

using Edit = std::function<void(Fixture&)>;

} // namespace

// QTest keeps column values as QVariants, so the function type must be a metatype. The macro
// specialises a Qt template and has to stand at global scope, outside the unnamed namespace and
// ahead of the first addColumn<Edit>.
Q_DECLARE_METATYPE(Edit)

class TestEditRecorder : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name through the meta-object and runs a slot ending in _data
    // first, to fill the table for the slot without the suffix. The two names must stay in step,
    // or the test runs without its rows.
    void scenarios_data();
    void scenarios();
    void undoRedoRoundTrips_data();
    void undoRedoRoundTrips();
    void undoRestoresBaseline();
    void activeStackTakesEveryCommand();
    void noStackDropsCommandAndMovesBaseline();
    void newItemsAreTracked();
    void deletedBlockLeavesRecording();
    void refreshAfterBlocksComeAndGo();
    void structureEditRefreshesBaselines();
    void drawingUndoneOnADeletedSpriteComesBackWithIt();
    void structureBracketEdges();
    void structureSignalsWhileRestoring();
    void appliesAfterRecorderIsGone_data();
    void appliesAfterRecorderIsGone();
    void rescanAfterRecorderOrListIsGone();
    void placedSpritesRestored_data();
    void placedSpritesRestored();
    void copyRedoneOverItsOwnPictureUndoesNothing();
};

// A row gives an edit, the owner whose stack should receive it, and the command texts expected
// there from oldest to newest. An empty list means the edit must leave no command.
void TestEditRecorder::scenarios_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("owner");
    QTest::addColumn<QStringList>("texts");

    // Shared by the block and sprite animation rows. One entry means one step, and frames + frames
    // means two steps that did not merge.
    const QStringList frames { QStringLiteral("Edit Frames") };
    QTest::newRow("block delay") << Edit([](Fixture& f) { f.block1->setDelay(3); }) << int(BlocksOwner)
                                 << frames;
    QTest::newRow("block delay unchanged") << Edit([](Fixture& f) { f.block1->setDelay(f.block1->delay()); })
                                           << int(BlocksOwner) << QStringList();
    // One call that raises two signals must still end as a single step, so the second signal may
    // not push a command of its own.
    QTest::newRow("block frame deleted (two signals)")
        << Edit([](Fixture& f) { f.block1->deleteFrame(0); }) << int(BlocksOwner) << frames;
    QTest::newRow("block type alone")
        << Edit([](Fixture& f) { f.block1->setMapObjectType(Quorvane::HorizontalPlatform); })
        << int(BlocksOwner) << frames;
    QTest::newRow("block cell") << Edit([](Fixture& f) { f.editCell(f.block1, 7); }) << int(BlocksOwner)
                                << frames;
    // The merge window for frame edits includes its end: at exactly 100 ms the second edit joins
    // the first, while the next row's 101 ms starts a new step.
    QTest::newRow("block twice, 100 ms") << Edit([](Fixture& f) {
        f.block1->setDelay(1);
        UndoTest::FakeClock::advance(100);
        f.editCell(f.block1, 4);
    }) << int(BlocksOwner) << frames;
    QTest::newRow("block twice, 101 ms") << Edit([](Fixture& f) {
        f.block1->setDelay(1);
        UndoTest::FakeClock::advance(101);
        f.editCell(f.block1, 4);
    }) << int(BlocksOwner) << (frames + frames);
    // The clock stands still between these edits, so time would let them merge. They stay apart
    // because a frame command's key is the id of its block.
    QTest::newRow("two blocks") << Edit([](Fixture& f) {
        f.block1->setDelay(1);
        f.block2->setDelay(1);
    }) << int(BlocksOwner) << (frames + frames);
    QTest::newRow("sprite animation size")
        << Edit([](Fixture& f) { f.animation->setSize(QSize(2, 2)); }) << int(BankOwner) << frames;
    QTest::newRow("colour") << Edit([](Fixture& f) { f.palette->setColour(3, QColor(255, 0, 0)); })
                            << int(PaletteOwner) << QStringList { QStringLiteral("Colour") };
    QTest::newRow("colour unchanged")
        << Edit([](Fixture& f) { f.palette->setColour(3, f.palette->colour(3)); }) << int(PaletteOwner)
        << QStringList();
    // Colours use a longer window, 400 ms with the end included, and merge across different
    // indexes: changes to 3 and 4 become one step. One millisecond more, in the next row, gives
    // two.
    QTest::newRow("colours 400 ms apart") << Edit([](Fixture& f) {
        f.palette->setColour(3, QColor(255, 0, 0));
        UndoTest::FakeClock::advance(400);
        f.palette->setColour(4, QColor(0, 255, 0));
    }) << int(PaletteOwner) << QStringList { QStringLiteral("Colour") };
    QTest::newRow("colours 401 ms apart") << Edit([](Fixture& f) {
        f.palette->setColour(3, QColor(255, 0, 0));
        UndoTest::FakeClock::advance(401);
        f.palette->setColour(4, QColor(0, 255, 0));
    }) << int(PaletteOwner) << QStringList { QStringLiteral("Colour"), QStringLiteral("Colour") };
    QTest::newRow("insert tile") << Edit([](Fixture& f) { f.tiles->insertTile(5); }) << int(TileSetOwner)
                                 << QStringList { QStringLiteral("Insert Tile") };
    // Tile 2 first gets tile 3's picture, so the copy changes no pixel. A tile set operation is
    // recorded because it was made, unlike a colour set to its present value, which leaves no
    // step. The setImage before it adds no step either.
    QTest::newRow("copy between identical tiles") << Edit([](Fixture& f) {
        f.tiles->tile(2)->setImage(*f.tiles->tile(3)->image());
        f.tiles->copyTile(2, 3);
    }) << int(TileSetOwner) << QStringList { QStringLiteral("Copy Tile") };
    // Tile set operations do not merge even with no time between them; each keeps its own step in
    // the order made.
    QTest::newRow("two tile set edits at once") << Edit([](Fixture& f) {
        f.tiles->insertTile(0);
        f.tiles->moveTile(1, 4);
        f.tiles->deleteTile(2);
    }) << int(TileSetOwner)
                                                << QStringList { QStringLiteral("Insert Tile"),
                                                                 QStringLiteral("Move Tile"),
                                                                 QStringLiteral("Delete Tile") };
    // spriteStructure takes the step's text and the change to make. The recorder needs a signal
    // before and after the change, since it captures the bank's state at the start.
    QTest::newRow("delete sprite") << Edit([](Fixture& f) {
        f.spriteStructure(QStringLiteral("Delete Sprite"), [&] { f.bank->deleteSprite(1); });
    }) << int(BankOwner) << QStringList { QStringLiteral("Delete Sprite") };
    QTest::newRow("two sprite structure edits at once") << Edit([](Fixture& f) {
        f.spriteStructure(QStringLiteral("Add Sprite"), [&] { f.bank->addSprite(); });
        f.spriteStructure(QStringLiteral("Add Sprite"), [&] { f.bank->addSprite(); });
    }) << int(BankOwner) << QStringList { QStringLiteral("Add Sprite"), QStringLiteral("Add Sprite") };
    // Without structureAboutToChange there is no captured state to go back to, so the closing
    // signal alone must record nothing.
    QTest::newRow("sprite structure end without start") << Edit([](Fixture& f) {
        f.bank->addSprite();
        emit f.bank->structureChanged(QStringLiteral("Add Sprite"));
    }) << int(BankOwner) << QStringList();
    // A new block is not followed until the recorder rescans the list, which waits for the event
    // loop. Edits made before that belong to building the block and give no step.
    QTest::newRow("new block edited before the rescan") << Edit([](Fixture& f) {
        const QPointer<TileAnimation> block = f.blocks->createTileAnimation(QStringLiteral("new"));
        block->addFrame();
        block->setDelay(9);
    }) << int(BlocksOwner) << QStringList();
    QTest::newRow("new block edited after the rescan") << Edit([](Fixture& f) {
        const QPointer<TileAnimation> block = f.blocks->createTileAnimation(QStringLiteral("new"));
        block->addFrame();
        // Runs the pending rescan, which takes the block with its one frame as the baseline. The
        // delay set afterwards is then the only recorded change.
        QCoreApplication::processEvents();
        block->setDelay(9);
    }) << int(BlocksOwner) << frames;
}

void TestEditRecorder::scenarios()
{
    QFETCH(Edit, edit);
    QFETCH(int, owner);
    QFETCH(QStringList, texts);

    // A fresh fixture for each row keeps commands and clock advances from reaching the next one.
    Fixture f;
    edit(f);
    QCOMPARE(UndoTest::texts(f.stack(Owner(owner))), texts);
    // Comparing the total as well catches a command that landed on some other owner's stack, which
    // the check above would not see.
    QCOMPARE(f.total(), texts.size());
}

// These rows combine several changes, so that undo has to bring back more than the last value
// written.
void TestEditRecorder::undoRedoRoundTrips_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("owner");

    QTest::newRow("block frames and type") << Edit([](Fixture& f) {
        f.block1->setSize(QSize(3, 2));
        f.block1->setMapObjectType(Quorvane::HorizontalPlatform);
        f.editCell(f.block1, 5);
    }) << int(BlocksOwner);
    QTest::newRow("sprite animation") << Edit([](Fixture& f) {
        f.animation->addFrame();
        f.animation->setDelay(4);
        emit f.animation->contentChanged();
    }) << int(BankOwner);
    // Index 1 is written twice within the merge window. Undo must bring back its colour from
    // before the red, not the red in between.
    QTest::newRow("colours") << Edit([](Fixture& f) {
        f.palette->setColour(1, QColor(255, 0, 0), true);
        f.palette->setColour(200, QColor(0, 0, 255));
        f.palette->setColour(1, QColor(0, 255, 0));
    }) << int(PaletteOwner);
    // Leaves two different steps on the bank's stack, the cell edit and then the delete. Undo has
    // to restore sprite 1 before it takes the cell edit back.
    QTest::newRow("delete sprite") << Edit([](Fixture& f) {
        f.editCell(f.animation, 3);
        f.spriteStructure(QStringLiteral("Delete Sprite"), [&] { f.bank->deleteSprite(1); });
    }) << int(BankOwner);
    QTest::newRow("move tile") << Edit([](Fixture& f) { f.tiles->moveTile(5, 2); }) << int(TileSetOwner);
}

// Captures the project before and after the edit, then walks the whole stack down and up again.
// The bottom must equal the first capture and the top the second.
void TestEditRecorder::undoRedoRoundTrips()
{
    QFETCH(Edit, edit);
    QFETCH(int, owner);

    Fixture f;
    const UndoTest::World start = UndoTest::capture(f.project.get(), f.tiles);
    edit(f);
    const UndoTest::World end = UndoTest::capture(f.project.get(), f.tiles);
    // Guards against an edit that does nothing, for which the comparisons below would hold without
    // testing anything.
    QVERIFY(start != end);
    QUndoStack* stack = f.stack(Owner(owner));
    QVERIFY(stack);
    const int count = stack->count();
    QVERIFY(count > 0);

    while (stack->canUndo())
        stack->undo();
    QVERIFY(UndoTest::capture(f.project.get(), f.tiles) == start);
    while (stack->canRedo())
        stack->redo();
    QVERIFY(UndoTest::capture(f.project.get(), f.tiles) == end);
    // Applying states recorded nothing.
    QCOMPARE(stack->count(), count);
    // A command pushed while a state was applied would also have cut off the steps still to be
    // redone, so the count is checked on this stack and over all of them.
    QCOMPARE(f.total(), count);
}

// Undo must move the recorder's baseline back along with the block. Otherwise the next command
// would start from a state with delay 5, which the block no longer has.
void TestEditRecorder::undoRestoresBaseline()
{
    Fixture f;
    const TileAnimation::State original = f.block1->tileState();
    f.block1->setDelay(5);
    QUndoStack* stack = f.stack(BlocksOwner);
    QCOMPARE(stack->count(), 1);
    stack->undo();
    QVERIFY(f.block1->tileState() == original);

    // The next real edit is a new step recorded against the restored state.
    UndoTest::FakeClock::advance(1000);
    f.editCell(f.block1, 6);
    // Still one: pushing onto a stack whose only command is undone discards that command, so
    // command(0) below is the new cell edit.
    QCOMPARE(stack->count(), 1);
    const auto* command = dynamic_cast<const SnapshotCommand<TileAnimation::State>*>(stack->command(0));
    QVERIFY(command);
    QVERIFY(command->before() == original);
    QVERIFY(command->after() == f.block1->tileState());
    QCOMPARE(command->id(), 1002);
    QCOMPARE(command->key(), QVariant(f.block1->id().toString(QUuid::WithBraces)));
    QCOMPARE(command->window(), qint64(100));
    // The clock stood at 1'000'000 when the fixture was ready, and the advance above added 1000.
    // The command carries the time of the edit that made it.
    QCOMPARE(command->time(), qint64(1'001'000));
}

// An active stack in the group takes precedence over the owners' own stacks. Edits to a block, a
// palette and a tile set, three different owners, all land on it in the order made.
void TestEditRecorder::activeStackTakesEveryCommand()
{
    Fixture f;
    // The id belongs to no item in the project, so none of the three edits could reach this stack
    // through its owner.
    QUndoStack* active = f.provider.undoStackFor(QUuid::createUuid());
    f.provider.group()->setActiveStack(active);
    f.block1->setDelay(2);
    f.palette->setColour(9, QColor(255, 255, 0));
    f.tiles->insertTile(1);
    QCOMPARE(UndoTest::texts(active),
             (QStringList { QStringLiteral("Edit Frames"), QStringLiteral("Colour"),
                            QStringLiteral("Insert Tile") }));
    QCOMPARE(f.total(), 3);
}

// While the provider gives no stack, edits are dropped, yet the baseline follows them. A later
// command must not take in changes that were never recorded.
void TestEditRecorder::noStackDropsCommandAndMovesBaseline()
{
    Fixture f;
    bool give = false;
    UndoStackProvider::Provider stacks = f.provider.recorderProvider();
    // Replaces the fixture's recorder with one whose provider can be switched. The lambda holds
    // give by reference, so setting it to true later takes effect without building another
    // recorder.
    f.makeRecorder([&give, stacks](const QUuid& id) { return give ? stacks(id) : nullptr; });

    f.block1->setDelay(8);
    f.palette->setColour(2, QColor(0, 255, 255));
    f.tiles->insertTile(0);
    QCOMPARE(f.total(), 0);
    const TileAnimation::State unrecorded = f.block1->tileState();

    give = true;
    f.editCell(f.block1, 2);
    QUndoStack* stack = f.stack(BlocksOwner);
    QCOMPARE(stack->count(), 1);
    const auto* command = dynamic_cast<const SnapshotCommand<TileAnimation::State>*>(stack->command(0));
    QVERIFY(command);
    // The command starts from the state with delay 8, not from the fixture's original. That is why
    // the undo below takes back only the cell edit and leaves the delay at 8.
    QVERIFY(command->before() == unrecorded);
    stack->undo();
    QCOMPARE(f.block1->delay(), 8);
}

// Items created after the recorder must be followed too. A palette, tile set or bank is recorded
// at once, while a block or sprite animation inside its owner has to wait for the rescan.
void TestEditRecorder::newItemsAreTracked()
{
    Fixture f;
    const QPointer<Palette> palette
        = f.project->createPalette(CreateAction::DefaultPalette, QStringLiteral("q"));
    const QPointer<TileSet> tiles = f.project->createTileSet(QStringLiteral("u"), palette->id(), 4);
    const QPointer<MapObjects> blocks = f.project->createBlockList(QStringLiteral("c"), tiles->id());
    const QPointer<SpriteBank> bank
        = f.project->createSpriteBank(Quorvane::FourBit, QStringLiteral("r"), palette->id());

    palette->setColour(1, QColor(255, 0, 0));
    tiles->insertTile(0);
    // The bracket is written out by hand because the fixture's helper works on its own bank, not
    // on this new one.
    emit bank->structureAboutToChange();
    bank->addSprite();
    emit bank->structureChanged(QStringLiteral("Add Sprite"));
    const QPointer<TileAnimation> block = blocks->createTileAnimation(QStringLiteral("x"));
    block->addFrame();
    const QPointer<SpriteAnim> animation = bank->createAnimation();
    // One turn of the event loop rescans both the block list and the bank. The frame added above
    // becomes part of the block's baseline, so each stack gets a single Edit Frames step, for the
    // delay.
    QCoreApplication::processEvents();
    block->setDelay(2);
    animation->setDelay(2);

    const QHash<QUuid, QUndoStack*> stacks = f.provider.stacks();
    QCOMPARE(UndoTest::texts(stacks.value(palette->id())), QStringList { QStringLiteral("Colour") });
    QCOMPARE(UndoTest::texts(stacks.value(tiles->id())), QStringList { QStringLiteral("Insert Tile") });
    QCOMPARE(UndoTest::texts(stacks.value(bank->id())),
             (QStringList { QStringLiteral("Add Sprite"), QStringLiteral("Edit Frames") }));
    QCOMPARE(UndoTest::texts(stacks.value(blocks->id())), QStringList { QStringLiteral("Edit Frames") });
}

// A block can be destroyed while its commands are still on the stack. They must stay there and do
// nothing, without reaching for the block that is gone.
void TestEditRecorder::deletedBlockLeavesRecording()
{
    Fixture f;
    f.block1->setDelay(3);
    QUndoStack* stack = f.stack(BlocksOwner);
    const TileAnimation::State other = f.block2->tileState();
    // Taking the block out of the container and deleting it by hand announces nothing, so the
    // signal is sent explicitly on the next line.
    delete f.blocks->animations().take(f.block1->id()).data();
    emit f.blocks->animationsChanged();
    QVERIFY(!f.block1);
    // Undo of a command whose block is gone changes nothing; the baselines
    // no longer hold the block, so refreshing them touches nothing gone.
    stack->undo();
    stack->redo();
    // Inserting after the last tile gives no existing tile a new number, so the other block's
    // state must come out unchanged. The insert goes to the tile set's stack and leaves the count
    // below at 1.
    f.tiles->insertTile(f.tiles->tileCount());
    QCoreApplication::processEvents();
    QVERIFY(f.block2->tileState() == other);
    QCOMPARE(stack->count(), 1);
}

// The baselines are refreshed in an order kept from one refresh to the
// next: a block deleted, or many made (the table of baselines growing),
// since the last refresh is neither read nor missed by the next.
void TestEditRecorder::refreshAfterBlocksComeAndGo()
{
    Fixture f;
    f.block1->setDelay(3);
    QUndoStack* stack = f.stack(BlocksOwner);
    // Each undo and redo pair applies a state and refreshes the baselines. The pair is repeated
    // after every change to the list, so a refresh meets the list as it was, with a block gone,
    // and with 64 added.
    stack->undo();
    stack->redo();
    delete f.blocks->animations().take(f.block2->id()).data();
    emit f.blocks->animationsChanged();
    QVERIFY(!f.block2);
    stack->undo();
    stack->redo();
    QList<QPointer<TileAnimation>> made;
    for (int i = 0; i < 64; ++i) {
        made << f.blocks->createTileAnimation(QStringLiteral("new %1").arg(i));
        made.last()->addFrame();
    }
    QCoreApplication::processEvents();
    stack->undo();
    stack->redo();
    QCOMPARE(f.block1->delay(), 3);
    // Samples every ninth block, 0, 9, up to 63, to reach entries spread over the grown table. A
    // baseline missed by the refresh would show as a wrong delay after the undo.
    for (int i = 0; i < made.size(); i += 9) {
        UndoTest::FakeClock::advance(1000);
        made.at(i)->setDelay(i + 1);
        stack->undo();
        QCOMPARE(made.at(i)->delay(), 0);
        stack->redo();
        QCOMPARE(made.at(i)->delay(), i + 1);
    }
    // One step for block1 plus one for each sampled block: (64 + 8) / 9 rounds the division up to
    // 8, which makes 9. Each step is redone before the next edit, so none is discarded.
    QCOMPARE(stack->count(), 1 + (made.size() + 8) / 9);
}

void TestEditRecorder::structureEditRefreshesBaselines()
{
    // Deleting sprite 1 shows the animation's cell of sprite 3 as number 2,
    // naming the same sprite; the next animation edit carries only its own
    // change.
    Fixture f;
    f.editCell(f.animation, 3);
    QUndoStack* stack = f.stack(BankOwner);
    QCOMPARE(stack->count(), 1);
    // The key identifies the sprite for good, while its number follows its position in the bank.
    // Taken before the delete, it can prove afterwards that the cell still means the same sprite.
    const quint32 key = f.animation->frame(0)->cell(0, 0).key;
    f.spriteStructure(QStringLiteral("Delete Sprite"), [&] { f.bank->deleteSprite(1); });
    QCOMPARE(f.animation->frame(0)->numberAt(0, 0), 2);
    QCOMPARE(f.animation->frame(0)->cell(0, 0).key, key);
    UndoTest::FakeClock::advance(1000);
    f.animation->setDelay(6);
    QCOMPARE(UndoTest::texts(stack),
             (QStringList { QStringLiteral("Edit Frames"), QStringLiteral("Delete Sprite"),
                            QStringLiteral("Edit Frames") }));
    const auto* command = dynamic_cast<const SnapshotCommand<Animation::State>*>(stack->command(2));
    QVERIFY(command);
    QCOMPARE(command->before().frames.at(0).cells.at(0).at(0).key, key);
    // Equal frames on both sides show that the renumbering did not leak into this command; only
    // the delay differs, 0 before and 6 after.
    QVERIFY(command->before().frames == command->after().frames);
    QCOMPARE(command->before().delay, 0);
    QCOMPARE(command->after().delay, 6);
}

// A deleted sprite is kept hidden: a drawing on it undone while it is
// deleted is taken back there, and the sprite comes back with its delete's
// undo as the drawing's own steps left it.
void TestEditRecorder::drawingUndoneOnADeletedSpriteComesBackWithIt()
{
    Fixture f;
    // The key is read before the delete, since afterwards number 2 means the sprite that used to
    // be 3.
    const quint32 key = f.bank->keyFor(2);
    const QImage first = f.bank->sprite(2);
    QImage drawn = first.copy();
    // Moves one pixel to the next colour index, wrapping 255 to 0, so the drawing is sure to
    // differ from the original.
    drawn.setPixel(3, 4, uint(drawn.pixelIndex(3, 4) + 1) % 256);
    f.bank->setImage(2, drawn);
    // The drawing has a stack of its own, apart from the bank's. That allows it to be undone while
    // the later delete still stands, an order a shared stack would not permit.
    QUndoStack drawing;
    // QUndoStack calls redo on push, so the drawing is applied once more over a sprite that
    // already shows it. The command names its sprite by key and can therefore find it while
    // hidden.
    drawing.push(PixelEditCommand::over(QStringLiteral("Draw"), first, drawn, PixelEditCommand::onSprite(f.bank, key),
                                        QVariant(), PixelEditCommand::NoMerge));
    f.spriteStructure(QStringLiteral("Delete Sprite"), [&] { f.bank->deleteSprite(2); });
    QVERIFY(f.bank->isHidden(key));

    drawing.undo();
    f.stack(BankOwner)->undo();
    QCOMPARE(f.bank->keyFor(2), key);
    QVERIFY(EditRecorder::samePixels(f.bank->sprite(2), first));
}

void TestEditRecorder::structureBracketEdges()
{
    Fixture f;
    // Asked for before any step exists, so the count below is read from the bank's stack even if
    // nothing had been pushed.
    QUndoStack* stack = f.provider.undoStackFor(f.bank->id());
    // A bank destroyed inside its bracket leaves no capture behind.
    const QPointer<SpriteBank> doomed
        = f.project->createSpriteBank(Quorvane::FourBit, QStringLiteral("d"), f.palette->id());
    emit doomed->structureAboutToChange();
    QVERIFY(f.project->deleteSpriteBank(doomed->id()));
    QVERIFY(!doomed);
    // A second start replaces the first capture: one step, back to the state
    // at the second start.
    const SpriteBank::State first = f.bank->state();
    emit f.bank->structureAboutToChange();
    f.bank->addSprite();
    const SpriteBank::State second = f.bank->state();
    emit f.bank->structureAboutToChange();
    f.bank->addSprite();
    emit f.bank->structureChanged(QStringLiteral("Add Sprite"));
    // The first end closed the bracket and used up its capture, so this second end has nothing to
    // record and the count stays at 1.
    emit f.bank->structureChanged(QStringLiteral("Add Sprite"));
    QCOMPARE(stack->count(), 1);
    stack->undo();
    // Four sprites became five at the second start and six at the end. Undo returns to five and
    // keeps the first sprite added, whose capture was replaced.
    QVERIFY(UndoTest::sameBankState(f.bank->state(), second));
    QVERIFY(!UndoTest::sameBankState(f.bank->state(), first));
    QCOMPARE(f.total(), 1);
}

void TestEditRecorder::structureSignalsWhileRestoring()
{
    Fixture f;
    f.block1->setDelay(2);
    QUndoStack* blockStack = f.stack(BlocksOwner);
    // A bank structure edit and a tile set edit made while an undo applies a
    // state are not recorded, nor is the end of a bracket begun meanwhile.
    QMetaObject::Connection during = connect(f.block1.data(), &Animation::contentChanged, this, [&f] {
        emit f.bank->structureAboutToChange();
        f.bank->addSprite();
        f.tiles->insertTile(0);
    });
    blockStack->undo();
    disconnect(during);
    // Closes the bracket after the undo has finished. Recording is allowed again by now, but the
    // start was ignored, so there is no capture to make a step from.
    emit f.bank->structureChanged(QStringLiteral("Add Sprite"));
    // The edits themselves went through, taking the bank from 4 sprites to 5 and the tile set from
    // 16 tiles to 17. Only their recording was held back, and the total stays at the one delay
    // step.
    QCOMPARE(f.bank->spriteCount(), 5);
    QCOMPARE(f.tiles->tileCount(), 17);
    QCOMPARE(f.total(), 1);
    QCOMPARE(blockStack->index(), 0);
}

void TestEditRecorder::appliesAfterRecorderIsGone_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("owner");
    QTest::newRow("block") << Edit([](Fixture& f) { f.block1->setDelay(4); }) << int(BlocksOwner);
    QTest::newRow("sprite animation") << Edit([](Fixture& f) { f.animation->setDelay(4); }) << int(BankOwner);
    QTest::newRow("sprite bank") << Edit([](Fixture& f) {
        f.spriteStructure(QStringLiteral("Add Sprite"), [&] { f.bank->addSprite(); });
    }) << int(BankOwner);
    QTest::newRow("tile set") << Edit([](Fixture& f) { f.tiles->insertTile(3); }) << int(TileSetOwner);
}

// The stack can outlive the recorder. Its commands must then change nothing, in either direction,
// while undo and redo still move through the stack.
void TestEditRecorder::appliesAfterRecorderIsGone()
{
    QFETCH(Edit, edit);
    QFETCH(int, owner);
    Fixture f;
    edit(f);
    QUndoStack* stack = f.stack(Owner(owner));
    QCOMPARE(stack->count(), 1);
    f.recorder.reset();
    // Captured with the edit in place, so the undo below is expected to leave the edit standing
    // instead of taking it back.
    const UndoTest::World world = UndoTest::capture(f.project.get(), f.tiles);
    stack->undo();
    QVERIFY(UndoTest::capture(f.project.get(), f.tiles) == world);
    stack->redo();
    QVERIFY(UndoTest::capture(f.project.get(), f.tiles) == world);
}

// A rescan queued by a new block or animation may run after the recorder, or the list it was meant
// for, has been destroyed. Both cases let the event loop run only after the deletion.
void TestEditRecorder::rescanAfterRecorderOrListIsGone()
{
    {
        Fixture f;
        f.blocks->createTileAnimation(QStringLiteral("x"));
        f.bank->createAnimation();
        f.recorder.reset();
        QCoreApplication::processEvents();
        f.block1->setDelay(3);
        QCOMPARE(f.total(), 0);
    }
    {
        Fixture f;
        f.blocks->createTileAnimation(QStringLiteral("x"));
        f.bank->createAnimation();
        delete f.blocks.data(); // a map uses its tile set, so the project would refuse
        QVERIFY(f.project->deleteSpriteBank(f.bank->id()));
        QCoreApplication::processEvents();
        f.block2 = nullptr;
        QVERIFY(!f.blocks);
        QVERIFY(!f.bank);
        f.tiles->insertTile(0); // refreshes the baselines: none may be left of the deleted items
        QCOMPARE(f.total(), 1);
    }
}

// The first list follows the order in which the test places sprites on the first map: own bank 0
// and 1, the other bank's 1, own 2, an animation, own 3. After deleting sprite 1 the second entry
// is hidden, 2 shows as 1 and 3 as 2, while the other bank's 1 is unaffected.
void TestEditRecorder::placedSpritesRestored_data()
{
    QTest::addColumn<QString>("text");
    // The numbers the placed sprites of the first map and the second show
    // after the edit, -1 for one hidden.
    QTest::addColumn<QList<int>>("first");
    QTest::addColumn<QList<int>>("second");
    QTest::newRow("delete") << QStringLiteral("Delete Sprite") << QList<int> { 0, -1, 1, 1, 0, 2 }
                            << QList<int> { -1 };
    // Moving 0 to 2 shifts 1 to 0 and 2 to 1, and leaves 3 alone. The fifth entry stays 0 because
    // a placed animation holds a number and not a key.
    QTest::newRow("move") << QStringLiteral("Move Sprite") << QList<int> { 2, 0, 1, 1, 0, 3 }
                          << QList<int> { 0 };
    QTest::newRow("add") << QStringLiteral("Add Sprite") << QList<int> { 0, 1, 1, 2, 0, 3 }
                         << QList<int> { 1 };
    QTest::newRow("copy") << QStringLiteral("Copy Sprite") << QList<int> { 0, 1, 1, 2, 0, 3 }
                          << QList<int> { 1 };
    QTest::newRow("clear") << QStringLiteral("Clear Sprite") << QList<int> { 0, 1, 1, 2, 0, 3 }
                           << QList<int> { 1 };
}

// A sprite bank's structure edits, their undo and redo write no map: every
// placed sprite names the same sprite by key throughout, and shows it under
// its number of the moment, or nothing while it is deleted.
void TestEditRecorder::placedSpritesRestored()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, second);
    Fixture f;
    const QPointer<SpriteBank> otherBank
        = f.project->createSpriteBank(Quorvane::EightBit, QStringLiteral("o"), f.palette->id());
    const QPointer<Map> secondMap = f.project->createMap(QStringLiteral("n"), f.tiles->id(), QSize(2, 2));
    const QPointer<Map> untouched = f.project->createMap(QStringLiteral("u"), f.tiles->id(), QSize(2, 2));
    const auto place = [](Map* map, const QUuid& bank, int sprite, const QUuid& animation = {}) {
        Map::PlacedSprite placed;
        placed.bank = bank;
        // A single sprite by the key kept for its number, as the file
        // reader names it; a placed animation holds its number.
        if (animation.isNull())
            placed.spriteKey = Numbering::numberKey(sprite);
        else
            placed.sprite = sprite;
        placed.animation = animation;
        // Spaces the sprites 16 apart by their order on the map, giving 0, 16, 32 and so on, so
        // that no two on a map share a position.
        placed.x = 16 * int(map->sprites().size());
        placed.name = QStringLiteral("s%1").arg(sprite);
        map->sprites().append(map->namedByKey(placed));
    };
    place(f.map, f.bank->id(), 0);
    place(f.map, f.bank->id(), 1);
    place(f.map, otherBank->id(), 1);
    place(f.map, f.bank->id(), 2);
    place(f.map, f.bank->id(), 0, f.animation->id());
    place(f.map, f.bank->id(), 3);
    place(secondMap, f.bank->id(), 1);
    place(untouched, otherBank->id(), 1);
    // Looks the numbers up through the map at the time of the call, so the same stored sprites can
    // give different lists before and after an edit.
    const auto numbers = [](const Map* map) {
        QList<int> shown;
        for (const Map::PlacedSprite& sprite : map->sprites())
            shown << map->spriteNumber(sprite);
        return shown;
    };
    const QList<int> firstBefore = numbers(f.map);
    const QList<int> secondBefore = numbers(secondMap);
    QCOMPARE(firstBefore, QList<int>({ 0, 1, 1, 2, 0, 3 }));

    const UndoTest::World before = UndoTest::capture(f.project.get(), f.tiles);
    // The spies stay connected through the edit, its undo and its redo. Their zero counts at the
    // end show that no map was restored along the way.
    QSignalSpy restored(f.map.data(), &Map::restored);
    QSignalSpy secondRestored(secondMap.data(), &Map::restored);
    QSignalSpy untouchedRestored(untouched.data(), &Map::restored);
    f.spriteStructure(text, [&] {
        if (text == QStringLiteral("Delete Sprite")) {
            f.bank->deleteSprite(1);
        } else if (text == QStringLiteral("Add Sprite")) {
            f.bank->addSprite();
        } else if (text == QStringLiteral("Copy Sprite")) {
            f.bank->setImage(1, f.bank->sprite(3));
        } else if (text == QStringLiteral("Clear Sprite")) {
            QImage blank = f.bank->sprite(2);
            blank.fill(0);
            f.bank->setImage(2, blank);
        } else {
            // As the sprite editor moves sprite 0 to 2: 1 and 2 move up.
            const QImage moved = f.bank->sprite(0);
            f.bank->setImage(0, f.bank->sprite(1));
            f.bank->setImage(1, f.bank->sprite(2));
            f.bank->setImage(2, moved);
            // Setting the three pictures alone would read as redrawing, as in the copy case, where
            // numbers stay put. This signal tells that the sprites changed places, so the keys
            // move with them.
            emit f.bank->spriteMoved(0, 2);
        }
    });
    const UndoTest::World after = UndoTest::capture(f.project.get(), f.tiles);
    // The maps hold the same data after the edit although the numbers shown may differ, because
    // those are worked out from the bank.
    QVERIFY(before.maps == after.maps);
    for (auto it = before.maps.cbegin(); it != before.maps.cend(); ++it)
        QVERIFY(Map::sameSprites(it->sprites, after.maps.value(it.key()).sprites));
    QCOMPARE(numbers(f.map), first);
    QCOMPARE(numbers(secondMap), second);
    QUndoStack* stack = f.stack(BankOwner);
    QCOMPARE(UndoTest::texts(stack), QStringList { text });

    stack->undo();
    QVERIFY(UndoTest::capture(f.project.get(), f.tiles) == before);
    QCOMPARE(numbers(f.map), firstBefore);
    QCOMPARE(numbers(secondMap), secondBefore);
    stack->redo();
    QVERIFY(UndoTest::capture(f.project.get(), f.tiles) == after);
    QCOMPARE(numbers(f.map), first);
    QCOMPARE(numbers(secondMap), second);
    QCOMPARE(restored.count(), 0);
    QCOMPARE(secondRestored.count(), 0);
    QCOMPARE(untouchedRestored.count(), 0);
    QCOMPARE(f.total(), 1);

    // A map deleted since the edit changes nothing for the others.
    QVERIFY(f.project->deleteMap(secondMap->id()));
    stack->undo();
    QVERIFY(Map::sameSprites(f.map->sprites(), before.maps.value(f.map->id()).sprites));
    QCOMPARE(numbers(f.map), firstBefore);
}

// A Copy Sprite undone while the sprite was drawn on keeps the drawing; once
// the drawing is taken back, the sprite shows the copy with the copy undone.
// Its redo then finds the copy already there and changes nothing, so its
// undo right after must change nothing either.
void TestEditRecorder::copyRedoneOverItsOwnPictureUndoesNothing()
{
    Fixture f;
    const QImage original = f.bank->sprite(2);
    const QImage copied = f.bank->sprite(0);
    f.spriteStructure(QStringLiteral("Copy Sprite"), [&] { f.bank->setImage(2, copied); });
    QUndoStack* stack = f.stack(BankOwner);
    QVERIFY(stack);
    QCOMPARE(stack->count(), 1);
    // Another document's drawing, made and taken back around the undo.
    f.bank->setImage(2, UndoTest::spriteImage(30));
    const QImage drawn = f.bank->sprite(2);
    QVERIFY(drawn != copied);
    stack->undo();
    // The undo found a picture other than the one the copy had made, so it left the sprite alone.
    // Writing the old picture back would have lost the drawing.
    QCOMPARE(f.bank->sprite(2), drawn);
    f.bank->setImage(2, copied);

    stack->redo();
    QCOMPARE(f.bank->sprite(2), copied);
    // The redo before this changed nothing, so the undo has nothing to take back. Going by the
    // picture alone, it would see the copy and wrongly bring back the original.
    stack->undo();
    QCOMPARE(f.bank->sprite(2), copied);
    // A redo that found the sprite as the undo leaves it makes the copy,
    // and the undo after it takes the copy back.
    f.bank->setImage(2, original);
    // Whether the undo acts is settled anew by each redo: this one really replaces the original
    // with the copy, so the next undo restores the original.
    stack->redo();
    QCOMPARE(f.bank->sprite(2), copied);
    stack->undo();
    QCOMPARE(f.bank->sprite(2), original);
}

// Provides a main with a QCoreApplication, which is enough for the event loop the rescans need and
// requires no display. The moc include after it is needed because the Q_OBJECT class is defined in
// a source file.
QTEST_GUILESS_MAIN(TestEditRecorder)

#include "tst_editrecorder.moc"
