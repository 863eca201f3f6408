#include <QSignalSpy>
#include <QUndoStack>
#include <QtTest>

#include <memory>
#include <vector>

#include "model/project.h"
#include "model/tile.h"
#include "support/undotestsupport.h"
#include "undo/editrecorder.h"
#include "undo/mapeditcommand.h"
#include "undo/pixeleditcommand.h"
#include "undo/snapshotcommand.h"
#include "undo/tilemovecommand.h"
#include "undo/undostackprovider.h"

namespace {

using TileSetCommand = SnapshotCommand<EditRecorder::TileSetEdit>;

// A 512-tile set whose tiles all differ, used by a map whose cells name many
// tiles and by a block list.
struct Fixture
{
    UndoStackProvider provider;
    std::unique_ptr<Project> project = std::make_unique<Project>();
    QPointer<Palette> palette;
    QPointer<TileSet> tiles;
    QPointer<Map> map;
    QPointer<MapObjects> blocks;
    QPointer<TileAnimation> block;
    std::unique_ptr<EditRecorder> recorder;

    Fixture()
    {
        palette = project->createPalette(CreateAction::DefaultPalette, QStringLiteral("p"));
        tiles = project->createTileSet(QStringLiteral("t"), palette->id());
        for (int i = 0; i < tiles->tileCount(); ++i) {
            Tile* tile = tiles->tile(i);
            tile->setImage(UndoTest::tileImage(i % 256, palette->colourTable()));
            tile->setPaletteOffset(i % 16);
            tile->setAttributes(i % 256);
            tile->setValue(i % 200);
        }
        map = project->createMap(QStringLiteral("m"), tiles->id(), QSize(8, 8));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                map->tileMap()->setCell(
                    QPoint(x, y),
                    map->tileMap()->withTile(TileMap::TileData { false, x == 1, y == 2, 3, true }, y * 8 + x));
                map->objectMap()->setCell(
                    QPoint(x, y),
                    map->objectMap()->withTile(TileMap::TileData { false, false, false, 0, x > 3 }, 511 - x));
            }
        }
        blocks = project->createBlockList(QStringLiteral("b"), tiles->id());
        block = blocks->createTileAnimation(QStringLiteral("x"));
        block->setTileSet(tiles);
        block->setSize(QSize(2, 1));
        block->addFrame();
        AnimationFrame* frame = block->frame(0);
        frame->setCell(0, 0, AnimationFrame::Cell { 1, false, false, false, block->keyAt(2) });
        frame->setCell(0, 1, AnimationFrame::Cell { 0, true, false, false, block->keyAt(5) });
        block->storeMapObjectType(Quorvane::HorizontalPlatform);
        recorder = std::make_unique<EditRecorder>(project.get(), provider.recorderProvider());
    }

    ~Fixture()
    {
        recorder.reset();
        provider.clear();
        project.reset();
    }

    UndoTest::World world() const { return UndoTest::capture(project.get(), tiles); }
    QUndoStack* stack() const { return provider.stacks().value(tiles->id()); }
};

// The index the palette tests change, filled into tiles 7 and 263.
constexpr int ChangedIndex = 7;

// Tiles with colour tables other than the palette's: a blank tile's, an
// imported image's, a short one and none at all.
void mixColourTables(Fixture& f)
{
    f.tiles->tile(7)->setImage(UndoTest::tileImage(ChangedIndex, Tile::blankColourTable()));
    QList<QRgb> imported;
    for (int i = 0; i < 256; ++i)
        imported.append(qRgb(i, 255 - i, 40));
    f.tiles->tile(263)->setImage(UndoTest::tileImage(ChangedIndex, imported));
    f.tiles->tile(8)->setImage(
        UndoTest::tileImage(2, { qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9), qRgb(10, 11, 12) }));
    QImage rgb(8, 8, QImage::Format_ARGB32);
    rgb.fill(qRgb(200, 10, 10));
    f.tiles->tile(9)->setImage(rgb);
}

void makeEdit(TileSet* tiles, const QString& edit)
{
    if (edit == QStringLiteral("insert"))
        tiles->insertTile(5);
    else if (edit == QStringLiteral("delete"))
        tiles->deleteTile(3);
    else if (edit == QStringLiteral("copy"))
        tiles->copyTile(7, 1);
    else
        tiles->moveTile(5, 2);
}

// Each indexed tile's entry at the changed index is the palette's colour.
bool followsPalette(const TileSet* tiles)
{
    const QRgb colour = tiles->palette()->colour(ChangedIndex).rgb();
    for (const Tile* tile : tiles->tiles()) {
        const QImage* image = tile->image();
        if (image->colorCount() > 0 && image->color(ChangedIndex) != colour)
            return false;
    }
    return true;
}

} // namespace

class TestTileSetEdit : public QObject
{
    Q_OBJECT

private slots:
    void drawingUndoneOnADeletedTileComesBackWithIt();
    void roundTrip_data();
    void roundTrip();
    void moveUndoRedoSignals_data();
    void moveUndoRedoSignals();
    void moveRenumbersBlocksAndCommand();
    void moveStepSharesUntouchedRows();
    void moveTakesNoSnapshot();
    void moveInOtherBrackets_data();
    void moveInOtherBrackets();
    void undoRedoAfterMovesRestoresExactly_data();
    void undoRedoAfterMovesRestoresExactly();
    void movesMixedWithOtherEdits_data();
    void movesMixedWithOtherEdits();
    void undoingMoveKeepsLaterMapEdits();
    void captureIgnoresLaterPixelEdits();
    void layerShowsTilesPutBack_data();
    void layerShowsTilesPutBack();
    void deletedMapIsSkipped();
    void deletedTileSetUndoesNothing();
    void editWithoutMapsOrBlocks();
    void itemsMadeAfterRecorder_data();
    void itemsMadeAfterRecorder();
    void blockBaselineAfterUndo_data();
    void blockBaselineAfterUndo();
    void paletteChangeReplayed_data();
    void paletteChangeReplayed();
    void paletteGoneOrReplaced_data();
    void paletteGoneOrReplaced();
    void cellOutOfReachOfAnUndoStaysThroughAPair();
    void resizeUndoneAfterARedoBringsBackWhatTheRedoTookAway();
    void blockRemovalUndoneAndRedoneAfterItsTileCameBack();
};

