#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include "mapeditor/mapanimator.h"
#include "model/animatedblocks.h"
#include "model/animationframe.h"
#include "model/mapobjects.h"
#include "model/tileanimation.h"
#include "model/tileset.h"
#include "support/mapfixture.h"

using MapEditor::MapAnimator;
using MapTest::Fixture;

namespace {

// A block whose frame f shows, at cell (x, y), tile (1 + x + 2y + 4f + 8b)
// mod 16 with palette offset b + 1 and mirrored in odd frames, so that
// every frame of every block differs.
QPointer<TileAnimation> makeBlock(Fixture& f, int b, int frames, int delay, QSize size = QSize(2, 2))
{
    QPointer<TileAnimation> block = f.blocks->createTileAnimation(QStringLiteral("block %1").arg(b));
    block->setTileSet(f.tiles);
    block->clearFrames();
    block->setSize(size);
    block->setDelay(delay);
    for (int i = 0; i < frames; ++i) {
        AnimationFrame* frame = block->addFrame();
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                AnimationFrame::Cell cell;
                cell.key = block->keyAt((1 + x + 2 * y + 4 * i + 8 * b) % 16);
                cell.offset = b + 1;
                cell.mirror = (i & 1) != 0;
                frame->setCell(y, x, cell);
            }
        }
    }
    return block;
}

void place(Fixture& f, const TileAnimation* block, const QRect& area)
{
    AnimationProperties::State placement;
    placement.id = block->id();
    placement.area = area;
    f.map->addAnimation(placement);
}

// Every object-layer cell back to the blank (hidden) cell, so that what a
// tick writes shows.
void blankObjects(Fixture& f)
{
    const QSize size = f.objects()->size();
    f.objects()->setTiles(TileMap::Rows(size.height(), QList<TileMap::TileData>(size.width())));
}

bool frameAt(const Fixture& f, const TileAnimation* block, int index, const QPoint& topLeft)
{
    const AnimationFrame::Cells& cells = block->frame(index)->cells();
    for (int y = 0; y < cells.size(); ++y) {
        for (int x = 0; x < cells.at(y).size(); ++x) {
            const AnimationFrame::Cell& c = cells.at(y).at(x);
            const TileMap::TileData expected { c.rotate, c.flip, c.mirror, c.offset, true, c.key };
            const QPoint at = topLeft + QPoint(x, y);
            if (f.objects()->rect().contains(at) && f.objects()->tiles().at(at.y()).at(at.x()) != expected)
                return false;
        }
    }
    return true;
}

// What the object layer shows at an area: "b.f" for frame f of block b,
// "-" for the blank cell, "?" for anything else.
QString shownAt(const Fixture& f, const QList<QPointer<TileAnimation>>& blocks, const QRect& area)
{
    const TileMap::TileData& corner = f.objects()->tiles().at(area.top()).at(area.left());
    // A blank cell of the layer names tile 0 by key.
    if (corner == f.objects()->withTile(TileMap::TileData(), 0))
        return QStringLiteral("-");
    for (int b = 0; b < blocks.size(); ++b) {
        for (int i = 0; i < blocks.at(b)->frameCount(); ++i) {
            if (frameAt(f, blocks.at(b), i, area.topLeft()))
                return QStringLiteral("%1.%2").arg(b).arg(i);
        }
    }
    return QStringLiteral("?");
}

} // namespace

class TestMapAnimator : public QObject
{
    Q_OBJECT

private slots:
    void startsStopped();
    void ticks_data();
    void ticks();
    void noMapNoCount();
    void goneBlockSkipped();
    void placementChangesFollowed();
    void frameClippedToObjectLayer();
    void idleTickWritesNoCell();
    void twoAnimatorsShareABlock();
};

void TestMapAnimator::startsStopped()
{
    MapAnimator animator;
    QCOMPARE(animator.timer().interval(), 20);
    QVERIFY(!animator.timer().isActive());
    QCOMPARE(animator.ticks(), qint64(0));
    QVERIFY(!animator.map());
}

