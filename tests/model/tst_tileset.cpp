/*
 * Checks what edits to a tile set do to its tiles, which signals they send and in what order, and
 * how tiles turn into pixels and follow a palette. A typical test builds its own TileSet, puts it
 * in a starting state, attaches a Recorder, makes its edits, then compares the recorded texts and
 * the tiles. Attaching the Recorder after the set-up matters, because signals sent during set-up
 * would otherwise land in the list. Tile order is followed by numbering the tile values first and
 * reading them back as letters. Rendered tiles are compared both with fixed pixel values and with
 * the reference renderer in ReferenceTileImage.
 */
#include "model/nximage.h"
#include "model/palette.h"
#include "model/tile.h"
#include "model/tileset.h"
#include "support/referencetileimage.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

// Records every signal of a tile set, in the order they arrive.
struct Recorder
{
    // One text per signal with its arguments, such as "moved 2 5", so a single QCOMPARE covers
    // order, arguments and repeats. Tests clear it to drop what came before the step they look at.
    QStringList events;

    // The lambdas capture this and the connections name no context object, so they last as long as
    // the tile set does. A Recorder must therefore stay at the address where it was built, and
    // must still exist whenever the set sends a signal. The connections are direct, so events
    // holds the texts in the order of emission.
    explicit Recorder(TileSet* tiles)
    {
        QObject::connect(tiles, &TileSet::nameChanged, [this](const QString& n) { events << "name " + n; });
        QObject::connect(tiles, &TileSet::tileChanged,
                         [this](int i) { events << QStringLiteral("changed %1").arg(i); });
        QObject::connect(tiles, &TileSet::tileDeleted,
                         [this](int i) { events << QStringLiteral("deleted %1").arg(i); });
        QObject::connect(tiles, &TileSet::tileInserted,
                         [this](int i) { events << QStringLiteral("inserted %1").arg(i); });
        QObject::connect(tiles, &TileSet::tileSwapped,
                         [this](int a, int b) { events << QStringLiteral("swapped %1 %2").arg(a).arg(b); });
        QObject::connect(tiles, &TileSet::structureAboutToChange, [this] { events << "about"; });
        QObject::connect(tiles, &TileSet::structureChanged,
                         [this](const QString& t) { events << "structure " + t; });
        QObject::connect(tiles, &TileSet::restored, [this] { events << "restored"; });
        QObject::connect(tiles, &TileSet::paletteChanged, [this] { events << "palette"; });
        QObject::connect(tiles, &TileSet::tileMoved,
                         [this](int a, int b) { events << QStringLiteral("moved %1 %2").arg(a).arg(b); });
    }
};

// Marks tile i with value i so that its position can be followed.
void markTiles(TileSet& tiles)
{
    // The value belongs to the Tile object and travels with it, so after an edit it still tells
    // the place the tile had here.
    for (int i = 0; i < tiles.tileCount(); ++i)
        tiles.tile(i)->setValue(i);
}

// Spells the current order with one letter per tile: value 0 gives A, value 6 gives G. After
// markTiles a set of three reads "ABC", and deleting the middle tile leaves "AC". A value of -2
// gives '?', which the insertTile test uses to make the new tile stand out.
QString order(const TileSet& tiles)
{
    QString result;
    for (const Tile* tile : tiles.tiles())
        result.append(QChar('A' + tile->value()));
    return result;
}

