#include "storage/jsonshape.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using Keys = QList<QByteArray>;
using Values = QList<QJsonValue>;

Q_DECLARE_METATYPE(Values)

namespace {

// The same object as the writers made before: every key inserted in turn.
QJsonObject inserted(const Keys& keys, const Values& values)
{
    QJsonObject object;
    for (qsizetype i = 0; i < keys.size(); ++i)
        object.insert(QString::fromLatin1(keys.at(i)), values.at(i));
    return object;
}

// The shape's object for three keys; keys and values come in threes.
QJsonObject shaped(const JsonShape& shape, const Values& values)
{
    return shape.make({ values.at(0), values.at(1), values.at(2) });
}

// The shape's object for any count of values up to four.
QJsonObject madeWith(const JsonShape& shape, const Values& values)
{
    switch (values.size()) {
    case 0:
        return shape.make({});
    case 1:
        return shape.make({ values.at(0) });
    case 2:
        return shape.make({ values.at(0), values.at(1) });
    case 3:
        return shaped(shape, values);
    default:
        return shape.make({ values.at(0), values.at(1), values.at(2), values.at(3) });
    }
}

JsonShape shapeOf(const Keys& keys)
{
    return JsonShape { QLatin1StringView(keys.at(0)), QLatin1StringView(keys.at(1)),
                       QLatin1StringView(keys.at(2)) };
}

} // namespace

class TestJsonShape : public QObject
{
    Q_OBJECT

private slots:
    void madeAsInserted_data()
    {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<Values>("values");
        QTest::newRow("keys in order") << Keys { "a", "b", "c" } << Values { 1, 2, 3 };
        QTest::newRow("keys reversed") << Keys { "value", "offset", "attributes" } << Values { 7, 15, 0 };
        QTest::newRow("keys mixed") << Keys { "offset", "attributes", "value" } << Values { 4, 1, 6 };
        QTest::newRow("every kind of value")
            << Keys { "name", "flip", "frames" }
            << Values { QStringLiteral("Block \u00e9"), true, QJsonArray { 1, QJsonObject { { "x", 2 } } } };
        QTest::newRow("negative and large numbers")
            << Keys { "x", "y", "z" } << Values { -32768, 2147483647, -1 };
    }

    void madeAsInserted()
    {
        QFETCH(Keys, keys);
        QFETCH(Values, values);
        const JsonShape shape = shapeOf(keys);
        QVERIFY(shape.isValid());
        const QJsonObject made = shaped(shape, values);
        QCOMPARE(made, inserted(keys, values));
        QCOMPARE(QJsonDocument(made).toJson(), QJsonDocument(inserted(keys, values)).toJson());
    }

    void mismatchMakesNoObject_data()
    {
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<Values>("values");
        QTest::addColumn<bool>("valid");
        QTest::newRow("a value short") << Keys { "a", "b", "c" } << Values { 1, 2 } << true;
        QTest::newRow("no values") << Keys { "a", "b", "c" } << Values {} << true;
        QTest::newRow("a value over") << Keys { "a", "b", "c" } << Values { 1, 2, 3, 4 } << true;
        QTest::newRow("a key given twice") << Keys { "a", "b", "a" } << Values { 1, 2, 3 } << false;
        QTest::newRow("a key given twice, a value short") << Keys { "x", "x", "y" } << Values { 1, 2 } << false;
    }

    // Values that are not one for each key make an empty object, never one
    // with a value under another's key or a key left without its value.
    void mismatchMakesNoObject()
    {
        QFETCH(Keys, keys);
        QFETCH(Values, values);
        const JsonShape shape = shapeOf(keys);
        QTEST(shape.isValid(), "valid");
        QCOMPARE(madeWith(shape, values), QJsonObject());
        // The shape still makes whole objects afterwards when it is valid.
        if (shape.isValid())
            QCOMPARE(shaped(shape, { 7, 8, 9 }), inserted(keys, { 7, 8, 9 }));
    }

    // Each object is its own: filling one leaves the others and the shape
    // as they were.
    void objectsShareNoValues()
    {
        const Keys keys { "offset", "attributes", "value" };
        const JsonShape shape = shapeOf(keys);
        const Values first { 1, 2, 3 };
        const Values second { 9, 8, 7 };
        const QJsonObject a = shaped(shape, first);
        QJsonObject b = shaped(shape, second);
        b.insert(QStringLiteral("offset"), 5);
        QCOMPARE(a, inserted(keys, first));
        QCOMPARE(shaped(shape, second), inserted(keys, second));
    }
};

QTEST_GUILESS_MAIN(TestJsonShape)
#include "tst_jsonshape.moc"
