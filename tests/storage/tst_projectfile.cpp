// Packing a whole project into its entries and reading it back.

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <utility>

#include "common/projectfactory.h"
#include "model/image.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/numbering.h"
#include "model/nximage.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "storage/projectfile.h"

namespace {

// Text that does not parse gives an empty object, and so does valid JSON whose root is an array,
// since QJsonDocument::object() is empty then. Callers get no error; they see undefined values for
// the keys they ask for.
QJsonObject parse(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    return error.error == QJsonParseError::NoError ? document.object() : QJsonObject();
}

// Orders the values by their compact JSON text, which is total for any mix of types because
// QJsonObject writes its keys in sorted order. The order is textual, not numeric: 10 comes before
// 9. Duplicates are kept, so two arrays come out equal exactly when they hold the same values
// equally often. The parameter is a copy and the caller's array stays as it was.
QJsonArray sortedArray(QJsonArray array)
{
    QList<QJsonValue> values(array.begin(), array.end());
    // QJsonDocument takes an array or an object but no bare value, so each side is wrapped in an
    // array of one element before it is turned into text.
    std::sort(values.begin(), values.end(), [](const QJsonValue& a, const QJsonValue& b) {
        return QJsonDocument(QJsonArray { a }).toJson(QJsonDocument::Compact)
            < QJsonDocument(QJsonArray { b }).toJson(QJsonDocument::Compact);
    });
    QJsonArray result;
    for (const QJsonValue& value : values)
        result.append(value);
    return result;
}

// The document with the arrays whose order is the hash tables' sorted, and
// without the ids of sprite animation frames, which every load makes anew.
QJsonObject canonical(QJsonObject document)
{
    // Values read out of a QJsonArray are copies. Each changed object is therefore collected in a
    // new array, and that array replaces the old one under the same key.
    QJsonArray blockLists;
    for (const QJsonValue& value : document.value("mapObjects").toArray()) {
        QJsonObject blockList = value.toObject();
        // The frames inside each animation keep their order and their ids here, because both are
        // content that has to survive a load.
        blockList.insert("animations", sortedArray(blockList.value("animations").toArray()));
        blockLists.append(blockList);
    }
    document.insert("mapObjects", blockLists);

    QJsonArray banks;
    for (const QJsonValue& value : document.value("sprites").toArray()) {
        QJsonObject bank = value.toObject();
        QJsonArray animations;
        // Frames keep their sequence, which is what the animation plays; they are rebuilt here to
        // drop one key from each.
        for (const QJsonValue& animationValue : bank.value("animations").toArray()) {
            QJsonObject animation = animationValue.toObject();
            QJsonArray frames;
            for (const QJsonValue& frameValue : animation.value("frames").toArray()) {
                QJsonObject frame = frameValue.toObject();
                // The id has to go before the animations are sorted below. The sort compares whole
                // texts, so ids that differ from load to load could otherwise put equal animations
                // into a different order.
                frame.remove("id");
                frames.append(frame);
            }
            animation.insert("frames", frames);
            animations.append(animation);
        }
        bank.insert("animations", sortedArray(animations));
        banks.append(bank);
    }
    document.insert("sprites", banks);

    // The outer arrays come last because their sort key is the text of the whole element,
    // including the inner arrays put in order above. With the inner arrays still unsorted, equal
    // banks or block lists could end up at different places. A key that is absent comes out as an
    // empty array.
    for (const char* key : { "palettes", "tilesets", "maps", "mapObjects", "sprites", "images" })
        document.insert(key, sortedArray(document.value(key).toArray()));
    return document;
}

// Loads entries into a new project that the caller owns. When unpack reports failure the half-read
// project is destroyed and null is returned, so a test checks the pointer before using it. The
// error text is optional.
std::unique_ptr<Project> unpacked(const ProjectFile::Entries& entries, QString* error = nullptr)
{
    auto project = std::make_unique<Project>();
    QString message;
    const bool ok = ProjectFile::unpack(project.get(), ProjectFactory::reader(entries), &message);
    // Copied before the early return, so a caller has the reason at hand for QVERIFY2 when the
    // result is null.
    if (error)
        *error = message;
    if (!ok)
        return nullptr;
    return project;
}

} // namespace

// Qt Test runs each private slot as a test of its own. The class holds no data: a test that needs
// a project builds one, packs it with ProjectFile::pack and then looks at the entries, at the
// parsed project.json or at what unpack makes of them. The checks go from names and ids through
// single entries to whole round trips, then to input that cannot be stored and to pixel indices
// that must survive the PNG encoding.
class TestProjectFile : public QObject
{
    Q_OBJECT

private slots:
    void entryNames();
    // Qt Test pairs a slot with the slot of the same name plus _data. The data slot fills a table,
    // and the test then runs once for each row, fetching its columns by name.
    void idRules_data();
    void idRules();
    void tileStrip();
    void tileStripWithoutPalette();
    void emptyProjectPacksTwoEntries();
    void documentTextIsSortedAndIndented();
    void missingReferencesAreWritten();
    void openDocumentsOnlyWhenAsked();
    void roundTrip_data();
    void roundTrip();
    void roundTripKeepsTheModel();
    void readingAnnouncesNoCreation();
    void emptyTileSetRoundTrips();
    void unencodableImageIsReported_data();
    void unencodableImageIsReported();
    void unreadableMapSizeIsReported_data();
    void unreadableMapSizeIsReported();
    void shortColourTableKeepsIndices_data();
    void shortColourTableKeepsIndices();
    void exportedPngConvertsToItsIndices_data();
    void exportedPngConvertsToItsIndices();
};

