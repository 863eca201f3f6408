// Reading "project.json" and its entries: the defaults of every key, damaged
// documents and entries, and the bounds a damaged file cannot get past.

#include <QBuffer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

#include "common/projectfactory.h"
#include "model/image.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/numbering.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "storage/projectfile.h"

namespace {

// Holds what one call of ProjectFile::unpack left behind: the project, the returned flag and the
// error text. The helpers below build the entries in memory, unpack them into a new project and
// hand this struct back, and the tests then look into it. The project is kept after a refusal too,
// so a test can check how far the reading got before it stopped.
struct Loaded
{
    // Owns the project, so the struct can be moved but not copied. Pointers a test takes from the
    // project, such as a map or a tile set, are valid while this struct lives; a test that let it
    // go out of scope first would look at deleted objects.
    std::unique_ptr<Project> project;
    bool ok = false;
    QString error;
};

// Puts the document among the entries as "project.json" and unpacks the lot. The entries are taken
// by value, so adding the document does not change the caller's set and a test can load the same
// entries several times with different documents.
Loaded load(const QJsonObject& document, ProjectFile::Entries entries = {})
{
    entries.insert("project.json", ProjectFactory::documentText(document));
    Loaded result;
    result.project = std::make_unique<Project>();
    // A marker set before the call. A load that succeeds must leave the error string alone, and
    // topLevelDefaults() checks that this word is still there; an empty string could not show
    // whether the reader had written to it.
    result.error = "untouched";
    result.ok = ProjectFile::unpack(result.project.get(), ProjectFactory::reader(entries), &result.error);
    return result;
}

// Takes raw bytes instead of a JSON object, so that text which is no valid document can be given
// to the reader. With withDocument false the entry is left out altogether, which is a different
// case from an entry holding no bytes.
Loaded loadText(const QByteArray& text, bool withDocument = true)
{
    ProjectFile::Entries entries;
    if (withDocument)
        entries.insert("project.json", text);
    Loaded result;
    result.project = std::make_unique<Project>();
    result.ok = ProjectFile::unpack(result.project.get(), ProjectFactory::reader(entries), &result.error);
    return result;
}

// Gives the form with braces, such as "{11111111-2222-3333-4444-555555555555}". The tests put this
// text into documents and also compare it with ids in written JSON, so it has to be the form the
// writer uses.
QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces);
}

// Appends the values one at a time, so elements of different types can stand side by side.
// jsonArray({ 4, 5, "x", 7, 8 }) has five elements with a string as the third, which is how the
// tests place a damaged element among good ones.
QJsonArray jsonArray(std::initializer_list<QJsonValue> values)
{
    QJsonArray array;
    for (const QJsonValue& value : values)
        array.append(value);
    return array;
}

// Encodes an image in memory under a named format. There is no file name to take the format from,
// so it is passed on to save(). The tests use "bmp" to get bytes that hold a readable image but
// are no PNG.
QByteArray encoded(const QImage& image, const char* format = "png")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Red is x and green is y, so no two pixels share a colour while both sides stay within 256. At 32
// x 16 that makes 512 colours and at 30 x 20 it makes 600, both more than the 256 an indexed image
// can hold.
QImage manyColours(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, (x * y) & 0xFF));
    }
    return image;
}

// Diagonal stripes in an RGB image that has no colour table but few enough colours to get one.
// Pixel (0, 0) is red, (1, 0) green and (1, 1) blue, so neighbours differ and shifted pixels would
// be noticed.
QImage threeColours(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    const QRgb colours[] = { qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255) };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colours[(x + y) % 3]);
    }
    return image;
}

// The grey level is the pixel's position counted row by row, cut to eight bits. At a width of 32,
// pixel (5, 2) has level 5 + 2 * 32 = 69, and the levels start again at 0 in row 8, where 8 * 32 =
// 256.
QImage greyRamp(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = uchar((x + y * width) & 0xFF);
    }
    return image;
}

// Fixed ids, so that the name of an entry and the id in the document can be made to match. They
// differ from one another, so an entry stored for one of them cannot be found under another by
// accident.
const QUuid MapId = QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
const QUuid BankId = QUuid::fromString(QStringLiteral("{66666666-7777-8888-9999-aaaaaaaaaaaa}"));
const QUuid TileSetId = QUuid::fromString(QStringLiteral("{bbbbbbbb-cccc-dddd-eeee-ffffffffffff}"));
const QUuid ImageId = QUuid::fromString(QStringLiteral("{12345678-1234-1234-1234-123456789abc}"));

// A document with one map object and the entries that go with it.
Loaded loadMap(QJsonObject map, const QByteArray& cells = ProjectFactory::cellStream(2, 3))
{
    ProjectFile::Entries entries;
    // The cells are stored under MapId whatever the map object says. A map given another id would
    // therefore find no cells, and its load would be refused.
    entries.insert(ProjectFile::tileMapEntryName(MapId), cells);
    // An id already in the object is kept, so a test can give its own; otherwise MapId is filled
    // in to match the entry above. Without an id the reader would make a new one and miss the
    // entry, as mapWithoutIdFails() shows.
    if (!map.contains("id"))
        map.insert("id", idText(MapId));
    return load(QJsonObject { { "maps", QJsonArray { map } } }, entries);
}

// A document with one sprite bank object and its sheet.
Loaded loadBank(QJsonObject bank,
                const QByteArray& sheet = ProjectFactory::png(ProjectFactory::indexedImage(16, 32)))
{
    ProjectFile::Entries entries;
    // The sheet is stored even when its bytes are empty, so an empty argument gives an empty entry
    // here and not an absent one. The default sheet of 16 x 32 pixels holds two sprites of 16 x
    // 16.
    entries.insert(ProjectFile::spriteEntryName(BankId), sheet);
    if (!bank.contains("id"))
        bank.insert("id", idText(BankId));
    return load(QJsonObject { { "sprites", QJsonArray { bank } } }, entries);
}

} // namespace

// Each test builds its own entries and project, so the tests share no state and can run alone or
// in any order. Qt Test runs the private slots; one whose name ends in _data fills a table of
// rows, and the slot of the same name without the ending then runs once per row, taking the
// columns with QFETCH. A column's type in addColumn must therefore match the type that is fetched.
class TestProjectFileDocument : public QObject
{
    Q_OBJECT

private slots:
    void invalidDocument_data();
    void invalidDocument();
    void formatVersion_data();
    void formatVersion();
    void topLevelDefaults();
    void topLevelValues();
    void playAreaOutOfRange();
    void scratchPaletteFallback();

    void paletteDefaults();
    void paletteColours_data();
    void paletteColours();

    void tileSetDefaults();
    void tileSetTiles();
    void tileSetEntry_data();
    void tileSetEntry();
    void tileSetWithoutIdFails();

    void imageDefaults();
    void imageEntry_data();
    void imageEntry();
    void imageOnPalette();
    void scratchImage_data();
    void scratchImage();

    void mapDefaults();
    void mapValues();
    void readCellsNameTilesByKey();
    void mapWithoutIdFails();
    void mapCells_data();
    void mapCells();
    void mapPlacements();
    void mapPlacedSprites();
    void placedSpritesSavedByNumberNow();

    void blockListDefaults();
    void blockListNeverStopsTheLoad();
    void blockSizes_data();
    void blockSizes();
    void blockType_data();
    void blockType();
    void frameCells();

    void spriteBankDefaults();
    void spriteBankValues();
    void spriteBankWithoutIdFails();
    void spriteSheet_data();
    void spriteSheet();
    void spriteAnimation();
    void readSpritesNamedByKey();
    void spriteAnimationSize_data();
    void spriteAnimationSize();

    void frameBudget();
    void frameBudgetOfOneLoad();

    void refusalsStopTheLoad();
};

// Documents that cannot be used at all. The second column tells an absent entry from an empty one,
// since both have the same empty text. All rows expect the same outcome, so the expected result is
// in the test and not in the table.
void TestProjectFileDocument::invalidDocument_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("present");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("not json") << QByteArray("not json at all") << true;
    // The text breaks off inside an open array, after a complete "name". What could be read before
    // the break must not be taken over.
    QTest::newRow("cut short") << QByteArray("{\"name\": \"Level\", \"palettes\": [") << true;
    // This is valid JSON, but its top level is an array. The reader needs an object there, so
    // parsing without an error is not enough for a document to be accepted.
    QTest::newRow("array") << QByteArray("[1, 2]") << true;
    QTest::newRow("string") << QByteArray("\"text\"") << true;
    QTest::newRow("null") << QByteArray("null") << true;
    // A complete object followed by something else. The entry has to be one document from start to
    // end; reading just the leading object would accept it.
    QTest::newRow("trailing garbage") << QByteArray("{} x") << true;
}

void TestProjectFileDocument::invalidDocument()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, present);
    const Loaded loaded = loadText(text, present);
    QVERIFY(!loaded.ok);
    QCOMPARE(loaded.error, QStringLiteral("Invalid project file"));
    // An invalid document is refused before anything is added to the project.
    QVERIFY(loaded.project->palettes().isEmpty());
}

// Version 2 is the highest that is accepted. The undefined value stands for a document without the
// key, and lower numbers, zero and negatives pass as well. A value that is no whole number does
// not count as a version, so the text "3" is accepted although the number 3 is refused.
void TestProjectFileDocument::formatVersion_data()
{
    QTest::addColumn<QJsonValue>("version");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << true;
    QTest::newRow("2") << QJsonValue(2) << true;
    QTest::newRow("1") << QJsonValue(1) << true;
    QTest::newRow("0") << QJsonValue(0) << true;
    QTest::newRow("-5") << QJsonValue(-5) << true;
    QTest::newRow("string 3") << QJsonValue("3") << true;
    QTest::newRow("2.5 is no integer") << QJsonValue(2.5) << true;
    QTest::newRow("3") << QJsonValue(3) << false;
    QTest::newRow("1000") << QJsonValue(1000) << false;
}

void TestProjectFileDocument::formatVersion()
{
    QFETCH(QJsonValue, version);
    QFETCH(bool, accepted);
    // The name and the one palette show whether the reading went on after the version check: an
    // accepted document yields one palette, a refused one leaves the project as it was created.
    QJsonObject document { { "name", "Versioned" },
                           { "palettes", QJsonArray { QJsonObject { { "name", "P" } } } } };
    if (!version.isUndefined())
        document.insert("formatVersion", version);
    const Loaded loaded = load(document);
    QCOMPARE(loaded.ok, accepted);
    if (accepted) {
        QCOMPARE(loaded.project->palettes().size(), 1);
    } else {
        QCOMPARE(loaded.error, QStringLiteral("Project file is from a newer version of Quorvane"));
        // Refused before anything was read.
        QVERIFY(loaded.project->palettes().isEmpty());
        // "untitled" is the name a new project starts with, while the document says "Versioned".
        // Finding the old name shows that the version is checked before the name is stored.
        QCOMPARE(loaded.project->name(), QStringLiteral("untitled"));
    }
}

// An empty object is a valid document. What is missing takes the reader's own defaults, which are
// not those of a new project in each case: the name becomes empty here instead of staying
// "untitled".
void TestProjectFileDocument::topLevelDefaults()
{
    const Loaded loaded = load(QJsonObject {});
    QVERIFY(loaded.ok);
    QCOMPARE(loaded.error, QStringLiteral("untouched"));
    const Project& project = *loaded.project;
    QCOMPARE(project.name(), QString());
    QCOMPARE(project.id(), QUuid());
    QCOMPARE(project.screenSize(), QSize(320, 256));
    // The rectangle is given by its two corners, both inside it: columns 0 to 319 are 320 wide and
    // rows 0 to 255 are 256 high, the same as the default screen size.
    QCOMPARE(project.playArea(), QRect(QPoint(0, 0), QPoint(319, 255)));
    QCOMPARE(project.scratchPaletteId(), QUuid());
    QVERIFY(project.openDocuments().isEmpty());
    QCOMPARE(project.scratchImage().size(), QSize(256, 192));
    QCOMPARE(project.scratchImage().format(), QImage::Format_Indexed8);

    // Members of another type read as missing ones.
    const Loaded wrong = load(QJsonObject { { "name", 5 },
                                            { "id", 7 },
                                            { "screen_size", QJsonArray { 1, 2 } },
                                            { "play_area", QJsonObject { { "x", "8" }, { "width", 1.5 } } },
                                            { "palettes", QJsonObject {} },
                                            { "opendocuments", "all" } });
    QVERIFY(wrong.ok);
    QCOMPARE(wrong.project->name(), QString());
    QCOMPARE(wrong.project->id(), QUuid());
    QCOMPARE(wrong.project->screenSize(), QSize(320, 256));
    // The members of the play area fall back one by one. The text "8" is no number and 1.5 no
    // whole number, so x and width take their defaults of 0 and 320, just as the absent y and
    // height take 0 and 256.
    QCOMPARE(wrong.project->playArea(), QRect(0, 0, 320, 256));
    QVERIFY(wrong.project->openDocuments().isEmpty());
}