// Builds an 8x8 indexed image from a list of pixel indexes, row by row: entry 8 is the first pixel
// of the second row. A short list leaves the remaining pixels at 0, and entries past the 64th are
// ignored.
QImage tileWith(const QList<int>& pixels)
{
    QImage image(8, 8, QImage::Format_Indexed8);
    // The table has to be in place before the pixels: setPixel on an indexed image refuses an
    // index that lies beyond the colour table.
    image.setColorTable(Tile::blankColourTable());
    image.fill(0);
    for (int i = 0; i < pixels.size() && i < 64; ++i)
        image.setPixel(i % 8, i / 8, uint(pixels.at(i)));
    return image;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table for the
// slot of the same name without the ending, which then runs once for each row and reads its
// columns with QFETCH. The names of such a pair must stay in step, and so must the column names
// and types with the QFETCH lines.
class TestTileSet : public QObject
{
    Q_OBJECT

private slots:
    // Signals and slots keep their order and parameter names: connections by
    // name and the edit recorder rely on them.
    void metaObject()
    {
        const QMetaObject& mo = TileSet::staticMetaObject;
        const QStringList expected
            = { "nameChanged(QString) name",
                "tileChanged(int) index",
                "tileDeleted(int) index",
                "tileInserted(int) index",
                "tileSwapped(int,int) first,second",
                "structureAboutToChange() ",
                "structureChanged(QString) text",
                "restored() ",
                "paletteChanged() ",
                "tileMoved(int,int) from,to",
                "setName(QString) name",
                "setHiRes(bool) hiRes",
                "setPalette(QPointer<Palette>) palette",
                "notifyImageChanged(int) index",
                "importZXFont(int,int,int,int,QString) index,foreIndex,backIndex,offset,filename",
                "importImage(int,QImage,int) index,image,offset",
                "importNxt(QString) filename",
                "clearImage(int) index",
                "deleteTile(int) index",
                "insertTile(int) index",
                "updateColour(int,QColor) index,colour" };
        QStringList actual;
        // Starting at methodOffset leaves out what QObject itself declares, so the list holds just
        // the methods TileSet adds, in declaration order.
        for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
            const QMetaMethod m = mo.method(i);
            // The text is the signature, a space and the parameter names joined by commas. A
            // method without parameters therefore ends in a bare space, as in "restored() " above.
            actual << QString::fromLatin1(m.methodSignature() + ' ' + m.parameterNames().join(','));
        }
        QCOMPARE(actual, expected);
        // The ten signals come first in the list; the positions used below count from zero over
        // the same list. Adding or moving an entry shifts them: 14 is importZXFont, 16 is
        // importNxt and 20 is updateColour.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(mo.method(mo.methodOffset() + i).methodType(), QMetaMethod::Signal);
        QCOMPARE(mo.method(mo.methodOffset() + 20).access(), QMetaMethod::Private);
        QCOMPARE(mo.method(mo.methodOffset() + 14).typeName(), "bool");
        QCOMPARE(mo.method(mo.methodOffset() + 16).typeName(), "bool");

        const QMetaObject& tile = Tile::staticMetaObject;
        // Tile adds exactly one method to the meta-object, so a new signal, slot or invokable
        // method on it makes this fail.
        QCOMPARE(tile.methodCount() - tile.methodOffset(), 1);
        QCOMPARE(tile.method(tile.methodOffset()).methodSignature(), QByteArray("setValue(int)"));
    }

    void construction_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        // -100 is a marker, not a count: it tells the test to use the constructor that takes no
        // count, which makes 512 tiles. The "negative" row passes a real negative count, which
        // ends as an empty set.
        QTest::newRow("default") << -100 << 512;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("negative") << -3 << 0;
        QTest::newRow("five") << 5 << 5;
    }

    // A fresh set has an id but no palette, palette id or name. Its tiles are blank, belong to the
    // set and have palette offset 0, unlike a Tile built on its own or one added by insertTile,
    // which start at 1.
    void construction()
    {
        QFETCH(int, count);
        QFETCH(int, expected);
        QObject parent;
        // The parent on the stack owns the set and deletes it at the end of the case, also when a
        // failed check returns early.
        TileSet* tiles = count == -100 ? new TileSet(&parent) : new TileSet(count, &parent);
        QCOMPARE(tiles->tileCount(), expected);
        QVERIFY(!tiles->id().isNull());
        QVERIFY(tiles->paletteId().isNull());
        QVERIFY(tiles->palette().isNull());
        QVERIFY(tiles->name().isEmpty());
        QVERIFY(!tiles->hiRes());
        for (const Tile* tile : tiles->tiles()) {
            QCOMPARE(tile->parent(), tiles);
            QCOMPARE(tile->paletteOffset(), 0);
            QCOMPARE(tile->attributes(), 0);
            QCOMPARE(tile->value(), 0);
            QCOMPARE(tile->image()->size(), QSize(8, 8));
            QCOMPARE(tile->image()->format(), QImage::Format_Indexed8);
            QCOMPARE(tile->image()->colorTable(), QList<QRgb>(256, qRgb(0, 0, 0)));
            QCOMPARE(tile->image()->pixelIndex(7, 7), 0);
        }
    }

    void newTileDefaults()
    {
        Tile tile;
        // The offset of a tile made outside a set is 1; the tiles a TileSet constructor makes have
        // 0.
        QCOMPARE(tile.paletteOffset(), 1);
        QVERIFY(tile.parent() == nullptr);
        tile.setImage(tileWith({ 5 }));
        QCOMPARE(tile.image()->pixelIndex(0, 0), 5);
    }

    void setName()
    {
        TileSet tiles(1, nullptr);
        Recorder recorder(&tiles);
        // The name starts out empty, so a null QString changes nothing and sends no signal. The
        // same goes for the second "Forest", which leaves one event for three calls.
        tiles.setName(QString());
        tiles.setName("Forest");
        tiles.setName("Forest");
        QCOMPARE(recorder.events, QStringList({ "name Forest" }));
    }

    // Reading outside the set is allowed: just below the first index and at the count, tile gives
    // a null pointer and tilePaletteOffset gives 0.
    void tileAccess()
    {
        TileSet tiles(3, nullptr);
        tiles.tile(1)->setPaletteOffset(7);
        QCOMPARE(tiles.tilePaletteOffset(1), 7);
        QCOMPARE(tiles.tilePaletteOffset(-1), 0);
        QCOMPARE(tiles.tilePaletteOffset(3), 0);
        QVERIFY(tiles.tile(3) == nullptr);
        QVERIFY(tiles.tile(-1) == nullptr);
    }

    // A drawn pixel takes its high four bits from the low four bits of the offset and its low four
    // bits from the tile. With offset 2, 0x13 becomes 0x23: the tile's own high 1 is dropped.
    // Offset 18 is 0x12, so it draws like 2, and -1 has all bits set, so it draws like 15.
    void tileImagePixels_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("offset 2") << 2 << QList<int>({ 0x20, 0x2F, 0x23, 0x2F });
        QTest::newRow("offset 18") << 18 << QList<int>({ 0x20, 0x2F, 0x23, 0x2F });
        QTest::newRow("offset -1") << -1 << QList<int>({ 0xF0, 0xFF, 0xF3, 0xFF });
        QTest::newRow("offset 0") << 0 << QList<int>({ 0x00, 0x0F, 0x03, 0x0F });
        QTest::newRow("offset 15") << 15 << QList<int>({ 0xF0, 0xFF, 0xF3, 0xFF });
        // Offsets from damaged files keep their low four bits and never overflow.
        QTest::newRow("offset 2^28 + 3") << (1 << 28) + 3 << QList<int>({ 0x30, 0x3F, 0x33, 0x3F });
        QTest::newRow("offset INT_MIN")
            << std::numeric_limits<int>::min() << QList<int>({ 0x00, 0x0F, 0x03, 0x0F });
    }

    void tileImagePixels()
    {
        QFETCH(int, offset);
        QFETCH(QList<int>, expected);
        TileSet tiles(4, nullptr);
        QImage source = tileWith({ 0x00, 0x0F, 0x13, 0xFF });
        // One entry is made different from the rest of the table, so the comparison below shows
        // that the tile's own colours come along with the picture.
        source.setColor(1, qRgb(1, 2, 3));
        tiles.tile(3)->setImage(source);
        const QImage image = tiles.tileImage(3, false, false, false, offset);
        QCOMPARE(image.size(), QSize(8, 8));
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QCOMPARE(image.colorTable(), source.colorTable());
        for (int i = 0; i < 4; ++i)
            QCOMPARE(image.pixelIndex(i, 0), expected.at(i));
        // This pixel was not listed and is 0 in the tile, so it ends as the bare offset nibble,
        // the same as the first expected value.
        QCOMPARE(image.pixelIndex(7, 7), expected.at(0));
        // The tile itself is untouched.
        QCOMPARE(tiles.tile(3)->image()->pixelIndex(3, 0), 0xFF);
    }

    // Rotation is a clockwise quarter turn and comes before flip and mirror. For "rotate mirror"
    // the top-left pixel first goes to (7, 0) and is then mirrored to (0, 0); mirroring first
    // would have put it at (7, 7).
    void tileImageTransforms_data()
    {
        QTest::addColumn<bool>("rotate");
        QTest::addColumn<bool>("flip");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<QPoint>("where"); // where the source's top-left pixel ends
        QTest::newRow("none") << false << false << false << QPoint(0, 0);
        QTest::newRow("mirror") << false << false << true << QPoint(7, 0);
        QTest::newRow("flip") << false << true << false << QPoint(0, 7);
        QTest::newRow("flip mirror") << false << true << true << QPoint(7, 7);
        QTest::newRow("rotate") << true << false << false << QPoint(7, 0);
        QTest::newRow("rotate mirror") << true << false << true << QPoint(0, 0);
        QTest::newRow("rotate flip") << true << true << false << QPoint(7, 7);
        QTest::newRow("rotate flip mirror") << true << true << true << QPoint(0, 7);
    }

    void tileImageTransforms()
    {
        QFETCH(bool, rotate);
        QFETCH(bool, flip);
        QFETCH(bool, mirror);
        QFETCH(QPoint, where);
        TileSet tiles(1, nullptr);
        QList<int> pixels(64, 1);
        // Index 9 occurs once in the tile and the other pixels are 1 or 2. With offset 3 the
        // marked pixel is drawn as 0x39, the others as 0x31 and 0x32.
        pixels[0] = 9;
        pixels[1] = 2; // right of the marked pixel, to tell rotate from flip
        tiles.tile(0)->setImage(tileWith(pixels));
        const QImage image = tiles.tileImage(0, rotate, flip, mirror, 3);
        QCOMPARE(image.pixelIndex(where), 0x39);
        QCOMPARE(image,
                 NxImage::transformed(tiles.tileImage(0, false, false, false, 3), rotate, flip, mirror));
        // Finding the mark at the expected place is not enough: it must also be the single one, so
        // a transform that doubles a pixel is caught.
        int marked = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x)
                marked += image.pixelIndex(x, y) == 0x39;
        }
        QCOMPARE(marked, 1);
    }

    void tileImageOutOfRange_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("-1") << -1;
        // The set in the test has two tiles, so 2 is the first index past the end.
        QTest::newRow("count") << 2;
        QTest::newRow("far") << 100000;
    }

    void tileImageOutOfRange()
    {
        QFETCH(int, index);
        TileSet tiles(2, nullptr);
        // The expected message must be announced before the call. The case also fails if the
        // message does not come, so this line checks the logging as well.
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("Image index out of range %1").arg(index)));
        const QImage image = tiles.tileImage(index, true, true, true, 5);
        QCOMPARE(image.size(), QSize(8, 8));
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        // The offset of 5 is not applied here: a real tile's zero pixel would be drawn as 0x50,
        // while the picture for a bad index stays at 0 throughout.
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x)
                QCOMPARE(image.constScanLine(y)[x], uchar(0));
        }
        // A view draws it as it draws any tile: nothing shows.
        QImage target(16, 16, QImage::Format_ARGB32);
        target.fill(qRgb(10, 200, 30));
        // A separate copy, so that painting on target cannot change what it is compared with.
        const QImage before = target.copy();
        {
            QPainter painter(&target);
            painter.drawImage(QRect(0, 0, 16, 16), image);
        }
        QCOMPARE(target, before);
    }

    // Every tile image, plain or odd, every offset and transform: the same
    // image as the pixel-by-pixel reference, and the plain 8x8 pixels drawn
    // alone the same as the image.
    void tileImageMatchesReference_data()
    {
        QTest::addColumn<QImage>("source");
        // One row per named source image; the offsets and transforms are looped over inside the
        // test and named in its failure messages instead.
        for (const ReferenceTileImage::NamedImage& named : ReferenceTileImage::tileImages())
            QTest::newRow(qPrintable(named.name)) << named.image;
    }

    void tileImageMatchesReference()
    {
        QFETCH(QImage, source);
        TileSet tiles(2, nullptr);
        tiles.tile(1)->setImage(source);
        // Only an 8x8 indexed source can be handed to drawTilePixels, which reads the tile as a
        // bare run of 64 index bytes. Odd sources are checked through tileImage alone.
        const bool plain = source.format() == QImage::Format_Indexed8 && source.size() == QSize(8, 8);
        const QByteArray sourcePixels = ReferenceTileImage::topLeftPixels(source);
        for (int offset : ReferenceTileImage::offsets()) {
            // The three low bits of the counter select the transform, so 0 to 7 covers all
            // combinations: 5 is binary 101, rotate and mirror without flip.
            for (int transform = 0; transform < 8; ++transform) {
                const bool rotate = transform & 4;
                const bool flip = transform & 2;
                const bool mirror = transform & 1;
                const QString where = QStringLiteral("offset %1 rotate %2 flip %3 mirror %4")
                                          .arg(offset)
                                          .arg(rotate)
                                          .arg(flip)
                                          .arg(mirror);
                const QImage expected = ReferenceTileImage::drawn(source, rotate, flip, mirror, offset);
                const QImage image = tiles.tileImage(1, rotate, flip, mirror, offset);
                const QString difference = ReferenceTileImage::difference(image, expected);
                QVERIFY2(difference.isEmpty(), qPrintable(where + ": " + difference));
                if (plain) {
                    uchar pixels[64];
                    // The static function works on plain byte arrays with no tile set involved,
                    // and has to give the same 64 bytes as the reference picture for the same
                    // transform and offset.
                    TileSet::drawTilePixels(reinterpret_cast<const uchar*>(sourcePixels.constData()), rotate,
                                            flip, mirror, offset, pixels);
                    QVERIFY2(QByteArray(reinterpret_cast<const char*>(pixels), 64)
                                 == ReferenceTileImage::topLeftPixels(expected),
                             qPrintable(where));
                }
            }
        }
        // The tile keeps its own pixels.
        QVERIFY(ReferenceTileImage::difference(*tiles.tile(1)->image(), source).isEmpty());
    }

    // The target is the place the tile has after the move. From 2 to 5 in ABCDEFG, C is taken out
    // and D, E and F close up, which gives ABDEFCG. Moving a tile onto itself, or from or to a
    // place outside the seven tiles, changes nothing and sends no signal; 7 is refused as a target
    // because a move cannot append.
    void moveTile_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("2 to 5") << 2 << 5 << "ABDEFCG"
                                << QStringList({ "about", "moved 2 5", "structure Move Tile" });
        QTest::newRow("5 to 2") << 5 << 2 << "ABFCDEG"
                                << QStringList({ "about", "moved 5 2", "structure Move Tile" });
        QTest::newRow("0 to 6") << 0 << 6 << "BCDEFGA"
                                << QStringList({ "about", "moved 0 6", "structure Move Tile" });
        QTest::newRow("6 to 0") << 6 << 0 << "GABCDEF"
                                << QStringList({ "about", "moved 6 0", "structure Move Tile" });
        QTest::newRow("neighbours") << 3 << 4 << "ABCEDFG"
                                    << QStringList({ "about", "moved 3 4", "structure Move Tile" });
        QTest::newRow("same") << 3 << 3 << "ABCDEFG" << QStringList();
        QTest::newRow("from negative") << -1 << 2 << "ABCDEFG" << QStringList();
        QTest::newRow("to negative") << 2 << -1 << "ABCDEFG" << QStringList();
        QTest::newRow("to count") << 2 << 7 << "ABCDEFG" << QStringList();
        QTest::newRow("from count") << 7 << 2 << "ABCDEFG" << QStringList();
    }

    void moveTile()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);
        QFETCH(QStringList, events);
        TileSet tiles(7, nullptr);
        markTiles(tiles);
        // The list holds the pointers in their old order, so the test can tell moved Tile objects
        // from tiles whose contents were swapped.
        const QList<Tile*> before = tiles.tiles();
        Recorder recorder(&tiles);
        tiles.moveTile(from, to);
        // The fetched column order hides the helper of the same name, hence the :: in front.
        QCOMPARE(::order(tiles), order);
        QCOMPARE(recorder.events, events);

        // The tile objects move: the one at from goes to to, those between
        // shift by one toward from.
        QList<Tile*> expected = before;
        // An empty event list marks the refused rows. Their indexes may lie outside the list,
        // where QList::move must not be called.
        if (!events.isEmpty())
            expected.move(from, to);
        QCOMPARE(tiles.tiles(), expected);
    }

    // The numbering, the table by key and numberOf follow every change of
    // the order, whether they were read before it (a move then carries them
    // along) or not, and a deleted tile's key has no number.
    void numbersFollowTheOrder_data()
    {
        QTest::addColumn<bool>("readBetween");
        QTest::newRow("read before each change") << true;
        QTest::newRow("read at the end") << false;
    }
    void numbersFollowTheOrder()
    {
        QFETCH(bool, readBetween);
        TileSet tiles(40, nullptr);
        QList<quint32> deleted;
        // Compares the set's key lookups with a plain walk over the tiles. It captures by
        // reference, so it sees the current order and the keys deleted so far at every call. A
        // failing QCOMPARE in here returns from the lambda, not from the test, which then goes on
        // but is still reported as failed.
        const auto check = [&] {
            QList<quint32> keys;
            for (const Tile* tile : tiles.tiles())
                keys.append(tile->key());
            QCOMPARE(tiles.numbering().keys(), keys);
            for (int number = 0; number < keys.size(); ++number) {
                QCOMPARE(tiles.placeOf(keys.at(number)), number);
                QCOMPARE(tiles.shownNumberOf(keys.at(number)), number);
                QCOMPARE(tiles.shownTable().find(keys.at(number)), number);
            }
            for (const quint32 key : std::as_const(deleted)) {
                // The two lookups differ for a deleted tile: placeOf reports -1, while
                // shownNumberOf answers with the number of the tile that stands in for it.
                QCOMPARE(tiles.placeOf(key), -1);
                // Its cells show its stand-in.
                QCOMPARE(tiles.shownNumberOf(key), tiles.placeOf(tiles.standInOf(key)));
            }
        };
        // Each point is a pair of places, not a position: x is from and y is to. The pairs cover
        // the whole length in both directions, neighbours, and a stretch in the middle of the 40
        // tiles.
        const QList<QPoint> moves { { 0, 39 }, { 39, 0 }, { 17, 18 }, { 30, 2 }, { 5, 6 } };
        for (const QPoint& move : moves) {
            if (readBetween)
                check();
            tiles.moveTile(move.x(), move.y());
            if (readBetween)
                check();
            // restoreMove gets the two places the other way round from the move before it, and
            // must report success.
            QVERIFY(tiles.restoreMove(move.y(), move.x()));
            if (readBetween)
                check();
            // This move is not taken back, so the next pair starts from an order that is already
            // changed.
            tiles.moveTile(move.y(), move.x());
        }
        // The key has to be read before the delete, as afterwards index 12 belongs to the next
        // tile.
        deleted.append(tiles.tile(12)->key());
        tiles.deleteTile(12);
        if (readBetween)
            check();
        tiles.insertTile(3);
        if (readBetween)
            check();
        // Moves the tile inserted just before, so a key that is new to the set is followed too.
        tiles.moveTile(3, 20);
        // Runs in both cases. In the row that reads at the end this is the first lookup, so the
        // numbering is built after all the changes rather than carried along.
        check();
    }

    // Only moveTile's structureAboutToChange tells a listener that the edit
    // is a move; its later signals, the other edits and the time between
    // edits do not.
    void movingOnlyWhileAnnounced_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("seen");
        QTest::newRow("move") << "move" << QStringList({ "about moving", "moved", "structure" });
        QTest::newRow("copy") << "copy" << QStringList({ "about", "changed", "structure" });
        QTest::newRow("insert") << "insert" << QStringList({ "about", "inserted", "structure" });
        QTest::newRow("delete") << "delete" << QStringList({ "about", "deleted", "structure" });
    }

    void movingOnlyWhileAnnounced()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, seen);
        TileSet tiles(6, nullptr);
        QStringList log;
        // Asks moving() from within the signal, as a listener would, and adds " moving" to the
        // name when it holds. In the expected lists this happens in one place, the "about" of a
        // move.
        const auto note = [&](const char* name) {
            log << QString::fromLatin1(name) + (tiles.moving() ? " moving" : "");
        };
        QObject::connect(&tiles, &TileSet::structureAboutToChange, [&] { note("about"); });
        QObject::connect(&tiles, &TileSet::tileMoved, [&] { note("moved"); });
        QObject::connect(&tiles, &TileSet::tileChanged, [&] { note("changed"); });
        QObject::connect(&tiles, &TileSet::tileInserted, [&] { note("inserted"); });
        QObject::connect(&tiles, &TileSet::tileDeleted, [&] { note("deleted"); });
        QObject::connect(&tiles, &TileSet::structureChanged, [&] { note("structure"); });
        QVERIFY(!tiles.moving());
        if (edit == "move")
            tiles.moveTile(1, 4);
        else if (edit == "copy")
            tiles.copyTile(1, 4);
        else if (edit == "insert")
            tiles.insertTile(1);
        else
            tiles.deleteTile(1);
        QCOMPARE(log, seen);
        QVERIFY(!tiles.moving());
    }

    // A copy takes over the picture and the palette offset. The target keeps its own attributes
    // and value, which is why both are set to something different from the source first.
    void copyTile()
    {
        TileSet tiles(5, nullptr);
        tiles.tile(1)->setImage(tileWith({ 1, 2, 3 }));
        tiles.tile(1)->setPaletteOffset(6);
        tiles.tile(1)->setAttributes(Quorvane::Deadly);
        tiles.tile(4)->setAttributes(Quorvane::Ladder);
        tiles.tile(4)->setValue(99);
        Recorder recorder(&tiles);
        tiles.copyTile(1, 4);
        QCOMPARE(recorder.events, QStringList({ "about", "changed 4", "structure Copy Tile" }));
        QCOMPARE(*tiles.tile(4)->image(), *tiles.tile(1)->image());
        QCOMPARE(tiles.tile(4)->paletteOffset(), 6);
        QCOMPARE(tiles.tile(4)->attributes(), int(Quorvane::Ladder));
        QCOMPARE(tiles.tile(4)->value(), 99);
        // A copy, not shared pixels.
        tiles.tile(4)->image()->setPixel(0, 0, 7);
        QCOMPARE(tiles.tile(1)->image()->pixelIndex(0, 0), 1);
    }

    void copyTileRefused_data()
    {
        // Copying a tile onto itself counts as refused, like an index outside the five tiles: no
        // signal is sent at all.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("same") << 3 << 3;
        QTest::newRow("from negative") << -1 << 2;
        QTest::newRow("to count") << 2 << 5;
        QTest::newRow("from count") << 5 << 2;
    }

    void copyTileRefused()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        TileSet tiles(5, nullptr);
        Recorder recorder(&tiles);
        tiles.copyTile(from, to);
        QVERIFY(recorder.events.isEmpty());
    }

    // The index is the place the new tile will have, so the count itself is allowed and appends: 3
    // turns ABC into ABC?.
    void insertTile_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("order");
        QTest::newRow("front") << 0 << "?ABC";
        QTest::newRow("middle") << 2 << "AB?C";
        QTest::newRow("append") << 3 << "ABC?";
    }

    void insertTile()
    {
        QFETCH(int, index);
        QFETCH(QString, order);
        TileSet tiles(3, nullptr);
        markTiles(tiles);
        Recorder recorder(&tiles);
        tiles.insertTile(index);
        QCOMPARE(recorder.events,
                 QStringList({ "about", QStringLiteral("inserted %1").arg(index), "structure Insert Tile" }));
        Tile* inserted = tiles.tile(index);
        QCOMPARE(inserted->paletteOffset(), 1);
        QCOMPARE(inserted->parent(), &tiles);
        QCOMPARE(inserted->image()->colorTable(), QList<QRgb>(256, qRgb(0, 0, 0)));
        // A new tile's value would not tell it from the marked ones, so it is given '?' - 'A',
        // which is 63 - 65 = -2; the helper adds 'A' again and prints '?'.
        inserted->setValue('?' - 'A');
        QCOMPARE(::order(tiles), order);
    }

    // With three tiles, 4 is the first index insertTile refuses, while deleteTile and clearImage
    // already refuse 3. The last call is a valid one, and its event shows that the recorder was
    // listening all along.
    void insertDeleteOutOfRange()
    {
        TileSet tiles(3, nullptr);
        Recorder recorder(&tiles);
        tiles.insertTile(-1);
        tiles.insertTile(4);
        tiles.deleteTile(-1);
        tiles.deleteTile(3);
        tiles.clearImage(3);
        tiles.clearImage(-2);
        tiles.importImage(5, QImage(8, 8, QImage::Format_RGB32), 1);
        tiles.notifyImageChanged(2);
        QCOMPARE(recorder.events, QStringList({ "changed 2" }));
        QCOMPARE(tiles.tileCount(), 3);
    }

    // The editors' writer: the tile gets a copy of the picture and the set
    // says so once; an index outside the set writes and says nothing.
    void writeTileImage_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("first") << 0 << QStringList { "changed 0" };
        QTest::newRow("last") << 2 << QStringList { "changed 2" };
        QTest::newRow("before the first") << -1 << QStringList {};
        QTest::newRow("past the last") << 3 << QStringList {};
    }

    void writeTileImage()
    {
        QFETCH(int, index);
        QFETCH(QStringList, events);
        TileSet tiles(3, nullptr);
        // Taken before the write, because in the "first" row tile 0 is the one that gets
        // overwritten.
        const QImage blank = *tiles.tile(0)->image();
        QImage picture = tileWith({ 1, 2, 3, 4 });
        Recorder recorder(&tiles);
        tiles.writeTileImage(index, picture);
        QCOMPARE(recorder.events, events);
        for (int i = 0; i < tiles.tileCount(); ++i)
            QCOMPARE(*tiles.tile(i)->image(), i == index ? picture : blank);
        // A copy: drawing on the caller's picture afterwards leaves the tile alone.
        picture.setPixel(7, 7, 9);
        // Pixel (7, 7) was 0 in the picture when it was written and is 0 in a blank tile, so 0 is
        // right for the written tile and the others alike.
        for (int i = 0; i < tiles.tileCount(); ++i)
            QCOMPARE(tiles.tile(i)->image()->pixelIndex(7, 7), 0);
    }

    void deleteEveryTile()
    {
        TileSet tiles(3, nullptr);
        markTiles(tiles);
        Recorder recorder(&tiles);
        // A QPointer turns null if the tile is destroyed, so the comparison with hiddenTile also
        // shows that the deleted tile still exists.
        QPointer<Tile> middle = tiles.tile(1);
        const quint32 middleKey = middle->key();
        tiles.deleteTile(1);
        // Kept hidden, out of the list, until the delete is undone.
        QCOMPARE(tiles.hiddenTile(middleKey), middle.data());
        QCOMPARE(order(tiles), QStringLiteral("AC"));
        // Index 1 is now C, the last tile, since the list closed up after the first delete.
        // Removing A next leaves an empty set, which is allowed.
        tiles.deleteTile(1);
        tiles.deleteTile(0);
        QCOMPARE(recorder.events,
                 QStringList({ "about", "deleted 1", "structure Delete Tile", "about", "deleted 1",
                               "structure Delete Tile", "about", "deleted 0", "structure Delete Tile" }));
        QCOMPARE(tiles.tileCount(), 0);
        QCOMPARE(tiles.tilePaletteOffset(0), 0);
    }

    // A set follows one palette at a time. Changes to the current palette reach the tiles and are
    // announced, and a palette that was replaced or taken away with setPalette(nullptr) no longer
    // has any effect.
    void followsPalette()
    {
        Palette first;
        Palette second;
        TileSet tiles(4, nullptr);
        Recorder recorder(&tiles);
        tiles.setPalette(&first);
        QCOMPARE(tiles.paletteId(), first.id());
        QCOMPARE(tiles.palette().data(), &first);
        QCOMPARE(recorder.events, QStringList({ "palette" }));
        recorder.events.clear();
        first.setColour(5, QColor(255, 0, 0));
        // A changed entry recolours all four tiles, yet it is announced by one tileChanged with
        // index 0, followed by paletteChanged. A listener cannot take that index as the only tile
        // affected.
        QCOMPARE(recorder.events, QStringList({ "changed 0", "palette" }));
        for (const Tile* tile : tiles.tiles())
            QCOMPARE(tile->image()->color(5), qRgb(255, 0, 0));

        // An entry made transparent still goes in opaque.
        first.setTransparencyIndex(6);
        first.setEntry(6, 0x1C00);
        QCOMPARE(tiles.tile(3)->image()->color(6), qRgb(0, 255, 0));

        tiles.setPalette(&second);
        QCOMPARE(tiles.paletteId(), second.id());
        recorder.events.clear();
        first.setColour(7, QColor(0, 0, 255));
        QVERIFY(recorder.events.isEmpty());
        // Entry 7 is still black: the change went to the palette the set no longer follows.
        QCOMPARE(tiles.tile(0)->image()->color(7), qRgb(0, 0, 0));
        second.setColour(7, QColor(0, 0, 255));
        QCOMPARE(recorder.events, QStringList({ "changed 0", "palette" }));

        tiles.setPalette(nullptr);
        QVERIFY(tiles.paletteId().isNull());
        recorder.events.clear();
        second.setColour(8, QColor(255, 255, 255));
        QVERIFY(recorder.events.isEmpty());
    }

    // Whatever brings another palette or other colours to a tile set, every
    // tile ends in the colours of the palette the set follows, so any view
    // drawing a tile shows the palette's colours.
    void tileColoursFollowPalette_data()
    {
        // The change column names the branch taken in the test. Replacing many colours at once is
        // announced by paletteChanged alone, while a single entry also sends tileChanged first.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("existing palette taken") << "take" << QStringList { "palette" };
        QTest::newRow("palette swapped in") << "swap" << QStringList { "palette" };
        QTest::newRow("entries written at once") << "entries" << QStringList { "palette" };
        QTest::newRow("palette file imported") << "import" << QStringList { "palette" };
        QTest::newRow("one entry changed") << "entry" << QStringList { "changed 0", "palette" };
        QTest::newRow("tile inserted")
            << "insert" << QStringList { "about", "inserted 2", "structure Insert Tile" };
        QTest::newRow("image written in other colours") << "write" << QStringList { "changed 1" };
    }

    void tileColoursFollowPalette()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, events);
        Palette first;
        first.setEntries(Palette::defaultEntries());
        Palette second;
        // Fills the second palette with the default entries in reverse, entry 0 getting default
        // 255, so its colour table differs from the first one's.
        for (int i = 0; i < Palette::EntryCount; ++i)
            second.setEntry(i, Palette::defaultEntry(255 - i));
        QTemporaryDir dir;
        const QString file = dir.filePath("second.pal");
        QVERIFY(second.exportData(file));
        TileSet tiles(4, nullptr);
        // In the "take" row the set has no palette yet; the first one, already filled, is attached
        // as the change under test. All other rows start with it attached, before the recorder
        // listens.
        if (change != "take")
            tiles.setPalette(&first);
        Recorder recorder(&tiles);
        // Only a swap changes which palette is followed. Importing or writing entries puts the
        // second palette's colours into the first, and the set goes on following the first.
        const Palette* followed = change == "swap" ? &second : &first;
        if (change == "take")
            tiles.setPalette(&first);
        else if (change == "swap")
            tiles.setPalette(&second);
        else if (change == "entries")
            first.setEntries(second.entries());
        else if (change == "import")
            QVERIFY(first.importData(file));
        else if (change == "entry")
            first.setColour(9, QColor(255, 0, 0));
        else if (change == "insert")
            tiles.insertTile(2);
        else
            tiles.writeTileImage(1, tileWith({ 1, 2, 3 }));
        QCOMPARE(recorder.events, events);
        for (const Tile* tile : tiles.tiles())
            QCOMPARE(tile->image()->colorTable(), followed->colourTable());
    }

    // A tile whose image carries a short colour table still takes the
    // palette's change: the table grows to hold the entry.
    void paletteChangeShortTable()
    {
        Palette palette;
        TileSet tiles(3, nullptr);
        tiles.setPalette(&palette);
        QImage shortTable(8, 8, QImage::Format_Indexed8);
        shortTable.setColorTable(QList<QRgb>(16, qRgb(1, 2, 3)));
        shortTable.fill(0);
        // Tile::setImage goes straight to the tile and keeps the image's own table of 16 colours,
        // which is how a tile can end up with fewer entries than the palette.
        tiles.tile(1)->setImage(shortTable);
        QImage noTable(8, 8, QImage::Format_RGB32);
        noTable.fill(qRgb(4, 5, 6));
        tiles.tile(2)->setImage(noTable);
        Recorder recorder(&tiles);
        palette.setColour(20, QColor(255, 0, 0));
        QCOMPARE(recorder.events, QStringList({ "changed 0", "palette" }));
        QCOMPARE(tiles.tile(0)->image()->color(20), qRgb(255, 0, 0));
        // Writing entry 20 into a table of 16 grows it just far enough, to 21 entries, and entry
        // 15 keeps its old colour. The RGB32 image of tile 2 has no table to write to and must
        // stay as it was.
        QCOMPARE(tiles.tile(1)->image()->colorCount(), 21);
        QCOMPARE(tiles.tile(1)->image()->color(20), qRgb(255, 0, 0));
        QCOMPARE(tiles.tile(1)->image()->color(15), qRgb(1, 2, 3));
        QCOMPARE(*tiles.tile(2)->image(), noTable);
    }

    void paletteDeleted()
    {
        TileSet tiles(2, nullptr);
        // Made with new so that it can be deleted while the set still points to it. The set does
        // not own its palette, and its pointer turns null by itself.
        auto* palette = new Palette;
        tiles.setPalette(palette);
        delete palette;
        QVERIFY(tiles.palette().isNull());
        tiles.clearImage(0); // falls back to the blank colour table
        QCOMPARE(tiles.tile(0)->image()->colorTable(), Tile::blankColourTable());
        // Taking the palette away must still work when it is already gone, and it is what resets
        // the remembered id.
        tiles.setPalette(nullptr);
        QVERIFY(tiles.paletteId().isNull());
    }

    // Clearing resets the pixels to 0 and gives the image the palette's colours. Palette offset,
    // attributes and value belong to the tile rather than to its picture, and stay.
    void clearImage()
    {
        Palette palette;
        palette.setEntries(Palette::defaultEntries());
        TileSet tiles(3, nullptr);
        tiles.setPalette(&palette);
        Tile* tile = tiles.tile(2);
        tile->setImage(tileWith({ 4, 4, 4 }));
        tile->setPaletteOffset(3);
        tile->setAttributes(Quorvane::Door);
        tile->setValue(12);
        Recorder recorder(&tiles);
        tiles.clearImage(2);
        QCOMPARE(recorder.events, QStringList({ "changed 2" }));
        QCOMPARE(tile->image()->colorTable(), palette.colourTable());
        QCOMPARE(tile->image()->size(), QSize(8, 8));
        QCOMPARE(tile->image()->pixelIndex(0, 0), 0);
        QCOMPARE(tile->paletteOffset(), 3);
        QCOMPARE(tile->attributes(), int(Quorvane::Door));
        QCOMPARE(tile->value(), 12);
    }

    // Sources of any size are taken from their top-left corner. Of 20x11 the first 8x8 pixels are
    // used; with 3x5, pixel (2, 4) comes from the source and (3, 0) is filled with 0; an empty
    // image gives a tile of zeros and still counts as an import.
    void importImage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("8x8") << QSize(8, 8);
        QTest::newRow("larger is cut") << QSize(20, 11);
        QTest::newRow("smaller is padded") << QSize(3, 5);
        QTest::newRow("empty") << QSize(0, 0);
    }

    void importImage()
    {
        QFETCH(QSize, size);
        Palette palette;
        palette.setEntries(Palette::defaultEntries());
        TileSet tiles(2, nullptr);
        tiles.setPalette(&palette);
        // The tile starts filled with 9, so a pixel the import failed to write would show up as 9
        // instead of the padding 0.
        tiles.tile(1)->setImage(tileWith(QList<int>(64, 9)));
        QImage source(size, QImage::Format_RGB32);
        source.fill(qRgb(255, 0, 0)); // index 224 of the default palette
        Recorder recorder(&tiles);
        tiles.importImage(1, source, 4);
        QCOMPARE(recorder.events, QStringList({ "changed 1" }));
        const QImage* image = tiles.tile(1)->image();
        QCOMPARE(image->size(), QSize(8, 8));
        QCOMPARE(image->format(), QImage::Format_Indexed8);
        QCOMPARE(image->colorTable(), palette.colourTable());
        QCOMPARE(tiles.tile(1)->paletteOffset(), 4);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool inside = x < size.width() && y < size.height();
                QCOMPARE(image->pixelIndex(x, y), inside ? 224 : 0);
            }
        }
        // Reading the tile back is safe whatever the source's size.
        QCOMPARE(tiles.tileImage(1, true, true, true, 0).size(), QSize(8, 8));
    }

    // Colours can only be matched against a palette, so without one the import is dropped as a
    // whole: no signal, no new pixels, and the offset of 3 is not stored either.
    void importImageWithoutPalette()
    {
        TileSet tiles(1, nullptr);
        const QImage before = *tiles.tile(0)->image();
        Recorder recorder(&tiles);
        QImage source(8, 8, QImage::Format_RGB32);
        source.fill(qRgb(255, 255, 255));
        tiles.importImage(0, source, 3);
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(*tiles.tile(0)->image(), before);
        QCOMPARE(tiles.tile(0)->paletteOffset(), 0);
    }

    // Unlike setName, switching the resolution flag sends no signal that the recorder knows, so a
    // view does not hear of it through these.
    void hiRes()
    {
        TileSet tiles(1, nullptr);
        Recorder recorder(&tiles);
        tiles.setHiRes(true);
        QVERIFY(tiles.hiRes());
        QVERIFY(recorder.events.isEmpty());
    }

    // The table is keyed by id: adding the same id again replaces its entry, so three calls leave
    // two entries. An entry may hold a null pointer, which spares the test from building real
    // lists.
    void blockListTable()
    {
        TileSet tiles(1, nullptr);
        const QUuid first = QUuid::createUuid();
        const QUuid second = QUuid::createUuid();
        tiles.addBlockList(first, QPointer<MapObjects>());
        tiles.addBlockList(second, QPointer<MapObjects>());
        tiles.addBlockList(first, QPointer<MapObjects>());
        QCOMPARE(tiles.blockLists().size(), 2);
        QVERIFY(tiles.blockLists().contains(first));
        QVERIFY(tiles.blockLists().value(second).isNull());
    }
};

// Runs the tests under a QCoreApplication, without a display; painting on a QImage, as the
// out-of-range test does, needs no more. The moc file has to be included below because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTileSet)
#include "tst_tileset.moc"