// Pins the entry names letter by letter, since a file saved under one spelling can only be found
// again under the same one.
void TestProjectFile::entryNames()
{
    // The id is given in mixed case while the expected text is all lower case: names are built
    // from the id's value and not from the text it was read from.
    const QUuid id = QUuid::fromString(QStringLiteral("{0123ABCD-4567-89ab-cdef-0123456789AB}"));
    const QString text = QStringLiteral("{0123abcd-4567-89ab-cdef-0123456789ab}");
    QCOMPARE(ProjectFile::tileSetEntryName(id), "tileset/" + text + ".png");
    QCOMPARE(ProjectFile::tileMapEntryName(id), "tilemap/" + text);
    QCOMPARE(ProjectFile::spriteEntryName(id), "sprite/" + text + ".png");
    QCOMPARE(ProjectFile::imageEntryName(id), "images/" + text + ".png");
    // Even the null id gives a full name: 8 characters for "tileset/", 38 for the id with its
    // braces and 4 for ".png", 50 in all.
    QCOMPARE(ProjectFile::tileSetEntryName(QUuid()).size(), 8 + 38 + 4);
    QCOMPARE(QString::fromLatin1(ProjectFile::DocumentEntry), QStringLiteral("project.json"));
    QCOMPARE(QString::fromLatin1(ProjectFile::ScratchEntry), QStringLiteral("scratch.png"));
}

// The rows fall into two groups. A value that is not a string gives the null id from uuidFromJson
// but a new id from uuidOrNew. A string is taken at its word by both, so text that is no id gives
// the null id and not a new one.
void TestProjectFile::idRules_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("orNewIsFresh");
    QTest::addColumn<QUuid>("expected"); // for uuidFromJson, and uuidOrNew unless fresh

    const QUuid id = QUuid::createUuid();
    // Undefined is what QJsonObject::value() returns for a key that is not there, so this row
    // stands for an item written without the key.
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << true << QUuid();
    QTest::newRow("number") << QJsonValue(12) << true << QUuid();
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << true << QUuid();
    QTest::newRow("empty string") << QJsonValue(QString()) << false << QUuid();
    QTest::newRow("not an id") << QJsonValue("level one") << false << QUuid();
    QTest::newRow("id") << QJsonValue(id.toString()) << false << id;
    // QUuid reads the text with or without braces, so both spellings must lead to the same id.
    QTest::newRow("id without braces") << QJsonValue(id.toString(QUuid::WithoutBraces)) << false << id;
}

// Runs both functions on one value, which shows that they differ just where the value is not a
// string.
void TestProjectFile::idRules()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, orNewIsFresh);
    QFETCH(QUuid, expected);

    QCOMPARE(ProjectFile::uuidFromJson(value), expected);
    const QUuid first = ProjectFile::uuidOrNew(value);
    if (orNewIsFresh) {
        QVERIFY(!first.isNull());
        QVERIFY(first != ProjectFile::uuidOrNew(value));
    } else {
        QCOMPARE(first, expected);
    }
}

// The strip stacks the tiles in one column 8 pixels wide, so tile n fills rows 8n to 8n + 7. The
// test marks two corners of tile 1 and looks for them at the matching places.
void TestProjectFile::tileStrip()
{
    Project project;
    QPointer<Palette> palette = project.createPalette(CreateAction::DefaultPalette, "P");
    palette->setTransparencyIndex(4);
    QPointer<TileSet> tileSet = project.createTileSet("T", palette->id());
    // This is a copy of the tile's image. QImage detaches on the first write, so the tile keeps
    // its old pixels until setImage hands the copy back.
    QImage second = *tileSet->tile(1)->image();
    second.setPixel(0, 0, 77);
    second.setPixel(7, 7, 200);
    tileSet->tile(1)->setImage(second);

    const QImage strip = ProjectFile::tileStrip(tileSet);
    // A tile set made without a count has 512 tiles here: 512 times 8 rows gives 4096.
    QCOMPARE(strip.size(), QSize(8, 4096));
    QCOMPARE(strip.format(), QImage::Format_Indexed8);
    // Tile 1 starts at row 8, so its pixel (0, 0) is found at (0, 8) and its pixel (7, 7) at (7,
    // 15).
    QCOMPARE(strip.pixelIndex(0, 8), 77);
    QCOMPARE(strip.pixelIndex(7, 15), 200);
    // Tile 0 was left alone, so the marks of tile 1 must not show up in its rows.
    QCOMPARE(strip.pixelIndex(0, 0), 0);
    QCOMPARE(strip.colorCount(), 256);
    QCOMPARE(strip.color(4), palette->colour(4).rgb());
    QCOMPARE(qAlpha(strip.color(4)), 255); // opaque also at the transparency index
    QCOMPARE(strip.color(255), palette->colour(255).rgb());

    // Deleting tile 0 moves the marked tile up to the first place, and the strip has to follow the
    // current order: the 77 that was at row 8 is now at row 0.
    tileSet->deleteTile(0);
    QCOMPARE(ProjectFile::tileStrip(tileSet).pixelIndex(0, 0), 77);
}

// Covers the strip when there are no colours to put into its table, and when there are no tiles to
// put into its rows.
void TestProjectFile::tileStripWithoutPalette()
{
    Project project;
    QPointer<Palette> palette = project.createPalette(CreateAction::DefaultPalette, "P");
    QPointer<TileSet> tileSet = project.createTileSet("T", palette->id(), 2);
    QImage first = *tileSet->tile(0)->image();
    first.setPixel(3, 2, 9);
    tileSet->tile(0)->setImage(first);
    // Deleting the object itself clears the QPointers to it, and the tile set lives on without a
    // palette.
    delete palette.data();

    const QImage strip = ProjectFile::tileStrip(tileSet);
    QCOMPARE(strip.size(), QSize(8, 16));
    // The table still has 256 entries, all zero, so each index a pixel can hold has an entry and
    // the index 9 drawn above is kept although it has no colour.
    QCOMPARE(strip.colorTable(), QList<QRgb>(256, 0));
    QCOMPARE(strip.pixelIndex(3, 2), 9);

    // The palette id matches nothing in the project and the count is 0. The strip would have no
    // rows, and it comes back as a null image.
    QPointer<TileSet> bare = project.createTileSet("Bare", QUuid::createUuid(), 0);
    QVERIFY(ProjectFile::tileStrip(bare).isNull());
}