void TestProjectFileDocument::topLevelValues()
{
    const QUuid id = QUuid::createUuid();
    const Loaded loaded = load(QJsonObject {
        { "id", idText(id) },
        { "name", "Level" },
        { "screen_size", QJsonObject { { "width", 256 }, { "height", 192 } } },
        { "play_area", QJsonObject { { "x", 8 }, { "y", 16 }, { "width", 100 }, { "height", 50 } } },
        // Three items, so three documents can be open.
        { "palettes", jsonArray({ QJsonObject {}, QJsonObject {}, QJsonObject {} }) },
        { "opendocuments", jsonArray({ "a", 5, "b" }) } });
    QVERIFY(loaded.ok);
    QCOMPARE(loaded.project->id(), id);
    QCOMPARE(loaded.project->name(), QStringLiteral("Level"));
    QCOMPARE(loaded.project->screenSize(), QSize(256, 192));
    // QRect counts its last column and row as inside, so the right edge is 8 + 100 - 1 = 107 and
    // the bottom edge 16 + 50 - 1 = 65.
    QCOMPARE(loaded.project->playArea(), QRect(QPoint(8, 16), QPoint(107, 65)));
    // The number 5 is no text and reads as an empty string. It keeps its place in the list, so the
    // entries after it do not move up.
    QCOMPARE(loaded.project->openDocuments(), QStringList({ "a", "", "b" }));

    // The writer has to turn the edges back into a width and a height. Writing 107 as the width,
    // or taking the difference of the edges without adding one, would change the area with every
    // save.
    const QJsonObject written
        = QJsonDocument::fromJson(ProjectFile::projectToJson(loaded.project.get(), false)).object();
    QCOMPARE(written.value("play_area").toObject(),
             (QJsonObject { { "x", 8 }, { "y", 16 }, { "width", 100 }, { "height", 50 } }));
}

void TestProjectFileDocument::playAreaOutOfRange()
{
    // Edges past the int range cannot be a rectangle: the default is used.
    QTest::ignoreMessage(QtWarningMsg,
                         "Play area 2147483647, 0 of 5 x 10 cannot be held; the default is used");
    // The right edge would be 2147483647 + 5 - 1 = 2147483651, which is past the largest int. The
    // expected warning has to be announced before the load, and Qt Test also fails the test if it
    // does not come.
    const Loaded loaded = load(QJsonObject {
        { "play_area", QJsonObject { { "x", 2147483647 }, { "y", 0 }, { "width", 5 }, { "height", 10 } } } });
    QVERIFY(loaded.ok);
    QCOMPARE(loaded.project->playArea(), QRect(0, 0, 320, 256));

    // The largest area that still fits: 2147483646 + 2 - 1 is exactly the largest int. A height of
    // 0 is no reason for the default either; it gives an empty rectangle whose bottom edge is -5 +
    // 0 - 1 = -6.
    const Loaded edge = load(QJsonObject {
        { "play_area", QJsonObject { { "x", 2147483646 }, { "y", -5 }, { "width", 2 }, { "height", 0 } } } });
    QCOMPARE(edge.project->playArea().right(), 2147483647);
    QCOMPARE(edge.project->playArea().bottom(), -6);
}

// The scratch palette's id may name a palette the project does not have. The first palette of the
// project then takes its place, an id that is found is kept, and so is a stray one when there is
// no palette to fall back on.
void TestProjectFileDocument::scratchPaletteFallback()
{
    const QUuid stray = QUuid::createUuid();
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const Loaded loaded = load(QJsonObject {
        { "scratchPalette", idText(stray) },
        { "palettes",
          QJsonArray { QJsonObject { { "id", idText(a) } }, QJsonObject { { "id", idText(b) } } } } });
    QVERIFY(loaded.ok);
    // The ids are random, so which of the two palettes comes first differs from run to run. The
    // test therefore asks the project for its first key instead of naming a or b.
    QCOMPARE(loaded.project->scratchPaletteId(), loaded.project->palettes().constBegin().key());

    const Loaded named = load(QJsonObject {
        { "scratchPalette", idText(b) },
        { "palettes",
          QJsonArray { QJsonObject { { "id", idText(a) } }, QJsonObject { { "id", idText(b) } } } } });
    QCOMPARE(named.project->scratchPaletteId(), b);

    // Without palettes there is nothing to replace the stray id with, so it stays as it was read
    // and the load still succeeds.
    const Loaded none = load(QJsonObject { { "scratchPalette", idText(stray) } });
    QVERIFY(none.ok);
    QCOMPARE(none.project->scratchPaletteId(), stray);
}

// The element 5 is no object and reads like the empty object beside it. Both palettes must be
// there afterwards: each gets an id of its own, whereas a shared null id would leave room for one
// of them.
void TestProjectFileDocument::paletteDefaults()
{
    const Loaded loaded = load(QJsonObject { { "palettes", jsonArray({ QJsonObject {}, 5 }) } });
    QVERIFY(loaded.ok);
    QCOMPARE(loaded.project->palettes().size(), 2);
    for (const QPointer<Palette>& palette : loaded.project->palettes()) {
        QVERIFY(!palette->id().isNull()); // a fresh id each
        QCOMPARE(palette->name(), QString()); // not "untitled"
        QCOMPARE(palette->transparencyIndex(), -1);
        QVERIFY(palette->entries() == Palette::Entries {});
        QCOMPARE(palette->parent(), loaded.project.get());
    }

    // An id that is present but empty is not a missing one. It reads as the null id, and no fresh
    // id is made; tile sets make the same distinction.
    const Loaded nullId = load(QJsonObject { { "palettes", QJsonArray { QJsonObject { { "id", "" } } } } });
    QCOMPARE(nullId.project->palettes().constBegin().key(), QUuid());
}

// Each row gives the list of colours, the palette entry to look at and the 16-bit word expected
// there. Two rows share the list of ten: one looks inside the list and the other past its end.
void TestProjectFileDocument::paletteColours_data()
{
    QTest::addColumn<QJsonArray>("colours");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("word");

    // The values run from 1 to 300, one more than their index. Entry 255 must therefore hold 256,
    // and the 44 values after it are dropped instead of being written past the palette's 256
    // entries.
    QJsonArray many;
    for (int i = 0; i < 300; ++i)
        many.append(i + 1);
    QTest::newRow("300 take the first 256") << many << 255 << 256;
    QTest::newRow("10 leave the rest 0") << jsonArray({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }) << 200 << 0;
    QTest::newRow("10 keep theirs") << jsonArray({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }) << 9 << 10;
    // 65541 is 0x10005, of which the low 16 bits are 5. Larger numbers are cut and not limited to
    // the highest word, and in the same way -1 becomes 0xFFFF.
    QTest::newRow("low 16 bits") << jsonArray({ 65536 + 5 }) << 0 << 5;
    QTest::newRow("full word") << jsonArray({ 0xE07F }) << 0 << 0xE07F;
    QTest::newRow("negative") << jsonArray({ -1 }) << 0 << 0xFFFF;
    // A fraction is no whole number, so it reads as 0 and is not rounded to 1 or 2.
    QTest::newRow("fraction") << jsonArray({ 1.5 }) << 0 << 0;
    QTest::newRow("string") << jsonArray({ "12" }) << 0 << 0;
}

void TestProjectFileDocument::paletteColours()
{
    QFETCH(QJsonArray, colours);
    QFETCH(int, index);
    QFETCH(int, word);
    const Loaded loaded = load(QJsonObject { { "palettes",
                                               QJsonArray { QJsonObject {
                                                   { "id", idText(QUuid::createUuid()) },
                                                   { "name", "P" },
                                                   { "transparency_index", 7 },
                                                   { "colours", colours },
                                               } } } });
    QVERIFY(loaded.ok);
    const Palette* palette = *loaded.project->palettes().constBegin();
    QCOMPARE(palette->name(), QStringLiteral("P"));
    QCOMPARE(palette->transparencyIndex(), 7);
    // The entry is turned into an int since QCOMPARE needs the same type on both sides and the
    // column of expected words is int.
    QCOMPARE(int(palette->entry(index)), word);
}

void TestProjectFileDocument::tileSetDefaults()
{
    // Without "count": 512 tiles from a strip of 8 x 4096.
    ProjectFile::Entries entries;
    // Tiles are 8 x 8 pixels and stand one below the other in the strip, so 512 of them need 512 *
    // 8 = 4096 rows.
    const QImage strip = ProjectFactory::indexedImage(8, 4096);
    const QJsonObject object { { "id", idText(TileSetId) } };
    entries.insert(ProjectFile::tileSetEntryName(TileSetId), ProjectFactory::png(strip));
    const Loaded loaded = load(QJsonObject { { "tilesets", QJsonArray { object } } }, entries);
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QPointer<TileSet> tileSet = loaded.project->tileSet(TileSetId);
    QVERIFY(tileSet);
    QCOMPARE(tileSet->tileCount(), 512);
    QCOMPARE(tileSet->name(), QString());
    QCOMPARE(tileSet->hiRes(), false);
    QVERIFY(!tileSet->palette());
    QCOMPARE(tileSet->parent(), loaded.project.get());
    const Tile* last = tileSet->tile(511);
    QCOMPARE(last->paletteOffset(), 0);
    QCOMPARE(last->attributes(), 0);
    QCOMPARE(last->value(), 0);
    // The top row of tile 511 is row 511 * 8 = 4088 of the strip. Looking at the last tile shows
    // that the whole strip was cut up in order, and not just its beginning.
    QCOMPARE(last->image()->pixelIndex(1, 0), strip.pixelIndex(1, 511 * 8));
    QCOMPARE(last->image()->colorTable(), strip.colorTable());
}

