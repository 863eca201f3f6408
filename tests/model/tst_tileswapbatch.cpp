#include <QPoint>
#include <QRandomGenerator>
#include <QtTest>

#include "model/tileswapbatch.h"

using Swaps = QList<QPoint>;

namespace {

// Where a cell showing `tile` ends after the swaps, one swap at a time.
int swapBySwap(int tile, const Swaps& swaps)
{
    for (const QPoint& swap : swaps) {
        if (tile == swap.x())
            tile = swap.y();
        else if (tile == swap.y())
            tile = swap.x();
    }
    return tile;
}

Swaps randomSwaps(quint32 seed, int count, int tiles)
{
    QRandomGenerator random(seed);
    Swaps swaps;
    while (swaps.size() < count) {
        const int first = int(random.bounded(tiles));
        const int second = int(random.bounded(tiles));
        if (first != second)
            swaps.append(QPoint(first, second));
    }
    return swaps;
}

// The swaps a tile set makes when it moves a tile from one place to another.
Swaps moveSwaps(int from, int to)
{
    Swaps swaps;
    const int step = to < from ? -1 : 1;
    for (int i = from; i != to; i += step)
        swaps.append(QPoint(i, i + step));
    return swaps;
}

TileMap::Rows randomRows(quint32 seed, int height, int width, int tiles)
{
    QRandomGenerator random(seed);
    TileMap::Rows rows(height, QList<TileMap::TileData>(width));
    for (QList<TileMap::TileData>& row : rows) {
        for (TileMap::TileData& cell : row) {
            // Numbers below 0 and past every swap stay as they are.
            cell.index = int(random.bounded(tiles + 6)) - 3;
            cell.paletteOffset = int(random.bounded(16));
            cell.visible = random.bounded(2);
        }
    }
    return rows;
}

} // namespace

// The batch of tile swaps on its own: it always holds the permutation the
// swaps so far make and its inverse, and renumbers cells exactly as applying
// the swaps one by one would.
class TestTileSwapBatch : public QObject
{
    Q_OBJECT

private slots:
    void keepsPermutationAndInverse_data();
    void keepsPermutationAndInverse();
    void renumbersAsSwapBySwap_data();
    void renumbersAsSwapBySwap();
    void takenInTheMiddleSeesEverySwapSoFar();
    void rowsThatKeepTheirNumbersStayShared();
    void fitsOnlyNumbersOfTheTable_data();
    void fitsOnlyNumbersOfTheTable();
    void moveRenumberingIsTheMoveSwaps_data();
    void moveRenumberingIsTheMoveSwaps();
    void moveAddsTheMoveSwaps_data();
    void moveAddsTheMoveSwaps();
};

void TestTileSwapBatch::keepsPermutationAndInverse_data()
{
    QTest::addColumn<Swaps>("swaps");
    QTest::newRow("one swap") << Swaps { { 2, 5 } };
    QTest::newRow("same pair twice") << Swaps { { 2, 5 }, { 5, 2 } };
    QTest::newRow("move forward") << moveSwaps(0, 9);
    QTest::newRow("move back") << moveSwaps(9, 0);
    QTest::newRow("move there and back") << moveSwaps(3, 7) + moveSwaps(7, 3);
    QTest::newRow("table grows") << Swaps { { 0, 1 }, { 1, 40 }, { 300, 2 } };
    QTest::newRow("random") << randomSwaps(7, 300, 50);
}

void TestTileSwapBatch::keepsPermutationAndInverse()
{
    QFETCH(Swaps, swaps);
    TileSwapBatch batch;
    QVERIFY(batch.isEmpty());
    for (int done = 1; done <= swaps.size(); ++done) {
        batch.swap(swaps[done - 1].x(), swaps[done - 1].y());
        QVERIFY(!batch.isEmpty());
        const Swaps sofar = swaps.mid(0, done);
        for (int tile = -2; tile < 310; ++tile) {
            QCOMPARE(batch.after(tile), swapBySwap(tile, sofar));
            QCOMPARE(batch.before(batch.after(tile)), tile);
            QCOMPARE(batch.after(batch.before(tile)), tile);
        }
    }
}

void TestTileSwapBatch::renumbersAsSwapBySwap_data()
{
    QTest::addColumn<Swaps>("swaps");
    QTest::newRow("one swap") << Swaps { { 1, 4 } };
    QTest::newRow("move forward") << moveSwaps(0, 11);
    QTest::newRow("move back") << moveSwaps(11, 2);
    QTest::newRow("random") << randomSwaps(3, 120, 16);
    QTest::newRow("undone by itself") << moveSwaps(2, 6) + moveSwaps(6, 2);
}

void TestTileSwapBatch::renumbersAsSwapBySwap()
{
    QFETCH(Swaps, swaps);
    const TileMap::Rows original = randomRows(11, 9, 13, 16);
    TileMap::Rows expected = original;
    bool anyChange = false;
    for (QList<TileMap::TileData>& row : expected) {
        for (TileMap::TileData& cell : row) {
            const int index = swapBySwap(cell.index, swaps);
            anyChange = anyChange || index != cell.index;
            cell.index = index;
        }
    }

    TileSwapBatch batch;
    for (const QPoint& swap : swaps)
        batch.swap(swap.x(), swap.y());
    TileMap::Rows rows = original;
    QCOMPARE(TileSwapBatch::renumber(rows, batch.take()), anyChange);
    QVERIFY(batch.isEmpty());
    QCOMPARE(rows, expected);
}

