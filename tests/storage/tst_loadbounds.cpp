// What one load may make: items that share an id, and the allowances of
// pixels, tiles, map cells, items, animations and placements that a small
// hand-made file must not get past.

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "common/forgedpng.h"
#include "common/projectfactory.h"
#include "model/animatedblocks.h"
#include "model/image.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "storage/projectfile.h"

namespace {

// The text expected when a shared id or a count past an allowance refuses the file. A picture or
// map that fails by itself has its own text in the tests below.
const QString Invalid = QStringLiteral("Invalid project file");

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces);
}

QUuid fixedId(int n)
{
    // The number fills the last group with zeros in front: 7 gives an id ending in 000000000007.
    // Different numbers give different ids, and 0 gives the null id.
    return QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QChar('0')));
}

// A load over hand-made entries that counts how often each entry is read.
struct Load
{
    // Kept after a refused load too, so that a test can look at what was made before the refusal.
    std::unique_ptr<Project> project = std::make_unique<Project>();
    QHash<QString, int> reads;
    bool ok = false;
    QString error;

    Load(const QJsonObject& document, ProjectFile::Entries entries = {})
    {
        // Replaces an entry of the same name, so the document given is the one that is read.
        entries.insert("project.json", ProjectFactory::documentText(document));
        const ProjectFile::EntryReader inner = ProjectFactory::reader(entries);
        ok = ProjectFile::unpack(
            project.get(),
            [this, &inner](const QString& name) {
                // Counted before the entry is looked up, so a request for a name that has no entry
                // counts too.
                ++reads[name];
                return inner(name);
            },
            &error);
    }

    int mostReadsOfOneEntry() const
    {
        // Stays 0 when nothing was read. The result is the highest count of one name, not the sum
        // over the names.
        int most = 0;
        for (const int count : reads)
            most = qMax(most, count);
        return most;
    }
};

// A real indexed PNG whose header then announces another size.
QByteArray pngAnnouncing(int width, int height)
{
    // Uses the overload that takes an image: the bytes stay those of a 16 x 16 picture while the
    // header claims far more.
    return pngAnnouncing(ProjectFactory::indexedImage(16, 16), width, height);
}

// The elements are identical, ids included, so this suits arrays whose elements may repeat and
// cases that are to be refused.
QJsonArray repeated(const QJsonValue& value, int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(value);
    return array;
}

// The object is taken by value, so the caller's stays unchanged. An id it already has is replaced.
QJsonObject withId(QJsonObject object, const QUuid& id)
{
    object.insert("id", idText(id));
    return object;
}

} // namespace

// Two ways of testing are mixed here. Whole loads go through Load and the real constants; the
// other tests call the reader of one item with a LoadBudget set by hand, so that a limit is met
// with two or three elements instead of thousands.
class TestLoadBounds : public QObject
{
    Q_OBJECT

private slots:
    void sharedIdsAreRefused_data();
    void sharedIdsAreRefused();
    void distinctIdsLoad();
    void blocksOfTwoListsMayShareAnId();
    void itemsOfOneLoad();
    void tileSetsAreAnnouncedOnce();
    void openDocumentsUpToTheItems();
    void tilesOfOneLoad();
    void pixelsOfOneLoad_data();
    void pixelsOfOneLoad();
    void scratchImageOverTheAllowance();
    void mapCellsOfOneLoad();
    void animationsOfOneLoad();
    void placementAreas_data();
    void placementAreas();
    void placementsOfOneLoad();
    void placementCellsOfOneLoad();
    void placedSpritesOfOneLoad();
    void bankAtTheBoundSavesAndLoads();
    void projectAtTheTileAndCellBoundsLoads();
    void savingRefusesWhatCannotLoad_data();
    void savingRefusesWhatCannotLoad();
};

