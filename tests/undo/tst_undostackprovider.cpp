#include <QUndoStack>
#include <QtTest>

#include <optional>

#include "undo/mapeditcommand.h"
#include "undo/support/editrecorderfixture.h"
#include "undo/undostackprovider.h"
#include "undo/undostep.h"

namespace {

using namespace EditRecorderTest;

// One recorded edit of the owner's, the n-th of the test.
void editOf(Fixture& f, Owner owner, int n)
{
    switch (owner) {
    case TileSetOwner:
        f.tiles->insertTile(n % f.tiles->tileCount());
        break;
    case BankOwner:
        f.spriteStructure(QStringLiteral("Add Sprite"), [&f] { f.bank->addSprite(); });
        break;
    case PaletteOwner:
        f.palette->setColour(n, QColor(n * 20, 255 - n * 20, n * 7));
        break;
    case BlocksOwner:
        f.block1->setDelay(n + 1);
        break;
    }
}

// What the recorded edits change: everything but the maps.
UndoTest::World recorded(Fixture& f)
{
    UndoTest::World world = UndoTest::capture(f.project.get(), f.tiles);
    world.maps.clear();
    return world;
}

// The stack's steps bottom first, by the number `made` gives each, with
// "|" at the index.
QString layout(const QUndoStack* stack, const QHash<quint64, int>& made)
{
    QStringList out;
    for (int i = 0; i <= stack->count(); ++i) {
        if (i == stack->index())
            out << QStringLiteral("|");
        if (i == stack->count())
            break;
        const auto* step = dynamic_cast<const UndoStep*>(stack->command(i));
        out << (step ? QString::number(made.value(step->serial(), 0)) : QStringLiteral("?"));
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

Q_DECLARE_METATYPE(EditRecorderTest::Owner)

class TestUndoStackProvider : public QObject
{
    Q_OBJECT

private slots:
    void stackPerDocument();
    void recorderStack_data();
    void recorderStack();
    void stackDeletedElsewhereIsMadeAgain();
    void providerFunctionOutlivingProvider();
    void removedStackHandsOnOtherDocumentsSteps_data();
    void removedStackHandsOnOtherDocumentsSteps();
    void stepsOfARemovedDocumentGoWithTheStack();
};

void TestUndoStackProvider::stackPerDocument()
{
    UndoStackProvider provider;
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    QUndoStack* stackA = provider.undoStackFor(a);
    QVERIFY(stackA);
    QCOMPARE(provider.undoStackFor(a), stackA);
    QUndoStack* stackB = provider.undoStackFor(b);
    QVERIFY(stackB);
    QVERIFY(stackB != stackA);
    QCOMPARE(stackA->parent(), provider.group());
    QVERIFY(provider.group()->stacks().contains(stackA));
    QVERIFY(provider.group()->stacks().contains(stackB));
    QCOMPARE(provider.stacks().size(), 2);
    QCOMPARE(provider.stacks().value(b), stackB);
    // A null id is a document id like any other.
    QUndoStack* stackNull = provider.undoStackFor(QUuid());
    QVERIFY(stackNull);
    QCOMPARE(provider.undoStackFor(QUuid()), stackNull);
}

void TestUndoStackProvider::recorderStack_data()
{
    QTest::addColumn<int>("active"); // -1 none, 0 the asked document's, 1 another document's
    QTest::addColumn<bool>("askKnown"); // whether the asked id has a stack yet
    QTest::addColumn<int>("expected"); // 0 the asked document's, 1 the other's

    QTest::newRow("none active, known id") << -1 << true << 0;
    QTest::newRow("none active, new id") << -1 << false << 0;
    QTest::newRow("own stack active") << 0 << true << 0;
    QTest::newRow("other stack active, known id") << 1 << true << 1;
    QTest::newRow("other stack active, new id") << 1 << false << 1;
}

void TestUndoStackProvider::recorderStack()
{
    QFETCH(int, active);
    QFETCH(bool, askKnown);
    QFETCH(int, expected);

    UndoStackProvider provider;
    const QUuid asked = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    QUndoStack* otherStack = provider.undoStackFor(other);
    QUndoStack* askedStack = askKnown || active == 0 ? provider.undoStackFor(asked) : nullptr;
    if (active == 0)
        provider.group()->setActiveStack(askedStack);
    else if (active == 1)
        provider.group()->setActiveStack(otherStack);

    QUndoStack* result = provider.recorderUndoStack(asked);
    QVERIFY(result);
    if (expected == 1) {
        QCOMPARE(result, otherStack);
        // The asked document gets no stack of its own from this.
        QCOMPARE(provider.stacks().contains(asked), askKnown);
    } else {
        QCOMPARE(result, provider.undoStackFor(asked));
    }
    // The function handed to the edit recorder answers the same.
    QCOMPARE(provider.recorderProvider()(asked), result);
}

void TestUndoStackProvider::stackDeletedElsewhereIsMadeAgain()
{
    UndoStackProvider provider;
    const QUuid id = QUuid::createUuid();
    QPointer<QUndoStack> first = provider.undoStackFor(id);
    delete first.data();
    QUndoStack* second = provider.undoStackFor(id);
    QVERIFY(second);
    QVERIFY(provider.group()->stacks().contains(second));

    provider.clear();
    QVERIFY(provider.stacks().isEmpty());
    QVERIFY(provider.group()->stacks().isEmpty());
    QVERIFY(provider.undoStackFor(id));
}

void TestUndoStackProvider::providerFunctionOutlivingProvider()
{
    auto* provider = new UndoStackProvider;
    const UndoStackProvider::Provider function = provider->recorderProvider();
    QVERIFY(function(QUuid::createUuid()));
    delete provider;
    QCOMPARE(function(QUuid::createUuid()), nullptr);
}

void TestUndoStackProvider::removedStackHandsOnOtherDocumentsSteps_data()
{
    QTest::addColumn<Owner>("owner");
    // Made in this order, each step numbered from 1: o an edit with the
    // owner's stack in front, m one with the map's in front, M the map's own
    // edit; u an undo on the owner's stack, U one on the map's.
    QTest::addColumn<QString>("history");
    // Milliseconds between edits: 0 lies within every merge window.
    QTest::addColumn<int>("apart");
    // The owner's stack once the map's is removed, bottom first, "|" at the
    // index.
    QTest::addColumn<QString>("expected");

    const struct
    {
        const char* name;
        const char* history;
        int apart;
        const char* expected;
    } shapes[] = {
        { "one step made with the map in front", "m", 1000, "1 |" },
        { "made in turns", "omom", 1000, "1 2 3 4 |" },
        { "the map's own step goes with it", "omMom", 1000, "1 2 4 5 |" },
        { "undone in both", "omomUu", 1000, "1 2 | 3 4" },
        { "undone moved step, done own made after", "mUo", 1000, "2 | 1" },
        { "undone own step, done moved made after", "oum", 1000, "2 | 1" },
        { "undone moved steps keep their order", "ommUU", 1000, "1 | 2 3" },
        { "within the merge windows", "om", 0, "1 2 |" },
    };
    const struct
    {
        const char* name;
        Owner owner;
    } owners[] = {
        { "tile set", TileSetOwner },
        { "sprite bank", BankOwner },
        { "palette", PaletteOwner },
        { "blocks", BlocksOwner },
    };
    for (const auto& owner : owners) {
        for (const auto& shape : shapes)
            QTest::addRow("%s: %s", owner.name, shape.name)
                << owner.owner << QString::fromLatin1(shape.history) << shape.apart
                << QString::fromLatin1(shape.expected);
    }
}

void TestUndoStackProvider::removedStackHandsOnOtherDocumentsSteps()
{
    QFETCH(Owner, owner);
    QFETCH(QString, history);
    QFETCH(int, apart);
    QFETCH(QString, expected);

    Fixture f;
    const QUuid mapId = f.map->id();
    QUndoStack* own = f.provider.undoStackFor(f.idOf(owner));
    QPointer<QUndoStack> mapStack = f.provider.undoStackFor(mapId);
    const UndoTest::World first = recorded(f);
    QHash<quint64, int> made; // serial -> number
    int count = 0;
    const auto note = [&](QUndoStack* stack) {
        QVERIFY(stack->count() > 0);
        const auto* step = dynamic_cast<const UndoStep*>(stack->command(stack->index() - 1));
        QVERIFY(step);
        QVERIFY(!made.contains(step->serial()));
        made.insert(step->serial(), count);
    };
    // Before the undos, when the history ends with them.
    std::optional<UndoTest::World> peak;
    for (const QChar c : history) {
        UndoTest::FakeClock::advance(apart);
        if (c == QLatin1Char('u') || c == QLatin1Char('U')) {
            if (!peak)
                peak = recorded(f);
            (c == QLatin1Char('u') ? own : mapStack.data())->undo();
            continue;
        }
        ++count;
        peak.reset();
        if (c == QLatin1Char('M')) {
            const Map::State before = f.map->state();
            TileMap::TileData cell;
            cell.visible = true;
            f.map->tileMap()->setCell(QPoint(1, 1), f.map->tileMap()->withTile(cell, 1 + count % 8));
            mapStack->push(new MapEditCommand(QStringLiteral("Paint"), f.map, before, f.map->state()));
        } else {
            QUndoStack* front = c == QLatin1Char('o') ? own : mapStack.data();
            f.provider.group()->setActiveStack(front);
            editOf(f, owner, count);
        }
        note(c == QLatin1Char('o') ? own : mapStack.data());
        if (QTest::currentTestFailed())
            return;
    }
    const UndoTest::World last = recorded(f);
    own->setClean();

    f.provider.remove(mapId);
    QVERIFY(!mapStack);
    QCOMPARE(f.provider.stacks().value(f.idOf(owner)), own);
    // Moving the steps applied nothing.
    QVERIFY(recorded(f) == last);
    QCOMPARE(layout(own, made), expected);
    // Its saved state is lost among the steps moved in.
    QVERIFY(!own->isClean());

    // Every step undone gives back the first state; the done ones redone,
    // the last.
    const int done = own->index();
    while (own->canUndo())
        own->undo();
    QVERIFY(recorded(f) == first);
    for (int i = 0; i < done; ++i)
        own->redo();
    QVERIFY(recorded(f) == last);
    // The steps undone before the move redo as they would have there.
    while (own->canRedo())
        own->redo();
    if (peak)
        QVERIFY(recorded(f) == *peak);
}

void TestUndoStackProvider::stepsOfARemovedDocumentGoWithTheStack()
{
    Fixture f;
    const QUuid tiles = f.tiles->id();
    QUndoStack* mapStack = f.provider.undoStackFor(f.map->id());
    f.provider.group()->setActiveStack(mapStack);
    f.tiles->insertTile(0);
    f.palette->setColour(2, QColor(1, 2, 3));
    QCOMPARE(mapStack->count(), 2);
    // The tile set's stack goes first, as when it is deleted.
    f.provider.undoStackFor(tiles);
    f.provider.remove(tiles);

    f.provider.remove(f.map->id());
    QVERIFY(!f.provider.stacks().contains(tiles));
    QCOMPARE(UndoTest::texts(f.provider.stacks().value(f.palette->id())), QStringList { QStringLiteral("Colour") });
}

QTEST_GUILESS_MAIN(TestUndoStackProvider)
#include "tst_undostackprovider.moc"