// Palette offsets can come from two places, the "offsets" list and the "offset" of an element in
// "tiles". Both are given here with values that differ, so the results tell which one was used for
// each tile. The list is also longer than the tile set and holds an element of the wrong type.
void TestProjectFileDocument::tileSetTiles()
{
    const QUuid paletteId = QUuid::createUuid();
    ProjectFile::Entries entries;
    // 24 rows make the three tiles that "count" announces. The fourth and fifth value of "offsets"
    // have no tile to go to and must be passed over.
    entries.insert(ProjectFile::tileSetEntryName(TileSetId),
                   ProjectFactory::png(ProjectFactory::indexedImage(8, 24)));
    const QJsonObject object {
        { "id", idText(TileSetId) },
        { "name", "T" },
        { "hires", true },
        { "palette", idText(paletteId) },
        { "count", 3 },
        { "offsets", jsonArray({ 4, 5, "x", 7, 8 }) },
        { "tiles",
          jsonArray({ QJsonObject { { "attributes", 9 }, { "value", 200 } }, 3,
                      QJsonObject { { "offset", 2 }, { "attributes", 1.5 } } }) },
    };
    const Loaded loaded
        = load(QJsonObject { { "palettes", QJsonArray { QJsonObject { { "id", idText(paletteId) } } } },
                             { "tilesets", QJsonArray { object } } },
               entries);
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QPointer<TileSet> tileSet = loaded.project->tileSet(TileSetId);
    QCOMPARE(tileSet->tileCount(), 3);
    QCOMPARE(tileSet->name(), QStringLiteral("T"));
    QVERIFY(tileSet->hiRes());
    // The tile set must point to the very palette object the project holds, not to a copy, so the
    // pointers are compared.
    QCOMPARE(tileSet->palette().data(), loaded.project->palette(paletteId).data());
    // "tiles" comes after "offsets": a tile element without "offset" gives 0.
    QCOMPARE(tileSet->tile(0)->paletteOffset(), 0);
    QCOMPARE(tileSet->tile(0)->attributes(), 9);
    QCOMPARE(tileSet->tile(0)->value(), 200);
    // The second element of "tiles" is the number 3. It reads like an object without members, so
    // it too replaces the 5 from "offsets" with 0.
    QCOMPARE(tileSet->tile(1)->paletteOffset(), 0);
    QCOMPARE(tileSet->tile(2)->paletteOffset(), 2);
    // Attributes of 1.5 are no whole number and read as 0, while the "offset" of the same element
    // is still taken. One damaged member does not spoil its neighbours.
    QCOMPARE(tileSet->tile(2)->attributes(), 0);

    // Only "offsets" and fewer "tiles": the offsets of the rest stay.
    QJsonObject offsetsOnly = object;
    // Just tile 0 has an element here, so just its offset is replaced. Tile 1 keeps the 5 it got
    // from "offsets".
    offsetsOnly.insert("tiles", QJsonArray { QJsonObject {} });
    // An empty palette id means no palette. The document has no palettes at all this time, and the
    // tile set still loads.
    offsetsOnly.insert("palette", "");
    const Loaded second = load(QJsonObject { { "tilesets", QJsonArray { offsetsOnly } } }, entries);
    QVERIFY(second.ok);
    const QPointer<TileSet> other = second.project->tileSet(TileSetId);
    QCOMPARE(other->tile(0)->paletteOffset(), 0);
    QCOMPARE(other->tile(1)->paletteOffset(), 5);
    QCOMPARE(other->tile(2)->paletteOffset(), 0); // "x" is no integer
    QVERIFY(!other->palette());
}

// Pairs a tile count with the bytes of the strip. The two messages tell two kinds of refusal
// apart: no usable entry was found, or one was announced or found that does not fit. An empty
// message marks a row that must load.
void TestProjectFileDocument::tileSetEntry_data()
{
    QTest::addColumn<QJsonValue>("count");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error"); // empty when accepted
    QTest::addColumn<int>("tiles");

    const QString missing = QStringLiteral("Failed to load tile set tileImage \"%1\" from project file")
                                .arg(ProjectFile::tileSetEntryName(TileSetId));
    const QString bad = QStringLiteral("Error setting tile set anim - Ground");
    // 32 rows, which is four tiles. The strip fits a count of 4, so a row that uses it and is
    // refused must be refused for its count.
    const QByteArray strip4 = ProjectFactory::png(ProjectFactory::indexedImage(8, 32));

    QTest::newRow("fits") << QJsonValue(4) << true << strip4 << QString() << 4;
    // A strip in another format is accepted, since the bytes tell the format. The entries of
    // images are stricter: imageEntry_data() has the same kind of bytes refused.
    QTest::newRow("bmp names its format")
        << QJsonValue(4) << true << encoded(ProjectFactory::indexedImage(8, 32), "bmp") << QString() << 4;
    QTest::newRow("missing") << QJsonValue(4) << false << QByteArray() << missing << 0;
    QTest::newRow("empty") << QJsonValue(4) << true << QByteArray() << missing << 0;
    // 40 rows are five tiles where four are announced. The strip must fit the count exactly; the
    // surplus tile is not cut off.
    QTest::newRow("too tall") << QJsonValue(4) << true
                              << ProjectFactory::png(ProjectFactory::indexedImage(8, 40)) << bad << 0;
    QTest::newRow("too wide") << QJsonValue(4) << true
                              << ProjectFactory::png(ProjectFactory::indexedImage(16, 32)) << bad << 0;
    QTest::newRow("rgb") << QJsonValue(4) << true << ProjectFactory::png(threeColours(8, 32)) << bad << 0;
    QTest::newRow("not an image") << QJsonValue(4) << true << QByteArray("garbage") << bad << 0;
    // A tile set without tiles needs no strip, whether the entry is absent or empty. A strip that
    // does hold a tile contradicts the count of 0 and is refused in the row after these.
    QTest::newRow("no tiles, no strip") << QJsonValue(0) << false << QByteArray() << QString() << 0;
    QTest::newRow("no tiles, empty strip") << QJsonValue(0) << true << QByteArray() << QString() << 0;
    QTest::newRow("no tiles, a strip")
        << QJsonValue(0) << true << ProjectFactory::png(ProjectFactory::indexedImage(8, 8)) << bad << 0;
    // A negative count does not pass as an empty tile set: with 0 the absent strip would be
    // accepted, and here it is reported as missing.
    QTest::newRow("negative count") << QJsonValue(-3) << false << QByteArray() << missing << 0;
    QTest::newRow("past the bound") << QJsonValue(ProjectFile::MaxTiles + 1) << true << strip4 << bad << 0;
    // The entry is absent, yet the message is not the one for a missing strip. The count must thus
    // be checked against the bound before the entry is looked up, which also comes before any sum
    // such as 2000000000 * 8 that an int cannot hold.
    QTest::newRow("huge") << QJsonValue(2000000000) << false << QByteArray() << bad << 0;
}

void TestProjectFileDocument::tileSetEntry()
{
    QFETCH(QJsonValue, count);
    QFETCH(bool, present);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(int, tiles);

    ProjectFile::Entries entries;
    if (present)
        entries.insert(ProjectFile::tileSetEntryName(TileSetId), bytes);
    const QJsonObject object { { "id", idText(TileSetId) }, { "name", "Ground" }, { "count", count } };
    // The map uses the tile set and is read after it. When the strip is accepted it shows that the
    // link is made, and when it is refused it shows that the reading stopped there.
    const QJsonObject map { { "id", idText(MapId) }, { "tileset", idText(TileSetId) } };
    // The map's cells are valid in all rows, so if the map is not in the project the reason can
    // just be the tile set before it.
    entries.insert(ProjectFile::tileMapEntryName(MapId), ProjectFactory::cellStream(1, 1));
    const Loaded loaded = load(
        QJsonObject { { "tilesets", QJsonArray { object } }, { "maps", QJsonArray { map } } }, entries);
    if (error.isEmpty()) {
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        const QPointer<TileSet> tileSet = loaded.project->tileSet(TileSetId);
        QVERIFY(tileSet);
        QCOMPARE(tileSet->tileCount(), tiles);
        QCOMPARE(loaded.project->map(MapId)->tileSet(), tileSet.data());
    } else {
        QVERIFY(!loaded.ok);
        QCOMPARE(loaded.error, error);
        QVERIFY(loaded.project->tileSets().isEmpty());
        QVERIFY(loaded.project->maps().isEmpty()); // nothing after it was read
    }
}

void TestProjectFileDocument::tileSetWithoutIdFails()
{
    // A fresh id is made (not the null id), and no strip exists for it.
    ProjectFile::Entries entries;
    entries.insert(ProjectFile::tileSetEntryName(TileSetId),
                   ProjectFactory::png(ProjectFactory::indexedImage(8, 8)));
    // Strips lie ready under a known id and under the null id. The failure below shows that a tile
    // set without an id uses neither of them.
    entries.insert(ProjectFile::tileSetEntryName(QUuid()),
                   ProjectFactory::png(ProjectFactory::indexedImage(8, 8)));
    const Loaded loaded
        = load(QJsonObject { { "tilesets", QJsonArray { QJsonObject { { "count", 1 } } } } }, entries);
    QVERIFY(!loaded.ok);
    // The id made by the reader is random, so the message cannot be compared as a whole. The
    // expression takes the id out of the entry name: an opening brace, 36 characters of digits, a
    // to f and hyphens, and a closing brace.
    const QRegularExpression message(QStringLiteral(
        "^Failed to load tile set tileImage \"tileset/(\\{[0-9a-f-]{36}\\})\\.png\" from project file$"));
    const QRegularExpressionMatch match = message.match(loaded.error);
    QVERIFY2(match.hasMatch(), qPrintable(loaded.error));
    const QUuid id = QUuid::fromString(match.captured(1));
    QVERIFY(!id.isNull());
    QVERIFY(id != TileSetId);
    QVERIFY(loaded.project->tileSets().isEmpty());

    // With "id": "" the null id is used, and its strip is found.
    const Loaded nullId = load(
        QJsonObject { { "tilesets", QJsonArray { QJsonObject { { "id", "" }, { "count", 1 } } } } }, entries);
    QVERIFY2(nullId.ok, qPrintable(nullId.error));
    QVERIFY(nullId.project->tileSet(QUuid()));
}

void TestProjectFileDocument::imageDefaults()
{
    ProjectFile::Entries entries;
    const QImage pixels = ProjectFactory::indexedImage(256, 192, 3);
    // The entry is stored under the null id because an image without an id gets that one. Tile
    // sets, maps and sprite banks get a fresh id in the same case and then find no entry.
    entries.insert(ProjectFile::imageEntryName(QUuid()), ProjectFactory::png(pixels));
    const Loaded loaded = load(QJsonObject { { "images", QJsonArray { QJsonObject {} } } }, entries);
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QPointer<Image> image = loaded.project->image(QUuid()); // a missing id is the null id
    QVERIFY(image);
    QCOMPARE(image->name(), QString());
    QCOMPARE(image->mode(), Quorvane::Layer2_256x192);
    QVERIFY(!image->palette());
    QCOMPARE(image->image().format(), QImage::Format_Indexed8);
    QCOMPARE(image->image().colorTable(), pixels.colorTable()); // the PNG's own table without a palette
    QCOMPARE(image->image().pixelIndex(5, 1), pixels.pixelIndex(5, 1));

    // A mode no image can have reads as the default.
    QTest::ignoreMessage(QtWarningMsg, "Image: unknown mode 7 read as 256 x 192");
    const Loaded odd
        = load(QJsonObject { { "images", QJsonArray { QJsonObject { { "type", 7 } } } } }, entries);
    // The unknown mode gives a warning and the default mode, not a refusal, so the image itself is
    // still loaded.
    QVERIFY(odd.ok);
    QCOMPARE(odd.project->image(QUuid())->mode(), Quorvane::Layer2_256x192);
    const Loaded lores
        = load(QJsonObject { { "images", QJsonArray { QJsonObject { { "type", 3 } } } } }, entries);
    QCOMPARE(lores.project->image(QUuid())->mode(), Quorvane::LoRes_128x96);
}

// The source column holds the picture expected after loading, whatever kind of PNG carried it. An
// empty image stands in the rows that are refused, where it is not looked at.
void TestProjectFileDocument::imageEntry_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QImage>("source"); // what the pixels must look like when accepted

    const QImage indexed = ProjectFactory::indexedImage(32, 16, 9);
    QTest::newRow("indexed") << ProjectFactory::png(indexed) << true << indexed;
    QImage mono(32, 16, QImage::Format_Mono);
    // Index 1 is red and not the usual white, so a reader that put its own black and white table
    // in place of the stored one would be noticed.
    mono.setColorTable({ qRgb(0, 0, 0), qRgb(255, 0, 0) });
    // A new QImage holds undefined pixels. They are cleared first so that the pixel set next is
    // the one that differs.
    mono.fill(0);
    mono.setPixel(3, 4, 1);
    QTest::newRow("1-bit") << ProjectFactory::png(mono) << true << mono;
    QTest::newRow("grey") << ProjectFactory::png(greyRamp(32, 16)) << true << greyRamp(32, 16);
    QTest::newRow("few colours") << ProjectFactory::png(threeColours(32, 16)) << true << threeColours(32, 16);
    // 512 colours do not fit the 256 entries of an indexed image. The image is refused rather than
    // matched to the nearest colours, which would change its pixels unnoticed.
    QTest::newRow("too many colours") << ProjectFactory::png(manyColours(32, 16)) << false << QImage();
    QTest::newRow("missing") << QByteArray() << false << QImage();
    // The bytes hold the same picture as the first row, but as BMP. An image entry must be a PNG,
    // unlike the strip of a tile set.
    QTest::newRow("not png") << encoded(indexed, "bmp") << false << QImage();
    QTest::newRow("garbage") << QByteArray("garbage") << false << QImage();
}