// A deleted tile is kept hidden: a drawing on it undone (or redone) while it
// is deleted is taken back there, and the tile comes back with its delete's
// undo as the drawing's own steps left it.
void TestTileSetEdit::drawingUndoneOnADeletedTileComesBackWithIt()
{
    Fixture f;
    const quint32 key = f.tiles->tile(3)->key();
    const QImage first = *f.tiles->tile(3)->image();
    QImage drawn = first.copy();
    drawn.setPixel(0, 0, uint(drawn.pixelIndex(0, 0) + 1) % 16);
    f.tiles->writeTileImage(3, drawn);
    QUndoStack drawing;
    drawing.push(PixelEditCommand::over(QStringLiteral("Draw"), first, drawn, PixelEditCommand::onTile(f.tiles, key),
                                        QVariant(), PixelEditCommand::NoMerge));
    f.tiles->deleteTile(3);
    QVERIFY(f.tiles->hiddenTile(key));

    drawing.undo();
    f.stack()->undo();
    QCOMPARE(f.tiles->tile(3)->key(), key);
    QVERIFY(EditRecorder::samePixels(*f.tiles->tile(3)->image(), first));
    QVERIFY(!f.tiles->hiddenTile(key));

    f.stack()->redo();
    drawing.redo();
    f.stack()->undo();
    QVERIFY(EditRecorder::samePixels(*f.tiles->tile(3)->image(), drawn));
}

void TestTileSetEdit::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("insert 5") << QStringLiteral("Insert Tile") << 513;
    QTest::newRow("delete 3") << QStringLiteral("Delete Tile") << 511;
    QTest::newRow("copy 7 to 1") << QStringLiteral("Copy Tile") << 512;
    QTest::newRow("move 5 to 2") << QStringLiteral("Move Tile") << 512;
    QTest::newRow("move 1 to 9") << QStringLiteral("Move Tile") << 512;
}

void TestTileSetEdit::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    Fixture f;
    const UndoTest::World before = f.world();
    QSignalSpy tileSetRestored(f.tiles.data(), &TileSet::restored);
    QSignalSpy mapRestored(f.map.data(), &Map::restored);
    // The map's and the block's cells name the same tiles, by key, through
    // the edit, its undo and its redo; the deleted tile's cell shows its
    // stand-in, tile 0.
    const Map::State mapBefore = f.map->state();
    const TileAnimation::State blockBefore = f.block->tileState();
    const auto sameBlockKeys = [&] {
        const TileAnimation::State now = f.block->tileState();
        if (now.frames.size() != blockBefore.frames.size())
            return false;
        for (qsizetype i = 0; i < now.frames.size(); ++i) {
            const AnimationFrame::Cells& was = blockBefore.frames.at(i).cells;
            const AnimationFrame::Cells& is = now.frames.at(i).cells;
            for (qsizetype y = 0; y < is.size(); ++y) {
                for (qsizetype x = 0; x < is.at(y).size(); ++x) {
                    if (is.at(y).at(x).key == 0 || is.at(y).at(x).key != was.at(y).at(x).key)
                        return false;
                }
            }
        }
        return true;
    };
    const QPoint ofTile3(3, 0);
    const auto numberAt = [&] { return f.map->tileMap()->numberAt(ofTile3.x(), ofTile3.y()); };
    QCOMPARE(numberAt(), 3);

    const QString row = QString::fromLatin1(QTest::currentDataTag());
    if (row == QStringLiteral("insert 5"))
        f.tiles->insertTile(5);
    else if (row == QStringLiteral("delete 3"))
        f.tiles->deleteTile(3);
    else if (row == QStringLiteral("copy 7 to 1"))
        f.tiles->copyTile(7, 1);
    else if (row == QStringLiteral("move 5 to 2"))
        f.tiles->moveTile(5, 2);
    else
        f.tiles->moveTile(1, 9);

    const UndoTest::World after = f.world();
    QCOMPARE(after.tiles.size(), count);
    QVERIFY(before != after);
    QCOMPARE(UndoTest::texts(f.stack()), QStringList { text });
    // The push's own redo changed nothing.
    QCOMPARE(tileSetRestored.count(), 0);
    QCOMPARE(mapRestored.count(), 0);

    QVERIFY(f.map->state() == mapBefore);
    QVERIFY(sameBlockKeys());
    const int shownAfter = numberAt();
    QCOMPARE(shownAfter, row == QStringLiteral("delete 3") ? 0 : f.tiles->placeOf(mapBefore.tiles[0][3].key));

    // Every edit, a move too, is announced once by the tile set; none writes
    // the map, whose cells name their tiles by key.
    f.stack()->undo();
    QVERIFY(f.world() == before);
    QCOMPARE(tileSetRestored.count(), 1);
    QCOMPARE(mapRestored.count(), 0);
    QVERIFY(f.map->state() == mapBefore);
    QVERIFY(sameBlockKeys());
    QCOMPARE(numberAt(), 3);
    f.stack()->redo();
    QVERIFY(f.world() == after);
    QCOMPARE(tileSetRestored.count(), 2);
    QCOMPARE(mapRestored.count(), 0);
    QVERIFY(f.map->state() == mapBefore);
    QVERIFY(sameBlockKeys());
    QCOMPARE(numberAt(), shownAfter);

    // Applying emitted block signals, yet nothing else was recorded.
    QCOMPARE(f.stack()->count(), 1);
    QCOMPARE(f.provider.stacks().size(), 1);
    for (Tile* tile : f.tiles->tiles())
        QCOMPARE(tile->parent(), f.tiles.data());
}

void TestTileSetEdit::moveUndoRedoSignals_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("blockChanges");
    // The fixture's map shows tiles 0 to 63 and, in its object layer, 504 to
    // 511; the other map only tile 100; the block tiles 2 and 5.
    QTest::newRow("forward") << 2 << 6 << true;
    QTest::newRow("backward") << 6 << 2 << true;
    QTest::newRow("adjacent forward") << 3 << 4 << false;
    QTest::newRow("adjacent backward") << 5 << 4 << true;
    QTest::newRow("object layer only") << 505 << 507 << false;
    QTest::newRow("across the other map's tile") << 90 << 110 << false;
    QTest::newRow("tiles no map uses") << 200 << 300 << false;
    QTest::newRow("across both maps") << 40 << 100 << false;
}

