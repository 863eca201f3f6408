// Deleting a sprite bank, block list or map writes no place of another
// document: a map's placed sprites and blocks stay as its own steps hold
// them, those steps undo and redo as before the delete, and the project file
// holds what the map shows. The steps other documents left on the deleted
// one's stack go on working from their own stacks, and the steps the
// deleted one left on other documents' stacks go with it: every Undo and
// Redo still offered there changes something.
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <utility>

#include "model/mapobjects.h"
#include "storage/projectfile.h"
#include "undo/mapeditcommand.h"
#include "undo/support/editrecorderfixture.h"
#include "undo/undostep.h"

using namespace EditRecorderTest;

class TestDeletedDocuments : public QObject
{
    Q_OBJECT

private slots:
    void placesOfADeletedDocumentFollowTheirMapsSteps_data();
    void placesOfADeletedDocumentFollowTheirMapsSteps();
    void mapDeletedHandsOnTheOthersSteps_data();
    void mapDeletedHandsOnTheOthersSteps();
    void blockStepsOfADeletedTileSetWriteItsNumbers_data();
    void blockStepsOfADeletedTileSetWriteItsNumbers();
    void stepsOfADeletedDocumentLeaveOtherStacks_data();
    void stepsOfADeletedDocumentLeaveOtherStacks();
    void everyStepOfferedAfterDeletesChangesSomething();

private:
    // One random history of edits made with any document in front, saves
    // and deletes, then every step left undone newest first and redone
    // oldest first; see everyStepOfferedAfterDeletesChangesSomething.
    void historyWithDeletes(quint32 seed, int operations);
};

namespace {

enum class Deleted { SpriteBank, BlockList };

// What the project file holds of the map's placed sprites and blocks.
QStringList saved(const Map* map)
{
    QStringList out;
    const QJsonObject object = ProjectFile::mapToJson(map);
    for (const QJsonValue& sprite : object.value(QStringLiteral("sprites")).toArray()) {
        const QJsonObject s = sprite.toObject();
        out << QStringLiteral("sprite %1 at %2,%3")
                   .arg(s.value(QStringLiteral("sprite")).toInt())
                   .arg(s.value(QStringLiteral("x")).toInt())
                   .arg(s.value(QStringLiteral("y")).toInt());
    }
    for (const QJsonValue& block : object.value(QStringLiteral("animations")).toArray()) {
        const QJsonObject b = block.toObject();
        out << QStringLiteral("block at %1,%2")
                   .arg(b.value(QStringLiteral("x")).toInt())
                   .arg(b.value(QStringLiteral("y")).toInt());
    }
    return out;
}

// The palette's entries, as the file holds them.
QList<ushort> entries(const Palette* palette)
{
    QList<ushort> out;
    for (int i = 0; i < Palette::EntryCount; ++i)
        out << palette->entry(i);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Deleted)

namespace {

// A document whose steps are made with another document in front, then
// deleted; and the document in front.
enum class Gone { TileSet, SpriteBank, BlockList, Palette };
enum class Front { Map, BlockList };

// The documents of the cases below: a second tile set with a block list
// on it, which no map uses, and a palette nothing uses.
struct Spares
{
    explicit Spares(Fixture& f)
    {
        palette = f.project->createPalette(CreateAction::DefaultPalette, QStringLiteral("spare colours"));
        tiles = f.project->createTileSet(QStringLiteral("spare"), f.palette->id(), 8);
        props = f.project->createBlockList(QStringLiteral("props"), tiles->id());
        crate = props->createTileAnimation(QStringLiteral("crate"));
        crate->addFrame();
        Fixture::setCell(crate, 5);
        // The recorder watches a new block from the next pass of the event
        // loop.
        QCoreApplication::processEvents();
    }

