/*
 * Checks how CellBlock::read() turns clipboard bytes into rows, columns and a tile set id, and
 * which input it refuses. Each row built in read_data() is wrapped in a QMimeData by read(), while
 * noData() covers a null pointer and data of another format.
 */
#include <QMimeData>
#include <QTest>

#include "mapeditor/cellblock.h"
#include "support/mapfixture.h"

using MapEditor::CellBlock;

class TestCellBlock : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void noData();
};

void TestCellBlock::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");

    const QUuid id = QUuid::fromString(QStringLiteral("{6f0c2a1e-3b4d-4e5f-8a9b-0c1d2e3f4a5b}"));
    QTest::newRow("3 x 2") << MapTest::cellStream(2, 3, id) << true << 2 << 3;
    QTest::newRow("1 x 1") << MapTest::cellStream(1, 1, id) << true << 1 << 1;
    // An accepted stream is 24 bytes (two 32-bit counts and a 16-byte id) plus 12 a cell: 2 * 3 *
    // 12 = 72.
    QTest::newRow("one byte short") << MapTest::cellStream(2, 3, id, 24 + 72 - 1) << false << 0 << 0;
    QTest::newRow("one byte over") << MapTest::cellStream(2, 3, id, 24 + 72 + 1) << false << 0 << 0;
    QTest::newRow("no rows") << MapTest::cellStream(0, 3, id) << false << 0 << 0;
    QTest::newRow("no columns") << MapTest::cellStream(3, 0, id) << false << 0 << 0;
    // The product of -2 and -3 is 6, which fits the 72 cell bytes, so the sign of the counts has
    // to be what refuses it.
    QTest::newRow("negative rows") << MapTest::cellStream(-2, -3, id, 24 + 72) << false << 0 << 0;
    QTest::newRow("negative columns") << MapTest::cellStream(2, -3, id, 24 + 72) << false << 0 << 0;
    // Counts whose product wraps in 32 bits to the length given.
    QTest::newRow("wrapping counts") << MapTest::cellStream(65536, 65537, id, 24 + 12 * 65536) << false << 0
                                     << 0;
    QTest::newRow("largest map") << MapTest::cellStream(1024, 1024, id) << true << 1024 << 1024;
    // The limit is on cells: 1024 * 1024 = 1048576, one fewer than here.
    QTest::newRow("one cell beyond the largest map")
        << MapTest::cellStream(1, 1048577, id) << false << 0 << 0;
    QTest::newRow("header only") << MapTest::cellStream(1, 1, id, 8) << false << 0 << 0;
    QTest::newRow("empty") << QByteArray() << false << 0 << 0;
}

void TestCellBlock::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(int, rows);
    QFETCH(int, columns);

    QMimeData data;
    data.setData(QStringLiteral("quorvane-map-toNextData"), bytes);
    const std::optional<CellBlock> block = CellBlock::read(&data);
    // A mismatch returns here, so the block is not dereferenced when empty. Refused rows stop
    // below, leaving their 0 counts uncompared.
    QCOMPARE(block.has_value(), accepted);
    if (!accepted)
        return;
    QCOMPARE(block->rows, rows);
    QCOMPARE(block->columns, columns);
    QCOMPARE(block->tileSetId, QUuid::fromString(QStringLiteral("{6f0c2a1e-3b4d-4e5f-8a9b-0c1d2e3f4a5b}")));
}

void TestCellBlock::noData()
{
    QVERIFY(!CellBlock::read(nullptr));
    QMimeData other;
    other.setText(QStringLiteral("2 3"));
    QVERIFY(!CellBlock::read(&other));
}

QTEST_GUILESS_MAIN(TestCellBlock)
#include "tst_cellblock.moc"