void TestLoadBounds::sharedIdsAreRefused_data()
{
    QTest::addColumn<QJsonObject>("document");
    QTest::addColumn<ProjectFile::Entries>("entries");

    // One id serves all the kinds, and the entries that go with it are all present, so no row can
    // be refused because an entry is missing.
    const QUuid id = fixedId(7);
    ProjectFile::Entries entries;
    entries.insert(ProjectFile::tileSetEntryName(id),
                   ProjectFactory::png(ProjectFactory::indexedImage(8, 8)));
    entries.insert(ProjectFile::tileMapEntryName(id), ProjectFactory::cellStream(2, 2));
    entries.insert(ProjectFile::spriteEntryName(id),
                   ProjectFactory::png(ProjectFactory::indexedImage(16, 16)));
    entries.insert(ProjectFile::imageEntryName(id), ProjectFactory::png(ProjectFactory::indexedImage(8, 8)));
    // The row of images without an id needs a picture under the null id.
    entries.insert(ProjectFile::imageEntryName(QUuid()),
                   ProjectFactory::png(ProjectFactory::indexedImage(8, 8)));

    const auto twice = [&](const char* key, const QJsonObject& item) {
        return QJsonObject { { key, QJsonArray { item, item } } };
    };
    const QJsonObject tileSet { { "id", idText(id) }, { "count", 1 } };
    QTest::newRow("palettes") << twice("palettes", withId({}, id)) << entries;
    QTest::newRow("tile sets") << twice("tilesets", tileSet) << entries;
    QTest::newRow("maps") << twice("maps", withId({}, id)) << entries;
    QTest::newRow("sprite banks") << twice("sprites", withId({}, id)) << entries;
    QTest::newRow("images") << twice("images", withId({}, id)) << entries;
    // Two images that both lack an id count as sharing one, and so do block lists, blocks and
    // sprite animations further down.
    QTest::newRow("images without id") << twice("images", QJsonObject { { "name", "I" } }) << entries;
    QTest::newRow("block lists") << twice("mapObjects", withId({}, id)) << entries;
    QTest::newRow("block lists without id")
        << twice("mapObjects", QJsonObject { { "name", "L" } }) << entries;

    const QJsonObject block = withId({ { "width", 1 }, { "height", 1 } }, id);
    // Here the list is fine and the clash is inside it: two blocks with one id. The rows below do
    // the same for blocks without an id and for the animations of a bank.
    QTest::newRow("blocks of one list") << QJsonObject {
        { "mapObjects", QJsonArray { QJsonObject { { "animations", QJsonArray { block, block } } } } }
    } << entries;
    QTest::newRow("blocks without id") << QJsonObject {
        { "mapObjects",
          QJsonArray { QJsonObject { { "animations", QJsonArray { QJsonObject {}, QJsonObject {} } } } } }
    } << entries;
    QTest::newRow("animations of one bank") << QJsonObject {
        { "sprites", QJsonArray { withId({ { "animations", QJsonArray { block, block } } }, id) } }
    } << entries;
    QTest::newRow("animations without id") << QJsonObject {
        { "sprites",
          QJsonArray { withId({ { "animations", QJsonArray { QJsonObject {}, QJsonObject {} } } }, id) } }
    } << entries;
}

// Each repeat of an id would read and decode its entry again and leave the
// earlier item behind, or lose it on the next save: the whole file is refused.
void TestLoadBounds::sharedIdsAreRefused()
{
    QFETCH(QJsonObject, document);
    QFETCH(ProjectFile::Entries, entries);
    const Load load(document, entries);
    QVERIFY(!load.ok);
    QCOMPARE(load.error, Invalid);
    // At most one, not none: the first item may have been read and made before its repeat is met.
    QVERIFY(load.mostReadsOfOneEntry() <= 1);
    // findChildren looks at all objects the project owns, so an item left behind outside the
    // project's lists would be found as well.
    QVERIFY(load.project->findChildren<Image*>().size() <= 1);
    QVERIFY(load.project->findChildren<TileSet*>().size() <= 1);
    QVERIFY(load.project->findChildren<SpriteBank*>().size() <= 1);
}

void TestLoadBounds::distinctIdsLoad()
{
    ProjectFile::Entries entries;
    QJsonObject document;
    QJsonArray tileSets, maps, banks, images, palettes, blockLists;
    for (int i = 1; i <= 2; ++i) {
        // The same two ids are used for all six kinds, so this also shows that an id has to be
        // unique only among items of its own kind.
        const QUuid id = fixedId(i);
        entries.insert(ProjectFile::tileSetEntryName(id),
                       ProjectFactory::png(ProjectFactory::indexedImage(8, 8)));
        entries.insert(ProjectFile::tileMapEntryName(id), ProjectFactory::cellStream(2, 2));
        entries.insert(ProjectFile::spriteEntryName(id),
                       ProjectFactory::png(ProjectFactory::indexedImage(16, 16)));
        entries.insert(ProjectFile::imageEntryName(id),
                       ProjectFactory::png(ProjectFactory::indexedImage(8, 8)));
        palettes.append(withId({}, id));
        tileSets.append(withId({ { "count", 1 } }, id));
        maps.append(withId({}, id));
        // Both banks hold animations 10 and 11, and both block lists hold blocks 20 and 21: these
        // ids may repeat from one owner to the next.
        banks.append(withId(
            { { "animations", QJsonArray { withId({}, fixedId(10)), withId({}, fixedId(11)) } } }, id));
        images.append(withId({}, id));
        blockLists.append(withId(
            { { "animations", QJsonArray { withId({}, fixedId(20)), withId({}, fixedId(21)) } } }, id));
    }
    const Load load(QJsonObject { { "palettes", palettes },
                                  { "tilesets", tileSets },
                                  { "maps", maps },
                                  { "sprites", banks },
                                  { "images", images },
                                  { "mapObjects", blockLists } },
                    entries);
    QVERIFY2(load.ok, qPrintable(load.error));
    const Project* project = load.project.get();
    QCOMPARE(project->palettes().size(), 2);
    QCOMPARE(project->tileSets().size(), 2);
    QCOMPARE(project->maps().size(), 2);
    QCOMPARE(project->spriteBanks().size(), 2);
    QCOMPARE(project->images().size(), 2);
    QCOMPARE(project->blockLists().size(), 2);
    QCOMPARE(project->spriteBank(fixedId(1))->animations().size(), 2);
    QCOMPARE(project->blocks(fixedId(2))->animations().size(), 2);
    // Exactly one: no picture or cell stream is read a second time in a load that succeeds.
    QCOMPARE(load.mostReadsOfOneEntry(), 1);
}

