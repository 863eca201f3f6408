// The slicer's cutting and bank fitting against straightforward reference
// implementations written here: whole-image orientations with exact byte
// keys, and the bank fit that counts over every slot of every bank.

#include "common/slicepictures.h"
#include "model/imageslicer.h"
#include "model/nximage.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include <array>

namespace {

// The shared pictures and helpers, by their short names.
const auto colourOf = &SlicePictures::colourOf;
const auto oriented = &SlicePictures::oriented;
const auto symmetricPicture = &SlicePictures::symmetricPicture;
const auto randomPicture = &SlicePictures::randomPicture;

using Sets = QList<QList<QRgb>>;

// Kept as an overload beside the one for block keys, so a test can compare an image and a key by
// the same call. The two must list pixels in the same order.
QByteArray bytesOf(const QImage& block)
{
    return SlicePictures::bytesOf(block);
}

QByteArray bytesOf(const ImageSlicer::BlockKey& key)
{
    // Rows run outside and columns inside, so pixel (x, y) becomes byte y * 8 + x: pixel (3, 2) is
    // byte 19.
    QByteArray bytes;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            bytes.append(char(key.pixel(x, y)));
    return bytes;
}

// The block re-indexed to its own colours in order of first appearance.
QImage referenceOwnColours(const QImage& block)
{
    const QList<QRgb> table = block.colorTable();
    QList<QRgb> colours;
    QImage result(block.width(), block.height(), QImage::Format_Indexed8);
    for (int y = 0; y < block.height(); ++y) {
        for (int x = 0; x < block.width(); ++x) {
            // A pixel past the table reads as entry 0: with three colours, a pixel of 6 takes the
            // first. With an empty table even 0 is out of range, and the next line falls back to
            // opaque black.
            const int index = block.pixelIndex(x, y) < table.size() ? block.pixelIndex(x, y) : 0;
            const QRgb colour = index < table.size() ? table[index] : qRgb(0, 0, 0);
            if (!colours.contains(colour))
                colours.append(colour);
            // Written directly: setPixel refuses an index past the table.
            result.scanLine(y)[x] = uchar(colours.indexOf(colour));
        }
    }
    // Set last, because the table is only complete once every pixel has been visited. An 8x8 block
    // gives at most 64 entries, so each index fits a byte.
    result.setColorTable(colours);
    return result;
}

// What cutting a picture should give: the distinct tiles in order of first appearance, one
// reference for each whole block, and the lookup that led to them.
struct ReferenceCut
{
    QList<QImage> tiles;
    // One entry per whole block, left to right and then top to bottom.
    QList<ImageSlicer::TileRef> cells;
    // From the bytes of an orientation to the tile and the transform code it was entered with.
    QHash<QByteArray, ImageSlicer::TileRef> ids;
};

// Every orientation of every block looked up until one is known; a new block
// enters all its orientations, the lowest code kept where they repeat.
ReferenceCut referenceCut(const QImage& picture)
{
    NxImage next;
    next.setImage(picture);
    const QImage indexed = next.toIndexed();
    ReferenceCut cut;
    // Only whole blocks pass the two loop conditions: a 27x19 picture gives 3 columns by 2 rows,
    // six cells, and one 7 pixels wide gives none.
    for (int by = 0; by + 8 <= indexed.height(); by += 8) {
        for (int bx = 0; bx + 8 <= indexed.width(); bx += 8) {
            // The keys are built from this block before it is re-indexed. Once each block is
            // numbered by its own colours, two blocks with the same pattern in different colours
            // would have equal indexes.
            const QImage block = indexed.copy(bx, by, 8, 8);
            QList<QByteArray> keys;
            for (int t = 0; t < 8; ++t)
                keys << bytesOf(oriented(block, t));
            int hit = 0;
            while (hit < 8 && !cut.ids.contains(keys[hit]))
                ++hit;
            ImageSlicer::TileRef ref;
            if (hit < 8) {
                // Index and transform both come from the stored entry; the orientation that
                // happened to match is not combined with them.
                ref = cut.ids.value(keys[hit]);
            } else {
                // Read before the tile is appended, so the first tile gets index 0. The transform
                // of a new block's cell stays as TileRef sets it by default.
                ref.index = int(cut.tiles.size());
                cut.tiles << referenceOwnColours(block);
                // A block of one colour has eight equal keys, so only code 0 is entered and the
                // lookup grows by one; a block without any symmetry adds eight entries.
                for (int t = 0; t < 8; ++t)
                    if (!cut.ids.contains(keys[t]))
                        cut.ids.insert(keys[t], ImageSlicer::TileRef { ref.index, t });
            }
            cut.cells << ref;
        }
    }
    return cut;
}

// How a fit ends: every tile placed, no bank accepting a tile, or a chosen bank running out of
// slots while it is being filled. After either stop, the tiles handled before keep their new bank
// and pixels.
enum class Stop { None, PaletteFull, IndexOutOfRange };

// Each tile into the first bank whose used slots hold its colours or that
// has room for the rest, counting over every slot for every tile.
Stop referenceAssign(QList<ImageSlicer::Tile>& tiles, QList<ImageSlicer::Bank>& banks)
{
    // The order of the tiles matters: each one fills slots that the later ones are then matched
    // against.
    for (ImageSlicer::Tile& tile : tiles) {
        // Empty for an image that is not indexed. Such a tile needs no slots, so the first bank
        // accepts it.
        const QList<QRgb> colours = tile.image.colorTable();
        int chosen = -1;
        for (int b = 0; b < banks.size() && chosen < 0; ++b) {
            const ImageSlicer::Bank& bank = banks[b];
            int matches = 0;
            // Counted by slot, adding how often that slot's colour occurs in the tile's table. A
            // used slot holding colour 1 adds 2 for the table 1, 2, 1, and a colour held by
            // several slots is counted for each of them.
            for (int s = 0; s < qMin(bank.used.size(), bank.colours.size()); ++s)
                if (bank.used.testBit(s))
                    matches += int(colours.count(bank.colours[s]));
            const int free = int(bank.used.size() - bank.used.count(true));
            // With five colours of which two are matched, three free slots are enough; with two
            // free slots the search goes on to the next bank.
            if (matches == colours.size() || int(colours.size()) - matches <= free)
                chosen = b;
        }
        if (chosen < 0)
            return Stop::PaletteFull;
        ImageSlicer::Bank& bank = banks[chosen];
        // Each colour goes to the first slot that is unused or already holds it. The walk ends at
        // a gap even if a later slot has the colour: with slots 0, 2 and 5 used for colours 3, 1
        // and 4, colour 1 is written to slot 1 and colour 2 then goes to slot 3.
        for (QRgb colour : colours) {
            int s = 0;
            const int slotCount = int(qMin(bank.used.size(), bank.colours.size()));
            while (s < slotCount && bank.used.testBit(s) && bank.colours[s] != colour)
                ++s;
            // Colours of this tile placed before the overrun stay in the bank, while the tile
            // keeps its old image and bank number.
            if (s == slotCount)
                return Stop::IndexOutOfRange;
            bank.colours[s] = colour;
            bank.used.setBit(s);
        }
        QImage image(tile.image.width(), tile.image.height(), QImage::Format_Indexed8);
        image.setColorTable(bank.colours);
        // Widened because setPixel refuses an index past the table. The table is read back on the
        // next line so that the search below covers the added entries too.
        image.setColorCount(256);
        const QList<QRgb> table = image.colorTable();
        // A 32-bit tile gets a colour table only here, after the bank was chosen and filled. Its
        // colours therefore claim no slots and are looked up in the bank as it stands.
        const QImage old = tile.image.convertToFormat(QImage::Format_Indexed8);
        const QList<QRgb> oldTable = old.colorTable();
        for (int y = 0; y < old.height(); ++y) {
            for (int x = 0; x < old.width(); ++x) {
                const int index = old.pixelIndex(x, y) < oldTable.size() ? old.pixelIndex(x, y) : 0;
                // The first entry with that colour is taken. A colour the table lacks gives -1,
                // which becomes slot 0 when the pixel is written.
                const int slot = index < oldTable.size() ? int(table.indexOf(oldTable[index])) : 0;
                image.setPixel(x, y, uint(qMax(slot, 0)));
            }
        }
        tile.image = image;
        tile.bank = chosen;
    }
    // Reached only when every tile was placed. All tiles then share one table with the banks in
    // order, while their pixel values remain slot numbers within their own bank.
    QList<QRgb> all;
    for (const ImageSlicer::Bank& bank : banks)
        all << bank.colours;
    for (ImageSlicer::Tile& tile : tiles)
        tile.image.setColorTable(all);
    return Stop::None;
}

// A tile over the colours (its table, in the given order) whose pixels use
// them in a scrambled order, each at least once where the tile has room.
ImageSlicer::Tile tileOf(const QList<QRgb>& colours, int seed)
{
    QImage image(8, 8, QImage::Format_Indexed8);
    image.setColorTable(colours);
    for (int i = 0; i < 64; ++i) {
        // For five colours and seed 0 the pixels run 0, 2, 4, 1, 3 and repeat. An empty table is
        // handled apart because the remainder would divide by zero.
        const int value = colours.isEmpty() ? 0 : (i * 7 + seed) % int(colours.size());
        image.setPixel(i % 8, i / 8, uint(value));
    }
    return ImageSlicer::Tile { image, 0 };
}

// Consecutive colour numbers, so ranges can be made to overlap: coloursFrom(0, 4) and
// coloursFrom(2, 5) share colours 2 and 3.
QList<QRgb> coloursFrom(int first, int count)
{
    QList<QRgb> colours;
    for (int i = 0; i < count; ++i)
        colours << colourOf(first + i);
    return colours;
}

// Random colour sets, each drawn from one of the groups of `pool` colours, in
// random order.
Sets randomSets(int count, int pool, int largest, quint32 seed, int groups = 1)
{
    // A fixed seed gives the same sets on every run, so a failing row can be repeated.
    QRandomGenerator random(seed);
    Sets sets;
    for (int i = 0; i < count; ++i) {
        QList<QRgb> set;
        const int size = 1 + int(random.bounded(largest));
        // The offset of the group: with a pool of 16 and two groups, a set draws from colours 0 to
        // 15 or from 16 to 31, never from both.
        const int group = pool * int(random.bounded(groups));
        // Repeats are drawn again until the set is full, so the pool must hold at least `largest`
        // different colours or this never ends.
        while (set.size() < size) {
            const QRgb colour = colourOf(group + int(random.bounded(pool)));
            if (!set.contains(colour))
                set << colour;
        }
        sets << set;
    }
    return sets;
}

} // namespace

