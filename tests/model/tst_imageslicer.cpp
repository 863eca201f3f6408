/*
 * Tests the slicer in its two stages. sliceTiles cuts a picture into 8x8 blocks, stores a block
 * once whatever its orientation, and records for each cell which tile it shows and how it is
 * turned. assignBanks then places the tiles' colours in sixteen banks of sixteen slots and
 * rewrites the pixels as slot numbers, so a colour is found at bank * 16 + pixel in the shared
 * table. The bank tests skip slicing: they call reset, which makes the empty banks, append
 * handmade tiles and run assignBanks. The last test runs both stages.
 */
#include "model/imageslicer.h"
#include "model/nximage.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A distinct opaque colour for a number; every value gives another colour.
QRgb colourOf(int n)
{
    // 37 is odd, so the red parts alone differ for 256 numbers in a row; n and n + 256 give the
    // same colour, so keep a test's numbers within such a span. For example, 0 gives (0, 16, 32)
    // and 1 gives (37, 107, 85).
    return qRgb((n * 37) & 0xFF, (n * 91 + 16) & 0xFF, (n * 53 + 32) & 0xFF);
}

// Overlapping ranges share colours: coloursFrom(0, 3) and coloursFrom(2, 3) have colour 2 in
// common.
QList<QRgb> coloursFrom(int first, int count)
{
    QList<QRgb> colours;
    for (int i = 0; i < count; ++i)
        colours.append(colourOf(first + i));
    return colours;
}

// An 8x8 tile whose colour table is exactly the given colours and whose
// pixels use every one of them.
ImageSlicer::Tile tileOf(const QList<QRgb>& colours)
{
    QImage image(8, 8, QImage::Format_Indexed8);
    // The table has to come before the pixels, because QImage::setPixel refuses an index that the
    // table does not have.
    image.setColorTable(colours);
    // Counts through the table row by row and starts again at its end. With 17 colours, index 16
    // first appears at pixel (0, 2). The 64 pixels can show at most 64 colours, and an empty list
    // must not reach the modulo.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, colours.isEmpty() ? 0 : uint((y * 8 + x) % colours.size()));
    return ImageSlicer::Tile { image, 0 };
}

// Returns the colours in slot order but drops the slot numbers, so a gap between used slots does
// not show in the result.
QList<QRgb> usedColours(const ImageSlicer::Bank& bank)
{
    QList<QRgb> colours;
    for (int s = 0; s < bank.used.size(); ++s)
        if (bank.used.testBit(s))
            colours.append(bank.colours[s]);
    return colours;
}

} // namespace

class TestImageSlicer : public QObject
{
    Q_OBJECT

private slots:
    void countsWholeBlocksOnly();
    void resetGivesSixteenBlackBanks();
    void assignBanks_data();
    void assignBanks();
    void firstBankThatFitsWins();
    void paletteFullStopsAndReportsFailure();
    void slotOverrunStopsAndReportsFailure();
    void assignedImagesShowTheirColoursThroughTheTable();
    void pixelOutsideTheTableReadsAsColourZero();
    void sliceFindsBlocksInEveryOrientation();
    void sliceStoresOwnColoursInOrderOfAppearance();
    void sliceThenAssignReproducesThePicture();
};

void TestImageSlicer::countsWholeBlocksOnly()
{
    // 20 / 8 gives 2 and 12 / 8 gives 1: the last four columns and rows belong to no block.
    ImageSlicer slicer(QImage(20, 12, QImage::Format_RGB32));
    QCOMPARE(slicer.tilesAcross(), 2);
    QCOMPARE(slicer.tilesDown(), 1);
    QVERIFY(slicer.banks().isEmpty());
    QVERIFY(slicer.colourTable().isEmpty());
    QVERIFY(slicer.parent() == nullptr);
}

