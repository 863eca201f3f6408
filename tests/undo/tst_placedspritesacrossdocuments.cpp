// Placed sprites between a map's steps and its sprite bank's Delete Sprite,
// undone and redone in any order across the two documents.
#include <QUndoStack>
#include <QtTest>

#include "undo/mapeditcommand.h"
#include "undo/support/editrecorderfixture.h"

using namespace EditRecorderTest;

class TestPlacedSpritesAcrossDocuments : public QObject
{
    Q_OBJECT

private slots:
    void placedSpriteOwedBackComesWithItsSprite_data();
    void placedSpriteOwedBackComesWithItsSprite();
    void placedSpriteDroppedAndOwedBackComesOnce();
    void placedSpriteOwedBackComesWhereItsCellsLieNow();
    void placedSpriteComesBackWhereItsDeleteLeftIt();
    void placedSpriteComesBackWhereItsCellsLieNow_data();
    void placedSpriteComesBackWhereItsCellsLieNow();
    void placedSpriteTakenAwayWhileDroppedStaysAway_data();
    void placedSpriteTakenAwayWhileDroppedStaysAway();
    void placedSpriteBackSinceMovesWithItsCells_data();
    void placedSpriteBackSinceMovesWithItsCells();
};

namespace {

// A single placed sprite of the fixture's sprite 1, keyed.
QList<Map::PlacedSprite> placeOne(Fixture& f, const QPoint& at = QPoint(16, 8))
{
    Map::PlacedSprite placed;
    placed.bank = f.bank->id();
    placed.sprite = 1;
    placed.x = at.x();
    placed.y = at.y();
    f.map->sprites().append(placed);
    f.map->keySprites();
    return f.map->sprites();
}

} // namespace

void TestPlacedSpritesAcrossDocuments::placedSpriteOwedBackComesWithItsSprite_data()
{
    QTest::addColumn<bool>("redoneFirst");
    QTest::newRow("the map step undone while the sprite is gone") << false;
    // The redo takes away what the undo owed: nothing is owed any more.
    QTest::newRow("the map step undone and redone while the sprite is gone") << true;
}

// A map step took a placed sprite away; its sprite's delete, made after,
// dropped nothing. The step's undo, out of order, cannot put the placed
// sprite back while its sprite is gone: the delete's undo brings it back
// with the sprite, so that undoing every step gives back the start.
void TestPlacedSpritesAcrossDocuments::placedSpriteOwedBackComesWithItsSprite()
{
    QFETCH(bool, redoneFirst);
    Fixture f;
    const QList<Map::PlacedSprite> start = placeOne(f);
    const Map::State before = f.map->state();
    f.map->sprites().clear();
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    mapStack->push(new MapEditCommand(QStringLiteral("Delete Placed Sprite"), f.map, before, f.map->state()));
    f.spriteStructure(QStringLiteral("Delete Sprite"), [&] { f.bank->deleteSprite(1); });
    QUndoStack* bankStack = f.stack(BankOwner);

    mapStack->undo();
    QVERIFY(f.map->sprites().isEmpty());
    if (redoneFirst) {
        mapStack->redo();
        bankStack->undo();
        QVERIFY(f.map->sprites().isEmpty());
        mapStack->undo();
        QVERIFY(Map::sameSprites(f.map->sprites(), start));
        return;
    }
    bankStack->undo();
    QVERIFY(Map::sameSprites(f.map->sprites(), start));
    // Settled: the delete's redo and undo, then the step's, leave it as is.
    bankStack->redo();
    QVERIFY(f.map->sprites().isEmpty());
    bankStack->undo();
    QVERIFY(Map::sameSprites(f.map->sprites(), start));
    mapStack->redo();
    QVERIFY(f.map->sprites().isEmpty());
    mapStack->undo();
    QVERIFY(Map::sameSprites(f.map->sprites(), start));
}

// A map step placed a sprite that the sprite's delete dropped; the step's
// undo and redo, out of order, could neither take it away nor put it back.
// The delete's undo puts it back once: both the delete and the step's redo
// left it there.
void TestPlacedSpritesAcrossDocuments::placedSpriteDroppedAndOwedBackComesOnce()
{
    Fixture f;
    const Map::State before = f.map->state();
    const QList<Map::PlacedSprite> placed = placeOne(f);
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    mapStack->push(new MapEditCommand(QStringLiteral("Place Sprite"), f.map, before, f.map->state()));
    f.spriteStructure(QStringLiteral("Delete Sprite"), [&] { f.bank->deleteSprite(1); });
    QUndoStack* bankStack = f.stack(BankOwner);

    mapStack->undo();
    mapStack->redo();
    QVERIFY(f.map->sprites().isEmpty());
    bankStack->undo();
    QVERIFY(Map::sameSprites(f.map->sprites(), placed));
    mapStack->undo();
    QVERIFY(f.map->sprites().isEmpty());
}