// The class has no fields: each test builds its own pictures and slicer, so none depends on
// another having run.
class TestImageSlicerReference : public QObject
{
    Q_OBJECT

private slots:
    void orientationsMatchWholeImageTransforms();
    void blockKeyReadsAnyOffset();
    void sliceMatchesReference_data();
    void sliceMatchesReference();
    void sliceKeepsThePicturesColours_data();
    void sliceKeepsThePicturesColours();
    void assignMatchesReference_data();
    void assignMatchesReference();
};

void TestImageSlicerReference::orientationsMatchWholeImageTransforms()
{
    QRandomGenerator random(11);
    QImage block(8, 8, QImage::Format_Indexed8);
    // Lets setPixel accept every value from 0 to 255.
    block.setColorCount(256);
    for (int round = 0; round < 20; ++round) {
        // The first ten rounds use the full range of values, the other ten only three, so that
        // many pixels in a block are equal.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                block.setPixel(x, y, uint(random.bounded(round < 10 ? 256 : 3)));
        const std::array<ImageSlicer::BlockKey, 8> keys
            = ImageSlicer::orientations(ImageSlicer::blockKey(block, 0, 0));
        // The position in the array is itself checked: entry t must be the orientation that
        // `oriented` makes for code t.
        for (int t = 0; t < 8; ++t)
            QCOMPARE(bytesOf(keys[size_t(t)]), bytesOf(oriented(block, t)));
    }
}