// A project without items still has its document and its scratch image. The test also pins the
// values a new project starts with.
void TestProjectFile::emptyProjectPacksTwoEntries()
{
    Project project;
    bool ok = false;
    const ProjectFile::Entries entries = ProjectFile::pack(&project, true, &ok);
    QVERIFY(ok);
    QCOMPARE(entries.keys(), QStringList({ "project.json", "scratch.png" }));

    const QJsonObject document = parse(entries.value("project.json"));
    // Compared as a JSON number: the text "2" would not be equal to it.
    QCOMPARE(document.value("formatVersion"), QJsonValue(2));
    QCOMPARE(document.value("id").toString(), project.id().toString(QUuid::WithBraces));
    QCOMPARE(document.value("name").toString(), QStringLiteral("untitled"));
    QCOMPARE(document.value("screen_size").toObject(), (QJsonObject { { "width", 320 }, { "height", 256 } }));
    QCOMPARE(document.value("play_area").toObject(),
             (QJsonObject { { "x", 0 }, { "y", 0 }, { "width", 320 }, { "height", 256 } }));
    QCOMPARE(document.value("scratchPalette").toString(), QUuid().toString());
    // Each list is written even when it is empty. For an absent key value() gives Undefined, which
    // is not equal to an empty array, so a list that was left out would fail here.
    for (const char* key :
         { "palettes", "tilesets", "maps", "mapObjects", "sprites", "images", "opendocuments" })
        QCOMPARE(document.value(key), QJsonValue(QJsonArray()));

    const QImage scratch = QImage::fromData(entries.value("scratch.png"), "png");
    QCOMPARE(scratch.size(), QSize(256, 192));
}

// Compares the document byte for byte: sorted keys, four spaces for each level, an empty array
// spread over two lines, and a newline at the end. A change in any of these changes the bytes that
// are saved and hashed, even if the parsed content stays the same.
void TestProjectFile::documentTextIsSortedAndIndented()
{
    Project project;
    // The expected text below spells the id out, so it has to be set. It is given partly in upper
    // case and is written in lower case.
    project.setId(QUuid::fromString(QStringLiteral("{01234567-89AB-cdef-0123-456789ABCDEF}")));
    const QByteArray expected = "{\n"
                                "    \"formatVersion\": 2,\n"
                                "    \"id\": \"{01234567-89ab-cdef-0123-456789abcdef}\",\n"
                                "    \"images\": [\n"
                                "    ],\n"
                                "    \"mapObjects\": [\n"
                                "    ],\n"
                                "    \"maps\": [\n"
                                "    ],\n"
                                "    \"name\": \"untitled\",\n"
                                "    \"opendocuments\": [\n"
                                "    ],\n"
                                "    \"palettes\": [\n"
                                "    ],\n"
                                "    \"play_area\": {\n"
                                "        \"height\": 256,\n"
                                "        \"width\": 320,\n"
                                "        \"x\": 0,\n"
                                "        \"y\": 0\n"
                                "    },\n"
                                "    \"scratchPalette\": \"{00000000-0000-0000-0000-000000000000}\",\n"
                                "    \"screen_size\": {\n"
                                "        \"height\": 256,\n"
                                "        \"width\": 320\n"
                                "    },\n"
                                "    \"sprites\": [\n"
                                "    ],\n"
                                "    \"tilesets\": [\n"
                                "    ]\n"
                                "}\n";
    // The entry in the pack must be these same bytes, with nothing added on the way from
    // projectToJson.
    QCOMPARE(ProjectFile::projectToJson(&project, true), expected);
    QCOMPARE(ProjectFile::pack(&project, true).value("project.json"), expected);

    // The hashed text is the same without the one key.
    QByteArray hashed = expected;
    hashed.replace("    \"opendocuments\": [\n    ],\n", "");
    // Cutting the key's two lines, newlines included, out of the expected text gives the exact
    // result. The flag may therefore change nothing else, neither order nor indentation.
    QCOMPARE(ProjectFile::projectToJson(&project, false), hashed);
}

