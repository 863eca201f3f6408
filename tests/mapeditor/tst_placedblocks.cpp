// A placed block's frames changed by the block list's steps while the map
// editor holds an edit open: the map draws the block again, and the open
// edit goes on over the map's own cells as they are. A placed block deleted
// while the map is on screen: its place shows the map's own cells.
#include <QUndoStack>
#include <QtTest>

#include "common/hangdeadline.h"
#include "common/shownpicture.h"
#include "mapeditor/support/mapfixture.h"
#include "model/mapobjects.h"
#include "model/tileanimation.h"
#include "undo/editrecorder.h"

class TestPlacedBlocks : public QObject
{
    Q_OBJECT

private slots:
    void blockStepsLeaveAnOpenEditAlone();
    void deletedBlockLeavesTheMapShowingItsOwnCells();
};

// The undo and redo of a block's frame edit while a press holds a map edit
// open change no tile layer cell, and the edit records what it painted.
void TestPlacedBlocks::blockStepsLeaveAnOpenEditAlone()
{
    MapTest::Fixture f;
    const QPointer<TileAnimation> block = f.makeBlock(QSize(2, 2));
    f.map->addAnimation(
        AnimationProperties::State { block->id(), QRect(QPoint(1, 1), block->size()), 0, 0, 0 });
    QUndoStack blockStack;
    EditRecorder recorder(f.project.get(), [&blockStack](const QUuid&) { return &blockStack; });
    AnimationFrame::Cell cell;
    cell.offset = 2;
    cell.key = block->keyAt(9);
    block->frame(0)->writeCell(0, 0, cell);
    QCOMPARE(blockStack.count(), 1);
    QCOMPARE(f.objects()->numberAt(1, 1), 9);

    f.grid->beginEdit();
    TileMap::TileData painted;
    painted.visible = true;
    QVERIFY(f.layer()->setCell(QPoint(6, 5), f.layer()->withTile(painted, 7)));
    const TileMap::Rows tiles = f.layer()->tiles();
    blockStack.undo();
    QCOMPARE(f.objects()->numberAt(1, 1), 1);
    QVERIFY(f.layer()->tiles() == tiles);
    blockStack.redo();
    QCOMPARE(f.objects()->numberAt(1, 1), 9);
    QVERIFY(f.layer()->tiles() == tiles);
    f.grid->endEdit(QStringLiteral("Paint"));

    QCOMPARE(MapTest::texts(f.stack), QStringList { QStringLiteral("Paint") });
    f.stack.undo();
    QCOMPARE(f.layer()->tiles().at(5).at(6), MapTest::fixtureCell(6, 5, f.tiles));
    QCOMPARE(f.objects()->numberAt(1, 1), 9);
}

// The grid on screen shows the block where it is placed, and once the block
// is deleted from its list, the map's own cells there again, as before the
// block was placed: the placement stays and draws nothing.
void TestPlacedBlocks::deletedBlockLeavesTheMapShowingItsOwnCells()
{
    MapTest::Fixture f(QSize(10, 8), 16, QSize(640, 480), true);
    QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
    const QRect place(f.centre(QPoint(1, 1)), f.centre(QPoint(2, 2)));
    const QImage mapOnly
        = ShownPicture::awaited(f.grid.get(), place, ShownPicture::painted(f.grid.get(), place));
    QCOMPARE(mapOnly, ShownPicture::painted(f.grid.get(), place));

    const QPointer<TileAnimation> block = f.makeBlock(QSize(2, 2));
    f.map->addAnimation(
        AnimationProperties::State { block->id(), QRect(QPoint(1, 1), block->size()), 0, 0, 0 });
    // The place-block tool repaints the grid after placing; here it is asked.
    f.grid->update();
    QTRY_VERIFY_WITH_TIMEOUT(ShownPicture::of(f.grid.get(), place) != mapOnly, HangDeadline::Milliseconds);

    QVERIFY(f.blocks->removeAnimation(block->id()));
    QCOMPARE(ShownPicture::awaited(f.grid.get(), place, mapOnly), mapOnly);
    QCOMPARE(f.map->animatedBlocks()->animations().size(), 1);
    for (int y = 1; y <= 2; ++y) {
        for (int x = 1; x <= 2; ++x)
            QVERIFY(!f.objects()->tiles().at(y).at(x).visible);
    }
}

QTEST_MAIN(TestPlacedBlocks)
#include "tst_placedblocks.moc"
