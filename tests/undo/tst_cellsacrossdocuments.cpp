// Map and block frame cells and tiles that steps of several documents
// change: each undo and redo puts back only what its own step changed, where
// the cells lie now, and an Undo+Redo pair changes nothing. Map and block
// cells name their tiles by key: only their own documents' steps write them.
#include <QUndoStack>

#include <functional>
#include <QtTest>

#include "undo/mapeditcommand.h"
#include "undo/support/editrecorderfixture.h"

using namespace EditRecorderTest;

class TestCellsAcrossDocuments : public QObject
{
    Q_OBJECT

private slots:
    void mapStepPutsBackItsOwnCells();
    void pairOfDeletesAfterAnUndoneEraseKeepsTheCell_data();
    void pairOfDeletesAfterAnUndoneEraseKeepsTheCell();
    void placementUndoneTakesCellsShowingItsFrameThroughAStandIn();
    void undoingEveryMapStepGivesBackTheCellsUnderABlock();
    void tileMovedSinceStaysWhereItWasMoved();
    void deletedTileComesBackWhereItWasMovedSince();
    void blockCellKeepsWhatWasDrawnThroughDeletes_data();
    void blockCellKeepsWhatWasDrawnThroughDeletes();
    void deleteRedoKeepsTheStandInItsLastRedoGave();
    void deletesOfTwoDocumentsLeaveTheDrawnCell();
    void deleteRedoOfATileGoneSinceChangesNoCell();
    void copyUndoneOnADeletedTileComesBackWithIt();
    void deleteOfATileGoneSinceUndoneInOrderBringsItBack();
};

namespace {

// The first block's first frame cell (0,0), which shows tile 5 from the
// start; tiles are named by their number in `keys`, the set's keys when it
// was made.
struct CellAt
{
    Fixture& f;
    QList<quint32> keys = f.tiles->numbering().keys();

    void draw(int tile) const { Fixture::setCell(f.block1, f.tiles->placeOf(keys.at(tile))); }
    // The key the cell names, and the one it shows (the stand-in's while
    // the tile it names is deleted).
    quint32 named() const { return f.block1->frame(0)->cell(0, 0).key; }
    quint32 shown() const { return f.tiles->numbering().keys().value(f.block1->frame(0)->numberAt(0, 0)); }
};

} // namespace

// A map step puts back its own cells, naming their tiles by key, whatever
// the tile set's steps did and undid meanwhile: an Undo+Redo pair of it
// changes nothing.
void TestCellsAcrossDocuments::mapStepPutsBackItsOwnCells()
{
    Fixture f;
    const QPoint at(1, 1);
    TileMap::TileData cell;
    cell.visible = true;
    f.map->tileMap()->setCell(at, f.map->tileMap()->withTile(cell, 3));
    f.tiles->deleteTile(3);
    const TileMap::TileData standIn = f.map->tileMap()->tiles().at(at.y()).at(at.x());
    QVERIFY(f.map->tileMap()->numberAt(at.x(), at.y()) != 3);

    // The cell erased, as a map step.
    const Map::State before = f.map->state();
    TileMap::TileData erased = standIn;
    erased.visible = false;
    f.map->tileMap()->setCell(at, erased);
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    mapStack->push(new MapEditCommand(QStringLiteral("Erase"), f.map, before, f.map->state()));

    QUndoStack* tileStack = f.stack(TileSetOwner);
    mapStack->undo();
    tileStack->undo();
    mapStack->redo();
    tileStack->redo();
    // The erase's redo wrote its own cell, naming the deleted tile, which no
    // step of the tile set touched.
    const TileMap::TileData redone = f.map->tileMap()->tiles().at(at.y()).at(at.x());
    QCOMPARE(redone.key, standIn.key);
    QVERIFY(!redone.visible);

    const TileMap::Rows shown = f.map->tileMap()->tiles();
    mapStack->undo();
    QCOMPARE(f.map->tileMap()->tiles().at(at.y()).at(at.x()), standIn);
    mapStack->redo();
    QCOMPARE(f.map->tileMap()->tiles(), shown);
}