void TestMapAnimator::ticks_data()
{
    // blocks: {frames, delay, width, height} each; placement i puts block
    // blockOf[i] at areas[i]; shown: per tick, what each area shows after
    // it (sorted, as the order areas are handled in is open); spy: whether
    // framesAdvanced came, per tick.
    QTest::addColumn<QList<QList<int>>>("blocks");
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QList<int>>("blockOf");
    QTest::addColumn<int>("sprites");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("spy");

    const QRect a(1, 1, 2, 2);
    const QRect b(5, 3, 2, 2);
    QTest::newRow("4 frames, delay 3")
        << QList<QList<int>> { { 4, 3, 2, 2 } } << QList<QRect> { a } << QList<int> { 0 } << 0
        << QStringList { "0.0", "-", "-", "0.1", "-", "-", "0.2", "-", "-", "0.3", "-", "-", "0.0" }
        << "1001001001001";
    QTest::newRow("delay 0 only shows at tick 0")
        << QList<QList<int>> { { 4, 0, 2, 2 } } << QList<QRect> { a } << QList<int> { 0 } << 0
        << QStringList { "0.0", "-", "-", "-" } << "1000";
    QTest::newRow("delay 1 wraps") << QList<QList<int>> { { 3, 1, 2, 2 } } << QList<QRect> { a }
                                   << QList<int> { 0 } << 0
                                   << QStringList { "0.0", "0.1", "0.2", "0.0", "0.1" } << "11111";
    QTest::newRow("one block at two areas")
        << QList<QList<int>> { { 4, 2, 2, 2 } } << QList<QRect> { a, b } << QList<int> { 0, 0 } << 0
        << QStringList { "0.0 0.0", "- 0.0", "0.1 0.1", "- 0.1", "0.2 0.2" } << "11111";
    QTest::newRow("equal areas: the later placement")
        << QList<QList<int>> { { 4, 1, 2, 2 }, { 4, 1, 2, 2 } } << QList<QRect> { a, a }
        << QList<int> { 0, 1 } << 0 << QStringList { "1.0", "1.1", "1.2" } << "111";
    QTest::newRow("sprites only") << QList<QList<int>> {} << QList<QRect> {} << QList<int> {} << 2
                                  << QStringList { "", "", "" } << "111";
    QTest::newRow("delay 0 with sprites")
        << QList<QList<int>> { { 2, 0, 2, 2 } } << QList<QRect> { a } << QList<int> { 0 } << 1
        << QStringList { "0.0", "-", "-" } << "111";
    QTest::newRow("block without frames skipped")
        << QList<QList<int>> { { 0, 1, 2, 2 } } << QList<QRect> { a } << QList<int> { 0 } << 0
        << QStringList { "-", "-", "-" } << "000";
    QTest::newRow("block without cells skipped") << QList<QList<int>> { { 2, 1, 0, 0 } } << QList<QRect> { a }
                                                 << QList<int> { 0 } << 0 << QStringList { "-", "-" } << "00";
    QTest::newRow("frameless block beside a usable one")
        << QList<QList<int>> { { 0, 1, 2, 2 }, { 2, 1, 2, 2 } } << QList<QRect> { a, b }
        << QList<int> { 0, 1 } << 0 << QStringList { "- 1.0", "- 1.1", "- 1.0" } << "111";
}

