/*
 * Exercises a Project through its public calls and checks what it returns, which signals it emits
 * and which objects it owns or deletes. Most tests build their own Project on the stack, create
 * palettes, tile sets, maps, banks or block lists in it, act once and compare the outcome. Results
 * are held in QPointer, so a deletion shows as a null pointer instead of a dangling one. Where
 * signals matter, a SignalLog is attached after the setup and turns them into ordered text lines.
 * The sprite tests use two helpers, one to place sprites on a map and one to read back the numbers
 * they now show.
 */
#include "model/project.h"
#include "model/tile.h"
#include "model/tilemap.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Writes down every signal of the project as one line, in emission order.
class SignalLog : public QObject
{
public:
    // Holds one line per signal, such as "showMessage New palette added: P 2500", so a whole
    // sequence can be compared with one QCOMPARE.
    QStringList lines;

    // Signals emitted before construction are not recorded, so the place where a test creates the
    // log decides what it sees. Each connection has the log as context object and ends with it.
    explicit SignalLog(Project* project)
    {
        connect(project, &Project::showMessage, this, [this](const QString& text, int duration) {
            lines << QStringLiteral("showMessage %1 %2").arg(text).arg(duration);
        });
        connect(project, &Project::error, this, [this](const QString& text) { lines << "error " + text; });
        // The names come out of a QHash, whose order is not fixed, so they are sorted before
        // joining. The sets "T" and "Base" read "Base,T" on every run.
        connect(project, &Project::tileSetsChanged, this, [this](const QHash<QUuid, QString>& list) {
            QStringList names = list.values();
            names.sort();
            lines << "tileSetsChanged " + names.join(',');
        });
        // This slot and those below read the name straight away without a null check, so the
        // project has to emit its created signals with a live object that already has its name.
        connect(project, &Project::imageCreated, this,
                [this](QPointer<Image> i) { lines << "imageCreated " + i->name(); });
        connect(project, &Project::paletteCreated, this,
                [this](QPointer<Palette> p) { lines << "paletteCreated " + p->name(); });
        connect(project, &Project::tilesetCreated, this,
                [this](QPointer<TileSet> t) { lines << "tilesetCreated " + t->name(); });
        connect(project, &Project::blocksCreated, this,
                [this](QPointer<MapObjects> b) { lines << "blocksCreated " + b->name(); });
        connect(project, &Project::mapCreated, this,
                [this](QPointer<Map> m) { lines << "mapCreated " + m->name(); });
        connect(project, &Project::spritesCreated, this,
                [this](QPointer<SpriteBank> s) { lines << "spritesCreated " + s->name(); });
    }
};

// Picks the call that a row of creationSignals makes; the switch there needs a case for each
// value.
enum Operation {
    NewPalette,
    NewTileSetWithoutPalette,
    NewTileSetOnPalette,
    NewBlockList,
    NewMap,
    NewSpriteBank,
    NewImage,
    ClonePalette,
    CloneTileSet,
    CloneMap
};

// A sprite placed on the map as the map editor places it: a single sprite by
// its bank's key for the number (Map::singleSprite), an animation by number.
Map::PlacedSprite placed(const Map* map, const QUuid& bank, int sprite, const QUuid& animation = QUuid())
{
    // A map made by the project has it as parent, which is how the bank is found from its id. With
    // any other parent the cast gives null and singleSprite is called with a null bank.
    const auto* project = qobject_cast<const Project*>(map->parent());
    // A null animation id is what marks a single sprite; the number is then resolved through the
    // bank.
    if (animation.isNull())
        return Map::singleSprite(project ? project->spriteBank(bank).data() : nullptr, bank, sprite);
    // An animation is filled in by hand and its spriteKey is not set here, so the number in sprite
    // is what identifies it. That is why animations keep their number when the bank's sprites are
    // moved or deleted.
    Map::PlacedSprite p;
    p.bank = bank;
    p.animation = animation;
    p.sprite = sprite;
    return p;
}

// The numbers the map's placed sprites show, -1 for one hidden.
QList<int> spriteNumbers(const Map* map)
{
    // The result follows the order in which the sprites were placed, so expected lists can be
    // written position by position.
    QList<int> numbers;
    for (const Map::PlacedSprite& p : map->sprites())
        numbers << map->spriteNumber(p);
    return numbers;
}

} // namespace

// Lets the enum be stored in a QVariant, which is how Qt Test keeps the column that QFETCH reads.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Operation)

class TestProject : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test. A slot ending in _data is not a test itself but
    // fills the rows for the slot of the same name, so the two must be renamed together.
    void newProject();
    void insertedTileSetsAreAnnouncedOnce();
    void creationSignals_data();
    void creationSignals();
    void createPaletteFills_data();
    void createPaletteFills();
    void createTileSetEdges();
    void createdItemsBelongToTheProject();
    void deletePaletteRefusals_data();
    void deletePaletteRefusals();
    void deleteTileSetAndBlocks();
    void deleteMapTakesItsLayers();
    void deleteSpriteBankLeavesPlacedSprites();
    void placedSpritesFollowAMove_data();
    void placedSpritesFollowAMove();
    void placedSpritesOfADeletedSpriteHide();
    void cloneMap();
    void cloneTileSet();
    void clonePalette();
    void clonesOfUnknownIds();
    void paletteNames();
    void destructorDeletesEverything();
};

