// Placed sprites between a map's steps and its sprite bank's Delete Sprite,
// undone and redone in any order across the two documents. A placed sprite is
// what its map's own steps made: it names its sprite by key, shows while the
// sprite is in the bank and is hidden while it is deleted; no step of the
// bank adds, drops or moves it.
#include <QUndoStack>
#include <QtTest>

#include "model/numbering.h"
#include "undo/mapeditcommand.h"
#include "undo/support/editrecorderfixture.h"

using namespace EditRecorderTest;

class TestPlacedSpritesAcrossDocuments : public QObject
{
    Q_OBJECT

private slots:
    void placedSpriteTakenAwayComesBackWithItsOwnUndo_data();
    void placedSpriteTakenAwayComesBackWithItsOwnUndo();
    void placedSpritePlacedWhileHiddenShowsOnce();
    void placedSpriteTakenAwayComesBackWhereItsCellsLieNow();
    void placedSpriteStaysWhereItsMapLeftIt();
    void placedSpriteHiddenMovesWithItsCells_data();
    void placedSpriteHiddenMovesWithItsCells();
    void placedSpriteTakenAwayWhileHiddenStaysAway_data();
    void placedSpriteTakenAwayWhileHiddenStaysAway();
    void placedSpriteHiddenMovesWithItsCellsByStep_data();
    void placedSpriteHiddenMovesWithItsCellsByStep();
    void placedSpritesComeBackWithTheirOwnUndo_data();
    void placedSpritesComeBackWithTheirOwnUndo();
};

namespace {

// A single placed sprite of the fixture's sprite 1, keyed.
QList<Map::PlacedSprite> placeOne(Fixture& f, const QPoint& at = QPoint(16, 8))
{
    Map::PlacedSprite placed;
    placed.bank = f.bank->id();
    placed.spriteKey = Numbering::numberKey(1);
    placed.x = at.x();
    placed.y = at.y();
    f.map->sprites().append(f.map->namedByKey(placed));
    f.map->keySprites();
    return f.map->sprites();
}

// The placed sprites the map shows: those of a sprite in its bank.
QList<Map::PlacedSprite> shown(const Fixture& f)
{
    QList<Map::PlacedSprite> result;
    for (const Map::PlacedSprite& sprite : f.map->sprites()) {
        if (!f.map->isHidden(sprite))
            result.append(sprite);
    }
    return result;
}

} // namespace

void TestPlacedSpritesAcrossDocuments::placedSpriteTakenAwayComesBackWithItsOwnUndo_data()
{
    QTest::addColumn<bool>("redoneFirst");
    QTest::newRow("the map step undone while the sprite is gone") << false;
    QTest::newRow("the map step undone and redone while the sprite is gone") << true;
}

// A map step took a placed sprite away; its sprite's delete came after. The
// step's undo, out of order, puts the placed sprite back, hidden while its
// sprite is gone; the delete's undo shows it again, so that undoing every
// step gives back the start in any order.
void TestPlacedSpritesAcrossDocuments::placedSpriteTakenAwayComesBackWithItsOwnUndo()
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
    QVERIFY(Map::sameSprites(f.map->sprites(), start));
    QVERIFY(shown(f).isEmpty());
    if (redoneFirst) {
        mapStack->redo();
        QVERIFY(f.map->sprites().isEmpty());
        bankStack->undo();
        QVERIFY(f.map->sprites().isEmpty());
        mapStack->undo();
        QVERIFY(Map::sameSprites(shown(f), start));
        return;
    }
    bankStack->undo();
    QVERIFY(Map::sameSprites(shown(f), start));
    // The delete's redo and undo hide and show it; the step's redo and undo
    // take it away and put it back.
    bankStack->redo();
    QVERIFY(Map::sameSprites(f.map->sprites(), start));
    QVERIFY(shown(f).isEmpty());
    bankStack->undo();
    QVERIFY(Map::sameSprites(shown(f), start));
    mapStack->redo();
    QVERIFY(f.map->sprites().isEmpty());
    mapStack->undo();
    QVERIFY(Map::sameSprites(shown(f), start));
}