// Blocks are keyed by id within their list only; two lists may hold blocks
// with one id (a copied list does), and a placement of that id draws both,
// in the order of the lists, as it always did.
void TestLoadBounds::blocksOfTwoListsMayShareAnId()
{
    const QUuid mapId = fixedId(1);
    const QUuid blockId = fixedId(30);
    // Makes list n with one block that is n cells wide and shows one tile. The calls give a block
    // of 1 cell with tile 5 and one of 2 cells with tile 9, so the two can be told apart in the
    // drawing.
    const auto list = [&](int n, int tile) {
        const QJsonObject cell { { "index", tile } };
        const QJsonObject frame { { "tileData", QJsonArray { cell, cell } } };
        return withId(
            { { "animations",
                QJsonArray { withId({ { "width", n }, { "height", 1 }, { "frames", QJsonArray { frame } } },
                                    blockId) } } },
            fixedId(n));
    };
    ProjectFile::Entries entries;
    entries.insert(ProjectFile::tileMapEntryName(mapId), ProjectFactory::cellStream(3, 3));
    // Covers columns 0 and 1 of row 1 in the 3 x 3 map.
    const QJsonObject placement {
        { "id", idText(blockId) }, { "x", 0 }, { "y", 1 }, { "width", 2 }, { "height", 1 }
    };
    const Load load(
        QJsonObject {
            { "maps", QJsonArray { withId({ { "animations", QJsonArray { placement } } }, mapId) } },
            { "mapObjects", QJsonArray { list(1, 5), list(2, 9) } } },
        entries);
    QVERIFY2(load.ok, qPrintable(load.error));

    // The same drawing as the walk over every block of every list.
    const QList<QPointer<MapObjects>> lists(load.project->blockLists().cbegin(),
                                            load.project->blockLists().cend());
    const Map::BlocksById table = Map::blocksById(lists);
    // Both blocks stand under the one id; a table that kept a single block per id would give 1.
    QCOMPARE(table.value(blockId).size(), 2);
    Map* map = load.project->map(mapId);
    // A copy, taken before the map is wiped below.
    const TileMap::Rows loaded = map->objectMap()->cells();
    // Blank cells remove what the load drew, so the comparison holds only if placeAnimations draws
    // all of it again.
    map->objectMap()->cells() = TileMap::Rows(3, QList<TileMap::TileData>(3));
    map->placeAnimations();
    QCOMPARE(map->objectMap()->cells(), loaded);
    // Guards against two blank maps that would compare equal. The first index is the row, the
    // second the column.
    QVERIFY(loaded[1][0].visible);
}

void TestLoadBounds::itemsOfOneLoad()
{
    // Every element of the six arrays makes an item: counted before any is made.
    const int half = int(ProjectFile::MaxItemsPerLoad / 2);
    const Load over(QJsonObject { { "palettes", repeated(QJsonObject {}, half) },
                                  { "mapObjects", repeated(QJsonObject {}, half + 1) } });
    QVERIFY(!over.ok);
    QCOMPARE(over.error, Invalid);
    // No object of any kind exists, which shows that the count came first.
    QVERIFY(over.project->findChildren<QObject*>().isEmpty());

    // Exactly the bound still loads. It also shows that palettes written as {} are not refused for
    // lacking ids, unlike images and block lists.
    const Load at(
        QJsonObject { { "palettes", repeated(QJsonObject {}, int(ProjectFile::MaxItemsPerLoad)) } });
    QVERIFY2(at.ok, qPrintable(at.error));
    QCOMPARE(at.project->palettes().size(), ProjectFile::MaxItemsPerLoad);
}