void TestProjectFileDocument::imageEntry()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(QImage, source);

    ProjectFile::Entries entries;
    // An empty array means that the entry is left out, so the "missing" row tests an absent entry.
    if (!bytes.isEmpty())
        entries.insert(ProjectFile::imageEntryName(ImageId), bytes);
    const Loaded loaded = load(
        QJsonObject {
            { "images", QJsonArray { QJsonObject { { "id", idText(ImageId) }, { "name", "Title" } } } } },
        entries);
    if (!accepted) {
        QVERIFY(!loaded.ok);
        QCOMPARE(loaded.error, QStringLiteral("Failed to load tile image Title"));
        // The refused image is not left half read in the project.
        QVERIFY(loaded.project->images().isEmpty());
        return;
    }
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QImage image = loaded.project->image(ImageId)->image();
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QCOMPARE(image.size(), source.size());
    // Compares colours and not indices. Where an RGB picture is turned into an indexed one the
    // order of the new colour table is free, and what has to stay the same is how each pixel
    // looks.
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x)
            QCOMPARE(image.pixel(x, y), source.pixel(x, y));
    }
    if (source.format() == QImage::Format_Grayscale8)
        QCOMPARE(image.pixelIndex(5, 2), 5 + 2 * 32); // the grey level is the index
    if (source.format() == QImage::Format_Mono)
        QCOMPARE(image.pixelIndex(3, 4), 1);
}

// With a palette the image takes its colours from there and keeps the indices of its pixels. The
// image is 64 x 8 pixels while its mode is the 320 x 256 one, so the load does not ask the size to
// match the mode.
void TestProjectFileDocument::imageOnPalette()
{
    const QUuid paletteId = QUuid::createUuid();
    ProjectFile::Entries entries;
    entries.insert(ProjectFile::imageEntryName(ImageId), ProjectFactory::png(greyRamp(64, 8)));
    const Loaded loaded
        = load(QJsonObject { { "palettes",
                               QJsonArray { QJsonObject { { "id", idText(paletteId) },
                                                          { "colours", jsonArray({ 0xE000 }) } } } },
                             { "images",
                               QJsonArray { QJsonObject { { "id", idText(ImageId) },
                                                          { "palette", idText(paletteId) },
                                                          { "type", 1 } } } } },
               entries);
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QPointer<Image> image = loaded.project->image(ImageId);
    QCOMPARE(image->palette().data(), loaded.project->palette(paletteId).data());
    QCOMPARE(image->mode(), Quorvane::Layer2_320x256);
    // The grey table of the PNG is replaced by the palette's colours. In imageDefaults(), where no
    // palette is named, the PNG's own table stays.
    QCOMPARE(image->image().colorTable(), loaded.project->palette(paletteId)->colourTable());
    // The level in the ramp is 9 + 1 * 64 = 73. The index must be that number still, though colour
    // 73 of this palette is not that grey; matching by colour would have changed it.
    QCOMPARE(image->image().pixelIndex(9, 1), 73);
}

void TestProjectFileDocument::scratchImage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QImage>("source");

    // A size unlike the default 256 x 192, so the test can tell that the image was taken as it is
    // and not fitted into the default one.
    const QImage indexed = ProjectFactory::indexedImage(100, 50, 1);
    QTest::newRow("indexed, any size") << ProjectFactory::png(indexed) << true << indexed;
    QTest::newRow("grey") << ProjectFactory::png(greyRamp(40, 20)) << true << greyRamp(40, 20);
    QTest::newRow("few colours") << ProjectFactory::png(threeColours(30, 10)) << true << threeColours(30, 10);
    QTest::newRow("too many colours") << ProjectFactory::png(manyColours(30, 20)) << false << QImage();
    QTest::newRow("missing") << QByteArray() << false << QImage();
    QTest::newRow("garbage") << QByteArray("garbage") << false << QImage();
}

void TestProjectFileDocument::scratchImage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, replaced);
    QFETCH(QImage, source);

    ProjectFile::Entries entries;
    if (!bytes.isEmpty())
        entries.insert("scratch.png", bytes);
    const Loaded loaded = load(QJsonObject {}, entries);
    QVERIFY(loaded.ok); // the scratch image never stops a load
    const QImage scratch = loaded.project->scratchImage();
    QCOMPARE(scratch.format(), QImage::Format_Indexed8);
    // A scratch image that is absent or cannot be used leaves the default in its place. For an
    // ordinary image the same bytes would refuse the whole project.
    if (!replaced) {
        QCOMPARE(scratch.size(), QSize(256, 192));
        return;
    }
    QCOMPARE(scratch.size(), source.size());
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x)
            QCOMPARE(scratch.pixel(x, y), source.pixel(x, y));
    }
}

void TestProjectFileDocument::mapDefaults()
{
    const Loaded loaded = loadMap(QJsonObject {});
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QPointer<Map> map = loaded.project->map(MapId);
    QVERIFY(map);
    QCOMPARE(map->name(), QString());
    QVERIFY(!map->tileSet());
    // -1 stands for no tile in both fields; 0 would name the first tile of a set.
    QCOMPARE(map->tileTransparencyIndex, -1);
    QCOMPARE(map->backgroundTileIndex, -1);
    QCOMPARE(map->gridVisible, true); // the reader's default, not a new map's
    QCOMPARE(map->spriteLayerVisible, true);
    QCOMPARE(map->tileMap()->visible, true);
    QCOMPARE(map->objectMap()->visible, false);
    QVERIFY(map->sprites().isEmpty());
    QVERIFY(map->animatedBlocks()->animations().isEmpty());
    QCOMPARE(map->tileMap()->parent(), loaded.project.get());
    // The stream is made with 2 rows and 3 columns, while QSize takes the columns first, so the
    // size is 3 x 2. The object layer has no cells in the file and takes its size from the tile
    // layer.
    QCOMPARE(map->objectMap()->size(), QSize(3, 2));

    // Members of another type read as missing ones.
    const Loaded wrong = loadMap(QJsonObject { { "grid_visible", 0 },
                                               { "objectLayerVisible", "yes" },
                                               { "tile_transparency", "3" },
                                               { "tileset", 5 },
                                               { "animations", "none" },
                                               { "sprites", 3 } });
    QVERIFY(wrong.ok);
    // The number 0 is not read as false. As it is no boolean, the default of true applies, and
    // likewise the text "yes" leaves the object layer hidden.
    QCOMPARE(wrong.project->map(MapId)->gridVisible, true);
    QCOMPARE(wrong.project->map(MapId)->objectMap()->visible, false);
    QCOMPARE(wrong.project->map(MapId)->tileTransparencyIndex, -1);
}

// The values differ from the defaults that mapDefaults() checks, so a key that is not read shows
// up. The same map is then written and compared key by key.
void TestProjectFileDocument::mapValues()
{
    ProjectFile::Entries entries;
    entries.insert(ProjectFile::tileSetEntryName(TileSetId),
                   ProjectFactory::png(ProjectFactory::indexedImage(8, 16)));
    entries.insert(ProjectFile::tileMapEntryName(MapId), ProjectFactory::cellStream(2, 3));
    const QJsonObject map {
        { "id", idText(MapId) },          { "name", "Level" },
        { "tileset", idText(TileSetId) }, { "tile_transparency", 4 },
        { "grid_visible", false },        { "tileLayerVisible", false },
        { "objectLayerVisible", true },   { "spriteLayerVisible", false },
        { "backgroundTileIndex", 9 },
    };
    const Loaded loaded
        = load(QJsonObject { { "tilesets",
                               QJsonArray { QJsonObject { { "id", idText(TileSetId) }, { "count", 2 } } } },
                             { "maps", QJsonArray { map } } },
               entries);
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QPointer<Map> read = loaded.project->map(MapId);
    QCOMPARE(read->name(), QStringLiteral("Level"));
    QCOMPARE(read->tileSet(), loaded.project->tileSet(TileSetId).data());
    // The map hands its tile set on to both layers. A layer without it would number its cells
    // without knowing the set's keys.
    QCOMPARE(read->tileMap()->tileSet(), read->tileSet());
    QCOMPARE(read->objectMap()->tileSet(), read->tileSet());
    QCOMPARE(read->tileTransparencyIndex, 4);
    // The set has two tiles, so 9 names none of them. The number is kept as read and not reset to
    // -1.
    QCOMPARE(read->backgroundTileIndex, 9);
    QCOMPARE(read->gridVisible, false);
    QCOMPARE(read->tileMap()->visible, false);
    QCOMPARE(read->objectMap()->visible, true);
    QCOMPARE(read->spriteLayerVisible, false);

    // Written back as read.
    const QJsonObject written = ProjectFile::mapToJson(read);
    // Goes through the keys that were read, so an additional key in the written object does not
    // fail here. The two lists the document left out are checked after it: they are written as
    // empty arrays.
    for (const QString& key : map.keys())
        QCOMPARE(written.value(key), map.value(key));
    QCOMPARE(written.value("animations"), QJsonValue(QJsonArray()));
    QCOMPARE(written.value("sprites"), QJsonValue(QJsonArray()));
}

// The cells read name the tile set's tiles by key, so that they follow a tile
// moved in the set; a number past the tiles is kept. Saved as read.
void TestProjectFileDocument::readCellsNameTilesByKey()
{
    ProjectFile::Entries entries;
    entries.insert(ProjectFile::tileSetEntryName(TileSetId),
                   ProjectFactory::png(ProjectFactory::indexedImage(8, 32)));
    const QByteArray stream = ProjectFactory::cellStream(2, 3);
    entries.insert(ProjectFile::tileMapEntryName(MapId), stream);
    const Loaded loaded = load(
        QJsonObject {
            { "tilesets", QJsonArray { QJsonObject { { "id", idText(TileSetId) }, { "count", 4 } } } },
            { "maps",
              QJsonArray { QJsonObject { { "id", idText(MapId) }, { "tileset", idText(TileSetId) } } } } },
        entries);
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QPointer<TileSet> tiles = loaded.project->tileSet(TileSetId);
    QCOMPARE(tiles->tileCount(), 4);
    const TileMap* layer = loaded.project->map(MapId)->tileMap();
    // The keys in the order of the tiles, so the element at position k is the key of the tile now
    // numbered k. The list is taken before the move below, which changes that order but not the
    // keys.
    const QList<quint32> keys = tiles->numbering().keys();
    // The stream's cell k shows tile k.
    for (int k = 0; k < 6; ++k) {
        QCOMPARE(layer->numberAt(k % 3, k / 3), k);
        QCOMPARE(layer->tiles()[k / 3][k % 3].key, k < 4 ? keys.at(k) : Numbering::numberKey(k));
    }
    // Compares the header and the six cell records alone. What the writer may add after them is
    // left out, as the stream it is compared with need not hold the same.
    const qsizetype records = TileMap::StreamHeaderBytes + 6 * TileMap::CellRecordBytes;
    QCOMPARE(layer->cellData(layer->rect()).left(records), stream.left(records));

    // Tile 2 moved to the front: its cell shows it there, the cells of the
    // tiles before it move up one, the numbers past the set stay.
    tiles->moveTile(2, 0);
    // The tiles 0, 1, 2, 3 now stand in the order 2, 0, 1, 3. The cell of old tile 0 thus shows
    // number 1, that of tile 1 shows 2 and that of tile 2 shows 0, while tile 3 and the numbers 4
    // and 5 stay.
    const QList<qint32> moved { 1, 2, 0, 3, 4, 5 };
    for (int k = 0; k < 6; ++k)
        QCOMPARE(layer->numberAt(k % 3, k / 3), moved.at(k));
}