void TestImageSlicer::resetGivesSixteenBlackBanks()
{
    ImageSlicer slicer(QImage(16, 16, QImage::Format_RGB32));
    // Put something in each container first, so that the checks below can tell what reset clears
    // from what it keeps.
    slicer.colours() = { qRgb(1, 2, 3) };
    slicer.distinctTiles().append(tileOf({ qRgb(1, 2, 3) }));
    slicer.cells().append(ImageSlicer::TileRef { 0, 3 });
    slicer.tileIds().insert(ImageSlicer::BlockKey {}, ImageSlicer::TileRef {});
    slicer.reset();

    QCOMPARE(slicer.banks().size(), 16);
    for (const ImageSlicer::Bank& bank : slicer.banks()) {
        QCOMPARE(bank.used.size(), 16);
        QCOMPARE(bank.used.count(true), 0);
    }
    const QList<QRgb> table = slicer.colourTable();
    QCOMPARE(table.size(), 256);
    for (QRgb colour : table)
        QCOMPARE(colour, qRgba(0, 0, 0, 255));
    QVERIFY(slicer.distinctTiles().isEmpty());
    QVERIFY(slicer.cells().isEmpty());
    QVERIFY(slicer.tileIds().isEmpty());
    // The collected colours survive a reset, unlike the tiles, the cells and the tile ids.
    QCOMPARE(slicer.colours(), QList<QRgb>({ qRgb(1, 2, 3) }));
    QCOMPARE(slicer.tilesAcross(), 2);
}

void TestImageSlicer::assignBanks_data()
{
    QTest::addColumn<QList<QList<QRgb>>>("tiles");
    QTest::addColumn<QList<int>>("banks");
    QTest::addColumn<QList<int>>("usedCounts"); // of banks 0 and 1

    QTest::newRow("one tile") << QList<QList<QRgb>> { coloursFrom(0, 4) } << QList<int> { 0 }
                              << QList<int> { 4, 0 };
    // Colours 0 to 2 and 2 to 4 make five different ones, not six, so five slots are used.
    QTest::newRow("share a colour") << QList<QList<QRgb>> { coloursFrom(0, 3), coloursFrom(2, 3) }
                                    << QList<int> { 0, 0 } << QList<int> { 5, 0 };
    // Bank 0 is full after the first tile, but colours 4 to 8 are among its sixteen, so the second
    // tile needs no new slot.
    QTest::newRow("all colours already there") << QList<QList<QRgb>> { coloursFrom(0, 16), coloursFrom(4, 5) }
                                               << QList<int> { 0, 0 } << QList<int> { 16, 0 };
    // 10 + 10 different colours exceed the 16 slots, so the second tile moves on to bank 1 whole;
    // a tile is not split between banks.
    QTest::newRow("ten after ten") << QList<QList<QRgb>> { coloursFrom(0, 10), coloursFrom(100, 10) }
                                   << QList<int> { 0, 1 } << QList<int> { 10, 10 };
    // 10 + 6 = 16 is the edge case: a bank may be filled to its last slot.
    QTest::newRow("exactly the free slots") << QList<QList<QRgb>> { coloursFrom(0, 10), coloursFrom(100, 6) }
                                            << QList<int> { 0, 0 } << QList<int> { 16, 0 };
    QTest::newRow("sixteen colours") << QList<QList<QRgb>> { coloursFrom(0, 16) } << QList<int> { 0 }
                                     << QList<int> { 16, 0 };
}

void TestImageSlicer::assignBanks()
{
    QFETCH(QList<QList<QRgb>>, tiles);
    QFETCH(QList<int>, banks);
    QFETCH(QList<int>, usedCounts);

    ImageSlicer slicer(QImage(8, 8, QImage::Format_RGB32));
    // reset has to run before the tiles are added: it creates the banks and would clear the tile
    // list.
    slicer.reset();
    for (const QList<QRgb>& colours : tiles)
        slicer.distinctTiles().append(tileOf(colours));
    QVERIFY(slicer.assignBanks());

    for (int i = 0; i < tiles.size(); ++i)
        QCOMPARE(slicer.distinctTiles()[i].bank, banks[i]);
    QCOMPARE(int(slicer.banks()[0].used.count(true)), usedCounts[0]);
    QCOMPARE(int(slicer.banks()[1].used.count(true)), usedCounts[1]);
    // The used slots form a prefix and hold distinct colours.
    for (const ImageSlicer::Bank& bank : slicer.banks()) {
        const QList<QRgb> used = usedColours(bank);
        // If five slots are used, bits 0 to 4 must be set. As the list has exactly one entry per
        // set bit, no later bit can be set then.
        for (int s = 0; s < used.size(); ++s)
            QVERIFY(bank.used.testBit(s));
        for (int s = 0; s < used.size(); ++s)
            QCOMPARE(used.count(used[s]), 1);
    }
}