// Many tile sets are stored in constant time each, and the list is
// announced once, with every one of them.
void TestLoadBounds::tileSetsAreAnnouncedOnce()
{
    const int count = 3000;
    QJsonArray tileSets;
    ProjectFile::Entries entries;
    // A count of 0 lets these tile sets load with no picture entry, so project.json is the only
    // entry given.
    for (int i = 0; i < count; ++i)
        tileSets.append(
            QJsonObject { { "id", idText(fixedId(i)) }, { "name", QString::number(i) }, { "count", 0 } });
    entries.insert("project.json", ProjectFactory::documentText(QJsonObject { { "tilesets", tileSets } }));

    Project project;
    // The spies must be connected before the load starts, which is why this test calls unpack
    // itself instead of using Load.
    QSignalSpy lists(&project, &Project::tileSetsChanged);
    QSignalSpy messages(&project, &Project::showMessage);
    QString error;
    QVERIFY2(ProjectFile::unpack(&project, ProjectFactory::reader(entries), &error), qPrintable(error));
    QCOMPARE(lists.size(), 1);
    // The signal's first argument maps each id to its name; a lower count here would mean that the
    // list was announced too early.
    const auto names = lists.at(0).at(0).value<QHash<QUuid, QString>>();
    QCOMPARE(names.size(), count);
    QCOMPARE(names.value(fixedId(1234)), QStringLiteral("1234"));
    // The messages are not merged: there is one for each tile set, in the order of the file.
    QCOMPARE(messages.size(), count);
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("New tile set added: 0"));
}

void TestLoadBounds::openDocumentsUpToTheItems()
{
    const Load load(QJsonObject { { "palettes", repeated(QJsonObject {}, 2) },
                                  { "opendocuments", repeated(QStringLiteral("x"), 100000) } });
    QVERIFY2(load.ok, qPrintable(load.error));
    // Two items were loaded, so two of the 100,000 names are kept. The rest are dropped and the
    // load still succeeds.
    QCOMPARE(load.project->openDocuments(), QStringList({ "x", "x" }));
}

void TestLoadBounds::tilesOfOneLoad()
{
    ProjectFile::Entries entries;
    // 8 x 24 pixels are three tiles of 8 x 8, one above the other, to match the count of 3.
    entries.insert(ProjectFile::tileSetEntryName(fixedId(1)),
                   ProjectFactory::png(ProjectFactory::indexedImage(8, 24)));
    const ProjectFile::EntryReader read = ProjectFactory::reader(entries);
    const QJsonObject tileSet { { "id", idText(fixedId(1)) }, { "count", 3 } };

    Project project;
    QString error;
    ProjectFile::LoadBudget budget;
    // One tile short of what the set asks for.
    budget.tiles = 2;
    QVERIFY(!ProjectFile::tileSetFromJson(&project, tileSet, read, &error, &budget));
    QCOMPARE(error, Invalid);
    // A refused tile set takes nothing from the allowance, not even the two tiles that would have
    // fitted.
    QCOMPARE(budget.tiles, 2);
    QVERIFY(project.findChildren<TileSet*>().isEmpty());

    // An exact fit is allowed and uses the allowance up: 3 less 3 leaves 0.
    budget.tiles = 3;
    QVERIFY2(ProjectFile::tileSetFromJson(&project, tileSet, read, &error, &budget), qPrintable(error));
    QCOMPARE(budget.tiles, 0);
    QCOMPARE(project.tileSet(fixedId(1))->tileCount(), 3);

    // Two tile sets at the bound of one tile set fit into one load.
    QCOMPARE(ProjectFile::MaxTilesPerLoad, 2 * qint64(ProjectFile::MaxTiles));
}

void TestLoadBounds::pixelsOfOneLoad_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    // Empty where the load must succeed; otherwise the exact text of the refusal.
    QTest::addColumn<QString>("error");
    const QString image = QStringLiteral("Failed to load tile image I");
    const QString sheet = QStringLiteral("Project has a missing sprite anim");
    // 8,193 x 8,193 is one row and one column past 64 Mi pixels.
    QTest::newRow("image past the load") << "image" << pngAnnouncing(8193, 8193) << image;
    QTest::newRow("image within") << "image" << ProjectFactory::png(ProjectFactory::indexedImage(8, 8))
                                  << QString();
    // 16 pixels wide and one sprite taller than a bank may be.
    QTest::newRow("sheet past the bank bound")
        << "sheet" << pngAnnouncing(16, 16 * (SpriteBank::MaxSprites + 1)) << sheet;
    QTest::newRow("sheet within") << "sheet" << ProjectFactory::png(ProjectFactory::indexedImage(16, 32))
                                  << QString();
}

