// Undo and redo in one document after tiles or sprites were renumbered with
// another document in front. Each document has its own undo stack, and the
// renumbering edit goes on the stack of the document in front, so the steps
// of the other documents were recorded under the old numbers. Every undo and
// redo of such a step must still put back what it recorded as the user saw
// it: the same tile and sprite pictures, whatever number they have now, also
// once the renumbering is undone and redone, and after saving and reopening.
#include <QFile>
#include <QTemporaryDir>
#include <QUndoGroup>
#include <QUndoStack>

#include <memory>

#include "common/hangdeadline.h"
#include "model/animationframe.h"
#include "model/animationproperties.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/mainwindow.h"
#include "shell/support/fixturepictures.h"
#include "shell/support/quietconfig.h"
#include "shell/support/seenpictures.h"
#include "shell/support/shelltestsupport.h"
#include "shell/support/windowinput.h"
#include "storage/projectstore.h"

using FixturePictures::coloursFrom;
using FixturePictures::spritePicture;
using FixturePictures::tilePicture;

namespace {

constexpr QSize MapSize(10, 6);
// Every tile and sprite has a picture of its own.
constexpr int TileCount = 16;
constexpr int SpriteCount = 5;
// Tiles the maps show: 2 to 14 (and 0, under the placed block), so that
// tiles 1 and 15 are free to be deleted without taking a picture a step
// holds.
int mapTile(int x, int y)
{
    return 2 + (x + y) % (TileCount - 3);
}
const QList<int> BlockTiles { 2, 3, 4, 5 };
const QPoint BlockPlace(2, 3);
// The sprites placed singly, those of the animation; sprite 0 is used by
// neither, so that deleting it takes no picture a step holds.
const QList<int> PlacedSprites { 1, 3 };
const QList<int> AnimationSprites { 1, 2, 3 };
// What each document's step changes: the map's cell and the tile it paints,
// the block's and the animation's first cell and what it shows then.
const QPoint PaintedCell(0, 0);
constexpr int PaintedTile = 5;
constexpr int EditedBlockTile = 6;
constexpr int EditedSprite = 4;
// A later edit's sprite, there before and after every sprite structure step,
// and where it is placed.
constexpr int LaterSprite = 1;
const QPoint LaterSpritePixel(56, 24);

bool writeFixture(const QString& path)
{
    ProjectStore store;
    Project* project = store.createProject("Renumbered");
    if (!project)
        return false;
    const QPointer<Palette> tileColours = project->createPalette(CreateAction::BlankPalette, "Tile colours");
    const QPointer<Palette> spriteColours
        = project->createPalette(CreateAction::BlankPalette, "Sprite colours");
    tileColours->setEntries(coloursFrom(0));
    spriteColours->setEntries(coloursFrom(60));

    const QPointer<TileSet> tiles = project->createTileSet("Tiles", tileColours->id(), TileCount);
    for (int i = 0; i < TileCount; ++i)
        tiles->writeTileImage(i, tilePicture(i));

    const QPointer<MapObjects> blocks = project->createBlockList("Blocks", tiles->id());
    const QPointer<TileAnimation> row = blocks->createTileAnimation("Row");
    row->setTileSet(tiles);
    row->setSize(QSize(int(BlockTiles.size()), 1));
    AnimationFrame* frame = row->addFrame();
    for (int column = 0; column < BlockTiles.size(); ++column) {
        AnimationFrame::Cell cell;
        cell.key = row->keyAt(BlockTiles.at(column));
        if (!frame->setCell(0, column, cell))
            return false;
    }

    const QPointer<SpriteBank> bank
        = project->createSpriteBank(Quorvane::EightBit, "Hero", spriteColours->id());
    while (bank->spriteCount() < SpriteCount)
        bank->addSprite();
    for (int i = 0; i < SpriteCount; ++i)
        bank->setImage(i, spritePicture(i));
    const QPointer<SpriteAnim> walk = bank->createAnimation();
    walk->setName("Walk");
    walk->setSize(QSize(int(AnimationSprites.size()), 1));
    for (int column = 0; column < AnimationSprites.size(); ++column) {
        AnimationFrame::Cell cell;
        cell.key = walk->keyAt(AnimationSprites.at(column));
        if (!walk->frame(0)->setCell(0, column, cell))
            return false;
    }

    QStringList open;
    for (const char* name : { "Level", "Other" }) {
        const QPointer<Map> map = project->createMap(name, tiles->id(), MapSize);
        for (int y = 0; y < MapSize.height(); ++y) {
            for (int x = 0; x < MapSize.width(); ++x) {
                TileMap::TileData cell;
                cell.visible = true;
                map->tileMap()->setCell(QPoint(x, y), map->tileMap()->withTile(cell, mapTile(x, y)));
            }
        }
        map->objectMap()->visible = true;
        map->addAnimation({ row->id(), QRect(BlockPlace, row->size()) });
        map->placeAnimation(row, BlockPlace);
        for (int i = 0; i < PlacedSprites.size(); ++i) {
            Map::PlacedSprite single = Map::singleSprite(bank, bank->id(), PlacedSprites.at(i));
            single.x = 16 + 20 * i;
            single.y = 8;
            map->sprites().append(single);
        }
        Map::PlacedSprite animated;
        animated.bank = bank->id();
        animated.animation = walk->id();
        animated.x = 30;
        animated.y = 30;
        map->sprites().append(animated);
        open << map->id().toString();
    }
    open << blocks->id().toString() << bank->id().toString();
    project->setOpenDocuments(open);
    store.setFilePath(path);
    return store.save(false);
}

using Seen = SeenPictures;

// Without the cells under the placed block: loading clears the tile layer
// there to tile 0 and draws the block as its frames are now, and an undo or
// redo of the block's own step draws it again, whatever the map held.
Seen withoutBlockArea(const Seen& seen)
{
    return seen.without(QRect(BlockPlace, QSize(int(BlockTiles.size()), 1)));
}

} // namespace

