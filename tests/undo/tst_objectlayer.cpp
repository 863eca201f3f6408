// A map's object layer shows the first frame of every block placed on it as
// the block is now: the map draws it from its placements and the project's
// blocks, so no block list step writes a map, and a map step's undo takes a
// placement's cells with it, whatever became of the block since.
#include <QUndoStack>
#include <QtTest>

#include "undo/mapeditcommand.h"
#include "undo/support/editrecorderfixture.h"

using namespace EditRecorderTest;

namespace {

// The object layer: each cell's tile, or "." for a hidden one.
QStringList shown(const Map* map)
{
    const TileMap* layer = map->objectMap();
    QStringList rows;
    for (int y = 0; y < layer->height(); ++y) {
        QStringList cells;
        for (int x = 0; x < layer->width(); ++x)
            cells << (layer->tiles().at(y).at(x).visible ? QString::number(layer->numberAt(x, y))
                                                           : QStringLiteral("."));
        rows << cells.join(QLatin1Char(' '));
    }
    return rows;
}

// As the place-block tool places one: the tile layer cleared under it, the
// placement added, one map step.
void placeBlock(Fixture& f, const TileAnimation* block, const QPoint& at)
{
    const Map::State before = f.map->state();
    const QRect area(at, block->size());
    f.map->tileMap()->fillRect(area, true);
    f.map->addAnimation(AnimationProperties::State { block->id(), area, 0, 0, 0 });
    f.provider.undoStackFor(f.map->id())
        ->push(new MapEditCommand(QStringLiteral("Place Animation"), f.map, before, f.map->state()));
}

// Block one as 2x2 cells showing tiles 5, 6 / 7, 8.
void makeSquare(Fixture& f)
{
    f.block1->setSize(QSize(2, 2));
    AnimationFrame* frame = f.block1->frame(0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            frame->setCell(r, c, AnimationFrame::Cell { 0, false, false, false, f.block1->keyAt(5 + 2 * r + c) });
    emit frame->frameChanged(frame->id());
}

} // namespace

class TestObjectLayer : public QObject
{
    Q_OBJECT

private slots:
    void deletingAPlacedBlockEmptiesItsCells();
    void placementUndoneLeavesNoCell_data();
    void placementUndoneLeavesNoCell();
    void frameEditRedrawsPlacementsWithoutAMapStep_data();
    void frameEditRedrawsPlacementsWithoutAMapStep();
};

// The cells a deleted block showed are empty, as once the project is opened
// again; a block placed over it keeps showing.
void TestObjectLayer::deletingAPlacedBlockEmptiesItsCells()
{
    Fixture f;
    makeSquare(f);
    placeBlock(f, f.block1, QPoint(0, 0));
    placeBlock(f, f.block1, QPoint(2, 2));
    placeBlock(f, f.block2, QPoint(1, 1));
    QCOMPARE(shown(f.map), QStringList({ "5 6 . .", "7 2 . .", ". . 5 6", ". . 7 8" }));
    const TileMap::Rows tiles = f.map->tileMap()->tiles();
    const int steps = f.total();

    QVERIFY(f.blocks->removeAnimation(f.block1->id()));
    QCOMPARE(shown(f.map), QStringList({ ". . . .", ". 2 . .", ". . . .", ". . . ." }));
    // The placements stay, and so does everything else of the map.
    QCOMPARE(f.map->animatedBlocks()->animations().size(), 3);
    QVERIFY(f.map->tileMap()->tiles() == tiles);
    QCOMPARE(f.total(), steps);
}

void TestObjectLayer::placementUndoneLeavesNoCell_data()
{
    QTest::addColumn<QString>("since");
    QTest::newRow("nothing") << "nothing";
    QTest::newRow("block deleted") << "delete";
    QTest::newRow("first frame drawn") << "draw";
    QTest::newRow("block made larger") << "grow";
    QTest::newRow("first frame drawn and the drawing undone") << "draw undone";
    QTest::newRow("block made larger, then deleted") << "grow delete";
}

// A placement's undo leaves the object layer as if it was never placed,
// whatever happened to its block meanwhile; its redo shows the block as it
// is then, or nothing for a deleted block.
void TestObjectLayer::placementUndoneLeavesNoCell()
{
    QFETCH(QString, since);
    Fixture f;
    makeSquare(f);
    placeBlock(f, f.block2, QPoint(3, 3));
    const QStringList before = shown(f.map);
    placeBlock(f, f.block1, QPoint(1, 1));
    QCOMPARE(shown(f.map), QStringList({ ". . . .", ". 5 6 .", ". 7 8 .", ". . . 2" }));

    if (since.contains("draw"))
        f.editCell(f.block1, 9);
    if (since.contains("grow"))
        f.block1->setSize(QSize(3, 3));
    if (since.contains("undone"))
        f.stack(BlocksOwner)->undo();
    if (since.contains("delete"))
        QVERIFY(f.blocks->removeAnimation(f.block1->id()));
    const QStringList placed = shown(f.map);

    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    mapStack->undo();
    QVERIFY(f.map->animatedBlocks()->animations().size() == 1);
    QCOMPARE(shown(f.map), before);
    mapStack->redo();
    QCOMPARE(shown(f.map), placed);
    mapStack->undo();
    QCOMPARE(shown(f.map), before);
}

void TestObjectLayer::frameEditRedrawsPlacementsWithoutAMapStep_data()
{
    QTest::addColumn<bool>("recorded");
    QTest::newRow("recorded") << true;
    QTest::newRow("with no recorder") << false;
}

// A block's frame edit, its undo and redo draw every placement of it again
// on every map, and none of them is a map step or changes a map's tiles.
void TestObjectLayer::frameEditRedrawsPlacementsWithoutAMapStep()
{
    QFETCH(bool, recorded);
    Fixture f;
    const QPointer<Map> other = f.project->createMap(QStringLiteral("n"), f.tiles->id(), QSize(2, 2));
    placeBlock(f, f.block1, QPoint(0, 0));
    placeBlock(f, f.block1, QPoint(2, 1));
    other->addAnimation(AnimationProperties::State { f.block1->id(), QRect(1, 1, 1, 1), 0, 0, 0 });
    // Painted under a placement since: the block covers it, and it stays.
    TileMap::TileData painted;
    painted.visible = true;
    f.map->tileMap()->setCell(QPoint(2, 1), f.map->tileMap()->withTile(painted, 3));
    const TileMap::Rows tiles = f.map->tileMap()->tiles();
    const TileMap::Rows otherTiles = other->tileMap()->tiles();
    if (!recorded)
        f.recorder.reset();
    const int steps = f.total();

    f.editCell(f.block1, 9);
    QCOMPARE(shown(f.map), QStringList({ "9 . . .", ". . 9 .", ". . . .", ". . . ." }));
    QCOMPARE(shown(other), QStringList({ ". .", ". 9" }));
    QCOMPARE(f.total(), steps + (recorded ? 1 : 0));
    QCOMPARE(f.provider.undoStackFor(f.map->id())->count(), 2);
    if (recorded) {
        QUndoStack* blocks = f.stack(BlocksOwner);
        blocks->undo();
        QCOMPARE(shown(f.map), QStringList({ "5 . . .", ". . 5 .", ". . . .", ". . . ." }));
        QCOMPARE(shown(other), QStringList({ ". .", ". 5" }));
        QVERIFY(f.map->tileMap()->tiles() == tiles);
        blocks->redo();
        QCOMPARE(shown(f.map), QStringList({ "9 . . .", ". . 9 .", ". . . .", ". . . ." }));
        QCOMPARE(f.provider.undoStackFor(f.map->id())->count(), 2);
    }
    QVERIFY(f.map->tileMap()->tiles() == tiles);
    QVERIFY(other->tileMap()->tiles() == otherTiles);
}

QTEST_MAIN(TestObjectLayer)
#include "tst_objectlayer.moc"