    QPointer<Palette> palette;
    QPointer<TileSet> tiles;
    QPointer<MapObjects> props;
    QPointer<TileAnimation> crate;
};

} // namespace

Q_DECLARE_METATYPE(Gone)
Q_DECLARE_METATYPE(Front)

void TestDeletedDocuments::placesOfADeletedDocumentFollowTheirMapsSteps_data()
{
    QTest::addColumn<Deleted>("deleted");
    // Made in this order: c a colour edit with the document to delete in
    // front; S the map's step that places the bank's sprite 2 or a block of
    // the list; x the document's own step (the bank deletes its sprite 0,
    // so that the placed one shows 1; the list's block takes another
    // tile); P the map's step
    // that paints a cell; D the delete, as the shell makes it; u and r an
    // undo and a redo of the map's.
    QTest::addColumn<QString>("history");
    // What the file holds of the map's placed sprites and blocks at the end.
    QTest::addColumn<QStringList>("expected");

    const QStringList sprite { QStringLiteral("sprite 1 at 16,8") };
    const QStringList spriteUnmoved { QStringLiteral("sprite 2 at 16,8") };
    const QStringList block { QStringLiteral("block at 2,1") };
    const struct
    {
        const char* name;
        const char* history;
        bool placed;
    } rows[] = {
        { "deleted", "cSxPD", true },
        { "deleted, the map's steps undone", "cSxPDuu", false },
        { "deleted, the map's steps undone, placing redone", "cSxPDuur", true },
        { "the map's steps undone, deleted, placing redone", "cSxPuuDr", true },
        { "the map's steps undone, deleted, both redone and undone", "cSxPuuDrruu", false },
        { "deleted with no step of its own, the map's steps undone and redone, paint undone", "cSPDuurru",
          true },
    };
    for (const auto& row : rows) {
        QTest::addRow("sprite bank %s", row.name)
            << Deleted::SpriteBank << QString::fromLatin1(row.history)
            << (!row.placed                                 ? QStringList()
                    : QByteArray(row.history).contains('x') ? sprite
                                                            : spriteUnmoved);
        QTest::addRow("block list %s", row.name)
            << Deleted::BlockList << QString::fromLatin1(row.history) << (row.placed ? block : QStringList());
    }
}

// A placed sprite of a deleted bank keeps the number its sprite had then;
// a placed block of a deleted list stays, showing nothing. Either comes and
// goes with its map's own steps as before the delete.
void TestDeletedDocuments::placesOfADeletedDocumentFollowTheirMapsSteps()
{
    QFETCH(Deleted, deleted);
    QFETCH(QString, history);
    QFETCH(QStringList, expected);

    Fixture f;
    // The list goes only while no map's tile set lists it: one on a tile
    // set of its own, whose block the map places.
    const QPointer<TileSet> spare = f.project->createTileSet(QStringLiteral("spare"), f.palette->id(), 4);
    const QPointer<MapObjects> props = f.project->createBlockList(QStringLiteral("props"), spare->id());
    const QPointer<TileAnimation> crate = props->createTileAnimation(QStringLiteral("crate"));
    crate->addFrame();
    Fixture::setCell(crate, 1);
    // The recorder watches a new block from the next pass of the event loop.
    QCoreApplication::processEvents();
    const QUuid documentId = deleted == Deleted::SpriteBank ? f.bank->id() : props->id();
    QUndoStack* documentStack = f.provider.undoStackFor(documentId);
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    const QList<ushort> firstColours = entries(f.palette);
    const QStringList first = saved(f.map);

    for (const QChar c : history) {
        UndoTest::FakeClock::advance(1000);
        switch (c.toLatin1()) {
        case 'c':
            f.provider.group()->setActiveStack(documentStack);
            f.palette->setColour(3, QColor(200, 40, 0));
            f.provider.group()->setActiveStack(nullptr);
            break;
        case 'x':
            if (deleted == Deleted::SpriteBank)
                f.spriteStructure(QStringLiteral("Delete Sprite"), [&f] { f.bank->deleteSprite(0); });
            else
                f.editCell(crate, 2);
            QVERIFY(documentStack->count() > 0);
            break;
        case 'S':
        case 'P': {
            const Map::State before = f.map->state();
            if (c == QLatin1Char('P')) {
                TileMap::TileData cell;
                cell.visible = true;
                f.map->tileMap()->setCell(QPoint(0, 3), f.map->tileMap()->withTile(cell, 3));
            } else if (deleted == Deleted::SpriteBank) {
                Map::PlacedSprite placed = Map::singleSprite(f.bank, f.bank->id(), 2);
                placed.x = 16;
                placed.y = 8;
                f.map->sprites().append(placed);
            } else {
                f.map->addAnimation({ crate->id(), QRect(2, 1, 1, 1) });
            }
            mapStack->push(
                new MapEditCommand(c == QLatin1Char('P') ? QStringLiteral("Paint") : QStringLiteral("Place"),
                                   f.map, before, f.map->state()));
            break;
        }
        case 'D':
            if (deleted == Deleted::SpriteBank)
                QVERIFY(f.project->deleteSpriteBank(documentId));
            else
                QVERIFY(f.project->deleteBlocks(documentId));
            f.provider.remove(documentId);
            break;
        case 'u':
            mapStack->undo();
            break;
        case 'r':
            mapStack->redo();
            break;
        }
    }
    QVERIFY(deleted == Deleted::SpriteBank ? !f.bank : !props);
    QCOMPARE(saved(f.map), expected);
    // What the map holds is what the file holds: nothing hidden.
    QCOMPARE(f.map->sprites().size() + f.map->animatedBlocks()->animations().size(), expected.size());

    // Every step of the map undone gives back its start; the colour edit
    // made with the deleted document in front undoes from the palette's own
    // stack.
    while (mapStack->canUndo())
        mapStack->undo();
    QCOMPARE(saved(f.map), first);
    QUndoStack* paletteStack = f.provider.stacks().value(f.palette->id());
    QVERIFY(paletteStack && paletteStack->canUndo());
    while (paletteStack->canUndo())
        paletteStack->undo();
    QCOMPARE(entries(f.palette), firstColours);
}

void TestDeletedDocuments::mapDeletedHandsOnTheOthersSteps_data()
{
    // Made with the map to delete in front, numbered from 1: t a tile
    // insert, s a sprite delete, c a colour edit, b a block's frame edit;
    // M the map's own step; o a tile insert with the tile set in front; U an
    // undo on the map's stack.
    QTest::addColumn<QString>("history");
    QTest::newRow("one of each") << QStringLiteral("tscb");
    QTest::newRow("among the map's own") << QStringLiteral("tMsMcb");
    QTest::newRow("some undone") << QStringLiteral("tscbUU");
    QTest::newRow("between the tile set's own") << QStringLiteral("otoMtU");
}

// The steps other documents left on a deleted map's stack go to their own
// stacks, where undoing them all gives back the first project and redoing
// the done ones the last; the map that stays shows its own cells and
// placed sprites throughout, as the file holds them.
void TestDeletedDocuments::mapDeletedHandsOnTheOthersSteps()
{
    QFETCH(QString, history);

    Fixture f;
    const QPointer<Map> doomed = f.project->createMap(QStringLiteral("doomed"), f.tiles->id(), QSize(3, 3));
    // The map that stays shows tile 6 and places sprite 2, by key.
    TileMap::TileData cell;
    cell.visible = true;
    f.map->tileMap()->setCell(QPoint(1, 1), f.map->tileMap()->withTile(cell, 6));
    f.map->sprites().append(Map::singleSprite(f.bank, f.bank->id(), 2));
    const quint32 tileKey = f.tiles->numbering().keys().at(6);
    const quint32 spriteKey = f.bank->numbering().keys().at(2);
    const QByteArray cellsFirst = f.map->tileMap()->cellData(QRect(0, 0, 4, 4));
    const QJsonObject savedFirst = ProjectFile::mapToJson(f.map);

    QUndoStack* doomedStack = f.provider.undoStackFor(doomed->id());
    QUndoStack* tileStack = f.provider.undoStackFor(f.tiles->id());
    UndoTest::World first = UndoTest::capture(f.project.get(), f.tiles);
    first.maps.remove(doomed->id());
    int n = 0;
    for (const QChar c : history) {
        UndoTest::FakeClock::advance(1000);
        ++n;
        const QChar kind = c;
        if (kind == QLatin1Char('U')) {
            doomedStack->undo();
            continue;
        }
        if (kind == QLatin1Char('M')) {
            const Map::State before = doomed->state();
            TileMap::TileData painted;
            painted.visible = true;
            doomed->tileMap()->setCell(QPoint(0, 0), doomed->tileMap()->withTile(painted, n));
            doomedStack->push(new MapEditCommand(QStringLiteral("Paint"), doomed, before, doomed->state()));
            continue;
        }
        f.provider.group()->setActiveStack(kind == QLatin1Char('o') ? tileStack : doomedStack);
        switch (kind.toLatin1()) {
        case 't':
        case 'o':
            f.tiles->insertTile(n % 4);
            break;
        case 's':
            f.spriteStructure(QStringLiteral("Delete Sprite"), [&f] { f.bank->deleteSprite(0); });
            break;
        case 'c':
            f.palette->setColour(n, QColor(n * 20, 100, 7));
            break;
        case 'b':
            f.editCell(f.block1, n);
            break;
        }
        f.provider.group()->setActiveStack(nullptr);
    }
    const QUuid doomedId = doomed->id();
    QVERIFY(f.project->deleteMap(doomedId));
    f.provider.remove(doomedId);
    QVERIFY(!doomed);
    const UndoTest::World last = UndoTest::capture(f.project.get(), f.tiles);

    // The map left names its tile and sprite as before, under their
    // numbers of now, and its file entry follows them.
    const auto followsItsPlaces = [&] {
        const TileMap::TileData shown = f.map->tileMap()->tiles().at(1).at(1);
        QCOMPARE(shown.key, tileKey);
        QCOMPARE(f.map->tileMap()->numberAt(1, 1), f.tiles->placeOf(tileKey));
        QCOMPARE(f.map->spriteNumber(f.map->sprites().at(0)), f.bank->placeOf(spriteKey));
        const QJsonArray sprites = ProjectFile::mapToJson(f.map).value(QStringLiteral("sprites")).toArray();
        QCOMPARE(sprites.size(), 1);
        QCOMPARE(sprites.at(0).toObject().value(QStringLiteral("sprite")).toInt(),
                 f.bank->placeOf(spriteKey));
    };
    followsItsPlaces();

    // Every step undone newest first, then redone oldest first.
    QList<QPair<quint64, QUndoStack*>> done;
    for (QUndoStack* stack : f.provider.stacks()) {
        for (int i = 0; i < stack->index(); ++i) {
            const auto* step = dynamic_cast<const UndoStep*>(stack->command(i));
            QVERIFY(step);
            done.append({ step->serial(), stack });
        }
    }
    std::sort(done.begin(), done.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& step : std::as_const(done)) {
        step.second->undo();
        followsItsPlaces();
    }
    QVERIFY(UndoTest::capture(f.project.get(), f.tiles) == first);
    QCOMPARE(f.map->tileMap()->cellData(QRect(0, 0, 4, 4)), cellsFirst);
    QCOMPARE(ProjectFile::mapToJson(f.map), savedFirst);
    for (auto it = done.crbegin(); it != done.crend(); ++it) {
        it->second->redo();
        followsItsPlaces();
    }
    QVERIFY(UndoTest::capture(f.project.get(), f.tiles) == last);
}

void TestDeletedDocuments::blockStepsOfADeletedTileSetWriteItsNumbers_data()
{
    // d draws tile 7 into the block's cell that shows tile 5, as a step of
    // the block list; m moves tile 7 to 2, a step of the tile set; D deletes
    // the tile set; u and r undo and redo on the block list's stack.
    QTest::addColumn<QString>("history");
    QTest::addColumn<int>("tile"); // the first tile the cell shows at the end
    QTest::newRow("drawn, moved, deleted, the drawing undone") << QStringLiteral("dmDu") << 5;
    QTest::newRow("the same, redone") << QStringLiteral("dmDur") << 7;
    QTest::newRow("drawn, deleted, the drawing undone") << QStringLiteral("dDu") << 5;
    QTest::newRow("drawn, moved, undone, deleted") << QStringLiteral("dmuD") << 5;
    QTest::newRow("drawn, moved, deleted") << QStringLiteral("dmD") << 7;
}

// A block list outlives its deleted tile set: its cells keep showing the
// numbers their tiles had when the set went, also where a step of the list
// undone or redone since puts a cell back, so that the file holds the
// number of the tile the cell shows as the set last numbered it.
void TestDeletedDocuments::blockStepsOfADeletedTileSetWriteItsNumbers()
{
    QFETCH(QString, history);
    QFETCH(int, tile);

    Fixture f;
    const QPointer<TileSet> spare = f.project->createTileSet(QStringLiteral("spare"), f.palette->id(), 8);
    const QPointer<MapObjects> props = f.project->createBlockList(QStringLiteral("props"), spare->id());
    const QPointer<TileAnimation> crate = props->createTileAnimation(QStringLiteral("crate"));
    crate->addFrame();
    Fixture::setCell(crate, 5);
    // The recorder watches a new block from the next pass of the event loop.
    QCoreApplication::processEvents();
    const QUuid spareId = spare->id();
    const quint32 key = spare->tile(tile)->key();
    QUndoStack* listStack = f.provider.undoStackFor(props->id());
    const auto savedNumber = [&crate] {
        const QJsonArray frames = ProjectFile::framesToJson(crate, QStringLiteral("tileData"));
        return frames.at(0)
            .toObject()
            .value(QStringLiteral("tileData"))
            .toArray()
            .at(0)
            .toObject()
            .value(QStringLiteral("index"))
            .toInt(-1);
    };
    QCOMPARE(savedNumber(), 5);

    int numberThen = -1;
    for (const QChar c : history) {
        UndoTest::FakeClock::advance(1000);
        switch (c.toLatin1()) {
        case 'd':
            f.editCell(crate, 7);
            QCOMPARE(savedNumber(), 7);
            break;
        case 'm':
            f.provider.group()->setActiveStack(f.provider.undoStackFor(spareId));
            spare->moveTile(7, 2);
            f.provider.group()->setActiveStack(nullptr);
            break;
        case 'D':
            numberThen = spare->placeOf(key);
            QVERIFY(f.project->deleteTileSet(spareId));
            f.provider.remove(spareId);
            QVERIFY(!spare);
            break;
        case 'u':
            listStack->undo();
            break;
        case 'r':
            listStack->redo();
            break;
        }
    }
    QVERIFY(crate);
    QVERIFY(numberThen >= 0);
    QCOMPARE(savedNumber(), numberThen);
}

void TestDeletedDocuments::stepsOfADeletedDocumentLeaveOtherStacks_data()
{
    QTest::addColumn<Gone>("gone");
    QTest::addColumn<Front>("front");
    // Made in this order, with the document in front: a its own step; x a
    // step of the document to delete (a tile moved or inserted, a sprite
    // added, a block's cell drawn, a colour edited); s a save; D the delete,
    // as the shell makes it; u and r an undo and a redo on the stack of the
    // document in front.
    QTest::addColumn<QString>("history");

    const struct
    {
        const char* name;
        const char* history;
    } histories[] = {
        { "its step alone", "xD" },
        { "its step between two", "axaD" },
        { "its steps among others", "xaxxaxD" },
        { "its step undone", "axauuD" },
        { "all undone", "axauuuD" },
        { "saved after its step", "axsaD" },
        { "saved before its step", "asxaD" },
        { "saved, then undone past its step", "axasuuD" },
        { "redone after the delete", "xaxuuuDrr" },
        { "a step after the delete", "axuDa" },
    };
    const struct
    {
        const char* name;
        Gone gone;
        Front front;
    } kinds[] = {
        { "tile set, block list in front", Gone::TileSet, Front::BlockList },
        { "tile set, map in front", Gone::TileSet, Front::Map },
        { "sprite bank, map in front", Gone::SpriteBank, Front::Map },
        { "block list, map in front", Gone::BlockList, Front::Map },
        { "palette, map in front", Gone::Palette, Front::Map },
    };
    for (const auto& kind : kinds) {
        for (const auto& history : histories)
            QTest::addRow("%s: %s", kind.name, history.name)
                << kind.gone << kind.front << QString::fromLatin1(history.history);
    }
}

// The steps a deleted document left on the stack of the one in front go
// with it. The steps of the one in front made before and after them stay
// done or undone as they were, undo back to its first state and redo to its
// last, each changing what it changed, and the stack is clean exactly where
// the document in front is as saved.
void TestDeletedDocuments::stepsOfADeletedDocumentLeaveOtherStacks()
{
    QFETCH(Gone, gone);
    QFETCH(Front, front);
    QFETCH(QString, history);

    Fixture f;
    Spares spare(f);
    const QUuid goneId = gone == Gone::TileSet  ? spare.tiles->id()
        : gone == Gone::SpriteBank             ? f.bank->id()
        : gone == Gone::BlockList              ? spare.props->id()
                                               : spare.palette->id();
    QUndoStack* frontStack = f.provider.undoStackFor(front == Front::Map ? f.map->id() : spare.props->id());
    // What the document in front shows.
    using Shown = QPair<Map::State, TileAnimation::State>;
    const auto shown = [&]() -> Shown {
        if (front == Front::Map)
            return { f.map->state(), {} };
        return { {}, spare.crate->tileState() };
    };
    Shown saved = shown();
    const Shown first = saved;

    int n = 0;
    for (const QChar c : history) {
        UndoTest::FakeClock::advance(1000);
        ++n;
        f.provider.group()->setActiveStack(frontStack);
        switch (c.toLatin1()) {
        case 'a':
            if (front == Front::Map) {
                const Map::State before = f.map->state();
                TileMap::TileData cell;
                cell.visible = true;
                f.map->tileMap()->setCell(QPoint(n % 4, n / 4), f.map->tileMap()->withTile(cell, n % 16));
                frontStack->push(new MapEditCommand(QStringLiteral("Paint"), f.map, before, f.map->state()));
            } else {
                f.editCell(spare.crate, n % 8);
            }
            break;
        case 'x':
            switch (gone) {
            case Gone::TileSet:
                if (n % 2)
                    spare.tiles->moveTile(0, spare.tiles->tileCount() - 1);
                else
                    spare.tiles->insertTile(0);
                break;
            case Gone::SpriteBank:
                f.spriteStructure(QStringLiteral("Add Sprite"), [&f] { f.bank->addSprite(); });
                break;
            case Gone::BlockList:
                f.editCell(spare.crate, n % 8);
                break;
            case Gone::Palette:
                spare.palette->setColour(n, QColor(n * 20, 90, 3));
                break;
            }
            break;
        case 's':
            for (QUndoStack* stack : f.provider.stacks())
                stack->setClean();
            saved = shown();
            break;
        case 'D':
            switch (gone) {
            case Gone::TileSet:
                QVERIFY(f.project->deleteTileSet(goneId));
                break;
            case Gone::SpriteBank:
                QVERIFY(f.project->deleteSpriteBank(goneId));
                break;
            case Gone::BlockList:
                QVERIFY(f.project->deleteBlocks(goneId));
                break;
            case Gone::Palette:
                QVERIFY(f.project->deletePalette(goneId));
                break;
            }
            f.provider.remove(goneId);
            break;
        case 'u':
            frontStack->undo();
            break;
        case 'r':
            frontStack->redo();
            break;
        }
        f.provider.group()->setActiveStack(nullptr);
    }
    QVERIFY(!f.provider.stacks().contains(goneId));
    const UndoTest::World last = UndoTest::capture(f.project.get(), f.tiles);
    const Shown lastShown = shown();
    const int done = frontStack->index();
    QCOMPARE(frontStack->isClean(), lastShown == saved);

    // Each Undo and Redo offered changes the project, and the stack is
    // clean exactly where it shows what was saved.
    while (frontStack->canUndo()) {
        const UndoTest::World before = UndoTest::capture(f.project.get(), f.tiles);
        const QString text = frontStack->undoText();
        frontStack->undo();
        QVERIFY2(UndoTest::capture(f.project.get(), f.tiles) != before, qPrintable(text));
        QCOMPARE(frontStack->isClean(), shown() == saved);
    }
    QCOMPARE(shown(), first);
    while (frontStack->canRedo()) {
        const UndoTest::World before = UndoTest::capture(f.project.get(), f.tiles);
        const QString text = frontStack->redoText();
        frontStack->redo();
        QVERIFY2(UndoTest::capture(f.project.get(), f.tiles) != before, qPrintable(text));
        QCOMPARE(frontStack->isClean(), shown() == saved);
        if (frontStack->index() == done) {
            QVERIFY(UndoTest::capture(f.project.get(), f.tiles) == last);
            QCOMPARE(shown(), lastShown);
        }
    }
}

// Seeded random histories: edits of every kind made with any document in
// front, saves, and deletes of a tile set (with a block list on it), a
// block list, a sprite bank and a palette. Afterwards every step left, undone
// newest first across the stacks and then redone oldest first, changes the
// project (a step whose document is gone would change nothing); the undos
// end at what is left of the first project, the redos where the history
// did. Throughout, a stack is clean exactly when the steps on it that are
// done are those made before the last save; a stack that took in steps
// from a deleted document's stack since keeps no saved state, and is left
// out.
void TestDeletedDocuments::everyStepOfferedAfterDeletesChangesSomething()
{
    constexpr quint32 Seeds = 150;
    constexpr int Operations = 60;
    for (quint32 seed = 1; seed <= Seeds; ++seed) {
        historyWithDeletes(seed, Operations);
        if (QTest::currentTestFailed()) {
            qWarning("seed %u fails", seed);
            return;
        }
    }
}

void TestDeletedDocuments::historyWithDeletes(quint32 seed, int operations)
{
    Fixture f;
    Spares spare(f);
    QRandomGenerator random(seed);
    const auto pick = [&random](int bound) { return int(random.bounded(quint32(bound))); };
    // The project, each tile set's tiles with their keys: a move of a tile
    // among tiles alike still changes which tile a cell names.
    using Sets = std::pair<UndoTest::World, UndoTest::World>;
    using Keys = std::pair<QList<quint32>, QList<quint32>>;
    using Everything = std::pair<Sets, Keys>;
    const auto everything = [&]() -> Everything {
        return { { UndoTest::capture(f.project.get(), f.tiles), UndoTest::capture(f.project.get(), spare.tiles) },
                 { f.tiles->numbering().keys(), spare.tiles ? spare.tiles->numbering().keys() : QList<quint32>() } };
    };
    const Everything first = everything();
    const QUuid crateId = spare.crate->id();
    const QUuid bankId = f.bank->id();
    const QUuid paletteId = spare.palette->id();
    QStringList made; // what the history did, for a failure's message
    // Stacks that took in other documents' steps since the last save.
    QSet<const QUndoStack*> tookIn;
    quint64 savedUpTo = 0;
    quint64 newest = 0;
    const auto noteNewest = [&] {
        for (const QUndoStack* stack : f.provider.stacks()) {
            for (int i = 0; i < stack->count(); ++i)
                newest = std::max(newest, dynamic_cast<const UndoStep*>(stack->command(i))->serial());
        }
    };

    for (int op = 0; op < operations; ++op) {
        UndoTest::FakeClock::advance(1000);
        const int choice = pick(100);
        if (choice < 5) {
            for (QUndoStack* stack : f.provider.stacks())
                stack->setClean();
            noteNewest();
            savedUpTo = newest;
            tookIn.clear();
            made << QStringLiteral("save");
            continue;
        }
        if (choice < 11) {
            // A delete, as the shell makes it.
            QList<QUuid> deletable;
            if (spare.tiles)
                deletable << spare.tiles->id();
            if (spare.props)
                deletable << spare.props->id();
            if (f.bank)
                deletable << f.bank->id();
            if (spare.palette)
                deletable << spare.palette->id();
            if (deletable.isEmpty())
                continue;
            const QUuid id = deletable.at(pick(int(deletable.size())));
            if (const QUndoStack* own = f.provider.stacks().value(id)) {
                for (int i = 0; i < own->count(); ++i) {
                    const QUuid owner = dynamic_cast<const UndoStep*>(own->command(i))->owner();
                    if (!owner.isNull() && owner != id)
                        tookIn.insert(f.provider.undoStackFor(owner));
                }
            }
            const bool deleted = spare.tiles && id == spare.tiles->id() ? f.project->deleteTileSet(id)
                : spare.props && id == spare.props->id()                ? f.project->deleteBlocks(id)
                : f.bank && id == f.bank->id()                          ? f.project->deleteSpriteBank(id)
                                                                        : f.project->deletePalette(id);
            QVERIFY(deleted);
            f.provider.remove(id);
            made << QStringLiteral("delete %1").arg(id.toString());
            continue;
        }
        // An edit, made with a living document in front.
        QList<QUuid> fronts { f.map->id(), f.tiles->id(), f.blocks->id(), f.palette->id() };
        if (f.bank)
            fronts << f.bank->id();
        if (spare.tiles)
            fronts << spare.tiles->id();
        if (spare.props)
            fronts << spare.props->id();
        if (spare.palette)
            fronts << spare.palette->id();
        const QUuid front = fronts.at(pick(int(fronts.size())));
        f.provider.group()->setActiveStack(f.provider.undoStackFor(front));
        const QPointer<TileSet> set = spare.tiles && pick(2) ? spare.tiles : f.tiles;
        const int kind = pick(7);
        made << QStringLiteral("front %1 kind %2").arg(fronts.indexOf(front)).arg(kind);
        switch (kind) {
        case 0: {
            const int from = pick(set->tileCount());
            int to = pick(set->tileCount() - 1);
            to += to >= from ? 1 : 0;
            set->moveTile(from, to);
            break;
        }
        case 1:
            set->insertTile(pick(set->tileCount()));
            break;
        case 2: {
            // The block's first cell given another tile of its set.
            const bool crate = spare.props && spare.tiles && pick(2);
            const QPointer<TileAnimation> block = crate ? spare.crate : f.block1;
            const int number = pick((crate ? spare.tiles : f.tiles)->tileCount());
            if (block->frame(0)->cell(0, 0).key != block->keyAt(number))
                f.editCell(block, number);
            break;
        }
        case 3: {
            const QPointer<Palette> palette = spare.palette && pick(2) ? spare.palette : f.palette;
            palette->setColour(pick(Palette::EntryCount), QColor::fromRgb(random.generate() | 0xff000000u));
            break;
        }
        case 4:
            if (f.bank && f.bank->spriteCount() < 24)
                f.spriteStructure(QStringLiteral("Add Sprite"), [&f] { f.bank->addSprite(); });
            else if (f.bank)
                f.spriteStructure(QStringLiteral("Delete Sprite"), [&f] { f.bank->deleteSprite(0); });
            break;
        default: {
            const Map::State before = f.map->state();
            TileMap::TileData cell;
            cell.visible = true;
            f.map->tileMap()->setCell(QPoint(pick(4), pick(4)),
                                      f.map->tileMap()->withTile(cell, pick(f.tiles->tileCount())));
            if (!(f.map->state() == before))
                f.provider.undoStackFor(f.map->id())
                    ->push(new MapEditCommand(QStringLiteral("Paint"), f.map, before, f.map->state()));
            break;
        }
        }
        f.provider.group()->setActiveStack(nullptr);
    }
    const Everything last = everything();
    const QString history = made.join(QStringLiteral("; "));

    // Whether each stack is clean exactly where it shows what was saved.
    const auto cleanWhereSaved = [&] {
        const QHash<QUuid, QUndoStack*> stacks = f.provider.stacks();
        for (auto it = stacks.cbegin(); it != stacks.cend(); ++it) {
            const QUndoStack* stack = it.value();
            if (tookIn.contains(stack))
                continue;
            bool asSaved = true;
            for (int i = 0; i < stack->count(); ++i) {
                const bool before = dynamic_cast<const UndoStep*>(stack->command(i))->serial() <= savedUpTo;
                asSaved = asSaved && before == (i < stack->index());
            }
            if (stack->isClean() != asSaved)
                return false;
        }
        return true;
    };
    QVERIFY2(cleanWhereSaved(), qPrintable(history));

    QList<std::pair<quint64, QUndoStack*>> done;
    for (QUndoStack* stack : f.provider.stacks()) {
        QCOMPARE(stack->index(), stack->count());
        for (int i = 0; i < stack->count(); ++i)
            done.append({ dynamic_cast<const UndoStep*>(stack->command(i))->serial(), stack });
    }
    std::sort(done.begin(), done.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [serial, stack] : std::as_const(done)) {
        const Everything before = everything();
        const QString text = stack->undoText();
        stack->undo();
        QVERIFY2(everything() != before, qPrintable(QStringLiteral("Undo %1 changed nothing after %2").arg(text, history)));
        QVERIFY2(cleanWhereSaved(), qPrintable(history));
    }
    // Every step undone gives back what is left of the first project.
    Everything left = first;
    for (UndoTest::World* world : { &left.first.first, &left.first.second }) {
        if (!spare.props)
            world->blocks.remove(crateId);
        if (!f.bank)
            world->banks.remove(bankId);
        if (!spare.palette)
            world->palettes.remove(paletteId);
    }
    if (!spare.tiles) {
        left.first.second.tiles = {};
        left.second.second = {};
    }
    QVERIFY2(everything() == left, qPrintable(history));
    for (auto it = done.crbegin(); it != done.crend(); ++it) {
        const Everything before = everything();
        const QString text = it->second->redoText();
        it->second->redo();
        QVERIFY2(everything() != before, qPrintable(QStringLiteral("Redo %1 changed nothing after %2").arg(text, history)));
        QVERIFY2(cleanWhereSaved(), qPrintable(history));
    }
    QVERIFY2(everything() == last, qPrintable(history));
}

QTEST_GUILESS_MAIN(TestDeletedDocuments)

#include "tst_deleteddocuments.moc"