class TestUndoAfterRenumbering : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stepsShowWhatTheyRecorded_data();
    void stepsShowWhatTheyRecorded();
    void laterEditsOutliveStructureSteps_data();
    void laterEditsOutliveStructureSteps();

private:
    Project* project() const { return _window->_projects.project(); }
    void openWindow();
    QUndoStack* activeStack() const { return _window->_documents.undoGroup()->activeStack(); }
    // The step of the document in front, as its editor or a person makes it.
    // `value`: the tile or sprite the block's or animation's cell takes,
    // when not the default.
    void makeStep(const QString& document, int value = -1);
    void renumber(const QString& edit);
    // The document shows what it showed then; with `placed`, a block list
    // also its block as placed on the map, drawn again after an undo or redo
    // in the block list's tab.
    void compareSeen(const QString& document, const Seen& expected, const QString& when, bool placed = false);

    // The tab whose stack holds the renumbering.
    QString tabOf(const QUndoStack* stack) const;

    QTemporaryDir _folder;
    QString _fixture;
    QUndoStack* _renumberedIn = nullptr;
    std::unique_ptr<MainWindow> _window;
};

void TestUndoAfterRenumbering::initTestCase()
{
    QVERIFY(_folder.isValid());
    _fixture = _folder.filePath("fixture.quorvane");
    QVERIFY(writeFixture(_fixture));
}

void TestUndoAfterRenumbering::init()
{
    ShellTest::freshQuietConfig();
}

void TestUndoAfterRenumbering::cleanup()
{
    _window.reset();
}

void TestUndoAfterRenumbering::openWindow()
{
    const QString path = _folder.filePath("level.quorvane");
    QFile::remove(path);
    QVERIFY(QFile::copy(_fixture, path));
    _window = std::make_unique<MainWindow>();
    _window->resize(1400, 1000);
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    _window->_projects._askSaveChanges = [](const QString&) {
        return ProjectController::Discard;
    };
    emit _window->_menuBar.fileMenu().openProject(path);
    QVERIFY(project());
    QCOMPARE(_window->_tabs.count(), 4);
    QTRY_VERIFY_WITH_TIMEOUT(_window->_tilePicker.grid().isVisible() && _window->_spriteWindow.isVisible(),
                             HangDeadline::Milliseconds);
}