// Undoing and redoing a move tells what it changed as the other structure
// steps do: the tile set's restored once, contentChanged by a renumbered
// block, nothing by a map (its cells name their tiles by key, and show them
// wherever they go), and none of the swaps, moves, insertions, deletions,
// tile changes or brackets of an edit.
void TestTileSetEdit::moveUndoRedoSignals()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, blockChanges);
    Fixture f;
    const QPointer<Map> other = f.project->createMap(QStringLiteral("other"), f.tiles->id(), QSize(4, 3));
    other->tileMap()->fillArea(other->tileMap()->rect(),
                               other->tileMap()->withTile(TileMap::TileData { false, false, false, 0, true }, 100));
    const UndoTest::World before = f.world();
    f.tiles->moveTile(from, to);
    const UndoTest::World after = f.world();
    QVERIFY(before != after);
    // Shown after the move, as the block editor draws it: what an undo then
    // changes of it is announced.
    for (const QPointer<AnimationFrame>& frame : f.block->frames()) {
        for (int row = 0; frame && row < f.block->height(); ++row) {
            for (int column = 0; column < f.block->width(); ++column)
                frame->numberAt(row, column);
        }
    }

    TileSet* tileSet = f.tiles.data();
    std::vector<std::unique_ptr<QSignalSpy>> unwanted;
    unwanted.push_back(std::make_unique<QSignalSpy>(tileSet, &TileSet::tileSwapped));
    unwanted.push_back(std::make_unique<QSignalSpy>(tileSet, &TileSet::tileMoved));
    unwanted.push_back(std::make_unique<QSignalSpy>(tileSet, &TileSet::tileInserted));
    unwanted.push_back(std::make_unique<QSignalSpy>(tileSet, &TileSet::tileDeleted));
    unwanted.push_back(std::make_unique<QSignalSpy>(tileSet, &TileSet::tileChanged));
    unwanted.push_back(std::make_unique<QSignalSpy>(tileSet, &TileSet::structureAboutToChange));
    unwanted.push_back(std::make_unique<QSignalSpy>(tileSet, &TileSet::structureChanged));
    QSignalSpy tileSetRestored(tileSet, &TileSet::restored);
    QSignalSpy mapRestored(f.map.data(), &Map::restored);
    QSignalSpy otherRestored(other.data(), &Map::restored);
    QSignalSpy blockChanged(f.block.data(), &Animation::contentChanged);

    for (int step = 1; step <= 2; ++step) {
        if (step == 1)
            f.stack()->undo();
        else
            f.stack()->redo();
        QVERIFY(f.world() == (step == 1 ? before : after));
        QCOMPARE(tileSetRestored.count(), step);
        QCOMPARE(mapRestored.count(), 0);
        QCOMPARE(otherRestored.count(), 0);
        QCOMPARE(blockChanged.count(), blockChanges ? step : 0);
        for (const std::unique_ptr<QSignalSpy>& signal : unwanted)
            QCOMPARE(signal->count(), 0);
    }
    QCOMPARE(f.stack()->count(), 1);
}

void TestTileSetEdit::moveRenumbersBlocksAndCommand()
{
    Fixture f;
    f.tiles->moveTile(5, 2);
    const AnimationFrame* frame = f.block->frame(0);
    QCOMPARE(frame->numberAt(0, 0), 3);
    QCOMPARE(frame->numberAt(0, 1), 2);
    const auto* command = dynamic_cast<const TileMoveCommand*>(f.stack()->command(0));
    QVERIFY(command);
    QCOMPARE(command->id(), -1);
    QCOMPARE(command->from(), 5);
    QCOMPARE(command->to(), 2);
    QCOMPARE(f.map->tileMap()->numberAt(2, 0), 3);

    // The block's baseline took in the move: the next block edit carries only
    // the delay.
    f.block->setDelay(3);
    QUndoStack* blockStack = f.provider.stacks().value(f.blocks->id());
    QCOMPARE(blockStack->count(), 1);
    const auto* edit = dynamic_cast<const SnapshotCommand<TileAnimation::State>*>(blockStack->command(0));
    QVERIFY(edit);
    QCOMPARE(f.tiles->shownNumberOf(edit->before().frames.at(0).cells.at(0).at(0).key), 3);
    QCOMPARE(edit->before().frames.at(0).cells.at(0).at(0).key, frame->cell(0, 0).key);

    // Undoing the move renumbers the cells back; the type and the delay set
    // since belong to the block's own steps and stay.
    f.block->setMapObjectType(Quorvane::Normal);
    f.stack()->undo();
    QCOMPARE(f.block->frame(0)->numberAt(0, 0), 2);
    QCOMPARE(f.block->frame(0)->numberAt(0, 1), 5);
    QCOMPARE(f.block->mapObjectType(), Quorvane::Normal);
    QCOMPARE(f.block->delay(), 3);
    blockStack->undo();
    QCOMPARE(f.block->delay(), 0);
}