// A map step placed a sprite that the sprite's delete hid; the step's undo
// and redo, out of order, take it away and put it back, hidden. The delete's
// undo shows it once.
void TestPlacedSpritesAcrossDocuments::placedSpritePlacedWhileHiddenShowsOnce()
{
    Fixture f;
    const Map::State before = f.map->state();
    const QList<Map::PlacedSprite> placed = placeOne(f);
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    mapStack->push(new MapEditCommand(QStringLiteral("Place Sprite"), f.map, before, f.map->state()));
    f.spriteStructure(QStringLiteral("Delete Sprite"), [&] { f.bank->deleteSprite(1); });
    QUndoStack* bankStack = f.stack(BankOwner);
    QVERIFY(Map::sameSprites(f.map->sprites(), placed));
    QVERIFY(shown(f).isEmpty());

    mapStack->undo();
    QVERIFY(f.map->sprites().isEmpty());
    mapStack->redo();
    QVERIFY(Map::sameSprites(f.map->sprites(), placed));
    QVERIFY(shown(f).isEmpty());
    bankStack->undo();
    QVERIFY(Map::sameSprites(shown(f), placed));
    mapStack->undo();
    QVERIFY(f.map->sprites().isEmpty());
}

// A resize moved a placed sprite with its cells, then a map step took it
// away, then its sprite was deleted. The step's and the resize's undo put it
// back on its first cells, hidden; the sprite's return shows it there.
void TestPlacedSpritesAcrossDocuments::placedSpriteTakenAwayComesBackWhereItsCellsLieNow()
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
    QVERIFY(Map::sameSprites(f.map->sprites(), start));
    QVERIFY(shown(f).isEmpty());
    f.stack(BankOwner)->undo();
    QVERIFY(Map::sameSprites(shown(f), start));
}

// A sprite's delete and its undo and redo leave the map's placed sprites
// where the map's own steps left them, whatever those did in between: the
// delete writes no map, so neither can its undo.
void TestPlacedSpritesAcrossDocuments::placedSpriteStaysWhereItsMapLeftIt()
{
    Fixture f;
    for (int sprite = 0; sprite < 3; ++sprite) {
        Map::PlacedSprite placed;
        placed.bank = f.bank->id();
        placed.spriteKey = Numbering::numberKey(sprite);
        placed.x = 16 * sprite;
        f.map->sprites().append(f.map->namedByKey(placed));
    }
    const QList<Map::PlacedSprite> first = f.map->sprites();
    f.spriteStructure(QStringLiteral("Delete Sprite"), [&] { f.bank->deleteSprite(1); });
    QCOMPARE(f.map->sprites(), first);
    QCOMPARE(shown(f), QList<Map::PlacedSprite>({ first.at(0), first.at(2) }));

    // The map's placed sprites all removed, as one step of the map's own.
    const Map::State kept = f.map->state();
    f.map->sprites().clear();
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    mapStack->push(new MapEditCommand(QStringLiteral("Delete"), f.map, kept, f.map->state()));

    QUndoStack* bankStack = f.stack(BankOwner);
    bankStack->undo();
    QVERIFY(f.map->sprites().isEmpty());
    bankStack->redo();
    QVERIFY(f.map->sprites().isEmpty());

    mapStack->undo();
    QCOMPARE(f.map->sprites(), first);
    bankStack->undo();
    QCOMPARE(shown(f), first);

    // With the first placed sprite removed since, a Redo+Undo pair of the
    // delete changes nothing of the map.
    const Map::State all = f.map->state();
    f.map->sprites() = first.mid(1);
    mapStack->push(new MapEditCommand(QStringLiteral("Delete"), f.map, all, f.map->state()));
    bankStack->redo();
    QCOMPARE(shown(f), first.mid(2));
    bankStack->undo();
    QCOMPARE(f.map->sprites(), first.mid(1));
    QCOMPARE(shown(f), first.mid(1));
}