QString TestUndoAfterRenumbering::tabOf(const QUndoStack* stack) const
{
    const QHash<QUuid, QUndoStack*> stacks = _window->_documents.undoStacks();
    const int tab = _window->_tabs.findTab(stacks.key(const_cast<QUndoStack*>(stack)));
    return tab >= 0 ? _window->_tabs.tabText(tab) : QString();
}

void TestUndoAfterRenumbering::makeStep(const QString& document, int value)
{
    QUndoStack* stack = activeStack();
    const int steps = stack->count();
    if (document == "Blocks" || document == "Hero") {
        // The frame editors write the cell and announce the change.
        Animation* animation = document == "Blocks"
            ? static_cast<Animation*>(SeenPictures::named(
                SeenPictures::named(project()->blockLists(), "Blocks")->animations(), "Row"))
            : static_cast<Animation*>(SeenPictures::named(
                SeenPictures::named(project()->spriteBanks(), "Hero")->animations(), "Walk"));
        QVERIFY(animation);
        AnimationFrame::Cell cell = animation->frame(0)->cell(0, 0);
        // Written as an editor writes a tile or sprite it picked by number.
        cell.key = animation->keyAt(value >= 0                 ? value
                                        : document == "Blocks" ? EditedBlockTile
                                                               : EditedSprite);
        QVERIFY(animation->frame(0)->writeCell(0, 0, cell));
        emit animation->contentChanged();
    } else {
        // The tile picked in the picker, then painted on the map.
        WindowInput::paintCell(*_window, PaintedTile, PaintedCell);
        return;
    }
    QCOMPARE(stack->count(), steps + 1);
    WindowInput::leaveViews(*_window);
}

void TestUndoAfterRenumbering::renumber(const QString& edit)
{
    const TileSet* tiles = SeenPictures::named(project()->tileSets(), "Tiles");
    const SpriteBank* bank = SeenPictures::named(project()->spriteBanks(), "Hero");
    const int tileCount = tiles->tileCount();
    const int spriteCount = bank->spriteCount();
    QUndoStack* stack = activeStack();
    const int steps = stack->count();
    const QStringList words = edit.split(' ');
    if (words.at(0) == "move" && words.at(1) == "tile")
        WindowInput::dragTile(*_window, words.at(2).toInt(), words.at(3).toInt());
    else if (words.at(0) == "insert")
        WindowInput::tileMenu(*_window, words.at(2).toInt(), "Insert");
    else if (words.at(0) == "copy") {
        WindowInput::tileMenu(*_window, words.at(2).toInt(), "Copy Image");
        WindowInput::tileMenu(*_window, words.at(3).toInt(), "Paste Image");
    } else if (words.at(0) == "delete" && words.at(1) == "tile")
        WindowInput::tileMenu(*_window, words.at(2).toInt(), "Delete");
    else if (words.at(0) == "move")
        WindowInput::dragSprite(*_window, words.at(2).toInt(), words.at(3).toInt());
    else
        WindowInput::spriteMenu(*_window, words.at(2).toInt(), "Delete");
    if (QTest::currentTestFailed())
        return;
    // One step, on the stack of the document in front, or of the sprite
    // bank, whose dock took the edit role.
    if (words.at(1) == "tile") {
        QCOMPARE(activeStack(), stack);
        QCOMPARE(stack->count(), steps + 1);
    } else {
        QCOMPARE(activeStack(), _window->_documents.undoStackFor(bank->id()));
    }
    _renumberedIn = activeStack();
    if (words.at(0) == "insert")
        QCOMPARE(tiles->tileCount(), tileCount + 1);
    else if (words.at(0) == "delete" && words.at(1) == "tile")
        QCOMPARE(tiles->tileCount(), tileCount - 1);
    else if (words.at(0) == "delete")
        QCOMPARE(bank->spriteCount(), spriteCount - 1);
    WindowInput::leaveViews(*_window);
}