// A move's step holds the move alone: the maps' cells name their tiles by
// key, so the move writes none of them, however many maps use the tile set,
// and every row stays shared with the maps' own; the numbers the cells
// show follow the move.
void TestTileSetEdit::moveStepSharesUntouchedRows()
{
    Fixture f;
    QList<QPointer<Map>> maps { f.map };
    for (int m = 0; m < 3; ++m) {
        const QPointer<Map> map = f.project->createMap(QStringLiteral("more"), f.tiles->id(), QSize(16, 16));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                map->tileMap()->setCell(
                    QPoint(x, y),
                    map->tileMap()->withTile(TileMap::TileData { false, false, false, 0, true }, (x + y + m) % 8));
        maps.append(map);
    }
    QList<Map::State> before;
    for (const QPointer<Map>& map : std::as_const(maps))
        before.append(map->state());
    TileAnimation::State blockBefore = f.block->tileState();

    f.tiles->moveTile(0, 511);
    QCOMPARE(f.stack()->count(), 1);
    int changedRows = 0;
    for (qsizetype m = 0; m < maps.size(); ++m) {
        const Map::State live = maps.at(m)->state();
        for (const auto& [old, now] :
             { qMakePair(&before[m].tiles, &live.tiles), qMakePair(&before[m].objects, &live.objects) }) {
            for (qsizetype y = 0; y < old->size(); ++y) {
                if (old->at(y).isSharedWith(now->at(y)))
                    continue;
                ++changedRows;
                QVERIFY(old->at(y).isDetached());
            }
        }
    }
    QCOMPARE(changedRows, 0);
    for (const QPointer<Map>& map : std::as_const(maps)) {
        const TileMap* layer = map->tileMap();
        for (int x = 0; x < layer->width(); ++x) {
            if (layer->tiles().at(0).at(x).key == f.tiles->tile(511)->key())
                QCOMPARE(layer->numberAt(x, 0), 511);
        }
    }
    QCOMPARE(f.map->tileMap()->numberAt(0, 0), 511);
    // The block's frames work out their numbers on their next read; their
    // cells, naming the same tiles, stay shared with the states taken
    // before (this test's, and the recorder's baseline, which is not taken
    // again for a move).
    QVERIFY(dynamic_cast<const TileMoveCommand*>(f.stack()->command(0)));
    const TileAnimation::State blockAfter = f.block->tileState();
    QVERIFY(blockAfter.frames.at(0).cells.isSharedWith(blockBefore.frames.at(0).cells));
    // Tile 2, moved up a place by tile 0's move to the end.
    QCOMPARE(f.block->frame(0)->numberAt(0, 0), 1);
    QVERIFY(blockAfter == blockBefore);
}

// A move takes no snapshot of the maps: with no one else holding their
// rows, it renumbers them in place, however many maps use the tile set.
void TestTileSetEdit::moveTakesNoSnapshot()
{
    Fixture f;
    QList<QPointer<Map>> maps { f.map };
    for (int m = 0; m < 3; ++m) {
        const QPointer<Map> map = f.project->createMap(QStringLiteral("more"), f.tiles->id(), QSize(16, 16));
        map->tileMap()->fillArea(map->tileMap()->rect(),
                                 map->tileMap()->withTile(TileMap::TileData { false, false, false, 0, true }, m + 1));
        maps.append(map);
    }
    // Where each row's cells lie; the rows themselves are not held.
    const auto rowData = [&maps] {
        QList<const void*> result;
        for (const QPointer<Map>& map : std::as_const(maps)) {
            for (const TileMap* layer : { map->tileMap(), map->objectMap() }) {
                for (const QList<TileMap::TileData>& row : layer->tiles())
                    result.append(row.constData());
            }
        }
        return result;
    };
    const QList<const void*> before = rowData();

    // Every cell of every map changes.
    f.tiles->moveTile(0, 511);
    QCOMPARE(f.map->tileMap()->numberAt(0, 0), 511);
    QCOMPARE(f.map->objectMap()->numberAt(0, 0), 510);
    QCOMPARE(maps.last()->tileMap()->numberAt(15, 15), 2);
    QCOMPARE(rowData(), before);
    QCOMPARE(f.stack()->count(), 1);
    QVERIFY(dynamic_cast<const TileMoveCommand*>(f.stack()->command(0)));
}

void TestTileSetEdit::moveInOtherBrackets_data()
{
    QTest::addColumn<QString>("bracket");
    QTest::addColumn<bool>("recordedAsMove");
    // A view moving the tiles itself and announcing the move.
    QTest::newRow("announced by a view") << "view" << true;
    // A view's bracket that also changes a tile: its snapshot holds both.
    QTest::newRow("a view's move and tile change") << "view and tile" << false;
    // A listener of moveTile's move writes a tile meanwhile: the move has
    // no snapshot, and the listener's write is its own edit.
    QTest::newRow("tile written during moveTile") << "moveTile and tile" << true;
}

// Moves announced in brackets other than moveTile's plain one are recorded
// as a move where that is all they did, and as states otherwise; either undoes
// the move.
void TestTileSetEdit::moveInOtherBrackets()
{
    QFETCH(QString, bracket);
    QFETCH(bool, recordedAsMove);
    Fixture f;
    const UndoTest::World before = f.world();
    QImage written = f.tiles->tile(40)->image()->copy();
    written.fill(3);
    if (bracket.startsWith(QStringLiteral("view"))) {
        emit f.tiles->structureAboutToChange();
        f.tiles->tiles().move(5, 2);
        emit f.tiles->tileMoved(5, 2);
        if (bracket.endsWith(QStringLiteral("tile")))
            f.tiles->writeTileImage(40, written);
        emit f.tiles->structureChanged(QStringLiteral("Move Tile"));
    } else {
        QObject context;
        connect(f.tiles, &TileSet::tileMoved, &context, [&] { f.tiles->writeTileImage(40, written); });
        f.tiles->moveTile(5, 2);
    }
    QCOMPARE(f.map->tileMap()->numberAt(2, 0), 3);
    QCOMPARE(f.block->frame(0)->numberAt(0, 1), 2);
    QCOMPARE(f.stack()->count(), 1);
    QCOMPARE(dynamic_cast<const TileMoveCommand*>(f.stack()->command(0)) != nullptr, recordedAsMove);
    QCOMPARE(dynamic_cast<const TileSetCommand*>(f.stack()->command(0)) != nullptr, !recordedAsMove);

    f.stack()->undo();
    QCOMPARE(f.map->tileMap()->numberAt(2, 0), 2);
    QCOMPARE(f.block->frame(0)->numberAt(0, 1), 5);
    if (bracket != QStringLiteral("moveTile and tile"))
        QVERIFY(f.world() == before);
}

void TestTileSetEdit::undoRedoAfterMovesRestoresExactly_data()
{
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::newRow("one move") << QList<QPoint> { { 5, 2 } };
    QTest::newRow("there and back") << QList<QPoint> { { 1, 9 }, { 9, 1 } };
    QTest::newRow("across the set") << QList<QPoint> { { 0, 511 }, { 3, 6 }, { 511, 0 }, { 7, 8 } };
    QTest::newRow("object tiles") << QList<QPoint> { { 504, 506 }, { 60, 2 }, { 2, 63 } };
}