// A resize moved a placed sprite with its cells, then a map step took it
// away; the step's undo owes it back while its sprite is gone, and the
// resize's undo moves the cells back. The sprite's return puts it back on
// its cells where they lie now.
void TestPlacedSpritesAcrossDocuments::placedSpriteOwedBackComesWhereItsCellsLieNow()
{
    Fixture f;
    const QList<Map::PlacedSprite> start = placeOne(f);
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    Map::State before = f.map->state();
    // Two columns added on the left.
    f.map->resize(QSize(6, 4), Qt::AlignRight);
    mapStack->push(new MapEditCommand(QStringLiteral("Resize"), f.map, before, f.map->state()));
    QCOMPARE(f.map->sprites().value(0).x, start.first().x + 2 * TileMap::CellPixels);
    before = f.map->state();
    f.map->sprites().clear();
    mapStack->push(new MapEditCommand(QStringLiteral("Delete Placed Sprite"), f.map, before, f.map->state()));
    f.spriteStructure(QStringLiteral("Delete Sprite"), [&] { f.bank->deleteSprite(1); });

    mapStack->undo();
    mapStack->undo();
    QVERIFY(f.map->sprites().isEmpty());
    f.stack(BankOwner)->undo();
    QVERIFY(Map::sameSprites(f.map->sprites(), start));
}

// A sprite's delete undone once the steps after it are undone puts its
// placed sprite back where the delete took it from, though an Undo+Redo pair
// of the delete in between, over a map emptied since, put it elsewhere; a
// pair puts it back where its redo took it from.
void TestPlacedSpritesAcrossDocuments::placedSpriteComesBackWhereItsDeleteLeftIt()
{
    Fixture f;
    for (int sprite = 0; sprite < 3; ++sprite) {
        Map::PlacedSprite placed;
        placed.bank = f.bank->id();
        placed.sprite = sprite;
        placed.x = 16 * sprite;
        f.map->sprites().append(placed);
    }
    const QList<Map::PlacedSprite> first = f.map->sprites();
    f.spriteStructure(QStringLiteral("Delete Sprite"), [&] { f.bank->deleteSprite(1); });
    QCOMPARE(f.map->sprites().size(), 2);

    // The map's placed sprites all removed, as one step of the map's own.
    const Map::State kept = f.map->state();
    f.map->restoreSprites({});
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    mapStack->push(new MapEditCommand(QStringLiteral("Delete"), f.map, kept, f.map->state()));

    QUndoStack* bankStack = f.stack(BankOwner);
    bankStack->undo();
    QCOMPARE(f.map->sprites().size(), 1);
    bankStack->redo();
    QVERIFY(f.map->sprites().isEmpty());

    mapStack->undo();
    bankStack->undo();
    QCOMPARE(f.map->sprites(), first);

    // With the first placed sprite removed since, a Redo+Undo pair of the
    // delete puts the sprite back where the redo took it from.
    const Map::State all = f.map->state();
    f.map->restoreSprites(first.mid(1));
    mapStack->push(new MapEditCommand(QStringLiteral("Delete"), f.map, all, f.map->state()));
    bankStack->redo();
    bankStack->undo();
    QCOMPARE(f.map->sprites(), first.mid(1));
}

void TestPlacedSpritesAcrossDocuments::placedSpriteComesBackWhereItsCellsLieNow_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QList<QPoint>>("back");

    QTest::newRow("two columns added on the left")
        << QPoint(16, 8) << QSize(6, 4) << int(Qt::AlignRight) << QList<QPoint> { QPoint(32, 8) };
    QTest::newRow("a row added on top, centred")
        << QPoint(16, 8) << QSize(4, 6) << int(Qt::AlignCenter) << QList<QPoint> { QPoint(16, 16) };
    // Its cells are gone: it cannot come back on the map.
    QTest::newRow("its column cut away")
        << QPoint(0, 8) << QSize(2, 4) << int(Qt::AlignRight) << QList<QPoint>();
}

// A resize made while its sprite was deleted moves the cells a placed sprite
// stood on: the delete's undo puts it back on them, not on the old pixels.
void TestPlacedSpritesAcrossDocuments::placedSpriteComesBackWhereItsCellsLieNow()
{
    QFETCH(QPoint, at);
    QFETCH(QSize, size);
    QFETCH(int, alignment);
    QFETCH(QList<QPoint>, back);

    Fixture f;
    placeOne(f, at);
    f.spriteStructure(QStringLiteral("Delete Sprite"), [&] { f.bank->deleteSprite(1); });
    QVERIFY(f.map->sprites().isEmpty());

    f.map->resize(size, Qt::Alignment(alignment));
    f.stack(BankOwner)->undo();
    QList<QPoint> places;
    for (const Map::PlacedSprite& sprite : f.map->sprites())
        places.append(QPoint(sprite.x, sprite.y));
    QCOMPARE(places, back);
}