void TestUndoAfterRenumbering::compareSeen(const QString& document, const Seen& expected, const QString& when,
                                           bool placed)
{
    const Seen seen = SeenPictures::of(project(), document);
    QVERIFY2(seen == expected,
             qPrintable(QStringLiteral("%1: %2 shows another picture at %3")
                            .arg(when, document, seen.firstDifference(expected))));
    if (document != "Blocks" || !placed)
        return;
    // The block as placed on the map shows the block's first frame.
    const Map* level = SeenPictures::named(project()->maps(), "Level");
    const TileSet* tiles = SeenPictures::named(project()->tileSets(), "Tiles");
    const TileAnimation* row
        = SeenPictures::named(SeenPictures::named(project()->blockLists(), "Blocks")->animations(), "Row");
    const AnimationFrame::Cells& cells = row->frame(0)->cells();
    for (int column = 0; column < cells.first().size(); ++column) {
        const AnimationFrame::Cell& cell = cells.first().at(column);
        const TileMap::TileData placed
            = level->objectMap()->tiles().at(BlockPlace.y()).at(BlockPlace.x() + column);
        QVERIFY2(SeenPictures::tile(tiles, tiles->shownNumberOf(placed.key), placed.rotate, placed.flip,
                                    placed.mirror, placed.paletteOffset)
                     == SeenPictures::tile(tiles, tiles->shownNumberOf(cell.key), cell.rotate, cell.flip,
                                           cell.mirror, cell.offset),
                 qPrintable(QStringLiteral("%1: the block placed on Level shows another tile in column %2")
                                .arg(when)
                                .arg(column)));
    }
}

void TestUndoAfterRenumbering::stepsShowWhatTheyRecorded_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("other");
    // Far and near, both ways; tiles 1 and 15 and sprite 0 show nowhere, so
    // deleting them takes no recorded picture away.
    const QStringList tileEdits { "move tile 0 15", "move tile 15 0", "move tile 2 3",
                                  "move tile 3 2",  "insert tile 1",  "delete tile 1" };
    const QStringList spriteEdits { "move sprite 3 0", "move sprite 0 3", "delete sprite 0" };
    const QList<QPair<QString, QString>> tileDocuments { { "Blocks", "Level" },
                                                         { "Level", "Blocks" },
                                                         { "Other", "Level" } };
    // The sprite dock takes the edit role of its bank when it is used, so
    // its edits go on the bank's stack whatever tab is in front; the bank's
    // own animation is checked through the undo and redo of the edit itself.
    const QList<QPair<QString, QString>> spriteDocuments { { "Hero", "Level" } };
    for (const QString& edit : tileEdits) {
        for (const auto& documents : tileDocuments)
            QTest::addRow("%s with %s in front, undone in %s", qPrintable(edit), qPrintable(documents.first),
                          qPrintable(documents.second))
                << edit << documents.first << documents.second;
    }
    for (const QString& edit : spriteEdits) {
        for (const auto& documents : spriteDocuments)
            QTest::addRow("%s with %s in front, undone in %s", qPrintable(edit), qPrintable(documents.first),
                          qPrintable(documents.second))
                << edit << documents.first << documents.second;
    }
}