void TestProjectFileDocument::mapWithoutIdFails()
{
    // A new id is made, and no entry exists for it.
    const Loaded loaded
        = load(QJsonObject { { "maps", QJsonArray { QJsonObject { { "name", "Level 2" } } } } },
               { { ProjectFile::tileMapEntryName(MapId), ProjectFactory::cellStream(1, 1) } });
    QVERIFY(!loaded.ok);
    // The message names the map by its name, since the id made for it is not in the document and
    // would tell the user nothing.
    QCOMPARE(loaded.error, QStringLiteral("Failed to load tile map anim for map Level 2"));
}

// A stream starts with the number of rows and the number of columns, four bytes each, and then has
// 12 bytes per cell. The third argument of cellStream() cuts it to that many bytes. Note the
// order: cellStream() takes rows first, while the expected size is columns by rows.
void TestProjectFileDocument::mapCells_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QSize>("size"); // columns x rows
    QTest::addColumn<int>("cellsRead");

    QTest::newRow("whole") << ProjectFactory::cellStream(2, 3) << true << QSize(3, 2) << 6;
    QTest::newRow("no cells") << ProjectFactory::cellStream(0, 0) << true << QSize(0, 0) << 0;
    QTest::newRow("no rows") << ProjectFactory::cellStream(0, 5) << true << QSize(5, 0) << 0;
    QTest::newRow("no columns") << ProjectFactory::cellStream(4, 0) << true << QSize(0, 4) << 0;
    // 8 + 12 * 4 + 3 = 59 bytes hold the counts, four whole cells and a quarter of the fifth. The
    // map keeps its announced size, and the fifth cell counts as not read instead of being put
    // together from part of a record.
    QTest::newRow("shorter than announced")
        << ProjectFactory::cellStream(2, 3, 8 + 12 * 4 + 3) << true << QSize(3, 2) << 4;
    QTest::newRow("counts only") << ProjectFactory::cellStream(2, 3, 8) << true << QSize(3, 2) << 0;
    // Six bytes hold the row count and half of the column count. The rows are kept and the columns
    // read as 0, which gives a map without cells and not a refusal.
    QTest::newRow("columns cut") << ProjectFactory::cellStream(2, 3, 6) << true << QSize(0, 2) << 0;
    QTest::newRow("largest side") << ProjectFactory::cellStream(1, 4096, 8) << true << QSize(4096, 1) << 0;
    // 256 * 4096 = 1048576 is the largest number of cells accepted. The stream has just the
    // counts, so the check of the bound does not need a file of that size.
    QTest::newRow("most cells") << ProjectFactory::cellStream(256, 4096, 8) << true << QSize(4096, 256) << 0;
    QTest::newRow("negative rows") << ProjectFactory::cellStream(-1, 3) << false << QSize() << 0;
    QTest::newRow("negative columns") << ProjectFactory::cellStream(3, -1) << false << QSize() << 0;
    QTest::newRow("too many rows") << ProjectFactory::cellStream(4097, 1, 8) << false << QSize() << 0;
    QTest::newRow("too many columns") << ProjectFactory::cellStream(1, 4097, 8) << false << QSize() << 0;
    // Each side is within 4096, but 1024 * 1025 = 1049600 cells are too many. The number of cells
    // has a bound of its own beside the one on the sides.
    QTest::newRow("too many cells") << ProjectFactory::cellStream(1024, 1025, 8) << false << QSize() << 0;
    // The product of the two counts does not fit an int. The row must be refused before such a
    // product or an allocation of that size can be made.
    QTest::newRow("huge") << ProjectFactory::cellStream(0x7fffffff, 0x7fffffff, 8) << false << QSize() << 0;
}

void TestProjectFileDocument::mapCells()
{
    QFETCH(QByteArray, stream);
    QFETCH(bool, accepted);
    QFETCH(QSize, size);
    QFETCH(int, cellsRead);

    const Loaded loaded = loadMap(QJsonObject { { "name", "Cave" } }, stream);
    if (!accepted) {
        QVERIFY(!loaded.ok);
        QCOMPARE(loaded.error, QStringLiteral("Failed to load tile map anim for map Cave"));
        // Cells that are refused leave no map behind, not even one without cells.
        QVERIFY(loaded.project->maps().isEmpty());
        return;
    }
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QPointer<Map> map = loaded.project->map(MapId);
    const TileMap* layer = map->tileMap();
    QCOMPARE(layer->size(), size);
    QCOMPARE(map->objectMap()->size(), size);
    // For the large maps the size is what matters; comparing a million cells one by one would only
    // slow the test down.
    if (size.width() * size.height() > 64)
        return;
    int k = 0;
    for (int y = 0; y < layer->height(); ++y) {
        for (int x = 0; x < layer->width(); ++x, ++k) {
            const TileMap::TileData cell = layer->tiles()[y][x];
            // A cell not read is a zero cell, showing tile 0 (numberAt below),
            // whichever key names it.
            TileMap::TileData expected;
            expected.key = cell.key;
            if (k < cellsRead) {
                // The pattern cellStream() gives to cell k. For k = 5 that is tile 5, visible
                // because it is odd, offset 5, and from the bits above the lowest: rotate off,
                // flip on and mirror off.
                expected = layer->withTile(expected, k);
                expected.visible = (k & 1) != 0;
                expected.paletteOffset = k % 16;
                expected.rotate = ((k >> 1) & 1) != 0;
                expected.flip = ((k >> 2) & 1) != 0;
                expected.mirror = ((k >> 3) & 1) != 0;
            }
            QVERIFY2(cell == expected, qPrintable(QStringLiteral("cell %1").arg(k)));
            // The key was copied from the cell itself, so the comparison above says nothing about
            // the tile. The number is therefore checked apart: k where the cell was read and 0
            // past the end of the stream.
            QCOMPARE(layer->numberAt(x, y), k < cellsRead ? k : 0);
        }
    }
    // The object layer is never read: all zero cells.
    for (const QList<TileMap::TileData>& row : map->objectMap()->tiles()) {
        for (const TileMap::TileData& cell : row)
            QVERIFY(cell == map->objectMap()->withTile(TileMap::TileData(), 0));
    }
}

void TestProjectFileDocument::mapPlacements()
{
    const QUuid blockId = QUuid::createUuid();
    // Six elements of which two are kept. Dropped are the object without members, the number, and
    // the two areas far too large or too far off. The one that says 0 x 0 outright is kept as an
    // empty area, so having no cells is not what drops a placement.
    const QJsonArray placements = jsonArray({
        QJsonObject {},
        5,
        QJsonObject { { "id", idText(blockId) },
                      { "x", 1 },
                      { "y", 0 },
                      { "width", 2 },
                      { "height", 1 },
                      { "initialDelay", 3 },
                      { "repeatDelay", 4 },
                      { "startFrame", 1 } },
        QJsonObject { { "x", 2 }, { "width", 0 }, { "height", 0 } },
        QJsonObject { { "x", 1 << 30 }, { "width", 2 }, { "height", 1 } },
        QJsonObject { { "x", 0 }, { "width", 2000000000 }, { "height", 1 } },
    });
    const Loaded loaded = loadMap(QJsonObject { { "animations", placements } });
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QPointer<Map> map = loaded.project->map(MapId);
    const AnimatedBlocks::Placements& read = map->animatedBlocks()->animations();
    QCOMPARE(read.size(), 2);
    QCOMPARE(read[0]->id(), blockId);
    // Two cells wide from column 1, so the last column is 1 + 2 - 1 = 2; one cell high, so the
    // first and last row are both 0.
    QCOMPARE(read[0]->area(), QRect(QPoint(1, 0), QPoint(2, 0)));
    QCOMPARE(read[0]->initialDelay(), 3);
    QCOMPARE(read[0]->repeatDelay(), 4);
    QCOMPARE(read[0]->startFrame(), 1);
    QCOMPARE(read[1]->id(), QUuid());
    QCOMPARE(read[1]->area().left(), 2);
    // With a width and height of 0 the right edge is 2 - 1 = 1 and the bottom edge 0 - 1 = -1, one
    // before the left and the top.
    QCOMPARE(read[1]->area().right(), 1); // an empty area
    QCOMPARE(read[1]->area().bottom(), -1);

    // The block is in no block list: its area is cleared to visible tile 0 and
    // nothing is drawn into the object layer.
    const TileMap* layer = map->tileMap();
    // The rows come first here, so cells[0][1] is column 1 of row 0, the cell numberAt(1, 0) asks
    // for.
    const TileMap::Rows& cells = layer->tiles();
    QCOMPARE(layer->numberAt(1, 0), 0);
    QCOMPARE(cells[0][1].visible, true);
    QCOMPARE(layer->numberAt(2, 0), 0);
    QCOMPARE(layer->numberAt(0, 0), 0);
    QCOMPARE(cells[0][0].visible, false); // untouched
    // One row below the area, the cell still shows the tile the stream gave it, 1 * 3 + 1 = 4. The
    // clearing does not reach past the placement.
    QCOMPARE(layer->numberAt(1, 1), 4);
    QCOMPARE(map->objectMap()->tiles()[0][1], map->objectMap()->withTile(TileMap::TileData(), 0));

    const QJsonArray written = ProjectFile::mapToJson(map).value("animations").toArray();
    // The dropped placements are not written, so they are gone from the file after the next save.
    // The first one kept is written with the same members and values it was read from.
    QCOMPARE(written.size(), 2);
    QCOMPARE(written[0].toObject(), placements[2].toObject());
}

void TestProjectFileDocument::mapPlacedSprites()
{
    const QUuid bank = QUuid::createUuid();
    const QUuid animation = QUuid::createUuid();
    const QJsonObject full { { "bank", idText(bank) },
                             { "animation", idText(animation) },
                             { "sprite", 5 },
                             { "x", 12 },
                             { "y", 34 },
                             { "mirror", true },
                             { "flip", true },
                             { "rotate", true },
                             { "startFrame", 2 },
                             { "initialDelay", 3 },
                             { "repeatDelay", 4 },
                             { "paletteOffset", 6 },
                             { "name", "Guard" } };
    // Unlike block placements, no placed sprite is dropped: the empty object and the text each
    // become one with default values. The last element lies far outside, to test how its position
    // is limited.
    const Loaded loaded
        = loadMap(QJsonObject { { "sprites",
                                  jsonArray({ QJsonObject {}, "x", full,
                                              QJsonObject { { "x", -(1 << 30) }, { "y", 1 << 30 } } }) } });
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QList<Map::PlacedSprite>& sprites = loaded.project->map(MapId)->sprites();
    QCOMPARE(sprites.size(), 4);

    // A single sprite: its number kept by key.
    Map::PlacedSprite empty;
    // A missing "sprite" reads as -1. As there is no animation it counts as a single sprite, and
    // its number is held in the key and not in the number field.
    empty.spriteKey = Numbering::numberKey(-1);
    QVERIFY(sprites[0] == empty);
    QVERIFY(sprites[1] == empty);

    const Map::PlacedSprite& guard = sprites[2];
    QCOMPARE(guard.bank, bank);
    QCOMPARE(guard.animation, animation);
    // This one names an animation, so its number stays in the number field, unlike that of the
    // single sprites above.
    QCOMPARE(guard.sprite, 5);
    QCOMPARE(guard.x, 12);
    QCOMPARE(guard.y, 34);
    QVERIFY(guard.mirror && guard.flip && guard.rotate);
    QCOMPARE(guard.startFrame, 2);
    QCOMPARE(guard.initialDelay, 3);
    QCOMPARE(guard.repeatDelay, 4);
    QCOMPARE(guard.paletteOffset, 6);
    QCOMPARE(guard.name, QStringLiteral("Guard"));

    // Far off any map: kept, but away from the edges of the int range.
    QCOMPARE(sprites[3].x, -(1 << 24));
    QCOMPARE(sprites[3].y, 1 << 24);

    const QJsonArray written = ProjectFile::mapToJson(loaded.project->map(MapId)).value("sprites").toArray();
    QCOMPARE(written[2].toObject(), full);
    // A placed sprite without an animation is written with the null id spelt out, not with an
    // empty text.
    QCOMPARE(written[0].toObject().value("animation").toString(), idText(QUuid()));
}