void TestPlacedSpritesAcrossDocuments::placedSpriteHiddenMovesWithItsCells_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QList<QPoint>>("back");

    QTest::newRow("two columns added on the left")
        << QPoint(16, 8) << QSize(6, 4) << int(Qt::AlignRight) << QList<QPoint> { QPoint(32, 8) };
    QTest::newRow("a row added on top, centred")
        << QPoint(16, 8) << QSize(4, 6) << int(Qt::AlignCenter) << QList<QPoint> { QPoint(16, 16) };
    // Its cells are gone: it goes with them.
    QTest::newRow("its column cut away")
        << QPoint(0, 8) << QSize(2, 4) << int(Qt::AlignRight) << QList<QPoint>();
}

// A resize made while its sprite was deleted moves the cells a hidden placed
// sprite stands on, and it with them: the delete's undo shows it on them, not
// on the old pixels.
void TestPlacedSpritesAcrossDocuments::placedSpriteHiddenMovesWithItsCells()
{
    QFETCH(QPoint, at);
    QFETCH(QSize, size);
    QFETCH(int, alignment);
    QFETCH(QList<QPoint>, back);

    Fixture f;
    placeOne(f, at);
    f.spriteStructure(QStringLiteral("Delete Sprite"), [&] { f.bank->deleteSprite(1); });
    QVERIFY(shown(f).isEmpty());

    f.map->resize(size, Qt::Alignment(alignment));
    f.stack(BankOwner)->undo();
    QList<QPoint> places;
    for (const Map::PlacedSprite& sprite : shown(f))
        places.append(QPoint(sprite.x, sprite.y));
    QCOMPARE(places, back);
    QCOMPARE(f.map->sprites().size(), back.size());
}

void TestPlacedSpritesAcrossDocuments::placedSpriteTakenAwayWhileHiddenStaysAway_data()
{
    QTest::addColumn<bool>("pairFirst");
    QTest::newRow("its step undone") << false;
    QTest::newRow("its step undone after an Undo+Redo pair") << true;
}

// A map step placed a second sprite equal to one placed before it; the
// sprite's delete hid both, and the step's undo, out of order, takes its own
// away. The delete's undo shows the first alone: undoing every step gives
// back the start, and redoing them the end.
void TestPlacedSpritesAcrossDocuments::placedSpriteTakenAwayWhileHiddenStaysAway()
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
    QVERIFY(shown(f).isEmpty());
    QVERIFY(Map::sameSprites(f.map->sprites(), both));

    QUndoStack* bankStack = f.stack(BankOwner);
    if (pairFirst) {
        mapStack->undo();
        mapStack->redo();
    }
    mapStack->undo();
    QVERIFY(Map::sameSprites(f.map->sprites(), start));
    QVERIFY(shown(f).isEmpty());
    bankStack->undo();
    QVERIFY(Map::sameSprites(shown(f), start));

    mapStack->redo();
    QVERIFY(Map::sameSprites(shown(f), both));
    bankStack->redo();
    QVERIFY(shown(f).isEmpty());
    bankStack->undo();
    QVERIFY(Map::sameSprites(shown(f), both));
}

void TestPlacedSpritesAcrossDocuments::placedSpriteHiddenMovesWithItsCellsByStep_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QList<QPoint>>("back");

    QTest::newRow("two columns added on the left, undone")
        << QSize(6, 4) << int(Qt::AlignRight) << QList<QPoint> { QPoint(8, 8) };
    // Cut away, it is not on the map while the map is cut; once the resize
    // is undone it is, and its redo cuts it away again.
    QTest::newRow("its column cut away, undone and redone")
        << QSize(2, 4) << int(Qt::AlignRight) << QList<QPoint>();
}

// A map resize recorded while a sprite's delete hid a placed sprite holds it
// as the map does; the delete's undo shows it on its cells, and the resize's
// undo or redo since moves it with them, or takes it away with them.
void TestPlacedSpritesAcrossDocuments::placedSpriteHiddenMovesWithItsCellsByStep()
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
        for (const Map::PlacedSprite& sprite : shown(f))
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