void TestUndoAfterRenumbering::stepsShowWhatTheyRecorded()
{
    QFETCH(QString, edit);
    QFETCH(QString, front);
    QFETCH(QString, other);
    openWindow();
    if (QTest::currentTestFailed())
        return;
    const QStringList documents { "Level", "Other", "Blocks", "Hero" };
    const auto everySeen = [&] {
        QList<Seen> all;
        for (const QString& document : documents)
            all << SeenPictures::of(project(), document);
        return all;
    };

    // A step in the other document, under the numbers of now.
    WindowInput::showTab(*_window, other);
    const Seen before = SeenPictures::of(project(), other);
    makeStep(other);
    if (QTest::currentTestFailed())
        return;
    const Seen after = SeenPictures::of(project(), other);
    QVERIFY(!(after == before));
    const QList<Seen> beforeRenumbering = everySeen();

    // The renumbering, with another document in front. The maps follow every
    // renumbering, the blocks a move of tiles, the animations a move or
    // delete of sprites: they show what they showed.
    WindowInput::showTab(*_window, front);
    renumber(edit);
    if (QTest::currentTestFailed())
        return;
    const bool tiles = edit.contains("tile");
    for (int d = 0; d < documents.size(); ++d) {
        const QString& document = documents.at(d);
        if (document == "Blocks" && !(tiles && edit.startsWith("move")))
            continue;
        if (document == "Hero" && tiles)
            continue;
        compareSeen(document, beforeRenumbering.at(d), "after the renumbering");
    }

    // The other document's step undone and redone, then again with the
    // renumbering undone, and again with it redone.
    const QString renumberedIn = tabOf(_renumberedIn);
    QVERIFY(!renumberedIn.isEmpty());
    const auto undoAndRedoThere = [&](const QString& when) {
        WindowInput::showTab(*_window, other);
        WindowInput::undoOrRedo(*_window, true);
        compareSeen(other, before, "undone " + when, true);
        if (QTest::currentTestFailed())
            return;
        WindowInput::undoOrRedo(*_window, false);
        compareSeen(other, after, "redone " + when, true);
    };
    if (renumberedIn != other)
        undoAndRedoThere("after the renumbering");
    for (const bool undoRenumbering : { true, false }) {
        if (QTest::currentTestFailed())
            return;
        WindowInput::showTab(*_window, renumberedIn);
        WindowInput::undoOrRedo(*_window, undoRenumbering);
        // Undone, every document shows what it showed before it; but the
        // maps' placed blocks, which the undo and redo of the block's step
        // drew again with its new frames.
        for (int d = 0; undoRenumbering && d < documents.size(); ++d) {
            if (other != "Blocks" || documents.at(d) == "Blocks" || documents.at(d) == "Hero")
                compareSeen(documents.at(d), beforeRenumbering.at(d), "with the renumbering undone");
        }
        if (renumberedIn != other)
            undoAndRedoThere(undoRenumbering ? "with the renumbering undone" : "with the renumbering redone");
    }
    if (QTest::currentTestFailed())
        return;

    // Saved and opened again, it shows the same.
    const std::unique_ptr<ProjectStore> reopened = WindowInput::savedAndReopened(*_window);
    QVERIFY(reopened);
    const auto loaded = withoutBlockArea;
    const Seen saved = loaded(SeenPictures::of(reopened->project(), other));
    QVERIFY2(saved == loaded(SeenPictures::of(project(), other)),
             qPrintable("reopened: " + other + " shows another picture at "
                        + saved.firstDifference(loaded(SeenPictures::of(project(), other)))));
    QVERIFY2(saved == loaded(after),
             qPrintable("reopened: " + other + " shows another picture at "
                        + saved.firstDifference(loaded(after))));
}

void TestUndoAfterRenumbering::laterEditsOutliveStructureSteps_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("later");
    // The steps that put back snapshots: the tile set's (its maps and
    // blocks) and the sprite bank's (its animations and the placed sprites
    // of the maps). Moving tiles renumbers in place instead.
    const QList<QPair<QString, QString>> tileCases { { "Other", "paint" },
                                                     { "Other", "block frame" },
                                                     { "Blocks", "paint" } };
    for (const char* edit : { "insert tile 1", "delete tile 1", "copy tile 2 9" }) {
        for (const auto& tileCase : tileCases)
            QTest::addRow("%s with %s in front, then %s", edit, qPrintable(tileCase.first),
                          qPrintable(tileCase.second))
                << edit << tileCase.first << tileCase.second;
    }
    for (const char* edit : { "delete sprite 0", "move sprite 3 0" }) {
        for (const char* later : { "place sprite", "animation frame" })
            QTest::addRow("%s with Hero in front, then %s", edit, later) << edit << "Hero" << later;
    }
}

