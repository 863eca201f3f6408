/*
 * Checks picture conversion to the Next's colours: snapping, indexing, remapping onto a palette,
 * turning and hashing. Random pictures go through NxImage and through Reference, a slow model with
 * one search per pixel, and the two results must agree pixel by pixel. Small hand-made pictures
 * pin down what random ones may miss, such as ties, a transparent entry, or more than 256 colours.
 * The helpers build pictures from fixed seeds or listed indexes, so a failure repeats on the next
 * run. In most tests setImage comes first, because the colour list, toIndexed and remap all depend
 * on the picture it takes.
 */
#include "model/nximage.h"
#include "model/palette.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Straightforward forms of the conversions, one search per pixel, to hold the
// table-driven ones against.
struct Reference
{
    QImage image;
    QList<QRgb> colours;

    // Walks the picture row by row from the top left, so colours ends up in order of first
    // appearance; that order defines the indexes expected from toIndexed. Each pixel is read
    // before its snapped value is written back, which lets the loop work in place.
    explicit Reference(const QImage& source)
    {
        image = source.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = Palette::nearestColour(QColor(image.pixel(x, y))).rgba();
                if (!colours.contains(c))
                    colours.append(c);
                image.setPixel(x, y, c);
            }
        }
    }

    // Gives the index remap should choose: the first exact match if there is one, otherwise the
    // entry at the smallest squared RGB distance.
    static int nearest(const Palette& palette, QRgb pixel)
    {
        const QColor target = QColor::fromRgb(pixel);
        // QColor equality covers alpha as well as red, green and blue, and target is opaque. An
        // entry with any other alpha is passed over here, even when its colour is the same, and
        // can win only in the distance search below.
        for (int i = 0; i < 256; ++i) {
            if (palette.colour(i) == target)
                return i;
        }
        int best = 0;
        int bestDistance = INT_MAX;
        for (int i = 0; i < 256; ++i) {
            const QColor c = palette.colour(i);
            // Alpha takes no part in the distance. The largest possible sum is 3 * 255 * 255 =
            // 195075, so int is wide enough.
            const int d = (c.red() - target.red()) * (c.red() - target.red())
                + (c.green() - target.green()) * (c.green() - target.green())
                + (c.blue() - target.blue()) * (c.blue() - target.blue());
            // The strict comparison keeps the lowest index when distances tie.
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }
};

// Draws colourCount colours, then picks one of them at random for each pixel. The same seed gives
// the same picture. Alpha is random too, so the conversions under test have to ignore it.
// colourCount must be above 0, and repeated draws can leave fewer distinct colours than asked for.
QImage randomImage(int width, int height, int colourCount, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<QRgb> colours;
    for (int i = 0; i < colourCount; ++i)
        colours.append(
            qRgba(random.bounded(256), random.bounded(256), random.bounded(256), random.bounded(256)));
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colours.at(random.bounded(colourCount)));
    }
    return image;
}

// The 9-bit Next colour n (red level in bits 8-6, green 5-3, blue 2-0) as
// the palette reads it.
QRgb nextColour(int n)
{
    Palette palette;
    const int blue = n & 7;
    // Packs the levels into a palette word: red in bits 15-13, green in 12-10, the upper two blue
    // bits in 9-8 and the lowest blue bit in bit 0. For n = 300 the levels are 4, 5 and 4, giving
    // 0x8000 | 0x1400 | 0x0200 = 0x9600.
    palette.setEntry(0, ushort(((n >> 6) << 13) | (((n >> 3) & 7) << 10) | ((blue >> 1) << 8) | (blue & 1)));
    // QColor::rgb() gives an opaque value, so the result can be compared directly with RGB32
    // pixels.
    return palette.colour(0).rgb();
}

// Takes the indexes row by row; pixels needs at least width * height values, each from 0 to 255.
QImage indexedImage(int width, int height, const QList<int>& pixels)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(i, 255 - i, i / 2));
    // The table has to be in place before the pixels, since setPixel on an indexed image takes
    // only indexes the table holds. Its 256 colours all differ, so a changed table shows up in a
    // comparison.
    image.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, uint(pixels.at(y * width + x)));
    }
    return image;
}

// Reads the indexes back in the row order indexedImage takes them, so the two can be compared as
// plain lists. The image must be an indexed one.
QList<int> indexesOf(const QImage& image)
{
    QList<int> result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            result.append(image.pixelIndex(x, y));
    }
    return result;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot it is named after.