void TestImageSlicer::firstBankThatFitsWins()
{
    // Bank 0 keeps a free slot; bank 1 already holds the last tile's colour,
    // yet the last tile goes to bank 0.
    ImageSlicer slicer(QImage(8, 8, QImage::Format_RGB32));
    slicer.reset();
    // 12 + 6 = 18 colours do not fit together, so the second tile opens bank 1. The last tile
    // takes one of bank 0's four free slots, which makes 13, and its colour then sits in both
    // banks.
    slicer.distinctTiles() << tileOf(coloursFrom(0, 12)) << tileOf(coloursFrom(100, 6))
                           << tileOf(coloursFrom(100, 1));
    QVERIFY(slicer.assignBanks());
    QCOMPARE(slicer.distinctTiles()[1].bank, 1);
    QCOMPARE(slicer.distinctTiles()[2].bank, 0);
    QCOMPARE(int(slicer.banks()[0].used.count(true)), 13);
}

void TestImageSlicer::paletteFullStopsAndReportsFailure()
{
    ImageSlicer slicer(QImage(8, 8, QImage::Format_RGB32));
    slicer.reset();
    // Seventeen colours are too many even for an empty bank, so trying further banks cannot help.
    const ImageSlicer::Tile big = tileOf(coloursFrom(200, 17));
    const ImageSlicer::Tile after = tileOf(coloursFrom(300, 2));
    slicer.distinctTiles() << tileOf(coloursFrom(0, 3)) << big << after;

    // ignoreMessage also makes the test fail if the warning never comes, so the text is part of
    // what is checked.
    QTest::ignoreMessage(QtWarningMsg, "Palette full!");
    QVERIFY(!slicer.assignBanks());

    // The first tile was handled: its pixels are bank slots now, but step 7
    // (the shared 256-colour table) never ran.
    QCOMPARE(slicer.distinctTiles()[0].bank, 0);
    QCOMPARE(slicer.distinctTiles()[0].image.colorCount(), 256);
    QCOMPARE(slicer.distinctTiles()[0].image.color(0), colourOf(0));
    // Entry 16 lies past the sixteen slots of the bank. It is fully transparent here, while an
    // unused entry of the shared table is opaque black, which tells the two tables apart.
    QCOMPARE(slicer.distinctTiles()[0].image.color(16), QRgb(0));
    // The tile that did not fit and the one after it keep bank 0 and their
    // own images.
    QCOMPARE(slicer.distinctTiles()[1].bank, 0);
    QCOMPARE(slicer.distinctTiles()[1].image, big.image);
    QCOMPARE(slicer.distinctTiles()[2].image, after.image);
    // The tile that failed claimed no slots: only the three colours of the first tile are in bank
    // 0.
    QCOMPARE(int(slicer.banks()[0].used.count(true)), 3);
    QCOMPARE(int(slicer.banks()[1].used.count(true)), 0);
}

void TestImageSlicer::slotOverrunStopsAndReportsFailure()
{
    // An importer-filled bank whose used slots repeat one colour lets a tile
    // pass the fit test and then run past slot 15.
    ImageSlicer slicer(QImage(8, 8, QImage::Format_RGB32));
    slicer.reset();
    ImageSlicer::Bank& bank = slicer.banks()[0];
    // Fifteen slots are marked used but hold one distinct colour. Colour 7 is found there, colour
    // 8 can take slot 15, and colour 9 would need slot 16, which does not exist.
    for (int s = 0; s < 15; ++s) {
        bank.used.setBit(s);
        bank.colours[s] = colourOf(7);
    }
    const ImageSlicer::Tile tile = tileOf({ colourOf(7), colourOf(8), colourOf(9) });
    slicer.distinctTiles() << tile;

    QTest::ignoreMessage(QtWarningMsg, "Palette index out of range");
    QVERIFY(!slicer.assignBanks());
    // This failure leaves the tile's image as it was, with its own indices and not a mix of old
    // indices and slot numbers.
    QCOMPARE(slicer.distinctTiles()[0].image, tile.image);
    QCOMPARE(slicer.distinctTiles()[0].bank, 0);
}