// Goes through three states: all references present, then palette and tile set deleted, then a
// load of what was written. The item types spell a missing reference in two ways, and the load has
// to take both as no reference.
void TestProjectFile::missingReferencesAreWritten()
{
    // An item without palette names it with an empty string; a map or block
    // list without tile set with the null id's text.
    Project project;
    QPointer<Palette> palette = project.createPalette(CreateAction::DefaultPalette, "P");
    QPointer<TileSet> tileSet = project.createTileSet("T", palette->id(), 1);
    QPointer<Image> image = project.createImage(Quorvane::Layer2_256x192, "I", palette->id());
    QPointer<SpriteBank> bank = project.createSpriteBank(Quorvane::EightBit, "S", palette->id());
    QPointer<Map> map = project.createMap("M", tileSet->id(), QSize(2, 2));
    QPointer<MapObjects> blockList = project.createBlockList("B", tileSet->id());

    // First the state with everything in place, so that the checks after the deletions show a
    // change and not a value that was missing from the start.
    QJsonObject document = parse(ProjectFile::projectToJson(&project, false));
    const QString paletteText = palette->id().toString(QUuid::WithBraces);
    const QString tileSetText = tileSet->id().toString(QUuid::WithBraces);
    QCOMPARE(document.value("tilesets")[0].toObject().value("palette"), QJsonValue(paletteText));
    QCOMPARE(document.value("images")[0].toObject().value("palette"), QJsonValue(paletteText));
    QCOMPARE(document.value("sprites")[0].toObject().value("palette"), QJsonValue(paletteText));
    QCOMPARE(document.value("maps")[0].toObject().value("tileset"), QJsonValue(tileSetText));
    QCOMPARE(document.value("mapObjects")[0].toObject().value("tiles"), QJsonValue(tileSetText));

    // The image, bank, map and block list made above stay in the project when what they refer to
    // is deleted. What changes is the reference they write.
    delete palette.data();
    delete tileSet.data();
    document = parse(ProjectFile::projectToJson(&project, false));
    const QString nullText = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
    // The deleted tile set is gone from the list itself, which is why a second one is made further
    // down to see a tile set without palette.
    QCOMPARE(document.value("tilesets").toArray().size(), 0);
    QCOMPARE(document.value("images")[0].toObject().value("palette"), QJsonValue(QString()));
    QCOMPARE(document.value("sprites")[0].toObject().value("palette"), QJsonValue(QString()));
    QCOMPARE(document.value("maps")[0].toObject().value("tileset"), QJsonValue(nullText));
    QCOMPARE(document.value("mapObjects")[0].toObject().value("tiles"), QJsonValue(nullText));

    // A tile set whose palette is gone writes "" and reads back without one.
    QPointer<Palette> other = project.createPalette(CreateAction::DefaultPalette, "Q");
    QPointer<TileSet> loose = project.createTileSet("L", other->id(), 1);
    delete other.data();
    document = parse(ProjectFile::projectToJson(&project, false));
    QCOMPARE(document.value("tilesets")[0].toObject().value("palette"), QJsonValue(QString()));
    // The written document now holds both spellings: empty strings for the palettes and the null
    // id's text for the tile sets.
    std::unique_ptr<Project> loaded = unpacked(ProjectFile::pack(&project, true));
    QVERIFY(loaded);
    QVERIFY(!loaded->tileSet(loose->id())->palette());
    QVERIFY(!loaded->image(image->id())->palette());
    QVERIFY(!loaded->spriteBank(bank->id())->palette());
    QVERIFY(!loaded->map(map->id())->tileSet());
    QVERIFY(!loaded->blocks(blockList->id())->tileSet());
}

// The flag given to pack decides whether the list of open documents is written. Leaving it out
// keeps the packed content the same when someone merely opens or closes a document.
void TestProjectFile::openDocumentsOnlyWhenAsked()
{
    std::unique_ptr<Project> project(ProjectFactory::create());
    const ProjectFile::Entries saved = ProjectFile::pack(project.get(), true);
    const ProjectFile::Entries hashed = ProjectFile::pack(project.get(), false);
    QCOMPARE(saved.keys(), hashed.keys());
    // Apart from project.json the entries must be byte for byte the same with and without the
    // flag.
    for (const QString& name : saved.keys()) {
        if (name != "project.json")
            QCOMPARE(saved.value(name), hashed.value(name));
    }
    QJsonObject savedDocument = parse(saved.value("project.json"));
    const QJsonObject hashedDocument = parse(hashed.value("project.json"));
    QVERIFY(!hashedDocument.contains("opendocuments"));
    // The factory's project has three open documents. With an empty list the comparison after
    // remove() would show much less.
    QCOMPARE(savedDocument.value("opendocuments").toArray().size(), 3);
    savedDocument.remove("opendocuments");
    QCOMPARE(savedDocument, hashedDocument);

    // The hash entries do not move when the open-document list does.
    project->setOpenDocuments({});
    QCOMPARE(ProjectFile::pack(project.get(), false), hashed);
}

// The seeds vary the content the factory makes. The size travels as an int, a type Qt Test can
// store as it is, and roundTrip casts it back. The seed literals need their u: a column accepts
// just its declared type, and a plain 1 is an int, not a quint32.
void TestProjectFile::roundTrip_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("small 1") << int(ProjectFactory::Small) << 1u;
    QTest::newRow("small 2") << int(ProjectFactory::Small) << 2u;
    QTest::newRow("small 3") << int(ProjectFactory::Small) << 3u;
    QTest::newRow("medium") << int(ProjectFactory::Medium) << 7u;
}

// Packs, loads and packs again, then compares the two packs. This works on the stored form;
// roundTripKeepsTheModel compares the objects themselves.
void TestProjectFile::roundTrip()
{
    QFETCH(int, size);
    QFETCH(quint32, seed);
    std::unique_ptr<Project> original(ProjectFactory::create(ProjectFactory::Size(size), seed));

    bool ok = false;
    // Starts with text in it, so the isEmpty check below shows that a successful pack clears it.
    QString failed = "unset";
    // Expected are 11 entries: the two fixed ones, 3 tile sets, 2 maps, 2 banks and 2 images.
    // Palettes and block lists have no entry of their own and live in project.json alone.
    const ProjectFile::Entries first = ProjectFile::pack(original.get(), true, &ok, &failed);
    QVERIFY(ok);
    QVERIFY(failed.isEmpty());
    // project.json, scratch.png and one entry per tile set, map, bank, image.
    QCOMPARE(first.size(), 2 + 3 + 2 + 2 + 2);

    QString error;
    std::unique_ptr<Project> loaded = unpacked(first, &error);
    QVERIFY2(loaded, qPrintable(error));
    const ProjectFile::Entries second = ProjectFile::pack(loaded.get(), true, &ok);
    QVERIFY(ok);

    QCOMPARE(second.keys(), first.keys());
    for (const QString& name : first.keys()) {
        // The raw text of this entry may differ between two equal projects, in array order and in
        // frame ids. It is compared in canonical form below, while the other entries must match
        // byte for byte.
        if (name == "project.json")
            continue;
        QVERIFY2(second.value(name) == first.value(name), qPrintable(name));
    }
    const QJsonObject before = canonical(parse(first.value("project.json")));
    const QJsonObject after = canonical(parse(second.value("project.json")));
    QVERIFY(!before.isEmpty());
    // Going key by key names the key that differs when the test fails. The comparison of the whole
    // objects after it also catches a key that just the second document has.
    for (const QString& key : before.keys())
        QVERIFY2(before.value(key) == after.value(key), qPrintable(key));
    QCOMPARE(after, before);

    // And a third time from the second: nothing drifts.
    std::unique_ptr<Project> again = unpacked(second);
    QVERIFY(again);
    QCOMPARE(canonical(parse(ProjectFile::pack(again.get(), true).value("project.json"))), before);
}