void TestUndoAfterRenumbering::laterEditsOutliveStructureSteps()
{
    QFETCH(QString, edit);
    QFETCH(QString, front);
    QFETCH(QString, later);
    openWindow();
    if (QTest::currentTestFailed())
        return;
    // The tiles in the picker's order too: a tile inserted or deleted shows
    // nowhere else, every map and block keeping its pictures.
    const QStringList documents { "Level", "Other", "Blocks", "Hero", "Tiles" };
    // The maps' cells under the placed block are left out after a block's
    // step: its undo and redo draw the block there again. The sprite bank
    // shows its sprites too, which its structure steps change.
    const auto seen = [&](const Project* from, const QString& document) {
        Seen all = SeenPictures::of(from, document);
        if (document == "Hero") {
            const SpriteBank* bank = SeenPictures::named(from->spriteBanks(), "Hero");
            for (int sprite = 0; sprite < bank->spriteCount(); ++sprite)
                all.add(QStringLiteral("sprite %1").arg(sprite),
                        bank->renderSprite(sprite, 0, false, false, false));
        }
        return later == "block frame" && document != "Blocks" && document != "Hero" ? withoutBlockArea(all)
                                                                                    : all;
    };
    const auto everySeen = [&] {
        QList<Seen> all;
        for (const QString& document : documents)
            all << seen(project(), document);
        return all;
    };
    const auto compareAll = [&](const QList<Seen>& expected, const QString& when) {
        for (int d = 0; d < documents.size(); ++d) {
            const Seen now = seen(project(), documents.at(d));
            QVERIFY2(now == expected.at(d),
                     qPrintable(QStringLiteral("%1: %2 shows another picture at %3")
                                    .arg(when, documents.at(d), now.firstDifference(expected.at(d)))));
        }
    };

    // The structure step with one document in front.
    WindowInput::showTab(*_window, front);
    const QList<Seen> beforeStep = everySeen();
    renumber(edit);
    if (QTest::currentTestFailed())
        return;
    const QString stepTab = tabOf(_renumberedIn);
    QVERIFY(!stepTab.isEmpty());
    const QList<Seen> afterStep = everySeen();

    // Then an edit in another document, on that document's own stack.
    const QString laterTab = later == "block frame" ? "Blocks" : "Level";
    WindowInput::showTab(*_window, laterTab);
    QUndoStack* laterStack = activeStack();
    QVERIFY(laterStack != _renumberedIn);
    if (later == "paint")
        makeStep("Level");
    else if (later == "block frame")
        makeStep("Blocks");
    else if (later == "animation frame")
        makeStep("Hero", LaterSprite);
    else
        WindowInput::placeSprite(*_window, "Hero", LaterSprite, LaterSpritePixel);
    if (QTest::currentTestFailed())
        return;
    const QList<Seen> afterLater = everySeen();
    QVERIFY(afterLater != afterStep);
    // Undone, the structure step takes back its own change alone.
    QList<Seen> undone;
    for (int d = 0; d < documents.size(); ++d)
        undone << beforeStep.at(d).withChange(afterStep.at(d), afterLater.at(d));
    QVERIFY(undone != afterLater);

    // Each undo or redo in its tab, and what every document shows then.
    const auto step = [&](const QString& tab, bool undo, const QList<Seen>& expected, const QString& when) {
        if (QTest::currentTestFailed())
            return;
        WindowInput::showTab(*_window, tab);
        if (tab == laterTab)
            QCOMPARE(activeStack(), laterStack);
        WindowInput::undoOrRedo(*_window, undo);
        compareAll(expected, when);
    };
    step(stepTab, true, undone, "the structure step undone");
    step(stepTab, false, afterLater, "the structure step redone");
    // The later edit still undoes and redoes in its own tab.
    step(laterTab, true, afterStep, "the later edit undone");
    step(laterTab, false, afterLater, "the later edit redone");
    step(stepTab, true, undone, "the structure step undone again");
    if (QTest::currentTestFailed())
        return;

    // Saved and opened again, every document shows the same.
    const std::unique_ptr<ProjectStore> reopened = WindowInput::savedAndReopened(*_window);
    QVERIFY(reopened);
    for (const QString& document : documents) {
        const bool map = document != "Blocks" && document != "Hero";
        const Seen saved = seen(reopened->project(), document);
        const Seen now = seen(project(), document);
        QVERIFY2(
            map ? withoutBlockArea(saved) == withoutBlockArea(now) : saved == now,
            qPrintable("reopened: " + document + " shows another picture at " + saved.firstDifference(now)));
    }
}

QUORVANE_SHELL_TEST_MAIN(TestUndoAfterRenumbering)
#include "tst_undoafterrenumbering.moc"