// Pins the state of a project before anything is added: name, sizes, an all-zero scratch image, no
// scratch palette and empty collections.
void TestProject::newProject()
{
    Project project;
    QCOMPARE(project.name(), QStringLiteral("untitled"));
    QVERIFY(!project.id().isNull());
    QCOMPARE(project.screenSize(), QSize(320, 256));
    // QRect built from two points includes both corners, so (0, 0) to (319, 255) covers the full
    // 320 by 256 screen.
    QCOMPARE(project.playArea(), QRect(QPoint(0, 0), QPoint(319, 255)));
    QCOMPARE(project.scratchImage().size(), QSize(256, 192));
    QCOMPARE(project.scratchImage().format(), QImage::Format_Indexed8);
    // Reads the raw bytes, one per pixel in this indexed format, so the check is on the stored
    // indexes and not on colours from a colour table.
    for (int y = 0; y < 192; ++y)
        for (int x = 0; x < 256; ++x)
            QCOMPARE(project.scratchImage().constScanLine(y)[x], uchar(0));
    QVERIFY(project.scratchPaletteId().isNull());
    QVERIFY(project.scratchPalette().isNull());
    QVERIFY(project.paletteNames().isEmpty());
    QVERIFY(project.palettes().isEmpty() && project.tileSets().isEmpty() && project.maps().isEmpty());
    QVERIFY(project.palette(QUuid::createUuid()).isNull());
    QVERIFY(!project.palettes().contains(QUuid())); // a lookup adds nothing
}

// Each row lists the complete expected log for one operation, in emission order. The names Base,
// Pal and Level come from the setup in creationSignals.
void TestProject::creationSignals_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("palette") << NewPalette
                             << QStringList { "showMessage New palette added: P 2500", "paletteCreated P" };
    // A null palette id makes createTileSet create a palette with the tile set's name first, so
    // the palette lines precede those of the tile set. The changed list is announced before the
    // message and already contains T.
    QTest::newRow("tile set, new palette")
        << NewTileSetWithoutPalette
        << QStringList { "showMessage New palette added: T 2500", "paletteCreated T",
                         "tileSetsChanged Base,T", "showMessage New tile set added: T 2500",
                         "tilesetCreated T" };
    QTest::newRow("tile set on a palette")
        << NewTileSetOnPalette
        << QStringList { "tileSetsChanged Base,T", "showMessage New tile set added: T 2500",
                         "tilesetCreated T" };
    QTest::newRow("block list") << NewBlockList
                                << QStringList { "showMessage New block set added: B 2500",
                                                 "blocksCreated B" };
    QTest::newRow("map") << NewMap << QStringList { "mapCreated M" };
    QTest::newRow("sprite bank") << NewSpriteBank << QStringList { "spritesCreated S" };
    QTest::newRow("image") << NewImage << QStringList { "imageCreated I" };
    QTest::newRow("palette clone") << ClonePalette
                                   << QStringList { "showMessage New palette added: Pal (copy) 2500",
                                                    "paletteCreated Pal (copy)" };
    // A clone goes through the same sequence as a new tile set, with " (copy)" added to the
    // source's name. The palette is shared, so no palette line appears.
    QTest::newRow("tile set clone") << CloneTileSet
                                    << QStringList { "tileSetsChanged Base,Base (copy)",
                                                     "showMessage New tile set added: Base (copy) 2500",
                                                     "tilesetCreated Base (copy)" };
    QTest::newRow("map clone") << CloneMap << QStringList { "mapCreated Level (copy)" };
}

