// Map cells that steps of several documents change: each undo and redo puts
// back only what its own step changed, where the cells lie now, and an
// Undo+Redo pair changes nothing.
#include <QUndoStack>
#include <QtTest>

#include "undo/mapeditcommand.h"
#include "undo/support/editrecorderfixture.h"

using namespace EditRecorderTest;

class TestCellsAcrossDocuments : public QObject
{
    Q_OBJECT

private slots:
    void mapPairKeepsACellFoundAsItLeavesIt();
    void tileMovedSinceStaysWhereItWasMoved();
    void owedTileComesBackWithItsCell_data();
    void owedTileComesBackWithItsCell();
    void deleteUndoGivesBackACellItsRedoCouldNotReach_data();
    void deleteUndoGivesBackACellItsRedoCouldNotReach();
    void deleteRedoGivesItsOwnFirstTileOnceBack();
    void deleteRedoTakesBackWhatItsUndoGaveACell_data();
    void deleteRedoTakesBackWhatItsUndoGaveACell();
    void deleteRedoTakesBackATileGoneSinceItsUndo_data();
    void deleteRedoTakesBackATileGoneSinceItsUndo();
};

namespace {

// One cell of the fixture's map, or of its first block's first frame; tiles
// are named by their number in `keys`, the set's keys when it was made.
struct CellAt
{
    Fixture& f;
    bool inBlock;
    QList<quint32> keys = f.tiles->numbering().keys();
    // The block's frame cell (0,0) shows tile 5 from the start.
    QPoint at = inBlock ? QPoint(0, 0) : QPoint(2, 1);

    void draw(int tile) const
    {
        const int number = f.tiles->numberOf(keys.at(tile));
        if (inBlock) {
            Fixture::setCell(f.block1, number);
            return;
        }
        TileMap::TileData cell;
        cell.index = number;
        cell.visible = true;
        f.map->tileMap()->setCell(at, cell);
    }
    // The key the cell shows.
    quint32 shown() const
    {
        const int number = inBlock ? f.block1->frame(0)->cell(at.y(), at.x()).index
                                   : f.map->tileMap()->tiles().at(at.y()).at(at.x()).index;
        return f.tiles->numbering().keys().value(number);
    }
};

void addCellPlaces()
{
    QTest::addColumn<bool>("inBlock");
    QTest::newRow("map") << false;
    QTest::newRow("block frame") << true;
}

} // namespace

// An undo that finds a cell already as it leaves it, given that since by
// another document's step, takes nothing there: so its redo, the second of
// an Undo+Redo pair, takes nothing back there either.
void TestCellsAcrossDocuments::mapPairKeepsACellFoundAsItLeavesIt()
{
    Fixture f;
    const QPoint at(1, 1);
    TileMap::TileData cell;
    cell.index = 3;
    cell.visible = true;
    f.map->tileMap()->setCell(at, cell);
    f.tiles->deleteTile(3);
    const TileMap::TileData standIn = f.map->tileMap()->tiles().at(at.y()).at(at.x());
    QVERIFY(standIn.index != 3);

    // The cell erased, as a map step.
    const Map::State before = f.map->stepState();
    TileMap::TileData erased = standIn;
    erased.visible = false;
    f.map->tileMap()->setCell(at, erased);
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    mapStack->push(new MapEditCommand(QStringLiteral("Erase"), f.map, before, f.map->stepState()));

    QUndoStack* tileStack = f.stack(TileSetOwner);
    mapStack->undo();
    tileStack->undo();
    mapStack->redo();
    tileStack->redo();
    // The delete again gave the cell the stand-in, the erase's own undo value.
    QCOMPARE(f.map->tileMap()->tiles().at(at.y()).at(at.x()), standIn);

    const TileMap::Rows shown = f.map->tileMap()->tiles();
    mapStack->undo();
    QCOMPARE(f.map->tileMap()->tiles(), shown);
    mapStack->redo();
    QCOMPARE(f.map->tileMap()->tiles(), shown);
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

void TestCellsAcrossDocuments::owedTileComesBackWithItsCell_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("alignment");

    QTest::newRow("its column cut away on the left") << QPoint(0, 1) << QSize(3, 4) << int(Qt::AlignRight);
    QTest::newRow("its row cut away on top") << QPoint(2, 0) << QSize(4, 3) << int(Qt::AlignBottom);
    QTest::newRow("its column cut away on the right") << QPoint(3, 1) << QSize(3, 4) << int(Qt::AlignLeft);
}

// A cell a delete's undo could not give its tile back, changed since, is
// owed the tile; a resize that takes the cell away and its undo, which
// brings it back, keep that: the undo of the change there gives the tile.
void TestCellsAcrossDocuments::owedTileComesBackWithItsCell()
{
    QFETCH(QPoint, at);
    QFETCH(QSize, size);
    QFETCH(int, alignment);

    Fixture f;
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    const auto mapEdit = [&](const QString& text, const std::function<void()>& change) {
        const Map::State before = f.map->stepState();
        change();
        mapStack->push(new MapEditCommand(text, f.map, before, f.map->stepState()));
    };
    TileMap::TileData cell;
    cell.index = 3;
    cell.visible = true;
    f.map->tileMap()->setCell(at, cell);
    const quint32 owed = f.tiles->numbering().keys().at(3);
    f.tiles->deleteTile(3);
    mapEdit(QStringLiteral("Erase"), [&] {
        TileMap::TileData erased = f.map->tileMap()->tiles().at(at.y()).at(at.x());
        erased.visible = false;
        f.map->tileMap()->setCell(at, erased);
    });
    f.stack(TileSetOwner)->undo();
    QVERIFY(!f.map->tileMap()->tiles().at(at.y()).at(at.x()).visible);
    mapEdit(QStringLiteral("Resize"), [&] { f.map->resize(size, Qt::Alignment(alignment)); });

    mapStack->undo();
    mapStack->undo();
    const TileMap::TileData shown = f.map->tileMap()->tiles().at(at.y()).at(at.x());
    QVERIFY(shown.visible);
    QCOMPARE(f.tiles->numbering().keys().value(shown.index), owed);
}