void TestMapAnimator::ticks()
{
    QFETCH(QList<QList<int>>, blocks);
    QFETCH(QList<QRect>, areas);
    QFETCH(QList<int>, blockOf);
    QFETCH(int, sprites);
    QFETCH(QStringList, shown);
    QFETCH(QString, spy);

    Fixture f;
    QList<QPointer<TileAnimation>> made;
    for (const QList<int>& shape : blocks)
        made.append(makeBlock(f, int(made.size()), shape[0], shape[1], QSize(shape[2], shape[3])));
    for (int i = 0; i < areas.size(); ++i)
        place(f, made.at(blockOf.at(i)), areas.at(i));
    for (int i = 0; i < sprites; ++i)
        f.addSprite(8 * i, 0);

    MapAnimator animator;
    animator.setMap(f.map);
    QSignalSpy advanced(&animator, &MapAnimator::framesAdvanced);
    QList<QRect> distinct;
    for (const QRect& area : areas) {
        if (!distinct.contains(area))
            distinct.append(area);
    }
    for (int t = 0; t < shown.size(); ++t) {
        blankObjects(f);
        advanced.clear();
        animator.tick();
        QStringList seen;
        for (const QRect& area : distinct)
            seen.append(shownAt(f, made, area));
        seen.sort();
        QCOMPARE(seen.join(' '), shown.at(t));
        QCOMPARE(advanced.count(), spy.at(t) == '1' ? 1 : 0);
        QCOMPARE(animator.ticks(), qint64(t + 1));
    }
    // The tile layer is never touched.
    for (int y = 0; y < f.layer()->height(); ++y)
        for (int x = 0; x < f.layer()->width(); ++x)
            QCOMPARE(f.layer()->tiles().at(y).at(x), MapTest::fixtureCell(x, y, f.tiles));
}

void TestMapAnimator::noMapNoCount()
{
    MapAnimator animator;
    QSignalSpy advanced(&animator, &MapAnimator::framesAdvanced);
    animator.tick();
    QCOMPARE(animator.ticks(), qint64(0));

    // A map that goes away while the animator holds it counts as none.
    auto f = std::make_unique<Fixture>();
    f->addSprite(0, 0);
    animator.setMap(f->map);
    animator.tick();
    QCOMPARE(animator.ticks(), qint64(1));
    QCOMPARE(advanced.count(), 1);
    f.reset();
    animator.tick();
    QCOMPARE(animator.ticks(), qint64(1));
    QCOMPARE(advanced.count(), 1);
}

void TestMapAnimator::goneBlockSkipped()
{
    Fixture f;
    QPointer<TileAnimation> block = makeBlock(f, 0, 4, 1);
    place(f, block, QRect(1, 1, 2, 2));
    MapAnimator animator;
    animator.setMap(f.map);
    animator.tick();
    animator.tick();
    QVERIFY(frameAt(f, block, 1, QPoint(1, 1)));

    f.blocks->animations().remove(block->id());
    delete block;
    // The map shows nothing of a block that is gone, and the animator
    // writes nothing there.
    const TileMap::Rows shown = f.objects()->tiles();
    QVERIFY(!shown.at(1).at(1).visible);
    QSignalSpy advanced(&animator, &MapAnimator::framesAdvanced);
    animator.tick();
    QCOMPARE(animator.ticks(), qint64(3));
    QCOMPARE(advanced.count(), 0);
    QCOMPARE(f.objects()->tiles(), shown);
}

void TestMapAnimator::placementChangesFollowed()
{
    Fixture f;
    QPointer<TileAnimation> first = makeBlock(f, 0, 4, 1);
    QPointer<TileAnimation> second = makeBlock(f, 1, 4, 1);
    place(f, first, QRect(0, 0, 2, 2));
    MapAnimator animator;
    animator.setMap(f.map);
    animator.tick();
    QVERIFY(frameAt(f, first, 0, QPoint(0, 0)));

    // A placement added between ticks.
    place(f, second, QRect(4, 4, 2, 2));
    blankObjects(f);
    animator.tick();
    QVERIFY(frameAt(f, first, 1, QPoint(0, 0)));
    QVERIFY(frameAt(f, second, 1, QPoint(4, 4)));

    // A placement moved and one given another block.
    f.map->animatedBlocks()->animations().at(1)->setArea(QRect(6, 2, 2, 2));
    f.map->animatedBlocks()->animations().at(0)->setId(second->id());
    blankObjects(f);
    animator.tick();
    QVERIFY(frameAt(f, second, 2, QPoint(0, 0)));
    QVERIFY(frameAt(f, second, 2, QPoint(6, 2)));
    QCOMPARE(f.objects()->tiles().at(4).at(4), f.objects()->withTile(TileMap::TileData(), 0));

    // A placement deleted.
    delete f.map->animatedBlocks()->animations().at(0).data();
    blankObjects(f);
    animator.tick();
    QCOMPARE(f.objects()->tiles().at(0).at(0), f.objects()->withTile(TileMap::TileData(), 0));
    QVERIFY(frameAt(f, second, 3, QPoint(6, 2)));
}