void TestProject::creationSignals()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, lines);

    Project project;
    const QPointer<Palette> palette = project.createPalette(CreateAction::DefaultPalette, "Pal");
    const QPointer<TileSet> base = project.createTileSet("Base", palette->id());
    const QPointer<Map> level = project.createMap("Level", base->id(), QSize(4, 4));
    // Attached only now, so the signals of the three setup calls above stay out of the comparison.
    SignalLog log(&project);

    switch (operation) {
    case NewPalette:
        QVERIFY(project.createPalette(CreateAction::BlankPalette, "P"));
        break;
    case NewTileSetWithoutPalette: {
        const QPointer<TileSet> tiles = project.createTileSet("T", QUuid());
        QVERIFY(tiles->palette());
        QCOMPARE(tiles->palette()->name(), QStringLiteral("T"));
        // No tile count was passed, so this also fixes the default at 512.
        QCOMPARE(tiles->tileCount(), 512);
        QCOMPARE(tiles->paletteId(), tiles->palette()->id());
        break;
    }
    case NewTileSetOnPalette:
        QCOMPARE(project.createTileSet("T", palette->id())->palette(), palette);
        break;
    case NewBlockList:
        QCOMPARE(project.createBlockList("B", base->id())->tileSet(), base);
        break;
    case NewMap:
        QVERIFY(project.createMap("M", base->id(), QSize(3, 2)));
        break;
    case NewSpriteBank:
        QCOMPARE(project.createSpriteBank(Quorvane::FourBit, "S", palette->id())->palette(), palette);
        break;
    case NewImage:
        QCOMPARE(project.createImage(Quorvane::Layer2_256x192, "I", palette->id())->palette(), palette);
        break;
    case ClonePalette:
        QVERIFY(project.clonePalette(palette->id()));
        break;
    case CloneTileSet:
        QVERIFY(project.cloneTileSet(base->id()));
        break;
    case CloneMap:
        QVERIFY(project.cloneMap(level->id()));
        break;
    }
    // Comparing the whole list fails on a missing, an additional or a reordered signal alike.
    QCOMPARE(log.lines, lines);
}

void TestProject::createPaletteFills_data()
{
    // Kept as int so that the last row can pass 9; the test converts it to CreateAction when it
    // makes the call.
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("source"); // 0 the first palette, 1 an unknown id, 2 no palette in the project
    QTest::addColumn<ushort>("entry5");
    QTest::addColumn<ushort>("entry255");

    // The first palette has 0xE081 at 5 and 0x1234 at 255; the palette added
    // last has 0x0080 at 5 and 0 at 255.
    QTest::newRow("copy named source")
        << int(CreateAction::CopyPalette) << 0 << ushort(0xE081) << ushort(0x1234);
    // When the source id matches no palette, the copy is taken from the palette added last, hence
    // 0x0080 at 5 and 0 at 255 instead of the first palette's values.
    QTest::newRow("copy unknown source")
        << int(CreateAction::CopyPalette) << 1 << ushort(0x0080) << ushort(0);
    QTest::newRow("copy without palettes") << int(CreateAction::CopyPalette) << 2 << ushort(0) << ushort(0);
    // In both checked entries the high byte is the index and the low byte is 01: index 5 gives
    // 0x0501 and index 255 gives 0xFF01.
    QTest::newRow("default") << int(CreateAction::DefaultPalette) << 0 << ushort(0x0501) << ushort(0xFF01);
    QTest::newRow("blank") << int(CreateAction::BlankPalette) << 0 << ushort(0) << ushort(0);
    QTest::newRow("no action") << int(CreateAction::NoAction) << 0 << ushort(0) << ushort(0);
    QTest::newRow("unknown action") << 9 << 0 << ushort(0) << ushort(0);
}

void TestProject::createPaletteFills()
{
    QFETCH(int, action);
    QFETCH(int, source);
    QFETCH(ushort, entry5);
    QFETCH(ushort, entry255);

    Project project;
    // Starts as an id that no palette has. Only source 0 replaces it, so rows with source 1 and 2
    // both pass an unknown id and differ in whether there is a palette to fall back on.
    QUuid sourceId = QUuid::createUuid();
    if (source != 2) {
        const QPointer<Palette> first = project.createPalette(CreateAction::BlankPalette, "first");
        first->setEntry(5, 0xE081);
        first->setEntry(255, 0x1234);
        // Set to something other than -1 so that the check below proves a copy takes the entries
        // but not the transparency index.
        first->setTransparencyIndex(4);
        const QPointer<Palette> last = project.createPalette(CreateAction::BlankPalette, "last");
        last->setEntry(5, 0x0080);
        if (source == 0)
            sourceId = first->id();
    }
    const QPointer<Palette> made = project.createPalette(CreateAction(action), "new", sourceId);
    QCOMPARE(made->name(), QStringLiteral("new"));
    QCOMPARE(made->entry(5), entry5);
    QCOMPARE(made->entry(255), entry255);
    QCOMPARE(made->transparencyIndex(), -1);
    QCOMPARE(made->parent(), &project);
    QCOMPARE(project.palette(made->id()), made);
}