void TestImageSlicerReference::blockKeyReadsAnyOffset()
{
    QRandomGenerator random(5);
    // Neither side is a multiple of 8, and QImage pads the 27-byte rows to 28, so a key read by
    // stepping the width instead of the row length would not match.
    QImage indexed(27, 25, QImage::Format_Indexed8);
    indexed.setColorCount(256);
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            indexed.setPixel(x, y, uint(random.bounded(256)));
    // Every offset where a whole block fits, 18 rows by 20 columns, not just multiples of 8.
    for (int y = 0; y + 8 <= indexed.height(); ++y)
        for (int x = 0; x + 8 <= indexed.width(); ++x)
            QCOMPARE(bytesOf(ImageSlicer::blockKey(indexed, x, y)), bytesOf(indexed.copy(x, y, 8, 8)));
}

void TestImageSlicerReference::sliceMatchesReference_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::newRow("all distinct") << randomPicture(64, 48, 16, 0, 1);
    QTest::newRow("half repeated") << randomPicture(80, 64, 4, 50, 2);
    QTest::newRow("mostly repeated") << randomPicture(96, 64, 3, 95, 3);
    QTest::newRow("two colours, many equal blocks") << randomPicture(64, 64, 2, 30, 4);
    QTest::newRow("symmetric blocks in every orientation") << symmetricPicture();
    QTest::newRow("odd size, partial blocks dropped") << randomPicture(27, 19, 6, 40, 5);
    QTest::newRow("more than 256 colours") << randomPicture(64, 64, 400, 20, 6);
    QTest::newRow("one block") << randomPicture(8, 8, 5, 0, 7);
    QTest::newRow("narrower than a block") << randomPicture(7, 20, 5, 0, 8);
    // Whole blocks cover 40x40 of this picture, leaving a margin of five columns and three rows
    // that belongs to no cell.
    QTest::newRow("margin colours among the first 256") << randomPicture(45, 43, 600, 10, 9);
    QImage translucent = randomPicture(40, 24, 20, 30, 10).convertToFormat(QImage::Format_ARGB32);
    // Gives each pixel an alpha from its position and keeps its colour: pixel (7, 3) gets 283 %
    // 256 = 27.
    for (int y = 0; y < translucent.height(); ++y)
        for (int x = 0; x < translucent.width(); ++x)
            translucent.setPixel(x, y, (translucent.pixel(x, y) & 0xFFFFFF) | (uint(x * 40 + y) % 256) << 24);
    QTest::newRow("32-bit with alpha") << translucent;
    QTest::newRow("indexed picture")
        << randomPicture(48, 32, 9, 40, 11).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