void TestMapAnimator::frameClippedToObjectLayer()
{
    // The frame goes at the area's top-left with the block's own size,
    // whatever area was recorded; cells off the layer are left out.
    Fixture f(QSize(10, 8));
    QPointer<TileAnimation> block = makeBlock(f, 0, 2, 1, QSize(3, 3));
    place(f, block, QRect(8, 6, 1, 1));
    MapAnimator animator;
    animator.setMap(f.map);
    animator.tick();
    QVERIFY(frameAt(f, block, 0, QPoint(8, 6)));
    QCOMPARE(f.objects()->numberAt(9, 7), block->frame(0)->numberAt(1, 1));
    QCOMPARE(f.objects()->tiles().at(7).at(9).key, block->frame(0)->cell(1, 1).key);
    QCOMPARE(f.objects()->size(), QSize(10, 8));
}

void TestMapAnimator::idleTickWritesNoCell()
{
    Fixture f(QSize(16, 16));
    QList<QPointer<TileAnimation>> blocks;
    for (int b = 0; b < 3; ++b) {
        blocks.append(makeBlock(f, b, 4, 4));
        place(f, blocks.last(), QRect(b * 3, 0, 2, 2));
        place(f, blocks.last(), QRect(b * 3, 8, 2, 2));
    }
    MapAnimator animator;
    animator.setMap(f.map);
    animator.tick();
    animator.tick();
    // Tick 2 is due for no block: the rows stay shared with a snapshot.
    const Map::State before = f.map->state();
    animator.tick();
    QCOMPARE(f.objects()->tiles().constData(), before.objects.constData());
    for (int y = 0; y < before.objects.size(); ++y)
        QCOMPARE(f.objects()->tiles().at(y).constData(), before.objects.at(y).constData());
    // Tick 3 changes nothing either; tick 4 is due.
    animator.tick();
    QVERIFY(f.map->state() == before);
    animator.tick();
    QVERIFY(f.objects()->tiles() != before.objects);
    for (const QPointer<TileAnimation>& block : blocks) {
        QCOMPARE(block->currentFrame, qint64(1));
        QCOMPARE(block->lastTick, qint64(4));
    }
}

void TestMapAnimator::twoAnimatorsShareABlock()
{
    // Each animator advances a shared block when its own count differs from
    // the block's last tick.
    Fixture f;
    QPointer<TileAnimation> block = makeBlock(f, 0, 4, 1);
    place(f, block, QRect(0, 0, 2, 2));
    MapAnimator one;
    MapAnimator two;
    one.setMap(f.map);
    two.setMap(f.map);
    one.tick(); // tick 0: frame 0 shown
    one.tick(); // tick 1: frame 1
    two.tick(); // tick 0 differs from the block's 1: frame 2
    QCOMPARE(block->currentFrame, qint64(2));
    QVERIFY(frameAt(f, block, 2, QPoint(0, 0)));
    two.tick(); // tick 1 differs from the block's 0: frame 3
    one.tick(); // tick 2: back to frame 0
    QCOMPARE(block->currentFrame, qint64(0));
    two.tick(); // tick 2 equals the block's last tick: shown unchanged
    QCOMPARE(block->currentFrame, qint64(0));
    QCOMPARE(block->lastTick, qint64(2));
}

QTEST_MAIN(TestMapAnimator)
#include "tst_mapanimator.moc"