void TestImageSlicer::assignedImagesShowTheirColoursThroughTheTable()
{
    ImageSlicer slicer(QImage(8, 8, QImage::Format_RGB32));
    slicer.reset();
    // The first two sets need 9 + 12 = 21 slots and so land in different banks. The third shares
    // colours 5 to 8 with the first and brings the first bank to 11.
    const QList<QList<QRgb>> sets = { coloursFrom(0, 9), coloursFrom(50, 12), coloursFrom(5, 6) };
    QList<ImageSlicer::Tile> originals;
    for (const QList<QRgb>& colours : sets) {
        // Keep a copy, since assignBanks rewrites the pixels and the colour table of the tile in
        // the slicer.
        originals << tileOf(colours);
        slicer.distinctTiles() << originals.last();
    }
    QVERIFY(slicer.assignBanks());

    const QList<QRgb> table = slicer.colourTable();
    for (int i = 0; i < originals.size(); ++i) {
        const ImageSlicer::Tile& tile = slicer.distinctTiles()[i];
        QCOMPARE(tile.image.format(), QImage::Format_Indexed8);
        QCOMPARE(tile.image.colorTable(), table);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int pixel = tile.image.pixelIndex(x, y);
                // Pixels are slots within the bank, while the image carries the whole 256-colour
                // table. Reading the colour of a bank 1 tile straight from its image would give
                // bank 0's colour, so the bank has to be added: slot 3 of bank 1 is entry 19.
                QVERIFY(pixel >= 0 && pixel < 16);
                QCOMPARE(table[tile.bank * 16 + pixel], originals[i].image.pixel(x, y));
            }
        }
    }
}

void TestImageSlicer::pixelOutsideTheTableReadsAsColourZero()
{
    // The first tile puts colour 1 into slot 0 and colour 0 into slot 1; a
    // pixel of the second tile past its two-colour table shows its colour 0.
    ImageSlicer slicer(QImage(8, 8, QImage::Format_RGB32));
    slicer.reset();
    ImageSlicer::Tile second = tileOf(coloursFrom(0, 2));
    // Written through the scan line because setPixel would refuse index 5 in a two-colour table.
    second.image.scanLine(4)[3] = 5;
    slicer.distinctTiles() << tileOf({ colourOf(1), colourOf(0) }) << second;
    QVERIFY(slicer.assignBanks());

    const QImage& image = slicer.distinctTiles()[1].image;
    QCOMPARE(slicer.distinctTiles()[1].bank, 0);
    QCOMPARE(image.pixelIndex(0, 0), 1); // colour 0
    QCOMPARE(image.pixelIndex(1, 0), 0); // colour 1
    QCOMPARE(image.pixelIndex(3, 4), 1);
}

void TestImageSlicer::sliceFindsBlocksInEveryOrientation()
{
    // A 4-colour block, its orientations, and one other block.
    QImage block(8, 8, QImage::Format_RGB32);
    // The red corner is 2 wide and 3 high, so no turn or mirroring maps the block onto itself and
    // its eight orientations all differ.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            block.setPixel(x, y,
                           x < 2 && y < 3    ? qRgb(255, 0, 0)
                               : (x + y) % 3 ? qRgb(0, 0, 255)
                                             : qRgb(0, 255, 0));
    QImage other(8, 8, QImage::Format_RGB32);
    other.fill(qRgb(255, 255, 255));

    QImage picture(8 * 9, 8, QImage::Format_RGB32);
    // The bits of t select the orientation: 4 is the first flag of transformed, 1 the second and 2
    // the third, the same layout as TileRef::transform. Part 5, for example, sets the first two
    // flags. Part 8 is the plain block.
    for (int t = 0; t < 9; ++t) {
        const QImage part
            = t < 8 ? NxImage::transformed(block, (t & 4) != 0, (t & 1) != 0, (t & 2) != 0) : other;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                picture.setPixel(t * 8 + x, y, part.pixel(x, y));
    }

    ImageSlicer slicer(picture);
    QSignalSpy processed(&slicer, &ImageSlicer::processed);
    slicer.sliceTiles();

    QCOMPARE(slicer.distinctTiles().size(), 2);
    QCOMPARE(slicer.cells().size(), 9);
    // One signal comes per cell, not per stored tile, and carries the cell's number, counting from
    // 0.
    QCOMPARE(processed.size(), 9);
    for (int i = 0; i < processed.size(); ++i)
        QCOMPARE(processed[i][0].toInt(), i);

    // Every cell shows its stored block in the recorded orientation.
    const QImage indexed = [&] {
        NxImage next;
        next.setImage(picture);
        return next.toIndexed();
    }();
    for (int c = 0; c < 9; ++c) {
        const ImageSlicer::TileRef ref = slicer.cells()[c];
        QCOMPARE(ref.index, c < 8 ? 0 : 1);
        const QImage stored = slicer.distinctTiles()[ref.index].image;
        // The transform leads from the stored tile to the cell, not back. The direction matters
        // for the two quarter turns, which are not their own inverse.
        const QImage shown
            = NxImage::transformed(stored, ref.transform & 4, ref.transform & 1, ref.transform & 2);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                QCOMPARE(shown.pixel(x, y), indexed.pixel(c * 8 + x, y));
    }
    QCOMPARE(slicer.cells()[0].transform, 0);
    // A stored block is entered under every orientation. The white block looks the same in all
    // eight, so they share one key.
    QCOMPARE(slicer.tileIds().size(), 9); // eight of the block, one of the plain white block
}