// Compares the loaded objects with the originals through their getters. Comparing two packs cannot
// show a property that pack leaves out, because it would be missing from both; here such a loss is
// seen.
void TestProjectFile::roundTripKeepsTheModel()
{
    std::unique_ptr<Project> original(ProjectFactory::create());
    std::unique_ptr<Project> loaded = unpacked(ProjectFile::pack(original.get(), true));
    QVERIFY(loaded);

    QCOMPARE(loaded->id(), original->id());
    QCOMPARE(loaded->name(), original->name());
    // A new project starts with a screen of 320 by 256, so a load that left the default in place
    // would fail here.
    QCOMPARE(loaded->screenSize(), QSize(256, 192));
    // QRect takes both corners as inside the area: x from 8 to 107 is 100 wide and y from 16 to 65
    // is 50 high.
    QCOMPARE(loaded->playArea(), QRect(QPoint(8, 16), QPoint(107, 65)));
    QCOMPARE(loaded->scratchPaletteId(), original->scratchPaletteId());
    QCOMPARE(loaded->openDocuments(), original->openDocuments());
    // Indexed8 stores one byte for each pixel, which the row comparison below relies on when it
    // compares 256 bytes.
    QCOMPARE(loaded->scratchImage().format(), QImage::Format_Indexed8);
    for (int y = 0; y < 192; ++y)
        QVERIFY(std::memcmp(loaded->scratchImage().constScanLine(y),
                            original->scratchImage().constScanLine(y), 256)
                == 0);

    // Items are looked up by id and not by position, because the loaded project's tables may list
    // them in another order.
    for (const QPointer<Palette>& palette : original->palettes()) {
        const QPointer<Palette> copy = loaded->palette(palette->id());
        QVERIFY(copy);
        QCOMPARE(copy->name(), palette->name());
        QCOMPARE(copy->transparencyIndex(), palette->transparencyIndex());
        QVERIFY(copy->entries() == palette->entries());
    }

    for (const QPointer<TileSet>& tileSet : original->tileSets()) {
        const QPointer<TileSet> copy = loaded->tileSet(tileSet->id());
        QVERIFY(copy);
        QCOMPARE(copy->tileCount(), tileSet->tileCount());
        QCOMPARE(copy->hiRes(), tileSet->hiRes());
        QCOMPARE(copy->paletteId(), tileSet->paletteId());
        // Within a tile set the position is the tile's number, so here the tiles are compared by
        // position.
        for (int t = 0; t < tileSet->tileCount(); ++t) {
            const Tile* a = tileSet->tile(t);
            const Tile* b = copy->tile(t);
            QCOMPARE(b->paletteOffset(), a->paletteOffset());
            QCOMPARE(b->attributes(), a->attributes());
            QCOMPARE(b->value(), a->value());
            QCOMPARE(b->image()->format(), QImage::Format_Indexed8);
            for (int r = 0; r < 8; ++r)
                QVERIFY(std::memcmp(b->image()->constScanLine(r), a->image()->constScanLine(r), 8) == 0);
        }
    }

    for (const QPointer<Map>& map : original->maps()) {
        const QPointer<Map> copy = loaded->map(map->id());
        QVERIFY(copy);
        // The object layer is rebuilt from the placed blocks, not read. The
        // cells and placed sprites name their tiles and sprites by the loaded
        // project's keys: they are compared by the numbers the file holds.
        // Each cell's key is replaced by the number it shows.
        const auto numbered = [](const Map* owner) {
            // The state is a copy, so replacing keys in it leaves the map itself untouched.
            Map::State state = owner->state();
            for (const auto& [rows, layer] : { std::pair(&state.tiles, owner->tileMap()),
                                               std::pair(&state.objects, owner->objectMap()) }) {
                // A layer may be without a tile set. Then there is nothing to ask for the shown
                // number, and Numbering::keptNumber takes it from the key itself.
                const TileSet* tiles = layer->tileSet();
                for (QList<TileMap::TileData>& row : *rows)
                    for (TileMap::TileData& cell : row)
                        cell.key = quint32(tiles ? tiles->shownNumberOf(cell.key)
                                                 : Numbering::keptNumber(cell.key));
            }
            for (Map::PlacedSprite& sprite : state.sprites) {
                // The number is looked up while the placed sprite still has its key. The key is
                // cleared afterwards, so that the two states, whose keys may differ, can be
                // compared with ==.
                sprite.sprite = owner->spriteNumber(sprite);
                sprite.spriteKey = 0;
            }
            return state;
        };
        QVERIFY(numbered(copy) == numbered(map));
        QCOMPARE(copy->tileMap()->visible, map->tileMap()->visible);
        QCOMPARE(copy->objectMap()->visible, map->objectMap()->visible);
        QCOMPARE(copy->gridVisible, map->gridVisible);
        QCOMPARE(copy->spriteLayerVisible, map->spriteLayerVisible);
        QCOMPARE(copy->tileTransparencyIndex, map->tileTransparencyIndex);
        QCOMPARE(copy->backgroundTileIndex, map->backgroundTileIndex);
        QCOMPARE(copy->tileSetId(), map->tileSetId());
    }

    // Frame cells name their tiles and sprites by the loaded project's keys
    // too: compared by number, each key replaced by the number it shows.
    const auto numberedCells = [](const Animation* owner, AnimationFrame::Cells cells) {
        // The cells came in by value, so the keys are replaced in a copy and the frame keeps its
        // own.
        for (QList<AnimationFrame::Cell>& row : cells)
            for (AnimationFrame::Cell& cell : row)
                cell.key = quint32(owner->shownNumberOf(cell.key));
        return cells;
    };
    // Does the same for a whole block: it takes the block's state, swaps the keys in each frame
    // and leaves the rest, frame ids included, to be compared as it is.
    const auto numberedBlock = [&](const TileAnimation* block) {
        TileAnimation::State state = block->tileState();
        for (AnimationFrame::State& frame : state.frames)
            frame.cells = numberedCells(block, frame.cells);
        return state;
    };
    for (const QPointer<MapObjects>& blockList : original->blockLists()) {
        const QPointer<MapObjects> copy = loaded->blocks(blockList->id());
        QVERIFY(copy);
        QCOMPARE(copy->animations().size(), blockList->animations().size());
        for (const QPointer<TileAnimation>& block : blockList->animations()) {
            TileAnimation* other = copy->animation(block->id());
            QVERIFY(other);
            // Blocks keep their frame ids.
            QVERIFY(numberedBlock(other) == numberedBlock(block));
            // Compares pointers: the loaded block has to use the tile set object of the list it
            // was loaded into, not merely one with equal content.
            QCOMPARE(other->tileSet(), copy->tileSet());
        }
    }

    for (const QPointer<SpriteBank>& bank : original->spriteBanks()) {
        const QPointer<SpriteBank> copy = loaded->spriteBank(bank->id());
        QVERIFY(copy);
        QCOMPARE(copy->depth(), bank->depth());
        QCOMPARE(copy->transparency(), bank->transparency());
        QCOMPARE(copy->offsets(), bank->offsets());
        QCOMPARE(copy->sheet().format(), QImage::Format_Indexed8);
        QCOMPARE(copy->sheet().size(), bank->sheet().size());
        // A bank may be without a palette, and the loaded one must then be without one too. The
        // colour table is compared just where there is a palette to take it from.
        QCOMPARE(copy->palette().isNull(), bank->palette().isNull());
        if (bank->palette())
            QCOMPARE(copy->sheet().colorTable(), bank->palette()->colourTable());
        for (int y = 0; y < bank->sheet().height(); ++y)
            QVERIFY(std::memcmp(copy->sheet().constScanLine(y), bank->sheet().constScanLine(y), 16) == 0);
        for (const QPointer<SpriteAnim>& animation : bank->animations()) {
            // value() gives a null pointer for an unknown id, so an animation lost in the load
            // fails at the next check.
            const QPointer<SpriteAnim> other = copy->animations().value(animation->id());
            QVERIFY(other);
            QCOMPARE(other->size(), animation->size());
            QCOMPARE(other->frameCount(), animation->frameCount());
            // Frames are matched by position, since their ids cannot be used to find them.
            for (int f = 0; f < animation->frameCount(); ++f) {
                // Sprite animation frames get new ids on every load.
                QVERIFY(other->frame(f)->id() != animation->frame(f)->id());
                QVERIFY(numberedCells(other, other->frame(f)->cells())
                        == numberedCells(animation, animation->frame(f)->cells()));
            }
        }
    }

    // Image widths differ with the mode, so the number of bytes compared in a row is taken from
    // the original.
    for (const QPointer<Image>& image : original->images()) {
        const QPointer<Image> copy = loaded->image(image->id());
        QVERIFY(copy);
        QCOMPARE(copy->mode(), image->mode());
        QCOMPARE(copy->image().format(), QImage::Format_Indexed8);
        QCOMPARE(copy->image().size(), image->image().size());
        QCOMPARE(copy->palette().isNull(), image->palette().isNull());
        for (int y = 0; y < image->image().height(); ++y)
            QVERIFY(std::memcmp(copy->image().constScanLine(y), image->image().constScanLine(y),
                                size_t(image->image().width()))
                    == 0);
    }
}

