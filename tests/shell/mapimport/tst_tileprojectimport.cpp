#include "model/numbering.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "shell/project/mapimport.h"
#include "shell/project/tileprojectimport.h"
#include "shell/support/shelltestsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

using Cells = QList<QList<TileMap::TileData>>;

QByteArray littleEndianWords(const QList<quint16>& words)
{
    QByteArray bytes;
    for (quint16 word : words)
        bytes.append(char(word & 0xFF)).append(char(word >> 8));
    return bytes;
}

// A palette file whose 256 entries all differ: high byte i, low byte a mix
// of the priority flag and the lowest blue bit.
QByteArray paletteFile()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i)).append(char(((i % 3) == 0 ? 0x80 : 0) | (i & 1)));
    return bytes;
}

// Tiles whose byte k of tile t is (t * 7 + k) & 0xFF.
QByteArray tileFile(int tiles)
{
    QByteArray bytes;
    for (int t = 0; t < tiles; ++t)
        for (int k = 0; k < 32; ++k)
            bytes.append(char((t * 7 + k) & 0xFF));
    return bytes;
}

// A map file: width, height, then per band its block indexes followed by
// 256 - width filler bytes of 0xEE (never read as an index).
QByteArray mapFile(int width, int height, const QList<QList<quint16>>& bands)
{
    QByteArray bytes;
    bytes.append(char(width)).append(char(height));
    for (const QList<quint16>& band : bands)
        bytes.append(littleEndianWords(band)).append(QByteArray(256 - width, char(0xEE)));
    return bytes;
}

// Eight blocks with tile words 10 b + 1 .. 10 b + 4.
QList<quint16> eightBlocks()
{
    QList<quint16> words;
    for (int b = 0; b < 8; ++b)
        words << quint16(10 * b + 1) << quint16(10 * b + 2) << quint16(10 * b + 3) << quint16(10 * b + 4);
    return words;
}

// The cell showing tile `index`, visible, as numbered() gives it: naming
// its tile by the key kept for the number.
TileMap::TileData shown(int index)
{
    TileMap::TileData cell;
    cell.key = Numbering::numberKey(index);
    cell.visible = true;
    return cell;
}

// A hidden cell of tile 0, as numbered() gives it.
TileMap::TileData hidden()
{
    TileMap::TileData cell;
    cell.key = Numbering::numberKey(0);
    return cell;
}

// The layer's cells, each naming its tile by the key kept for the number it
// shows, so that they compare with cells of shown() and hidden().
Cells numbered(const TileMap* layer)
{
    Cells cells = layer->tiles();
    for (int y = 0; y < cells.size(); ++y)
        for (int x = 0; x < cells[y].size(); ++x)
            cells[y][x].key = Numbering::numberKey(layer->numberAt(x, y));
    return cells;
}

// The four files of a set named "forest" in a temporary folder, written from
// the fields when write() is called.
struct TileProjectFiles
{
    QTemporaryDir dir;
    QByteArray palette = paletteFile();
    QByteArray tiles = tileFile(3);
    QByteArray blocks = littleEndianWords(eightBlocks());
    QByteArray map = mapFile(4, 4, { { 1, 2 }, { 3, 0 } });

    QString path(const QString& suffix) const { return dir.filePath(QStringLiteral("forest.") + suffix); }
    void write() const
    {
        QVERIFY(writeBytes(path("nxp"), palette));
        QVERIFY(writeBytes(path("nxt"), tiles));
        QVERIFY(writeBytes(path("nxb"), blocks));
        QVERIFY(writeBytes(path("nxm"), map));
    }
    // Makes a file unreadable by putting a folder in its place.
    void replaceByFolder(const QString& suffix) const
    {
        QVERIFY(QFile::remove(path(suffix)));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("forest.") + suffix));
    }
};

using Change = std::function<void(TileProjectFiles&)>;

struct Counts
{
    int palettes = 0;
    int tileSets = 0;
    int maps = 0;
};