void TestCellsAcrossDocuments::pairOfDeletesAfterAnUndoneEraseKeepsTheCell_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("erased");
    for (int shown = 0; shown <= 5; ++shown) {
        for (int erased = 0; erased <= 3; ++erased)
            QTest::addRow("cell of tile %d, erased to tile %d", shown, erased) << shown << erased;
    }
}

// A map erases an area; other documents delete tile 0, tile 2 and tile 0
// again; the map undoes its erase and the first of them its last delete.
// An Undo+Redo pair of that document's first delete then changes neither
// the map's picture nor the tiles' order, whatever tile the cell showed and
// the erase wrote.
void TestCellsAcrossDocuments::pairOfDeletesAfterAnUndoneEraseKeepsTheCell()
{
    QFETCH(int, shown);
    QFETCH(int, erased);
    Fixture f;
    const QPointer<Map> other = f.project->createMap(QStringLiteral("Map2"), f.tiles->id(), QSize(4, 4));
    QUuid front = f.map->id();
    f.makeRecorder([&f, &front](const QUuid&) { return f.provider.undoStackFor(front); });
    const QPoint at(1, 1);
    TileMap::TileData cell;
    cell.visible = true;
    f.map->tileMap()->setCell(at, f.map->tileMap()->withTile(cell, shown));

    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    const Map::State before = f.map->state();
    const TileMap::TileData eraser = f.map->tileMap()->withTile(TileMap::TileData(), erased);
    f.map->tileMap()->fillArea(QRect(0, 0, 3, 2), eraser);
    mapStack->push(new MapEditCommand(QStringLiteral("Erase"), f.map, before, f.map->state()));
    front = f.blocks->id();
    f.tiles->deleteTile(0);
    front = other->id();
    f.tiles->deleteTile(2);
    front = f.blocks->id();
    f.tiles->deleteTile(0);
    mapStack->undo();
    QUndoStack* blocksStack = f.provider.undoStackFor(f.blocks->id());
    blocksStack->undo();

    const QImage picture = f.map->tileMap()->renderArea(f.map->tileMap()->rect(), 8, -1);
    const QList<quint32> order = f.tiles->numbering().keys();
    blocksStack->undo();
    blocksStack->redo();
    QCOMPARE(f.tiles->numbering().keys(), order);
    QCOMPARE(f.map->tileMap()->renderArea(f.map->tileMap()->rect(), 8, -1), picture);
}

// A block placed, its frame then drawn with another tile (the placement
// drawn again) and that tile deleted: the object cell names the deleted tile
// and shows its stand-in, as the block's frame cell does. The placement's
// undo takes the cell back as one showing the block, though it names
// another tile than the frame.
void TestCellsAcrossDocuments::placementUndoneTakesCellsShowingItsFrameThroughAStandIn()
{
    Fixture f;
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    const QRect area(QPoint(1, 1), f.block1->size());
    const Map::State before = f.map->state();
    f.map->placeAnimation(f.block1, area.topLeft());
    AnimationProperties::State placement;
    placement.id = f.block1->id();
    placement.area = area;
    f.map->addAnimation(placement);
    mapStack->push(new MapEditCommand(QStringLiteral("Place"), f.map, before, f.map->state()));
    f.editCell(f.block1, 7);
    f.tiles->deleteTile(7);
    QCOMPARE(f.map->objectMap()->numberAt(1, 1), f.block1->frame(0)->numberAt(0, 0));

    mapStack->undo();
    QVERIFY(f.map->animatedBlocks()->animations().isEmpty());
    QCOMPARE(f.map->objectMap()->tiles(), before.objects);
}