void TestImageSlicerReference::sliceKeepsThePicturesColours_data()
{
    // Qt Test finds rows by the test's name plus _data, so sharing them takes this forwarding
    // slot.
    sliceMatchesReference_data();
}

// The picture's colours in Next colours, in order of first appearance, also
// those only the lines and columns past the last whole block show.
void TestImageSlicerReference::sliceKeepsThePicturesColours()
{
    QFETCH(QImage, picture);
    NxImage next;
    next.setImage(picture);
    ImageSlicer slicer(picture);
    slicer.sliceTiles();
    QCOMPARE(slicer.colours(), next.colours());
}

void TestImageSlicerReference::sliceMatchesReference()
{
    QFETCH(QImage, picture);
    const ReferenceCut expected = referenceCut(picture);

    ImageSlicer slicer(picture);
    // Connected before slicing, since a spy records only what is emitted after it is made.
    QSignalSpy processed(&slicer, &ImageSlicer::processed);
    slicer.sliceTiles();

    QCOMPARE(slicer.distinctTiles().size(), expected.tiles.size());
    for (int i = 0; i < expected.tiles.size(); ++i) {
        QCOMPARE(slicer.distinctTiles()[i].image, expected.tiles[i]);
        // Comparing indexed images goes by the colours their pixels show, so a table in another
        // order would pass above; the order is checked here.
        QCOMPARE(slicer.distinctTiles()[i].image.colorTable(), expected.tiles[i].colorTable());
    }
    QCOMPARE(slicer.cells().size(), expected.cells.size());
    for (int c = 0; c < expected.cells.size(); ++c) {
        QCOMPARE(slicer.cells()[c].index, expected.cells[c].index);
        QCOMPARE(slicer.cells()[c].transform, expected.cells[c].transform);
    }
    // Equal sizes, together with every key being found below, make the two sets of keys the same.
    QCOMPARE(slicer.tileIds().size(), expected.ids.size());
    for (auto it = slicer.tileIds().cbegin(); it != slicer.tileIds().cend(); ++it) {
        const QByteArray key = bytesOf(it.key());
        QVERIFY(expected.ids.contains(key));
        QCOMPARE(it.value().index, expected.ids.value(key).index);
        QCOMPARE(it.value().transform, expected.ids.value(key).transform);
    }
    // One signal for each cell, duplicates included, carrying the cell's position counted from 0.
    QCOMPARE(processed.size(), expected.cells.size());
    for (int i = 0; i < processed.size(); ++i)
        QCOMPARE(processed[i][0].toInt(), i);
}