void TestPlacedSpritesAcrossDocuments::placedSpriteTakenAwayWhileDroppedStaysAway_data()
{
    QTest::addColumn<bool>("pairFirst");
    QTest::newRow("its step undone") << false;
    QTest::newRow("its step undone after an Undo+Redo pair") << true;
}

// A map step placed a second sprite equal to one placed before it; the
// sprite's delete dropped both, and the step's undo, out of order, could not
// take its own away then. The delete's undo leaves that one away: undoing
// every step gives back the start, and redoing them the end.
void TestPlacedSpritesAcrossDocuments::placedSpriteTakenAwayWhileDroppedStaysAway()
{
    QFETCH(bool, pairFirst);
    Fixture f;
    const QList<Map::PlacedSprite> start = placeOne(f, QPoint(16, 0));
    const Map::State before = f.map->state();
    // Placed again: an equal sprite with no key yet, as a copy is placed.
    Map::PlacedSprite again = start.first();
    again.key = 0;
    f.map->sprites().append(again);
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    mapStack->push(new MapEditCommand(QStringLiteral("Place Again"), f.map, before, f.map->state()));
    const QList<Map::PlacedSprite> both = f.map->sprites();
    f.spriteStructure(QStringLiteral("Delete Sprite"), [&] { f.bank->deleteSprite(1); });
    QVERIFY(f.map->sprites().isEmpty());

    QUndoStack* bankStack = f.stack(BankOwner);
    if (pairFirst) {
        mapStack->undo();
        mapStack->redo();
    }
    mapStack->undo();
    QVERIFY(f.map->sprites().isEmpty());
    bankStack->undo();
    QVERIFY(Map::sameSprites(f.map->sprites(), start));

    mapStack->redo();
    QVERIFY(Map::sameSprites(f.map->sprites(), both));
    bankStack->redo();
    QVERIFY(f.map->sprites().isEmpty());
    bankStack->undo();
    QVERIFY(Map::sameSprites(f.map->sprites(), both));
}

void TestPlacedSpritesAcrossDocuments::placedSpriteBackSinceMovesWithItsCells_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QList<QPoint>>("back");

    QTest::newRow("two columns added on the left, undone")
        << QSize(6, 4) << int(Qt::AlignRight) << QList<QPoint> { QPoint(8, 8) };
    // Cut away, it cannot come back while the map is cut; once the resize
    // is undone it does, and its redo cuts it away again.
    QTest::newRow("its column cut away, undone and redone")
        << QSize(2, 4) << int(Qt::AlignRight) << QList<QPoint>();
}

// A map resize recorded while a sprite's delete had dropped a placed sprite
// never held it; the delete's undo puts it back on its cells, and the
// resize's undo or redo since moves it with them, or takes it away with
// them.
void TestPlacedSpritesAcrossDocuments::placedSpriteBackSinceMovesWithItsCells()
{
    QFETCH(QSize, size);
    QFETCH(int, alignment);
    QFETCH(QList<QPoint>, back);

    Fixture f;
    placeOne(f, QPoint(8, 8));
    f.spriteStructure(QStringLiteral("Delete Sprite"), [&] { f.bank->deleteSprite(1); });
    const Map::State before = f.map->state();
    f.map->resize(size, Qt::Alignment(alignment));
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    mapStack->push(new MapEditCommand(QStringLiteral("Resize"), f.map, before, f.map->state()));
    QUndoStack* bankStack = f.stack(BankOwner);
    const auto places = [&f] {
        QList<QPoint> result;
        for (const Map::PlacedSprite& sprite : f.map->sprites())
            result.append(QPoint(sprite.x, sprite.y));
        return result;
    };

    bankStack->undo();
    if (!back.isEmpty()) {
        mapStack->undo();
        QCOMPARE(places(), back);
        return;
    }
    QVERIFY(f.map->sprites().isEmpty());
    mapStack->undo();
    bankStack->redo();
    bankStack->undo();
    QCOMPARE(places(), QList<QPoint> { QPoint(8, 8) });
    mapStack->redo();
    QCOMPARE(places(), back);
}

QTEST_GUILESS_MAIN(TestPlacedSpritesAcrossDocuments)

#include "tst_placedspritesacrossdocuments.moc"
