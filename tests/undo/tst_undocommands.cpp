/*
 * Checks the undo commands for colours, frames, pixels, map edits and structure steps: when two of
 * them merge into one step, and what undo and redo write. The tests make a change first and push
 * its command afterwards, or push commands that change nothing, because a pushed command must
 * leave the model as it is. Merging is mostly driven through a QUndoStack with a fake clock
 * between the pushes, and the last test asks mergeWith directly for pairs a stack would not offer.
 * The data functions hold the rows, and the test of the same name runs once for each.
 */
#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <memory>

#include "model/project.h"
#include "model/tile.h"
#include "support/undotestsupport.h"
#include "undo/editrecorder.h"
#include "undo/mapeditcommand.h"
#include "undo/palettecolourcommand.h"
#include "undo/pixeleditcommand.h"
#include "undo/snapshotcommand.h"

namespace {

// The data tables hold these values as int and cast them back, so the enum needs no metatype
// declaration to pass through QFETCH.
enum CommandKind {
    Colour,
    BlockFrames,
    SpriteFrames,
    PixelScroll,
    PixelDraw,
    SpriteBankStructure,
    TileSetStructure,
    MapEdit
};

// Builds one command of a kind for one of two targets ("keys"), whose apply
// functions write into plain values.
struct Targets
{
    Palette palettes[2];
    std::unique_ptr<Project> project = std::make_unique<Project>();
    // The project owns the maps, so these are weak pointers that become null if it deletes one.
    QPointer<Map> maps[2];
    // Counts the commands made for both targets together, so that successive commands carry
    // different values. A test that pushes for target 0 and then target 1 still gets a running
    // series.
    int applied = 0;

    Targets()
    {
        const QPointer<TileSet> tiles = project->createTileSet(QStringLiteral("t"), QUuid(), 4);
        maps[0] = project->createMap(QStringLiteral("a"), tiles->id(), QSize(2, 2));
        maps[1] = project->createMap(QStringLiteral("b"), tiles->id(), QSize(2, 2));
    }

    // The caller takes ownership of the command, and passes it on by pushing it to a stack. The
    // target picks the palette, the key or the map, while the structure kinds ignore it.
    QUndoCommand* make(CommandKind kind, int target)
    {
        const QString key = target == 0 ? QStringLiteral("{a}") : QStringLiteral("{b}");
        switch (kind) {
        case Colour:
            // The old word is given as 0 whatever the palette holds, and the palette is not
            // written. That is enough for counting merged steps but not for undoing them. The
            // first command made carries 0x100, the second 0x101.
            return new PaletteColourCommand(&palettes[target], 3, 0, ushort(0x100 + applied++));
        case BlockFrames: {
            TileAnimation::State before;
            TileAnimation::State after;
            after.delay = ++applied;
            // No apply function is given, so this command is fit for pushing and merging but not
            // for undo. Here 1002 is the command id, the key names the edited block, and 100 is
            // the merge window in milliseconds.
            return new SnapshotCommand<TileAnimation::State>(QStringLiteral("Edit Frames"), before, after, {},
                                                             1002, key, 100);
        }
        case SpriteFrames: {
            Animation::State before;
            Animation::State after;
            after.delay = ++applied;
            // Differs from the block case in its id, 1003, and its state type. With the key equal
            // in both, a mixed pair has to be kept apart by one of those two.
            return new SnapshotCommand<Animation::State>(QStringLiteral("Edit Frames"), before, after, {},
                                                         1003, key, 100);
        }
        case PixelScroll:
        case PixelDraw: {
            // Each starts from the image the one before left, as an editor's
            // edits of one image do.
            const QImage before = UndoTest::spriteImage(applied);
            // The image before is read in a statement of its own because C++ does not fix the
            // order in which arguments are evaluated, and the next one increments the counter. The
            // first command goes from image 0 to 1, the second from 1 to 2.
            return new PixelEditCommand(
                QStringLiteral("Move"), before, UndoTest::spriteImage(++applied), {}, key,
                kind == PixelScroll ? PixelEditCommand::Scroll : PixelEditCommand::NoMerge);
        }
        case SpriteBankStructure:
            // An id of -1 tells QUndoStack not to try merging at all, so two structure steps stay
            // apart even with no time between them.
            return new SnapshotCommand<EditRecorder::SpriteBankEdit>(QStringLiteral("Add Sprite"), {}, {}, {},
                                                                     -1, QVariant(), -1);
        case TileSetStructure:
            return new SnapshotCommand<EditRecorder::TileSetEdit>(QStringLiteral("Insert Tile"), {}, {}, {},
                                                                  -1, QVariant(), -1);
        case MapEdit:
            // Both states are the same, so this step changes nothing. It is still expected to stay
            // on the stack as a step of its own.
            return new MapEditCommand(QStringLiteral("Paint"), maps[target], maps[target]->state(),
                                      maps[target]->state());
        }
        return nullptr;
    }
};

} // namespace