Counts counts(const Project& project)
{
    return { int(project.palettes().size()), int(project.tileSets().size()), int(project.maps().size()) };
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestTileProjectImport : public QObject
{
    Q_OBJECT

private slots:
    void readsTheFourFiles();
    void anyFileOfTheSetImportsTheSame_data();
    void anyFileOfTheSetImportsTheSame();
    void bandsOfOddSizeKeepInsideTheMap_data();
    void bandsOfOddSizeKeepInsideTheMap();
    void everyBandOfAnyWidth_data();
    void everyBandOfAnyWidth();
    void wordsNamingNoTileLeaveCellsEmpty();
    void refusals_data();
    void refusals();
    void truncatedMapKeepsTheCellsReadSoFar();
};

void TestTileProjectImport::readsTheFourFiles()
{
    TileProjectFiles files;
    files.write();
    Project project;
    const WarningLog log;
    const MapImportResult result = TileProjectImport(&project).run(QFileInfo(files.path("nxm")));

    QVERIFY2(result.succeeded(), qPrintable(result.reason));
    // A good set reads without a word in the log.
    QCOMPARE(log.messages(), QStringList());
    QVERIFY(result.palette && result.tileSet && result.map);
    QCOMPARE(result.palette->name(), QStringLiteral("forest"));
    QCOMPARE(result.tileSet->name(), QStringLiteral("forest"));
    QCOMPARE(result.map->name(), QStringLiteral("forest"));
    QCOMPARE(result.tileSet->palette(), result.palette);
    QCOMPARE(result.tileSet->tileCount(), 512);
    QCOMPARE(result.map->tileSet(), result.tileSet.data());

    for (int i = 0; i < 256; ++i) {
        const auto* bytes = reinterpret_cast<const uchar*>(files.palette.constData());
        QCOMPARE(result.palette->entry(i), ushort((bytes[2 * i] << 8) | bytes[2 * i + 1]));
    }
    // Tile 2's row 5 bytes 1: (2 * 7 + 5 * 4 + 1) = 35 = 0x23: pixels 2 and 3.
    const QImage* tile = result.tileSet->tile(2)->image();
    QCOMPARE(tile->pixelIndex(2, 5), 2);
    QCOMPARE(tile->pixelIndex(3, 5), 3);

    // Two bands of two blocks: 1 2 over 3 0, each block's words top-left,
    // top-right, bottom-left, bottom-right; the 0xEE filler is skipped.
    const Cells expected {
        { shown(11), shown(12), shown(21), shown(22) },
        { shown(13), shown(14), shown(23), shown(24) },
        { shown(31), shown(32), shown(1), shown(2) },
        { shown(33), shown(34), shown(3), shown(4) },
    };
    QCOMPARE(result.map->tileMap()->size(), QSize(4, 4));
    QCOMPARE(numbered(result.map->tileMap()), expected);
    // Each cell names its tile of the set by the tile's key.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(result.map->tileMap()->tiles()[y][x].key,
                     result.tileSet->tile(result.map->tileMap()->numberAt(x, y))->key());
    QCOMPARE(result.map->objectMap()->size(), QSize(4, 4));
    QCOMPARE(project.maps().size(), 1);
}

void TestTileProjectImport::anyFileOfTheSetImportsTheSame_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("name");
    QTest::newRow("palette") << "forest.nxp"
                             << "forest";
    QTest::newRow("tiles") << "forest.nxt"
                           << "forest";
    QTest::newRow("blocks") << "forest.nxb"
                            << "forest";
    QTest::newRow("map") << "forest.nxm"
                         << "forest";
    // The partners are looked for with lower-case suffixes.
    QTest::newRow("capital suffix") << "forest.NXT"
                                    << "forest";
    QTest::newRow("chosen file need not exist") << "forest.Nxm"
                                                << "forest";
}