void TestImageSlicerReference::assignMatchesReference_data()
{
    // One colour list per tile, in tile order.
    QTest::addColumn<Sets>("sets");
    // Slots filled before fitting, as an importer may: bank, slot, colour.
    QTest::addColumn<QList<QList<int>>>("prefill");
    // The last tile given as a 32-bit image, converted as it stands.
    QTest::addColumn<bool>("lastUnindexed");

    const QList<QList<int>> none;
    QTest::newRow("in order") << Sets { coloursFrom(0, 4), coloursFrom(2, 5), coloursFrom(20, 10) } << none
                              << false;
    QTest::newRow("colours not in order") << Sets { { colourOf(3), colourOf(1), colourOf(2) },
                                                    { colourOf(2), colourOf(9), colourOf(1), colourOf(3) },
                                                    { colourOf(9), colourOf(3) } }
                                          << none << false;
    QTest::newRow("duplicate colours across banks")
        << Sets { coloursFrom(0, 12),
                  coloursFrom(100, 10),
                  { colourOf(0), colourOf(100), colourOf(105) },
                  coloursFrom(5, 11) }
        << QList<QList<int>> { { 2, 0, 100 }, { 3, 0, 0 }, { 3, 1, 105 } } << false;
    // From an empty bank, the first table 1, 2, 1 takes only slots 0 and 1. The second table, 2,
    // 2, then matches slot 1 twice, which equals its size of two.
    QTest::newRow("duplicate colour in one table")
        << Sets { { colourOf(1), colourOf(2), colourOf(1) }, { colourOf(2), colourOf(2) } } << none << false;
    QTest::newRow("runs out of banks") << randomSets(60, 300, 14, 21) << none << false;
    // Seventeen new colours fit no bank, so the fit stops at the second tile and the third is
    // never looked at.
    QTest::newRow("one tile too many colours")
        << Sets { coloursFrom(0, 3), coloursFrom(50, 17), coloursFrom(9, 2) } << none << false;
    // Fifteen slots hold colour 7, so the matches come to 15 for a tile of three colours. As 3 -
    // 15 = -12 is within any free count, the bank is chosen, but colours 8 and 9 need two more
    // slots than it has left.
    QTest::newRow("slot overrun") << Sets { { colourOf(7), colourOf(8), colourOf(9) } }
                                  << QList<QList<int>> { { 0, 0, 7 },  { 0, 1, 7 },  { 0, 2, 7 },
                                                         { 0, 3, 7 },  { 0, 4, 7 },  { 0, 5, 7 },
                                                         { 0, 6, 7 },  { 0, 7, 7 },  { 0, 8, 7 },
                                                         { 0, 9, 7 },  { 0, 10, 7 }, { 0, 11, 7 },
                                                         { 0, 12, 7 }, { 0, 13, 7 }, { 0, 14, 7 } }
                                  << false;
    QTest::newRow("used slots with a gap")
        << Sets { { colourOf(1), colourOf(2) }, { colourOf(3), colourOf(4), colourOf(5) } }
        << QList<QList<int>> { { 0, 0, 3 }, { 0, 2, 1 }, { 0, 5, 4 } } << false;
    QTest::newRow("many tiles, two groups") << randomSets(400, 16, 6, 22, 2) << none << false;
    QTest::newRow("many tiles, few colours each") << randomSets(300, 60, 2, 23) << none << false;
    QTest::newRow("empty table") << Sets { {}, coloursFrom(0, 2) } << none << false;
    QTest::newRow("a tile not indexed") << Sets { coloursFrom(0, 3), coloursFrom(1, 4) } << none << true;
    QTest::newRow("a tile not indexed among many") << randomSets(100, 16, 6, 24, 2) << none << true;
}