void TestProject::createTileSetEdges()
{
    Project project;
    // Zero is a valid tile count and gives an empty tile set; the null palette id still makes a
    // palette for it.
    const QPointer<TileSet> empty = project.createTileSet("E", QUuid(), 0);
    QCOMPARE(empty->tileCount(), 0);
    // Counted after the first tile set, whose own palette is therefore included. The comparison
    // below then tells whether the second call added one.
    const int palettes = int(project.palettes().size());
    // An unknown id is not treated like a null one: the tile set is left without a palette and
    // none is created for it.
    const QPointer<TileSet> orphan = project.createTileSet("O", QUuid::createUuid(), 12, true);
    QCOMPARE(orphan->tileCount(), 12);
    QVERIFY(orphan->palette().isNull());
    QVERIFY(orphan->hiRes());
    QCOMPARE(int(project.palettes().size()), palettes);

    // A map on an unknown tile set has none, and its layers have the size asked.
    const QPointer<Map> map = project.createMap("M", QUuid::createUuid(), QSize(5, 3));
    QVERIFY(!map->tileSet());
    QCOMPARE(map->tileMap()->size(), QSize(5, 3));
    QCOMPARE(map->objectMap()->size(), QSize(5, 3));
    // A new map shows its tile layer and hides its object layer.
    QVERIFY(map->tileMap()->visible);
    QVERIFY(!map->objectMap()->visible);
    // Both layers are children of the project and not of the map, so Qt's parent ownership does
    // not remove them along with the map; deleteMapTakesItsLayers checks that deleteMap does.
    QCOMPARE(map->tileMap()->parent(), &project);
    QCOMPARE(map->objectMap()->parent(), &project);
}

// Sprite banks, images and block lists accept an unknown or null id for what they refer to and
// simply have no palette or tile set. They can be found by their id and have the project as
// parent.
void TestProject::createdItemsBelongToTheProject()
{
    Project project;
    const QPointer<Palette> palette = project.createPalette(CreateAction::DefaultPalette, "P");
    const QPointer<SpriteBank> bank = project.createSpriteBank(Quorvane::EightBit, "S", QUuid::createUuid());
    QVERIFY(bank->palette().isNull());
    QCOMPARE(bank->name(), QStringLiteral("S"));
    QCOMPARE(bank->depth(), Quorvane::EightBit);
    QCOMPARE(project.spriteBank(bank->id()), bank);
    const QPointer<Image> image = project.createImage(Quorvane::Layer2_320x256, "I", QUuid());
    QVERIFY(image->palette().isNull());
    QCOMPARE(image->image().size(), QSize(320, 256));
    QCOMPARE(project.image(image->id()), image);
    const QPointer<MapObjects> blocks = project.createBlockList("B", QUuid());
    QVERIFY(blocks->tileSet().isNull());
    QCOMPARE(project.blocks(blocks->id()), blocks);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QObject* item :
         { (QObject*)palette.data(), (QObject*)bank.data(), (QObject*)image.data(), (QObject*)blocks.data() })
        QCOMPARE(item->parent(), &project);
}

void TestProject::deletePaletteRefusals_data()
{
    // Names what refers to the palette when it is deleted; the texts must match the comparisons in
    // deletePaletteRefusals.
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("tile set") << "tileset" << false;
    QTest::newRow("sprite bank") << "sprites" << false;
    QTest::newRow("image") << "image" << false;
    QTest::newRow("scratch") << "scratch" << false;
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("image of another palette") << "other image" << true;
}

void TestProject::deletePaletteRefusals()
{
    QFETCH(QString, user);
    QFETCH(bool, deleted);

    Project project;
    const QPointer<Palette> palette = project.createPalette(CreateAction::DefaultPalette, "P");
    const QPointer<Palette> other = project.createPalette(CreateAction::DefaultPalette, "Q");
    if (user == "tileset")
        project.createTileSet("T", palette->id());
    else if (user == "sprites")
        project.createSpriteBank(Quorvane::FourBit, "S", palette->id());
    else if (user == "image")
        project.createImage(Quorvane::LoRes_128x96, "I", palette->id());
    else if (user == "other image")
        project.createImage(Quorvane::LoRes_128x96, "I", other->id());
    else if (user == "scratch")
        project.setScratchPaletteId(palette->id());

    // Deletion is refused while a tile set, sprite bank, image or the scratch palette id refers to
    // the palette. An image on the other palette does not hold this one.
    QCOMPARE(project.deletePalette(palette->id()), deleted);
    QCOMPARE(palette.isNull(), deleted);
    // After a successful delete the pointer is null and its id cannot be read, so the null id is
    // looked up instead.
    QCOMPARE(project.palettes().contains(palette.isNull() ? QUuid() : palette->id()), !deleted);
    QVERIFY(other);
    // An id the project does not know counts as deleted, so false here stands for a palette still
    // in use.
    QVERIFY(project.deletePalette(QUuid::createUuid()));
}