class TestUndoCommands : public QObject
{
    Q_OBJECT

private slots:
    void mergeRules_data();
    void mergeRules();
    void windowRunsFromNewestChange_data();
    void windowRunsFromNewestChange();
    void noMergeAtCleanState();
    void colourSeriesUndoesEveryIndex();
    void colourUndoOfUnchangedEntryIsSilent();
    void colourCommandOfDeletedPalette();
    void colourStepsOfTwoDocuments_data();
    void colourStepsOfTwoDocuments();
    void pushLeavesModelAndRoundTrips_data();
    void pushLeavesModelAndRoundTrips();
    void mapCommandOfDeletedMap();
    void scrollSeriesKeepsFirstBeforeAndLastAfter();
    void directMergeRefusals();
};

// Each row gives two kinds, whether both go to the same target, the time between them, and whether
// one step is left. The pairs around a window's end fix that its last millisecond still belongs to
// it: 400 merges and 401 does not.
void TestUndoCommands::mergeRules_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("sameKey");
    QTest::addColumn<qint64>("gap");
    QTest::addColumn<bool>("merged");

    QTest::newRow("colour, same palette, 0 ms") << int(Colour) << int(Colour) << true << qint64(0) << true;
    QTest::newRow("colour, same palette, 400 ms")
        << int(Colour) << int(Colour) << true << qint64(400) << true;
    QTest::newRow("colour, same palette, 401 ms")
        << int(Colour) << int(Colour) << true << qint64(401) << false;
    QTest::newRow("colour, two palettes, 0 ms") << int(Colour) << int(Colour) << false << qint64(0) << false;
    QTest::newRow("block, same block, 100 ms")
        << int(BlockFrames) << int(BlockFrames) << true << qint64(100) << true;
    QTest::newRow("block, same block, 101 ms")
        << int(BlockFrames) << int(BlockFrames) << true << qint64(101) << false;
    QTest::newRow("block, two blocks, 0 ms")
        << int(BlockFrames) << int(BlockFrames) << false << qint64(0) << false;
    QTest::newRow("sprite animation, same, 100 ms")
        << int(SpriteFrames) << int(SpriteFrames) << true << qint64(100) << true;
    QTest::newRow("sprite animation, same, 101 ms")
        << int(SpriteFrames) << int(SpriteFrames) << true << qint64(101) << false;
    QTest::newRow("sprite animation, two, 0 ms")
        << int(SpriteFrames) << int(SpriteFrames) << false << qint64(0) << false;
    // The key and the time both allow a merge here, so the differing ids, 1002 and 1003, are what
    // keep the two apart.
    QTest::newRow("block then sprite animation, same key")
        << int(BlockFrames) << int(SpriteFrames) << true << qint64(0) << false;
    // Moves of one image have no time window: 3,600,000 ms later they still join.
    QTest::newRow("scroll, same image, an hour")
        << int(PixelScroll) << int(PixelScroll) << true << qint64(3'600'000) << true;
    // The second move starts from the very image the first one left, since the counter is shared
    // by both targets. The key is therefore the one thing that refuses the merge.
    QTest::newRow("scroll, two images")
        << int(PixelScroll) << int(PixelScroll) << false << qint64(0) << false;
    QTest::newRow("draw, same image") << int(PixelDraw) << int(PixelDraw) << true << qint64(0) << false;
    // The draw also starts from the pixels the move left and has the same key, so the kind alone
    // decides this row.
    QTest::newRow("scroll then draw") << int(PixelScroll) << int(PixelDraw) << true << qint64(0) << false;
    QTest::newRow("sprite bank structure")
        << int(SpriteBankStructure) << int(SpriteBankStructure) << true << qint64(0) << false;
    QTest::newRow("tile set structure")
        << int(TileSetStructure) << int(TileSetStructure) << true << qint64(0) << false;
    QTest::newRow("map edit") << int(MapEdit) << int(MapEdit) << true << qint64(0) << false;
}