// A placed sprite names its sprite by key; the file numbers it as the bank
// numbers the sprite when saved, and holds none of a deleted sprite. A
// number the bank has no sprite for is kept as read.
void TestProjectFileDocument::placedSpritesSavedByNumberNow()
{
    Project project;
    // The bank ends up with four sprites, 0 to 3, after the three added below. Of the numbers
    // placed later 1 and 3 have a sprite, and 9 has none.
    const QPointer<SpriteBank> bank = project.createSpriteBank(Quorvane::EightBit, "S", QUuid());
    for (int i = 1; i < 4; ++i)
        bank->addSprite();
    const QPointer<Map> map = project.createMap("M", QUuid(), QSize(4, 4));
    // As the reader reads them: single sprites by the key kept for the
    // number, the placed animation by number.
    for (const int number : { 1, 3, 9, -1 }) {
        Map::PlacedSprite sprite;
        sprite.bank = bank->id();
        if (number < 0) {
            sprite.animation = QUuid::createUuid();
            sprite.sprite = number;
        } else {
            sprite.spriteKey = Numbering::numberKey(number);
        }
        map->sprites().append(sprite);
    }
    // As the reader does once every bank is read.
    map->nameSpritesByKey();
    const QList<quint32> keys = bank->numbering().keys();
    QCOMPARE(map->sprites().at(0).spriteKey, keys.at(1));
    QCOMPARE(map->sprites().at(1).spriteKey, keys.at(3));
    QCOMPARE(map->sprites().at(2).spriteKey, Numbering::numberKey(9));
    // The placed animation is passed over: its key stays 0 and its number is the one in the number
    // field.
    QCOMPARE(map->sprites().at(3).spriteKey, 0u);
    // Writes the map to JSON and collects the sprite numbers in order. Each call writes anew, so
    // the same lambda shows how the numbers change with the bank while the map is left alone.
    const auto saved = [&map] {
        QList<int> numbers;
        for (const QJsonValue& sprite : ProjectFile::mapToJson(map).value("sprites").toArray())
            numbers << sprite.toObject().value("sprite").toInt();
        return numbers;
    };
    QCOMPARE(saved(), QList<int>({ 1, 3, 9, -1 }));

    // Sprite 3 moved to the front: the map is not written, the file numbers
    // its placed sprites as the bank does now.
    const QList<Map::PlacedSprite> placed = map->sprites();
    // The signal is sent by hand, and the numbering follows it as it would follow a move. The
    // order becomes 3, 0, 1, 2, so the sprite once numbered 1 is saved as 2 and the one numbered 3
    // as 0.
    emit bank->spriteMoved(3, 0);
    QVERIFY(Map::sameSprites(map->sprites(), placed));
    QCOMPARE(saved(), QList<int>({ 2, 0, 9, -1 }));

    // The sprite first placed deleted: its placed sprite is kept, hidden,
    // and not saved; it is saved again once the sprite is back.
    const QImage sheet = bank->sheet();
    // The keys must be noted before the deletion, together with the sheet. Restoring with the same
    // keys is what lets the placed sprite find its sprite again.
    const QList<quint32> order = bank->numbering().keys();
    // After the move, number 2 is the sprite that was number 1 at first, the one placed first. Its
    // record drops out of the saved list, which gets shorter by one, while 9 and -1 are saved as
    // before.
    bank->deleteSprite(2);
    QVERIFY(Map::sameSprites(map->sprites(), placed));
    QVERIFY(map->isHidden(map->sprites().at(0)));
    QCOMPARE(saved(), QList<int>({ 0, 9, -1 }));
    bank->restoreSprites(sheet, order);
    QCOMPARE(saved(), QList<int>({ 2, 0, 9, -1 }));
}

void TestProjectFileDocument::blockListDefaults()
{
    const Loaded loaded = load(
        QJsonObject { { "mapObjects", QJsonArray { QJsonObject { { "animations", jsonArray({ 4 }) } } } } });
    QVERIFY(loaded.ok);
    QCOMPARE(loaded.project->blockLists().size(), 1);
    const QPointer<MapObjects> blockList = loaded.project->blocks(QUuid()); // the null id, not a new one
    QVERIFY(blockList);
    QCOMPARE(blockList->name(), QString());
    QVERIFY(!blockList->tileSet());
    QCOMPARE(blockList->parent(), loaded.project.get());
    // An element that is no object reads as a block without id.
    QCOMPARE(blockList->animations().size(), 1);
    const TileAnimation* block = blockList->animation(QUuid());
    QVERIFY(block);
    QCOMPARE(block->name(), QString());
    // A block without a size is 0 x 0. An animation in a sprite bank has 1 x 1 as its default in
    // the same case, as spriteAnimation() checks.
    QCOMPARE(block->size(), QSize(0, 0));
    QCOMPARE(block->delay(), 0);
    QCOMPARE(block->mapObjectType(), Quorvane::Normal);
    QCOMPARE(block->frameCount(), 0);
    QCOMPARE(block->parent(), blockList.data());
}

// The document has a block list that is a number, one whose "animations" is a number, and one
// whose block has a text for its width and its frames. Each gives a list with defaults where the
// value is unusable, and the load goes on.
void TestProjectFileDocument::blockListNeverStopsTheLoad()
{
    ProjectFile::Entries entries;
    entries.insert(ProjectFile::tileSetEntryName(TileSetId),
                   ProjectFactory::png(ProjectFactory::indexedImage(8, 8)));
    const QUuid listId = QUuid::createUuid();
    const Loaded loaded = load(
        QJsonObject {
            { "tilesets", QJsonArray { QJsonObject { { "id", idText(TileSetId) }, { "count", 1 } } } },
            { "mapObjects",
              jsonArray({ 5, QJsonObject { { "id", idText(QUuid::createUuid()) }, { "animations", 7 } },
                          QJsonObject { { "id", idText(listId) },
                                        { "name", "Doors" },
                                        { "tiles", idText(TileSetId) },
                                        { "animations",
                                          QJsonArray { QJsonObject { { "width", "2" },
                                                                     { "frames", "none" } } } } } }) },
        },
        entries);
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    QCOMPARE(loaded.project->blockLists().size(), 3); // the one without id has the null id
    const QPointer<MapObjects> doors = loaded.project->blocks(listId);
    QCOMPARE(doors->name(), QStringLiteral("Doors"));
    QCOMPARE(doors->tileSet(), loaded.project->tileSet(TileSetId));
    // The link goes both ways: the block list knows its tile set, and the tile set has the list
    // among those that use it.
    QVERIFY(doors->tileSet()->blockLists().contains(listId));
    const TileAnimation* block = doors->animation(QUuid());
    QCOMPARE(block->tileSet(), doors->tileSet());
    QCOMPARE(block->size(), QSize(0, 0));
}

// Sides outside 0 to 64 are brought to the nearer end of the range, each side on its own. The
// smallest int is among the rows because it has no positive counterpart, so code that changed its
// sign would overflow.
void TestProjectFileDocument::blockSizes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("in range") << 3 << 2 << QSize(3, 2);
    QTest::newRow("largest") << 64 << 64 << QSize(64, 64);
    QTest::newRow("zero") << 0 << 5 << QSize(0, 5);
    QTest::newRow("negative") << -1 << 2 << QSize(0, 2);
    QTest::newRow("too wide") << 65 << 1 << QSize(64, 1);
    QTest::newRow("huge") << 1000000 << 1000000 << QSize(64, 64);
    QTest::newRow("most negative") << std::numeric_limits<int>::min() << 1 << QSize(0, 1);
}

void TestProjectFileDocument::blockSizes()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSize, expected);
    const QJsonObject block { { "id", idText(BankId) },
                              { "name", "Door" },
                              { "width", width },
                              { "height", height },
                              { "frames", QJsonArray { QJsonObject {}, QJsonObject {} } } };
    // Clamped with a warning: a block list never stops a load.
    for (const int side : { width, height }) {
        // One warning is expected for each side out of range. The row with 1000000 on both sides
        // expects the same text twice, and a row within the range expects none.
        if (side < 0 || side > ProjectFile::MaxAnimationSide)
            QTest::ignoreMessage(
                QtWarningMsg,
                qPrintable(QStringLiteral("Block \"Door\" of block list \"\": size %1 clamped").arg(side)));
    }
    const Loaded loaded = load(QJsonObject {
        { "mapObjects", QJsonArray { QJsonObject { { "animations", QJsonArray { block } } } } } });
    QVERIFY(loaded.ok);
    const TileAnimation* read = loaded.project->blocks(QUuid())->animation(BankId);
    QCOMPARE(read->size(), expected);
    QCOMPARE(read->frameCount(), 2);
    // The cells must have the clamped size and not the one in the file. For 0 x 5 that means five
    // rows without a cell in them.
    for (const QPointer<AnimationFrame>& frame : read->frames()) {
        QCOMPARE(frame->cells().size(), expected.height());
        for (const QList<AnimationFrame::Cell>& row : frame->cells())
            QCOMPARE(row.size(), expected.width());
    }
}

// The types known here are 0 and 1. Other numbers and values that are no number read as the normal
// type, so a damaged type cannot end up as an enumerator that does not exist.
void TestProjectFileDocument::blockType_data()
{
    QTest::addColumn<QJsonValue>("type");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << int(Quorvane::Normal);
    QTest::newRow("normal") << QJsonValue(0) << int(Quorvane::Normal);
    QTest::newRow("platform") << QJsonValue(1) << int(Quorvane::HorizontalPlatform);
    QTest::newRow("unknown") << QJsonValue(5) << int(Quorvane::Normal);
    QTest::newRow("negative") << QJsonValue(-1) << int(Quorvane::Normal);
    QTest::newRow("string") << QJsonValue("1") << int(Quorvane::Normal);
}

void TestProjectFileDocument::blockType()
{
    QFETCH(QJsonValue, type);
    QFETCH(int, expected);
    QJsonObject block { { "id", idText(BankId) }, { "width", 1 }, { "height", 1 }, { "delay", 6 } };
    if (!type.isUndefined())
        block.insert("type", type);
    const Loaded loaded = load(QJsonObject {
        { "mapObjects", QJsonArray { QJsonObject { { "animations", QJsonArray { block } } } } } });
    const TileAnimation* read = loaded.project->blocks(QUuid())->animation(BankId);
    QCOMPARE(int(read->mapObjectType()), expected);
    QCOMPARE(read->delay(), 6);
    // What is written is the type the block really has. An unknown 5 was read as normal and is
    // saved as that, so the odd number does not come back with the next load.
    QCOMPARE(ProjectFile::blocksToJson(loaded.project->blocks(QUuid()))
                 .value("animations")[0]
                 .toObject()
                 .value("type"),
             QJsonValue(expected));
}