// A map holds its tile set and also the block lists on that tile set. A block list alone does not
// hold its tile set.
void TestProject::deleteTileSetAndBlocks()
{
    Project project;
    const QPointer<TileSet> used = project.createTileSet("U", QUuid());
    const QPointer<TileSet> listsOnly = project.createTileSet("L", QUuid());
    const QPointer<MapObjects> onUsed = project.createBlockList("A", used->id());
    const QPointer<MapObjects> onListsOnly = project.createBlockList("B", listsOnly->id());
    const QPointer<Map> map = project.createMap("M", used->id(), QSize(2, 2));

    QVERIFY(!project.deleteTileSet(used->id()));
    QVERIFY(used);
    QVERIFY(!project.deleteBlocks(onUsed->id()));
    QVERIFY(onUsed);

    QVERIFY(project.deleteTileSet(listsOnly->id()));
    QVERIFY(listsOnly.isNull());
    // The block list outlives the deleted tile set and its reference becomes null, so users of a
    // block list must expect no tile set.
    QVERIFY(onListsOnly->tileSet().isNull());
    QVERIFY(project.deleteBlocks(onListsOnly->id()));
    QVERIFY(onListsOnly.isNull());
    QVERIFY(!project.blockLists().contains(onListsOnly.isNull() ? QUuid() : onListsOnly->id()));

    // Once the map is gone both can go.
    QVERIFY(project.deleteMap(map->id()));
    QVERIFY(project.deleteBlocks(onUsed->id()));
    // The tile set still has an entry for the deleted block list, but the pointer in it is null.
    // Code that walks blockLists() has to check each pointer.
    QVERIFY(used->blockLists().values().first().isNull());
    QVERIFY(project.deleteTileSet(used->id()));
    QVERIFY(used.isNull());
    QVERIFY(project.deleteTileSet(QUuid::createUuid()));
}

void TestProject::deleteMapTakesItsLayers()
{
    Project project;
    const QPointer<TileSet> tiles = project.createTileSet("T", QUuid(), 4);
    const QPointer<Map> map = project.createMap("M", tiles->id(), QSize(3, 3));
    // The layers are fetched beforehand because they can no longer be reached through the map once
    // it is deleted.
    const QPointer<TileMap> tileLayer = map->tileMap();
    const QPointer<TileMap> objectLayer = map->objectMap();
    // Copied now, since the id is needed for the lookups after the map is gone.
    const QUuid id = map->id();

    QVERIFY(project.deleteMap(id));
    QVERIFY(map.isNull());
    QVERIFY(tileLayer.isNull());
    QVERIFY(objectLayer.isNull());
    QVERIFY(project.map(id).isNull());
    QVERIFY(!project.maps().contains(id));
    tiles->moveTile(0, 3); // nothing is left listening
    // Deleting the same id twice succeeds the second time too, as with other unknown ids.
    QVERIFY(project.deleteMap(id));
}

void TestProject::deleteSpriteBankLeavesPlacedSprites()
{
    Project project;
    const QPointer<SpriteBank> bank = project.createSpriteBank(Quorvane::FourBit, "S", QUuid());
    const QPointer<Map> map = project.createMap("M", QUuid(), QSize(2, 2));
    // The sprite tests count on a new bank already having sprite 0, so one addSprite makes number
    // 1 valid.
    bank->addSprite();
    map->sprites() << placed(map, bank->id(), 1);
    // A key other than 0 shows that the sprite was really placed by key, which is the case this
    // test is about.
    QVERIFY(map->sprites().at(0).spriteKey != 0);
    QVERIFY(project.deleteSpriteBank(bank->id()));
    QVERIFY(bank.isNull());
    QCOMPARE(map->sprites().size(), 1);
    // It keeps the number it showed, as the project file holds it.
    QCOMPARE(spriteNumbers(map), QList<int>({ 1 }));
}

void TestProject::placedSpritesFollowAMove_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // For a move from 2 to 5, sprite 2 becomes 5 and sprites 3, 4 and 5 step down to 2, 3 and 4.
    // Placed sprites 0, 2, 3, 4, 5, 6 therefore read 0, 5, 2, 3, 4, 6.
    QTest::addColumn<QList<int>>("numbers"); // of placed sprites 0, 2, 3, 4, 5, 6

    QTest::newRow("2 to 5") << 2 << 5 << QList<int> { 0, 5, 2, 3, 4, 6 };
    QTest::newRow("5 to 2") << 5 << 2 << QList<int> { 0, 3, 4, 5, 2, 6 };
    QTest::newRow("same") << 3 << 3 << QList<int> { 0, 2, 3, 4, 5, 6 };
    QTest::newRow("neighbours") << 4 << 3 << QList<int> { 0, 2, 4, 3, 5, 6 };
}