// A map places a block, which clears the tile layer under it to tile 0;
// another document deletes tile 0; the map removes the block, which hides
// the cells under it; the delete is undone. Undoing the map's two steps
// gives back the cells under the block as they were at the start.
void TestCellsAcrossDocuments::undoingEveryMapStepGivesBackTheCellsUnderABlock()
{
    Fixture f;
    QUuid front = f.map->id();
    f.makeRecorder([&f, &front](const QUuid&) { return f.provider.undoStackFor(front); });
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    const QRect area(QPoint(1, 1), f.block1->size() + QSize(1, 0));
    for (int x = 0; x < 4; ++x) {
        TileMap::TileData cell;
        cell.visible = true;
        f.map->tileMap()->setCell(QPoint(x, 1), f.map->tileMap()->withTile(cell, 3 + x));
    }
    const Map::State start = f.map->state();
    const auto mapEdit = [&](const QString& text, const std::function<void()>& change) {
        const Map::State before = f.map->state();
        change();
        mapStack->push(new MapEditCommand(text, f.map, before, f.map->state()));
    };
    mapEdit(QStringLiteral("Place"), [&] {
        f.map->tileMap()->fillRect(area, true);
        f.map->placeAnimation(f.block1, area.topLeft());
        AnimationProperties::State placement;
        placement.id = f.block1->id();
        placement.area = area;
        f.map->addAnimation(placement);
    });
    front = f.blocks->id();
    f.tiles->deleteTile(0);
    mapEdit(QStringLiteral("Remove"), [&] {
        f.map->animatedBlocks()->remove(area);
        f.map->tileMap()->fillRect(area, false);
    });
    f.provider.undoStackFor(f.blocks->id())->undo();

    mapStack->undo();
    mapStack->undo();
    QVERIFY(f.map->tileMap()->tiles() == start.tiles);
    QVERIFY(f.map->state() == start);
}

// A tile move's undo takes the tile back only from where the move left it:
// moved on since by another document's step, it stays where that put it.
void TestCellsAcrossDocuments::tileMovedSinceStaysWhereItWasMoved()
{
    Fixture f;
    // Each edit's step goes on the stack of the document in front, as in the
    // shell: here the tile set's, then the map's.
    QUuid front = f.tiles->id();
    f.makeRecorder([&f, &front](const QUuid&) { return f.provider.undoStackFor(front); });
    const auto keys = [&f] {
        return f.tiles->numbering().keys();
    };
    const quint32 moved = keys().at(5);

    f.tiles->moveTile(5, 1);
    front = f.map->id();
    f.tiles->moveTile(1, 3);
    const QList<quint32> left = keys();
    QCOMPARE(left.indexOf(moved), 3);

    f.provider.undoStackFor(f.tiles->id())->undo();
    QCOMPARE(keys(), left);
    // Nor does its redo, the second of an Undo+Redo pair, move it.
    f.provider.undoStackFor(f.tiles->id())->redo();
    QCOMPARE(keys(), left);
    // The other document's undo still takes it back to where its move
    // found it.
    f.provider.undoStackFor(f.map->id())->undo();
    QCOMPARE(keys().indexOf(moved), 1);
}

void TestCellsAcrossDocuments::blockCellKeepsWhatWasDrawnThroughDeletes_data()
{
    QTest::addColumn<int>("beforeRedo");
    QTest::addColumn<int>("afterRedo");
    QTest::addColumn<int>("shown");

    // Tile numbers, -1 for none.
    QTest::newRow("drawn as the delete's stand-in") << 7 << 0 << 0;
    QTest::newRow("drawn before the redo only") << 0 << -1 << 0;
    QTest::newRow("drawn on another tile") << 7 << -1 << 7;
}

// A block frame cell names its tile by key: a delete of the tile and its
// undo and redo show the stand-in and the tile again, and never write the
// cell, so a cell drawn on meanwhile names what was drawn, whatever the
// tile set's steps do after.
void TestCellsAcrossDocuments::blockCellKeepsWhatWasDrawnThroughDeletes()
{
    QFETCH(int, beforeRedo);
    QFETCH(int, afterRedo);
    QFETCH(int, shown);

    Fixture f;
    const CellAt cell { f };
    cell.draw(5);
    f.tiles->deleteTile(5);
    QCOMPARE(cell.named(), cell.keys.at(5));
    QCOMPARE(cell.shown(), cell.keys.at(0));
    QUndoStack* tileStack = f.stack(TileSetOwner);
    tileStack->undo();
    QCOMPARE(cell.shown(), cell.keys.at(5));
    cell.draw(beforeRedo);
    tileStack->redo();
    if (afterRedo >= 0)
        cell.draw(afterRedo);
    tileStack->undo();
    QCOMPARE(cell.named(), cell.keys.at(shown));
    QCOMPARE(cell.shown(), cell.keys.at(shown));
    tileStack->redo();
    QCOMPARE(cell.named(), cell.keys.at(shown));
}