void TestProjectFileDocument::frameCells()
{
    const QUuid frameId = QUuid::createUuid();
    const QJsonObject cell {
        { "index", 7 }, { "offset", 2 }, { "flip", true }, { "mirror", false }, { "rotate", true }
    };
    // Four frames for a block of 2 x 2 cells: one with a cell too few, one with two too many, one
    // whose cells are under the key sprite animations use, and one that is no object. All four
    // must be there afterwards, so that the frames keep their positions.
    const QJsonArray frames = jsonArray({
        QJsonObject { { "id", idText(frameId) }, { "tileData", jsonArray({ cell, cell, cell }) } },
        QJsonObject { { "tileData", jsonArray({ cell, cell, cell, cell, cell, cell }) } },
        QJsonObject { { "anim", jsonArray({ cell, cell, cell, cell }) } },
        3,
    });
    const QJsonObject block {
        { "id", idText(BankId) }, { "width", 2 }, { "height", 2 }, { "frames", frames }
    };
    const Loaded loaded = load(QJsonObject {
        { "mapObjects", QJsonArray { QJsonObject { { "animations", QJsonArray { block } } } } } });
    const TileAnimation* read = loaded.project->blocks(QUuid())->animation(BankId);
    QCOMPARE(read->frameCount(), 4);

    AnimationFrame::Cell full;
    // The block has no tile set, so no tile has the number 7. Asking the block for the key gives
    // the same one that the reader used for that number.
    full.key = read->keyAt(7);
    full.offset = 2;
    full.flip = true;
    full.rotate = true;
    // A cell the file does not hold shows tile 0.
    AnimationFrame::Cell empty;
    empty.key = read->keyAt(0);
    // Cells are filled row by row: of three cells, the first two make the top row and the third
    // starts the second row. The last place stays at its default.
    const AnimationFrame::Cells shorter { { full, full }, { full, empty } };
    const AnimationFrame::Cells whole { { full, full }, { full, full } };
    const AnimationFrame::Cells blank { { empty, empty }, { empty, empty } };
    QCOMPARE(read->frame(0)->id(), frameId); // block frames keep their ids
    QVERIFY(read->frame(0)->cells() == shorter);
    // A block frame without an id gets the null id. Frames of sprite animations get new ids
    // instead.
    QCOMPARE(read->frame(1)->id(), QUuid());
    QVERIFY(read->frame(1)->cells() == whole);
    QVERIFY(read->frame(2)->cells() == blank); // the other kind's key
    QVERIFY(read->frame(3)->cells() == blank);

    // Written back row by row under "tileData".
    const QJsonArray written = ProjectFile::framesToJson(read, "tileData");
    QCOMPARE(written.size(), 4);
    QCOMPARE(written[0].toObject().value("id").toString(), idText(frameId));
    // All four cells are written, though the file held three. Element 2 is row 1, column 0, the
    // last cell that was read, and element 3 is the default one.
    QCOMPARE(written[0].toObject().value("tileData").toArray().size(), 4);
    QCOMPARE(written[0].toObject().value("tileData")[2].toObject(), cell);
    QCOMPARE(
        written[0].toObject().value("tileData")[3].toObject(),
        (QJsonObject {
            { "index", 0 }, { "offset", 0 }, { "flip", false }, { "mirror", false }, { "rotate", false } }));
}

void TestProjectFileDocument::spriteBankDefaults()
{
    const QImage sheet = ProjectFactory::indexedImage(16, 32);
    const Loaded loaded = loadBank(QJsonObject {}, ProjectFactory::png(sheet));
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QPointer<SpriteBank> bank = loaded.project->spriteBank(BankId);
    QVERIFY(bank);
    QCOMPARE(bank->name(), QString());
    QCOMPARE(bank->transparency(), -1); // not the 227 of a new bank
    QCOMPARE(bank->depth(), Quorvane::EightBit);
    // Without "offsets" there is one offset of 0, not an empty list. An empty array in the
    // document leads to the same, as the second load shows, so there is a first offset in both
    // cases.
    QCOMPARE(bank->offsets(), QByteArray(1, '\0'));
    QVERIFY(!bank->palette());
    QVERIFY(bank->animations().isEmpty());
    QCOMPARE(bank->parent(), loaded.project.get());
    QCOMPARE(bank->spriteCount(), 2);
    QCOMPARE(bank->sheet().colorTable(), sheet.colorTable()); // the PNG's own table without a palette
    // Row 17 lies in the second sprite, whose 16 rows start at row 16, so this also checks that
    // the sheet was read beyond the first one.
    QCOMPARE(bank->sheet().pixelIndex(3, 17), sheet.pixelIndex(3, 17));

    const Loaded odd = loadBank(QJsonObject { { "depth", 7 }, { "offsets", QJsonArray() } });
    QVERIFY(odd.ok);
    QCOMPARE(odd.project->spriteBank(BankId)->depth(), Quorvane::EightBit);
    QCOMPARE(odd.project->spriteBank(BankId)->offsets(), QByteArray(1, '\0'));
}

void TestProjectFileDocument::spriteBankValues()
{
    const QUuid paletteId = QUuid::createUuid();
    ProjectFile::Entries entries;
    entries.insert(ProjectFile::spriteEntryName(BankId),
                   ProjectFactory::png(ProjectFactory::indexedImage(16, 16)));
    const QJsonObject object {
        { "id", idText(BankId) }, { "name", "Hero" }, { "palette", idText(paletteId) },
        { "transparency", 3 },    { "depth", 0 },     { "offsets", jsonArray({ 200, -56, "x", 256 + 7 }) }
    };
    const Loaded loaded
        = load(QJsonObject { { "palettes",
                               QJsonArray { QJsonObject { { "id", idText(paletteId) },
                                                          { "colours", jsonArray({ 0xE000 }) } } } },
                             { "sprites", QJsonArray { object } } },
               entries);
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QPointer<SpriteBank> bank = loaded.project->spriteBank(BankId);
    QCOMPARE(bank->name(), QStringLiteral("Hero"));
    QCOMPARE(bank->transparency(), 3);
    QCOMPARE(bank->depth(), Quorvane::FourBit);
    // Offsets are cut to one byte. 200 is 0xC8, -56 has the same low eight bits, "x" is no number
    // and gives 0, and 256 + 7 = 263 leaves 7.
    QCOMPARE(bank->offsets(), QByteArray::fromHex("c8c80007"));
    QCOMPARE(bank->palette().data(), loaded.project->palette(paletteId).data());
    QCOMPARE(bank->sheet().colorTable(), loaded.project->palette(paletteId)->colourTable());

    const QJsonObject written = ProjectFile::spriteBankToJson(bank);
    // The bytes are written as signed values, so 200 comes back as -56. Read again, both numbers
    // give the same byte, so nothing is lost between saves.
    QCOMPARE(written.value("offsets").toArray(), jsonArray({ -56, -56, 0, 7 }));
    QCOMPARE(written.value("palette").toString(), idText(paletteId));
    QCOMPARE(written.value("depth"), QJsonValue(0));

    bank->setPalette(nullptr);
    // A bank without a palette is written with an empty text for it, not with the null id spelt
    // out.
    QCOMPARE(ProjectFile::spriteBankToJson(bank).value("palette"), QJsonValue(QString()));
}

// The reader makes a new id, for which no sheet can exist, so the one stored under BankId is not
// found. The message does not tell which bank it was.
void TestProjectFileDocument::spriteBankWithoutIdFails()
{
    ProjectFile::Entries entries;
    entries.insert(ProjectFile::spriteEntryName(BankId),
                   ProjectFactory::png(ProjectFactory::indexedImage(16, 16)));
    const Loaded loaded
        = load(QJsonObject { { "sprites", QJsonArray { QJsonObject { { "name", "Hero" } } } } }, entries);
    QVERIFY(!loaded.ok);
    QCOMPARE(loaded.error, QStringLiteral("Project has a missing sprite anim"));
    QVERIFY(loaded.project->spriteBanks().isEmpty());
}

// A sheet must be 16 pixels wide and a multiple of 16 high, with pixels that are indices already.
// That makes it stricter than an image entry, for which few enough RGB colours are turned into
// indices.
void TestProjectFileDocument::spriteSheet_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QImage>("source");

    const QImage indexed = ProjectFactory::indexedImage(16, 48, 5);
    QTest::newRow("indexed") << ProjectFactory::png(indexed) << true << indexed;
    QImage mono(16, 16, QImage::Format_Mono);
    mono.setColorTable({ qRgb(0, 0, 0), qRgb(255, 0, 0) });
    mono.fill(0);
    mono.setPixel(3, 4, 1);
    QTest::newRow("1-bit") << ProjectFactory::png(mono) << true << mono;
    // All sixteen colours are the same, so the pixels look alike and can be told apart by their
    // indices alone. A reader that matched colours would map them all to one index, which the
    // comparison of indices would show.
    QImage sixteen = ProjectFactory::indexedImage(16, 16, 0, QList<QRgb>(16, qRgb(9, 9, 9)));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            sixteen.setPixel(x, y, uint((x + y) % 16));
    }
    QTest::newRow("16 colours") << ProjectFactory::png(sixteen) << true << sixteen;
    QTest::newRow("grey (a sheet without colour table)")
        << ProjectFactory::png(greyRamp(16, 32)) << true << greyRamp(16, 32);
    // The three colours would fit a colour table, and an image entry with them is accepted. A
    // sheet is not converted, as its indices have to be those that were stored.
    QTest::newRow("rgb") << ProjectFactory::png(threeColours(16, 16)) << false << QImage();
    QTest::newRow("too wide") << ProjectFactory::png(ProjectFactory::indexedImage(32, 16)) << false
                              << QImage();
    QTest::newRow("narrow") << ProjectFactory::png(ProjectFactory::indexedImage(8, 16)) << false << QImage();
    // 20 rows are one sprite and a quarter of another. The sheet is refused instead of being cut
    // to the whole sprites.
    QTest::newRow("part of a sprite")
        << ProjectFactory::png(ProjectFactory::indexedImage(16, 20)) << false << QImage();
    QTest::newRow("garbage") << QByteArray("garbage") << false << QImage();
    QTest::newRow("missing") << QByteArray() << false << QImage();
}

void TestProjectFileDocument::spriteSheet()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(QImage, source);
    const Loaded loaded = loadBank(QJsonObject { { "name", "Hero" } }, bytes);
    if (!accepted) {
        QVERIFY(!loaded.ok);
        QCOMPARE(loaded.error, QStringLiteral("Project has a missing sprite anim"));
        QVERIFY(loaded.project->spriteBanks().isEmpty());
        return;
    }
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QImage sheet = loaded.project->spriteBank(BankId)->sheet();
    QCOMPARE(sheet.format(), QImage::Format_Indexed8);
    QCOMPARE(sheet.size(), source.size());
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            // A grey source has levels and no colour table, and its level is what must turn up as
            // the index. For the other sources the index itself is compared, since colours need
            // not be unique.
            const int expected = source.format() == QImage::Format_Grayscale8 ? qGray(source.pixel(x, y))
                                                                              : source.pixelIndex(x, y);
            QCOMPARE(sheet.pixelIndex(x, y), expected);
        }
    }
}

void TestProjectFileDocument::spriteAnimation()
{
    const QUuid animationId = QUuid::createUuid();
    const QUuid frameId = QUuid::createUuid();
    const QJsonObject cell {
        { "index", 3 }, { "offset", 1 }, { "flip", false }, { "mirror", true }, { "rotate", false }
    };
    // The first animation has no members and shows the defaults. The second gives a width but no
    // height, one cell where its size has room for two, and a second frame whose cells are under
    // the key that blocks use.
    const QJsonArray animations = jsonArray({
        QJsonObject {},
        QJsonObject {
            { "id", idText(animationId) },
            { "name", "Walk" },
            { "width", 2 },
            { "delay", 5 },
            { "frames",
              jsonArray({ QJsonObject { { "id", idText(frameId) }, { "anim", jsonArray({ cell }) } },
                          QJsonObject { { "tileData", jsonArray({ cell }) } } }) } },
    });
    const Loaded loaded = loadBank(QJsonObject { { "animations", animations } });
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QPointer<SpriteBank> bank = loaded.project->spriteBank(BankId);
    QCOMPARE(bank->animations().size(), 2);

    const QPointer<SpriteAnim> plain = bank->animations().value(QUuid());
    QVERIFY(plain);
    QCOMPARE(plain->name(), QString());
    QCOMPARE(plain->size(), QSize(1, 1));
    QCOMPARE(plain->frameCount(), 0); // the constructor's frame is gone too
    QCOMPARE(plain->parent(), bank.data());

    const QPointer<SpriteAnim> walk = bank->animations().value(animationId);
    QCOMPARE(walk->name(), QStringLiteral("Walk"));
    // The width comes from the file and the height is the default of 1, so the frame has one row
    // with two cells.
    QCOMPARE(walk->size(), QSize(2, 1));
    QCOMPARE(walk->delay(), 5);
    QCOMPARE(walk->frameCount(), 2);
    // The id in the file is not used for the frames of a sprite animation, whereas frameCells()
    // checks that blocks keep theirs. Nothing may therefore refer to such a frame by the id it had
    // in the file.
    QVERIFY(walk->frame(0)->id() != frameId); // new ids on every load
    QVERIFY(!walk->frame(0)->id().isNull());
    QCOMPARE(walk->frame(0)->numberAt(0, 0), 3);
    QVERIFY(walk->frame(0)->cell(0, 0).mirror);
    // A cell the file does not hold shows sprite 0.
    AnimationFrame::Cell blank;
    blank.key = walk->keyAt(0);
    // The arguments of a frame's cell are row and column, so this is the second cell of the only
    // row. A tile map's numberAt() takes them the other way round, column first.
    QCOMPARE(walk->frame(0)->cell(0, 1), blank);
    QCOMPARE(walk->frame(1)->cell(0, 0), blank); // cells under the block key

    const QJsonArray written = ProjectFile::spriteBankToJson(bank).value("animations").toArray();
    QCOMPARE(written.size(), 2);
    for (const QJsonValue& value : written) {
        const QJsonObject object = value.toObject();
        QVERIFY(!object.contains("type"));
        // The animations are found by name, since their order in the written array is not
        // something the test relies on. The cell must come back with the same members it was read
        // from.
        if (object.value("name") == "Walk")
            QCOMPARE(object.value("frames")[0].toObject().value("anim")[0].toObject(), cell);
    }
}