void TestProject::placedSpritesFollowAMove()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, numbers);

    Project project;
    const QPointer<SpriteBank> bank = project.createSpriteBank(Quorvane::FourBit, "S", QUuid());
    const QPointer<SpriteBank> other = project.createSpriteBank(Quorvane::FourBit, "O", QUuid());
    // Six more sprites give numbers 0 to 6, so the highest one placed below exists.
    for (int i = 0; i < 6; ++i)
        bank->addSprite();
    const QPointer<Map> first = project.createMap("A", QUuid(), QSize(2, 2));
    const QPointer<Map> second = project.createMap("B", QUuid(), QSize(2, 2));
    const QList<int> start { 0, 2, 3, 4, 5, 6 };
    for (int n : start)
        first->sprites() << placed(first, bank->id(), n);
    // One sprite that has to follow the move and three that must not: an animation, a sprite of
    // another bank with the same number, and the number -1.
    second->sprites() << placed(second, bank->id(), from)
                      << placed(second, bank->id(), from, QUuid::createUuid())
                      << placed(second, other->id(), from) << placed(second, bank->id(), -1);
    const QList<Map::PlacedSprite> firstBefore = first->sprites();
    const QList<Map::PlacedSprite> secondBefore = second->sprites();

    // The placed sprites name their sprites by key: the move writes no map,
    // and each shows the sprite it showed, numbered as it is now.
    emit bank->spriteMoved(from, to);
    // The copies taken before the move must still match: what changes is the number looked up for
    // a key, not the data stored in the map.
    QVERIFY(Map::sameSprites(first->sprites(), firstBefore));
    QVERIFY(Map::sameSprites(second->sprites(), secondBefore));
    QCOMPARE(spriteNumbers(first), numbers);
    // Only the single sprite of the moved bank goes to the new number; the other three read as
    // they were placed.
    QCOMPARE(spriteNumbers(second), QList<int>({ to, from, from, -1 }));
}

void TestProject::placedSpritesOfADeletedSpriteHide()
{
    Project project;
    const QPointer<SpriteBank> bank = project.createSpriteBank(Quorvane::FourBit, "S", QUuid());
    const QPointer<SpriteBank> other = project.createSpriteBank(Quorvane::FourBit, "O", QUuid());
    for (int i = 0; i < 5; ++i)
        bank->addSprite();
    // Each sprite gets its own fill value, 1 for sprite 0 up to 6 for sprite 5, so the pixels kept
    // for sprite 3 cannot be mistaken for another's.
    for (int i = 0; i < 6; ++i) {
        QImage pixels(16, 16, QImage::Format_Indexed8);
        pixels.fill(uint(i + 1));
        bank->setImage(i, pixels);
    }
    const QPointer<Map> first = project.createMap("A", QUuid(), QSize(2, 2));
    const QPointer<Map> second = project.createMap("B", QUuid(), QSize(2, 2));
    const QUuid animation = QUuid::createUuid();
    // Sprite 3 is placed twice to show that every placement of a deleted sprite is hidden and
    // later comes back.
    for (int n : { 0, 1, 2, 3, 4, 5, 3 })
        first->sprites() << placed(first, bank->id(), n);
    second->sprites() << placed(second, bank->id(), 3, animation) << placed(second, other->id(), 3)
                      << placed(second, bank->id(), 3) << placed(second, bank->id(), 5, animation);
    const QList<Map::PlacedSprite> firstBefore = first->sprites();
    const QList<Map::PlacedSprite> secondBefore = second->sprites();
    // The numbering and the sheet have to be taken before the delete: they give the key of the
    // deleted sprite and are what restoreSprites is called with at the end.
    const Numbering order = bank->numbering();
    const QImage sheet = bank->sheet();

    // The delete writes no map: the placed sprites of the deleted sprite are
    // hidden, the others show their sprites under their new numbers.
    bank->deleteSprite(3);
    QVERIFY(Map::sameSprites(first->sprites(), firstBefore));
    QVERIFY(Map::sameSprites(second->sprites(), secondBefore));
    // Sprites 0 to 2 keep their numbers, both placements of 3 read -1, and 4 and 5 close the gap
    // as 3 and 4.
    QCOMPARE(spriteNumbers(first), QList<int>({ 0, 1, 2, -1, 3, 4, -1 }));
    QVERIFY(first->isHidden(first->sprites().at(3)));
    QVERIFY(!first->isHidden(first->sprites().at(4)));
    // The bank still knows the key of the deleted sprite and reports it as hidden, which is what
    // allows it to return under the same key.
    QVERIFY(bank->isHidden(order.keys().at(3)));
    // Kept with its pixels (compared as bytes: the bank has no palette).
    const QImage hidden = bank->hiddenSprite(order.keys().at(3));
    QCOMPARE(hidden.size(), QSize(16, 16));
    // Sprites lie below one another in the sheet, 16 rows each, so sprite 3 starts at row 48. One
    // byte per pixel makes a row 16 bytes long.
    for (int y = 0; y < 16; ++y)
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(hidden.constScanLine(y)), 16),
                 QByteArray(reinterpret_cast<const char*>(sheet.constScanLine(3 * 16 + y)), 16));
    // Placed animations and sprites of other banks keep their numbers.
    QCOMPARE(spriteNumbers(second), QList<int>({ 3, 3, -1, 5 }));

    // An index the bank does not have deletes nothing.
    bank->deleteSprite(-1);
    // With -1 nothing is renumbered, so the list is the same as after the first delete.
    QCOMPARE(spriteNumbers(first), QList<int>({ 0, 1, 2, -1, 3, 4, -1 }));

    // The sprite back with its key, as an undo brings it: every placed sprite
    // of it shows it again.
    bank->restoreSprites(sheet, order.keys());
    QVERIFY(!bank->isHidden(order.keys().at(3)));
    // Sprites 4 and 5 get their old numbers back and both placements of 3 show again, without the
    // map having been changed.
    QCOMPARE(spriteNumbers(first), QList<int>({ 0, 1, 2, 3, 4, 5, 3 }));
    QCOMPARE(spriteNumbers(second), QList<int>({ 3, 3, 3, 5 }));
}

