#include <QUndoStack>
#include <QtTest>

#include "undo/undostackprovider.h"

class TestUndoStackProvider : public QObject
{
    Q_OBJECT

private slots:
    void stackPerDocument();
    void recorderStack_data();
    void recorderStack();
    void stackDeletedElsewhereIsMadeAgain();
    void providerFunctionOutlivingProvider();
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

QTEST_GUILESS_MAIN(TestUndoStackProvider)
#include "tst_undostackprovider.moc"
