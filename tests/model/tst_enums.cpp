#include "model/quorvane.h"

#include <QMetaEnum>
#include <QtTest>

// The shared enums must keep their values (they are stored in files and
// clipboards) and print their names through the meta-object system.
class TestEnums : public QObject
{
    Q_OBJECT

private slots:
    void toolButtonValues()
    {
        const QMetaEnum e = QMetaEnum::fromType<Quorvane::Ui::ToolButton>();
        const char* names[]
            = { "Draw",          "Line",     "Rectangle",   "RectangleFill", "Circle",       "CircleFill",
                "Select",        "Paste",    "Fill",        "Pick",          "_end_toggles", "Resize",
                "Grid",          "ZoomIn",   "ZoomOut",     "RotateCW",      "RotateCCW",    "MoveUp",
                "MoveDown",      "MoveLeft", "MoveRight",   "Cut",           "Copy",         "Crop",
                "Erase",         "Flip",     "Mirror",      "PaintPalette",  "Open",         "Save",
                "AnimPlay",      "AnimStop", "ExpandToFit", "PlaceAnim",     "PlaceSprite",  "ShrinkToFit",
                "ToggleViewport" };
        QCOMPARE(e.keyCount(), 37);
        for (int i = 0; i < 37; ++i)
            QCOMPARE(e.valueToKey(i), names[i]);
    }

    void namedValues_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("sprite") << QByteArray("Sprite") << int(Quorvane::EightBit) << QByteArray("EightBit");
        QTest::newRow("position") << QByteArray("Position") << int(Quorvane::End) << QByteArray("End");
        QTest::newRow("mode") << QByteArray("ImageMode") << int(Quorvane::LoRes_128x96)
                              << QByteArray("LoRes_128x96");
        QTest::newRow("object") << QByteArray("MapObjectType") << 1 << QByteArray("HorizontalPlatform");
        QTest::newRow("type") << QByteArray("ImageType") << 4 << QByteArray("Undefined");
        QTest::newRow("direction") << QByteArray("Direction") << 8 << QByteArray("NorthWest");
        QTest::newRow("popover") << QByteArray("DialogPosition") << 4 << QByteArray("Below");
    }

    void namedValues()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, value);
        QFETCH(QByteArray, key);
        const QMetaObject* mos[] = { &Quorvane::staticMetaObject, &Quorvane::Ui::staticMetaObject };
        for (const QMetaObject* mo : mos) {
            const int i = mo->indexOfEnumerator(name.constData());
            if (i >= 0) {
                QCOMPARE(QByteArray(mo->enumerator(i).valueToKey(value)), key);
                return;
            }
        }
        QFAIL("enum not registered");
    }

    void tileAttributeBits()
    {
        QCOMPARE(int(TileAttribute::Solid),
                 TileAttribute::TopSolid | TileAttribute::LeftSolid | TileAttribute::RightSolid
                     | TileAttribute::BottomSolid);
        QCOMPARE(int(TileAttribute::Door), 0x80);
        QString printed;
        QDebug(&printed) << Quorvane::TileAttributes(TileAttribute::Deadly | TileAttribute::Ladder);
        QVERIFY(printed.contains("Deadly"));
        QVERIFY(printed.contains("Ladder"));
        printed.clear();
        QDebug(&printed) << Quorvane::Ui::PlaceSprite;
        QVERIFY(printed.contains("PlaceSprite"));
    }
};

QTEST_GUILESS_MAIN(TestEnums)
#include "tst_enums.moc"
