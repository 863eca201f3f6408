#include "mapeditor/gridpainter.h"
#include "mapeditor/support/mapfixture.h"
#include "model/animationframe.h"
#include "model/tileanimation.h"
#include "model/tileset.h"

#include <QtTest>

class TestGridPainter : public QObject
{
    Q_OBJECT

private slots:
    void blockPreviewOfTilesPastTheSet_data();
    void blockPreviewOfTilesPastTheSet();
};

void TestGridPainter::blockPreviewOfTilesPastTheSet_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("one past the last tile") << 16;
    QTest::newRow("far past") << 100000;
    QTest::newRow("negative") << -1;
}

// A block cell may name a tile the set does not have (a file keeps what it
// holds): the map's preview of the block leaves that cell empty and draws
// the others.
void TestGridPainter::blockPreviewOfTilesPastTheSet()
{
    QFETCH(int, index);
    MapTest::Fixture f;
    const QPointer<TileAnimation> block = f.makeBlock(QSize(2, 1));
    const AnimationFrame::Cell kept = block->frame(0)->cell(0, 1);
    AnimationFrame::Cell cell = block->frame(0)->cell(0, 0);
    cell.key = block->keyAt(index);
    QVERIFY(block->frame(0)->writeCell(0, 0, cell));

    const QImage preview = MapEditor::blockFirstFrame(block);

    QCOMPARE(block->frame(0)->numberAt(0, 0), index);
    QCOMPARE(preview.size(), QSize(16, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            QCOMPARE(qAlpha(preview.pixel(x, y)), 0);
    const QImage tile
        = f.tiles
              ->tileImage(block->frame(0)->numberAt(0, 1), kept.rotate, kept.flip, kept.mirror, kept.offset)
              .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(preview.copy(8, 0, 8, 8), tile);
}

QTEST_MAIN(TestGridPainter)
#include "tst_gridpainter.moc"