// Undoing and redoing moves gives back every state exactly, and each apply
// takes the stored rows as they are: the map shares them with the step.
void TestTileSetEdit::undoRedoAfterMovesRestoresExactly()
{
    QFETCH(QList<QPoint>, moves);
    Fixture f;
    QList<UndoTest::World> worlds { f.world() };
    for (const QPoint& move : moves) {
        f.tiles->moveTile(move.x(), move.y());
        worlds.append(f.world());
    }
    QCOMPARE(f.stack()->count(), moves.size());

    for (qsizetype i = 0; i < moves.size(); ++i) {
        const auto* command = dynamic_cast<const TileMoveCommand*>(f.stack()->command(int(i)));
        QVERIFY(command);
        QCOMPARE(QPoint(command->from(), command->to()), moves.at(i));
    }
    for (qsizetype i = moves.size(); i > 0; --i) {
        f.stack()->undo();
        QVERIFY(f.world() == worlds.at(i - 1));
    }
    for (qsizetype i = 1; i <= moves.size(); ++i) {
        f.stack()->redo();
        QVERIFY(f.world() == worlds.at(i));
    }
}

void TestTileSetEdit::movesMixedWithOtherEdits_data()
{
    QTest::addColumn<QStringList>("edits");
    QTest::newRow("moves around an insert") << QStringList { "move 5 2", "insert 3", "move 0 511" };
    QTest::newRow("delete between moves") << QStringList { "move 1 9", "delete 4", "move 509 0", "copy 7 1" };
    QTest::newRow("copy, there and back") << QStringList { "copy 7 1", "move 0 511", "move 511 0" };
    QTest::newRow("moves after a delete") << QStringList { "delete 0", "move 510 3", "move 3 4", "insert 0" };
}

// Moves recorded as moves, among edits recorded as states, on a tile set that
// several maps use: every undo and redo gives back the tile set, every map
// and every block exactly.
void TestTileSetEdit::movesMixedWithOtherEdits()
{
    QFETCH(QStringList, edits);
    Fixture f;
    for (int m = 0; m < 2; ++m) {
        const QPointer<Map> map = f.project->createMap(QStringLiteral("more"), f.tiles->id(), QSize(12, 9));
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
                map->tileMap()->setCell(
                    QPoint(x, y),
                    map->tileMap()->withTile(TileMap::TileData { x == m, y == 1, false, m, true },
                                             (x * 37 + y * 11 + m * 5) % 512));
    }
    QList<UndoTest::World> worlds { f.world() };
    for (const QString& edit : edits) {
        const QStringList parts = edit.split(QLatin1Char(' '));
        const int a = parts.value(1).toInt();
        const int b = parts.value(2).toInt();
        if (parts.first() == QStringLiteral("move"))
            f.tiles->moveTile(a, b);
        else if (parts.first() == QStringLiteral("copy"))
            f.tiles->copyTile(a, b);
        else if (parts.first() == QStringLiteral("insert"))
            f.tiles->insertTile(a);
        else
            f.tiles->deleteTile(a);
        worlds.append(f.world());
        QVERIFY(worlds.last() != worlds.at(worlds.size() - 2));
    }
    QCOMPARE(f.stack()->count(), edits.size());
    for (qsizetype i = edits.size(); i > 0; --i) {
        f.stack()->undo();
        QVERIFY(f.world() == worlds.at(i - 1));
    }
    for (qsizetype i = 1; i <= edits.size(); ++i) {
        f.stack()->redo();
        QVERIFY(f.world() == worlds.at(i));
    }
    for (qsizetype i = edits.size(); i > 0; --i)
        f.stack()->undo();
    QVERIFY(f.world() == worlds.first());
    QCOMPARE(f.provider.stacks().size(), 1);
}

// Undoing a move renumbers the cells back and leaves a cell drawn since (an
// edit on the map's own stack) as it was drawn.
void TestTileSetEdit::undoingMoveKeepsLaterMapEdits()
{
    Fixture f;
    f.tiles->moveTile(5, 2);
    f.map->tileMap()->setCell(QPoint(7, 7),
                            f.map->tileMap()->withTile(TileMap::TileData { false, false, false, 0, true }, 100));
    // A cell drawn since with a tile the move renumbered (the tile that was
    // 3) follows that tile.
    f.map->objectMap()->setCell(QPoint(3, 3),
                              f.map->objectMap()->withTile(TileMap::TileData { true, false, false, 2, true }, 4));
    f.stack()->undo();
    QCOMPARE(f.map->tileMap()->numberAt(7, 7), 100);
    QCOMPARE(f.map->tileMap()->numberAt(5, 0), 5);
    QCOMPARE(f.map->tileMap()->numberAt(2, 0), 2);
    QCOMPARE(f.map->objectMap()->tiles().at(3).at(3),
             f.map->objectMap()->withTile(TileMap::TileData { true, false, false, 2, true }, 3));
    f.stack()->redo();
    QCOMPARE(f.map->tileMap()->numberAt(7, 7), 100);
    QCOMPARE(f.map->tileMap()->numberAt(5, 0), 2);
    QCOMPARE(f.map->tileMap()->numberAt(2, 0), 3);
    QCOMPARE(f.map->objectMap()->tiles().at(3).at(3),
             f.map->objectMap()->withTile(TileMap::TileData { true, false, false, 2, true }, 4));
}

void TestTileSetEdit::captureIgnoresLaterPixelEdits()
{
    Fixture f;
    const QImage original = f.tiles->tile(0)->image()->copy();
    f.tiles->copyTile(5, 0);
    const QImage copied = f.tiles->tile(0)->image()->copy();
    const quint32 key = f.tiles->tile(0)->key();
    const auto* command = dynamic_cast<const TileSetCommand*>(f.stack()->command(0));
    QVERIFY(command);
    f.stack()->undo();
    QVERIFY(UndoTest::sameImage(*f.tiles->tile(0)->image(), original));
    f.stack()->redo();
    QVERIFY(UndoTest::sameImage(*f.tiles->tile(0)->image(), copied));
    // The tile editor draws into the tile's image in place: the step's record
    // of the copy keeps what was copied, and its undo leaves the drawing, an
    // edit of its own since.
    f.tiles->tile(0)->image()->setPixel(1, 1, 200);
    f.tiles->notifyImageChanged(0);
    const QImage drawn = f.tiles->tile(0)->image()->copy();
    QVERIFY(UndoTest::sameImage(command->after().contents.value(key).image, copied));
    f.stack()->undo();
    QVERIFY(UndoTest::sameImage(*f.tiles->tile(0)->image(), drawn));
}