// A delete's redo made while the first tile of its own order was gone gives
// the cells another stand-in; the next redo gives them the same one while it
// is there, though the first tile is back, so that the pictures an Undo+Redo
// pair leaves are those it found.
void TestCellsAcrossDocuments::deleteRedoKeepsTheStandInItsLastRedoGave()
{
    Fixture f;
    // The deletes' steps go on the stacks of the documents in front, as in
    // the shell, so that each is undone and redone on its own.
    QUuid front = f.tiles->id();
    f.makeRecorder([&f, &front](const QUuid&) { return f.provider.undoStackFor(front); });
    const QPoint at(1, 2);
    const QList<quint32> keys = f.tiles->numbering().keys();
    const auto shown = [&] {
        return f.tiles->numbering().keys().value(f.map->tileMap()->numberAt(at.x(), at.y()));
    };
    TileMap::TileData cell;
    cell.visible = true;
    f.map->tileMap()->setCell(at, f.map->tileMap()->withTile(cell, 0));
    f.tiles->deleteTile(0);
    QCOMPARE(shown(), keys.at(1));
    QUndoStack* tileStack = f.provider.undoStackFor(f.tiles->id());
    tileStack->undo();
    // Another document's delete of that first tile.
    front = f.map->id();
    f.tiles->deleteTile(1);
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    tileStack->redo();
    QCOMPARE(shown(), keys.at(2));
    tileStack->undo();
    mapStack->undo();
    QCOMPARE(shown(), keys.at(0));

    tileStack->redo();
    QCOMPARE(shown(), keys.at(2));
    tileStack->undo();
    QCOMPARE(shown(), keys.at(0));
}

// Two documents' deletes of one tile, undone and redone in any order, leave
// a block cell drawn on meanwhile naming what was drawn: an Undo+Redo pair
// changes nothing.
void TestCellsAcrossDocuments::deletesOfTwoDocumentsLeaveTheDrawnCell()
{
    Fixture f;
    // The deletes' steps go on the stacks of the documents in front, as in
    // the shell, so that each is undone and redone on its own.
    QUuid front = f.tiles->id();
    f.makeRecorder([&f, &front](const QUuid&) { return f.provider.undoStackFor(front); });
    const CellAt cell { f };
    cell.draw(5);
    f.tiles->deleteTile(5);
    QCOMPARE(cell.shown(), cell.keys.at(0));
    QUndoStack* tileStack = f.provider.undoStackFor(f.tiles->id());
    // Drawn on meanwhile: the undo cannot give the cell its tile back.
    cell.draw(7);
    tileStack->undo();
    front = f.map->id();
    f.tiles->deleteTile(5);
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    tileStack->redo();
    cell.draw(0);
    mapStack->undo();
    tileStack->undo();
    QCOMPARE(cell.named(), cell.keys.at(0));
    QCOMPARE(cell.shown(), cell.keys.at(0));

    tileStack->redo();
    QCOMPARE(cell.shown(), cell.keys.at(0));
    tileStack->undo();
    QCOMPARE(cell.shown(), cell.keys.at(0));
}

// A block cell of a tile deleted again by another document's step after
// the first delete was undone shows that delete's stand-in; the first
// delete's redo, finding the tile gone, and its undo change nothing.
void TestCellsAcrossDocuments::deleteRedoOfATileGoneSinceChangesNoCell()
{
    Fixture f;
    QUuid front = f.tiles->id();
    f.makeRecorder([&f, &front](const QUuid&) { return f.provider.undoStackFor(front); });
    const CellAt cell { f };
    cell.draw(0);
    f.tiles->deleteTile(0);
    QCOMPARE(cell.shown(), cell.keys.at(1));
    QUndoStack* tileStack = f.provider.undoStackFor(f.tiles->id());
    tileStack->undo();
    QCOMPARE(cell.shown(), cell.keys.at(0));
    // Another document's steps: tile 3 to the front, then tile 0 deleted.
    front = f.map->id();
    f.tiles->moveTile(3, 0);
    f.tiles->deleteTile(1);
    QCOMPARE(cell.shown(), cell.keys.at(3));

    tileStack->redo();
    QCOMPARE(cell.named(), cell.keys.at(0));
    QCOMPARE(cell.shown(), cell.keys.at(3));
    tileStack->undo();
    QCOMPARE(cell.shown(), cell.keys.at(3));
}