void TestImageSlicerReference::assignMatchesReference()
{
    QFETCH(Sets, sets);
    QFETCH(QList<QList<int>>, prefill);
    QFETCH(bool, lastUnindexed);

    // The picture only serves to construct the slicer; nothing is sliced, and the tiles are put in
    // by hand below.
    ImageSlicer slicer(QImage(8, 8, QImage::Format_RGB32));
    slicer.reset();
    for (const QList<int>& fill : prefill) {
        slicer.banks()[fill[0]].used.setBit(fill[1]);
        slicer.banks()[fill[0]].colours[fill[1]] = colourOf(fill[2]);
    }
    // The position is the seed, so tiles with equal colours can still differ in their pixels.
    for (int i = 0; i < sets.size(); ++i)
        slicer.distinctTiles() << tileOf(sets[i], i);
    // Pixels past the table read as colour 0; one such pixel per table.
    for (ImageSlicer::Tile& tile : slicer.distinctTiles())
        tile.image.scanLine(7)[7] = uchar(tile.image.colorCount() + 3);
    if (lastUnindexed) {
        QImage& last = slicer.distinctTiles().last().image;
        // Put back to a valid index first, because the conversion to 32 bits looks every pixel up
        // in the table.
        last.scanLine(7)[7] = 0;
        last = last.convertToFormat(QImage::Format_RGB32);
    }

    // Copies, so the reference leaves the slicer's own tiles and banks as they were. It runs first
    // because an expected warning must be announced before the call that prints it.
    QList<ImageSlicer::Tile> tiles = slicer.distinctTiles();
    QList<ImageSlicer::Bank> banks = slicer.banks();
    const Stop stop = referenceAssign(tiles, banks);
    // The rows that are about a stop do stop.
    const QByteArray row = QTest::currentDataTag();
    QCOMPARE(stop == Stop::PaletteFull, row == "runs out of banks" || row == "one tile too many colours");
    QCOMPARE(stop == Stop::IndexOutOfRange, row == "slot overrun");
    if (stop == Stop::PaletteFull)
        QTest::ignoreMessage(QtWarningMsg, "Palette full!");
    if (stop == Stop::IndexOutOfRange)
        QTest::ignoreMessage(QtWarningMsg, "Palette index out of range");
    // The announced warning is part of the check: Qt Test fails the row if an ignored message
    // never arrives.
    QCOMPARE(slicer.assignBanks(), stop == Stop::None);

    // Also compared after a stop, so the tiles placed before it and those left untouched must
    // agree as well.
    for (int i = 0; i < tiles.size(); ++i) {
        QCOMPARE(slicer.distinctTiles()[i].bank, tiles[i].bank);
        QCOMPARE(slicer.distinctTiles()[i].image, tiles[i].image);
        QCOMPARE(slicer.distinctTiles()[i].image.colorTable(), tiles[i].image.colorTable());
    }
    // After an overrun this includes the slots filled for the tile that failed.
    for (int b = 0; b < banks.size(); ++b) {
        QCOMPARE(slicer.banks()[b].used, banks[b].used);
        QCOMPARE(slicer.banks()[b].colours, banks[b].colours);
    }
}

QTEST_GUILESS_MAIN(TestImageSlicerReference)
#include "tst_imageslicerreference.moc"