// The undo of a copy puts the tile's own pixels back under its key, the
// order of the keys unchanged: a layer drawn in between shows them again,
// in a view's render and in a whole render alike.
void TestTileSetEdit::layerShowsTilesPutBack_data()
{
    QTest::addColumn<bool>("whole");
    QTest::newRow("view's render") << false;
    QTest::newRow("whole render") << true;
}

void TestTileSetEdit::layerShowsTilesPutBack()
{
    QFETCH(bool, whole);
    Fixture f;
    TileMap* layer = f.map->tileMap();
    const auto drawn = [layer, whole] {
        return whole ? layer->render(layer->rect()) : layer->renderArea(layer->rect(), 8, -1);
    };
    const QImage before = drawn();
    f.tiles->copyTile(7, 1);
    const QImage copied = drawn();
    QVERIFY(copied != before);
    f.stack()->undo();
    QCOMPARE(drawn(), before);
    f.stack()->redo();
    QCOMPARE(drawn(), copied);
}

void TestTileSetEdit::deletedMapIsSkipped()
{
    Fixture f;
    const QPointer<Map> other = f.project->createMap(QStringLiteral("o"), f.tiles->id(), QSize(3, 3));
    other->tileMap()->setCell(QPoint(2, 2), other->tileMap()->withTile(TileMap::TileData { false, false, false, 0, true }, 9));
    UndoTest::World before = f.world();
    f.tiles->deleteTile(4);
    QCOMPARE(other->tileMap()->numberAt(2, 2), 8);
    const QUuid deleted = f.map->id();
    QVERIFY(f.project->deleteMap(deleted));
    before.maps.remove(deleted);
    f.stack()->undo();
    QVERIFY(f.world() == before);
    QCOMPARE(other->tileMap()->numberAt(2, 2), 9);
}

void TestTileSetEdit::deletedTileSetUndoesNothing()
{
    Fixture f;
    const QPointer<TileSet> spare = f.project->createTileSet(QStringLiteral("s"), f.palette->id(), 4);
    spare->insertTile(0);
    spare->moveTile(0, 3);
    QUndoStack* stack = f.provider.stacks().value(spare->id());
    QCOMPARE(UndoTest::texts(stack), (QStringList { QStringLiteral("Insert Tile"), QStringLiteral("Move Tile") }));
    // Deleted inside a bracket, too: the capture goes with it.
    emit spare->structureAboutToChange();
    QVERIFY(f.project->deleteTileSet(spare->id()));
    QVERIFY(!spare);
    const UndoTest::World world = f.world();
    stack->undo();
    stack->undo();
    stack->redo();
    stack->redo();
    QVERIFY(f.world() == world);
}

void TestTileSetEdit::editWithoutMapsOrBlocks()
{
    Fixture f;
    const QPointer<TileSet> spare = f.project->createTileSet(QStringLiteral("s"), f.palette->id(), 3);
    const UndoTest::World before = UndoTest::capture(f.project.get(), spare);
    spare->moveTile(0, 2);
    spare->deleteTile(1);
    QUndoStack* stack = f.provider.stacks().value(spare->id());
    QCOMPARE(UndoTest::texts(stack),
             (QStringList { QStringLiteral("Move Tile"), QStringLiteral("Delete Tile") }));
    QVERIFY(dynamic_cast<const TileMoveCommand*>(stack->command(0)));
    const auto* command = dynamic_cast<const TileSetCommand*>(stack->command(1));
    QVERIFY(command);
    // In keys: the three tiles before, the two left, the one deleted kept
    // for the undo.
    QCOMPARE(command->before().order.size(), 3);
    QCOMPARE(command->after().order.size(), 2);
    QCOMPARE(command->after().applied->removed.size(), 1);
    stack->undo();
    stack->undo();
    QVERIFY(UndoTest::capture(f.project.get(), spare) == before);
}

void TestTileSetEdit::itemsMadeAfterRecorder_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("move 5 to 2") << QStringLiteral("Move Tile");
    QTest::newRow("move 2 to 6") << QStringLiteral("Move Tile");
    QTest::newRow("insert 1") << QStringLiteral("Insert Tile");
    QTest::newRow("delete 4") << QStringLiteral("Delete Tile");
}