void TestUndoCommands::mergeRules()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, sameKey);
    QFETCH(qint64, gap);
    QFETCH(bool, merged);

    // The clock has to be faked before the first command is made, or the gap would be measured in
    // real time. The stack is declared after the targets, so its commands are destroyed before the
    // palettes and maps they refer to.
    UndoTest::FakeClock clock;
    Targets targets;
    QUndoStack stack;
    stack.push(targets.make(CommandKind(first), 0));
    // The advance stands between the first push and the making of the second command, so the two
    // are exactly the gap apart.
    UndoTest::FakeClock::advance(gap);
    stack.push(targets.make(CommandKind(second), sameKey ? 0 : 1));
    QCOMPARE(stack.count(), merged ? 1 : 2);
}

void TestUndoCommands::windowRunsFromNewestChange_data()
{
    QTest::addColumn<qint64>("step");
    QTest::addColumn<int>("count");
    // Five edits 100 ms apart span 400 ms, four times the window, and still give one step. One
    // millisecond more between them gives five.
    QTest::newRow("100 ms steps") << qint64(100) << 1;
    QTest::newRow("101 ms steps") << qint64(101) << 5;
}

void TestUndoCommands::windowRunsFromNewestChange()
{
    // Five edits of one block: each within the window of the previous one
    // keeps the series one step, though it lasts longer than the window.
    QFETCH(qint64, step);
    QFETCH(int, count);

    UndoTest::FakeClock clock;
    TileAnimation block(nullptr);
    block.addFrame();
    // The function refers to the block itself, which is declared before the stack and so outlives
    // the commands that hold it.
    const auto apply = [&block](const TileAnimation::State& state) {
        block.restoreTileState(state);
    };
    const TileAnimation::State first = block.tileState();
    QUndoStack stack;
    for (int delay = 1; delay <= 5; ++delay) {
        const TileAnimation::State before = block.tileState();
        block.setDelay(delay);
        stack.push(new SnapshotCommand<TileAnimation::State>(QStringLiteral("Edit Frames"), before,
                                                             block.tileState(), apply, 1002,
                                                             QStringLiteral("{x}"), 100));
        UndoTest::FakeClock::advance(step);
    }
    QCOMPARE(stack.count(), count);
    QCOMPARE(block.delay(), 5);
    // These loops hold for one step as well as for five: going back to the start and forward to
    // the end must not depend on how the edits were grouped.
    while (stack.canUndo())
        stack.undo();
    QVERIFY(block.tileState() == first);
    while (stack.canRedo())
        stack.redo();
    QCOMPARE(block.delay(), 5);
    if (count == 1) {
        const auto* command = dynamic_cast<const SnapshotCommand<TileAnimation::State>*>(stack.command(0));
        QVERIFY(command);
        // A merged command takes over the time of the newest edit, and that is what lets the
        // window move along. The fake clock starts at 1,000,000 and the fifth edit comes after
        // four advances, so steps of 100 ms give 1,000,400.
        QCOMPARE(command->time(), 1'000'000 + 4 * step);
    }
}

void TestUndoCommands::noMergeAtCleanState()
{
    UndoTest::FakeClock clock;
    Palette palette;
    QUndoStack stack;
    stack.push(new PaletteColourCommand(&palette, 1, 0, 1));
    stack.setClean();
    // QUndoStack does not merge into the command at its clean index, because the saved state could
    // then no longer be reached by undo. The clock has not moved, so time is not what keeps these
    // two apart.
    stack.push(new PaletteColourCommand(&palette, 1, 1, 2));
    QCOMPARE(stack.count(), 2);
    // The newest step now lies past the clean state, so the series goes on from there: this push
    // joins the second step and the count stays at 2.
    stack.push(new PaletteColourCommand(&palette, 1, 2, 3));
    QCOMPARE(stack.count(), 2);
}