void TestCellsAcrossDocuments::deleteUndoGivesBackACellItsRedoCouldNotReach_data()
{
    QTest::addColumn<bool>("inBlock");
    QTest::addColumn<int>("beforeRedo");
    QTest::addColumn<int>("afterRedo");
    QTest::addColumn<int>("shown");

    // Tile numbers, -1 for none; the delete gives the cell tile 0.
    for (const bool inBlock : { false, true }) {
        const char* where = inBlock ? "block frame" : "map";
        QTest::addRow("%s: showing again what the delete left", where) << inBlock << 7 << 0 << 5;
        QTest::addRow("%s: still as the redo found and left it", where) << inBlock << 0 << -1 << 0;
        QTest::addRow("%s: changed since the delete", where) << inBlock << 7 << -1 << 7;
    }
}

// A cell the delete gave another tile when made, that its redo could not
// reach (drawn on then), is the delete's own again once it shows what the
// delete left there: its undo gives the tile back, unless the cell is still
// as the redo left it, where the undo has nothing to take back. Map cells
// and block frame cells alike.
void TestCellsAcrossDocuments::deleteUndoGivesBackACellItsRedoCouldNotReach()
{
    QFETCH(bool, inBlock);
    QFETCH(int, beforeRedo);
    QFETCH(int, afterRedo);
    QFETCH(int, shown);

    Fixture f;
    const CellAt cell { f, inBlock };
    cell.draw(5);
    f.tiles->deleteTile(5);
    QUndoStack* tileStack = f.stack(TileSetOwner);
    tileStack->undo();
    cell.draw(beforeRedo);
    tileStack->redo();
    if (afterRedo >= 0)
        cell.draw(afterRedo);
    tileStack->undo();
    QCOMPARE(cell.shown(), cell.keys.at(shown));
}

// A delete's redo made while the first tile of its own order was gone gives
// the cells another; that tile back, the next redo gives them it, as the
// delete did.
void TestCellsAcrossDocuments::deleteRedoGivesItsOwnFirstTileOnceBack()
{
    Fixture f;
    // The deletes' steps go on the stacks of the documents in front, as in
    // the shell, so that each is undone and redone on its own.
    QUuid front = f.tiles->id();
    f.makeRecorder([&f, &front](const QUuid&) { return f.provider.undoStackFor(front); });
    const QPoint at(1, 2);
    const QList<quint32> keys = f.tiles->numbering().keys();
    const auto shown = [&] {
        return f.tiles->numbering().keys().value(f.map->tileMap()->tiles().at(at.y()).at(at.x()).index);
    };
    TileMap::TileData cell;
    cell.index = 0;
    cell.visible = true;
    f.map->tileMap()->setCell(at, cell);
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
    QCOMPARE(shown(), keys.at(1));
    tileStack->undo();
    QCOMPARE(shown(), keys.at(0));
}

void TestCellsAcrossDocuments::deleteRedoTakesBackWhatItsUndoGaveACell_data()
{
    addCellPlaces();
}

// A delete's undo that gives a cell its tile back, the tile already back
// through another document's step, leaves the tile in the set; its redo
// then finds the tile there to stay, and still takes back what the undo
// gave the cell: an Undo+Redo pair changes nothing.
void TestCellsAcrossDocuments::deleteRedoTakesBackWhatItsUndoGaveACell()
{
    QFETCH(bool, inBlock);
    Fixture f;
    // The deletes' steps go on the stacks of the documents in front, as in
    // the shell, so that each is undone and redone on its own.
    QUuid front = f.tiles->id();
    f.makeRecorder([&f, &front](const QUuid&) { return f.provider.undoStackFor(front); });
    const CellAt cell { f, inBlock };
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
    // Showing the delete's stand-in again when the other delete is undone.
    cell.draw(0);
    mapStack->undo();
    tileStack->undo();
    QCOMPARE(cell.shown(), cell.keys.at(5));

    tileStack->redo();
    QCOMPARE(cell.shown(), cell.keys.at(0));
    tileStack->undo();
    QCOMPARE(cell.shown(), cell.keys.at(5));
}

void TestCellsAcrossDocuments::deleteRedoTakesBackATileGoneSinceItsUndo_data()
{
    addCellPlaces();
}

// A cell a delete's undo gave its tile back, that tile deleted again since
// by another document's step, reads as given back through that delete's
// stand-in: the redo gives it its own stand-in again, and the undo after it
// the other delete's.
void TestCellsAcrossDocuments::deleteRedoTakesBackATileGoneSinceItsUndo()
{
    QFETCH(bool, inBlock);
    Fixture f;
    QUuid front = f.tiles->id();
    f.makeRecorder([&f, &front](const QUuid&) { return f.provider.undoStackFor(front); });
    const CellAt cell { f, inBlock };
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
    QCOMPARE(cell.shown(), cell.keys.at(1));
    tileStack->undo();
    QCOMPARE(cell.shown(), cell.keys.at(3));
}

QTEST_GUILESS_MAIN(TestCellsAcrossDocuments)

#include "tst_cellsacrossdocuments.moc"