// The pixels of images and sprite sheets are taken from the load's allowance
// as their headers announce them, before any is decoded.
void TestLoadBounds::pixelsOfOneLoad()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const QUuid id = fixedId(1);
    ProjectFile::Entries entries;
    entries.insert(kind == "image" ? ProjectFile::imageEntryName(id) : ProjectFile::spriteEntryName(id),
                   bytes);
    const QJsonObject item { { "id", idText(id) }, { "name", "I" } };
    const Load load(QJsonObject { { kind == "image" ? "images" : "sprites", QJsonArray { item } } }, entries);
    QCOMPARE(load.ok, error.isEmpty());
    // The refused rows end here, since their headers do not match their data and the part below
    // needs a picture that decodes.
    if (!load.ok) {
        QCOMPARE(load.error, error);
        return;
    }

    // A second picture gets only what the first left.
    Project project;
    QString message;
    ProjectFile::LoadBudget budget;
    const QImage decoded = QImage::fromData(bytes);
    // One and a half pictures. For the 8 x 8 image that is 96 pixels: the first read takes 64 and
    // leaves 32, too few for the second.
    budget.pixels = qint64(decoded.width()) * decoded.height() * 3 / 2;
    const ProjectFile::EntryReader read = ProjectFactory::reader(entries);
    // Both calls use the same item and the same budget, so what the first one takes is missing for
    // the second.
    const auto readOne = [&] {
        return kind == "image" ? ProjectFile::imageFromJson(&project, item, read, &message, &budget)
                               : ProjectFile::spriteBankFromJson(&project, item, read, &message, &budget);
    };
    QVERIFY(readOne());
    // Empties the lists so that the second read does not meet its own id there, and the allowance
    // is what has to stop it.
    project.images().clear();
    project.spriteBanks().clear();
    QVERIFY(!readOne());
    // The refused read took nothing: the half picture is still there, 32 pixels in the 8 x 8 case.
    QCOMPARE(budget.pixels, qint64(decoded.width()) * decoded.height() / 2);
}

void TestLoadBounds::scratchImageOverTheAllowance()
{
    // The scratch image never stops a load; past the allowance it is not
    // decoded and the default stays.
    ProjectFile::Entries entries;
    entries.insert("scratch.png", pngAnnouncing(8193, 8193));
    const Load load(QJsonObject {}, entries);
    QVERIFY2(load.ok, qPrintable(load.error));
    // Neither the announced 8,193 x 8,193 nor the 16 x 16 of the real data, so nothing of the
    // entry was used.
    QCOMPARE(load.project->scratchImage().size(), QSize(256, 192));
}

void TestLoadBounds::mapCellsOfOneLoad()
{
    ProjectFile::Entries entries;
    entries.insert(ProjectFile::tileMapEntryName(fixedId(1)), ProjectFactory::cellStream(4, 5));
    const ProjectFile::EntryReader read = ProjectFactory::reader(entries);
    const QJsonObject map { { "id", idText(fixedId(1)) }, { "name", "M" } };

    Project project;
    QString error;
    ProjectFile::LoadBudget budget;
    // The stream holds 4 x 5 = 20 cells, so 19 is one too few.
    budget.mapCells = 19;
    QVERIFY(!ProjectFile::mapFromJson(&project, map, read, &error, &budget));
    // Running out of cells is reported as a failure of this map, by name, not with the general
    // text.
    QCOMPARE(error, QStringLiteral("Failed to load tile map anim for map M"));
    QVERIFY(project.findChildren<TileMap*>().isEmpty());

    budget.mapCells = 20;
    QVERIFY2(ProjectFile::mapFromJson(&project, map, read, &error, &budget), qPrintable(error));
    // The second try takes all 20 cells, so an exact fit passes.
    QCOMPARE(budget.mapCells, 0);

    // Ties the two constants together: one load has room for four maps of the largest size.
    QCOMPARE(ProjectFile::MaxMapCellsPerLoad, 4 * qint64(Map::MaxCells));
}

// Blocks and sprite animations are counted before any is made, also those
// written as {}.
void TestLoadBounds::animationsOfOneLoad()
{
    // Different ids, so that the rule about shared ids does not refuse the list before the
    // allowance can.
    QJsonArray three;
    for (int i = 0; i < 3; ++i)
        three.append(withId({}, fixedId(40 + i)));

    Project project;
    ProjectFile::LoadBudget budget;
    // The first list takes 3 and leaves 2, so the second, with 3 more, is refused whole instead of
    // being cut to 2.
    budget.animations = 5;
    QVERIFY(ProjectFile::blocksFromJson(&project, withId({ { "animations", three } }, fixedId(1)), &budget));
    QCOMPARE(budget.animations, 2);
    QVERIFY(!ProjectFile::blocksFromJson(&project, withId({ { "animations", three } }, fixedId(2)), &budget));
    // Only the blocks of the first list exist; none of the second list was made.
    QCOMPARE(project.findChildren<TileAnimation*>().size(), 3);

    ProjectFile::Entries entries;
    entries.insert(ProjectFile::spriteEntryName(fixedId(3)),
                   ProjectFactory::png(ProjectFactory::indexedImage(16, 16)));
    QString error;
    // The bank gets the budget the block lists have already used, so blocks and sprite animations
    // draw on one allowance.
    QVERIFY(!ProjectFile::spriteBankFromJson(&project, withId({ { "animations", three } }, fixedId(3)),
                                             ProjectFactory::reader(entries), &error, &budget));
    QCOMPARE(error, Invalid);
    QVERIFY(project.findChildren<SpriteAnim*>().isEmpty());

    // Through a whole load: one list past the allowance refuses the file.
    const Load load(QJsonObject {
        { "mapObjects",
          QJsonArray { QJsonObject {
              { "animations", repeated(QJsonObject {}, int(ProjectFile::MaxAnimationsPerLoad) + 1) } } } } });
    QVERIFY(!load.ok);
    QCOMPARE(load.error, Invalid);
    QVERIFY(load.project->findChildren<TileAnimation*>().isEmpty());
}