void TestUndoCommands::colourSeriesUndoesEveryIndex()
{
    UndoTest::FakeClock clock;
    Palette palette;
    const ushort a = palette.entry(5);
    const ushort untouched = palette.entry(9);
    QUndoStack stack;
    // Each command is pushed after its change, as the recorder does.
    const auto edit = [&](int index, ushort word) {
        const ushort before = palette.entry(index);
        palette.setEntry(index, word);
        stack.push(new PaletteColourCommand(&palette, index, before, word));
        // 200 ms is inside the 400 ms colour window, so the four edits join although they span 600
        // ms from first to last.
        UndoTest::FakeClock::advance(200);
    };
    edit(5, 0x1100);
    edit(5, 0x2200);
    edit(9, 0x4400);
    edit(5, 0x3300);
    // The edit of entry 9 does not split the series of entry 5. The one step has to remember, for
    // each index, the word before its first edit and the word after its last.
    QCOMPARE(stack.count(), 1);
    QCOMPARE(stack.text(0), QStringLiteral("Colour"));

    // Entry 5 goes back past 0x2200 and 0x1100 to the word it had before the series, and the redo
    // goes straight to 0x3300.
    stack.undo();
    QCOMPARE(palette.entry(5), a);
    QCOMPARE(palette.entry(9), untouched);
    stack.redo();
    QCOMPARE(palette.entry(5), ushort(0x3300));
    QCOMPARE(palette.entry(9), ushort(0x4400));
}

void TestUndoCommands::colourUndoOfUnchangedEntryIsSilent()
{
    Palette palette;
    const ushort old = palette.entry(7);
    QUndoStack stack;
    stack.push(new PaletteColourCommand(&palette, 7, old, 0x1234));
    // The spies start after the push, so they count signals from the undo and redo alone.
    QSignalSpy changed(&palette, &Palette::colourChanged);
    QSignalSpy edited(&palette, &Palette::colourEdited);
    stack.undo(); // the entry still holds the old word: the change was never made
    QCOMPARE(changed.count(), 0);
    // The undo changed nothing, so neither does the redo after it: the pair
    // leaves the entry as it found it.
    stack.redo();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(palette.entry(7), old);
    QCOMPARE(edited.count(), 0);
}

void TestUndoCommands::colourStepsOfTwoDocuments_data()
{
    // Two documents' stacks, A and B, each with one "Colour" step of entry 3:
    // A's from First to Second, then B's from Second to `bWrites`. `moves`
    // are undos (u) and redos (r) of A or B, in order; `shows` is the entry
    // after them.
    QTest::addColumn<ushort>("bWrites");
    // The first letter of a move is the action and the second the stack, so "uA" undoes A's step.
    QTest::addColumn<QStringList>("moves");
    QTest::addColumn<ushort>("shows");
    constexpr ushort First = 0x0100;
    constexpr ushort Second = 0x0200;
    constexpr ushort Third = 0x0300;
    // B's undo finds Third, its own word, and puts back Second. A's undo then finds Second, which
    // is what A left, and puts back First.
    QTest::newRow("newest first gives back the first") << Third << QStringList { "uB", "uA" } << First;
    QTest::newRow("an undo leaves what another document wrote since")
        << Third << QStringList { "uA" } << Third;
    QTest::newRow("an Undo+Redo pair after another document's step changes nothing")
        << Third << QStringList { "uA", "rA" } << Third;
    // A's undo finds Third instead of Second and writes nothing. B's undo finds its own Third and
    // puts back Second, so A's word shows although A's step is undone.
    QTest::newRow("the other document's undo then gives back the step's own word")
        << Third << QStringList { "uA", "uB" } << Second;
    // The entry already holds First when A is undone, so the undo takes nothing back. The redo
    // must then not write Second, even though the entry shows the word A's step started from.
    QTest::newRow("an undo finding its own word already changes nothing, nor does its redo")
        << First << QStringList { "uA", "rA" } << First;
    QTest::newRow("after such a pair the other document's undo still gives back its word")
        << First << QStringList { "uA", "rA", "uB" } << Second;
}

// A step of one document puts back an entry only where it still shows what
// the step left, so that undo in any order across documents keeps what the
// other documents wrote, and an Undo+Redo pair changes nothing.
void TestUndoCommands::colourStepsOfTwoDocuments()
{
    QFETCH(ushort, bWrites);
    QFETCH(QStringList, moves);
    QFETCH(ushort, shows);
    Palette palette;
    // This word and the one pushed on A must stay equal to First and Second in the data function,
    // since the expected values are worked out from them.
    palette.setEntry(3, 0x0100);
    QUndoStack a;
    QUndoStack b;
    const auto edit = [&](QUndoStack& stack, ushort word) {
        const ushort before = palette.entry(3);
        palette.setEntry(3, word);
        stack.push(new PaletteColourCommand(&palette, 3, before, word));
    };
    // Each stack receives a single command, so merging cannot play a part and no fake clock is
    // needed.
    edit(a, 0x0200);
    edit(b, bWrites);
    for (const QString& move : moves) {
        QUndoStack& stack = move.at(1) == QLatin1Char('A') ? a : b;
        if (move.at(0) == QLatin1Char('u'))
            stack.undo();
        else
            stack.redo();
    }
    QCOMPARE(palette.entry(3), shows);
}