void TestTileProjectImport::anyFileOfTheSetImportsTheSame()
{
    QFETCH(QString, chosen);
    QFETCH(QString, name);
    TileProjectFiles files;
    files.write();
    if (chosen.endsWith(QLatin1String("NXT")))
        QVERIFY(writeBytes(files.dir.filePath(chosen), QByteArray("not read")));

    Project project;
    MapImport import(&project);
    const MapImportResult result = import.run(files.dir.filePath(chosen));
    QVERIFY2(result.succeeded(), qPrintable(result.reason));
    QCOMPARE(result.map->name(), name);
    QCOMPARE(numbered(result.map->tileMap())[2][1], shown(32));
    QCOMPARE(result.tileSet->tile(1)->image()->pixelIndex(0, 0), 0);
    QCOMPARE(result.tileSet->tile(1)->image()->pixelIndex(1, 0), 7);
}

void TestTileProjectImport::bandsOfOddSizeKeepInsideTheMap_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<QList<quint16>>>("bands");
    QTest::addColumn<Cells>("expected");

    // Odd width: a band record is the two indexes plus 253 filler bytes, 257
    // bytes; only the left column of the last block lies in the map.
    QTest::newRow("3 x 2") << 3 << 2 << QList<QList<quint16>> { { 5, 6 } }
                           << Cells { { shown(51), shown(52), shown(61) },
                                      { shown(53), shown(54), shown(63) } };
    QTest::newRow("3 x 4") << 3 << 4 << QList<QList<quint16>> { { 5, 6 }, { 7, 1 } }
                           << Cells { { shown(51), shown(52), shown(61) },
                                      { shown(53), shown(54), shown(63) },
                                      { shown(71), shown(72), shown(11) },
                                      { shown(73), shown(74), shown(13) } };
    // Odd height: the last band's lower row lies outside.
    QTest::newRow("2 x 3") << 2 << 3 << QList<QList<quint16>> { { 2 }, { 4 } }
                           << Cells { { shown(21), shown(22) },
                                      { shown(23), shown(24) },
                                      { shown(41), shown(42) } };
    QTest::newRow("1 x 1") << 1 << 1 << QList<QList<quint16>> { { 7 } } << Cells { { shown(71) } };
}

void TestTileProjectImport::bandsOfOddSizeKeepInsideTheMap()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QList<QList<quint16>>, bands);
    QFETCH(Cells, expected);
    TileProjectFiles files;
    files.map = mapFile(width, height, bands);
    files.write();

    Project project;
    const MapImportResult result = TileProjectImport(&project).run(QFileInfo(files.path("nxm")));
    QVERIFY2(result.succeeded(), qPrintable(result.reason));
    QCOMPARE(result.map->tileMap()->size(), QSize(width, height));
    QCOMPARE(numbered(result.map->tileMap()), expected);
}

void TestTileProjectImport::everyBandOfAnyWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    for (const int width : { 1, 2, 3, 4, 5, 17, 128, 253, 254, 255 })
        for (const int height : { 5, 6 })
            QTest::addRow("%d x %d", width, height) << width << height;
}

// Band after band, each record holds the band's block words (one for each
// two columns, one more for an odd width) and 256 - width filler bytes; an
// odd width makes every record 257 bytes, and no band may start a byte off.
void TestTileProjectImport::everyBandOfAnyWidth()
{
    QFETCH(int, width);
    QFETCH(int, height);
    const int across = (width + 1) / 2;
    QList<QList<quint16>> bands;
    for (int band = 0; band < (height + 1) / 2; ++band) {
        QList<quint16> blocks;
        for (int i = 0; i < across; ++i)
            blocks << quint16((band * 3 + i * 5) % 8);
        bands << blocks;
    }
    TileProjectFiles files;
    files.map = mapFile(width, height, bands);
    files.write();

    Project project;
    const MapImportResult result = TileProjectImport(&project).run(QFileInfo(files.path("nxm")));
    QVERIFY2(result.succeeded(), qPrintable(result.reason));
    QCOMPARE(result.map->tileMap()->size(), QSize(width, height));
    const QList<quint16> words = eightBlocks();
    const TileMap::Rows& cells = result.map->tileMap()->tiles();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int block = bands[y / 2][x / 2];
            const TileMap::TileData cell = shown(words[4 * block + (x & 1) + 2 * (y & 1)]);
            const int number = result.map->tileMap()->numberAt(x, y);
            if (number != Numbering::keptNumber(cell.key) || cells[y][x].visible != cell.visible)
                QFAIL(qPrintable(QStringLiteral("cell %1, %2: tile %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(number)
                                     .arg(Numbering::keptNumber(cell.key))));
        }
    }
}