// A map's placed sprites come back with its own steps' undo, whatever the
// bank's steps did or undid in between: every sprite step of the bank made
// after the map's, undone or not, in either order.
void TestPlacedSpritesAcrossDocuments::placedSpritesComeBackWithTheirOwnUndo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bankUndoneFirst");
    for (const QString& text :
         { QStringLiteral("Delete Sprite"), QStringLiteral("Move Sprite"), QStringLiteral("Add Sprite"),
           QStringLiteral("Copy Sprite"), QStringLiteral("Clear Sprite") }) {
        QTest::newRow(qPrintable(text + QStringLiteral(", the map undone first"))) << text << false;
        QTest::newRow(qPrintable(text + QStringLiteral(", the bank undone first"))) << text << true;
    }
}

void TestPlacedSpritesAcrossDocuments::placedSpritesComeBackWithTheirOwnUndo()
{
    QFETCH(QString, text);
    QFETCH(bool, bankUndoneFirst);
    Fixture f;
    const auto place = [&f](int sprite, int x) {
        Map::PlacedSprite placed;
        placed.bank = f.bank->id();
        placed.spriteKey = Numbering::numberKey(sprite);
        placed.x = x;
        f.map->sprites().append(f.map->namedByKey(placed));
    };
    place(0, 0);
    place(1, 16);
    f.map->keySprites();
    const QList<Map::PlacedSprite> start = f.map->sprites();
    const QImage sheet = f.bank->sheet();
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    // The map's own steps: one placed on sprite 2, the first taken away, the
    // second moved.
    Map::State before = f.map->state();
    place(2, 32);
    mapStack->push(new MapEditCommand(QStringLiteral("Place Sprite"), f.map, before, f.map->state()));
    before = f.map->state();
    f.map->sprites().removeFirst();
    mapStack->push(new MapEditCommand(QStringLiteral("Delete Placed Sprite"), f.map, before, f.map->state()));
    before = f.map->state();
    f.map->sprites()[0].y = 8;
    mapStack->push(new MapEditCommand(QStringLiteral("Move Placed Sprite"), f.map, before, f.map->state()));
    const QList<Map::PlacedSprite> end = f.map->sprites();

    // The bank's step on sprite 1 or 2, each placed on the map.
    f.spriteStructure(text, [&] {
        if (text == QStringLiteral("Delete Sprite")) {
            f.bank->deleteSprite(1);
        } else if (text == QStringLiteral("Add Sprite")) {
            f.bank->addSprite();
        } else if (text == QStringLiteral("Copy Sprite")) {
            f.bank->setImage(2, f.bank->sprite(3));
        } else if (text == QStringLiteral("Clear Sprite")) {
            QImage blank = f.bank->sprite(1);
            blank.fill(0);
            f.bank->setImage(1, blank);
        } else {
            const QImage moved = f.bank->sprite(2);
            f.bank->setImage(2, f.bank->sprite(1));
            f.bank->setImage(1, moved);
            emit f.bank->spriteMoved(2, 1);
        }
    });
    QVERIFY(Map::sameSprites(f.map->sprites(), end));
    QUndoStack* bankStack = f.stack(BankOwner);

    if (bankUndoneFirst) {
        bankStack->undo();
        QVERIFY(Map::sameSprites(f.map->sprites(), end));
    }
    // Each of the map's undos gives back what it held before, the bank's
    // step undone or not.
    mapStack->undo();
    mapStack->undo();
    mapStack->undo();
    QVERIFY(Map::sameSprites(f.map->sprites(), start));
    if (!bankUndoneFirst) {
        bankStack->undo();
        QVERIFY(Map::sameSprites(f.map->sprites(), start));
    }
    // Each shows the sprite it showed at the start, under the same number.
    QCOMPARE(f.bank->sheet(), sheet);
    QCOMPARE(f.map->spriteNumber(f.map->sprites().at(0)), 0);
    QCOMPARE(f.map->spriteNumber(f.map->sprites().at(1)), 1);
    QCOMPARE(shown(f), start);

    // Redoing everything gives the end, in either order.
    if (bankUndoneFirst)
        bankStack->redo();
    mapStack->redo();
    mapStack->redo();
    mapStack->redo();
    if (!bankUndoneFirst)
        bankStack->redo();
    QVERIFY(Map::sameSprites(f.map->sprites(), end));
}

QTEST_GUILESS_MAIN(TestPlacedSpritesAcrossDocuments)

#include "tst_placedspritesacrossdocuments.moc"