void TestImageSlicer::sliceStoresOwnColoursInOrderOfAppearance()
{
    QImage picture(20, 12, QImage::Format_RGB32);
    // Only the two whole blocks of the top row are sliced. The first shows (37, 37, 37) and then
    // black; the second starts with red, repeats (37, 37, 37) and ends with black.
    picture.fill(qRgb(0, 0, 0));
    picture.setPixel(0, 0, qRgb(20, 20, 20)); // snaps to (37, 37, 37)
    picture.setPixel(8, 0, qRgb(255, 0, 0));
    picture.setPixel(9, 0, qRgb(20, 20, 20));

    ImageSlicer slicer(picture);
    slicer.sliceTiles();
    QCOMPARE(slicer.colours(), QList<QRgb>({ qRgb(37, 37, 37), qRgb(0, 0, 0), qRgb(255, 0, 0) }));
    QCOMPARE(slicer.distinctTiles().size(), 2);
    QCOMPARE(slicer.distinctTiles()[0].image.colorTable(), QList<QRgb>({ qRgb(37, 37, 37), qRgb(0, 0, 0) }));
    QCOMPARE(slicer.distinctTiles()[1].image.colorTable(),
             QList<QRgb>({ qRgb(255, 0, 0), qRgb(37, 37, 37), qRgb(0, 0, 0) }));
    // This is picture pixel (10, 0), which is black. Its index counts in the tile's own table,
    // where black is entry 2, and not in colours(), where black is entry 1.
    QCOMPARE(slicer.distinctTiles()[1].image.pixelIndex(2, 0), 2);
    // Slicing leaves the banks ready, so assignBanks can follow without another reset.
    QCOMPARE(slicer.banks().size(), 16);
}

void TestImageSlicer::sliceThenAssignReproducesThePicture()
{
    QImage picture(64, 32, QImage::Format_RGB32);
    // A block uses at most five colours, and neighbouring columns overlap: column 0 draws on
    // numbers 0 to 4, column 1 on 3 to 7. Tiles can therefore share slots in a bank.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, colourOf((x / 8) * 3 + ((x + y) % 5)));
    // The slicer snaps colours, so the result has to be compared with the picture after NxImage
    // has snapped it, not with the raw one.
    NxImage next;
    next.setImage(picture);
    const QImage snapped = next.image();

    ImageSlicer slicer(picture);
    slicer.sliceTiles();
    QVERIFY(slicer.assignBanks());
    const QList<QRgb> table = slicer.colourTable();
    for (int c = 0; c < slicer.cells().size(); ++c) {
        const ImageSlicer::TileRef ref = slicer.cells()[c];
        const ImageSlicer::Tile& tile = slicer.distinctTiles()[ref.index];
        const QImage shown
            = NxImage::transformed(tile.image, ref.transform & 4, ref.transform & 1, ref.transform & 2);
        // Cells run row by row. With 8 tiles across, cell 10 is column 2 of row 1, so its top left
        // pixel is (16, 8).
        const int bx = (c % slicer.tilesAcross()) * 8, by = (c / slicer.tilesAcross()) * 8;
        // Setting the alpha bits on both sides limits the comparison to red, green and blue.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                QCOMPARE(table[tile.bank * 16 + shown.pixelIndex(x, y)] | 0xFF000000u,
                         snapped.pixel(bx + x, by + y) | 0xFF000000u);
    }
}

QTEST_GUILESS_MAIN(TestImageSlicer)
#include "tst_imageslicer.moc"