void TestTileSetEdit::itemsMadeAfterRecorder()
{
    // The recorder sees the structure signals before maps and block lists made
    // later, so its captures must still hold their finished renumbering.
    QFETCH(QString, text);
    Fixture f;
    const QPointer<TileSet> tiles = f.project->createTileSet(QStringLiteral("late"), f.palette->id(), 8);
    for (int i = 0; i < tiles->tileCount(); ++i)
        tiles->tile(i)->setImage(UndoTest::tileImage(i, f.palette->colourTable()));
    const QPointer<Map> map = f.project->createMap(QStringLiteral("late"), tiles->id(), QSize(8, 2));
    for (int x = 0; x < 8; ++x) {
        const TileMap::TileData shown { false, false, false, 0, true };
        map->tileMap()->setCell(QPoint(x, 0), map->tileMap()->withTile(shown, x));
        map->tileMap()->setCell(QPoint(x, 1), map->tileMap()->withTile(shown, 7 - x));
        map->objectMap()->setCell(QPoint(x, 0), map->objectMap()->withTile(shown, x % 3));
    }
    const QPointer<MapObjects> list = f.project->createBlockList(QStringLiteral("late"), tiles->id());
    const QPointer<TileAnimation> block = list->createTileAnimation(QStringLiteral("y"));
    block->setTileSet(tiles);
    block->setSize(QSize(3, 1));
    block->addFrame();
    for (int x = 0; x < 3; ++x)
        block->frame(0)->setCell(0, x, AnimationFrame::Cell { 0, false, false, false, block->keyAt(2 + 2 * x) });
    QCoreApplication::processEvents();

    const UndoTest::World before = UndoTest::capture(f.project.get(), tiles);
    const AnimationFrame::Cells blockCells = block->frame(0)->cells();
    const quint32 deleted = tiles->tile(4)->key();
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    if (row == QStringLiteral("move 5 to 2"))
        tiles->moveTile(5, 2);
    else if (row == QStringLiteral("move 2 to 6"))
        tiles->moveTile(2, 6);
    else if (row == QStringLiteral("insert 1"))
        tiles->insertTile(1);
    else
        tiles->deleteTile(4);
    const UndoTest::World after = UndoTest::capture(f.project.get(), tiles);
    // Map and block cells name their tiles by key: the step writes none.
    QVERIFY(before.maps == after.maps);
    const AnimationFrame::Cells& cellsNow = std::as_const(*block->frame(0)).cells();
    for (int x = 0; x < 3; ++x)
        QCOMPARE(cellsNow.at(0).at(x).key, blockCells.at(0).at(x).key);
    QUndoStack* stack = f.provider.stacks().value(tiles->id());
    QCOMPARE(UndoTest::texts(stack), QStringList { text });
    if (text == QStringLiteral("Move Tile")) {
        QVERIFY(dynamic_cast<const TileMoveCommand*>(stack->command(0)));
    } else {
        const auto* command = dynamic_cast<const TileSetCommand*>(stack->command(0));
        QVERIFY(command);
        // The block's cell of the deleted tile 4 shows the first tile while
        // it is deleted.
        if (text == QStringLiteral("Delete Tile")) {
            QCOMPARE(cellsNow.at(0).at(1).key, deleted);
            QCOMPARE(block->frame(0)->numberAt(0, 1), 0);
        }
    }

    stack->undo();
    QVERIFY(UndoTest::capture(f.project.get(), tiles) == before);
    stack->redo();
    QVERIFY(UndoTest::capture(f.project.get(), tiles) == after);
    stack->undo();
    QVERIFY(UndoTest::capture(f.project.get(), tiles) == before);
}

void TestTileSetEdit::blockBaselineAfterUndo_data()
{
    QTest::addColumn<bool>("redo");
    QTest::addColumn<int>("cell"); // cell (0, 1) of the block after the last apply
    QTest::newRow("undo") << false << 5;
    QTest::newRow("undo, redo") << true << 2;
}

void TestTileSetEdit::blockBaselineAfterUndo()
{
    // After undoing (and redoing) a move the block's baseline holds the
    // applied cells, so the next block edit records only its own change.
    QFETCH(bool, redo);
    QFETCH(int, cell);
    Fixture f;
    f.tiles->moveTile(5, 2);
    f.stack()->undo();
    if (redo)
        f.stack()->redo();
    QCOMPARE(f.block->frame(0)->numberAt(0, 1), cell);
    f.block->setDelay(7);
    QUndoStack* blockStack = f.provider.stacks().value(f.blocks->id());
    QVERIFY(blockStack);
    QCOMPARE(UndoTest::texts(blockStack), QStringList { QStringLiteral("Edit Frames") });
    const auto* edit = dynamic_cast<const SnapshotCommand<TileAnimation::State>*>(blockStack->command(0));
    QVERIFY(edit);
    QCOMPARE(f.tiles->shownNumberOf(edit->before().frames.at(0).cells.at(0).at(1).key), cell);
    QCOMPARE(edit->before().delay, 0);
    blockStack->undo();
    QCOMPARE(f.block->frame(0)->numberAt(0, 1), cell);
    QCOMPARE(f.block->delay(), 0);
}

void TestTileSetEdit::paletteChangeReplayed_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("change");
    QTest::newRow("insert") << QStringLiteral("insert") << true;
    QTest::newRow("delete") << QStringLiteral("delete") << true;
    QTest::newRow("copy") << QStringLiteral("copy") << true;
    QTest::newRow("move") << QStringLiteral("move") << true;
    QTest::newRow("copy, palette unchanged") << QStringLiteral("copy") << false;
    QTest::newRow("move, palette unchanged") << QStringLiteral("move") << false;
}

void TestTileSetEdit::paletteChangeReplayed()
{
    // A palette colour changed after a structure edit (on the palette's own
    // stack) must reach the tiles that undo and redo bring back.
    QFETCH(QString, edit);
    QFETCH(bool, change);
    Fixture f;
    mixColourTables(f);
    const UndoTest::World before = f.world();
    makeEdit(f.tiles, edit);
    const UndoTest::World after = f.world();
    if (change)
        f.palette->setColour(ChangedIndex, QColor(255, 0, 0));
    QCOMPARE(f.palette->colour(ChangedIndex).rgb() != before.tiles.at(0).image.color(ChangedIndex), change);
    // The live tiles lived through the change: what redo must give back.
    const UndoTest::World changedAfter = f.world();

    // The same tiles living through the change without the edit: what undo
    // must give back.
    Fixture reference;
    mixColourTables(reference);
    if (change)
        reference.palette->setColour(ChangedIndex, QColor(255, 0, 0));
    UndoTest::World changedBefore = before;
    changedBefore.tiles = reference.world().tiles;
    changedBefore.palettes = changedAfter.palettes;

    // Unchanged, the blank and imported tables keep their own colours.
    f.stack()->undo();
    QCOMPARE(followsPalette(f.tiles), change);
    QVERIFY(f.world() == changedBefore);
    if (!change)
        QVERIFY(f.world() == before);
    f.stack()->redo();
    QCOMPARE(followsPalette(f.tiles), change);
    QVERIFY(f.world() == changedAfter);
    if (!change)
        QVERIFY(f.world() == after);
    f.stack()->undo();
    QVERIFY(f.world() == changedBefore);
    QCOMPARE(f.stack()->count(), 1);
}

void TestTileSetEdit::paletteGoneOrReplaced_data()
{
    QTest::addColumn<QString>("row");
    QTest::newRow("palette dropped") << QStringLiteral("dropped");
    QTest::newRow("no palette at capture") << QStringLiteral("added");
    QTest::newRow("palette replaced") << QStringLiteral("replaced");
}

