/*
 * Checks the shared enums from two sides: through the meta-object system, where an enum is looked
 * up by name and a value is turned back into its key, and as plain bit values. The data rows feed
 * namedValues one enum at a time. tileAttributeBits takes no rows and pins how the flags combine
 * and print.
 */
#include "model/quorvane.h"

#include <QMetaEnum>
#include <QtTest>

// The shared enums must keep their values (they are stored in files and
// clipboards) and print their names through the meta-object system.
class TestEnums : public QObject
{
    Q_OBJECT

private slots:
    void namedValues_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("sprite") << QByteArray("Sprite") << int(Quorvane::EightBit) << QByteArray("EightBit");
        QTest::newRow("position") << QByteArray("Position") << int(Quorvane::End) << QByteArray("End");
        QTest::newRow("mode") << QByteArray("ImageMode") << int(Quorvane::LoRes_128x96)
                              << QByteArray("LoRes_128x96");
        // The other rows take their number from the enumerator, so only this one, with its literal
        // 1, ties a fixed number to a key.
        QTest::newRow("object") << QByteArray("MapObjectType") << 1 << QByteArray("HorizontalPlatform");
    }

    void namedValues()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, value);
        QFETCH(QByteArray, key);
        const QMetaObject& mo = Quorvane::staticMetaObject;
        const int i = mo.indexOfEnumerator(name.constData());
        QVERIFY2(i >= 0, "enum not registered");
        QCOMPARE(QByteArray(mo.enumerator(i).valueToKey(value)), key);
    }

    void tileAttributeBits()
    {
        // Solid must equal the four side bits together, with no extra bit.
        QCOMPARE(int(TileAttribute::Solid),
                 TileAttribute::TopSolid | TileAttribute::LeftSolid | TileAttribute::RightSolid
                     | TileAttribute::BottomSolid);
        QCOMPARE(int(TileAttribute::Door), 0x80);
        QString printed;
        QDebug(&printed) << Quorvane::TileAttributes(TileAttribute::Deadly | TileAttribute::Ladder);
        QVERIFY(printed.contains("Deadly"));
        QVERIFY(printed.contains("Ladder"));
    }
};

QTEST_GUILESS_MAIN(TestEnums)
#include "tst_enums.moc"