// A delete's undo brings the tile back into the gap its last redo took it
// from: moved there by another document's step after the delete was made,
// it comes back where that put it, not beside the tile it followed when
// the delete was made, also where tiles came in elsewhere since the redo.
void TestCellsAcrossDocuments::deletedTileComesBackWhereItWasMovedSince()
{
    Fixture f;
    QUuid front = f.tiles->id();
    f.makeRecorder([&f, &front](const QUuid&) { return f.provider.undoStackFor(front); });
    const auto keys = [&f] { return f.tiles->numbering().keys(); };
    const quint32 deleted = keys().at(5);
    f.tiles->deleteTile(5);
    QUndoStack* tileStack = f.provider.undoStackFor(f.tiles->id());
    tileStack->undo();
    front = f.map->id();
    f.tiles->moveTile(5, 0);
    const QList<quint32> moved = keys();

    tileStack->redo();
    QCOMPARE(keys().indexOf(deleted), -1);
    // Another tile added at the end meanwhile: the undo is no longer the
    // second of a pair, and merges with it.
    f.tiles->insertTile(f.tiles->tileCount());
    tileStack->undo();
    QCOMPARE(keys().mid(0, moved.size()), moved);
    QCOMPARE(keys().size(), moved.size() + 1);
}

// A Copy Tile undone while another document's step has deleted the tile it
// drew over takes its picture back there, hidden: the tile comes back with
// the delete's undo as it was before the copy.
void TestCellsAcrossDocuments::copyUndoneOnADeletedTileComesBackWithIt()
{
    Fixture f;
    QUuid front = f.tiles->id();
    f.makeRecorder([&f, &front](const QUuid&) { return f.provider.undoStackFor(front); });
    const quint32 key = f.tiles->tile(2)->key();
    const QImage first = f.tiles->tile(2)->image()->copy();
    f.tiles->copyTile(4, 2);
    QVERIFY(!EditRecorder::samePixels(*f.tiles->tile(2)->image(), first));
    front = f.map->id();
    f.tiles->deleteTile(2);

    f.provider.undoStackFor(f.tiles->id())->undo();
    f.provider.undoStackFor(f.map->id())->undo();
    QCOMPARE(f.tiles->placeOf(key), 2);
    QVERIFY(EditRecorder::samePixels(*f.tiles->tile(2)->image(), first));
}

// Two documents delete one tile, both deletes undone, then redone in the
// order they were made with a tile inserted before the first redo: the
// second redo finds the tile gone already. Undoing every step newest first
// still gives back the first order, so the second delete's undo, finding
// the order just as that delete leaves it, brings the tile back, although
// the other delete's redo took it.
void TestCellsAcrossDocuments::deleteOfATileGoneSinceUndoneInOrderBringsItBack()
{
    Fixture f;
    QUuid front = f.map->id();
    f.makeRecorder([&f, &front](const QUuid&) { return f.provider.undoStackFor(front); });
    const auto keys = [&f] { return f.tiles->numbering().keys(); };
    const QList<quint32> first = keys();
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    QUndoStack* tileStack = f.provider.undoStackFor(f.tiles->id());
    f.tiles->deleteTile(3);
    mapStack->undo();
    front = f.tiles->id();
    f.tiles->deleteTile(3);
    tileStack->undo();
    QCOMPARE(keys(), first);

    // A third tab in front.
    front = QUuid::createUuid();
    QUndoStack* otherStack = f.provider.undoStackFor(front);
    f.tiles->insertTile(1);
    const QList<quint32> inserted = keys();
    mapStack->redo();
    tileStack->redo();
    QCOMPARE(keys().indexOf(first.at(3)), -1);

    // Newest first by when each step was made: the insert, the second
    // delete, the first delete.
    otherStack->undo();
    tileStack->undo();
    QCOMPARE(keys(), first);
    mapStack->undo();
    QCOMPARE(keys(), first);
    mapStack->redo();
    tileStack->redo();
    otherStack->redo();
    QCOMPARE(keys().indexOf(first.at(3)), -1);
    QCOMPARE(keys().size(), inserted.size() - 1);
}

QTEST_GUILESS_MAIN(TestCellsAcrossDocuments)

#include "tst_cellsacrossdocuments.moc"