void TestTileSetEdit::paletteGoneOrReplaced()
{
    QFETCH(QString, row);
    Fixture f;
    mixColourTables(f);
    const QPointer<Palette> other
        = f.project->createPalette(CreateAction::DefaultPalette, QStringLiteral("o"));
    other->setColour(ChangedIndex, QColor(255, 0, 0));
    if (row == QStringLiteral("added"))
        f.tiles->setPalette(nullptr);
    const UndoTest::World before = f.world();
    f.tiles->copyTile(5, 2);
    if (row == QStringLiteral("dropped")) {
        f.palette->setColour(ChangedIndex, QColor(0, 255, 0));
        f.tiles->setPalette(nullptr);
    } else {
        // The undo brings back the captured tiles; only the new palette's
        // differences from the captured colours are replayed onto them.
        f.tiles->setPalette(other);
    }
    const UndoTest::World beforeUndo = f.world();
    f.stack()->undo();
    UndoTest::World expected = before;
    expected.palettes = f.world().palettes;
    if (row == QStringLiteral("replaced")) {
        Fixture reference;
        mixColourTables(reference);
        reference.palette->setColour(ChangedIndex, QColor(255, 0, 0));
        expected.tiles = reference.world().tiles;
        QVERIFY(followsPalette(f.tiles));
    }
    // Only the tile the copy wrote comes back; the others keep the colours
    // they lived through since.
    UndoTest::World onlyCopied = beforeUndo;
    onlyCopied.tiles[2] = expected.tiles.at(2);
    onlyCopied.palettes = expected.palettes;
    QVERIFY(f.world() == onlyCopied);
}

namespace {

// Resizes the map to `size` and records it as the map editor does, on a
// stack of its own.
void resized(Map* map, const QSize& size, QUndoStack* stack)
{
    const Map::State before = map->state();
    map->resize(size, Qt::AlignTop | Qt::AlignLeft);
    stack->push(new MapEditCommand(QStringLiteral("Resize"), map, before, map->state()));
}

quint32 keyAt(const Fixture& f, const QPoint& cell)
{
    return f.tiles->tile(f.map->tileMap()->numberAt(cell.x(), cell.y()))->key();
}

// Tile 60, shown by the map's last row alone (at 4,7), deleted, then that
// row resized away; returns the tile's key.
quint32 deletedThenResizedAway(Fixture& f, QUndoStack* mapStack)
{
    const quint32 deleted = f.tiles->tile(60)->key();
    f.tiles->deleteTile(60);
    resized(f.map, QSize(8, 7), mapStack);
    return deleted;
}

} // namespace

// A Delete Tile undone while its cell was resized away; the resize undone
// brings the cell back naming its tile, which shows again. A Redo+Undo of
// the delete then changes nothing.
void TestTileSetEdit::cellOutOfReachOfAnUndoStaysThroughAPair()
{
    Fixture f;
    QUndoStack mapStack;
    const QPoint cell(4, 7);
    const quint32 deleted = deletedThenResizedAway(f, &mapStack);
    f.stack()->undo();
    QCOMPARE(f.tiles->tile(60)->key(), deleted);
    mapStack.undo();
    QCOMPARE(keyAt(f, cell), deleted);
    const UndoTest::World before = f.world();

    f.stack()->redo();
    f.stack()->undo();
    QCOMPARE(keyAt(f, cell), deleted);
    QVERIFY(f.world() == before);
}

// A resize undone right after its redo brings back the cells the redo took
// away as they were, not as the resize found them when it was made.
void TestTileSetEdit::resizeUndoneAfterARedoBringsBackWhatTheRedoTookAway()
{
    Fixture f;
    QUndoStack mapStack;
    const QPoint cell(4, 7);
    const quint32 deleted = deletedThenResizedAway(f, &mapStack);
    mapStack.undo();
    QVERIFY(keyAt(f, cell) != deleted);
    f.stack()->undo();
    QCOMPARE(keyAt(f, cell), deleted);
    const UndoTest::World before = f.world();

    mapStack.redo();
    QCOMPARE(f.map->tileMap()->tiles().size(), 7);
    mapStack.undo();
    QCOMPARE(keyAt(f, cell), deleted);
    QVERIFY(f.world() == before);
}

// The block, placed at (3,0), its first frame showing tile 2, removed as
// the map editor removes it after tile 2 was deleted; the delete undone,
// which gives the block its tile back and leaves the map's cells as the
// removal wrote them. The removal's undo draws the block as it is now; an
// Undo+Redo pair of it changes nothing.
void TestTileSetEdit::blockRemovalUndoneAndRedoneAfterItsTileCameBack()
{
    Fixture f;
    QUndoStack mapStack;
    // Palette offset 0, as tile 0 has: once tile 2 is gone, the cell shows
    // what the removal clears it to.
    f.block->frame(0)->setCell(0, 0, AnimationFrame::Cell { 0, false, false, false, f.block->keyAt(2) });
    const QRect area(QPoint(3, 0), f.block->size());
    f.map->placeAnimation(f.block, area.topLeft());
    AnimationProperties::State placement;
    placement.id = f.block->id();
    placement.area = area;
    f.map->addAnimation(placement);
    const quint32 shownByBlock = f.tiles->tile(2)->key();
    f.tiles->deleteTile(2);
    const Map::State before = f.map->state();
    f.map->animatedBlocks()->remove(area);
    f.map->tileMap()->fillRect(area, false);
    mapStack.push(new MapEditCommand(QStringLiteral("Remove Animation"), f.map, before, f.map->state()));
    f.stack()->undo();
    const auto objectKey = [&] {
        return f.tiles->tile(f.map->objectMap()->numberAt(3, 0))->key();
    };
    const quint32 cleared = f.tiles->tile(0)->key();
    QCOMPARE(objectKey(), cleared);
    const UndoTest::World shown = f.world();

    mapStack.undo();
    QCOMPARE(f.map->animatedBlocks()->animations().size(), 1);
    QCOMPARE(objectKey(), shownByBlock);
    mapStack.redo();
    QCOMPARE(objectKey(), cleared);
    QVERIFY(f.world() == shown);
}

QTEST_GUILESS_MAIN(TestTileSetEdit)
#include "tst_tilesetedit.moc"