// Loading goes through steps that announce themselves with messages, but the created signals must
// stay silent. Anything connected to them would otherwise treat each loaded item as one just made
// by the user.
void TestProjectFile::readingAnnouncesNoCreation()
{
    std::unique_ptr<Project> original(ProjectFactory::create());
    const ProjectFile::Entries entries = ProjectFile::pack(original.get(), true);

    // The project is made here and not by unpacked(), because the spies have to be connected
    // before the first item is read.
    Project project;
    QSignalSpy messages(&project, &Project::showMessage);
    QSignalSpy palettes(&project, &Project::paletteCreated);
    QSignalSpy tileSets(&project, &Project::tilesetCreated);
    QSignalSpy blocks(&project, &Project::blocksCreated);
    QSignalSpy maps(&project, &Project::mapCreated);
    QSignalSpy sprites(&project, &Project::spritesCreated);
    QSignalSpy images(&project, &Project::imageCreated);
    QString error;
    QVERIFY(ProjectFile::unpack(&project, ProjectFactory::reader(entries), &error));
    for (const QSignalSpy* spy : { &palettes, &tileSets, &blocks, &maps, &sprites, &images })
        QCOMPARE(spy->count(), 0);

    QStringList texts;
    // Joins the two arguments of each signal into one string, text first and number second, so
    // that a single search checks both.
    for (const QList<QVariant>& message : messages)
        texts.append(message.at(0).toString() + "/" + message.at(1).toString());
    QVERIFY(texts.contains("New palette added: Main/2500"));
    QVERIFY(texts.contains("New tile set added: Tiles/2500"));
    QVERIFY(texts.contains("New map added: Level/2500"));
    QVERIFY(texts.contains("New block set added: Blocks/2500"));
    // The bank messages carry no name, so they can only be told apart by their count: one for each
    // of the two banks.
    QCOMPARE(texts.count("New Sprite Bank Added/0"), 2);
    // Palettes, tile sets, maps, banks and block lists, in reading order.
    QCOMPARE(texts.size(), 2 + 3 + 2 + 2 + 2);
    // indexOf gives -1 for a text that is not there, but the contains checks above have already
    // ruled that out for these messages. lastIndexOf is used for the banks so that the block list
    // has to come after both of them.
    QVERIFY(texts.indexOf("New map added: Level/2500") > texts.indexOf("New tile set added: Tiles/2500"));
    QVERIFY(texts.indexOf("New block set added: Blocks/2500") > texts.lastIndexOf("New Sprite Bank Added/0"));
}