// A map clone takes the size, the tile set and the cells of the tile layer. Blocks, animations,
// placed sprites and view settings start as on a new map.
void TestProject::cloneMap()
{
    Project project;
    const QPointer<TileSet> tiles = project.createTileSet("T", QUuid(), 64);
    const QPointer<Map> source = project.createMap("Level", tiles->id(), QSize(40, 30));
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            TileMap::TileData data;
            // Cells hold tile keys and not numbers. The formulas vary every field across the map:
            // cell (5, 2) gets tile 17, palette offset 5, mirror 1 and is visible, while every
            // third row is hidden.
            data.key = tiles->keyFor((x * 3 + y) % 64);
            data.paletteOffset = x % 16;
            data.mirror = (x + y) % 2;
            data.visible = y % 3 != 0;
            source->tileMap()->setCell(QPoint(x, y), data);
        }
    }
    // From here to the visible flag the source gets everything a clone must not take over; without
    // these values the checks for defaults below would prove nothing.
    source->objectMap()->setCell(
        QPoint(1, 1), source->objectMap()->withTile(TileMap::TileData { false, false, false, 0, true }, 5));
    source->addAnimation(AnimationProperties::State { QUuid::createUuid(), QRect(1, 1, 1, 1), 0, 0, 0 });
    source->sprites() << placed(source, QUuid::createUuid(), 1);
    source->gridVisible = true;
    source->tileTransparencyIndex = 4;
    source->objectMap()->visible = true;

    // The clone is announced while its cells are still those of a new map.
    TileMap blank(40, 30);
    // The comparison map needs the same tile set and size, so that its tiles equal those of a
    // newly created layer.
    blank.setTileSet(tiles);
    bool announcedBlank = false;
    // The slot runs directly inside cloneMap, so the flag is final when that call returns.
    // Listeners of mapCreated that read the cells see an empty map and not the copied one.
    connect(&project, &Project::mapCreated, this, [&](QPointer<Map> made) {
        announcedBlank = made->tileMap()->tiles() == blank.tiles();
    });
    const QPointer<Map> clone = project.cloneMap(source->id());
    QVERIFY(clone);
    QVERIFY(announcedBlank);
    QVERIFY(clone->id() != source->id());
    QCOMPARE(clone->name(), QStringLiteral("Level (copy)"));
    // The tile set is shared between source and clone, not duplicated.
    QCOMPARE(clone->tileSet(), tiles.data());
    QCOMPARE(clone->tileMap()->size(), QSize(40, 30));
    QCOMPARE(clone->tileMap()->tiles(), source->tileMap()->tiles());
    QCOMPARE(clone->objectMap()->tiles(), blank.tiles());
    QVERIFY(clone->animatedBlocks()->animations().isEmpty());
    QVERIFY(clone->sprites().isEmpty());
    QVERIFY(!clone->gridVisible);
    QCOMPARE(clone->tileTransparencyIndex, -1);
    QVERIFY(!clone->objectMap()->visible);
    QCOMPARE(project.map(clone->id()), clone);

    // The clone follows its tile set on its own.
    tiles->moveTile(0, 1);
    // If only the source's layer followed the move, the cells using tiles 0 and 1 could now differ
    // between the two.
    QCOMPARE(clone->tileMap()->tiles(), source->tileMap()->tiles());
}

void TestProject::cloneTileSet()
{
    Project project;
    const QPointer<Palette> palette = project.createPalette(CreateAction::DefaultPalette, "P");
    const QPointer<TileSet> source = project.createTileSet("Tiles", palette->id(), 20, true);
    for (int i = 0; i < 20; ++i) {
        Tile* tile = source->tile(i);
        // The pixel's position and value both depend on the tile number: tile 19 has value 20 at
        // (3, 2). A tile copied to the wrong place would fail the comparison.
        tile->image()->setPixel(i % 8, i / 8, uint(i + 1));
        tile->setPaletteOffset(i % 16);
        tile->setAttributes(i * 5 % 256);
        tile->setValue(200 - i);
    }
    const QPointer<TileSet> clone = project.cloneTileSet(source->id());
    QVERIFY(clone);
    QCOMPARE(clone->name(), QStringLiteral("Tiles (copy)"));
    QCOMPARE(clone->tileCount(), 20);
    // The source was created with hiRes set, and the clone does not take it over.
    QVERIFY(!clone->hiRes());
    QCOMPARE(clone->palette(), palette);
    for (int i = 0; i < 20; ++i) {
        const Tile* a = source->tile(i);
        const Tile* b = clone->tile(i);
        QVERIFY(a != b);
        QCOMPARE(*b->image(), *a->image());
        // Equal content in separate buffers: the pixels are really copied, so drawing in one tile
        // set leaves the other alone.
        QVERIFY(b->image()->constBits() != a->image()->constBits());
        QCOMPARE(b->paletteOffset(), a->paletteOffset());
        QCOMPARE(b->attributes(), a->attributes());
        QCOMPARE(b->value(), a->value());
        QCOMPARE(b->parent(), clone.data());
    }
    // A source without palette gets a black palette named like the clone.
    const QPointer<TileSet> bare = project.createTileSet("Bare", QUuid::createUuid(), 3);
    const QPointer<TileSet> bareClone = project.cloneTileSet(bare->id());
    QCOMPARE(bareClone->tileCount(), 3);
    QCOMPARE(bareClone->palette()->name(), QStringLiteral("Bare (copy)"));
}

