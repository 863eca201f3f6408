/*
 * Runs matchTilePaletteOffsets over a 2 x 2 block of cells where one cell varies by data row and
 * the other three already carry their tile's offset. A row checks the returned flag, the corrected
 * offset, and that nothing else in the four cells changed.
 */
#include <QTest>

#include "mapeditor/paletteoffsets.h"
#include "mapeditor/support/mapfixture.h"
#include "model/tileset.h"

using MapTest::Fixture;

class TestPaletteOffsets : public QObject
{
    Q_OBJECT

private slots:
    void cells_data();
    void cells();
};

void TestPaletteOffsets::cells_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("wanted");
    // The fixture's tile i has the palette offset i % 4; 16 tiles.
    QTest::newRow("already the tile's") << 6 << 2 << 2;
    // Tile 7 has offset 7 % 4 = 3, so the 0 gives way to 3 and the call returns true.
    QTest::newRow("differs") << 7 << 0 << 3;
    QTest::newRow("negative index") << -1 << 5 << 0;
    QTest::newRow("index past the tiles") << 16 << 5 << 0;
    QTest::newRow("past the tiles, already 0") << 400 << 0 << 0;
}

void TestPaletteOffsets::cells()
{
    QFETCH(int, index);
    QFETCH(int, offset);
    QFETCH(int, wanted);
    Fixture f;
    TileMap::TileData cell;
    cell.key = f.tiles->keyFor(index);
    cell.paletteOffset = offset;
    cell.rotate = true;
    cell.visible = true;
    TileMap::TileData untouched;
    untouched.key = f.tiles->keyFor(5);
    untouched.paletteOffset = f.tiles->tilePaletteOffset(5);
    TileMap::Rows rows { { untouched, cell }, { untouched, untouched } };

    const bool changed = MapEditor::matchTilePaletteOffsets(rows, *f.tiles);
    // The three other cells match already, so the flag depends on this cell alone: index 400 with
    // offset 0 stays as it is and gives false.
    QCOMPARE(changed, offset != wanted);
    TileMap::TileData expected = cell;
    expected.paletteOffset = wanted;
    QCOMPARE(rows.at(0).at(1), expected);
    for (const TileMap::TileData& other : { rows.at(0).at(0), rows.at(1).at(0), rows.at(1).at(1) })
        QCOMPARE(other, untouched);
}

QTEST_MAIN(TestPaletteOffsets)
#include "tst_paletteoffsets.moc"