void TestUndoCommands::colourCommandOfDeletedPalette()
{
    auto* palette = new Palette;
    QUndoStack stack;
    palette->setEntry(2, 0x5500);
    stack.push(new PaletteColourCommand(palette, 2, 0, 0x5500));
    // The stack still holds the command when its palette goes. The command has to notice this in
    // both directions, hence the redo between the two undos, while the stack's index moves as
    // usual.
    delete palette;
    stack.undo();
    stack.redo();
    stack.undo();
    QCOMPARE(stack.index(), 0);
}

void TestUndoCommands::pushLeavesModelAndRoundTrips_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("colour") << int(Colour);
    QTest::newRow("snapshot") << int(BlockFrames);
    QTest::newRow("pixel") << int(PixelDraw);
    QTest::newRow("map") << int(MapEdit);
}

void TestUndoCommands::pushLeavesModelAndRoundTrips()
{
    QFETCH(int, kind);
    Project project;
    const QPointer<TileSet> tiles = project.createTileSet(QStringLiteral("t"), QUuid(), 8);
    const QPointer<Map> map = project.createMap(QStringLiteral("m"), tiles->id(), QSize(3, 3));
    const QPointer<MapObjects> list = project.createBlockList(QStringLiteral("b"), tiles->id());
    const QPointer<TileAnimation> block = list->createTileAnimation(QStringLiteral("x"));
    block->addFrame();
    QImage image = UndoTest::spriteImage(1);
    const QPointer<Palette> palette = tiles->palette();

    int applies = 0;
    // The loose image is added as one more tile, so that the pixel case, which edits no tile of
    // the project, is compared in the same way as the others.
    const auto capture = [&] {
        UndoTest::World world = UndoTest::capture(&project, tiles);
        world.tiles.append({ image, 0, 0, 0 });
        return world;
    };
    const UndoTest::World before = capture();
    QUndoCommand* command = nullptr;
    switch (CommandKind(kind)) {
    case Colour: {
        const ushort old = palette->entry(4);
        palette->setEntry(4, 0x8181);
        command = new PaletteColourCommand(palette, 4, old, 0x8181);
        break;
    }
    case BlockFrames: {
        const TileAnimation::State old = block->tileState();
        block->setSize(QSize(2, 3));
        block->setMapObjectType(Quorvane::HorizontalPlatform);
        command = new SnapshotCommand<TileAnimation::State>(
            QStringLiteral("Edit Frames"), old, block->tileState(),
            [&](const TileAnimation::State& state) {
                // Counts the writes made through the apply function. The colour and map commands
                // take none, so for a map the restored signal is watched instead.
                ++applies;
                block->restoreTileState(state);
            },
            1002, block->id().toString(), 100);
        break;
    }
    case PixelDraw: {
        const QImage old = image;
        image.setPixel(3, 3, 9);
        command = new PixelEditCommand(
            QStringLiteral("Draw"), old, image,
            [&](const QImage& state) {
                ++applies;
                image = state;
            },
            QStringLiteral("sprite"), PixelEditCommand::NoMerge);
        break;
    }
    case MapEdit: {
        const Map::State old = map->state();
        // A cell and a placed sprite are both changed, so the map's state has to bring back its
        // tiles and its sprites together. The sprite's bank id is newly made and names no bank of
        // the project.
        map->tileMap()->setCell(QPoint(1, 1), map->tileMap()->withTile(TileMap::TileData { true, false, true, 2, true }, 5));
        Map::PlacedSprite placed;
        placed.bank = QUuid::createUuid();
        placed.sprite = 3;
        placed.x = 10;
        map->sprites().append(placed);
        command = new MapEditCommand(QStringLiteral("Paint"), map, old, map->state());
        break;
    }
    default:
        QFAIL("no such kind");
    }
    const UndoTest::World after = capture();
    // Guards the test itself: if the edit changed nothing, the comparisons below would hold even
    // for a command that does nothing.
    QVERIFY(before != after);

    QSignalSpy mapRestored(map.data(), &Map::restored);
    QUndoStack stack;
    stack.push(command);
    // QUndoStack calls redo() as part of push(). The change has already been made by then, so that
    // first redo must not write it again.
    QCOMPARE(applies, 0);
    QCOMPARE(mapRestored.count(), 0);
    QVERIFY(capture() == after);
    stack.undo();
    QVERIFY(capture() == before);
    stack.redo();
    QVERIFY(capture() == after);
    // A second round shows that only the redo made by the push is skipped, and that undo and redo
    // can be repeated.
    stack.undo();
    stack.redo();
    QVERIFY(capture() == after);
}