// A tile set without tiles has a null strip, which cannot become a PNG. Pack has to tell this
// legal case from the images it reports in unencodableImageIsReported, and the load has to accept
// the empty entry.
void TestProjectFile::emptyTileSetRoundTrips()
{
    Project project;
    QPointer<Palette> palette = project.createPalette(CreateAction::DefaultPalette, "P");
    QPointer<TileSet> tileSet = project.createTileSet("Shrunk", palette->id(), 1);
    // Made with one tile and then emptied, so the set ends up with none by way of an edit.
    tileSet->deleteTile(0);

    bool ok = false;
    const ProjectFile::Entries entries = ProjectFile::pack(&project, true, &ok);
    QVERIFY(ok); // the empty strip of a tile set without tiles is legal
    const QString name = ProjectFile::tileSetEntryName(tileSet->id());
    // The entry is there but has no bytes. The count of 0 in the document is what says that no
    // tiles are expected.
    QVERIFY(entries.contains(name));
    QVERIFY(entries.value(name).isEmpty());
    QCOMPARE(parse(entries.value("project.json")).value("tilesets").toArray().at(0).toObject().value("count"),
             QJsonValue(0));

    QString error;
    std::unique_ptr<Project> loaded = unpacked(entries, &error);
    QVERIFY2(loaded, qPrintable(error));
    const QPointer<TileSet> copy = loaded->tileSet(tileSet->id());
    QVERIFY(copy);
    QCOMPARE(copy->tileCount(), 0);
    QCOMPARE(copy->name(), QStringLiteral("Shrunk"));
    // The palette must be the loaded project's own object for that id, which is why the pointers
    // are compared.
    QCOMPARE(copy->palette().data(), loaded->palette(palette->id()).data());
}

// One row for each kind of image that has to have pixels. Tile strips are missing here because an
// empty one is allowed.
void TestProjectFile::unencodableImageIsReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("image") << "image";
    QTest::newRow("sprite sheet") << "sheet";
    QTest::newRow("scratch") << "scratch";
}

// Puts a null image into one place of an otherwise whole project and expects pack to name exactly
// that entry.
void TestProjectFile::unencodableImageIsReported()
{
    QFETCH(QString, kind);
    std::unique_ptr<Project> project(ProjectFactory::create());
    QString expected;
    if (kind == "image") {
        // Takes whichever image the table lists first. The choice does not matter, since the
        // expected name is built from its id.
        Image* image = *project->images().begin();
        image->setImage(QImage());
        expected = ProjectFile::imageEntryName(image->id());
    } else if (kind == "sheet") {
        SpriteBank* bank = *project->spriteBanks().begin();
        bank->setSheet(QImage());
        expected = ProjectFile::spriteEntryName(bank->id());
    } else {
        project->setScratchImage(QImage());
        expected = QStringLiteral("scratch.png");
    }

    // Starts as true, so the check below shows that pack itself sets it to false.
    bool ok = true;
    QString failed;
    const ProjectFile::Entries entries = ProjectFile::pack(project.get(), true, &ok, &failed);
    QVERIFY(!ok);
    QCOMPARE(failed, expected);
    // The entry that failed is still listed, with no bytes. This keeps the set of names the same
    // whether or not the encoding worked.
    QVERIFY(entries.contains(expected));
    QVERIFY(entries.value(expected).isEmpty());
    // Packing for the hash may go on regardless: the rest is all there.
    QCOMPARE(ProjectFile::pack(project.get(), false).size(), entries.size());
}

// Two limits apply together: a side of at most 4096 and an area of at most 1024 * 1024 = 1048576
// cells. The first row meets both exactly, as 4096 * 256 is 1048576. The last row keeps its sides
// short but has 1025 * 1024 = 1049600 cells, 1024 too many.
void TestProjectFile::unreadableMapSizeIsReported_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("largest side") << QSize(4096, 256) << true;
    QTest::newRow("largest area") << QSize(1024, 1024) << true;
    QTest::newRow("side too long") << QSize(4097, 1) << false;
    QTest::newRow("column too tall") << QSize(1, 4097) << false;
    QTest::newRow("area too large") << QSize(1025, 1024) << false;
}

void TestProjectFile::unreadableMapSizeIsReported()
{
    // Loading refuses maps past these limits, so a save must not write one as
    // if all was well; the hash still packs it.
    QFETCH(QSize, size);
    QFETCH(bool, accepted);
    Project project;
    QPointer<TileSet> tiles = project.createTileSet("Tiles", QUuid(), 4);
    QPointer<Map> map = project.createMap("Map", tiles->id(), size);
    QVERIFY(map);
    // createMap takes the size as given, even past the limits. The refusal tested below is
    // therefore pack's own.
    QCOMPARE(map->tileMap()->size(), size);

    // Starts as the opposite of the expected result, so a pack that left it alone would fail in
    // either case.
    bool ok = !accepted;
    QString failed;
    const ProjectFile::Entries entries = ProjectFile::pack(&project, true, &ok, &failed);
    QCOMPARE(ok, accepted);
    QCOMPARE(failed, accepted ? QString() : ProjectFile::tileMapEntryName(map->id()));
    // Holds for refused sizes as well: the map's entry is written and ok alone says that it must
    // not be saved like this.
    QVERIFY(entries.contains(ProjectFile::tileMapEntryName(map->id())));
}

void TestProjectFile::shortColourTableKeepsIndices_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("image") << "image";
    QTest::newRow("sprite sheet") << "sheet";
    QTest::newRow("scratch") << "scratch";
}