void TestLoadBounds::placementAreas_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("kept");
    QTest::newRow("largest block") << 64 << 64 << true;
    // An area of no cells is kept; only sides that are negative or longer than 64 lead to removal.
    QTest::newRow("empty") << 0 << 3 << true;
    QTest::newRow("wider than any block") << 65 << 1 << false;
    QTest::newRow("taller than any block") << 1 << 65 << false;
    QTest::newRow("huge") << 1 << (1 << 24) << false;
    QTest::newRow("negative") << -2 << 1 << false;
}

// A placement covers one block: an area no block can have is left out, like
// one far off any map.
void TestLoadBounds::placementAreas()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, kept);
    ProjectFile::Entries entries;
    entries.insert(ProjectFile::tileMapEntryName(fixedId(1)), ProjectFactory::cellStream(2, 2));
    // No block in the document has this id, and the rows that are kept show that a placement does
    // not need one.
    const QJsonObject placement { { "id", idText(fixedId(9)) }, { "width", width }, { "height", height } };
    const Load load(
        QJsonObject {
            { "maps", QJsonArray { withId({ { "animations", QJsonArray { placement } } }, fixedId(1)) } } },
        entries);
    // The load succeeds in the refused rows too: a bad area costs the placement, not the file.
    QVERIFY2(load.ok, qPrintable(load.error));
    const AnimatedBlocks* placements = load.project->map(fixedId(1))->animatedBlocks();
    QCOMPARE(placements->animations().size(), kept ? 1 : 0);
}

void TestLoadBounds::placementsOfOneLoad()
{
    ProjectFile::Entries entries;
    entries.insert(ProjectFile::tileMapEntryName(fixedId(1)), ProjectFactory::cellStream(2, 2));
    // These have no id and are all alike. The rule against shared ids is for items, not for
    // placements.
    const QJsonObject placement { { "width", 1 }, { "height", 1 } };
    const QJsonObject map = withId({ { "name", "M" }, { "animations", repeated(placement, 3) } }, fixedId(1));

    Project project;
    QString error;
    ProjectFile::LoadBudget budget;
    budget.placements = 2;
    QVERIFY(!ProjectFile::mapFromJson(&project, map, ProjectFactory::reader(entries), &error, &budget));
    QCOMPARE(error, Invalid);
    // The map whose placements did not fit is not in the project's list, so the second try can use
    // the same id.
    QVERIFY(project.maps().isEmpty());
    // Three placements against an allowance of three: accepted, with 0 left.
    budget.placements = 3;
    QVERIFY2(ProjectFile::mapFromJson(&project, map, ProjectFactory::reader(entries), &error, &budget),
             qPrintable(error));
    QCOMPARE(budget.placements, 0);
}

// The cells that laying in the placements clears and draws are counted
// before any is touched: only what lies on the map.
void TestLoadBounds::placementCellsOfOneLoad()
{
    // 64 x 64 placements over a 64 x 64 map: each clears 4,096 cells.
    const qint64 perPlacement = 64 * 64;
    // The most full placements that fit, rounded down. With a bound of 10,000 cells it would be 2,
    // for 8,192 cells, and a third would make 12,288.
    const int fit = int(ProjectFile::MaxPlacementCellsPerLoad / perPlacement);
    ProjectFile::Entries entries;
    entries.insert(ProjectFile::tileMapEntryName(fixedId(1)), ProjectFactory::cellStream(64, 64));
    const QJsonObject placement { { "id", idText(fixedId(9)) }, { "width", 64 }, { "height", 64 } };
    // Column 100 is past the 64 columns of the map, so no cell of it is touched.
    const QJsonObject offMap {
        { "id", idText(fixedId(9)) }, { "x", 100 }, { "width", 64 }, { "height", 64 }
    };

    // One more than fits. No block has this id, so the cells cleared are enough to pass the bound.
    QJsonArray over = repeated(placement, fit + 1);
    const Load refused(
        QJsonObject { { "maps", QJsonArray { withId({ { "animations", over } }, fixedId(1)) } } }, entries);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.error, Invalid);

    // Off the map they cost nothing to lay in.
    QJsonArray outside = repeated(offMap, fit + 1);
    const Load loaded(
        QJsonObject { { "maps", QJsonArray { withId({ { "animations", outside } }, fixedId(1)) } } },
        entries);
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    // As many placements as were refused above, and all are kept: the cells on the map made the
    // difference, not the number of placements.
    QCOMPARE(loaded.project->map(fixedId(1))->animatedBlocks()->animations().size(), fit + 1);
}