void TestTileProjectImport::wordsNamingNoTileLeaveCellsEmpty()
{
    TileProjectFiles files;
    // Block 0 holds 0xFFFF, 511, 600 and 512; block 1 a plain tile 0.
    files.blocks = littleEndianWords({ 0xFFFF, 511, 600, 512, 0, 0, 0, 0 });
    files.map = mapFile(4, 2, { { 0, 1 } });
    files.write();

    Project project;
    MapImportResult result;
    QStringList warnings;
    {
        WarningLog log;
        result = TileProjectImport(&project).run(QFileInfo(files.path("nxb")));
        warnings = log.messages();
    }
    QVERIFY2(result.succeeded(), qPrintable(result.reason));
    const TileMap::TileData empty = hidden();
    QCOMPARE(numbered(result.map->tileMap()),
             (Cells { { empty, shown(511), shown(0), shown(0) }, { empty, empty, shown(0), shown(0) } }));
    QCOMPARE(warnings, QStringList { QStringLiteral("3 map cells named no tile and were left empty") });
}

void TestTileProjectImport::refusals_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("palettes");
    QTest::addColumn<int>("tileSets");
    QTest::addColumn<int>("maps");
    QTest::addColumn<QSize>("mapSize");

    const QString missing = QStringLiteral("Some of the required files are missing");
    const QString paletteData = QStringLiteral("Could not import the palette data");
    const QString tileData = QStringLiteral("Could not import the tile data");
    const QString mapData = QStringLiteral("Could not import the map data");
    // Changes of the files' content, written over the set.
    const auto rewriting = [](const std::function<void(TileProjectFiles&)>& edit) {
        return Change([edit](TileProjectFiles& files) {
            edit(files);
            files.write();
        });
    };
    const auto removing = [](const QString& suffix) {
        return Change([suffix](TileProjectFiles& files) { QVERIFY(QFile::remove(files.path(suffix))); });
    };

    for (const QString suffix : { "nxp", "nxt", "nxm", "nxb" })
        QTest::newRow(qPrintable("no " + suffix))
            << removing(suffix) << "forest.nxm" << missing << 0 << 0 << 0 << QSize();
    QTest::newRow("capital partners") << Change([](TileProjectFiles& files) {
        for (const QString suffix : { "nxp", "nxt", "nxm", "nxb" })
            QVERIFY(QFile::rename(files.path(suffix), files.path(suffix.toUpper())));
    }) << "forest.NXM" << missing << 0 << 0
                                      << 0 << QSize();

    QTest::newRow("palette of 511 bytes") << rewriting([](TileProjectFiles& files) { files.palette.chop(1); })
                                          << "forest.nxm" << paletteData << 1 << 0 << 0 << QSize();
    QTest::newRow("palette of 513 bytes")
        << rewriting([](TileProjectFiles& files) { files.palette.append('\0'); }) << "forest.nxm"
        << paletteData << 1 << 0 << 0 << QSize();
    QTest::newRow("tiles unreadable") << Change([](TileProjectFiles& files) { files.replaceByFolder("nxt"); })
                                      << "forest.nxm" << tileData << 1 << 1 << 0 << QSize();
    QTest::newRow("map unreadable") << Change([](TileProjectFiles& files) { files.replaceByFolder("nxm"); })
                                    << "forest.nxt" << mapData << 1 << 1 << 1 << QSize(1, 1);
    QTest::newRow("map of width 0") << rewriting([](TileProjectFiles& files) {
        files.map = mapFile(0, 4, { {}, {} });
    }) << "forest.nxm" << mapData << 1
                                    << 1 << 1 << QSize(1, 1);
    QTest::newRow("map of height 0") << rewriting(
        [](TileProjectFiles& files) { files.map = mapFile(4, 0, {}); })
                                     << "forest.nxm" << mapData << 1 << 1 << 1 << QSize(1, 1);
    QTest::newRow("map without height")
        << rewriting([](TileProjectFiles& files) { files.map = QByteArray(1, char(4)); }) << "forest.nxm"
        << mapData << 1 << 1 << 1 << QSize(1, 1);
    QTest::newRow("block past the table") << rewriting([](TileProjectFiles& files) {
        files.map = mapFile(4, 2, { { 7, 8 } });
    }) << "forest.nxm" << mapData << 1 << 1
                                          << 1 << QSize(4, 2);
    QTest::newRow("block table unreadable")
        << Change([](TileProjectFiles& files) { files.replaceByFolder("nxb"); }) << "forest.nxm" << mapData
        << 1 << 1 << 1 << QSize(4, 4);
    QTest::newRow("block table over 512 KiB")
        << rewriting([](TileProjectFiles& files) { files.blocks = QByteArray(512 * 1024 + 2, '\0'); })
        << "forest.nxm" << mapData << 1 << 1 << 1 << QSize(1, 1);
}