void TestTileSwapBatch::takenInTheMiddleSeesEverySwapSoFar()
{
    // A reader in the middle of an edit takes the swaps so far; the rest of
    // the edit then starts a new batch from there.
    const Swaps swaps = randomSwaps(5, 60, 20);
    const TileMap::Rows original = randomRows(2, 6, 7, 20);
    TileSwapBatch batch;
    TileMap::Rows rows = original;
    for (int done = 1; done <= swaps.size(); ++done) {
        batch.swap(swaps[done - 1].x(), swaps[done - 1].y());
        if (done % 7 != 0 && done != swaps.size())
            continue;
        TileSwapBatch::renumber(rows, batch.take());
        for (int y = 0; y < rows.size(); ++y) {
            for (int x = 0; x < rows[y].size(); ++x)
                QCOMPARE(rows[y][x].index, swapBySwap(original[y][x].index, swaps.mid(0, done)));
        }
    }
}

void TestTileSwapBatch::rowsThatKeepTheirNumbersStayShared()
{
    TileMap::Rows original(3, QList<TileMap::TileData>(4));
    original[1][2].index = 6;
    const TileMap::Rows snapshot = original;
    TileSwapBatch batch;
    batch.swap(6, 8);
    TileMap::Rows rows = original;
    QVERIFY(TileSwapBatch::renumber(rows, batch.take()));
    QCOMPARE(rows[1][2].index, 8);
    QVERIFY(rows[0].isSharedWith(snapshot[0]));
    QVERIFY(rows[2].isSharedWith(snapshot[2]));
    QVERIFY(!rows[1].isSharedWith(snapshot[1]));
    QCOMPARE(snapshot[1][2].index, 6);

    // Nothing to renumber: nothing changes, nothing is detached.
    batch.swap(20, 21);
    TileMap::Rows untouched = snapshot;
    QVERIFY(!TileSwapBatch::renumber(untouched, batch.take()));
    for (int y = 0; y < untouched.size(); ++y)
        QVERIFY(untouched[y].isSharedWith(snapshot[y]));
}

void TestTileSwapBatch::fitsOnlyNumbersOfTheTable_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("fits");
    QTest::newRow("small") << 0 << 1 << true;
    QTest::newRow("largest") << TileSwapBatch::MaxTile - 1 << 0 << true;
    QTest::newRow("past the largest") << TileSwapBatch::MaxTile << 0 << false;
    QTest::newRow("negative first") << -1 << 3 << false;
    QTest::newRow("negative second") << 3 << -1 << false;
    QTest::newRow("huge") << 2 << INT_MAX << false;
}

void TestTileSwapBatch::fitsOnlyNumbersOfTheTable()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, fits);
    QCOMPARE(TileSwapBatch::fits(first, second), fits);
}

void TestTileSwapBatch::moveRenumberingIsTheMoveSwaps_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("forward") << 2 << 9;
    QTest::newRow("backward") << 9 << 2;
    QTest::newRow("adjacent forward") << 4 << 5;
    QTest::newRow("adjacent backward") << 5 << 4;
    QTest::newRow("from the first") << 0 << 12;
    QTest::newRow("to the first") << 12 << 0;
    QTest::newRow("in place") << 7 << 7;
    QTest::newRow("negative") << -1 << 3;
}

// The renumbering of a move is the permutation its swaps make, one by one.
void TestTileSwapBatch::moveRenumberingIsTheMoveSwaps()
{
    QFETCH(int, from);
    QFETCH(int, to);
    const std::vector<int> renumbering = TileSwapBatch::moveRenumbering(from, to);
    const Swaps swaps = from < 0 || to < 0 ? Swaps() : moveSwaps(from, to);
    for (int tile = 0; tile < 20; ++tile) {
        const int renumbered = size_t(tile) < renumbering.size() ? renumbering[size_t(tile)] : tile;
        QCOMPARE(renumbered, swapBySwap(tile, swaps));
    }
}

void TestTileSwapBatch::moveAddsTheMoveSwaps_data()
{
    QTest::addColumn<Swaps>("earlier");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("forward") << Swaps() << 2 << 9;
    QTest::newRow("backward") << Swaps() << 9 << 2;
    QTest::newRow("adjacent") << Swaps() << 4 << 5;
    QTest::newRow("first to last of a grown table") << Swaps { { 1, 30 } } << 0 << 30;
    QTest::newRow("after random swaps") << randomSwaps(11, 40, 20) << 17 << 3;
    QTest::newRow("after a move back") << moveSwaps(12, 1) << 1 << 12;
}

// A move added to a batch is its exchanges of neighbours added one by one,
// on top of whatever the batch holds.
void TestTileSwapBatch::moveAddsTheMoveSwaps()
{
    QFETCH(Swaps, earlier);
    QFETCH(int, from);
    QFETCH(int, to);
    TileSwapBatch batch;
    for (const QPoint& swap : std::as_const(earlier))
        batch.swap(swap.x(), swap.y());
    batch.move(from, to);
    QVERIFY(!batch.isEmpty());
    const Swaps all = earlier + moveSwaps(from, to);
    for (int tile = -2; tile < 40; ++tile) {
        QCOMPARE(batch.after(tile), swapBySwap(tile, all));
        QCOMPARE(batch.before(batch.after(tile)), tile);
    }
}

QTEST_GUILESS_MAIN(TestTileSwapBatch)
#include "tst_tileswapbatch.moc"