void TestUndoCommands::mapCommandOfDeletedMap()
{
    Project project;
    const QPointer<TileSet> tiles = project.createTileSet(QStringLiteral("t"), QUuid(), 8);
    const QPointer<Map> map = project.createMap(QStringLiteral("m"), tiles->id(), QSize(3, 3));
    // A second map on the same tile set, there to show that the orphaned command does not write
    // into a neighbour.
    const QPointer<Map> other = project.createMap(QStringLiteral("o"), tiles->id(), QSize(3, 3));
    const Map::State old = map->state();
    map->tileMap()->setCell(QPoint(0, 0), map->tileMap()->withTile(TileMap::TileData { false, false, false, 0, true }, 1));
    QUndoStack stack;
    stack.push(new MapEditCommand(QStringLiteral("Paint"), map, old, map->state()));
    project.deleteMap(map->id());
    // The weak pointer has to be null here already, so the map is really gone before the undo and
    // not merely waiting to be deleted.
    QVERIFY(!map);
    const Map::State otherState = other->state();
    stack.undo();
    stack.redo();
    stack.undo();
    QVERIFY(other->state() == otherState);
    QCOMPARE(stack.index(), 0);
}

void TestUndoCommands::scrollSeriesKeepsFirstBeforeAndLastAfter()
{
    // Three moves of one image are one step going back to the image before
    // the first and forward to the image after the last; a move of another
    // image in between does not break the series of either.
    QImage image = UndoTest::spriteImage(1);
    QImage other = UndoTest::spriteImage(7);
    const QImage first = image;
    const QImage otherFirst = other;
    int applies = 0;
    QUndoStack stack;
    // Each call starts from the pixels the last one left in the target, which a merge of moves
    // requires. The apply function writes to the caller's image, so undo shows in the variables
    // compared below.
    const auto move = [&](QImage& target, int fill, const QString& key) {
        const QImage before = target;
        target = UndoTest::spriteImage(fill);
        stack.push(new PixelEditCommand(
            QStringLiteral("Move Up"), before, target,
            [&applies, &target](const QImage& state) {
                ++applies;
                target = state;
            },
            key, PixelEditCommand::Scroll));
    };
    move(image, 2, QStringLiteral("a"));
    move(image, 3, QStringLiteral("a"));
    move(image, 4, QStringLiteral("a"));
    QCOMPARE(stack.count(), 1);
    move(other, 8, QStringLiteral("b"));
    move(other, 9, QStringLiteral("b"));
    // The other key starts a step of its own, and its second move joins that one, because a stack
    // offers a new command to its newest step and no other.
    QCOMPARE(stack.count(), 2);
    QCOMPARE(applies, 0);

    const auto* command = dynamic_cast<const PixelEditCommand*>(stack.command(0));
    QVERIFY(command);
    // The merged step spans images 1 to 4. The pictures between, 2 and 3, can no longer be reached
    // by undo.
    QVERIFY(UndoTest::sameImage(command->before(), first));
    QVERIFY(UndoTest::sameImage(command->after(), UndoTest::spriteImage(4)));
    QCOMPARE(command->id(), int(PixelEditCommand::Scroll));

    // The newest step belongs to the other image, so that one goes back first, and on redo it
    // comes last.
    stack.undo();
    QVERIFY(UndoTest::sameImage(other, otherFirst));
    stack.undo();
    QVERIFY(UndoTest::sameImage(image, first));
    stack.redo();
    QVERIFY(UndoTest::sameImage(image, UndoTest::spriteImage(4)));
    stack.redo();
    QVERIFY(UndoTest::sameImage(other, UndoTest::spriteImage(9)));
}