class TestNxImage : public QObject
{
    Q_OBJECT

private slots:
    void newImage()
    {
        NxImage image;
        QVERIFY(image.image().isNull());
        QVERIFY(image.colours().isEmpty());
        QVERIFY(image.toIndexed().isNull());
    }

    void snapsInOrderOfAppearance()
    {
        // Levels lie about 36 apart. 20 is 17 from 37 but 20 from 0, so it goes up; in (250, 9,
        // 24) the 9 drops to 0 and the 24 rises to 37. The grey is in row 0 and the red in row 1,
        // which fixes their order in the list.
        QImage source(3, 2, QImage::Format_RGB32);
        source.fill(qRgb(0, 0, 0));
        source.setPixel(2, 0, qRgb(20, 20, 20));
        source.setPixel(0, 1, qRgb(250, 9, 24));
        NxImage image;
        image.setImage(source);
        QCOMPARE(image.image().format(), QImage::Format_RGB32);
        QCOMPARE(image.colours(), QList<QRgb>({ qRgb(0, 0, 0), qRgb(37, 37, 37), qRgb(255, 0, 37) }));
        QCOMPARE(image.image().pixel(2, 0), qRgb(37, 37, 37));
        QCOMPARE(image.image().pixel(0, 1), qRgb(255, 0, 37));
        QCOMPARE(image.image().pixel(1, 1), qRgb(0, 0, 0));
    }

    void dropsAlpha()
    {
        // The two pixels differ only in alpha, so they must share one entry in the colour list.
        // The nearest levels are 110 for 100, 146 for 150 and 183 for 200.
        QImage source(2, 1, QImage::Format_ARGB32);
        source.setPixel(0, 0, qRgba(100, 150, 200, 0x80));
        source.setPixel(1, 0, qRgba(100, 150, 200, 0xFF));
        NxImage image;
        image.setImage(source);
        QCOMPARE(image.colours(), QList<QRgb>({ qRgb(110, 146, 183) }));
        QCOMPARE(qAlpha(image.image().pixel(0, 0)), 255);
    }

