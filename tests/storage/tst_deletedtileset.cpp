// A tile set deleted under its block lists: the lists keep the numbers their
// cells showed, as the project file holds them, without a cell written.

#include <QJsonArray>
#include <QtTest>

#include "model/animationframe.h"
#include "model/mapobjects.h"
#include "model/numbering.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tileset.h"
#include "storage/projectfile.h"

namespace {

// The "index" of every cell of the block's first frame, as saved.
QList<int> savedNumbers(const MapObjects* blocks)
{
    QList<int> numbers;
    const QJsonArray animations = ProjectFile::blocksToJson(blocks).value("animations").toArray();
    const QJsonArray frames = animations.first().toObject().value("frames").toArray();
    for (const QJsonValue& cell : frames.first().toObject().value("tileData").toArray())
        numbers << cell.toObject().value("index").toInt();
    return numbers;
}

} // namespace

class TestDeletedTileSet : public QObject
{
    Q_OBJECT

private slots:
    void blockListsKeepTheirNumbers();
};

void TestDeletedTileSet::blockListsKeepTheirNumbers()
{
    Project project;
    const QPointer<TileSet> tiles = project.createTileSet("T", QUuid(), 8);
    const QPointer<MapObjects> blocks = project.createBlockList("B", tiles->id());
    const QPointer<TileAnimation> block = blocks->createTileAnimation("Block");
    block->setTileSet(tiles);
    block->setSize(QSize(4, 1));
    AnimationFrame* frame = block->frameCount() > 0 ? block->frame(0) : block->appendFrame();
    QVERIFY(frame);
    // Tile 5, tile 7 (moved to 2 below), tile 3 (deleted below: its cells
    // show its stand-in), and a number the set has no tile for.
    const QList<int> written { 5, 7, 3, 700 };
    for (int column = 0; column < written.size(); ++column) {
        AnimationFrame::Cell cell;
        cell.key = block->keyAt(written.at(column));
        frame->writeCell(0, column, cell);
    }
    tiles->moveTile(7, 2);
    const quint32 three = tiles->tile(4)->key();
    tiles->deleteTile(4);
    QVERIFY(tiles->standInOf(three) != 0);
    const QList<int> shown = savedNumbers(blocks);
    QCOMPARE(shown.at(3), 700);
    QCOMPARE(shown.at(1), 2);
    const QList<AnimationFrame::Cells> before { frame->cells() };

    QVERIFY(project.deleteTileSet(tiles->id()));
    QVERIFY(!tiles);
    QCOMPARE(savedNumbers(blocks), shown);
    for (int column = 0; column < shown.size(); ++column)
        QCOMPARE(frame->numberAt(0, column), shown.at(column));
    // No cell was written for it.
    QCOMPARE(frame->cells(), before.first());
}

QTEST_GUILESS_MAIN(TestDeletedTileSet)
#include "tst_deletedtileset.moc"