void TestUndoCommands::directMergeRefusals()
{
    // Asked directly, commands still refuse what the stack would never offer.
    PixelEditCommand draw(QStringLiteral("Draw"), UndoTest::spriteImage(0), UndoTest::spriteImage(1), {},
                          QStringLiteral("a"), PixelEditCommand::NoMerge);
    PixelEditCommand drawAgain(QStringLiteral("Draw"), UndoTest::spriteImage(1), UndoTest::spriteImage(2), {},
                               QStringLiteral("a"), PixelEditCommand::NoMerge);
    // Key and pixels would both fit, since the second starts at image 1 where the first ended. A
    // refusal must also leave the first command's image after untouched.
    QVERIFY(!draw.mergeWith(&drawAgain));
    QVERIFY(UndoTest::sameImage(draw.after(), UndoTest::spriteImage(1)));

    // A move of the image that starts from other pixels than the one before
    // left (another document's step changed it between) stays apart.
    PixelEditCommand scroll(QStringLiteral("Move"), UndoTest::spriteImage(0), UndoTest::spriteImage(1), {},
                            QStringLiteral("a"), PixelEditCommand::Scroll);
    PixelEditCommand scrollOfAnother(QStringLiteral("Move"), UndoTest::spriteImage(2),
                                     UndoTest::spriteImage(3), {}, QStringLiteral("a"),
                                     PixelEditCommand::Scroll);
    // The first move ends at image 1 and this one starts at image 2. Joining them would make a
    // single undo skip over the change made between the two.
    QVERIFY(!scroll.mergeWith(&scrollOfAnother));
    QVERIFY(UndoTest::sameImage(scroll.after(), UndoTest::spriteImage(1)));
    PixelEditCommand scrollOn(QStringLiteral("Move"), UndoTest::spriteImage(1), UndoTest::spriteImage(4), {},
                              QStringLiteral("a"), PixelEditCommand::Scroll);
    // The refused attempt has not spoiled the command: a move starting from image 1 is still taken
    // in, and the step now runs from image 0 to 4.
    QVERIFY(scroll.mergeWith(&scrollOn));
    QVERIFY(UndoTest::sameImage(scroll.after(), UndoTest::spriteImage(4)));

    // Same id and key, other state type.
    TileAnimation::State tileBefore;
    TileAnimation::State tileAfter;
    tileAfter.delay = 1;
    Animation::State spriteAfter;
    spriteAfter.delay = 2;
    SnapshotCommand<TileAnimation::State> block(QStringLiteral("Edit Frames"), tileBefore, tileAfter, {},
                                                1002, QStringLiteral("{k}"), 100);
    SnapshotCommand<Animation::State> sprite(QStringLiteral("Edit Frames"), {}, spriteAfter, {}, 1002,
                                             QStringLiteral("{k}"), 100);
    // Equal id and key are not enough. The command has to check the other's actual type before it
    // reads a state from it, and keep its own delay of 1.
    QVERIFY(!block.mergeWith(&sprite));
    QCOMPARE(block.after().delay, 1);

    // A null key merges only with a null key; a text key only with equal text.
    SnapshotCommand<Animation::State> keyed(QStringLiteral("Edit Frames"), {}, {}, {}, 1003,
                                            QStringLiteral("{k}"), -1);
    SnapshotCommand<Animation::State> unkeyed(QStringLiteral("Edit Frames"), {}, spriteAfter, {}, 1003,
                                              QVariant(), -1);
    QVERIFY(!keyed.mergeWith(&unkeyed));
    SnapshotCommand<Animation::State> unkeyed2(QStringLiteral("Edit Frames"), {}, spriteAfter, {}, 1003,
                                               QVariant(), -1);
    // No clock is faked in this test, so with -1 as the window these merges are expected whatever
    // real time passes between the commands.
    QVERIFY(unkeyed.mergeWith(&unkeyed2));
    SnapshotCommand<Animation::State> sameText(QStringLiteral("Edit Frames"), {}, spriteAfter, {}, 1003,
                                               QString(QStringLiteral("{k}")), -1);
    // The key is a separate string object with the same text, so keys are compared by value. The
    // delay of 2 checked next comes from the command taken in.
    QVERIFY(keyed.mergeWith(&sameText));
    QCOMPARE(keyed.after().delay, 2);
}

// Runs the tests under QCoreApplication, which is enough because QImage works without a window
// system. The moc file is included since the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestUndoCommands)
#include "tst_undocommands.moc"