void TestLoadBounds::placedSpritesOfOneLoad()
{
    ProjectFile::Entries entries;
    entries.insert(ProjectFile::tileMapEntryName(fixedId(1)), ProjectFactory::cellStream(2, 2));
    // Empty objects count as placed sprites too, so one past the bound refuses the file and leaves
    // no map behind.
    const QJsonObject map
        = withId({ { "sprites", repeated(QJsonObject {}, int(ProjectFile::MaxPlacedSpritesPerLoad) + 1) } },
                 fixedId(1));
    const Load load(QJsonObject { { "maps", QJsonArray { map } } }, entries);
    QVERIFY(!load.ok);
    QCOMPARE(load.error, Invalid);
    QVERIFY(load.project->maps().isEmpty());
}

// The largest bank the model lets a user make is one that loads again.
void TestLoadBounds::bankAtTheBoundSavesAndLoads()
{
    Project project;
    QPointer<SpriteBank> bank = project.createSpriteBank(Quorvane::EightBit, "Full", QUuid());
    // The sheet is one sprite wide, with all the sprites in a single column.
    const int rows = SpriteBank::SpriteSize * SpriteBank::MaxSprites;
    QImage sheet = ProjectFactory::indexedImage(SpriteBank::SpriteSize, rows);
    bank->setSheet(sheet);
    QCOMPARE(bank->spriteCount(), SpriteBank::MaxSprites);

    bool ok = false;
    // The entries go straight from pack to unpack in memory, so no file is needed.
    const ProjectFile::Entries entries = ProjectFile::pack(&project, true, &ok);
    QVERIFY(ok);
    Project loaded;
    QString error;
    QVERIFY2(ProjectFile::unpack(&loaded, ProjectFactory::reader(entries), &error), qPrintable(error));
    // Found by the id of the first bank, so the id has to come through saving and loading as well.
    const QImage read = loaded.spriteBank(bank->id())->sheet();
    QCOMPARE(read.size(), sheet.size());
    // Samples the rows instead of comparing all of them. With sprites 16 rows high, a step of 4099
    // moves 3 rows on within the sprite each time, so different rows of a sprite are compared.
    for (int y = 0; y < rows; y += 4099)
        QVERIFY(std::memcmp(read.constScanLine(y), sheet.constScanLine(y), SpriteBank::SpriteSize) == 0);
}

// Two tile sets at the bound of one tile set and four maps at the bound of
// one map are what one load may hold: such a project loads.
void TestLoadBounds::projectAtTheTileAndCellBoundsLoads()
{
    ProjectFile::Entries entries;
    QJsonArray tileSets;
    // Encoded once and used for both tile sets, as this is a very tall picture.
    const QByteArray strip = ProjectFactory::png(ProjectFactory::indexedImage(8, 8 * ProjectFile::MaxTiles));
    for (int i = 0; i < 2; ++i) {
        entries.insert(ProjectFile::tileSetEntryName(fixedId(i)), strip);
        tileSets.append(withId({ { "count", ProjectFile::MaxTiles } }, fixedId(i)));
    }
    QJsonArray maps;
    const QByteArray cells = ProjectFactory::cellStream(1024, 1024);
    for (int i = 0; i < 4; ++i) {
        // Ids 10 to 13, one for each of the four maps.
        entries.insert(ProjectFile::tileMapEntryName(fixedId(10 + i)), cells);
        maps.append(withId({}, fixedId(10 + i)));
    }
    // Checked first, so that a changed constant fails here, before a load that would no longer be
    // at its bounds.
    QCOMPARE(2 * qint64(ProjectFile::MaxTiles), ProjectFile::MaxTilesPerLoad);
    QCOMPARE(4 * qint64(1024 * 1024), ProjectFile::MaxMapCellsPerLoad);

    const Load load(QJsonObject { { "tilesets", tileSets }, { "maps", maps } }, entries);
    QVERIFY2(load.ok, qPrintable(load.error));
    QCOMPARE(load.project->tileSet(fixedId(1))->tileCount(), ProjectFile::MaxTiles);
    QCOMPARE(load.project->map(fixedId(13))->tileMap()->width(), 1024);

    // One tile more and the file is refused before the last tile set is made.
    tileSets.append(withId({ { "count", 1 } }, fixedId(2)));
    entries.insert(ProjectFile::tileSetEntryName(fixedId(2)),
                   ProjectFactory::png(ProjectFactory::indexedImage(8, 8)));
    // The maps are left out, so the one tile too many is all that can refuse this file.
    const Load over(QJsonObject { { "tilesets", tileSets } }, entries);
    QVERIFY(!over.ok);
    QCOMPARE(over.error, Invalid);
    // value() gives 0 for a name that was not asked for: the picture of the last tile set was not
    // even read.
    QCOMPARE(over.reads.value(ProjectFile::tileSetEntryName(fixedId(2))), 0);
}