// The cells of a sprite animation and the single placed sprites read name
// the bank's sprites by key, though the sheet is read after the animations,
// so that they follow a sprite the bank moves; a number past the sprites is
// kept.
void TestProjectFileDocument::readSpritesNamedByKey()
{
    const QUuid animationId = QUuid::createUuid();
    // A cell with just its number differing; the offset and the three flags are spelt out at their
    // neutral values.
    const auto cell = [](int number) {
        return QJsonObject {
            { "index", number }, { "offset", 0 }, { "flip", false }, { "mirror", false }, { "rotate", false }
        };
    };
    // The animation is two cells wide, so its frame shows sprite 2 and then 9 in one row. With
    // four sprites in the sheet below, the first exists and the second does not.
    const QJsonObject bank {
        { "id", idText(BankId) },
        { "animations",
          jsonArray({ QJsonObject {
              { "id", idText(animationId) },
              { "width", 2 },
              { "frames", jsonArray({ QJsonObject { { "anim", jsonArray({ cell(2), cell(9) }) } } }) } } }) }
    };
    // Names a bank but no animation, so it is a single sprite and must be held by key like the
    // cells of the animation.
    const auto placed = [](int number) {
        return QJsonObject { { "bank", idText(BankId) }, { "sprite", number }, { "x", number } };
    };
    const QJsonObject map { { "id", idText(MapId) }, { "sprites", jsonArray({ placed(2), placed(9) }) } };
    ProjectFile::Entries entries;
    // Four sprites.
    entries.insert(ProjectFile::spriteEntryName(BankId),
                   ProjectFactory::png(ProjectFactory::indexedImage(16, 64)));
    entries.insert(ProjectFile::tileMapEntryName(MapId), ProjectFactory::cellStream(1, 1));
    const Loaded loaded
        = load(QJsonObject { { "sprites", QJsonArray { bank } }, { "maps", QJsonArray { map } } }, entries);
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    const QPointer<SpriteBank> read = loaded.project->spriteBank(BankId);
    QCOMPARE(read->spriteCount(), 4);
    const QPointer<SpriteAnim> walk = read->animations().value(animationId);
    QVERIFY(walk);
    const AnimationFrame* frame = walk->frame(0);
    const QPointer<Map> level = loaded.project->map(MapId);
    const QList<Map::PlacedSprite>& sprites = level->sprites();
    QCOMPARE(sprites.size(), 2);

    // The cell and the placed sprite must hold the same key for sprite 2, taken from the bank's
    // numbering. For 9 both hold the key that stands for the plain number.
    QCOMPARE(frame->cell(0, 0).key, read->numbering().keys().at(2));
    QCOMPARE(frame->cell(0, 1).key, Numbering::numberKey(9));
    QCOMPARE(sprites.at(0).spriteKey, read->numbering().keys().at(2));
    QCOMPARE(sprites.at(1).spriteKey, Numbering::numberKey(9));
    QCOMPARE(frame->numberAt(0, 0), 2);
    QCOMPARE(frame->numberAt(0, 1), 9);
    QCOMPARE(level->spriteNumber(sprites.at(0)), 2);
    QCOMPARE(level->spriteNumber(sprites.at(1)), 9);

    // Sprite 2 moved to the front: both follow it, and are saved so.
    emit read->spriteMoved(2, 0);
    // The order is now 2, 0, 1, 3. Neither the frame nor the map was written to; the same keys
    // simply give another number, and it is that number the two writers put in the file.
    QCOMPARE(frame->numberAt(0, 0), 0);
    QCOMPARE(frame->numberAt(0, 1), 9);
    QCOMPARE(level->spriteNumber(sprites.at(0)), 0);
    const QJsonArray cells = ProjectFile::framesToJson(walk, "anim")[0].toObject().value("anim").toArray();
    QCOMPARE(cells[0].toObject().value("index").toInt(), 0);
    QCOMPARE(cells[1].toObject().value("index").toInt(), 9);
    const QJsonArray saved = ProjectFile::mapToJson(level).value("sprites").toArray();
    QCOMPARE(saved[0].toObject().value("sprite").toInt(), 0);
    QCOMPARE(saved[1].toObject().value("sprite").toInt(), 9);
}

// The same limit of 64 as for blocks, with another outcome: a size out of range refuses the bank
// and with it the load, where blockSizes() has it clamped. 0 x 0 is still within the range.
void TestProjectFileDocument::spriteAnimationSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("empty") << 0 << 0 << true;
    QTest::newRow("largest") << 64 << 64 << true;
    QTest::newRow("too wide") << 65 << 1 << false;
    QTest::newRow("too tall") << 1 << 1000000 << false;
    QTest::newRow("negative") << -1 << 1 << false;
}

void TestProjectFileDocument::spriteAnimationSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, accepted);
    const QJsonObject animation { { "width", width },
                                  { "height", height },
                                  { "frames", QJsonArray { QJsonObject {} } } };
    const Loaded loaded = loadBank(QJsonObject { { "animations", QJsonArray { animation } } });
    QCOMPARE(loaded.ok, accepted);
    if (!accepted) {
        QCOMPARE(loaded.error, QStringLiteral("Project has a missing sprite anim"));
        return;
    }
    const QPointer<SpriteAnim> read = loaded.project->spriteBank(BankId)->animations().value(QUuid());
    QCOMPARE(read->size(), QSize(width, height));
    // One row per unit of height, so the 0 x 0 animation has its frame but no rows in it.
    QCOMPARE(read->frame(0)->cells().size(), height);
}

void TestProjectFileDocument::frameBudget()
{
    Project project;
    // The project is given as the parent and deletes the block list at the end of the test.
    auto* blockList = new MapObjects(&project);
    QPointer<TileAnimation> block = blockList->createTileAnimation("B");
    block->setSize(QSize(2, 2));
    QJsonArray frames;
    for (int i = 0; i < 5; ++i)
        frames.append(QJsonObject {});

    // Cells run out: 10 cells hold two frames of four.
    ProjectFile::LoadBudget budget { 10, 100 };
    QVERIFY(!ProjectFile::framesFromJson(block, frames, "tileData", true, &budget));
    QCOMPARE(block->frameCount(), 2);
    QCOMPARE(budget.cells, 2);
    QCOMPARE(budget.frames, 98);

    // Frames run out, also for frames without cells.
    block->clearFrames();
    // Frames of size 0 x 0 use up no cells, so a bound on cells alone would let a file ask for any
    // number of them. The bound of three frames is what stops the five here.
    block->setSize(QSize(0, 0));
    budget = ProjectFile::LoadBudget { 100, 3 };
    QVERIFY(!ProjectFile::framesFromJson(block, frames, "tileData", true, &budget));
    QCOMPARE(block->frameCount(), 3);

    // Enough for all.
    block->clearFrames();
    // The budget of one whole load, unchanged by what was used above. The block still has the size
    // 0 x 0, so just the number of frames counts in this run.
    budget = ProjectFile::LoadBudget {};
    QVERIFY(ProjectFile::framesFromJson(block, frames, "tileData", true, &budget));
    QCOMPARE(block->frameCount(), 5);
}

void TestProjectFileDocument::frameBudgetOfOneLoad()
{
    // A sprite animation of 64 x 64 cells with 1,000 frames uses almost all
    // cells one load may read; a block read later only gets what is left.
    QJsonArray thousand;
    for (int i = 0; i < 1000; ++i)
        thousand.append(QJsonObject {});
    QJsonArray hundred;
    for (int i = 0; i < 100; ++i)
        hundred.append(QJsonObject {});
    // One frame is 64 * 64 = 4096 cells, so the thousand frames use 4,096,000 of them. The frames
    // are empty objects: they use the budget by the size of the animation, not by the cells
    // written in the file.
    const QJsonObject animation { { "width", 64 }, { "height", 64 }, { "frames", thousand } };
    const QJsonObject bank { { "id", idText(BankId) }, { "animations", QJsonArray { animation } } };
    const QJsonObject block { { "width", 64 }, { "height", 64 }, { "frames", hundred } };
    ProjectFile::Entries entries;
    entries.insert(ProjectFile::spriteEntryName(BankId),
                   ProjectFactory::png(ProjectFactory::indexedImage(16, 16)));
    const Loaded loaded
        = load(QJsonObject { { "sprites", QJsonArray { bank } },
                             { "mapObjects",
                               QJsonArray { QJsonObject { { "animations", QJsonArray { block } } } } } },
               entries);
    QVERIFY2(loaded.ok, qPrintable(loaded.error)); // a block list never stops a load
    // What remains is shared out in whole frames, so the division drops the rest. The block has
    // fewer than its hundred frames if the budget is carried over from the bank; with a budget of
    // its own it would get them all.
    const qint64 left = ProjectFile::MaxAnimationCellsPerLoad - 1000 * 4096;
    QCOMPARE(loaded.project->blocks(QUuid())->animation(QUuid())->frameCount(), int(left / 4096));

    // A sprite bank past the budget is refused.
    QJsonArray tooMany = thousand;
    // With 1,100 frames the bank needs 1100 * 4096 = 4,505,600 cells, more than one load may read.
    // A sprite bank with some of its frames missing is not accepted, whereas the block above just
    // keeps the frames that fitted.
    for (int i = 0; i < 100; ++i)
        tooMany.append(QJsonObject {});
    const QJsonObject big { { "width", 64 }, { "height", 64 }, { "frames", tooMany } };
    const Loaded refused = loadBank(QJsonObject { { "animations", QJsonArray { big } } });
    QVERIFY(!refused.ok);
    QCOMPARE(refused.error, QStringLiteral("Project has a missing sprite anim"));
}

void TestProjectFileDocument::refusalsStopTheLoad()
{
    // A map refused stops the load before the sprite banks and images.
    ProjectFile::Entries entries;
    // The bank and the image have valid entries and would load if the reader got to them. Their
    // absence afterwards is thus due to the map, which has no id and no cells to be found.
    entries.insert(ProjectFile::spriteEntryName(BankId),
                   ProjectFactory::png(ProjectFactory::indexedImage(16, 16)));
    entries.insert(ProjectFile::imageEntryName(ImageId),
                   ProjectFactory::png(ProjectFactory::indexedImage(8, 8)));
    const Loaded loaded = load(
        QJsonObject {
            { "palettes", QJsonArray { QJsonObject { { "name", "P" } } } },
            { "maps", QJsonArray { QJsonObject { { "name", "Lost" } } } },
            { "sprites", QJsonArray { QJsonObject { { "id", idText(BankId) } } } },
            { "images", QJsonArray { QJsonObject { { "id", idText(ImageId) } } } },
        },
        entries);
    QVERIFY(!loaded.ok);
    QCOMPARE(loaded.error, QStringLiteral("Failed to load tile map anim for map Lost"));
    QCOMPARE(loaded.project->palettes().size(), 1); // read before it
    QVERIFY(loaded.project->spriteBanks().isEmpty());
    QVERIFY(loaded.project->images().isEmpty());
}

// Makes a main() with a QCoreApplication, so the tests run without a display; QImage does not need
// a GUI application. The moc output has to be included below because the class with Q_OBJECT is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProjectFileDocument)
#include "tst_projectfiledocument.moc"