void TestProjectFile::shortColourTableKeepsIndices()
{
    // An image without palette keeps the short colour table of the PNG it
    // came from; pixels drawn past that table must survive a save and load.
    QFETCH(QString, kind);
    Project project;
    QList<QRgb> table;
    // Sixteen distinct colours: red climbs from 0 to 240 while green falls from 255 to 15.
    for (int i = 0; i < 16; ++i)
        table.append(qRgb(i * 16, 255 - i * 16, 7));
    QImage pixels(16, 16, QImage::Format_Indexed8);
    pixels.setColorTable(table);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            pixels.scanLine(y)[x] = uchar((x + y) % 16);
    }
    // These two indices lie past the table of 16. They are written through scanLine because
    // QImage::setPixel refuses an index without a colour. 255 is the highest index a byte can
    // hold.
    pixels.scanLine(3)[5] = 200;
    pixels.scanLine(15)[15] = 255;

    // Stays null for the scratch image, which belongs to the project itself and is read back
    // without an id.
    QUuid id;
    if (kind == "image") {
        QPointer<Image> image = project.createImage(Quorvane::Layer2_256x192, "I", QUuid());
        image->setImage(pixels);
        id = image->id();
    } else if (kind == "sheet") {
        QPointer<SpriteBank> bank = project.createSpriteBank(Quorvane::EightBit, "S", QUuid());
        bank->setSheet(pixels);
        id = bank->id();
    } else {
        project.setScratchImage(pixels);
    }

    bool ok = false;
    const ProjectFile::Entries entries = ProjectFile::pack(&project, true, &ok);
    QVERIFY(ok);
    QString error;
    std::unique_ptr<Project> loaded = unpacked(entries, &error);
    QVERIFY2(loaded, qPrintable(error));
    const QImage read = kind == "image" ? loaded->image(id)->image()
        : kind == "sheet"               ? loaded->spriteBank(id)->sheet()
                                        : loaded->scratchImage();
    QCOMPARE(read.format(), QImage::Format_Indexed8);
    for (int y = 0; y < 16; ++y)
        QVERIFY(std::memcmp(read.constScanLine(y), pixels.constScanLine(y), 16) == 0);
    // Checks the first 16 colours alone: the table that was read may be longer than the original,
    // but the original colours must keep their places.
    for (int i = 0; i < 16; ++i)
        QCOMPARE(read.color(i), table[i]);

    // A table that covers every index is stored as it stands.
    QImage covered = pixels.copy();
    // Replaces the two high indices, so 15 is now the highest one in use. The table of 16 then
    // covers all pixels and must come back with exactly 16 entries, with nothing appended.
    covered.scanLine(3)[5] = 1;
    covered.scanLine(15)[15] = 2;
    QCOMPARE(QImage::fromData(ProjectFile::encodePng(covered), "png").colorTable(), table);
}

void TestProjectFile::exportedPngConvertsToItsIndices_data()
{
    QTest::addColumn<int>("firstColour");
    // The 512 Next colours in two palettes of 256.
    QTest::newRow("colours 0-255") << 0;
    QTest::newRow("colours 256-511") << 256;
}

// A picture of Next colours written as PNG the way a project stores and
// exports it, then brought in again as an imported picture, lands on the
// indices it was drawn with.
void TestProjectFile::exportedPngConvertsToItsIndices()
{
    // Each run fills one palette with 256 different colours. That matters because remap works from
    // colours: if two entries had the same colour, a pixel could land on either index.
    QFETCH(int, firstColour);
    Project project;
    QPointer<Palette> palette = project.createPalette(CreateAction::BlankPalette, "P");
    for (int i = 0; i < 256; ++i) {
        const int n = firstColour + i;
        const int blue = n & 7;
        // Here n holds three bits each of red, green and blue, red on top. The entry puts red at
        // bit 13, green at bit 10, the upper two bits of blue at bit 8 and its lowest bit at bit
        // 0. For n = 301 red is 4, green 5 and blue 5, which gives 32768 + 5120 + 512 + 1 = 38401.
        palette->setEntry(
            i, ushort(((n >> 6) << 13) | (((n >> 3) & 7) << 10) | ((blue >> 1) << 8) | (blue & 1)));
    }
    QPointer<Image> image = project.createImage(Quorvane::Layer2_256x192, "I", palette->id());
    QImage pixels = image->image();
    for (int y = 0; y < pixels.height(); ++y) {
        // The cast to uchar wraps the index at 256: x = 40 and y = 10 give 310, stored as 54. As 7
        // is odd, any 256 neighbouring pixels of a row hold each index once, so the whole palette
        // is put to the test.
        for (int x = 0; x < pixels.width(); ++x)
            pixels.scanLine(y)[x] = uchar(x * 7 + y * 3);
    }
    image->setImage(pixels);

    const ProjectFile::Entries entries = ProjectFile::pack(&project, false);
    const QImage png = QImage::fromData(entries.value(ProjectFile::imageEntryName(image->id())), "png");
    QVERIFY(!png.isNull());

    NxImage converted;
    converted.setImage(png);
    // The picture brings colours and no link to the palette. The indices are found again by
    // matching those colours, so a colour changed on its way through the PNG could show up as
    // another index.
    const QImage remapped = converted.remap(palette);
    QCOMPARE(remapped.size(), pixels.size());
    for (int y = 0; y < pixels.height(); ++y)
        QVERIFY(std::memcmp(remapped.constScanLine(y), pixels.constScanLine(y), size_t(pixels.width())) == 0);
    // The converted picture's colours must be the palette's exact values. A near match could still
    // give the right indices above, but it would fail here.
    for (const QRgb colour : converted.colours())
        QVERIFY(palette->colourTable().contains(colour));
}

// Runs the tests on a QCoreApplication, without a display; QImage needs no window system. The moc
// file is included below because the class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