void TestLoadBounds::savingRefusesWhatCannotLoad_data()
{
    // The kind picks the branch that pushes one thing past its bound; the entry is how the name
    // reported for it has to begin.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("entry"); // "sprite/" for any bank's entry
    QTest::newRow("fits") << "fits" << QString();
    QTest::newRow("items") << "items"
                           << "project.json";
    QTest::newRow("tiles of one tile set") << "tiles"
                                           << "tileset/";
    QTest::newRow("sprites of one bank") << "sheet"
                                         << "sprite/";
    QTest::newRow("pixels of all banks") << "pixels"
                                         << "sprite/";
    QTest::newRow("sprite animations") << "animations"
                                       << "project.json";
    QTest::newRow("placed sprites") << "placedSprites"
                                    << "project.json";
    QTest::newRow("scratch image") << "scratch"
                                   << "scratch.png";
}

// Each bound of loading is one that saving keeps too: a project past it is
// not written, so no saved project is one that cannot be opened.
void TestLoadBounds::savingRefusesWhatCannotLoad()
{
    QFETCH(QString, kind);
    QFETCH(QString, entry);
    Project project;
    // Every row starts from one palette, one tile set, one map and one bank, which the first row
    // uses unchanged as the project that fits.
    QPointer<Palette> palette = project.createPalette(CreateAction::DefaultPalette, "P");
    QPointer<TileSet> tiles = project.createTileSet("T", palette->id(), 4);
    QPointer<Map> map = project.createMap("M", tiles->id(), QSize(4, 4));
    QPointer<SpriteBank> bank = project.createSpriteBank(Quorvane::EightBit, "S", palette->id());
    const QImage fullSheet = ProjectFactory::indexedImage(16, 16 * SpriteBank::MaxSprites);
    if (kind == "items") {
        // The 3 stands for the tile set, the map and the bank. With a bound of 10 the loop ends at
        // 8 palettes, which makes 11 items.
        while (project.palettes().size() + 3 <= ProjectFile::MaxItemsPerLoad)
            project.createPalette(CreateAction::BlankPalette, "More");
    } else if (kind == "tiles") {
        project.createTileSet("Big", palette->id(), ProjectFile::MaxTiles + 1);
    } else if (kind == "sheet") {
        bank->setSheet(ProjectFactory::indexedImage(16, 16 * (SpriteBank::MaxSprites + 1)));
    } else if (kind == "pixels") {
        // Rounded down plus one, so the sheets together are past the allowance though each is
        // within the bound of one bank. An allowance of 10 with 4 for each sheet would give 3
        // sheets, or 12.
        const qint64 banks = ProjectFile::MaxPixelsPerLoad / (16 * 16 * SpriteBank::MaxSprites) + 1;
        for (qint64 i = 0; i < banks; ++i)
            project.createSpriteBank(Quorvane::EightBit, "Full", palette->id())->setSheet(fullSheet);
    } else if (kind == "animations") {
        for (qint64 i = 0; i < ProjectFile::MaxAnimationsPerLoad + 1; ++i)
            bank->createAnimation();
    } else if (kind == "placedSprites") {
        // Filled with default sprites, since only their number matters.
        map->sprites().resize(ProjectFile::MaxPlacedSpritesPerLoad + 1);
    } else if (kind == "scratch") {
        project.setScratchImage(QImage(8193, 8193, QImage::Format_Indexed8));
    }

    const QString past = ProjectFile::entryPastLoadBounds(&project);
    // Only the beginning of the name is compared, because the ids are made during the test and are
    // not known in the table.
    if (entry.isEmpty())
        QVERIFY2(past.isEmpty(), qPrintable(past));
    else
        QVERIFY2(past.startsWith(entry), qPrintable(past));
    if (kind == "sheet") {
        // Starts as true, so the check below passes only if pack itself sets it to false.
        bool ok = true;
        QString failed;
        ProjectFile::pack(&project, true, &ok, &failed);
        QVERIFY(!ok);
        // The project has a single bank in this row, so the full entry name can be checked.
        QCOMPARE(failed, ProjectFile::spriteEntryName(bank->id()));
    }
}

// The tests work with QImage but open no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestLoadBounds)
#include "tst_loadbounds.moc"