void TestProject::clonePalette()
{
    Project project;
    const QPointer<Palette> source = project.createPalette(CreateAction::DefaultPalette, "P");
    // Changes one entry away from the default fill, so the equality below can only come from
    // copying the source.
    source->setEntry(7, 0x1281);
    source->setTransparencyIndex(7);
    QSignalSpy created(&project, &Project::paletteCreated);
    const QPointer<Palette> clone = project.clonePalette(source->id());
    QCOMPARE(created.size(), 1);
    QCOMPARE(clone->name(), QStringLiteral("P (copy)"));
    QVERIFY(clone->entries() == source->entries());
    QCOMPARE(clone->transparencyIndex(), -1);
}

void TestProject::clonesOfUnknownIds()
{
    Project project;
    SignalLog log(&project);
    QVERIFY(project.cloneMap(QUuid::createUuid()).isNull());
    QVERIFY(project.clonePalette(QUuid::createUuid()).isNull());
    // The null id is treated like any unknown one: a null pointer comes back.
    QVERIFY(project.cloneTileSet(QUuid()).isNull());
    QVERIFY(log.lines.isEmpty());
    // Everything a project creates becomes its child, so an empty child list shows that a failed
    // clone leaves nothing half made behind.
    QVERIFY(project.children().isEmpty());
}

// Palette names need not be unique, and a name used twice is listed twice. The list is sorted so
// that the test does not depend on its order.
void TestProject::paletteNames()
{
    Project project;
    project.createPalette(CreateAction::BlankPalette, "A");
    project.createPalette(CreateAction::BlankPalette, "B");
    project.createPalette(CreateAction::BlankPalette, "A");
    QStringList names = project.paletteNames();
    names.sort();
    QCOMPARE(names, QStringList({ "A", "A", "B" }));
}

void TestProject::destructorDeletesEverything()
{
    // Declared outside the inner block so that the pointers can still be examined after the
    // project has been destroyed.
    QList<QPointer<QObject>> items;
    {
        Project project;
        const QPointer<TileSet> tiles = project.createTileSet("T", QUuid());
        const QPointer<Map> map = project.createMap("M", tiles->id(), QSize(4, 4));
        items << tiles.data() << map.data() << map->tileMap() << map->objectMap() << tiles->palette().data()
              << project.createBlockList("B", tiles->id()).data()
              << project.createSpriteBank(Quorvane::FourBit, "S", tiles->palette()->id()).data()
              << project.createImage(Quorvane::Layer2_256x192, "I", tiles->palette()->id()).data();
        // Without this check an item that was never created would pass as deleted further down.
        for (const QPointer<QObject>& item : items)
            QVERIFY(item);
    }
    for (const QPointer<QObject>& item : items)
        QVERIFY(item.isNull());
}

// The reader stores tile sets without the list, then announces it once.
void TestProject::insertedTileSetsAreAnnouncedOnce()
{
    Project project;
    SignalLog log(&project);
    // The caller creates the tile set, with the project as parent, and hands it over;
    // insertTileSet only has to register it.
    auto* a = new TileSet(1, &project);
    a->setName(QStringLiteral("A"));
    auto* b = new TileSet(1, &project);
    b->setName(QStringLiteral("B"));
    project.insertTileSet(a);
    project.insertTileSet(b);
    // A null tile set is ignored, and the log compared below has no line for it.
    project.insertTileSet(nullptr);
    QCOMPARE(project.tileSet(b->id()), QPointer<TileSet>(b));
    project.announceTileSets();
    // Each insert emits its message, but the changed list comes once, from announceTileSets, with
    // both names. Whoever inserts tile sets this way has to make that call, or listeners do not
    // learn of the new list.
    QCOMPARE(log.lines,
             QStringList({ "showMessage New tile set added: A 2500", "showMessage New tile set added: B 2500",
                           "tileSetsChanged A,B" }));
}

// Runs the tests under a QCoreApplication, which is enough for QImage and needs no display. The
// moc file is included because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestProject)
#include "tst_project.moc"