    void matchesReference_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("colourCount");
        QTest::newRow("few colours") << 37 << 21 << 12;
        // Snapping leaves at most 512 distinct colours, but that is still enough for the list to
        // outgrow a 256-entry table.
        QTest::newRow("many colours") << 64 << 64 << 4000;
        QTest::newRow("one column") << 1 << 50 << 30;
    }

    // Snapping, the colour list, toIndexed and remap against the
    // one-search-per-pixel reference, on random pictures.
    void matchesReference()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, colourCount);
        const QImage source = randomImage(width, height, colourCount, quint32(width * 31 + colourCount));
        const Reference reference(source);
        NxImage image;
        image.setImage(source);
        QCOMPARE(image.colours(), reference.colours);
        QCOMPARE(image.image(), reference.image);

        const QImage indexed = image.toIndexed();
        QCOMPARE(indexed.format(), QImage::Format_Indexed8);
        QCOMPARE(indexed.colorCount(), 256);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int position = int(reference.colours.indexOf(reference.image.pixel(x, y)));
                // Later colours have no entry of their own in the table;
                // lineIndexerMatchesReference and toIndexedCutsTable cover what they become.
                if (position < 256)
                    QCOMPARE(indexed.pixelIndex(x, y), position);
            }
        }

        Palette palette;
        QRandomGenerator random(7);
        // Random words can give the same colour to several entries, in which case the lowest
        // matching index is expected. Entry 9 is made transparent so that the exact search has one
        // to pass over.
        for (int i = 0; i < 256; ++i)
            palette.setEntry(i, ushort(random.bounded(0x10000)));
        palette.setTransparencyIndex(9);
        const QImage remapped = image.remap(&palette);
        QCOMPARE(remapped.colorTable(), palette.colourTable());
        for (int y = 0; y < height; ++y) {
            // The search starts from the snapped pixel, not the source pixel, because remap works
            // on the picture setImage has already converted.
            for (int x = 0; x < width; ++x)
                QCOMPARE(remapped.pixelIndex(x, y), Reference::nearest(palette, reference.image.pixel(x, y)));
        }
    }

    void lineIndexerMatchesReference_data() { matchesReference_data(); }

    // Line by line, the indexes and colours toIndexed gives after setImage:
    // colours past the 256th read as index 0.
    void lineIndexerMatchesReference()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, colourCount);
        const QImage source = randomImage(width, height, colourCount, quint32(width * 31 + colourCount));
        const Reference reference(source);
        const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
        // One indexer serves the whole picture, as an index given on one line must mean the same
        // colour on the next. Lines go in from top to bottom to match the reference's order of
        // appearance.
        NxImage::LineIndexer indexer;
        // Filled with 0xAA so that a byte the indexer fails to write does not pass for index 0.
        std::vector<uchar> line(size_t(width), 0xAA);
        for (int y = 0; y < height; ++y) {
            // An RGB32 scan line holds one 32-bit QRgb per pixel, which is what makes the cast
            // valid.
            indexer.index(reinterpret_cast<const QRgb*>(rgb.constScanLine(y)), width, line.data());
            for (int x = 0; x < width; ++x) {
                const qsizetype position = reference.colours.indexOf(reference.image.pixel(x, y));
                QCOMPARE(int(line[size_t(x)]), position < 256 ? int(position) : 0);
                QCOMPARE(indexer.colours().value(line[size_t(x)]),
                         reference.colours.value(position < 256 ? position : 0));
            }
        }
        // The list keeps growing past 256 colours, although the indexes written to the line do
        // not.
        QCOMPARE(indexer.colours(), reference.colours);
    }

    void toIndexedTable()
    {
        QImage source(2, 2, QImage::Format_RGB32);
        source.fill(qRgb(255, 255, 255));
        source.setPixel(1, 1, qRgb(0, 0, 0));
        NxImage image;
        image.setImage(source);
        const QImage indexed = image.toIndexed();
        QCOMPARE(indexed.colorCount(), 256);
        QCOMPARE(indexed.color(0), qRgb(255, 255, 255));
        QCOMPARE(indexed.color(1), qRgb(0, 0, 0));
        // Unused entries are transparent black, which differs from the opaque black at index 1.
        for (int i = 2; i < 256; ++i)
            QCOMPARE(indexed.color(i), qRgba(0, 0, 0, 0));
        QCOMPARE(indexesOf(indexed), QList<int>({ 0, 0, 0, 1 }));
    }

    void toIndexedCutsTable()
    {
        // 300 distinct Next colours: the table keeps the first 256.
        QImage source(300, 1, QImage::Format_RGB32);
        for (int x = 0; x < 300; ++x)
            source.setPixel(x, 0, nextColour(x));
        NxImage image;
        image.setImage(source);
        QCOMPARE(image.colours().size(), 300);
        const QImage indexed = image.toIndexed();
        QCOMPARE(indexed.colorCount(), 256);
        QCOMPARE(indexed.colorTable(), image.colours().mid(0, 256));
        // Colour 255 is the last with an index of its own; colour 299 falls back to 0.
        QCOMPARE(indexed.pixelIndex(255, 0), 255);
        QCOMPARE(indexed.pixelIndex(299, 0), 0);
    }

    // A picture of all 512 colours the Next shows converts to itself: the
    // pixels stay, the colour list is in order of appearance, and both halves
    // remap onto a palette holding them to the indices they came from.
    void everyNextColourConvertsToItself()
    {
        QImage source(32, 16, QImage::Format_RGB32);
        for (int n = 0; n < 512; ++n)
            source.setPixel(n % 32, n / 32, nextColour(n));
        NxImage image;
        image.setImage(source);
        QCOMPARE(image.image(), source);
        QCOMPARE(image.colours().size(), 512);
        for (int n = 0; n < 512; ++n)
            QCOMPARE(image.colours().at(n), nextColour(n));

        for (int half = 0; half < 2; ++half) {
            Palette palette;
            QList<int> expected;
            for (int i = 0; i < 256; ++i)
                palette.setColour(i, QColor(nextColour(half * 256 + i)));
            QImage part = source.copy(0, half * 8, 32, 8);
            for (int i = 0; i < 256; ++i)
                expected.append(i);
            // The second setImage must start a new colour list: the second half is also expected
            // to give indexes 0 to 255, not 256 onwards.
            image.setImage(part);
            QCOMPARE(indexesOf(image.remap(&palette)), expected);
            QCOMPARE(indexesOf(image.toIndexed()), expected);
            QCOMPARE(image.toIndexed().colorTable(), palette.colourTable());
        }
    }

    void remapNullPalette()
    {
        NxImage image;
        // The picture itself is not null, so a null result can only come from the missing palette.
        image.setImage(QImage(4, 4, QImage::Format_RGB32));
        QVERIFY(image.remap(QPointer<Palette>()).isNull());
    }

    void remapChoices_data()
    {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<QList<int>>("entries"); // index, word pairs over a white palette
        QTest::addColumn<int>("transparencyIndex");
        QTest::addColumn<int>("expected");
        QTest::newRow("exact") << qRgb(0, 0, 0) << QList<int>({ 7, 0x0000 }) << -1 << 7;
        // (37, 37, 0) is 1369 away from both (37, 0, 0) and (0, 37, 0).
        QTest::newRow("tie lower first")
            << qRgb(37, 37, 0) << QList<int>({ 3, 0x2000, 5, 0x0400 }) << -1 << 3;
        // The same two colours with their places swapped: index 3 still wins, so position decides
        // the tie, not colour.
        QTest::newRow("tie lower second")
            << qRgb(37, 37, 0) << QList<int>({ 3, 0x0400, 5, 0x2000 }) << -1 << 3;
        // (73, 0, 0) is 36 * 36 = 1296 from (37, 0, 0) at index 5 and 73 * 73 + 37 * 37 = 6698
        // from (0, 37, 0) at index 3, so the higher index is right.
        QTest::newRow("nearer wins") << qRgb(73, 0, 0) << QList<int>({ 3, 0x0400, 5, 0x2000 }) << -1 << 5;
        // The transparent entry never matches exactly, but is at distance 0.
        QTest::newRow("transparent alone") << qRgb(255, 0, 0) << QList<int>({ 4, 0xE000 }) << 4 << 4;
        // Distance alone would stop at index 4. The exact search passes over it, as it is
        // transparent, and finds 200.
        QTest::newRow("transparent then opaque twin")
            << qRgb(255, 0, 0) << QList<int>({ 4, 0xE000, 200, 0xE000 }) << 4 << 200;
        QTest::newRow("opaque twin first")
            << qRgb(255, 0, 0) << QList<int>({ 4, 0xE000, 200, 0xE000 }) << 200 << 4;
        // 240 snaps to 255, which every entry matches, so the first one is taken.
        QTest::newRow("white everywhere") << qRgb(240, 240, 240) << QList<int>() << -1 << 0;
    }

    void remapChoices()
    {
        QFETCH(QRgb, pixel);
        QFETCH(QList<int>, entries);
        QFETCH(int, transparencyIndex);
        QFETCH(int, expected);
        Palette palette;
        for (int i = 0; i < 256; ++i)
            palette.setEntry(i, 0xFFFF);
        // Entries come in pairs, so the loop steps by two; an empty list leaves the palette all
        // white.
        for (int i = 0; i + 1 < entries.size(); i += 2)
            palette.setEntry(entries.at(i), ushort(entries.at(i + 1)));
        palette.setTransparencyIndex(transparencyIndex);
        QImage source(2, 2, QImage::Format_RGB32);
        source.fill(pixel);
        NxImage image;
        image.setImage(source);
        const QImage remapped = image.remap(&palette);
        QCOMPARE(remapped.size(), QSize(2, 2));
        QCOMPARE(indexesOf(remapped), QList<int>(4, expected));
    }

    void remapDefaultPalette()
    {
        Palette palette;
        palette.setEntries(Palette::defaultEntries());
        QImage source(2, 1, QImage::Format_RGB32);
        source.setPixel(0, 0, qRgb(255, 0, 0));
        source.setPixel(1, 0, qRgb(255, 255, 255));
        NxImage image;
        image.setImage(source);
        QCOMPARE(indexesOf(image.remap(&palette)), QList<int>({ 224, 255 }));
    }

    void transformed_data()
    {
        QTest::addColumn<bool>("rotate");
        QTest::addColumn<bool>("flip");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<int>>("pixels");
        // Source, 3 wide and 2 high:  1 2 3 / 4 5 6
        QTest::newRow("none") << false << false << false << QSize(3, 2) << QList<int>({ 1, 2, 3, 4, 5, 6 });
        QTest::newRow("mirror") << false << false << true << QSize(3, 2) << QList<int>({ 3, 2, 1, 6, 5, 4 });
        QTest::newRow("flip") << false << true << false << QSize(3, 2) << QList<int>({ 4, 5, 6, 1, 2, 3 });
        QTest::newRow("flip mirror") << false << true << true << QSize(3, 2)
                                     << QList<int>({ 6, 5, 4, 3, 2, 1 });
        QTest::newRow("rotate") << true << false << false << QSize(2, 3) << QList<int>({ 4, 1, 5, 2, 6, 3 });
        // Mirror and flip act on the turned picture. Turning gives 4 1 / 5 2 / 6 3, and mirroring
        // its rows gives 1 4 / 2 5 / 3 6. Mirroring first and then turning would give 6 3 / 5 2 /
        // 4 1, which is the row for rotate flip.
        QTest::newRow("rotate mirror")
            << true << false << true << QSize(2, 3) << QList<int>({ 1, 4, 2, 5, 3, 6 });
        QTest::newRow("rotate flip") << true << true << false << QSize(2, 3)
                                     << QList<int>({ 6, 3, 5, 2, 4, 1 });
        // A quarter turn anticlockwise.
        QTest::newRow("rotate flip mirror")
            << true << true << true << QSize(2, 3) << QList<int>({ 3, 6, 2, 5, 1, 4 });
    }

    void transformed()
    {
        QFETCH(bool, rotate);
        QFETCH(bool, flip);
        QFETCH(bool, mirror);
        QFETCH(QSize, size);
        QFETCH(QList<int>, pixels);
        const QImage source = indexedImage(3, 2, { 1, 2, 3, 4, 5, 6 });
        const QImage result = NxImage::transformed(source, rotate, flip, mirror);
        QCOMPARE(result.format(), QImage::Format_Indexed8);
        QCOMPARE(result.size(), size);
        QCOMPARE(result.colorTable(), source.colorTable());
        QCOMPARE(indexesOf(result), pixels);

        // The same on 32-bit pixels.
        QImage rgb(3, 2, QImage::Format_RGB32);
        // The red channel carries the same numbers 1 to 6, so the expected list serves both pixel
        // formats.
        for (int i = 0; i < 6; ++i)
            rgb.setPixel(i % 3, i / 3, qRgb(i + 1, 0, 0));
        const QImage rgbResult = NxImage::transformed(rgb, rotate, flip, mirror);
        QCOMPARE(rgbResult.format(), QImage::Format_RGB32);
        QCOMPARE(rgbResult.size(), size);
        for (int i = 0; i < pixels.size(); ++i)
            QCOMPARE(qRed(rgbResult.pixel(i % size.width(), i / size.width())), pixels.at(i));
    }

    void rotateWideImage()
    {
        // Only the top left pixel is marked. A clockwise turn moves (x, y) to (height - 1 - y, x),
        // so (0, 0) lands at (7, 0), the top right of the 8 by 16 result.
        QList<int> pixels(16 * 8, 0);
        pixels[0] = 9;
        const QImage result = NxImage::transformed(indexedImage(16, 8, pixels), true, false, false);
        QCOMPARE(result.size(), QSize(8, 16));
        QCOMPARE(result.pixelIndex(7, 0), 9);
    }

    void imageHash()
    {
        // Four pixels wide, so the scan lines carry no padding bytes: the
        // hash covers every byte of every line.
        const QList<int> pixels = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
        QImage a = indexedImage(4, 3, pixels);
        QImage b = indexedImage(4, 3, pixels);
        // Only the colour table changes here, and the hash must stay the same, as it depends on
        // the indexes alone.
        b.setColorTable(QList<QRgb>(256, qRgb(1, 2, 3)));
        const QString hash = NxImage::imageHash(a);
        // A SHA-1 digest is 20 bytes, written as 40 hex digits.
        QCOMPARE(hash.size(), 40);
        QCOMPARE(hash, hash.toLower());
        QCOMPARE(NxImage::imageHash(b), hash);
        // Changes the very last pixel from 12 to 0, which shows that the hash reaches the end of
        // the last line.
        b.setPixel(3, 2, 0);
        QVERIFY(NxImage::imageHash(b) != hash);

        // 8 by 8 pixels at one byte each make 64 zero bytes with no padding, so the hash must
        // equal the SHA-1 of those bytes alone, with no size or format mixed in.
        QImage blank(8, 8, QImage::Format_Indexed8);
        blank.fill(0);
        QCOMPARE(NxImage::imageHash(blank),
                 QString::fromLatin1(
                     QCryptographicHash::hash(QByteArray(64, '\0'), QCryptographicHash::Sha1).toHex()));
    }
};

// QImage needs no GUI application, so the tests run without a display. The moc include below is
// needed because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestNxImage)
#include "tst_nximage.moc"
