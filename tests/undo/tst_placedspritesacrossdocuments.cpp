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
};

namespace {

// A single placed sprite of the fixture's sprite 1, keyed.
QList<Map::PlacedSprite> placeOne(Fixture& f)
{
    Map::PlacedSprite placed;
    placed.bank = f.bank->id();
    placed.sprite = 1;
    placed.x = 16;
    placed.y = 8;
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

QTEST_MAIN(TestPlacedSpritesAcrossDocuments)
#include "tst_placedspritesacrossdocuments.moc"