void TestTileProjectImport::refusals()
{
    QFETCH(Change, change);
    QFETCH(QString, chosen);
    QFETCH(QString, reason);
    QFETCH(int, palettes);
    QFETCH(int, tileSets);
    QFETCH(int, maps);
    QFETCH(QSize, mapSize);
    TileProjectFiles files;
    files.write();
    change(files);
    if (QTest::currentTestFailed())
        return;

    Project project;
    MapImport import(&project);
    const MapImportResult result = import.run(files.dir.filePath(chosen));
    QCOMPARE(result.reason, reason);
    const Counts made = counts(project);
    QCOMPARE(made.palettes, palettes);
    QCOMPARE(made.tileSets, tileSets);
    QCOMPARE(made.maps, maps);
    if (maps > 0)
        QCOMPARE(result.map->tileMap()->size(), mapSize);
    // The palette stays black when its own file was refused, and holds the
    // file's colours when a later file was.
    if (palettes > 0 && tileSets == 0)
        QCOMPARE(result.palette->colourTable(), QList<QRgb>(256, qRgb(0, 0, 0)));
    if (tileSets > 0)
        QCOMPARE(result.palette->entry(1), ushort(0x0101));
}

void TestTileProjectImport::truncatedMapKeepsTheCellsReadSoFar()
{
    // A 4 x 4 map cut off inside the second band's first block index: the
    // first band is set, the rest stays as the resize left it.
    TileProjectFiles files;
    files.map = mapFile(4, 4, { { 1, 2 }, { 3, 0 } }).left(2 + 256 + 1);
    files.write();

    Project project;
    const MapImportResult result = TileProjectImport(&project).run(QFileInfo(files.path("nxm")));
    QCOMPARE(result.reason, QStringLiteral("Could not import the map data"));
    const TileMap::TileData blank = hidden();
    QCOMPARE(numbered(result.map->tileMap()),
             (Cells { { shown(11), shown(12), shown(21), shown(22) },
                      { shown(13), shown(14), shown(23), shown(24) },
                      { blank, blank, blank, blank },
                      { blank, blank, blank, blank } }));

    // Without the filler after the last band no cell is missing.
    TileProjectFiles whole;
    whole.map = mapFile(4, 2, { { 1, 2 } }).left(2 + 4);
    whole.write();
    const MapImportResult complete = TileProjectImport(&project).run(QFileInfo(whole.path("nxm")));
    QVERIFY2(complete.succeeded(), qPrintable(complete.reason));
    QCOMPARE(numbered(complete.map->tileMap())[1][3], shown(24));
}

QUORVANE_SHELL_TEST_MAIN(TestTileProjectImport)
#include "tst_tileprojectimport.moc"
